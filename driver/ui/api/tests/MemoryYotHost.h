// The settings API's host in memory: the KV470 printer of the driver data set (EngineWorld),
// printers opened by name, the default printer's profile entry, a count of the opening tries.
#pragma once

#include <map>

#include "driver/ui/api/YotHost.h"
#include "driver/ui/engine/tests/EngineFixture.h"

namespace kv::driverui::test {

class MemoryYotHost : public IYotHost {
public:
    MemoryYotHost() { names[modeldata::test::kPrinter] = kPrinterHandle; }
    modeldata::IModelHost& Model() override { return world.model; }
    IEngineHost& Engine() override { return world.engine; }
    std::size_t ReadDefaultPrinterEntry(Text& entry) override {
        if (!defaultReadable) return 0;
        entry = defaultEntry;
        return entry.size();
    }
    PrinterHandle OpenPrinterByName(const Text& name) override {
        ++opens;
        auto it = names.find(name);
        if (it == names.end()) return nullptr;
        ++openHandles;
        return it->second;
    }
    void ClosePrinterHandle(PrinterHandle) override { --openHandles; }
    Text PrinterShortName(CData& settings) override {
        Text name = settings.GetPrinterName();
        return name.size() > 31 ? name.substr(0, 31) : name;
    }

    // The dialog: its answer, and what the user changes in the DEVMODE before confirming.
    int ShowDocumentProperties(PrinterHandle printer, const Text& printerName, std::uint8_t* devMode) override {
        ++dialogs;
        if (printer != kPrinterHandle || printerName != modeldata::test::kPrinter) return -1;
        if (dialogChange) dialogChange(*reinterpret_cast<DriverDevMode*>(devMode));
        return dialogAnswer;
    }

    EngineWorld world;
    int dialogAnswer = 1;
    void (*dialogChange)(DriverDevMode&) = nullptr;
    int dialogs = 0;
    std::map<Text, PrinterHandle> names;
    Text defaultEntry = u"KV470,winspool,FILE:";
    bool defaultReadable = true;
    int opens = 0;
    int openHandles = 0;
};

}  // namespace kv::driverui::test
