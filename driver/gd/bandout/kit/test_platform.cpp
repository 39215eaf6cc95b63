/*
 * Answers band output's platform calls from maps and vectors held in memory, so a test decides
 * which modules, registry values and files exist. The address of a Module doubles as its handle:
 * LoadModule hands out a pointer to an entry of `modules`, and Entry, NamedEntry and FindResource
 * cast it back. std::map keeps these addresses stable while more modules are added, but erasing an
 * entry leaves its handle dangling. The maps are filled first, by AddKv470Modules or directly,
 * then the code under test loads and queries, and SinkWriter gathers what it writes.
 */
#include "driver/gd/bandout/kit/test_platform.h"

#include <cstring>
#include <fstream>
#include <sstream>

#include "driver/gd/halftone/pembury.h"
#include "driver/gd/halftone/zamh_api.h"
#include "driver/gd/halftone/zamh_memory_tables.h"
#include "driver/gd/raster/irac.h"

namespace kvtest {

namespace {

// Cuts after the last slash of either kind, so "C:\windows\system32\Pembury.dll" and "Pembury.dll"
// give the same key for `modules`.
std::string FileName(const std::string& path)
{
    const auto at = path.find_last_of("\\/");
    return at == std::string::npos ? path : path.substr(at + 1);
}

const ZamhMemoryTables& HalftoneTables()
{
    // Filled on the first call and shared from then on. Being static, the tables outlive any
    // engine that was given a pointer to them.
    static ZamhMemoryTables tables = [] {
        ZamhMemoryTables t;
        std::string error;
        t.LoadResourceScript(KV_THORNBURY_RC, &error);
        return t;
    }();
    return tables;
}

// The engine's exports over the generated tables (the Pembury module in a process of its own).
std::int32_t ZAMH_CALL NativeInit(ZamhEngine** engine, std::int32_t version, const ZamhInitParam* param)
{
    // The exported signature has no parameter for tables or roads, so the wrapper supplies them.
    return ZamhInitEngine(engine, version, param, &HalftoneTables(), ZamhLinkedRoads());
}
std::int32_t ZAMH_CALL NativeEnd(ZamhEngine* engine) { return ZamhEndEngine(engine); }
std::int32_t ZAMH_CALL NativeHalftone(ZamhEngine* engine, const std::uint8_t* const* input, std::uint8_t* const* output,
                                      std::int64_t stride, std::int32_t start, std::int32_t count, std::int32_t column,
                                      std::int32_t kind, std::int32_t line, std::int32_t, std::int64_t)
{
    // The two unnamed trailing arguments belong to the exported signature and are not passed on.
    return ZamhHalftoneEngine(engine, ZamhLinkedRoads(), input, output, stride, start, count, column, kind, line);
}
std::int32_t ZAMH_CALL NativePageEnd(ZamhEngine* engine) { return ZamhPageEnd(engine); }
std::int64_t ZAMH_CALL NativeWorkSize(ZamhEngine* engine) { return ZamhEngineWorkSize(engine); }
std::int32_t ZAMH_CALL NativeOrder(std::uint8_t* buffer, std::int32_t capacity, std::int32_t version,
                                   const ZamhInitParam* param)
{
    return ZamhOutColorOrder(buffer, capacity, version, param, &HalftoneTables());
}
std::int32_t ZAMH_CALL NativeColorNum(std::int32_t inkSet) { return ZamhOutColorNum(inkSet); }

// The cast to void* erases the signature, and the binding side casts back to the type it expects.
// The compiler therefore cannot catch a wrapper whose parameters differ from that type.
template <typename F>
void* Ptr(F f)
{
    return reinterpret_cast<void*>(f);
}

}  // namespace

TestPlatform::TestPlatform() = default;

// A name that is already present returns the existing module with its contents, so repeated calls
// add to it.
TestPlatform::Module& TestPlatform::AddModule(const std::string& fileName) { return modules[fileName]; }

bool TestPlatform::LoadResourceScript(const std::string& path, Module* module, std::string* error)
{
    std::ifstream in(path);
    if (!in) {
        *error = "cannot read " + path;
        return false;
    }
    // Without a '/' in the path, find_last_of gives npos, npos + 1 wraps to 0 and dir is empty;
    // relative files are then sought from the working directory.
    const std::string dir = path.substr(0, path.find_last_of('/') + 1);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '/' || line[0] == '#') continue;
        std::istringstream fields(line);
        int id = 0, type = 0;
        std::string file;
        // A line that does not start with two numbers is skipped, not reported as an error.
        if (!(fields >> id >> type)) continue;
        std::getline(fields, file);
        // Takes the text between the first and the last quote: `12 3000 "t/a.bin"` gives id 12,
        // type 3000 and file t/a.bin. A single quote makes b equal to a, and the line is skipped.
        const auto a = file.find('"'), b = file.rfind('"');
        if (a == std::string::npos || b <= a) continue;
        file = file.substr(a + 1, b - a - 1);
        if (file.empty() || file[0] != '/') file = dir + file;
        std::ifstream bin(file, std::ios::binary);
        if (!bin) {
            *error = "cannot read " + file;
            return false;
        }
        // The key is (type, id), the reverse of the order in the script. A repeated pair replaces
        // the earlier bytes, which invalidates a ResourceView already taken of them.
        module->resources[{type, id}] = std::vector<std::uint8_t>(std::istreambuf_iterator<char>(bin), {});
    }
    return true;
}

void TestPlatform::AddKv470Modules()
{
    Module& pembury = AddModule("Pembury.dll");
    pembury.ordinals = {{1, Ptr(&NativeInit)},    {2, Ptr(&NativeEnd)},   {3, Ptr(&NativeHalftone)},
                        {4, Ptr(&NativePageEnd)}, {5, Ptr(&NativeWorkSize)}, {6, Ptr(&NativeOrder)},
                        {7, Ptr(&NativeColorNum)}};
    Module& radwell = AddModule("Radwell.dll");
    // Ordinal 509 is left out, so CRasterModule binds its extension entry to null, which its
    // constructor accepts.
    radwell.ordinals = {{501, Ptr(&IRAC_StartJob)}, {502, Ptr(&IRAC_EndJob)},    {503, Ptr(&IRAC_StartPage)},
                        {504, Ptr(&IRAC_EndPage)},  {505, Ptr(&IRAC_DrawData)},  {506, Ptr(&IRAC_GetMemorySize)},
                        {507, Ptr(&IRAC_AbortJob)}, {508, Ptr(&IRAC_GetValue)}};
    Module& thornbury = AddModule("Thornbury.dll");
    std::string error;
    LoadResourceScript(std::string(KV_MODETABLE_DIR) + "/modetables.rc", &thornbury, &error);
    LoadResourceScript(std::string(KV_PRINTMODE_DIR) + "/printmodes.rc", &thornbury, &error);
}

void* TestPlatform::LoadModule(const char* path)
{
    // Recorded before any check, so failed requests appear in `loaded` too.
    loaded.push_back(path);
    const std::string asked = FileName(path);
    if (failing.count(asked)) return nullptr;
    std::string name = asked;
    auto it = modules.find(name);
    // The x86 builds of a module carry "32" before ".dll" (Pembury32.dll), as the x86 data set
    // names them: they are the module of the plain name.
    const std::string x86Suffix = "32.dll";
    // An exact match wins over this mapping. "Pembury32.dll" has 13 characters, loses the last 6
    // and becomes "Pembury" + ".dll". The strict size test keeps a bare "32.dll" from turning into
    // ".dll".
    if (it == modules.end() && name.size() > x86Suffix.size() &&
        name.compare(name.size() - x86Suffix.size(), x86Suffix.size(), x86Suffix) == 0) {
        name = name.substr(0, name.size() - x86Suffix.size()) + ".dll";
        it = modules.find(name);
    }
    // Tested again under the mapped name: "Pembury.dll" in `failing` also stops "Pembury32.dll",
    // while "Pembury32.dll" there stops that spelling alone.
    if (failing.count(name)) return nullptr;
    if (it == modules.end()) return nullptr;
    // Loading a module twice gives the same handle twice; loadedNow counts loads, not distinct
    // modules.
    void* handle = &it->second;
    handles_[handle] = name;
    ++loadedNow;
    return handle;
}

void TestPlatform::FreeModule(void* module)
{
    // Only the counter moves. The module stays in the map, so its handle and resource views remain
    // usable, and a nonzero loadedNow at the end shows unbalanced loads and frees.
    if (module) --loadedNow;
}

void* TestPlatform::Entry(void* module, int ordinal)
{
    auto* m = static_cast<Module*>(module);
    auto it = m->ordinals.find(ordinal);
    return it == m->ordinals.end() ? nullptr : it->second;
}

void* TestPlatform::NamedEntry(void* module, const char* name)
{
    auto* m = static_cast<Module*>(module);
    auto it = m->names.find(name);
    return it == m->names.end() ? nullptr : it->second;
}

bool TestPlatform::SystemDirectory(std::string* directory)
{
    *directory = systemDirectory;
    return true;
}

bool TestPlatform::FindResource(void* module, int id, int type, ResourceView* out)
{
    auto* m = static_cast<Module*>(module);
    auto it = m->resources.find({type, id});
    if (it == m->resources.end()) return false;
    // The view points into the module's own vector and copies nothing.
    out->data = it->second.data();
    out->size = it->second.size();
    return true;
}

bool TestPlatform::ReadRegistryDword(const char* subkey, const char* name, std::uint32_t* value)
{
    // The key is the subkey, a backslash and the name, joined exactly as the test must have stored
    // them.
    auto it = dwords.find(std::string(subkey) + "\\" + name);
    if (it == dwords.end()) return false;
    *value = it->second;
    return true;
}

int TestPlatform::ReadRegistryString(const char* subkey, const char* name, char* buffer, std::size_t capacity)
{
    auto it = strings.find(std::string(subkey) + "\\" + name);
    if (it == strings.end()) return -1;
    // The terminator counts in both the check and the result: "abc" needs a capacity of 4 and
    // returns 4. A missing value gives -1, a buffer that is too small gives -2 and stays
    // untouched.
    if (it->second.size() + 1 > capacity) return -2;
    std::memcpy(buffer, it->second.c_str(), it->second.size() + 1);
    return static_cast<int>(it->second.size() + 1);
}

bool TestPlatform::ReadFile(const char* path, std::vector<std::uint8_t>* bytes)
{
    auto it = files.find(path);
    if (it == files.end()) return false;
    *bytes = it->second;
    return true;
}

bool TestPlatform::ReportEvent(const EventRecord& event)
{
    // A refused event is not recorded.
    if (!eventsWork) return false;
    events.push_back(event);
    return true;
}

std::vector<std::uint8_t> WriterSink::All() const
{
    std::vector<std::uint8_t> all;
    for (const auto& c : calls) all.insert(all.end(), c.begin(), c.end());
    return all;
}

int KV_BANDOUT_CALL SinkWriter(void* user, const std::uint8_t* bytes, std::uint32_t length)
{
    auto* sink = static_cast<WriterSink*>(user);
    // A failing call is not stored, so calls.size() stays at failAt and later calls fail as well.
    // With failAt 2, calls 0 and 1 are kept, and every call after them returns 0.
    if (sink->failAt >= 0 && static_cast<int>(sink->calls.size()) == sink->failAt) return 0;
    sink->calls.emplace_back(bytes, bytes + length);
    return 1;
}

}  // namespace kvtest
