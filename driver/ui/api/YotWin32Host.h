// The Windows form of the settings API's host: the module's model-data and engine hosts, the
// default printer from win.ini (GetProfileStringW), printers opened through the spooler seam.
#pragma once

#include "driver/ui/api/YotHost.h"

namespace kv::driverui {

class YotWin32Host : public IYotHost {
public:
    modeldata::IModelHost& Model() override;
    IEngineHost& Engine() override;
    std::size_t ReadDefaultPrinterEntry(Text& entry) override;
    PrinterHandle OpenPrinterByName(const Text& name) override;
    void ClosePrinterHandle(PrinterHandle printer) override;
    Text PrinterShortName(CData& settings) override;
    int ShowDocumentProperties(PrinterHandle printer, const Text& printerName, std::uint8_t* devMode) override;
    bool ReadDeviceCaps(const Text& driver, const Text& printer, const std::uint8_t* devMode, std::int32_t caps[6]) override;
};

// The process's settings-API host.
IYotHost& SystemYotHost();

}  // namespace kv::driverui
