// Fuzz target: a model data file's text through the registry template and its lookups.
#include "driver/statusmonitor/utilities/RegTemplate.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CRegTemplateEnvironment e;
    e.driverDirectory = L"C:\\drivers";
    e.systemDirectory = L"C:\\system32";
    CTextFile file;
    file.SetText(data, size);
    CRegTemplate t;
    if (t.Parse(file, e)) {
        for (const auto& path : t.Paths()) {
            for (const auto& entry : t.Entries()) {
                t.GetString(path.strKeyPath, entry.strValueName);
                t.GetDWORD(path.strKeyPath, entry.strValueName);
            }
        }
    }
    // The first line as a value split into fields.
    CStmString line;
    CTextFile lines;
    lines.SetText(data, size);
    if (lines.ReadLine(line))
        for (int n = 0; n < 6; ++n) CTextFile::Unquote(CTextFile::GetField(line, n));
    return 0;
}
