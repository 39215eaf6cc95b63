// Fuzz target over what the driver-side utility library and the print manager read from files
// they do not control: page bitmap headers, "job.dat" texts and print-mode settings.
#include "driver/commonutility/hotfolder/HotFolderJob.h"
#include "driver/commonutility/printmode/PrintModeSettings.h"
#include "common/ZULPListReader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kv::hotfolder::BitmapGeometry geometry;
    if (kv::hotfolder::ParseBitmapHeader(data, size, 0, geometry)) {
        uint8_t header[kv::hotfolder::kBitmapHeaderSize];
        // A header that parses is one the builder makes for its geometry.
        if (!kv::hotfolder::BuildBitmapHeader(geometry.width, geometry.height, header)) __builtin_trap();
    }
    kv::hotfolder::JobInfo info;
    kv::hotfolder::ParseJobInfo(data, size, info);

    CZULPListReader reader;
    if (reader.LoadText(reinterpret_cast<const char*>(data), size) && reader.Document() != nullptr) {
        int index = 0;
        for (int table : {1, 2}) kv::oakridge::FindCorrectionIndex(*reader.Document(), table, 2, 2, index);
        kv::oakridge::CutLength cut;
        kv::oakridge::ReadCutLength(*reader.Document(), 3, cut);
    }
    return 0;
}
