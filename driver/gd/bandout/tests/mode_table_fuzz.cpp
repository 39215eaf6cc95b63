// The mode-table engine and the print mode over resources made of any bytes: records of
// (u16 id above 20000, u16 length, bytes). Nothing may read outside a resource or loop.
#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "driver/gd/bandout/print_mode.h"

namespace {

// Cuts the fuzzer's bytes into tables held in a map, then reads that map twice: the engine loads
// six fixed ids, present or not, and a print mode is built over the same tables.
class FuzzTables : public kv::bandout::ResourceFinder {
public:
    std::map<int, std::vector<std::uint8_t>> tables;
    bool FindResource(int id, int type, kv::bandout::ResourceView* out) const override
    {
        auto it = tables.find(id);
        if (type != kv::bandout::kModeTableType || it == tables.end()) return false;
        out->data = it->second.data();
        out->size = it->second.size();
        return true;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzTables t;
    std::size_t at = 0;
    const int ids[] = {20000, 20050, 20500, 20520, 21000, 25000};
    int next = 0;
    while (at + 4 <= size) {
        int id = 20000 + (data[at] | (data[at + 1] << 8)) % 2000;
        // The sum above reaches 20000 to 21999 only, so 25000 can come from this list alone; the
        // top bit of the second id byte picks it in turn.
        if (data[at + 1] & 0x80) id = ids[next++ % 6];
        const std::size_t n = data[at + 2] | ((data[at + 3] & 0x3) << 8);
        at += 4;
        // A last record that claims more than is left is cut short, so the table keeps what there
        // is, perhaps nothing.
        const std::size_t take = n < size - at ? n : size - at;
        t.tables[id].assign(data + at, data + at + take);
        at += take;
    }
    const kv::bandout::ModeTableEngine engine(t);
    const auto query = [](std::int32_t p) { return p * 7 % 5 - 1; };
    for (int id : ids) engine.LoadModeTable(id, query);
    PRTSTRUCT prt{};
    prt.version = 100;
    prt.colourMode = size % 2 ? 0 : 9;
    prt.printResolutionX = 720;
    prt.printResolutionY = 360;
    prt.mediaType = 1;
    prt.bitsPerDot = 2;
    prt.firstFlags = 1;
    prt.secondFlags = 0x80800002u;
    // Only a thrown text counts as a refusal; an exception of another type leaves the function and
    // stops the run.
    try {
        kv::bandout::CPrintMode mode(prt, t);
    } catch (const char*) {
    }
    return 0;
}
