// The resource set of a property sheet or print-ticket request: the three resource modules of
// one printer (the language-dependent UI module with templates, strings and icons; the common
// module with the bitmaps; the print-ticket module with the feature texts), found through the
// driver-information file and loaded as data files, and the pages created from them. Windows
// builds only.
#pragma once

#ifdef _WIN32
#include <windows.h>
#include <prsht.h>
#include <compstui.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "driver/ui/common/SafeString.h"
#include "platform/handles.h"

namespace kv::modeldata { class IModelHost; }

namespace kv::driverui {

// The page description handed to CreatePropertySheetPageW in its full form: the fields up to the
// activation context (the platform header's PROPSHEETPAGEW) and the header bitmap. 104 bytes in
// the x64 build, 56 in the x86 build.
struct SheetPageDescription {
    PROPSHEETPAGEW page;  // dwSize is sizeof(SheetPageDescription)
    HBITMAP hbmHeader;    // x64 offset 96, x86 offset 52; unused (null)
};
static_assert(sizeof(void*) == 8 ? sizeof(SheetPageDescription) == 104 : sizeof(SheetPageDescription) == 56,
              "page description size");
static_assert(offsetof(SheetPageDescription, hbmHeader) == (sizeof(void*) == 8 ? 96 : 52), "header bitmap offset");

inline constexpr std::size_t kResourcePathChars = 260;
inline constexpr int kMainPageTemplate = 900;
inline constexpr int kMainPageIcon = 920;
inline constexpr int kVersionPageTemplate = 31108;
inline constexpr COLORREF kListedBitmapMask = RGB(198, 195, 198);  // 0xC6C3C6
inline constexpr COLORREF kDefaultBitmapMask = RGB(0, 128, 128);   // 0x808000

// One resource module, mapped as a data file (never executed). A module that fails to load
// still exists, with a null handle and its path kept.
class CRes {
public:
    explicit CRes(const std::wstring& path);
    virtual ~CRes();
    CRes(const CRes&) = delete;
    CRes& operator=(const CRes&) = delete;

    HMODULE Module() const { return m_module.get(); }
    const wchar_t* Path() const { return m_szPath.data(); }
    // Bits per pixel of a bitmap resource's header; 0 when the resource is missing.
    int GetBitmapBitCount(int id) const;

private:
    platform::UniqueModule m_module;
    std::array<wchar_t, kResourcePathChars> m_szPath{};
};

class CQYDependLangRes : public CRes { using CRes::CRes; };
class CQYCommonRes : public CRes { using CRes::CRes; };
class CQYPrintTicketRes : public CRes { using CRes::CRes; };

// The three module paths of a printer as the driver-information file (and its language
// manager) names them.
struct ResourceModulePaths {
    std::wstring ui;           // UIRESModuleI64 (x86: UIRESModuleI), the language manager first
    std::wstring common;       // UIRESModuleCommon64 (x86: UIRESModuleCommon), else the UI module
    std::wstring printTicket;  // UIRESPTModuleI64 / UIRES2PTModuleI64, else the UI module
};
// false when the printer cannot be opened by name (no printer handle given) or a name is missing.
// With a language id (not kAnyLanguage) the reader's language manager, when it has one, first
// selects that language, so the UI module is the one of that language. host: the model data's
// host (null: the system's).
inline constexpr int kAnyLanguage = -1;
bool FindResourceModulePaths(const wchar_t* printer, const wchar_t* driver, HANDLE printerHandle, ResourceModulePaths& paths,
                             int languageId = kAnyLanguage, modeldata::IModelHost* host = nullptr);

// The print-ticket features whose display texts the set loads (value -1 names the feature).
enum class PrintTicketFeature {
    PageOrientation, PageOutputColor, JobCollate, PageColorManagement, PageICMRenderingIntent, PageBorderless,
    JobDuplex, PageOutputQuality, JobNUp, JobBinding, PageDestinationColorProfile, PageFixRedEye,
};

class CQYRes {
public:
    CQYRes(const wchar_t* printer, const wchar_t* driver, HANDLE printerHandle);
    // The same with the UI module of the given language.
    CQYRes(const wchar_t* printer, const wchar_t* driver, HANDLE printerHandle, std::uint16_t languageId);
    // The same set over paths already found (print-ticket requests and tests).
    CQYRes(const ResourceModulePaths& paths, const wchar_t* printer, const wchar_t* driver);
    virtual ~CQYRes();
    CQYRes(const CQYRes&) = delete;
    CQYRes& operator=(const CQYRes&) = delete;

    // Strings, templates and icons are taken from the UI module only when both the UI and the
    // common module objects exist.
    bool IsUsable() const { return m_pDependLang && m_pCommon; }
    HMODULE UiModule() const { return IsUsable() ? m_pDependLang->Module() : nullptr; }
    HMODULE CommonModule() const { return m_pCommon ? m_pCommon->Module() : nullptr; }
    HMODULE PrintTicketModule() const { return m_pPrintTicket ? m_pPrintTicket->Module() : nullptr; }
    const wchar_t* PrinterName() const { return m_pPrinterName ? m_pPrinterName->m_pText : nullptr; }
    const wchar_t* DriverName() const { return m_pDriverName ? m_pDriverName->m_pText : nullptr; }
    // A string of the UI module ("" when it or the module is missing).
    std::wstring LoadUiString(int id) const;

    // Pages. The document page runs procedure `documentPage` (the main page), the device page
    // `devicePage` (the version page); both get the sheet state as their parameter.
    int AddDocumentPropertyPage(HANDLE sheet, PFNCOMPROPSHEET callback, void* sheetState, DWORD flag, DLGPROC documentPage);
    int AddDevicePropertyPage(HANDLE sheet, PFNCOMPROPSHEET callback, void* sheetState, DLGPROC devicePage);
    // which: 1 main, 2 second, 3 third page.
    int SetStartPage(int which);
    HPROPSHEETPAGE MainPage() const { return m_hMainPage; }
    // The page handle the host gave for a template: 900 the main page, 901 the second, 902 the
    // third; null for others.
    HPROPSHEETPAGE PageForTemplate(int templateId) const;
    // A host function through the sheet's callback; 0 when the set has none.
    LONG_PTR CallSheet(UINT function, LPARAM lParam1, LPARAM lParam2) const;

    // Bitmaps of the common module.
    HBITMAP LoadBitmap(int id) const;
    COLORREF GetBitmapMaskColor(int id) const;

    // Print-ticket display texts into a buffer of 260 characters: characters loaded, 0 for a
    // value outside the feature's table or a missing module.
    int LoadPrintTicketText(PrintTicketFeature feature, int value, wchar_t* buffer) const;
    // The string id of a feature's option, 0 when it has none (exposed for tests); ui: the text
    // comes from the UI module (the three quality options).
    static int PrintTicketTextId(PrintTicketFeature feature, int value, bool* ui = nullptr);

private:
    void Build(const ResourceModulePaths& paths, const wchar_t* printer, const wchar_t* driver);

    std::unique_ptr<CQYDependLangRes> m_pDependLang;
    std::unique_ptr<CQYCommonRes> m_pCommon;
    std::unique_ptr<CQYPrintTicketRes> m_pPrintTicket;
    HANDLE m_hComPropSheet = nullptr;
    PFNCOMPROPSHEET m_pfnComPropSheet = nullptr;
    HPROPSHEETPAGE m_hMainPage = nullptr;
    HPROPSHEETPAGE m_hSecondPage = nullptr;
    HPROPSHEETPAGE m_hThirdPage = nullptr;
    std::unique_ptr<CWideBuffer> m_pPrinterName;
    std::unique_ptr<CWideBuffer> m_pDriverName;
};

}  // namespace kv::driverui
#endif
