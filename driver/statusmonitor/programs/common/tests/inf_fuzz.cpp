// The INF reader over any bytes: every section name of the text, each key looked up and every
// entry walked; nothing is read past the text.
#include "driver/statusmonitor/programs/common/InfFile.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const wchar_t* sections[] = {L"", L"Install", L"Strings", L"DestinationDirs"};
    for (const wchar_t* section : sections) {
        CInfFile inf;
        if (!inf.OpenText(data, size, section)) continue;
        CStmString key;
        for (int n = 0; n < 10000 && inf.ReadNext(key); ++n) {
            for (int i = 1; i <= kInfValues; ++i) (void)StripQuotes(inf.Value(i));
        }
        inf.Read(L"REGPATH");
        inf.Read(L"KickModule");
        inf.Read(L"");
    }
    return 0;
}
