// The Win32 form of band output's platform: LoadLibraryA, GetProcAddress by ordinal, the
// resources of the loaded modules, the registry under HKEY_LOCAL_MACHINE, files opened shared for
// reading, the local time, the event log and OutputDebugStringA.
#include <windows.h>
// Band output's own names that windows.h defines as macros.
#undef FindResource
#undef FreeModule
#undef ReportEvent

#include <vector>

#include "driver/gd/bandout/band_platform.h"
#include "platform/clock.h"
#include "platform/event_log.h"
#include "platform/handles.h"

namespace kv::bandout {

namespace {

using kv::platform::UniqueHKey;

// An empty handle stands for any failure, whether the key is missing or access is refused, so both
// registry readers test it before they query. The key is opened with KEY_QUERY_VALUE alone, which
// allows reading values but not listing subkeys or writing.
UniqueHKey OpenKey(const char* subkey)
{
    UniqueHKey key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, subkey, 0, KEY_QUERY_VALUE, key.put()) != ERROR_SUCCESS) return UniqueHKey();
    return key;
}

// Holds no state of its own, so the single instance from DefaultPlatform can serve every caller.
class WinPlatform final : public BandPlatform {
public:
    void* LoadModule(const char* path) override { return LoadLibraryA(path); }
    // The platform's close of what LoadModule gave (band output holds modules as void*).
    void FreeModule(void* module) override { FreeLibrary(static_cast<HMODULE>(module)); }
    // MAKEINTRESOURCEA keeps the low 16 bits of the ordinal, and GetProcAddress takes such a small
    // pointer value as an ordinal instead of a name. The ordinal must therefore lie in 1 to 65535.
    void* Entry(void* module, int ordinal) override
    {
        return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(module), MAKEINTRESOURCEA(ordinal)));
    }
    void* NamedEntry(void* module, const char* name) override
    {
        return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(module), name));
    }
    bool SystemDirectory(std::string* directory) override
    {
        char buffer[261];
        const UINT n = GetSystemDirectoryA(buffer, sizeof buffer);
        // On success n excludes the terminator. When the buffer is too small, n is the size needed
        // and the buffer holds no usable path, hence the second test.
        if (n == 0 || n >= sizeof buffer) return false;
        directory->assign(buffer, n);
        return true;
    }
    // The view points into the loaded module's own memory and nothing is copied, so it must not be
    // used after FreeModule on that module. On failure out is left untouched.
    bool FindResource(void* module, int id, int type, ResourceView* out) override
    {
        HMODULE m = static_cast<HMODULE>(module);
        HRSRC r = FindResourceA(m, MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(type));
        if (!r) return false;
        HGLOBAL g = LoadResource(m, r);
        const void* data = g ? LockResource(g) : nullptr;
        if (!data) return false;
        out->data = static_cast<const std::uint8_t*>(data);
        out->size = SizeofResource(m, r);
        return true;
    }
    // Local time through the clock seam (the emulated platform's wall time and zone in tests).
    LocalTime Now() override
    {
        const SYSTEMTIME t = kv::platform::LocalTimeNow();
        return LocalTime{t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond};
    }
    bool ReadRegistryDword(const char* subkey, const char* name, std::uint32_t* value) override
    {
        const UniqueHKey key = OpenKey(subkey);
        if (!key) return false;
        DWORD type = 0, size = sizeof(DWORD), v = 0;
        // A value longer than four bytes fails the query and a shorter one fails the size test, so
        // *value is written only from a full DWORD.
        if (RegQueryValueExA(key.get(), name, nullptr, &type, reinterpret_cast<BYTE*>(&v), &size) != ERROR_SUCCESS ||
            size != sizeof(DWORD))
            return false;
        *value = v;
        return true;
    }
    // Returns the byte count including the terminator, so "abc" gives 4. A missing key or value or
    // a non-string type gives -1, and text that does not fit or is not terminated gives -2.
    // REG_EXPAND_SZ text comes back with its variables unexpanded.
    int ReadRegistryString(const char* subkey, const char* name, char* buffer, std::size_t capacity) override
    {
        const UniqueHKey key = OpenKey(subkey);
        if (!key) return -1;
        DWORD type = 0, size = static_cast<DWORD>(capacity);
        const LONG rc = RegQueryValueExA(key.get(), name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
        if (rc == ERROR_MORE_DATA) return -2;
        if (rc != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return -1;
        // The registry does not guarantee that stored strings end in a null, so the last byte is
        // checked before callers may treat the buffer as a C string.
        if (size == 0 || size > capacity || buffer[size - 1] != 0) return -2;
        return static_cast<int>(size);
    }
    bool ReadFile(const char* path, std::vector<std::uint8_t>* bytes) override
    {
        const kv::platform::UniqueHandle file(
            CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file) return false;
        LARGE_INTEGER size;
        // An empty file counts as a failure, and the upper bound keeps the size within the DWORD
        // count that a single read takes.
        if (!GetFileSizeEx(file.get(), &size) || size.QuadPart <= 0 || size.QuadPart > 0x7FFFFFFF) return false;
        bytes->assign(static_cast<std::size_t>(size.QuadPart), 0);
        DWORD got = 0;
        // The leading :: is needed because the member of the same name hides the Win32 function. A
        // short read clears the vector, so callers never see a partly filled file.
        if (!::ReadFile(file.get(), bytes->data(), static_cast<DWORD>(bytes->size()), &got, nullptr) ||
            got != bytes->size()) {
            bytes->clear();
            return false;
        }
        return true;
    }
    // Through the event-log seam (recorded by the emulated platform in tests).
    bool ReportEvent(const EventRecord& event) override
    {
        // Type 2 is reported as a warning and every other type as information.
        return kv::platform::ReportSystemEvent(
            event.source.c_str(), static_cast<WORD>(event.type == 2 ? EVENTLOG_WARNING_TYPE : EVENTLOG_INFORMATION_TYPE),
            event.eventId, nullptr, event.strings);
    }
    // OutputDebugStringA adds no line end, so it is appended here.
    void Log(const std::string& text) override { OutputDebugStringA((text + "\n").c_str()); }
};

}  // namespace

BandPlatform* DefaultPlatform()
{
    // Built on the first call and kept until the program ends. The caller must not delete the
    // pointer.
    static WinPlatform platform;
    return &platform;
}

}  // namespace kv::bandout
