// The platform of band output's tests: resources from the generated resource scripts, modules as
// tables of entry points (the linked halftone engine and pass layout among them), an in-memory
// registry and file system, a fixed local time, and recorded events and log lines.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "driver/gd/bandout/band_platform.h"
#include "driver/gd/bandout/job_blocks.h"

namespace kvtest {

using kv::bandout::EventRecord;
using kv::bandout::LocalTime;
using kv::bandout::ResourceView;

class TestPlatform : public kv::bandout::BandPlatform {
public:
    struct Module {
        std::map<int, void*> ordinals;
        std::map<std::string, void*> names;
        std::map<std::pair<int, int>, std::vector<std::uint8_t>> resources;   // (type, id)
    };

    TestPlatform();
    // A module that LoadModule finds under its file name (any directory).
    Module& AddModule(const std::string& fileName);
    // The KV470 chain: Pembury.dll (the linked engine), Radwell.dll (the linked pass layout) and
    // Thornbury.dll (the generated mode tables, print-mode records and halftone tables).
    void AddKv470Modules();
    // Reads "<id> <type> \"<file>\"" lines into a module's resources.
    static bool LoadResourceScript(const std::string& path, Module* module, std::string* error);

    void* LoadModule(const char* path) override;
    void FreeModule(void* module) override;
    void* Entry(void* module, int ordinal) override;
    void* NamedEntry(void* module, const char* name) override;
    bool SystemDirectory(std::string* directory) override;
    bool FindResource(void* module, int id, int type, ResourceView* out) override;
    LocalTime Now() override { return time; }
    bool ReadRegistryDword(const char* subkey, const char* name, std::uint32_t* value) override;
    int ReadRegistryString(const char* subkey, const char* name, char* buffer, std::size_t capacity) override;
    bool ReadFile(const char* path, std::vector<std::uint8_t>* bytes) override;
    bool ReportEvent(const EventRecord& event) override;
    void Log(const std::string& text) override { log.push_back(text); }

    std::map<std::string, Module> modules;
    std::vector<std::string> loaded;              // paths asked for, in order
    std::set<std::string> failing;                // file names that do not load
    int loadedNow = 0;                            // libraries loaded and not freed
    std::string systemDirectory = "C:\\windows\\system32";
    LocalTime time{2026, 12, 19, 10, 30, 5};
    std::map<std::string, std::uint32_t> dwords;  // "subkey\\name"
    std::map<std::string, std::string> strings;
    std::map<std::string, std::vector<std::uint8_t>> files;
    std::vector<EventRecord> events;
    bool eventsWork = true;
    std::vector<std::string> log;

private:
    std::map<void*, std::string> handles_;
};

// Collects what the band-output writer receives, call by call.
struct WriterSink {
    std::vector<std::vector<std::uint8_t>> calls;
    int failAt = -1;   // the call (0-based) that fails, -1 for none
    std::vector<std::uint8_t> All() const;
};
int KV_BANDOUT_CALL SinkWriter(void* user, const std::uint8_t* bytes, std::uint32_t length);

}  // namespace kvtest
