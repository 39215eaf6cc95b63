// Fuzz target: DEVMODEs and install-default records from outside. The first input byte picks the
// road: 0 a caller's DEVMODE imported from a buffer of exactly the input's size, 1 the
// install-default record in printer data, 2 the printer's stored DEVMODE, 3 a caller's DEVMODE
// merged by the settings API's merge (also from a buffer of exactly its size, never written).
// After every road the settings must be valid and a second
// import of them must change nothing.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "driver/ui/engine/CData.h"
#include "driver/ui/engine/kit/MemoryEngineHost.h"
#include "driver/ui/modeldata/tests/ModelFixture.h"

using namespace kv::driverui;
using namespace kv::driverui::test;
using namespace kv::modeldata::test;

namespace {

PrinterHandle const kHandle = reinterpret_cast<PrinterHandle>(0x470);

const MemoryModelHost& BaseModel() {
    static const MemoryModelHost host = [] {
        MemoryModelHost h;
        InstallDataSet(h, "TAV470.INI", {"TAV470.DAT"});
        // Each input's copy of the model starts with its profile files already read (a copy keeps
        // what the host has parsed), not with a parse of every file per input.
        for (const auto& [name, bytes] : h.files) {
            Text value;
            h.ReadProfileString(name, u"", u"-", value);
        }
        return h;
    }();
    return host;
}

void Check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "failed: %s\n", what);
    std::abort();
}
#define CHECK(x) Check((x), #x)

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    MemoryModelHost model = BaseModel();
    MemoryEngineHost engine;
    engine.printers[kHandle] = PrinterInfo{kPrinter, kDriver, {}};
    const std::size_t n = size - 1;
    // The body in a block of exactly its size, so that any read past it is caught.
    std::unique_ptr<std::uint8_t[]> body(new std::uint8_t[n ? n : 1]);
    if (n) std::memcpy(body.get(), data + 1, n);
    const int road = data[0] % 4;
    if (road == 1) engine.printerData[{kHandle, u"InstallDefaultDevmode"}] = {kRegBinary, std::vector<std::uint8_t>(body.get(), body.get() + n)};
    if (road == 2) engine.printers[kHandle].devMode.assign(body.get(), body.get() + n);
    auto settings = CreateCData(model, engine, nullptr, kHandle, nullptr, nullptr, 0);
    CHECK(settings != nullptr);
    if (road == 0) CHECK(settings->ImportDevMode(body.get(), n) == 1);
    if (road == 3) {
        const std::vector<std::uint8_t> before(body.get(), body.get() + n);
        CHECK(settings->MergeDevMode(body.get(), n, kHandle) == 1);
        CHECK(n == 0 || std::memcmp(before.data(), body.get(), n) == 0);
    }
    CHECK(settings->CheckSettingsInvariants() == 1);
    const DriverDevMode once = *settings->GetDevModeBlock();
    CHECK(settings->ImportDevMode(&once, sizeof once) == 1);
    const auto* a = reinterpret_cast<const std::uint8_t*>(&once);
    const auto* b = reinterpret_cast<const std::uint8_t*>(settings->GetDevModeBlock());
    for (std::size_t i = 0; i < kDevModeSize; ++i)
        if (a[i] != b[i]) {
            std::fprintf(stderr, "byte %zu: %u then %u\n", i, a[i], b[i]);
            CHECK(!"a second import changes nothing");
        }
    return 0;
}
