// The status module's state that the acquisition reads: the current printer and its driver,
// its queue's display name, the user's region code, the profile values read once from the
// model section at start, and where the module's texts come from. The status module's
// application object fills it (one per process).
#pragma once

#include "driver/statusmonitor/utilities/StmString.h"

#include <cstdint>

// The texts of the status module's UI resource module and the user settings that shape them.
class CStmTexts {
public:
    virtual ~CStmTexts() = default;
    // The string resource, loaded whole; empty when the module lacks it.
    virtual CStmString LoadText(uint32_t id) const = 0;
    // The resource module's layout reads right to left.
    virtual bool IsRtlReading() const = 0;
    // LOCALE_IMEASURE of the user: "0" metric, "1" US.
    virtual CStmString MeasurementSystem() const = 0;
    // The user's geographic nation (GetUserNation), -1 when unknown.
    virtual int32_t UserNation() const = 0;
};

// Profile values of the model section, read once at start.
struct CStmProfileValues {
    int32_t setupUtility = 0;
    int32_t maintenanceTankNum = 0;
    int32_t loadingLanguage = 0;
    CStmString maintenanceBox1;  // MAINTENANCEBOX1 (at most 259 characters)
    CStmString maintenanceBox2;
    int32_t getStrFromYot = 0;   // 1: media names through the driver's settings API
    int32_t enableStUrlHdr = 0;  // 1: the ink web address starts with text 31087
    int32_t enableStatUrl = 0;   // 1: the ink parameters are built (GetInkStatusURL2)
    CStmString ioUrlMdl;         // IOURLMDL: the model's name in web addresses
};

struct CStmContext {
    CStmString printerName;   // the current printer's queue name
    CStmString driverName;    // its driver
    CStmString portName;
    CStmString displayName;   // the queue's display name
    CStmString regionCode;    // the user's two-character region code
    CStmString utilityPath;   // the printer-utility module
    int32_t inkColorNum = 4;  // INKCOLORNUM of the model's profile section
    CStmProfileValues profile;
    StmModule uiResourceModule = nullptr;
    StmModule bitmapModule = nullptr;  // the bitmap resource module (the table module)
    // Null: the UI resource module's own texts (Windows), nothing natively.
    const CStmTexts* texts = nullptr;
};

CStmContext& StmContext();

// The texts in force: the context's, else those of the UI resource module.
const CStmTexts& StmTexts();
