// The job-parameter builder's host seam in memory: blocks from the heap with a live count and a
// failure at the n-th allocation, scripted utility-library answers, registry items from a map,
// the gray-adjustment look-up scripted, ANSI as the low byte of each character with a chosen
// set of lead bytes (code page 932's by default), and the log kept as lines.
#pragma once

#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "driver/ui/jobblocks/JobBlockHost.h"

namespace kv::jobblocks::testing {

class MemoryJobBlockHost : public IJobBlockHost {
public:
    // Allocations: the count so far, the live blocks, and the call that fails (0: none).
    int allocCalls = 0;
    int failAt = 0;
    std::set<void*> live;

    // ConvertID: answers by target unit (kZulIdUnitMabel, kZulIdUnitFW): the result and the id.
    int convertResult = kZulNoError;
    std::map<int, int> convertResultByUnit;
    std::int32_t convertOffset = 1000;   // the converted id: id + offset (Mabel), id + 2 * offset (FW)
    std::vector<std::int32_t> convertedIds;

    // GetCrossPageCutLength.
    int cutResult = kHostNoModule;
    std::int32_t cut[3] = {0, 0, 0};
    std::vector<std::int32_t> cutMedia;

    std::map<int, std::vector<std::uint8_t>> registry;

    int grayResult = kHostNoModule;
    bool grayAbort = false;
    std::wstring grayModule, grayFile;

    int colorBaseResult = kHostNoModule;
    bool colorBaseAbort = false;
    std::wstring colorBasePath;
    std::vector<std::int32_t> disabledColorBase;   // base media ids disabled
    std::vector<std::wstring> removed;

    std::wstring outputModule = L"C:\\drivers\\KVOUT64.DLL";
    std::wstring brsModule = L"C:\\drivers\\KVBRS64.DLL";
    std::set<std::uint8_t> leadBytes;

    struct Line {
        int level;
        std::string function, message;
    };
    std::vector<Line> log;

    MemoryJobBlockHost() {
        for (int b = 0x81; b <= 0x9F; ++b) leadBytes.insert(static_cast<std::uint8_t>(b));
        for (int b = 0xE0; b <= 0xFC; ++b) leadBytes.insert(static_cast<std::uint8_t>(b));
    }
    ~MemoryJobBlockHost() override {
        for (void* p : live) std::free(p);
    }

    void* AllocBlock(std::size_t bytes) override {
        ++allocCalls;
        if (failAt != 0 && allocCalls == failAt) return nullptr;
        void* p = std::calloc(1, bytes ? bytes : 1);
        if (p) live.insert(p);
        return p;
    }
    void FreeBlock(void* block) override {
        if (!block) return;
        if (live.erase(block) != 1) std::abort();   // a block not handed out, or freed twice
        std::free(block);
    }
    int ConvertID(int, int, std::int32_t id, int toUnit, std::int32_t* out) override {
        convertedIds.push_back(id);
        const auto it = convertResultByUnit.find(toUnit);
        const int r = it != convertResultByUnit.end() ? it->second : convertResult;
        // Wrapping arithmetic: any id converts.
        if (r == kZulNoError)
            *out = static_cast<std::int32_t>(static_cast<std::uint32_t>(id) +
                                             static_cast<std::uint32_t>((toUnit == kZulIdUnitFW ? 2 : 1) * convertOffset));
        return r;
    }
    int GetCrossPageCutLength(std::int32_t media, std::int32_t constant, std::int32_t* a, std::int32_t* b,
                              std::int32_t* c) override {
        cutMedia.push_back(media);
        if (constant != 70) return -1;
        if (cutResult == kZulNoError || cutResult == kZulFileNotExists) {
            *a = cut[0];
            *b = cut[1];
            *c = cut[2];
        }
        return cutResult;
    }
    bool ReadRegistryItem(int item, std::vector<std::uint8_t>* value) override {
        const auto it = registry.find(item);
        if (it == registry.end()) return false;
        *value = it->second;
        return true;
    }
    int UpdateGrayAdjustmentPath(const std::wstring&, std::int32_t, std::int32_t, bool* abort, std::wstring* module,
                                 std::wstring* file) override {
        *abort = grayAbort;
        if (grayResult == kZulNoError) {
            *module = grayModule;
            *file = grayFile;
        }
        return grayResult;
    }
    int UpdateColorBasePath(const std::wstring&, std::int32_t, std::int32_t, bool* abort, std::wstring* path) override {
        *abort = colorBaseAbort;
        if (colorBaseResult == kZulNoError || colorBaseAbort) *path = colorBasePath;
        return colorBaseResult;
    }
    void DisableCBFilePath(const std::wstring&, std::int32_t media, std::int32_t) override {
        disabledColorBase.push_back(media);
    }
    void RemoveFile(const std::wstring& path) override { removed.push_back(path); }
    std::wstring GetOutputModulePath() override { return outputModule; }
    std::wstring GetBrsModulePath() override { return brsModule; }
    std::string ToAnsi(const std::wstring& text) override {
        std::string out;
        for (wchar_t c : text) out.push_back(static_cast<char>(static_cast<unsigned>(c) < 0x100 ? c : '?'));
        return out;
    }
    bool IsLeadByte(std::uint8_t b) override { return leadBytes.count(b) != 0; }
    void Log(int level, const char* function, const std::string& message) override {
        log.push_back({level, function ? function : "", message});
    }

    bool Logged(const std::string& message) const {
        for (const Line& l : log)
            if (l.message == message) return true;
        return false;
    }
};

}  // namespace kv::jobblocks::testing
