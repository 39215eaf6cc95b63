// CStatusView: the base of the status window's eight views. A view binds a group of controls of
// the status window's template, knows the rectangle the group takes (from the tops of two
// marker controls), and shows, hides, enables, disables and moves the group as a whole.
#pragma once

#include "driver/statusmonitor/utilities/StmObject.h"

#include <windows.h>

#include <cstdint>
#include <vector>

class CPrinterStatus;
class CProgressInfo;

// Control state bits of the views' item states.
constexpr uint32_t kItemVisible = 4;
constexpr uint32_t kItemEnabled = 2;
constexpr uint32_t kItemUnknown = 0xFFFF;  // an id the view does not own

class CStatusView : public CStmObject {
public:
    CStatusView() = default;
    ~CStatusView() override = default;
    CStatusView(const CStatusView&) = delete;
    CStatusView& operator=(const CStatusView&) = delete;

    virtual bool Initialize(HWND dialog, HMODULE context, LPARAM extra);
    virtual void Terminate() {}
    virtual bool IsEnabled() const { return m_bEnabled != 0; }
    virtual bool EnableWindow(bool enable);
    virtual bool IsVisible() const { return m_bVisible != 0; }
    virtual bool ShowWindow(bool show);
    virtual bool SetDefaultFocus() { return false; }
    virtual void GetSize(int32_t& width, int32_t& height) const;
    virtual void Move(int32_t x, int32_t y);
    virtual bool SetViewStatus(CPrinterStatus* status, CProgressInfo* progress) = 0;
    virtual void OnDrawItem(int32_t, const DRAWITEMSTRUCT*) {}
    virtual bool MoveControl(HWND control, int32_t dx, int32_t dy);

    // The view's rectangle from the tops of its two markers (the second hidden; the first too when
    // asked), and the origin where its first row now lies. False when a marker is missing.
    bool InitRect(int firstMarker, int secondMarker, bool hideFirst);
    // Applies state bits to a control: shown only with kItemVisible while the view is visible,
    // enabled only with kItemEnabled while the view is enabled.
    void ApplyItemState(HWND control, uint32_t bits) const;

    HWND m_hDlg = nullptr;
    int32_t m_bEnabled = 0, m_bVisible = 0;
    HMODULE m_hContext = nullptr;
    RECT m_rcView{};
    int32_t m_nOriginX = 0, m_nOriginY = 0;
    int32_t m_nMode = 0;

protected:
    // The controls Move carries (the views list theirs).
    std::vector<int> m_controls;
};
