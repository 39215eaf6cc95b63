// The host seam of the settings API: what an API instance needs of the platform beyond the
// settings engine's own seams (the model-data and engine hosts): the default printer's profile
// entry, opening and closing printers, and the printer's short name. Waits go through the clock
// seam (platform/clock.h). YotWin32Host is the Windows form (the Tavisk module); the native tests
// keep the printers in memory.
#pragma once

#include "driver/ui/engine/EngineHost.h"
#include "driver/ui/modeldata/ModelHost.h"

namespace kv::driverui {

class CData;

class IYotHost {
public:
    virtual ~IYotHost() = default;
    virtual modeldata::IModelHost& Model() = 0;
    virtual IEngineHost& Engine() = 0;
    // GetProfileStringW section "windows", key "device", default ",,,", a buffer of 260
    // characters: the characters it copied (0: the entry could not be read) and the text.
    virtual std::size_t ReadDefaultPrinterEntry(Text& entry) = 0;
    // OpenPrinterW with no defaults; null when the printer cannot be opened.
    virtual PrinterHandle OpenPrinterByName(const Text& name) = 0;
    virtual void ClosePrinterHandle(PrinterHandle printer) = 0;
    // The driver's document properties for the printer, shown to the user over the foreground
    // window (DocumentPropertiesW with DM_IN_BUFFER | DM_IN_PROMPT | DM_OUT_BUFFER), the DEVMODE
    // given in and taken back in the same buffer: IDOK (1), IDCANCEL (2), or a failure.
    virtual int ShowDocumentProperties(PrinterHandle printer, const Text& printerName, std::uint8_t* devMode) = 0;
    // The printer's name for dmDeviceName (for a redirected printer the real printer's), at most
    // 31 characters.
    virtual Text PrinterShortName(CData& settings) = 0;
    // An information context of the driver for the printer with a DEVMODE (CreateICW): its
    // PHYSICALHEIGHT, PHYSICALWIDTH, VERTRES, HORZRES, LOGPIXELSY and LOGPIXELSX; false when no
    // context can be made.
    virtual bool ReadDeviceCaps(const Text& driver, const Text& printer, const std::uint8_t* devMode,
                                std::int32_t caps[6]) {
        return false;
    }
};

}  // namespace kv::driverui
