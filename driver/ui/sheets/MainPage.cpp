/*
 * Runs the sheet's main page by keeping its controls and the settings in step. Notifications reach
 * OnCommand, whose handlers compare a control with the settings, write a difference and report
 * nonzero; UpdateControls then redraws the page from the settings, which remain the one source of
 * truth. The sheet state is shared with the colour-correction window, whose record is made with
 * the page and whose window is made on first need. OnInitDialog has to run first, since it creates
 * the helper objects; OnDestroy has to run before the destructor, which unloads the library that
 * supplies the unlock function.
 */
#include "driver/ui/sheets/MainPage.h"

#include <commctrl.h>
#include <prsht.h>

#include <memory>
#include <new>
#include <string>
#include <vector>

#include "driver/ui/common/DrvLog.h"
#include "driver/ui/engine/CData.h"
#include "driver/ui/sheets/CQYRes.h"
#include "driver/ui/sheets/ColorCorrectionDialog.h"
#include "driver/ui/sheets/MainPageValues.h"
#include "driver/ui/sheets/MaintenanceToolLaunch.h"
#include "driver/ui/sheets/PrintManagerLaunch.h"
#include "driver/ui/sheets/QualityLevelDialog.h"
#include "driver/ui/sheets/ThreadHookTable.h"
#include "driver/ui/sheets/VersionPage.h"
#include "driver/ui/sheets/WatermarkBitmap.h"
#include "driver/ui/system/UsageCounter.h"

namespace kv::driverui {

namespace {

constexpr std::uint16_t kUtilityLibraryKey = 120;  // ZULCommonUtility
constexpr int kVersionWord = 14999;
constexpr int kVersionText = 2175, kPaperTypeList = 2103, kPrinterStatus = 2170, kMaintenanceTool = 2172;
constexpr int kPortrait = 2502, kLandscape = 2503, kCopiesEdit = 2509, kCopiesSpin = 2510, kCollate = 2511;
constexpr int kOrientationPicture = 2501, kCollatePicture = 2507, kReverseOrder = 2512;
// Flag word A of the settings (DEVMODE word 456): 0x80 reverse order, 0x100 the orientation
// picture's second variant.
constexpr std::uint32_t kFlagAReverse = 0x80, kFlagA100 = 0x100;
constexpr int kResetDefaults = 2148, kResetQuestion = 2272, kAdvancedSettings = 2171;
// Colour management: the three modes' buttons, the colour-correction window's button and its
// two texts ("Advanced...", "Close").
constexpr int kNoColorAdjustment = 5065, kIcm = 5064, kColorControls = 5063, kColorWindowButton = 2114;
constexpr int kAdvancedText = 2208, kCloseText = 2209;
// Image quality: the list's items (string ids) with the quality-level flag that offers each, in
// list order, and the quality mode each stands for.
constexpr int kQualityList = 2106;
constexpr int kLanguageLabel = 2845, kLanguageList = 2846;
constexpr int kHighSpeed = 2199, kStandard = 2200, kHighQuality = 2201, kQualityOptions = 2202;
struct QualityItem { int id; int levelFlag; int mode; };
constexpr QualityItem kQualityItems[] = {{kHighSpeed, 8, 3}, {kStandard, 2, 1}, {kHighQuality, 4, 2}, {kQualityOptions, 1, 0}};

// The item of a quality mode; any other mode shows "Standard".
int QualityItemForMode(int mode) {
    for (const QualityItem& item : kQualityItems)
        if (item.mode == mode) return item.id;
    return kStandard;
}

// The item that stands for the current settings: in the mode-entry mode (1) the quality the
// applied entry prints with, by its level (level n is the item of mode n), so that the list shows
// the quality the user picked; the other modes by their item.
int CurrentQualityItem(CData& data) {
    const int mode = data.GetQualityMode();
    if (mode == 1) {
        // The level doubles as a mode for the table lookup: an applied entry of level 3 gives the
        // item of mode 3, High Speed.
        const int level = data.GetMediaRecordLevel(data.GetCurrentMediaIndex());
        if (level >= 1 && level <= 3) return QualityItemForMode(level);
    }
    // Mode 0 gives Quality Options here. Mode 1 also arrives when the entry's level lies outside 1
    // to 3, and then shows Standard.
    return QualityItemForMode(mode);
}

// The controls that accept input, disabled while the sheet may not change settings; the tool
// buttons and the expansion controls also when the sheet gives no permission.
constexpr int kInputControls[] = {2103, 2106, 5063, 5064, 5065, 2114, 2124, 2125, 2148, 2502, 2503,
                                  2511, 2512, 2508, 2509, 2510, 2501, 2507, 2846};
constexpr int kToolControls[] = {2170, 2171, 2172, 2176, 2177, 2178, 2179, 2180, 2181};

std::wstring Wide(const modeldata::Text& t) { return std::wstring(t.begin(), t.end()); }

// The queue's status-monitor switch (printer data "STMSetting"): 0 on, 2 off; -1 when absent.
long ReadStmSetting(CData& data) {
    std::uint32_t type = 0;
    std::vector<std::uint8_t> bytes;
    // Fewer than four bytes count as absent, which also keeps the indexing in the next statement
    // within the vector.
    if (data.Engine().ReadPrinterData(data.GetPrinterHandle(), u"STMSetting", type, bytes) != 0 || bytes.size() < 4) return -1;
    // Joins the bytes with the lowest first: 02 00 00 00 becomes 2. Four FF bytes become -1, since
    // long has 32 bits on Windows, and so read like a missing value.
    return static_cast<long>(bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<std::uint32_t>(bytes[3]) << 24);
}

// The keyboard table of the colour-correction windows: per sheet thread, the window whose dialog
// keys the thread's message hook hands to it, so that Tab, the arrows and the access keys work
// in that modeless window while the property sheet's own loop runs.
ThreadHookTable<HWND, HHOOK> g_colorWindowKeys;

LRESULT CALLBACK ColorWindowKeyHook(int code, WPARAM wParam, LPARAM lParam) {
    // The hook procedure receives no context of its own, so the window is found by the thread it
    // runs on. That works because a WH_GETMESSAGE hook is called on the thread that fetches the
    // message.
    const auto entry = g_colorWindowKeys.Find(GetCurrentThreadId());
    if (!entry) return 0;
    auto* message = reinterpret_cast<MSG*>(lParam);
    // A message that is merely peeked at (PM_NOREMOVE) will be fetched again, so handling it now
    // would act on the same key twice. Messages outside WM_KEYDOWN to 0x109 go on untouched.
    if (code >= 0 && wParam == PM_REMOVE && message && message->message >= WM_KEYDOWN && message->message <= 0x109 &&
        IsDialogMessageW(entry->window, message)) {
        // IsDialogMessageW has already dispatched the key. The hook cannot remove the message from
        // the sheet's loop, so it is turned into WM_NULL; otherwise the loop would process the key
        // a second time.
        message->message = WM_NULL;
        message->wParam = 0;
        message->lParam = 0;
    }
    return CallNextHookEx(entry->hook, code, wParam, lParam);
}

// The calling thread's entry names the new window; the thread's hook is made once.
void HookColorWindowKeys(HWND window) {
    const DWORD thread = GetCurrentThreadId();
    // A colour window that was destroyed and made again on this thread takes over the hook already
    // there. A second hook would call the procedure twice for a message, and the table keeps one
    // handle per thread to release.
    if (const auto entry = g_colorWindowKeys.Find(thread)) {
        g_colorWindowKeys.Set(thread, window, entry->hook);
        return;
    }
    HHOOK hook = SetWindowsHookExW(WH_GETMESSAGE, ColorWindowKeyHook, nullptr, thread);
    // Without a table entry the procedure could not find its window and the destructor could not
    // find the hook, so it is removed at once.
    if (hook && !g_colorWindowKeys.Set(thread, window, hook)) UnhookWindowsHookEx(hook);  // a full table: no keys
}

}  // namespace

CPropMain::~CPropMain() {
    // The table is keyed by thread, so the page must be destroyed on the thread that made the
    // colour window; from another thread this lookup would not find the hook.
    if (m_bColorKeysHooked)
        if (const auto hook = g_colorWindowKeys.Release(GetCurrentThreadId())) UnhookWindowsHookEx(*hook);
    // Unloads the library, after which its function pointers would dangle, so they are cleared
    // with it. The lock handle is just forgotten here: giving it back is the work of OnDestroy,
    // while the library is still loaded.
    m_hZulModule.reset();
    m_fnLockStmOff = nullptr;
    m_fnUnLockStmOff = nullptr;
    m_hLock = nullptr;
}

// Loads the library and finds its lock functions, with one outcome for callers to test: on a
// failure the module and both pointers are cleared again, so a non-null m_fnLockStmOff means that
// the library is loaded. It does not take the lock itself; OnInitDialog does that next.
void CPropMain::SetUpSuppressionLock() {
    bool ok = false;
    do {
        if (!m_pState->settings) {
            KV_DRV_LOG_CHECK("pCData != NULL", 0);
            break;
        }
        modeldata::Text path;
        if (!m_pState->settings->ReadDriverInfoKeyPath(kUtilityLibraryKey, path)) {
            KV_DRV_LOG_CHECK("bRetGetModule != FALSE", 0);
            break;
        }
        // Kept in a member rather than a local, because the lock taken at page initialisation is
        // given back through the same library when the page is destroyed.
        m_hZulModule.reset(LoadLibraryW(Wide(path).c_str()));
        if (!m_hZulModule) {
            KV_DRV_LOG_CHECK("m_hZulModule != NULL", 0);
            break;
        }
        m_fnLockStmOff = reinterpret_cast<LockFn>(GetProcAddress(m_hZulModule.get(), "LockStmOff"));
        m_fnUnLockStmOff = reinterpret_cast<UnlockFn>(GetProcAddress(m_hZulModule.get(), "UnLockStmOff"));
        if (!m_fnLockStmOff) {
            KV_DRV_LOG_CHECK("m_fnLockStmOff != NULL", 0);
            break;
        }
        ok = true;
    } while (false);
    if (!ok) {
        m_hZulModule.reset();
        m_fnLockStmOff = nullptr;
        m_fnUnLockStmOff = nullptr;
        KV_DRV_LOG_W(3, "CPropMain::OnInitDialog", L"Error @ initialze");
        return;
    }
    KV_DRV_LOG_W(3, "CPropMain::OnInitDialog", L"Initialize STM OFF.");
}

void CPropMain::ShowVersionText() {
    if (!m_pState->settings) return;
    // Built from an explicit range, so exactly four characters of the default are taken, whatever
    // follows them.
    const modeldata::Text fallback(kMainPageDefaultVersion, kMainPageDefaultVersion + 4);
    const std::wstring version =
        Wide(m_pState->settings->GetDriverInfoString(u"VersionInformation", u"DriverVersion", &fallback, nullptr));
    const std::wstring word = m_pState->resources ? m_pState->resources->LoadUiString(kVersionWord) : std::wstring();
    SetDlgItemTextW(m_hWnd, kVersionText, ComposeVersionLine(word, version).c_str());
}

void CPropMain::OnInitDialog(HWND window, const PROPSHEETPAGEW* page) {
    // The base goes first: m_pState is read right after it, and the rest of the page hangs on that
    // state.
    CComPropSheet::OnInitDialog(window, page);
    CSheetState* state = m_pState;
    if (!state) return;
    SetUpSuppressionLock();
    if (m_fnLockStmOff) {
        m_hLock = m_fnLockStmOff();
        KV_DRV_LOG_W(3, "CPropMain::OnInitDialog", L"Lock STM OFF.");
    }
    // The value -1 means "not measured yet". The height is kept in the sheet state, so a later
    // initialisation does not measure again. The wParam of -1 asks for the height of the combo
    // box's selection field, not of a list item.
    if (state->paperTypeItemHeight == -1)
        state->paperTypeItemHeight = static_cast<int>(SendDlgItemMessageW(window, kPaperTypeList, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0));
    ShowVersionText();
    if (state->settings) m_pMedia.reset(new (std::nothrow) CMediaUI(window, state, kPaperTypeList));
    if (state->settings) m_pPaperSize.reset(new (std::nothrow) CPaperSizeList(window, state, CPaperSizeList::kMainList));
    if (state->settings) m_pBorderless.reset(new (std::nothrow) CBorderlessUI(window, state));
    SetUpCopies();
    if (state->settings) SetUpColorManagement();
    // The first refresh needs the media, paper size and borderless helpers made above; a helper
    // that could not be allocated is null and is passed over there.
    UpdateControls();
    // The language group: without a language module, or a module with no languages to offer,
    // its label and list are disabled and hidden.
    m_pLanguage.reset(new (std::nothrow) CLanguageUI(window, state));
    if (!m_pLanguage || !m_pLanguage->Fill()) {
        for (int id : {kLanguageLabel, kLanguageList}) {
            EnableWindow(GetDlgItem(window, id), FALSE);
            ShowWindow(GetDlgItem(window, id), SW_HIDE);
        }
    }
    if (state->settings) {
        // Both -1 (no such value) and 0 leave the status button as it is; another value, such as
        // 2, disables it.
        const long stm = ReadStmSetting(*state->settings);
        if (stm != -1 && stm != 0) EnableWindow(GetDlgItem(window, kPrinterStatus), FALSE);  // monitoring switched off
    }
    m_pServices.reset(new (std::nothrow) UtilCommon::CUtilComIns(state));
    // The status command works through the services object by a bare pointer, so m_pServices has
    // to stay alive as long as the command can be executed.
    if (m_pServices)
        m_pStatusCommand.reset(new (std::nothrow) UtilImp::CQuorelImp(window, m_pServices.get(), UtilImp::CQuorelImp::kStatusWindow));
    m_pSettingsCommand.reset(new (std::nothrow) UtilImp::CUtilDlgImp(window, state, UtilImp::CUtilDlgImp::kDriverSettings));
    state->mainPage = window;
    // The colour-correction window's record; the window itself is made when it is first needed
    // (its button, a reset to defaults): hidden until then, it would cost the page's opening the
    // making of some hundred controls.
    if (state->settings && state->resources && state->resources->UiModule() && !state->colorWindow)
        state->colorWindow.reset(new (std::nothrow) CUserColManageDlgControl(state->settings));
    // Opened to adjust colour: the colour-correction window opens as soon as the page runs.
    if (state->startPageMarker == kMarkerQYAD) {
        // Cleared before the click is posted, so that initialising the page again does not open
        // the window a second time.
        state->startPageMarker = 0;
        // Posted, not sent, so the click is handled after this initialisation has returned. It
        // takes the same route as a real click, through OnCommand, and thus also updates the
        // button's text.
        PostMessageW(window, WM_COMMAND, MAKEWPARAM(kColorWindowButton, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(window, kColorWindowButton)));
    }
}

// Returns the colour-correction window, making it on the first call and again after OnDestroy has
// cleared the handle. The result is null when settings or resources are absent or creation fails,
// so callers must test it. The sheet state itself must exist.
HWND CPropMain::ColorWindow() {
    CSheetState* state = m_pState;
    if (state->colorWindow && state->colorWindow->window) return state->colorWindow->window;
    if (!state->settings || !state->resources || !state->resources->UiModule()) return nullptr;
    // The colour-correction window belongs to the current-settings window (the sheet when there
    // is none), hidden until the page's button shows it; the page takes its change notices.
    HWND parent = state->currentSettingsWindow && state->currentSettingsWindow->window ? state->currentSettingsWindow->window : m_hWnd;
    // The dialog procedure gets the sheet state as its creation parameter, which is how it can
    // reach the same settings as the page.
    HWND window = CreateDialogParamW(state->resources->UiModule(), MAKEINTRESOURCEW(CDlgUserColManage::kTemplate), parent,
                                     ColorCorrectionDialogProc, reinterpret_cast<LPARAM>(state));
    if (!window) return nullptr;
    if (!state->colorWindow) state->colorWindow.reset(new (std::nothrow) CUserColManageDlgControl(state->settings));
    if (!state->colorWindow) {
        // OnDestroy finds the window through the record. Without a record nothing would destroy it
        // there, so it is given up now.
        DestroyWindow(window);
        return nullptr;
    }
    state->colorWindow->window = window;
    // A new window starts as not shown, whatever the record said before; the button's handler and
    // its caption go by this flag, not by the window's visibility.
    state->colorWindow->shown = false;
    ShowWindow(window, SW_HIDE);
    SendMessageW(window, WM_USER, 2, reinterpret_cast<LPARAM>(m_hWnd));
    HookColorWindowKeys(window);
    // Set even if no hook could be made: it just tells the destructor to look in the table, where
    // the result of Release is tested.
    m_bColorKeysHooked = true;
    return window;
}

// Asks first, then resets the settings and brings what depends on them into line. Returns 1 so
// that OnCommand refreshes the page, or 0 when the user declines and nothing was touched.
int CPropMain::OnResetCommand() {
    CDlgItemBase base(m_hWnd, m_pState);
    CData& data = *m_pState->settings;
    const std::wstring text = m_pState->resources ? m_pState->resources->LoadUiString(kResetQuestion) : std::wstring();
    const std::wstring caption(reinterpret_cast<const wchar_t*>(data.GetDriverName()));
    if (base.MessageBox(text.c_str(), caption.c_str(), MB_ICONINFORMATION | MB_OKCANCEL) != IDOK) return 0;
    // The driver's defaults (the name is copied: the reset clears the DEVMODE that holds it).
    const std::u16string driver(data.GetDriverName());
    data.ResetDevModeToDefaults(driver.c_str());
    // The stamp mark's picture follows the default watermark.
    if (!data.HasCapability(128))
        ReloadWatermarkBitmap({m_hWnd, m_pState, &data, m_pState->resources ? m_pState->resources->UiModule() : nullptr});
    // The colour-correction window's next show is at its default place, beside the sheet (the
    // window is made for it: that place follows its size).
    if (m_pState->colorWindow) {
        m_pState->colorWindow->shown = false;
        if (HWND colour = ColorWindow()) SendMessageW(colour, WM_USER, 3, 0);
    }
    // Counted after the reset is done, so a declined question leaves the counter alone.
    driversystem::CountUsageEvent(&data, u"ResetDefault");
    return 1;
}

void CPropMain::SetUpCopies() {
    // Without the flag, text set by the program would raise EN_CHANGE, and OnCopiesCommand would
    // mark the settings as edited by the user although nobody typed.
    m_bWritingCopies = true;  // the spin writes its position into the edit
    HWND spin = GetDlgItem(m_hWnd, kCopiesSpin);
    SendMessageW(spin, UDM_SETBUDDY, reinterpret_cast<WPARAM>(GetDlgItem(m_hWnd, kCopiesEdit)), 0);
    // The range is set before the position because an up-down control forces a position into its
    // current range; in the reverse order a valid number of copies could be cut to the control's
    // earlier limits.
    SendMessageW(spin, UDM_SETRANGE32, kMinCopies, kMaxCopies);
    if (m_pState->settings) SendMessageW(spin, UDM_SETPOS32, 0, m_pState->settings->GetCopies());
    // Limits what the user can type to four characters; text set by the program is not held to
    // this limit.
    SendDlgItemMessageW(m_hWnd, kCopiesEdit, EM_LIMITTEXT, 4, 0);
    m_bWritingCopies = false;
}

void CPropMain::RefreshCopies() {
    const std::wstring wanted = std::to_wstring(m_pState->settings->GetCopies());
    wchar_t text[16] = {};
    GetDlgItemTextW(m_hWnd, kCopiesEdit, text, 16);
    // Compares text, not numbers: with 7 copies in the settings, "007" in the edit is rewritten as
    // "7", while "7" is left alone. Skipping an equal text keeps the caret in place while the user
    // types.
    if (wanted == text) return;
    m_bWritingCopies = true;
    SetDlgItemTextW(m_hWnd, kCopiesEdit, wanted.c_str());
    m_bWritingCopies = false;
}

void CPropMain::SetUpColorManagement() {
    CData& data = *m_pState->settings;
    // The current media-quality entry resolved again, every value left to the settings.
    data.ResolveMediaQuality(-1, -1, -1, -1, -1, -1, nullptr);
    if (m_pState->resources)
        SetDlgItemTextW(m_hWnd, kColorWindowButton, m_pState->resources->LoadUiString(kAdvancedText).c_str());
}

void CPropMain::RefreshColorManagement() {
    CData& data = *m_pState->settings;
    const int mode = data.GetColorManagement();
    // Maps modes 4, 1 and 0 to their buttons. Another mode gives 0, and then the buttons and the
    // colour window button's enabled state stay as they were.
    const int checked = mode == 4 ? kNoColorAdjustment : mode == 1 ? kIcm : mode == 0 ? kColorControls : 0;
    if (checked) {
        for (int id : {kNoColorAdjustment, kIcm, kColorControls})
            CheckDlgButton(m_hWnd, id, id == checked ? BST_CHECKED : BST_UNCHECKED);
        // Without permission OnPaint has disabled this button, and enabling it here would undo
        // that. With permission it is usable in every mode but 4, no colour adjustment.
        if (m_pState->permission) EnableWindow(GetDlgItem(m_hWnd, kColorWindowButton), mode != 4);
    }
    // Read from the shared record, so the text follows the window however it was hidden, whether
    // by this button, a change of mode or leaving the page.
    const bool windowShown = m_pState->colorWindow && m_pState->colorWindow->shown;
    if (m_pState->resources)
        SetDlgItemTextW(m_hWnd, kColorWindowButton,
                        m_pState->resources->LoadUiString(windowShown ? kCloseText : kAdvancedText).c_str());
}

// Handles the three mode buttons and the button that opens or closes the window. A mode button
// that matches the settings returns 0, so clicking the checked button again changes nothing.
int CPropMain::OnColorManagementCommand(WORD id) {
    CData& data = *m_pState->settings;
    CUserColManageDlgControl* window = m_pState->colorWindow.get();
    switch (id) {
        case kColorWindowButton:
            if (!window) return 0;  // no colour-correction window in this sheet
            // The button toggles: a shown window is hidden with its place kept, otherwise it is
            // fetched or made and shown. Both paths return 1 so that the refresh changes the text
            // between "Advanced..." and "Close".
            if (window->shown) {
                window->Hide();
            } else if (HWND colour = ColorWindow()) {
                // Both messages are sent while the window is still hidden, so what they change is
                // in place before ShowWindow makes it visible.
                SendMessageW(colour, WM_USER, 0, 0);
                SendMessageW(colour, WM_USER, 1, 0);
                window->shown = true;
                ShowWindow(colour, SW_SHOW);
            }
            return 1;
        case kNoColorAdjustment:
        case kIcm: {
            const int mode = id == kNoColorAdjustment ? 4 : 1;
            if (data.GetColorManagement() == mode) return 0;
            data.SetColorManagementMode(mode);
            // The window belongs to the colour controls, so choosing either of the other two modes
            // takes it off the screen.
            if (window) window->Hide();
            return 1;
        }
        case kColorControls: {
            if (data.GetColorManagement() == 0) return 0;
            data.SetColorManagementMode(0);
            int fixed = 0;
            // Returning to the colour controls puts the gamma back to its default, so a value set
            // before the mode was left does not return. The value stored in fixed is not used.
            data.SetGammaField(data.GetDefaultGamma(&fixed, 0, -1));
            return 1;
        }
        default:
            return 0;
    }
}

void CPropMain::RefreshQualityList() {
    CData& data = *m_pState->settings;
    HWND list = GetDlgItem(m_hWnd, kQualityList);
    const std::uint32_t media = data.GetCurrentMediaId();
    // An item is offered if either query sets its bit. Flags 6 and 1 combine to 7, which gives
    // Standard (2), High Quality (4) and Quality Options (1), but not High Speed (8).
    const int flags = data.GetQualityLevelFlags(media, 1) | data.GetQualityLevelFlags(media, 0);
    std::vector<int> wanted;
    for (const QualityItem& item : kQualityItems)
        if (flags & item.levelFlag) wanted.push_back(item.id);
    // The list is compared by its item data and rebuilt just when the offer differs, so an
    // ordinary refresh does not empty and refill it. The loop stops at the first difference.
    bool same = SendMessageW(list, CB_GETCOUNT, 0, 0) == static_cast<LRESULT>(wanted.size());
    for (std::size_t i = 0; same && i < wanted.size(); ++i)
        same = SendMessageW(list, CB_GETITEMDATA, i, 0) == wanted[i];
    if (!same) {
        SendMessageW(list, CB_RESETCONTENT, 0, 0);
        for (int id : wanted) {
            std::wstring text = m_pState->resources ? m_pState->resources->LoadUiString(id) : std::wstring();
            if (text.size() > 259) text.resize(259);
            const LRESULT at = SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
            // The string id travels with the item, because the text is translated;
            // OnQualityCommand reads the id back to learn what was picked.
            if (at >= 0) SendMessageW(list, CB_SETITEMDATA, static_cast<WPARAM>(at), id);
        }
    }
    const int current = CurrentQualityItem(data);
    LRESULT selection = CB_ERR;
    // The index in wanted serves as the position in the list, so the combo box must keep the order
    // in which the strings were added.
    for (std::size_t i = 0; i < wanted.size(); ++i)
        if (wanted[i] == current) selection = static_cast<LRESULT>(i);
    // If the current quality is not on offer, selection is still CB_ERR (-1), which clears the
    // combo box's selection instead of showing a wrong entry.
    SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(selection), 0);
}

// Turns a pick in the list into settings. Items are told apart by their stored string id, not by
// position, since the position shifts with the qualities the media offers.
int CPropMain::OnQualityCommand(WORD code) {
    if (code != CBN_SELCHANGE) return 0;
    CData& data = *m_pState->settings;
    HWND list = GetDlgItem(m_hWnd, kQualityList);
    const LRESULT at = SendMessageW(list, CB_GETCURSEL, 0, 0);
    if (at == CB_ERR) return 0;
    const int chosen = static_cast<int>(SendMessageW(list, CB_GETITEMDATA, static_cast<WPARAM>(at), 0));
    // "Quality Options" opens the quality-level dialog over the sheet; the refresh that follows
    // shows the entry of the mode the settings then have.
    if (chosen == kQualityOptions) {
        CDlgItemBase(m_hWnd, m_pState)
            .DialogBox(CDlgDetailRes::kTemplate, GetAncestor(m_hWnd, GA_ROOT), DetailResDialogProc, reinterpret_cast<LPARAM>(m_pState));
        // Returns 1 without looking at how the dialog was closed: even after a cancel the list
        // shows "Quality Options" and has to be set back to the quality in the settings.
        return 1;
    }
    if (chosen == CurrentQualityItem(data)) return 0;
    // The quality's level; the mode-entry mode, so that a named quality also leaves a quality
    // that was chosen by level ("Quality Options") and the list then shows the one picked.
    const int level = chosen == kStandard ? 1 : chosen == kHighSpeed ? 3 : 2;
    // The level and the mode argument 1 are what CurrentQualityItem later reads back. Picking High
    // Quality passes level 2; once the settings hold an entry of level 2 in mode 1, the lookup for
    // 2 gives High Quality again.
    data.ResolveMediaQuality(static_cast<std::int32_t>(data.GetCurrentMediaId()), level, -1, data.GetColorMode(), 1, -1,
                             nullptr);
    return 1;
}

// Writes the settings into the controls and is repeated after each reported change, so it must not
// cause new changes itself. Setting check marks and combo box selections by message sends no click
// or selection notice, and the copies edit is covered by its own flag.
void CPropMain::UpdateControls() {
    if (!m_pState || !m_pState->settings) return;
    CData& data = *m_pState->settings;
    if (m_pMedia) m_pMedia->SelectCurrent();
    if (m_pPaperSize) m_pPaperSize->Fill();
    if (m_pBorderless) m_pBorderless->Refresh();
    RefreshQualityList();
    RefreshColorManagement();
    CheckRadioButton(m_hWnd, kPortrait, kLandscape, data.GetOrientation() == 1 ? kPortrait : kLandscape);
    CheckDlgButton(m_hWnd, kCollate, data.IsCollateOn() ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(m_hWnd, kReverseOrder, data.TestBits(CData::Bits::State456, kFlagAReverse) ? BST_CHECKED : BST_UNCHECKED);
    RefreshCopies();
    // The two pictures are owner-drawn from the settings; invalidating them brings WM_DRAWITEM,
    // where OnDrawItem picks the bitmap that fits the new state.
    InvalidateRect(GetDlgItem(m_hWnd, kOrientationPicture), nullptr, TRUE);
    InvalidateRect(GetDlgItem(m_hWnd, kCollatePicture), nullptr, TRUE);
    // Still null during the first refresh, because OnInitDialog creates the language group after
    // calling this method.
    if (m_pLanguage) m_pLanguage->Select();
    const CDlgControl* current = m_pState->currentSettingsWindow.get();
    // The current-settings window shows the same settings, so it is told to refresh too, though
    // just while it is shown.
    if (current && current->window && current->shown) SendMessageW(current->window, WM_USER, 0, 0);
}

int CPropMain::OnOrientationCommand() {
    CData& data = *m_pState->settings;
    // Whatever is not portrait counts as landscape, so the two buttons give the values 1 and 2,
    // the same ones UpdateControls tests for.
    const std::int16_t wanted = IsDlgButtonChecked(m_hWnd, kPortrait) == BST_CHECKED ? 1 : 2;
    if (wanted == data.GetOrientation()) return 0;
    data.SetOrientation(wanted);
    return 1;
}

// Reads the number when the edit reports EN_UPDATE or loses the focus. An edit control sends
// EN_UPDATE before EN_CHANGE, so the value is taken first and the mark for a user's edit follows.
int CPropMain::OnCopiesCommand(WORD code) {
    if (m_bWritingCopies) return 0;
    CData& data = *m_pState->settings;
    if (code == EN_CHANGE) {
        SheetSettings::MarkSettingsEdited(data);  // typed by the user
        return 0;
    }
    if (code != EN_KILLFOCUS && code != EN_UPDATE) return 0;
    wchar_t text[16] = {};
    GetDlgItemTextW(m_hWnd, kCopiesEdit, text, 16);
    const CopiesEntry entry = ReadCopiesText(text, data.GetCopies());
    if (entry.value != data.GetCopies()) {
        data.SetCopies(entry.value);
        return 1;
    }
    // The number may be unchanged while its text needs correcting. A nonzero result then leads to
    // RefreshCopies, which puts the settings' number back into the edit.
    return entry.rewrite ? 1 : 0;
}

int CPropMain::OnReverseCommand() {
    CData& data = *m_pState->settings;
    const bool box = IsDlgButtonChecked(m_hWnd, kReverseOrder) == BST_CHECKED;
    // The masked bit is 0 or 0x80, so it is turned into a bool before it is compared with the
    // check box.
    if (box == (data.TestBits(CData::Bits::State456, kFlagAReverse) != 0)) return 0;
    data.SetBits(CData::Bits::State456, kFlagAReverse, box ? 1 : 0);
    return 1;
}

int CPropMain::OnCollateCommand() {
    CData& data = *m_pState->settings;
    const bool box = IsDlgButtonChecked(m_hWnd, kCollate) == BST_CHECKED;
    if (box == (data.IsCollateOn() != 0)) return 0;
    data.SetCollateField(box ? 1 : 0);
    return 1;
}

void CPropMain::OnDrawItem(const DRAWITEMSTRUCT* item) {
    if (!item || !m_pState || !m_pState->settings || !m_pState->resources) return;
    // The paper size list goes to its helper before the action test below, so it also receives the
    // focus changes that the pictures ignore.
    if (static_cast<int>(item->CtlID) == CPaperSizeList::kMainList) {
        if (m_pPaperSize) m_pPaperSize->DrawItem(item);
        return;
    }
    if (!(item->itemAction & (ODA_DRAWENTIRE | ODA_SELECT))) return;
    CData& data = *m_pState->settings;
    const bool monochrome = data.GetColor() != 2;
    // Remains 0 for a control that is neither picture, and the drawing ends there.
    int id = 0;
    if (item->CtlID == kOrientationPicture)
        id = OrientationPictureId(monochrome, data.GetOrientation() != 1, false, data.TestBits(CData::Bits::State456, kFlagA100) != 0);
    else if (item->CtlID == kCollatePicture)
        id = CollatePictureId(monochrome, data.IsCollateOn() != 0, data.TestBits(CData::Bits::State456, kFlagAReverse) != 0);
    if (!id) return;
    // Declared before the memory DC and therefore destroyed after it; GDI does not delete a bitmap
    // that is still selected into a DC.
    platform::UniqueGdi<HBITMAP> bitmap(m_pState->resources->LoadBitmap(id));
    if (!bitmap) return;
    BITMAP info{};
    GetObjectW(bitmap.get(), sizeof info, &info);
    platform::UniqueDC memory(CreateCompatibleDC(item->hDC));
    HGDIOBJ old = SelectObject(memory.get(), bitmap.get());
    const RECT& r = item->rcItem;
    // TransparentBlt leaves pixels of the mask colour unpainted, so the background has to be
    // filled first or the previous picture would show through.
    FillRect(item->hDC, &r, GetSysColorBrush(COLOR_BTNFACE));
    // Centres the bitmap: an area from 10 to 110 with a bitmap 60 wide gives x = 10 + (100 - 60) /
    // 2 = 30. A bitmap larger than the area gets a start before its edge.
    const int x = r.left + (r.right - r.left - info.bmWidth) / 2, y = r.top + (r.bottom - r.top - info.bmHeight) / 2;
    TransparentBlt(item->hDC, x, y, info.bmWidth, info.bmHeight, memory.get(), 0, 0, info.bmWidth, info.bmHeight,
                   m_pState->resources->GetBitmapMaskColor(id));
    // The original bitmap goes back into the DC so that the picture is no longer selected when its
    // owner deletes it.
    SelectObject(memory.get(), old);
}

void CPropMain::OnPaint() {
    PAINTSTRUCT ps;
    // The BeginPaint and EndPaint pair marks the window as painted even though nothing is drawn;
    // without it Windows would keep sending WM_PAINT.
    BeginPaint(m_hWnd, &ps);
    if (m_pState && !m_pState->permission) {
        // Repeated at each paint, so a control that a refresh has enabled in the meantime is
        // disabled again at the next one.
        for (int id : kInputControls) EnableWindow(GetDlgItem(m_hWnd, id), FALSE);
        for (int id : kToolControls) EnableWindow(GetDlgItem(m_hWnd, id), FALSE);
    }
    EndPaint(m_hWnd, &ps);
}

void CPropMain::OnCommitHook() {
    if (m_pLanguage) m_pLanguage->Apply();
}

void CPropMain::OnDestroy() {
    // The colour window can be a child of another window than this page, and its record lives in
    // the sheet state, so it is destroyed here by hand. Clearing the handle and the flag stops
    // later code from using a dead window.
    if (m_pState && m_pState->colorWindow && m_pState->colorWindow->window) {
        DestroyWindow(m_pState->colorWindow->window);
        m_pState->colorWindow->window = nullptr;
        m_pState->colorWindow->shown = false;
    }
    CComPropSheet::OnDestroy();
    // The lock is given back while the library is still loaded, which ends with the destructor.
    // Clearing the handle keeps a second call from releasing it twice.
    if (m_fnUnLockStmOff && m_hLock) {
        m_fnUnLockStmOff(m_hLock);
        m_hLock = nullptr;
        KV_DRV_LOG_W(3, "CPropMain::OnDestroy", L"Release STM OFF.");
    }
}

int CPropMain::RunMaintenanceTool() {
    if (!m_pState || !m_pState->settings) {
        KV_DRV_LOG_CHECK("pCData != NULL", 0);
        return 0;
    }
    CData& data = *m_pState->settings;
    MaintenanceToolRequest request;
    modeldata::Text library;
    // A missing library path does not stop the launch here; the request then goes out with that
    // field empty.
    if (data.ReadDriverInfoKeyPath(kUtilityLibraryKey, library)) request.utilityLibrary = Wide(library);
    request.printerName = Wide(data.GetPrinterName() ? modeldata::Text(data.GetPrinterName()) : modeldata::Text());
    request.languageId = static_cast<std::uint16_t>(GetUserDefaultUILanguage());
    request.localeMeasure = data.GetMeasurementSystem() == 2 ? 2 : 1;  // U.S. units, else metric (or unknown)
    // The qualified name is needed: inside this method the plain name finds the member itself,
    // which hides the function of the same name in the namespace.
    return kv::driverui::RunMaintenanceTool(request);
}

int CPropMain::RunExDriverToolSTM() {
    if (!m_pState || !m_pState->settings) {
        DebugLogPrintfA(1, kDrvLogLineSize, "%s%s(%d)\t%s\t%d\n", "[ZUL]", DrvLogFileName(__FILE__), __LINE__, "pCData != NULL", 0);
        return 0;
    }
    CData& data = *m_pState->settings;
    PrintManagerRequest request;
    modeldata::Text library;
    // Unlike the maintenance tool's request, this one carries the lookup's result as a flag, so
    // the callee can tell a missing path from an empty one.
    request.haveLibrary = data.ReadDriverInfoKeyPath(kUtilityLibraryKey, library);
    if (request.haveLibrary) request.utilityLibrary = Wide(library);
    if (data.GetPrinterName()) request.printerName = Wide(modeldata::Text(data.GetPrinterName()));
    return StartPrintManagerStatus(request);
}

void CPropMain::OnCommand(WORD id, WORD code) {
    // This test covers the handlers below, which dereference the settings without testing them
    // again.
    if (!m_pState || !m_pState->settings) return;
    int changed = 0;
    switch (id) {
        case kMaintenanceTool:
            RunMaintenanceTool();
            return;
        case kPrinterStatus:
            // The edition decides how the printer status is shown: by starting the print manager,
            // or by the status command made in OnInitDialog. Like the other tool commands, this
            // one returns without a refresh.
            if (m_pState->edition->StartsPrintManagerForStatus()) RunExDriverToolSTM();  // the result is not shown
            else if (m_pStatusCommand) m_pStatusCommand->Execute();
            return;
        case kAdvancedSettings:
            if (m_pSettingsCommand) m_pSettingsCommand->Execute();
            return;
        case kResetDefaults:
            changed = OnResetCommand();
            break;
        case kPortrait:
        case kLandscape:
            changed = OnOrientationCommand();
            break;
        case kCopiesEdit:
            changed = OnCopiesCommand(code);
            break;
        case kCollate:
            changed = OnCollateCommand();
            break;
        case kReverseOrder:
            changed = OnReverseCommand();
            break;
        case kNoColorAdjustment:
        case kIcm:
        case kColorControls:
        case kColorWindowButton:
            changed = OnColorManagementCommand(id);
            break;
        case kQualityList:
            changed = OnQualityCommand(code);
            break;
        case kPaperTypeList:
            changed = m_pMedia ? m_pMedia->OnCommand(code) : 0;
            break;
        case CPaperSizeList::kMainList:
            changed = m_pPaperSize ? m_pPaperSize->OnCommand(code) : 0;
            break;
        case CBorderlessUI::kCheckBox:
        case CBorderlessUI::kButton:
        case CBorderlessUI::kMethodList:
            changed = m_pBorderless ? m_pBorderless->OnCommand(id, code) : 0;
            break;
        case kLanguageList:
            changed = m_pLanguage ? m_pLanguage->OnCommand(code) : 0;
            break;
        default:
            return;
    }
    // The one place where a control's change leads to a refresh. A handler that wrote nothing
    // returns 0, which ends the exchange between controls and settings.
    if (changed) UpdateControls();
}

// Returning true means that the message is dealt with and result holds the answer; false leaves it
// to the shared page handling.
bool CPropMain::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result) {
    switch (message) {
        case WM_USER:
            // Just wParam 0 is the request to refresh; other WM_USER messages are passed on.
            if (wParam != 0) return false;
            UpdateControls();  // a dialog of the page changed the settings
            result = TRUE;
            return true;
        case WM_PAINT:
            OnPaint();
            result = TRUE;
            return true;
        case WM_DRAWITEM:
            OnDrawItem(reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
            result = TRUE;
            return true;
        case WM_HSCROLL:
            // The expansion amount's trackbar at the end of a move.
            if (!m_pBorderless || !lParam || reinterpret_cast<HWND>(lParam) != GetDlgItem(m_hWnd, CBorderlessUI::kAmountBar)) return false;
            // Positions reported during a drag are accepted but not acted on, so the settings are
            // touched once, when the move ends.
            if (LOWORD(wParam) == TB_ENDTRACK) {
                m_pBorderless->OnTrackEnd();
                UpdateControls();
            }
            result = TRUE;
            return true;
        case WM_NOTIFY: {
            // Leaving the page hides the colour-correction window (its place kept); the sheet's
            // own handling follows.
            const auto* header = reinterpret_cast<const NMHDR*>(lParam);
            // The record is tested link by link because this notice can arrive without a sheet
            // state or a colour window. The refresh afterwards sets the button's text back to
            // "Advanced...".
            if (header && header->code == PSN_KILLACTIVE && m_pState && m_pState->colorWindow && m_pState->colorWindow->shown) {
                m_pState->colorWindow->Hide();
                UpdateControls();
            }
            return false;
        }
        default:
            return false;
    }
}

INT_PTR CALLBACK MainPageDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return ComPageProc<CPropMain>(window, message, wParam, lParam);
}

}  // namespace kv::driverui
