// The KV470 printer of the driver data set in memory, with an engine host that knows it.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "driver/ui/engine/CData.h"
#include "driver/ui/engine/kit/MemoryEngineHost.h"
#include "driver/ui/modeldata/tests/ModelFixture.h"

namespace kv::driverui::test {

using modeldata::test::MemoryModelHost;

inline PrinterHandle const kPrinterHandle = reinterpret_cast<PrinterHandle>(0x470);

struct EngineWorld {
    EngineWorld() {
        modeldata::test::InstallDataSet(model, "TAV470.INI", {"TAV470.DAT"});
        engine.printers[kPrinterHandle] = PrinterInfo{modeldata::test::kPrinter, modeldata::test::kDriver, {}};
    }
    std::unique_ptr<CData> Make(DriverDevMode* devMode = nullptr) {
        return CreateCData(model, engine, devMode, kPrinterHandle, nullptr, nullptr, 0);
    }
    MemoryModelHost model;
    MemoryEngineHost engine;
};

// A test of the settings object on the KV470 data set in memory: the world, the object the test
// makes of it (in SetUp, or after patching the model file), the object's DEVMODE block and the
// model file it loads (public: tables of cases reach them through the fixture).
class EngineTest : public ::testing::Test {
public:
    DriverDevMode& D() { return *data->GetDevModeBlock(); }
    std::vector<std::uint8_t>& File() { return w.model.files[modeldata::test::kDriverFolder + u"TAV470.DAT"]; }
    EngineWorld w;
    std::unique_ptr<CData> data;
};

// Byte offsets of records in a model file of the data set, for tests that patch the file before
// the object loads it.
struct ModelFileLayout {
    explicit ModelFileLayout(const std::vector<std::uint8_t>& file) : f(file) {}
    std::size_t Dat() const { return modeldata::LoadU32(&f[modeldata::file_header::kDatOffset]); }
    std::size_t Count(std::size_t at) const { return modeldata::LoadU16(&f[Dat() + at]); }
    std::size_t CapsD() const { return Dat() + modeldata::dat_header::kCaps3; }
    std::size_t Paper(std::uint16_t p) const {
        return Dat() + modeldata::kDatHeaderSize + Count(modeldata::dat_header::kVariantCount) * modeldata::kDeviceVariantSize +
               p * modeldata::kPaperSize;
    }
    std::size_t Trim(std::uint16_t t) const {
        return Paper(0) + Count(modeldata::dat_header::kPaperCount) * modeldata::kPaperSize + t * modeldata::kTrimSize;
    }
    std::size_t Source(std::uint16_t s) const {
        return Paper(0) + Count(modeldata::dat_header::kPaperCount) * modeldata::kPaperSize +
               Count(modeldata::dat_header::kTrimCount) * modeldata::kTrimSize + s * modeldata::kSourceSize;
    }
    std::size_t MediaType(std::uint16_t m) const {
        return Source(0) + Count(modeldata::dat_header::kSourceCount) * modeldata::kSourceSize +
               Count(modeldata::dat_header::kFourthCount) * modeldata::kFourthSize +
               Count(modeldata::dat_header::kLevelCount) * modeldata::kLevelSize + m * modeldata::kMediaSize;
    }
    std::size_t Quality(std::uint16_t r) const {
        return MediaType(0) + Count(modeldata::dat_header::kMediaCount) * modeldata::kMediaSize +
               Count(modeldata::dat_header::kSeventhCount) * modeldata::kSeventhSize + r * modeldata::kQualitySize;
    }
    std::size_t ModeEntry(std::uint16_t e) const {
        return modeldata::LoadU32(&f[modeldata::file_header::kCfgOffset]) + modeldata::kCfgHeadSize + e * modeldata::kModeEntrySize;
    }
    const std::vector<std::uint8_t>& f;
};

// Adds a user-defined paper of that size (unit 1: 0.1 mm; else 0.01 inch), overwriting none and
// not a roll; its paper code, the highest of the user papers.
inline std::int32_t AddUserPaper(CData& data, const char16_t* name, std::uint32_t width, std::uint32_t height,
                                 std::int16_t unit = 1) {
    modeldata::UserPaperRequest paper;
    paper.name = name;
    paper.width = width;
    paper.height = height;
    paper.unit = unit;
    EXPECT_EQ(data.AddUserPaper(paper, 0, false, 0), 1);
    std::int32_t code = 0;
    std::uint32_t n = 0;
    data.GetUserPaperCount(&n);
    for (std::uint16_t u = 0; u < n; ++u) {
        std::int32_t c = 0;
        if (data.GetUserPaperCode(u, &c) && c > code) code = c;
    }
    return code;
}

inline DriverDevMode ZeroDevMode() {
    DriverDevMode d;
    std::memset(&d, 0, sizeof d);
    return d;
}

}  // namespace kv::driverui::test
