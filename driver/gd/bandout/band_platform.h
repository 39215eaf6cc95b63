// What band output needs of the platform, behind one small interface: loading modules and
// binding their entry points, resources, the system directory, local time, the registry, files,
// the event log and the debug output. The Win32 form serves the deliverable; tests and the
// native build bring their own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "driver/gd/bandout/mode_table.h"

namespace kv::bandout {

struct LocalTime {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

// An event for the system log: the source, a warning, an id and its strings.
struct EventRecord {
    std::string source;
    std::uint32_t eventId = 0;
    int type = 0;                       // 2: warning
    std::vector<std::string> strings;
    std::string userSid;                // empty when the account lookup failed
};

class BandPlatform {
public:
    virtual ~BandPlatform() = default;

    // Null when the library does not load.
    virtual void* LoadModule(const char* path) = 0;
    virtual void FreeModule(void* module) = 0;
    virtual void* Entry(void* module, int ordinal) = 0;
    virtual void* NamedEntry(void* module, const char* name) = 0;
    virtual bool SystemDirectory(std::string* directory) = 0;
    // The resource's locked bytes and size.
    virtual bool FindResource(void* module, int id, int type, ResourceView* out) = 0;

    virtual LocalTime Now() = 0;
    // HKEY_LOCAL_MACHINE values; false when the key or value is absent or of another size.
    virtual bool ReadRegistryDword(const char* subkey, const char* name, std::uint32_t* value) = 0;
    // The string's bytes with its terminator when it fits the capacity; -1 when absent, -2 when
    // it does not fit.
    virtual int ReadRegistryString(const char* subkey, const char* name, char* buffer, std::size_t capacity) = 0;
    // The whole file (opened shared for reading); false when it cannot be read.
    virtual bool ReadFile(const char* path, std::vector<std::uint8_t>* bytes) = 0;
    virtual bool ReportEvent(const EventRecord& event) = 0;
    // One line of debug output.
    virtual void Log(const std::string& text) = 0;
};

// The platform of the process: the Win32 form in the deliverable, the one a test installed
// otherwise (null natively until a test installs one).
BandPlatform& CurrentPlatform();
// Installs a platform for the life of the object.
class ScopedPlatform {
public:
    explicit ScopedPlatform(BandPlatform& platform);
    ~ScopedPlatform();
    ScopedPlatform(const ScopedPlatform&) = delete;
    ScopedPlatform& operator=(const ScopedPlatform&) = delete;

private:
    BandPlatform* previous_;
};

// Zero-filled memory of the kind the modules exchange (global memory on Windows); null for 0.
void* BandAllocate(std::size_t bytes);
// 0 when the block was freed, 1 for a null pointer or a failure.
int BandFree(void* block);

}  // namespace kv::bandout
