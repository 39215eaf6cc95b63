/*
 * Finds, loads and serves the resources of one printer's property sheet, and adds the sheet's
 * pages through the host's callback. `FindResourceModulePaths` asks the driver-information reader
 * for three paths, the constructors pass them to `Build`, and `Build` wraps each path in a `CRes`
 * whose handle may be null. The string, bitmap and page methods then work from those wrappers.
 * `SetStartPage` and `CallSheet` use the sheet handle and callback kept by
 * `AddDocumentPropertyPage`, so that call must come first.
 */
#include "driver/ui/sheets/CQYRes.h"

#include <winspool.h>

#include <algorithm>

#include "driver/ui/modeldata/CFlnx.h"
#include "driver/ui/modeldata/Win32ModelHost.h"
#include "platform/handles.h"

namespace kv::driverui {

namespace {

constexpr bool kBuild64 = sizeof(void*) == 8;
constexpr int kUiCommonKey = kBuild64 ? 55 : 54;  // UIRESModuleCommon64 / UIRESModuleCommon

// The 68 bitmaps drawn with the transparent colour 0xC6C3C6 (when over 8 bits per pixel).
constexpr int kListedMaskIds[] = {
    5297, 3100, 3101, 3106, 3111, 3116, 3150, 3151, 3156, 3161, 3166, 3200, 3201, 3206, 3211, 3216, 3250,
    3251, 3256, 3261, 3266, 3300, 3301, 3306, 3311, 3316, 3350, 3351, 3356, 3361, 3366, 3400, 3401, 3411,
    4050, 4051, 4061, 3500, 3501, 3506, 3511, 3516, 3550, 3551, 3556, 3561, 3566, 3600, 3601, 3606, 3611,
    3616, 3650, 3651, 3656, 3661, 3666, 4000, 3450, 3451, 3456, 3461, 3466, 4070, 4071, 4076, 4081, 4086};
static_assert(std::size(kListedMaskIds) == 68);

std::wstring Wide(const modeldata::Text& t) { return std::wstring(t.begin(), t.end()); }
modeldata::Text U16(const wchar_t* t) { return t ? modeldata::Text(t, t + wcslen(t)) : modeldata::Text(); }

struct TextRow { int value; int id; bool ui = false; };
struct FeatureTable { PrintTicketFeature feature; int featureId; std::initializer_list<TextRow> rows; };

// Searched by feature, then by value. -1 asks for the feature's own name, so no row may use it,
// while -2 and -3 are ordinary row values. Rows marked true have their text in the UI module, the
// others in the print-ticket module.
const FeatureTable kPrintTicketTexts[] = {
    {PrintTicketFeature::PageOrientation, 18014, {{1, 18015}, {2, 18016}, {3, 18017}, {4, 18018}}},
    {PrintTicketFeature::PageOutputColor, 18019, {{1, 18031}, {2, 18020}, {3, 18040}}},
    {PrintTicketFeature::JobCollate, 18000, {{0, 18002}, {1, 18001}}},
    {PrintTicketFeature::PageColorManagement, 18007, {{1, 18008}, {2, 18010}, {3, 18009}}},
    {PrintTicketFeature::PageICMRenderingIntent, 18022, {{1, 18026}, {2, 18025}, {3, 18024}, {4, 18023}}},
    {PrintTicketFeature::PageBorderless, 18027, {{1, 18028}, {2, 18029}}},
    {PrintTicketFeature::JobDuplex, 18003, {{1, 18004}, {2, 18006}, {3, 18005}}},
    {PrintTicketFeature::PageOutputQuality, 18032,
     {{-2, 18033}, {-3, 18034}, {1, 2200, true}, {2, 2201, true}, {3, 2199, true}}},
    {PrintTicketFeature::JobNUp, 18077,
     {{1, 18079}, {2, 18080}, {4, 18081}, {101, 18085}, {102, 18086}, {103, 18087}, {104, 18088}, {201, 18084}}},
    {PrintTicketFeature::JobBinding, 18067, {{0, 18069}, {1, 18070}, {2, 18071}}},
    {PrintTicketFeature::PageDestinationColorProfile, 18132, {{0, 18134}, {1, 18133}}},
    {PrintTicketFeature::PageFixRedEye, 18199, {{0, 18200}, {1, 18201}}},
};

// The description starts zeroed, so flags, icon and header bitmap stay empty unless the caller
// sets them. `dwSize` covers the whole struct, not just its `page` member, since it tells the
// common controls which fields are present.
SheetPageDescription PageDescription(HMODULE module, int templateId, DLGPROC procedure, void* sheetState) {
    SheetPageDescription d{};
    d.page.dwSize = sizeof d;
    d.page.hInstance = module;
    d.page.pszTemplate = MAKEINTRESOURCEW(templateId);
    d.page.pfnDlgProc = procedure;
    d.page.lParam = reinterpret_cast<LPARAM>(sheetState);
    return d;
}

}  // namespace

CRes::CRes(const std::wstring& path) {
    if (path.empty() || !SafeStrCopyW(m_szPath.data(), m_szPath.size(), path.c_str())) {
        m_szPath[0] = 0;  // a path that does not fit is not loaded in part
        return;
    }
    m_module.reset(LoadLibraryExW(m_szPath.data(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE));
}

CRes::~CRes() = default;

int CRes::GetBitmapBitCount(int id) const {
    HMODULE module = m_module.get();
    if (!module) return 0;
    HRSRC info = FindResourceW(module, MAKEINTRESOURCEW(id), RT_BITMAP);
    if (!info || SizeofResource(module, info) < sizeof(BITMAPINFOHEADER)) return 0;
    const auto* header = static_cast<const BITMAPINFOHEADER*>(LockResource(LoadResource(module, info)));
    if (!header) return 0;
    // A bitmap resource starts with its info header, with no file header before it. The older core
    // header has its bit count at offset 10 instead of 14, so the size field must be tested before
    // either count is read.
    if (header->biSize == sizeof(BITMAPCOREHEADER)) return reinterpret_cast<const BITMAPCOREHEADER*>(header)->bcBitCount;
    return header->biBitCount;
}

bool FindResourceModulePaths(const wchar_t* printer, const wchar_t* driver, HANDLE printerHandle, ResourceModulePaths& paths,
                             int languageId, modeldata::IModelHost* host) {
    paths = ResourceModulePaths{};
    if (!printer || !*printer || !driver || !*driver) return false;
    // Declared before `reader` so that it is destroyed after it: a handle opened here outlives the
    // reader that was given it. A handle from the caller is not put in it and so is not closed
    // here.
    platform::UniquePrinter opened;
    if (!printerHandle) {
        HANDLE h = nullptr;
        if (!OpenPrinterW(const_cast<wchar_t*>(printer), &h, nullptr)) return false;
        opened.reset(h);
    }
    modeldata::CFlnx reader(host ? *host : modeldata::SystemModelHost());
    if (!reader.Init(U16(printer), U16(driver), true, printerHandle ? printerHandle : opened.get())) return false;
    if (languageId != kAnyLanguage && reader.HasLanguageManager())
        reader.LanguageManager()->SelectLanguage(static_cast<std::uint16_t>(languageId));
    modeldata::Text ui, common, ticket;
    reader.GetUIResourceModulePath(ui);
    // A module without an entry of its own falls back to the UI path, so one file may be loaded by
    // several `CRes` objects. An empty UI path is passed on in the same way and ends as a null
    // handle.
    if (!reader.GetKeyPath(kUiCommonKey, common)) common = ui;
    if (!reader.GetUIResPTModule(ticket)) ticket = ui;
    paths.ui = Wide(ui);
    paths.common = Wide(common);
    paths.printTicket = Wide(ticket);
    return true;
}

CQYRes::CQYRes(const wchar_t* printer, const wchar_t* driver, HANDLE printerHandle) {
    // Null names leave the wrappers and name buffers null. Empty names get past this test: the
    // path search refuses them and `Build` runs with empty paths.
    if (!printer || !driver) return;
    ResourceModulePaths paths;
    FindResourceModulePaths(printer, driver, printerHandle, paths);  // empty paths: modules without handles
    Build(paths, printer, driver);
}

CQYRes::CQYRes(const wchar_t* printer, const wchar_t* driver, HANDLE printerHandle, std::uint16_t languageId) {
    if (!printer || !driver) return;
    ResourceModulePaths paths;
    FindResourceModulePaths(printer, driver, printerHandle, paths, languageId);
    Build(paths, printer, driver);
}

CQYRes::CQYRes(const ResourceModulePaths& paths, const wchar_t* printer, const wchar_t* driver) {
    if (!printer || !driver) return;
    Build(paths, printer, driver);
}

// Creates all three wrappers whatever the paths hold, so `IsUsable` afterwards says only that the
// objects exist. Whether a module really loaded shows in its handle.
void CQYRes::Build(const ResourceModulePaths& paths, const wchar_t* printer, const wchar_t* driver) {
    m_pDependLang = std::make_unique<CQYDependLangRes>(paths.ui);
    m_pCommon = std::make_unique<CQYCommonRes>(paths.common);
    m_pPrintTicket = std::make_unique<CQYPrintTicketRes>(paths.printTicket);
    m_pPrinterName = std::make_unique<CWideBuffer>(static_cast<int>(kResourcePathChars));
    m_pDriverName = std::make_unique<CWideBuffer>(static_cast<int>(kResourcePathChars));
    m_pPrinterName->Set(printer);
    m_pDriverName->Set(driver);
}

CQYRes::~CQYRes() = default;

std::wstring CQYRes::LoadUiString(int id) const {
    HMODULE module = UiModule();
    if (!module) return {};
    const wchar_t* text = nullptr;
    // With a buffer size of 0 LoadStringW copies nothing and stores a pointer to the string inside
    // the mapped module. That text need not be terminated, so the returned length bounds the copy.
    const int n = LoadStringW(module, static_cast<UINT>(id), reinterpret_cast<wchar_t*>(&text), 0);
    return n > 0 && text ? std::wstring(text, static_cast<std::size_t>(n)) : std::wstring();
}

int CQYRes::AddDocumentPropertyPage(HANDLE sheet, PFNCOMPROPSHEET callback, void* sheetState, DWORD flag,
                                    DLGPROC documentPage) {
    if (!sheet || !callback || !m_pDependLang) return 0;
    // Kept before the page is created, so `CallSheet` can reach the host even when adding the page
    // fails below.
    m_hComPropSheet = sheet;
    m_pfnComPropSheet = callback;
    SheetPageDescription d = PageDescription(m_pDependLang->Module(), kMainPageTemplate, documentPage, sheetState);
    d.page.dwFlags = flag;
    d.page.pszIcon = MAKEINTRESOURCEW(kMainPageIcon);
    HPROPSHEETPAGE created = CreatePropertySheetPageW(&d.page);
    if (!created) return 0;
    const LONG_PTR added = callback(sheet, CPSFUNC_ADD_HPROPSHEETPAGE, reinterpret_cast<LPARAM>(created), 0);
    // The host takes over the page only when it accepts it; a refused page still belongs to this
    // method and has to be destroyed here.
    if (!added) {
        DestroyPropertySheetPage(created);
        return 0;
    }
    // The host's answer, not `created`, is kept as the page handle that `SetStartPage` later hands
    // back to it.
    m_hMainPage = reinterpret_cast<HPROPSHEETPAGE>(added);
    return 1;
}

// Keeps neither the sheet, the callback nor the page handle, so after this call alone `CallSheet`
// and `SetStartPage` still return 0.
int CQYRes::AddDevicePropertyPage(HANDLE sheet, PFNCOMPROPSHEET callback, void* sheetState, DLGPROC devicePage) {
    if (!sheet || !callback || !m_pDependLang) return 0;
    SheetPageDescription d = PageDescription(m_pDependLang->Module(), kVersionPageTemplate, devicePage, sheetState);
    HPROPSHEETPAGE created = CreatePropertySheetPageW(&d.page);
    if (!created) return 0;
    if (!callback(sheet, CPSFUNC_ADD_HPROPSHEETPAGE, reinterpret_cast<LPARAM>(created), 0)) {
        DestroyPropertySheetPage(created);
        return 0;
    }
    return 1;
}

int CQYRes::SetStartPage(int which) {
    if (!m_pfnComPropSheet || !m_hComPropSheet) return 0;
    HPROPSHEETPAGE page = which == 1 ? m_hMainPage : which == 2 ? m_hSecondPage : which == 3 ? m_hThirdPage : nullptr;
    if (!page) return 0;
    return m_pfnComPropSheet(m_hComPropSheet, CPSFUNC_SET_HSTARTPAGE, reinterpret_cast<LPARAM>(page), 0) ? 1 : 0;
}

HPROPSHEETPAGE CQYRes::PageForTemplate(int templateId) const {
    switch (templateId) {
        case kMainPageTemplate: return m_hMainPage;
        case kMainPageTemplate + 1: return m_hSecondPage;
        case kMainPageTemplate + 2: return m_hThirdPage;
        default: return nullptr;
    }
}

LONG_PTR CQYRes::CallSheet(UINT function, LPARAM lParam1, LPARAM lParam2) const {
    if (!m_pfnComPropSheet || !m_hComPropSheet) return 0;
    return m_pfnComPropSheet(m_hComPropSheet, function, lParam1, lParam2);
}

HBITMAP CQYRes::LoadBitmap(int id) const {
    if (!IsUsable() || !m_pCommon->Module()) return nullptr;
    // Size 0 by 0 without LR_DEFAULTSIZE loads the bitmap at its own size. It is not shared, so
    // the caller owns it and frees it with DeleteObject.
    return static_cast<HBITMAP>(LoadImageW(m_pCommon->Module(), MAKEINTRESOURCEW(id), IMAGE_BITMAP, 0, 0, 0));
}

COLORREF CQYRes::GetBitmapMaskColor(int id) const {
    if (!IsUsable()) return kDefaultBitmapMask;
    const bool listed = std::find(std::begin(kListedMaskIds), std::end(kListedMaskIds), id) != std::end(kListedMaskIds);
    // A listed bitmap whose header cannot be read counts as 0 bits and gets the default mask. For
    // example, 5297 gets the listed mask at 24 bits per pixel but the default one at 8.
    return listed && m_pCommon->GetBitmapBitCount(id) > 8 ? kListedBitmapMask : kDefaultBitmapMask;
}

// PageOutputQuality with 2 gives 2201 and sets `ui`, JobDuplex with -1 gives 18003, and JobDuplex
// with 9 gives 0. `ui` is cleared first, so it is defined even when nothing is found.
int CQYRes::PrintTicketTextId(PrintTicketFeature feature, int value, bool* ui) {
    if (ui) *ui = false;
    for (const FeatureTable& table : kPrintTicketTexts) {
        if (table.feature != feature) continue;
        if (value == -1) return table.featureId;
        for (const TextRow& row : table.rows)
            if (row.value == value) {
                if (ui) *ui = row.ui;
                return row.id;
            }
        return 0;
    }
    return 0;
}

int CQYRes::LoadPrintTicketText(PrintTicketFeature feature, int value, wchar_t* buffer) const {
    if (!buffer) return 0;
    // Emptied before the lookups that can fail, so a caller that ignores the return value still
    // finds a terminated string.
    buffer[0] = 0;
    bool fromUi = false;
    const int id = PrintTicketTextId(feature, value, &fromUi);
    if (!id) return 0;
    HMODULE module = fromUi ? UiModule() : PrintTicketModule();
    if (!module) return 0;
    // The size passed is fixed, so the buffer must really hold 260 characters; a longer text is
    // cut to 259 and terminated.
    return LoadStringW(module, static_cast<UINT>(id), buffer, static_cast<int>(kResourcePathChars));
}

}  // namespace kv::driverui
