// Fuzz target: the preset list with a caller's file laid over it. Input: one flag byte (bit 0:
// the caller's file is given, bit 1: the UI module's strings load, bit 2: no settings wrapper),
// then the driver's file, then after the bytes 00 FF the caller's file. The result is an API
// code of the reader; a success gives presets whose ids match their list keys, counts within
// the limits and terminated names; a failure leaves no list.
#include <cstdlib>
#include <cstring>
#include <string>

#include "driver/ui/api/CYotPresetTxt.h"
#include "driver/ui/api/YotResult.h"
#include "driver/ui/api/tests/MemoryPresetHost.h"

using namespace kv::driverui;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1) return 0;
    const std::uint8_t flags = data[0];
    const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::size_t split = rest.find(std::string("\x00\xFF", 2));
    MemoryPresetHost host;
    host.Driver(rest.substr(0, split));
    std::u16string caller;
    if ((flags & 1) && split != std::string::npos) {
        caller = u"D:\\mine.txt";
        host.files[caller] = rest.substr(split + 2);
    }
    if (flags & 2)
        for (std::uint32_t i = 0; i < 14; ++i) {
            host.ansiStrings[17210 + i] = "Name " + std::to_string(i);
            host.wideStrings[17210 + i] = U16("Wide " + std::to_string(i));
        }
    host.wrapper = (flags & 4) == 0;

    CYotPresetTxt file(&host, caller);
    std::vector<YotPresetListEntry> list;
    std::vector<YotPresetEntry> presets;
    std::int32_t code = YotWorker([&] { return static_cast<std::int32_t>(file.Load(true, true)); });
    static const std::int32_t kLoad[] = {0, 1, 2, 3, 4, 5, 6, 7, 10, 100};
    bool known = false;
    for (std::int32_t k : kLoad) known = known || code == k;
    if (!known) std::abort();
    if (code != 0) return 0;
    code = ReadPresetList(file, host, list, presets);
    if (code != 0) {
        if (!list.empty() || !presets.empty()) std::abort();
        return 0;
    }
    if (list.size() != presets.size()) std::abort();
    for (std::size_t i = 0; i < presets.size(); ++i) {
        const YotPresetEntry& p = presets[i];
        if (p.lPresetID != list[i].lKeyNumber || p.lPresetID < 0) std::abort();
        if (p.wMediaCount > 30 || p.wSourceOptionCount > 4 || p.wCutModeCount > 6 || p.wPriorityCount > 4) std::abort();
        if (std::memchr(p.szName, 0, sizeof(p.szName)) == nullptr) std::abort();
        bool terminated = false;
        for (char16_t c : p.szNameW) terminated = terminated || c == 0;
        if (!terminated || std::memchr(list[i].szSection, 0, sizeof(list[i].szSection)) == nullptr) std::abort();
    }
    return 0;
}
