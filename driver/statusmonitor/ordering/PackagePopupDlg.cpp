/*
 * Runs the two forms of the pop-up and its print question: the ink's colour code in the registry
 * picks a picture, which is drawn, printed or left behind for a web page. Both DialogProc
 * overrides feed the shared Handle, where WM_INITDIALOG chooses the ink first and sets the texts
 * second. The control handles must be bound before that, because SetTexts writes to them. Drawing
 * and printing share only m_nBitmapId and m_hImages; each loads and checks the picture afresh. A
 * missing key, ink table or text ends the run through OnCancel.
 */
#include "driver/statusmonitor/ordering/PackagePopupDlg.h"

#include "driver/statusmonitor/ordering/PackagePopupRules.h"
#include "driver/statusmonitor/utilities/QyOpenPrinter.h"
#include "driver/statusmonitor/utilities/StmRegKey.h"
#include "driver/statusmonitor/utilities/StmTrace.h"
#include "platform/device_context.h"
#include "platform/handles.h"
#include "platform/launcher.h"
#include "platform/spooler.h"

#include <cstring>
#include <cwchar>
#include <vector>

using namespace package_popup;

namespace {

// A copy of a resource of the module in a block of its own; empty when it cannot be had.
std::vector<uint8_t> CopyResource(HMODULE module, WORD id, LPCWSTR type, CStmTrace* trace) {
    // FindResourceW takes a null module as the program's own file, so a null module is turned away
    // first.
    if (module == nullptr) return {};
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id), type);
    if (found == nullptr) {
        if (trace != nullptr) trace->Trace(L"FindResource : failed\n");
        return {};
    }
    HGLOBAL loaded = LoadResource(module, found);
    if (loaded == nullptr) {
        if (trace != nullptr) trace->Trace(L"LoadResource : failed\n");
        return {};
    }
    const void* locked = LockResource(loaded);
    if (locked == nullptr) {
        if (trace != nullptr) trace->Trace(L"LockResource : failed\n");
        return {};
    }
    // The locked bytes belong to the module and need no release. The copy stays valid by itself; a
    // resource of size 0 comes back empty, just like a failure.
    const DWORD size = SizeofResource(module, found);
    const auto* bytes = static_cast<const uint8_t*>(locked);
    return std::vector<uint8_t>(bytes, bytes + size);
}

// A picture's bytes and where its parts lie; `ok` false when the resource is missing or its
// header, colour table or rows do not fit in it.
struct Picture {
    // Info and Bits point into this block, so they hold only while the Picture lives and only when
    // ok is true.
    std::vector<uint8_t> bytes;
    PackageDibLayout layout;
    bool ok = false;
    const BITMAPINFO* Info() const { return reinterpret_cast<const BITMAPINFO*>(bytes.data()); }
    const uint8_t* Bits() const { return bytes.data() + layout.bitsOffset; }
    // A negative height marks a picture stored top row first: -200 gives 200 rows. The layout
    // check bounds the height, so the negation cannot overflow.
    int32_t Rows() const { return layout.height < 0 ? -layout.height : layout.height; }
};

// A bitmap resource begins directly with its info header, without the file header of a .bmp file,
// so the layout is read from byte 0. Failures are not traced here; callers test ok.
Picture LoadPicture(HMODULE images, uint16_t id) {
    Picture p;
    p.bytes = CopyResource(images, id, RT_BITMAP, nullptr);
    p.ok = !p.bytes.empty() && PackageDibLayoutOf(p.bytes.data(), p.bytes.size(), p.layout);
    return p;
}

// An empty text counts as not found, the same as a missing one. The pointer must not be null, as
// it is written unconditionally.
CStmString TextOf(UINT id, HMODULE module, bool* found) {
    CStmString text;
    *found = text.LoadString(id, module) != 0 && !text.IsEmpty();
    return text;
}

}  // namespace

// ---- CMainFrameBase ---------------------------------------------------------------------------

CStmString CMainFrameBase::InkKeyPath() const {
    CStmString path;
    path.Format(L"%s\\IC_JP\\PopupInk%s", m_strTargetKey.c_str(), m_strInkNumber.c_str());
    return path;
}

// Only a key that does not open makes this fail. An unknown colour code is traced and still
// returns true, with the default PackageColour in out.
bool CMainFrameBase::ReadInkColour(CStmTrace& trace, PackageColour& out) const {
    CStmRegKey key;
    if (!key.Open(HKEY_CURRENT_USER, InkKeyPath(), KEY_READ)) return false;
    const CStmString colour = key.GetString(L"Color", L"BK", 260);
    out = PackageColourOf(colour.c_str());
    if (!out.known) trace.Trace(L"Color Type = unknown\n");
    return true;
}

// EndRun is called even when the window is already gone, so the run receives its code in either
// case.
void CMainFrameBase::Close(INT_PTR code) {
    if (m_hWnd != nullptr && IsWindow(m_hWnd)) EndDialog(m_hWnd, code);
    EndRun(static_cast<int32_t>(code));
}

// Handle sends IDOK, IDCANCEL and the close button here, so each of them stores the tick and ends
// with IDOK. The tick must be read before Close, while the box still exists.
void CMainFrameBase::OnCheckBtn() {
    CStmTrace trace(L"CMainFrameBase::OnCheckBtn");
    if (m_hNoMore != nullptr && SendMessageW(m_hNoMore, BM_GETCHECK, 0, 0) == BST_CHECKED) {
        CStmRegKey key;
        // Create rather than Open, so that a missing key is made. A failure is only traced and
        // does not keep the window open; an unticked box writes nothing.
        key.Create(HKEY_CURRENT_USER, InkKeyPath(), KEY_ALL_ACCESS);
        if (key.IsOpen()) key.SetDWORD(L"IsPopup", 1);
        else trace.Trace(L"RegCreateKeyEx failed\n");
    }
    if (m_hWnd != nullptr && IsWindow(m_hWnd)) Close(IDOK);
}

void CMainFrameBase::OnCancel() { Close(IDCANCEL); }

// The web handle stays null in the first form; SetTexts and PrintAfterConfirmation rely on that to
// leave the button out.
void CMainFrameBase::BindButtons(HWND hwnd, bool web) {
    m_hPrint = GetDlgItem(hwnd, kPrint);
    m_hClose = GetDlgItem(hwnd, kClose);
    m_hNoMore = GetDlgItem(hwnd, kNoMore);
    m_hWeb = web ? GetDlgItem(hwnd, kWeb) : nullptr;
}

void CMainFrameBase::OnDrawItem(const DRAWITEMSTRUCT* item) {
    // Owner-draw messages of other controls are ignored, and an id of 0 means that no picture has
    // been chosen yet.
    if (item == nullptr || item->CtlID != static_cast<UINT>(kPicture) || m_nBitmapId == 0) return;
    const Picture picture = LoadPicture(m_hImages, m_nBitmapId);
    if (!picture.ok) return;  // missing, or its header and sizes do not fit the resource
    RECT rect{};
    GetClientRect(item->hwndItem, &rect);
    // Rows() is passed instead of the raw height, which may be negative and would push the origin
    // down instead of centring.
    const PackagePoint origin = PackageDrawOrigin(rect.right - rect.left, rect.bottom - rect.top, picture.layout.width,
                                                  picture.Rows());
    m_nPictureX = origin.x;
    m_nPictureY = origin.y;
    const auto window = kv::platform::UniqueWindowDC::Get(item->hwndItem);
    if (!window) return;
    const HDC dc = window.get();
    kv::platform::UniqueGdi<HPALETTE> palette;
    HPALETTE old = nullptr;
    // Pictures without a colour table, such as 24-bit ones that declare no used colours, skip the
    // palette and are drawn directly.
    if (picture.layout.colours > 0) {
        // LOGPALETTE already contains one entry, so the block has one to spare: 16 colours take 8
        // + 16 * 4 = 72 bytes. The layout check allows at most 256 colours, so the count fits a
        // WORD.
        std::vector<uint8_t> block(sizeof(LOGPALETTE) + sizeof(PALETTEENTRY) * picture.layout.colours, 0);
        auto* logical = reinterpret_cast<LOGPALETTE*>(block.data());
        logical->palVersion = 0x300;
        logical->palNumEntries = static_cast<WORD>(picture.layout.colours);
        // The table follows the header directly. Its entries are 3 or 4 bytes long and stored
        // blue, green, red, while PALETTEENTRY wants red first; hence the order 2, 1, 0.
        const uint8_t* table = picture.bytes.data() + picture.layout.headerSize;
        for (uint32_t i = 0; i < picture.layout.colours; ++i) {
            const uint8_t* entry = table + i * picture.layout.entrySize;
            logical->palPalEntry[i] = PALETTEENTRY{entry[2], entry[1], entry[0], 0};
        }
        palette.reset(CreatePalette(logical));
        if (palette) {
            // The palette must be selected and realized before the drawing call to take effect;
            // the old one is kept so that it can be put back.
            old = SelectPalette(dc, palette.get(), FALSE);
            RealizePalette(dc);
        }
    }
    SetDIBitsToDevice(dc, origin.x, origin.y, static_cast<DWORD>(picture.layout.width & ~1), static_cast<DWORD>(picture.Rows()),
                      0, 0, 0, static_cast<UINT>(picture.Rows()), picture.Bits(), picture.Info(), DIB_RGB_COLORS);
    if (palette) SelectPalette(dc, old, FALSE);  // before the palette is deleted
}

// Needs m_hWnd and the handles from BindButtons. On failure it has already called OnCancel, so the
// caller must only return.
bool CMainFrameBase::SetTexts(bool web) {
    struct Item {
        HWND window;
        UINT text;
    };
    const Item items[] = {{m_hWnd, kTitle}, {m_hPrint, kPrintText}, {m_hClose, kCloseText}, {m_hNoMore, kNoMoreText},
                          {web ? m_hWeb : nullptr, kWebText}};
    for (const Item& item : items) {
        // Only the web text may be left out, when there is no web button. The other texts must
        // exist even if their control does not.
        if (item.window == nullptr && item.text == kWebText) continue;
        bool found = false;
        const CStmString text = TextOf(item.text, m_hResource, &found);
        if (!found) {
            OnCancel();
            return false;
        }
        SetWindowTextW(item.window, text);
    }
    // "Low" and "Low2" leave the print button usable; the comparison ignores case.
    if (_wcsicmp(m_strInkLevel, L"End") == 0 && m_hPrint != nullptr) EnableWindow(m_hPrint, FALSE);
    return true;
}

void CMainFrameBase::PrintAfterConfirmation(bool web) {
    // The buttons stay disabled through the question and the printing itself, so a second print, a
    // close or the web page cannot be started from them meanwhile.
    const HWND buttons[] = {m_hPrint, m_hClose, web ? m_hWeb : nullptr};
    for (HWND button : buttons)
        if (button != nullptr) EnableWindow(button, FALSE);
    CConfirm confirm;
    confirm.m_hResource = m_hResource;
    confirm.m_hParent = m_hWnd;
    // Only IDOK prints. IDCANCEL and the -1 of a question that could not be made both lead
    // straight to enabling the buttons again.
    if (confirm.DoModal() == IDOK) OnPrintImageType1_2();
    for (HWND button : buttons)
        if (button != nullptr) EnableWindow(button, TRUE);
}

INT_PTR CMainFrameBase::Handle(UINT message, WPARAM wParam, LPARAM lParam, bool web) {
    switch (message) {
    case WM_INITDIALOG:
        return OnInitDialog();
    case WM_PAINT:
        OnPaint();
        // DefWindowProcW validates the window's update region; without that, Windows would keep
        // sending WM_PAINT.
        DefWindowProcW(m_hWnd, message, wParam, lParam);
        return TRUE;
    case WM_DRAWITEM:
        OnDrawItem(reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        DefWindowProcW(m_hWnd, message, wParam, lParam);
        return TRUE;
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        if (id == IDOK || id == IDCANCEL || id == kClose) {
            OnCheckBtn();
        } else if (id == kPrint) {
            PrintAfterConfirmation(web);
        } else if (id == kWeb && web) {
            // The cast holds because only CMainFrame2's DialogProc passes web as true; a new form
            // that passes true must derive from CMainFrame2.
            static_cast<CMainFrame2*>(this)->OnOpenUrl();
        } else {
            // Clicks on the tick box end here: its state is not followed, only read when the
            // window closes.
            return FALSE;
        }
        DefWindowProcW(m_hWnd, message, wParam, lParam);
        return TRUE;
    }
    default:
        return FALSE;
    }
}

// Works in three stages: fetch a DEVMODE, create a printer DC from it, then print one page with
// the picture scaled from screen to printer resolution. Failures are traced and end the job
// without telling the caller.
void CMainFrameBase::OnPrintImageType1_2() {
    CStmTrace trace(L"CMainFrameBase::OnPrintImageType1_2");
    if (m_hImages == nullptr) {
        trace.Trace(L"error : hInst == NULL\n");
        return;
    }
    if (m_nBitmapId == 0) {
        trace.Trace(L"error : BMP ID == 0\n");
        return;
    }
    // The DEVMODE: the user's default, else the printer's, else the one of the printer record.
    CQyOpenPrinter guard;
    HANDLE printer = nullptr;
    std::vector<uint8_t> devmode;
    if (guard.QyOpenPrinter(m_strPrinter, &printer, nullptr) == 1) {
        auto& spooler = kv::platform::CurrentSpooler();
        for (DWORD level : {9u, 8u, 2u}) {
            DWORD needed = 0;
            // The first call has no buffer and only asks for the size; the second fills the
            // buffer. A level that fails either way gives way to the next.
            spooler.GetPrinter(printer, level, nullptr, 0, &needed);
            if (needed == 0) continue;
            std::vector<uint8_t> info(needed, 0);
            if (!spooler.GetPrinter(printer, level, info.data(), needed, &needed)) continue;
            const DEVMODEW* dm = level == 2 ? reinterpret_cast<PRINTER_INFO_2W*>(info.data())->pDevMode
                                 : level == 8 ? reinterpret_cast<PRINTER_INFO_8W*>(info.data())->pDevMode
                                              : reinterpret_cast<PRINTER_INFO_9W*>(info.data())->pDevMode;
            // A level can succeed and still carry no DEVMODE, for example when the user has set no
            // default of their own; the next level is then tried.
            if (dm == nullptr) continue;
            const auto* bytes = reinterpret_cast<const uint8_t*>(dm);
            // The driver's private data lies right behind the public part, so both lengths are
            // copied: 220 + 1000 gives 1220 bytes. The copy is needed because dm points into info,
            // which ends with this pass of the loop.
            devmode.assign(bytes, bytes + dm->dmSize + dm->dmDriverExtra);
            break;
        }
        guard.QyClosePrinter(printer);
    }
    if (devmode.empty()) {
        trace.Trace(L"Failed to get DEVMODE\n");
        return;
    }
    // From here to the end there is no early return, so the DC always reaches QyDeleteDCGuarded
    // with the same guard.
    HDC dc = QyCreateDCGuarded(guard, m_strPrinter, reinterpret_cast<const DEVMODEW*>(devmode.data()));
    if (dc == nullptr) {
        trace.Trace(L"::CreateDC failed\n");
        return;
    }
    // The pop-up's title names the print job, cut to 128 characters plus the terminator; without a
    // window the name is empty.
    wchar_t title[129] = {};
    if (m_hWnd != nullptr) GetWindowTextW(m_hWnd, title, 129);
    DOCINFOW doc{};
    doc.cbSize = sizeof(doc);
    doc.lpszDocName = title;
    const int job = kv::platform::StartPrinterDoc(dc, &doc);
    trace.Trace(L"StartDoc : %d\n", job);
    // A document that did not start gets no page: nothing is printed.
    if (job > 0) {
        const int page = kv::platform::StartPrinterPage(dc);
        trace.Trace(L"StartPage : %d\n", page);
        if (page > 0) {
            // 96 dpi stands in when the picture control yields no DC.
            int screenX = 96, screenY = 96;
            HWND control = m_hWnd != nullptr ? GetDlgItem(m_hWnd, kPicture) : nullptr;
            if (const auto screen = kv::platform::UniqueWindowDC::Get(control)) {
                screenX = GetDeviceCaps(screen.get(), LOGPIXELSX);
                screenY = GetDeviceCaps(screen.get(), LOGPIXELSY);
            }
            const int printerX = kv::platform::PrinterDeviceCaps(dc, LOGPIXELSX);
            const int printerY = kv::platform::PrinterDeviceCaps(dc, LOGPIXELSY);
            const Picture picture = LoadPicture(m_hImages, m_nBitmapId);
            PackagePrintRect r;
            if (picture.ok && PackagePrintRectangle(picture.layout.width, picture.Rows(), screenX, screenY, printerX,
                                                    printerY, r)) {
                StretchDIBits(dc, r.left, r.top, r.width, r.height, 0, 0, picture.layout.width, picture.Rows(),
                              picture.Bits(), picture.Info(), DIB_RGB_COLORS, SRCCOPY);
            } else {
                trace.Trace(L"LoadBitmap failed\n");
            }
            // A page that was started is ended even if the picture could not be drawn, and a
            // started document is ended even if its page did not start.
            trace.Trace(L"EndPage : %d\n", kv::platform::EndPrinterPage(dc));
        }
        trace.Trace(L"EndDoc : %d\n", kv::platform::EndPrinterDoc(dc));
    }
    QyDeleteDCGuarded(guard, dc);
}

// ---- CMainFrame -------------------------------------------------------------------------------

CMainFrame::CMainFrame() { m_nTemplateId = kFirstTemplate; }

void CMainFrame::BindControls(HWND hwnd, WPARAM, LPARAM) { BindButtons(hwnd, false); }

bool CMainFrame::SelectInkInfo() {
    CStmTrace trace(L"CMainFrame::SelectInkInfo");
    PackageColour choice;
    // An unknown colour code passes this test and brings the default picture id of PackageColour.
    if (!ReadInkColour(trace, choice)) return false;
    m_nBitmapId = choice.picture;
    return true;
}

// The ink comes first because a missing key must end the run before any text is set. SetTexts
// cancels by itself, so its failure needs no second OnCancel.
BOOL CMainFrame::OnInitDialog() {
    if (!SelectInkInfo()) {
        OnCancel();
        return FALSE;
    }
    return SetTexts(false) ? TRUE : FALSE;
}

void CMainFrame::OnPrintImage() { PrintAfterConfirmation(false); }

INT_PTR CMainFrame::DialogProc(HWND, UINT message, WPARAM wParam, LPARAM lParam) {
    return Handle(message, wParam, lParam, false);
}

// ---- CMainFrame2 ------------------------------------------------------------------------------

CMainFrame2::CMainFrame2() { m_nTemplateId = kSecondTemplate; }

void CMainFrame2::BindControls(HWND hwnd, WPARAM, LPARAM) { BindButtons(hwnd, true); }

bool CMainFrame2::SelectInkInfo() {
    CStmTrace trace(L"CMainFrame2::SelectInkInfo");
    PackageColour choice;
    if (!ReadInkColour(trace, choice)) return false;
    trace.Trace(L"iInkCartridge = %d\n", static_cast<int>(choice.inkIndex));
    // The picture and text are reset before the table is read, so a failure below leaves no values
    // of an earlier choice. 31200 is also the picture of code "BK".
    m_nBitmapId = 31200;
    m_strInkText = CStmString();
    // The table comes from the UI module, while the picture id it yields is looked up in the image
    // module.
    const std::vector<uint8_t> table = CopyResource(m_hResource, kInkTable, RT_RCDATA, &trace);
    if (table.empty()) return false;
    PackageInkChoice record;
    // Fails only when the table is shorter than one record. An ink that is not listed gets the
    // first record, with matched false.
    if (!FindPackageInkRecord(table.data(), table.size(), choice.inkIndex, record)) return false;
    trace.Trace(record.matched ? L"Target info found !!\n" : L"Target info not found !!\n");
    m_nBitmapId = record.record.picture;
    CStmString text;
    // The result is not tested, so a missing ink text does not stop the pop-up. The text is later
    // the second part filled into the web address.
    text.LoadString(record.record.text, m_hResource);
    m_strInkText = text;
    return true;
}

BOOL CMainFrame2::OnInitDialog() {
    if (!SelectInkInfo()) {
        OnCancel();
        return FALSE;
    }
    return SetTexts(true) ? TRUE : FALSE;
}

void CMainFrame2::OnPrintImage() { PrintAfterConfirmation(true); }

void CMainFrame2::OnOpenUrl() {
    CStmTrace trace(L"CMainFrame2::OnOpenUrl");
    // The template is the module's text, the site number any user's: substituted as texts, and
    // only a web address is handed to the shell.
    const std::wstring url = PackageWebAddress(m_strUrlFormat.c_str(), m_strModelId.c_str(), m_strInkText.c_str(),
                                               m_strSiteNo.c_str());
    trace.Trace(L"URL = %s\n", url.c_str());
    // An empty result means that the template or the finished address was refused; the launcher is
    // then not called.
    if (url.empty()) {
        trace.Trace(L"Open failed : Error = %d\n", static_cast<int>(ERROR_INVALID_PARAMETER));
        return;
    }
    kv::platform::LaunchRequest request;
    request.verb = L"open";
    request.file = url;
    request.show = SW_SHOWNORMAL;
    request.owner = m_hWnd;
    DWORD error = 0;
    if (!kv::platform::Launch(request, &error)) trace.Trace(L"Open failed : Error = %d\n", static_cast<int>(error));
}

INT_PTR CMainFrame2::DialogProc(HWND, UINT message, WPARAM wParam, LPARAM lParam) {
    return Handle(message, wParam, lParam, true);
}

// ---- CConfirm ---------------------------------------------------------------------------------

CConfirm::CConfirm() { m_nTemplateId = kConfirmTemplate; }

INT_PTR CConfirm::DoModal() {
    CStmTrace trace(L"CConfirm::DoModal");
    const INT_PTR result = CStmDialog::DoModal();
    trace.Trace(L"nRet = %d\n", static_cast<int>(result));
    return result;
}

void CConfirm::BindControls(HWND hwnd, WPARAM, LPARAM) {
    m_hOk = GetDlgItem(hwnd, kConfirmOk);
    m_hCancel = GetDlgItem(hwnd, kConfirmCancel);
    m_hText = GetDlgItem(hwnd, kConfirmText);
}

// Expects BindControls to have stored the handles already, as the texts are written through them.
BOOL CConfirm::OnInitDialog() {
    struct Item {
        HWND window;
        UINT text;
    };
    const Item items[] = {{m_hWnd, kTitle}, {m_hText, kConfirmMessage}, {m_hCancel, kConfirmCancelText},
                          {m_hOk, kConfirmOkText}};
    for (const Item& item : items) {
        bool found = false;
        const CStmString text = TextOf(item.text, m_hResource, &found);
        // One missing text ends the question with IDCANCEL, which PrintAfterConfirmation takes as
        // a no; the loop still goes through the remaining texts.
        if (found) SetWindowTextW(item.window, text);
        else EndDialog(m_hWnd, IDCANCEL);
    }
    ShowWindow(m_hWnd, SW_SHOWNORMAL);
    return TRUE;
}

INT_PTR CConfirm::DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        return OnInitDialog();
    case WM_COMMAND:
        // Only the form's own two button ids give an answer, translated to IDOK or IDCANCEL for
        // DoModal's caller; other commands are reported as not handled.
        if (LOWORD(wParam) == kConfirmOk) {
            EndDialog(hwnd, IDOK);
            return TRUE;
        }
        if (LOWORD(wParam) == kConfirmCancel) {
            EndDialog(hwnd, IDCANCEL);
            return TRUE;
        }
        return FALSE;
    default:
        return FALSE;
    }
}
