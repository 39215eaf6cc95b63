// A printer "KV470" bound to the driver data set in memory: the driver-information file and the
// model files of the data set under C:\drv\, the model reader bound to the printer.
#pragma once

#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "driver/ui/modeldata/CCfgDat.h"
#include "driver/ui/modeldata/kit/MemoryModelHost.h"

namespace kv::modeldata::test {

inline std::vector<std::uint8_t> ReadDataSetFile(const std::string& name) {
    std::ifstream in(std::string(KV_DRIVERDATA_DIR) + "/" + name, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline const Text kDriverFolder = u"C:\\drv\\";
inline const Text kPrinter = u"KV470";
inline const Text kDriver = u"KV470";

// Puts the named data-set files into the host under C:\drv\ and binds printer KV470 to the
// driver-information file infoFile.
inline void InstallDataSet(MemoryModelHost& host, const std::string& infoFile, std::initializer_list<const char*> files) {
    for (const char* f : files) {
        auto bytes = ReadDataSetFile(f);
        ASSERT_FALSE(bytes.empty()) << "data-set file missing: " << f;
        host.files[kDriverFolder + ToText(f)] = bytes;
    }
    host.files[kDriverFolder + ToText(infoFile.c_str())] = ReadDataSetFile(infoFile);
    host.drivers[kPrinter] = DriverFiles{kDriver, kDriverFolder + u"Tavisk64.dll", kDriverFolder + ToText(infoFile.c_str())};
}

inline Text ModelPath(const char* name) { return kDriverFolder + ToText(name); }

// Little-endian patching of a file image.
inline void Put16(std::vector<std::uint8_t>& f, std::size_t at, std::uint16_t v) { StoreU16(&f[at], v); }
inline void Put32(std::vector<std::uint8_t>& f, std::size_t at, std::uint32_t v) { StoreU32(&f[at], v); }
inline std::uint32_t Get32(const std::vector<std::uint8_t>& f, std::size_t at) { return LoadU32(&f[at]); }

class KV470Model : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(InstallDataSet(host, "TAV470.INI", {"TAV470.DAT"}));
        cfg.Init(kPrinter, kDriver);
    }
    std::vector<std::uint8_t>& ModelFile() { return host.files[ModelPath("TAV470.DAT")]; }

    MemoryModelHost host;
    CCfgDat cfg{host};
};

}  // namespace kv::modeldata::test
