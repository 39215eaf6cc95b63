// The device sheet's page "Version Information" (template 31108): the driver's version from the
// driver-information file under the fixed name of the driver family. It changes nothing.
#pragma once

#include <string>

namespace kv::driverui {

inline constexpr std::size_t kVersionValueMax = 127;  // characters of the version value
inline constexpr std::size_t kVersionLineMax = 259;   // characters of a version line
inline constexpr const wchar_t kDevicePageDefaultVersion[] = L"5.00";
inline constexpr const wchar_t kMainPageDefaultVersion[] = L"4.00";

// "<word> <version>": the version (at most 127 characters) follows only when the blank fitted
// into the 259 characters of the line.
std::wstring ComposeVersionLine(const std::wstring& word, const std::wstring& version);
// The copyright line: the first "%s" of the format replaced by the year (no other conversion is
// done); "" when either is empty; at most 259 characters.
std::wstring ComposeCopyrightLine(const std::wstring& format, const std::wstring& year);

}  // namespace kv::driverui

#ifdef _WIN32
#include <windows.h>

namespace kv::driverui {

class CData;
class CQYRes;

// What the device-sheet set-up puts into the page's parameter.
struct CDevicePageContext {
    CData* settings = nullptr;
    CQYRes* resources = nullptr;
};

class CPropVersion {
public:
    static constexpr int kDialogId = 31108;
    // Without a parameter nothing happens; else the texts are shown and control 31101 hidden.
    void OnInitDialog(HWND window, CDevicePageContext* context);

private:
    void ShowVersionTexts();
    HWND m_hWnd = nullptr;
    CDevicePageContext* m_pContext = nullptr;
};

// The dialog procedure of template 31108 (the page parameter: a CDevicePageContext).
INT_PTR CALLBACK VersionPageDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace kv::driverui
#endif
