// The chart printer: one gray chart (the bitmap file the chart job wrote) printed as a one-page
// document, one printer dot per chart pixel, on a user-defined paper size that fits the chart on
// the loaded paper, set through the printer-information SDK.
#pragma once

#include <windows.h>
#include <ocidl.h>
#include <olectl.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "station/afx/afxwin.h"

class CYotLink;

namespace ZULGray {

struct GrayChartJobInfo;

// The limits of the driver's user-defined paper size, in 0.1 mm.
struct UserSizeLimits {
    int32_t minLength = 0, minWidth = 0, maxLength = 0, maxWidth = 0;
};

// The user-defined size a chart is printed on: 0.1 mm, and the orientation (1 or 2).
struct ChartPaper {
    int32_t width = 0;
    int32_t length = 0;
    int32_t orientation = 1;
};

class CGrayAdjustColorPrint {
public:
    CGrayAdjustColorPrint() = default;
    CGrayAdjustColorPrint(const CGrayAdjustColorPrint&) = delete;
    CGrayAdjustColorPrint& operator=(const CGrayAdjustColorPrint&) = delete;
    virtual ~CGrayAdjustColorPrint();

    // 0, or -1999 on any failure.
    int Print(const CString& queueName, const GrayChartJobInfo& info, int printKind);

    bool LoadPicture(const wchar_t* path);
    bool SetPrintSettings(CYotLink& sdk, const CString& queueName, const GrayChartJobInfo& info, int printKind);
    bool StartPrint(CYotLink& sdk, const GrayChartJobInfo& info, const CString& queueName);
    bool PrintPage(CYotLink& sdk);
    bool RenderPicture(const uint8_t* printInfo);
    bool GetPictureSize(int& width, int& height) const;

    // The paper for a picture of the given pixels on the loaded paper (its width in mm) at the
    // page's cross and feed resolutions (0 counts as 360 dpi), within the limits: the paper's
    // width, and a length of the chart's extent along the feed plus 5 mm.
    static ChartPaper FitChartPaper(const UserSizeLimits& limits, int32_t paperWidthMm, int32_t crossDpi,
                                    int32_t feedDpi, int pictureWidth, int pictureHeight);

    // Whether the document was started (so a job may have reached the spooler).
    bool DocumentStarted() const { return m_documentStarted; }

private:
    void ReleasePicture();

    HDC m_hDC = nullptr;
    std::vector<uint8_t> m_devmode;
    IPicture* m_pPicture = nullptr;
    bool m_documentStarted = false;
};

}  // namespace ZULGray
