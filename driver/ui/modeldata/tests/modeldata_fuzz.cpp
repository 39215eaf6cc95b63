// Fuzz target: the model data loader and every kind of accessor over an arbitrary file image.
// The image is the model file of a bound printer; the first byte also chooses whether it is a
// device-variant model (the driver-information file then names variant files).
#include <cstddef>
#include <cstdint>

#include "driver/ui/modeldata/CCfgDat.h"
#include "driver/ui/modeldata/kit/MemoryModelHost.h"

using namespace kv::modeldata;

namespace {

// Both model keys name the same M.DAT, so whichever one the loader picks leads to the fuzzed
// image. U.DLL is the module under whose full path the custom media are registered below.
const char kInfo[] =
    "[User Mode Printer Driver Information]\r\nCfgFileI=M.DAT\r\nCfgFileI0A03=M.DAT\r\nZULCommonUtility=U.DLL\r\n";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Host and reader are built anew for every input, so nothing loaded from one image can
    // influence the next.
    test::MemoryModelHost host;
    host.PutText(u"C:\\d\\I.INI", kInfo);
    host.files[u"C:\\d\\M.DAT"].assign(data, data + size);
    host.drivers[u"P"] = DriverFiles{u"D", u"C:\\d\\T.dll", u"C:\\d\\I.INI"};
    host.customMedia[u"C:\\d\\U.DLL"] = {{900, 257, 0}, {901, 0, 2}};
    CCfgDat cfg(host);
    cfg.Init(u"P", u"D");
    // An image the loader refuses ends the run here; the accessors below run only on a loaded
    // model.
    if (!cfg.EnsureLoaded()) return 0;
    std::uint32_t n = 0, u = 0;
    std::int32_t s = 0;
    std::uint8_t block[128];
    cfg.GetModeEntryCount(&n);
    // Running to i <= n also asks for the first index past the end. The cap of 70000 keeps a huge
    // count from the image from stalling the run, yet lies above 65535, so the 16-bit cast also
    // wraps: 65536 asks for entry 0 again.
    for (std::uint32_t i = 0; i <= n && i < 70000; ++i) {
        cfg.GetModeEntry(static_cast<std::uint16_t>(i), block, 128);
        cfg.GetModeEntryKind(static_cast<std::uint16_t>(i), &s);
        cfg.GetModeEntryByte70(static_cast<std::uint16_t>(i));
        cfg.GetModeEntryAddress(static_cast<std::uint16_t>(i));
    }
    cfg.GetPaperCount(&n);
    for (std::uint32_t i = 0; i <= n; ++i) {
        cfg.GetPaperId(static_cast<std::uint16_t>(i), &s);
        cfg.GetPaperExtent(static_cast<std::uint16_t>(i), block, 8);
        cfg.GetPaperHandlingHint(static_cast<std::uint16_t>(i), &u);
    }
    cfg.GetSourceCount(&n);
    for (std::uint32_t i = 0; i <= n; ++i) cfg.GetSourceDword44(static_cast<std::uint16_t>(i), &u);
    cfg.GetMediaCountEx(&n, 0);
    for (std::uint32_t i = 0; i <= n; ++i) {
        cfg.GetMediaNumber(static_cast<std::uint16_t>(i), &u);
        cfg.GetBaseMediaNumber(static_cast<std::uint16_t>(i), &u);
        cfg.GetMediaAvailability(static_cast<std::uint16_t>(i), &u, 0);
        // Starts at 0 so that GetMediaTypeByte2C gets a defined index whatever the search returns.
        std::uint16_t index = 0;
        cfg.FindModelMediaIndex(static_cast<std::uint16_t>(i), &index);
        cfg.GetMediaTypeByte2C(&index, &u);
    }
    cfg.GetMediaCount(&n);
    for (std::uint32_t i = 0; i <= n; ++i) {
        // Tries the modes 0 to 3 for each media index, including the one past the end.
        for (int mode = 0; mode < 4; ++mode) cfg.GetMediaModeValue(static_cast<std::uint16_t>(i), &u, mode, 99);
        cfg.GetQualitySub38_M2(static_cast<std::uint16_t>(i), &u);
    }
    cfg.GetLfpCount(&n);
    for (std::uint32_t i = 0; i <= n; ++i) cfg.GetLfpValue04(static_cast<std::uint16_t>(i), &u);
    cfg.GetExtListBWordC(0, &u);
    cfg.GetModelBlock68(block, 16);
    CurrentDevice device{};
    cfg.GetDeviceVariantInfo(&device);
    kv::modeldata::Text code;
    // The lookup result is passed on unchecked, so the code accessor also has to cope with a key
    // that matches no variant.
    cfg.GetDeviceVariantCode(cfg.FindDeviceVariant(device.key), code);
    return 0;
}
