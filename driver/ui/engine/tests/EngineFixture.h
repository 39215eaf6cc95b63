// The KV470 printer of the driver data set in memory, with an engine host that knows it.
#pragma once

#include <gtest/gtest.h>

#include "driver/ui/engine/CData.h"
#include "driver/ui/engine/tests/MemoryEngineHost.h"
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

inline DriverDevMode ZeroDevMode() {
    DriverDevMode d;
    std::memset(&d, 0, sizeof d);
    return d;
}

}  // namespace kv::driverui::test
