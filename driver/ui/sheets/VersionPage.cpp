/*
 * Fills the version page of the device sheet with two lines of text. The dialog procedure creates
 * one page object for the window, keeps its pointer in the window's user data and deletes it when
 * the window is destroyed. Initialisation hands that object the context from the page's parameter,
 * which supplies the settings and the text resources. The lines are put together by two functions
 * that make no Windows calls and also cap their length.
 */
#include "driver/ui/sheets/VersionPage.h"

#ifdef _WIN32
#include <prsht.h>

#include <memory>

#include "driver/ui/engine/CData.h"
#include "driver/ui/sheets/CQYRes.h"
#endif

namespace kv::driverui {

// A word of 200 characters leaves 259 - 201 = 58 characters for the version, so a longer one is
// cut; a word of 258 leaves room for the blank alone.
std::wstring ComposeVersionLine(const std::wstring& word, const std::wstring& version) {
    std::wstring line = word.substr(0, kVersionLineMax);
    if (line.size() + 1 > kVersionLineMax) return line;
    line += L' ';
    line += version.substr(0, kVersionValueMax);
    if (line.size() > kVersionLineMax) line.resize(kVersionLineMax);
    return line;
}

// The year is inserted as plain text and not through a printf call, so a "%d" in the format stays
// as it is. A format without "%s" comes back without the year.
std::wstring ComposeCopyrightLine(const std::wstring& format, const std::wstring& year) {
    if (format.empty() || year.empty()) return {};
    std::wstring line = format;
    const std::size_t at = line.find(L"%s");
    if (at != std::wstring::npos) line.replace(at, 2, year);
    if (line.size() > kVersionLineMax) line.resize(kVersionLineMax);
    return line;
}

#ifdef _WIN32
namespace {

constexpr int kGroupBox = 31100, kHiddenControl = 31101, kVersionLine = 31105, kCopyrightLine = 31106;
constexpr int kVersionWord = 14999, kCopyrightFormat = 14990;

std::wstring Wide(const modeldata::Text& t) { return std::wstring(t.begin(), t.end()); }

}  // namespace

void CPropVersion::OnInitDialog(HWND window, CDevicePageContext* context) {
    if (!context) return;
    m_hWnd = window;
    m_pContext = context;
    ShowVersionTexts();
    ShowWindow(GetDlgItem(window, kHiddenControl), SW_HIDE);
}

void CPropVersion::ShowVersionTexts() {
    if (!m_pContext || !m_pContext->settings) return;
    CData& data = *m_pContext->settings;
    // The 4 is the length of "5.00" and must follow the constant: "10.00" would arrive as "10.0".
    const modeldata::Text fallback(kDevicePageDefaultVersion, kDevicePageDefaultVersion + 4);
    const std::wstring version = Wide(data.GetDriverInfoString(u"VersionInformation", u"DriverVersion", &fallback, nullptr));
    const std::wstring word = m_pContext->resources ? m_pContext->resources->LoadUiString(kVersionWord) : std::wstring();
    SetDlgItemTextW(m_hWnd, kVersionLine, ComposeVersionLine(word, version).c_str());
    const std::wstring format = m_pContext->resources ? m_pContext->resources->LoadUiString(kCopyrightFormat) : std::wstring();
    const modeldata::Text none;
    const std::wstring year = Wide(data.GetDriverInfoString(u"VersionInformation", u"CopyrightYear", &none, nullptr));
    const std::wstring copyright = ComposeCopyrightLine(format, year);
    // An empty line is not written, so the control keeps the text of its template.
    if (!copyright.empty()) SetDlgItemTextW(m_hWnd, kCopyrightLine, copyright.c_str());
    (void)kGroupBox;
}

INT_PTR CALLBACK VersionPageDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* page = reinterpret_cast<CPropVersion*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    switch (message) {
        case WM_INITDIALOG: {
            auto created = std::make_unique<CPropVersion>();
            const auto* description = reinterpret_cast<const PROPSHEETPAGEW*>(lParam);
            SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(created.get()));
            created.release()->OnInitDialog(window, description ? reinterpret_cast<CDevicePageContext*>(description->lParam) : nullptr);
            return TRUE;
        }
        case WM_DESTROY:
            // The pointer is null when WM_INITDIALOG never ran, which delete accepts.
            delete page;
            SetWindowLongPtrW(window, GWLP_USERDATA, 0);
            return FALSE;
        default:
            (void)wParam;
            return FALSE;
    }
}
#endif

}  // namespace kv::driverui
