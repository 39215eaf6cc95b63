// The option scanner and the key table over any text (the command line and parameter files
// come from outside): every option is walked and stored, nothing is read outside the text, and
// the one-pass walk finds what the n-th lookup finds.
#include "driver/statusmonitor/programs/common/OptionScanner.h"
#include "driver/statusmonitor/utilities/StmParam.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

struct Found {
    int length;
    std::wstring key, value;
};

// The walk in one pass; each option's sizes checked.
std::vector<Found> WalkOnce(const std::wstring& text) {
    std::vector<Found> all;
    StmOptionCursor cursor;
    std::wstring key, value;
    for (;;) {
        const int length = StmNextOption(text.data(), text.size(), cursor, key, value);
        if (length < 0) break;
        if (static_cast<size_t>(length) != value.size() || value.size() > kStmOptionValueMax || key.size() > kStmOptionKeyMax)
            __builtin_trap();
        all.push_back({length, key, value});
    }
    if (!key.empty() || !value.empty() || StmNextOption(text.data(), text.size(), cursor, key, value) >= 0) __builtin_trap();
    return all;
}

// The n-th lookup walks from the text's start each time: asked for the first options, the last
// and the one after it (a bounded number of walks, whatever the text holds).
void CompareLookups(const std::wstring& text, const std::vector<Found>& all) {
    const int count = static_cast<int>(all.size());
    std::vector<int> asked;
    for (int n = 0; n < count && n < 4; ++n) asked.push_back(n);
    if (count > 4) asked.push_back(count / 2);
    if (count > 0) asked.push_back(count - 1);
    asked.push_back(count);
    std::wstring key, value;
    for (const int n : asked) {
        const int length = StmGetOption(text.data(), text.size(), n, key, value);
        if (n == count) {
            if (length >= 0 || !key.empty() || !value.empty()) __builtin_trap();
        } else if (length != all[n].length || key != all[n].key || value != all[n].value) {
            __builtin_trap();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Two bytes a character, as a parameter file holds them.
    std::wstring text;
    for (size_t i = 0; i + 1 < size; i += 2) text.push_back(static_cast<wchar_t>(data[i] | data[i + 1] << 8));
    CompareLookups(text, WalkOnce(text));
    // The whole text as narrow bytes too (a command line of single-byte characters).
    const std::wstring narrow(data, data + size);
    CompareLookups(narrow, WalkOnce(narrow));
    CStmParam param;
    param.m_strOption = narrow.c_str();
    param.ParseOptionText();
    param.m_strOption = text.c_str();
    param.ParseOptionText();
    return 0;
}
