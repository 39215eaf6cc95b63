/*
 * Shows the loaded media and the maintenance boxes of the status window. The media view keeps the
 * last media it saw, to notice a change; the two box views share a base for placing, showing and
 * enabling controls, and differ in drawing levels with custom meters or with text labels and
 * picture overlays. Both own a media view and pass status, visibility and enabling on to it. The
 * box count is fixed at construction, and with none the box views do little more than hide their
 * controls. Initialize must run before a status is set, because it looks up the controls.
 */
#include "driver/statusmonitor/window/MaintenanceViews.h"

#include "driver/statusmonitor/acquisition/PrinterStatus.h"
#include "driver/statusmonitor/interface/PrnInkInfo.h"
#include "driver/statusmonitor/interface/TellvaneApp.h"
#include "driver/statusmonitor/window/InkMeter.h"
#include "driver/statusmonitor/window/InkTankView.h"
#include "driver/statusmonitor/window/JobProgressView.h"
#include "driver/statusmonitor/window/framework/PrnInkInfoEx.h"

#include <algorithm>
#include <cwchar>
#include <string>

namespace {

constexpr int kMeter1 = 466, kMeter2 = 467;
constexpr int32_t kFullOverlay = 15113, kNearFullOverlay = 15110;

void Show(HWND control, int command) {
    if (control != nullptr) ::ShowWindow(control, command);
}

void Enable(HWND control, bool enable) {
    if (control != nullptr) ::EnableWindow(control, enable);
}

std::wstring WindowText(HWND control) {
    if (control == nullptr) return {};
    // Room for the terminator, which the resize below cuts off again.
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(control, &text[0], static_cast<int>(text.size()))));
    return text;
}

// Written only when it differs from the control's text.
void SetChanged(HWND control, const wchar_t* text) {
    if (control != nullptr && WindowText(control) != text) SetWindowTextW(control, text);
}

bool ListHas(const CByteList& list, uint8_t value) {
    for (const CByteList::Node* n = list.GetHead(); n != nullptr; n = n->next.get())
        if (n->value == value) return true;
    return false;
}

void AttachPicture(CStatusPicture& picture, HWND control, HMODULE images, int width, int height, int32_t image) {
    // A control missing from the dialog leaves the picture unattached, which later calls detect by
    // its null Window(). An image of 0 means that the caller chooses one later.
    if (control == nullptr) return;
    picture.Attach(control, true);
    picture.SetResourceModule(images);
    picture.SetSize(width, height);
    picture.SetBackground(static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    if (image != 0) picture.SetImage(image);
}

void ClearOverlay(CStatusPicture& picture) {
    if (picture.Window() != nullptr) picture.SetOverlay(nullptr);
}

}  // namespace

// --- CMediaInfoView ----------------------------------------------------------------------------

bool CMediaInfoView::Initialize(HWND dialog, HMODULE context, LPARAM extra) {
    CStatusView::Initialize(dialog, context, extra);
    m_Group.m_hWnd = GetDlgItem(dialog, 1900);
    if (HWND picture = GetDlgItem(dialog, 1908)) {
        // Stays hidden until a status reply tells which icon fits.
        AttachPicture(m_Picture, picture, StmImageModule(context), 32, 32, 0);
        ::ShowWindow(picture, SW_HIDE);
    }
    m_Name.m_hWnd = GetDlgItem(dialog, 1901);
    m_WidthLabel.m_hWnd = GetDlgItem(dialog, 1902);
    m_RemainLabel.m_hWnd = GetDlgItem(dialog, 1905);
    m_Width.m_hWnd = GetDlgItem(dialog, 1903);
    m_Remain.m_hWnd = GetDlgItem(dialog, 1906);
    InitRect(381, 450, false);
    m_controls = {1900, 1908, 1901, 1902, 1905, 1903, 1906};
    return true;
}

bool CMediaInfoView::EnableWindow(bool enable) {
    const bool previous = CStatusView::EnableWindow(enable);
    // The controls come on only when the last status carried a reply; without one, enabling the
    // view leaves them gray.
    const bool on = enable && m_MediaInfoShow == 1;
    for (const CStmControl* c : {&m_Group, &m_Name, &m_WidthLabel, &m_RemainLabel, &m_Width, &m_Remain}) Enable(c->m_hWnd, on);
    Enable(m_Picture.Window(), on);
    // The icon is dropped on disabling and is not put back here: SetViewStatus sets it when the
    // wanted icon differs from ImageId().
    if (!enable) m_Picture.SetImage(0);
    return previous;
}

bool CMediaInfoView::ShowWindow(bool show) {
    const bool previous = CStatusView::ShowWindow(show);
    for (const CStmControl* c : {&m_Group, &m_Name, &m_WidthLabel, &m_RemainLabel, &m_Width, &m_Remain})
        Show(c->m_hWnd, show ? SW_SHOW : SW_HIDE);
    // Unlike the labels, the picture also needs a reply behind it, so showing the view before the
    // first status does not show an empty picture.
    Show(m_Picture.Window(), show && m_MediaInfoShow ? SW_SHOWNORMAL : SW_HIDE);
    return previous;
}

void CMediaInfoView::Move(int32_t x, int32_t y) { CStatusView::Move(x, y); }

// Compares the reply with the remembered media and updates that memory, so a second call with the
// same reply answers false. Media appearing, media vanishing and a new kind or number count as
// changes; no media before and none now does not. A paper width of 0 stands for no media. Without
// a reply the memory is left alone.
bool CMediaInfoView::IsMediaChanged(const CPrinterStatus& status) {
    if (!status.HasReply()) return false;
    const CStatusReply& r = status.Reply();
    const bool present = r.PaperWidth() != 0;
    const uint8_t kind = r.MediaKind(), number = r.MediaNumber();
    if (!m_bMediaPresent) {
        if (!present) return false;
        m_bMediaPresent = 1;
        m_bMediaKind = kind;
        m_bMediaNumber = number;
        return true;
    }
    if (!present) {
        m_bMediaPresent = 0;
        return true;
    }
    if (kind == m_bMediaKind && number == m_bMediaNumber) return false;
    m_bMediaKind = kind;
    m_bMediaNumber = number;
    return true;
}

bool CMediaInfoView::SetViewStatus(CPrinterStatus* status, CProgressInfo*) {
    // A hidden view skips the status altogether, so neither the texts nor the remembered media
    // change.
    if (!IsVisible()) return true;
    if (status == nullptr || !status->HasReply()) {
        SetChanged(m_Name.m_hWnd, L"");
        SetChanged(m_Width.m_hWnd, L"");
        SetChanged(m_Remain.m_hWnd, L"");
        m_MediaInfoShow = 0;
        Enable(m_Group.m_hWnd, false);
        Enable(m_Picture.Window(), false);
        Show(m_Picture.Window(), SW_HIDE);
        for (const CStmControl* c : {&m_WidthLabel, &m_RemainLabel, &m_Width, &m_Remain}) Enable(c->m_hWnd, false);
        return true;
    }
    m_MediaInfoShow = 1;
    Enable(m_Group.m_hWnd, true);
    Show(m_Picture.Window(), SW_SHOWNORMAL);
    Enable(m_Picture.Window(), true);
    for (const CStmControl* c : {&m_Name, &m_WidthLabel, &m_RemainLabel, &m_Width, &m_Remain}) Enable(c->m_hWnd, true);
    const CStatusReply& r = status->Reply();
    const uint8_t kind = r.MediaKind(), number = r.MediaNumber(), source = r.PaperSource();
    int32_t icon = 0;
    // The media itself is tested before the source: kind 0 with number 0 gets 1909 even from
    // source 3. A source other than 1, 2 or 3 leaves 0, meaning no icon.
    if ((kind == 0 && number == 0) || (kind == 1 && number == 0xFE)) icon = 1909;
    else if (source == 3) icon = 1910;
    else if (source == 1 || source == 2) icon = 1911;
    // Starts from the label's present text, which is kept if the media has not changed; the name
    // is fetched from the status only on a change.
    std::wstring name = WindowText(m_Name.m_hWnd);
    if (r.PaperWidth() == 0) {
        CStmString none;
        none.LoadString(1930, m_hContext);
        name = none.c_str();
        // Forgetting the media here makes the next one count as a change, even if it is the same
        // kind and number as before.
        m_bMediaPresent = 0;
    } else if (!IsMediaChanged(*status)) {
        m_bMediaPresent = 1;
    } else {
        CStmString media;
        status->GetMediaName(media);
        name = media.c_str();
    }
    CStmString width, remain;
    status->GetMediaWidth(width);
    status->GetPaperRemainText(remain);
    if (icon != m_Picture.ImageId()) {
        // Done only for a different icon, so repeated statuses do not reload the picture.
        m_Picture.StopAnimation();
        m_Picture.SetImage(icon);
    }
    SetChanged(m_Name.m_hWnd, name.c_str());
    SetChanged(m_Width.m_hWnd, width.c_str());
    SetChanged(m_Remain.m_hWnd, remain.c_str());
    return true;
}

// --- the maintenance boxes, both kinds ---------------------------------------------------------

CMaintenanceTankView::CMaintenanceTankView() { m_nBoxes = std::clamp<int32_t>(TellvaneApp().m_nMaintenanceTankNum, 0, 2); }

void CMaintenanceTankView::GetSize(int32_t& width, int32_t& height) const {
    if (m_nBoxes == 0) {
        // Without boxes the view takes no room in the window's layout, and its media view none
        // either.
        width = height = 0;
        return;
    }
    CStatusView::GetSize(width, height);
}

void CMaintenanceTankView::Move(int32_t x, int32_t y) {
    if (m_nBoxes == 0) return;
    // The list is rebuilt before the base call. Level labels and meters are added only where
    // present, since each kind of view has just one of the two.
    m_controls = {451, 452, 453, 487};
    if (m_Level1.m_hWnd != nullptr) m_controls.push_back(454);
    if (m_meters[0] != 0) m_controls.push_back(m_meters[0]);
    if (m_nBoxes == 2) {
        m_controls.insert(m_controls.end(), {455, 456, 488});
        if (m_Level2.m_hWnd != nullptr) m_controls.push_back(457);
        if (m_meters[1] != 0) m_controls.push_back(m_meters[1]);
    }
    CStatusView::Move(x, y);
    // The media view lies in the same group, so it gets the same position.
    m_Media.Move(x, y);
}

void CMaintenanceTankView::OnDrawItem(int32_t id, const DRAWITEMSTRUCT* item) {
    if (m_nBoxes != 0) m_Media.OnDrawItem(id, item);
}

// Colours the level labels. A null result means the control is not one of them, or the view is
// hidden or has no boxes, and leaves the choice to the caller. The stock brush must not be
// deleted.
HBRUSH CMaintenanceTankView::OnCtlColorStatic(HDC dc, HWND control) {
    if (m_nBoxes == 0 || !IsVisible() || control == nullptr) return nullptr;
    int box = -1;
    if (control == m_Level1.m_hWnd) box = 0;
    else if (m_nBoxes == 2 && control == m_Level2.m_hWnd) box = 1;
    if (box < 0) return nullptr;
    SetTextColor(dc, m_nNearFull[box] == 1 ? RGB(255, 0, 0) : GetSysColor(COLOR_BTNTEXT));
    return static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
}

void CMaintenanceTankView::EnableBoxControls(bool enable) {
    Enable(m_Group.m_hWnd, enable);
    Enable(m_Box1.Window(), enable);
    for (const CStmControl* c : {&m_Name1, &m_Level1, &m_Extra1}) Enable(c->m_hWnd, enable);
    if (m_nBoxes == 2) {
        Enable(m_Box2.Window(), enable);
        for (const CStmControl* c : {&m_Name2, &m_Level2, &m_Extra2}) Enable(c->m_hWnd, enable);
    }
}

void CMaintenanceTankView::ShowBoxControls(bool show) {
    const int command = show ? SW_SHOW : SW_HIDE;
    Show(m_Group.m_hWnd, command);
    Show(m_Box1.Window(), command);
    for (const CStmControl* c : {&m_Name1, &m_Level1, &m_Extra1}) Show(c->m_hWnd, command);
    if (m_meters[0] != 0) Show(GetDlgItem(m_hDlg, m_meters[0]), command);
    const bool two = m_nBoxes == 2;
    // With a single box the second one's controls are hidden even when the view is shown.
    Show(m_Box2.Window(), two ? command : SW_HIDE);
    for (const CStmControl* c : {&m_Name2, &m_Level2, &m_Extra2}) Show(c->m_hWnd, two ? command : SW_HIDE);
    if (m_meters[1] != 0) Show(GetDlgItem(m_hDlg, m_meters[1]), two ? command : SW_HIDE);
}

// --- custom-meter kind -------------------------------------------------------------------------

CMaintenanceTankViewCusCtrl::CMaintenanceTankViewCusCtrl() {
    const CTellvaneApp& app = TellvaneApp();
    m_strBox1 = app.m_strMaintenanceBox1;
    m_strBox2 = app.m_strMaintenanceBox2;
    m_Record.value[0] = m_nBoxes;
    // The meters are looked up as finished children of the dialog in Initialize, so their window
    // class has to exist before the dialog is created.
    RegisterInkMeterClass(app.m_hResource);
}

// Sends a command to one meter, with the shared record if asked. SendMessageW returns after the
// meter has handled it, so the caller may refill the record for the next box. A missing meter is
// skipped.
void CMaintenanceTankViewCusCtrl::Send(int meter, int32_t command, bool withRecord) {
    if (HWND m = GetDlgItem(m_hDlg, meter))
        SendMessageW(m, WM_USER, static_cast<WPARAM>(command), withRecord ? reinterpret_cast<LPARAM>(&m_Record) : 0);
}

bool CMaintenanceTankViewCusCtrl::Initialize(HWND dialog, HMODULE context, LPARAM extra) {
    CStatusView::Initialize(dialog, context, extra);
    if (m_nBoxes == 0) {
        // The media controls are hidden here too, because m_Media is not initialised in this case.
        for (int id : {451, 452, 453, 454, 455, 456, 457, 466, 467, 487, 488, 1900, 1901, 1902, 1903, 1905, 1906, 1908})
            Show(GetDlgItem(dialog, id), SW_HIDE);
        return true;
    }
    // Without tables the gray-out command keeps its default.
    if (const CPrinterDependTables* tables = CPrnInkInfo::GetTables()) m_nGrayOut = tables->inkGrayOut;
    // Must be set before InitMeters, which finds the windows through these ids. A 0 marks the
    // missing second meter.
    m_meters[0] = kMeter1;
    m_meters[1] = m_nBoxes == 2 ? kMeter2 : 0;
    m_Group.m_hWnd = GetDlgItem(dialog, 451);
    m_Media.Initialize(dialog, context, extra);
    // The record holds 32-bit values, so the module handle is split into halves: 0x7FF612340000
    // puts 0x12340000 into slot 64 and 0x7FF6 into slot 65.
    const uint64_t image = reinterpret_cast<uintptr_t>(context);
    m_Record.value[64] = static_cast<int32_t>(image & 0xFFFFFFFFu);
    m_Record.value[65] = static_cast<int32_t>(image >> 32);
    CPrnInkInfoEx(TellvaneApp().m_BaseInfo.PrinterName(), context).GetDefCartridgeCode(m_wDefaultCodes, sizeof m_wDefaultCodes);
    InitMeters(dialog, m_wDefaultCodes);
    const HMODULE images = StmImageModule(context);
    // InitMeters leaves 15 in this slot, so it is reset before the meters are grayed.
    m_Record.value[0] = 0;
    Send(kMeter1, m_nGrayOut, true);
    AttachPicture(m_Box1, GetDlgItem(dialog, 452), images, 73, 42, 468);
    m_Name1.m_hWnd = GetDlgItem(dialog, 453);
    if (m_Name1.m_hWnd != nullptr) SetWindowTextW(m_Name1.m_hWnd, m_strBox1.c_str());
    m_Extra1.m_hWnd = GetDlgItem(dialog, 487);
    if (m_nBoxes == 2) {
        Send(kMeter2, m_nGrayOut, true);
        AttachPicture(m_Box2, GetDlgItem(dialog, 455), images, 103, 43, 469);
        m_Name2.m_hWnd = GetDlgItem(dialog, 456);
        if (m_Name2.m_hWnd != nullptr) SetWindowTextW(m_Name2.m_hWnd, m_strBox2.c_str());
        m_Extra2.m_hWnd = GetDlgItem(dialog, 488);
    }
    for (int id : {454, 457}) Show(GetDlgItem(dialog, id), SW_HIDE);  // this kind has no level labels
    if (m_nBoxes == 1)
        for (int id : {455, 456, 467, 488}) Show(GetDlgItem(dialog, id), SW_HIDE);
    InitRect(381, 450, false);
    return true;
}

void CMaintenanceTankViewCusCtrl::InitMeters(HWND, const uint16_t*) {
    const uint32_t white = 0xFFFFFF;
    for (int box = 0; box < m_nBoxes; ++box) {
        m_Record.value[0] = 15;
        m_Record.value[66] = box + 1;
        m_Record.value[67] = 100;
        m_Record.value[68] = 0;
        m_Record.value[69] = -1;
        if (HWND m = GetDlgItem(m_hDlg, m_meters[box])) {
            // lParam is the address of the colour, so the variable must live until the call
            // returns. The background goes first, then the initialisation with the record.
            SendMessageW(m, WM_USER, kMeterBackground, reinterpret_cast<LPARAM>(&white));
            SendMessageW(m, WM_USER, kMeterInitialize, reinterpret_cast<LPARAM>(&m_Record));
        }
    }
}

void CMaintenanceTankViewCusCtrl::GrayBoxes() {
    EnableBoxControls(false);
    // Clears slots 0 to 63 only: the module handle in slots 64 and 65 has to survive for later
    // commands.
    std::fill(m_Record.value, m_Record.value + 64, 0);
    m_Record.value[0] = m_nBoxes;
    m_Record.value[68] = 0;
    for (int box = 0; box < m_nBoxes; ++box) Send(m_meters[box], m_nGrayOut, true);
    ClearOverlay(m_Box1);
    if (m_nBoxes == 2) ClearOverlay(m_Box2);
}

bool CMaintenanceTankViewCusCtrl::SetViewStatus(CPrinterStatus* status, CProgressInfo* progress) {
    if (m_nBoxes == 0) return true;
    // While hidden, the boxes keep their last state and the status goes to the media view alone.
    if (!IsVisible()) return m_Media.SetViewStatus(status, progress);
    if (status == nullptr || !status->HasReply()) {
        m_bDataValid = 0;
        GrayBoxes();
        m_Media.EnableWindow(false);
        return true;
    }
    const CStatusReply& reply = status->Reply();
    // With a different number of codes than boxes, a code cannot be matched to its box, so the
    // boxes go gray. The media data does not depend on this and is still passed on.
    if (reply.TankCount != m_nBoxes) {
        m_bDataValid = 0;
        GrayBoxes();
        return m_Media.SetViewStatus(status, progress);
    }
    m_bDataValid = 1;
    EnableBoxControls(true);
    m_Record.value[0] = m_nBoxes;
    // Warning codes for the first and second box, in that order.
    const uint8_t nearFullCode[2] = {0x20, 0x22};
    for (int box = 0; box < m_nBoxes; ++box) {
        const uint8_t b = reply.TankCode[box];
        const int meter = m_meters[box];
        bool marked = false, absent = false;
        // Codes up to 100 are levels, larger ones special states. For the first box, 45 is stored
        // in slot 1 and sent as a level, while 110 sets slots 68 and 69 to 1 and sends the
        // gray-out command.
        if (b <= 100) {
            m_Record.value[box + 1] = b;
            Send(meter, kMeterSetLevel, true);
        } else {
            if (b == 110 || b == 114 || b == 119) {
                m_Record.value[68] = 1;
                m_Record.value[69] = 1;
                marked = true;
            } else if (b == 105) {
                m_Record.value[68] = 0;
                m_Record.value[69] = 0;
                absent = true;
            }
            Send(meter, m_nGrayOut, true);
        }
        // A level of 0 has already been sent as such above; this adds a second command with its
        // own flags on top.
        if (b == 0) {
            m_Record.value[68] = 0;
            m_Record.value[69] = 1;
            Send(meter, 31, true);
        }
        m_nNearFull[box] = 0;
        // The warning is sent after the level, so it adds to it. Boxes in one of the special
        // states above are left out, as those outrank the warning.
        if (ListHas(reply.Warning, nearFullCode[box]) && !marked && !absent) {
            m_Record.value[68] = 1;
            m_Record.value[69] = 0;
            Send(meter, 30, true);
        }
        ClearOverlay(box == 0 ? m_Box1 : m_Box2);
    }
    // The loop tests 0x20 for the first box, but a single box also answers to 0x22, which with two
    // boxes belongs to the second.
    if (m_nBoxes == 1 && ListHas(reply.Warning, 0x22)) {
        m_Record.value[68] = 1;
        m_Record.value[69] = 0;
        Send(kMeter1, 30, true);
        ClearOverlay(m_Box2);
    }
    return m_Media.SetViewStatus(status, progress);
}

bool CMaintenanceTankViewCusCtrl::EnableWindow(bool enable) {
    const bool previous = CStatusView::EnableWindow(enable);
    if (m_nBoxes == 0) return previous;
    if (!enable) {
        // Disabling grays the meters but keeps m_bDataValid, so enabling later still knows whether
        // the last status could be used.
        m_Record.value[68] = 0;
        for (int box = 0; box < m_nBoxes; ++box) Send(m_meters[box], m_nGrayOut, true);
        EnableBoxControls(false);
        m_Media.EnableWindow(false);
        return previous;
    }
    if (m_bDataValid) {
        EnableBoxControls(true);
    } else {
        // Without usable data, group, pictures and names stay disabled, and of the box controls
        // just these and the meters are enabled.
        Enable(m_Extra1.m_hWnd, true);
        Enable(m_Extra2.m_hWnd, m_nBoxes == 2);
    }
    // This enables the windows without resending levels; a grayed meter gets its level back with
    // the next SetViewStatus.
    for (int box = 0; box < m_nBoxes; ++box) Enable(GetDlgItem(m_hDlg, m_meters[box]), true);
    m_Media.EnableWindow(true);
    return previous;
}

bool CMaintenanceTankViewCusCtrl::ShowWindow(bool show) {
    const bool previous = CStatusView::ShowWindow(show);
    if (m_nBoxes == 0) return previous;
    ShowBoxControls(show);
    m_Media.ShowWindow(show);
    return previous;
}

// --- standard-control kind ---------------------------------------------------------------------

bool CMaintenanceTankViewNormal::Initialize(HWND dialog, HMODULE context, LPARAM extra) {
    CStatusView::Initialize(dialog, context, extra);
    for (int id : {466, 467}) Show(GetDlgItem(dialog, id), SW_HIDE);  // this kind has no meters
    if (m_nBoxes == 0) {
        // As in the other kind, the media controls go too, since m_Media stays uninitialised
        // without boxes.
        for (int id : {451, 452, 453, 454, 455, 456, 457, 487, 488, 1900, 1901, 1902, 1903, 1905, 1906, 1908})
            Show(GetDlgItem(dialog, id), SW_HIDE);
        return true;
    }
    m_Group.m_hWnd = GetDlgItem(dialog, 451);
    m_Media.Initialize(dialog, context, extra);
    const HMODULE images = StmImageModule(context);
    AttachPicture(m_Box1, GetDlgItem(dialog, 452), images, 73, 42, 460);
    m_Name1.m_hWnd = GetDlgItem(dialog, 453);
    m_Level1.m_hWnd = GetDlgItem(dialog, 454);
    m_Extra1.m_hWnd = GetDlgItem(dialog, 487);
    if (m_nBoxes == 2) {
        AttachPicture(m_Box2, GetDlgItem(dialog, 455), images, 73, 42, 460);
        m_Name2.m_hWnd = GetDlgItem(dialog, 456);
        m_Level2.m_hWnd = GetDlgItem(dialog, 457);
        m_Extra2.m_hWnd = GetDlgItem(dialog, 488);
    } else {
        // The second box's members stay unset, and the helpers skip null handles.
        for (int id : {455, 456, 457, 488}) Show(GetDlgItem(dialog, id), SW_HIDE);
    }
    InitRect(381, 450, false);
    return true;
}

bool CMaintenanceTankViewNormal::SetViewStatus(CPrinterStatus* status, CProgressInfo* progress) {
    if (m_nBoxes == 0) return true;
    if (!IsVisible()) return m_Media.SetViewStatus(status, progress);
    if (status == nullptr || !status->HasReply()) {
        m_bDataValid = 0;
        // Here disabling is enough, as there are no meters to gray; the labels keep their last
        // text.
        EnableBoxControls(false);
        m_Media.EnableWindow(false);
        return true;
    }
    const CStatusReply& reply = status->Reply();
    if (reply.TankCount != m_nBoxes) {
        m_bDataValid = 0;
        EnableBoxControls(false);
        return m_Media.SetViewStatus(status, progress);
    }
    m_bDataValid = 1;
    EnableBoxControls(true);
    // Only the first entry of each list counts, and the error is considered only when the first
    // status is 0.
    const uint8_t state = reply.Status.First(), error = reply.Error.First();
    for (int box = 0; box < m_nBoxes; ++box) {
        const uint8_t b = reply.TankCode[box];
        HWND label = box == 0 ? m_Level1.m_hWnd : m_Level2.m_hWnd;
        int32_t overlay = 0;
        std::wstring text;
        bool marked = false, absent = false, shown = false;
        // A level such as 45 becomes the text 45%. Special codes get no text, so their label is
        // hidden below.
        if (b <= 100) {
            wchar_t level[16] = {};
            swprintf(level, 16, L"%d%%", static_cast<int>(b));
            text = level;
            shown = true;
        } else if (b == 110 || b == 114 || b == 119) {
            overlay = kFullOverlay;
            marked = true;
        } else if (b == 105) {
            absent = true;
        }
        // Overrides the text 0% built above: an empty level is shown by the full overlay, without
        // a number.
        if (b == 0) {
            overlay = kFullOverlay;
            text.clear();
            shown = false;
        }
        m_nNearFull[box] = 0;
        // Box 1 of two takes the first box's codes; a single box and box 2 the second box's.
        const bool firstOfTwo = m_nBoxes == 2 && box == 0;
        const uint8_t fullA = firstOfTwo ? 0x10 : 0x2E, fullB = firstOfTwo ? 0x22 : 0x2D;
        const uint8_t nearFull = firstOfTwo ? 0x20 : 0x22;
        // An error outranks a warning, so a full box is not also marked near full. With two boxes,
        // error 0x22 marks the first and 0x2D the second; warning 0x22 marks the second. A single
        // box reacts to 0x2E, 0x2D and warning 0x22.
        if (state == 0 && (error == fullA || error == fullB)) {
            overlay = kFullOverlay;
            text.clear();
            shown = false;
        } else if (ListHas(reply.Warning, nearFull) && !marked && !absent) {
            overlay = kNearFullOverlay;
            m_nNearFull[box] = 1;
        }
        CStatusPicture& picture = box == 0 ? m_Box1 : m_Box2;
        if (picture.Window() != nullptr) {
            // Set for each status, with image 0 when there is nothing to mark, so that a mark from
            // an earlier status does not stay.
            const StatusPictureOverlay o{overlay, 10, 0, 32, 32, 0};
            picture.SetOverlay(&o);
        }
        if (label != nullptr) {
            ::ShowWindow(label, shown && IsVisible() ? SW_SHOW : SW_HIDE);
            SetWindowTextW(label, text.c_str());
            // The redraw asks OnCtlColorStatic for the colour again, which reads m_nNearFull; that
            // flag is therefore set before this point.
            InvalidateRect(label, nullptr, TRUE);
        }
    }
    return m_Media.SetViewStatus(status, progress);
}

bool CMaintenanceTankViewNormal::EnableWindow(bool enable) {
    const bool previous = CStatusView::EnableWindow(enable);
    if (m_nBoxes == 0) return previous;
    // Box controls come on only if the last status matched the box count, while the media view
    // follows the request and decides by its own data.
    EnableBoxControls(enable && m_bDataValid);
    m_Media.EnableWindow(enable);
    return previous;
}

bool CMaintenanceTankViewNormal::ShowWindow(bool show) {
    const bool previous = CStatusView::ShowWindow(show);
    if (m_nBoxes == 0) return previous;
    ShowBoxControls(show);
    m_Media.ShowWindow(show);
    return previous;
}
