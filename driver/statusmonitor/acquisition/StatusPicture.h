// Two small controls of the status window, the alerts and the preferences, each taking over a
// static control of a dialog by subclassing: CStatusPicture (a printer picture from a bitmap
// resource, an animation over several, a blinking icon overlay, a magenta-keyed transparent
// draw) and CLevelBar (a filled bar in one of four directions).
#pragma once

#include "driver/statusmonitor/utilities/StmObject.h"
#include "platform/handles.h"

#include <windows.h>

#include <cstdint>
#include <vector>

constexpr UINT_PTR kStatusPictureTimer = 20;

struct StatusPictureOverlay {
    int32_t iconId;
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
    int32_t blink;
};
static_assert(sizeof(StatusPictureOverlay) == 24, "six 32-bit values");

class CStatusPicture : public CStmObject {
public:
    CStatusPicture() = default;
    ~CStatusPicture() override;
    CStatusPicture(const CStatusPicture&) = delete;
    CStatusPicture& operator=(const CStatusPicture&) = delete;

    void Attach(HWND window, bool transparent);
    int SetImage(int32_t imageId);
    int SetFrames(int32_t count, const int32_t* imageIds);
    void SetOverlay(const StatusPictureOverlay* overlay);
    void StopAnimation();
    // The second icon, drawn at the top left while visible; with blink it toggles on each tick.
    void SetIcon(HICON icon, bool blink);

    // Owner settings.
    void SetSize(int width, int height) { m_nWidth = width, m_nHeight = height; }
    void SetResourceModule(HMODULE module) { m_hResource = module; }
    void SetBackground(HBRUSH brush) { m_hBackground = brush; }
    void SetInterval(UINT ms) { m_nInterval = ms; }

    HWND Window() const { return m_hWnd; }
    int32_t ImageId() const { return m_nImageId; }
    bool TimerRunning() const { return m_nTimerId != 0; }
    bool OverlayVisible() const { return m_bOverlayVisible; }
    bool IconVisible() const { return m_bIconVisible; }

private:
    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    void OnTimer();
    void Paint(HDC dc);
    void TransparentDraw(HDC dc, HDC source, int width, int height);
    HMODULE ResourceModule() const;
    void StartTimer();
    void KillTimer();

    HWND m_hWnd = nullptr;
    int m_nWidth = 0;
    int m_nHeight = 0;
    int32_t m_nImageId = 0;
    std::vector<int32_t> m_frames;
    size_t m_nFrameIndex = 0;
    UINT_PTR m_nTimerId = 0;
    HMODULE m_hResource = nullptr;  // the caller's module, never freed here
    StatusPictureOverlay m_overlay{};
    bool m_bOverlayVisible = false;
    bool m_bIconBlink = false;
    bool m_bIconVisible = false;
    kv::platform::UniqueIcon m_hIcon;  // the icon SetIcon took over
    bool m_bTransparent = false;
    HBRUSH m_hBackground = nullptr;  // the caller's brush, never deleted here
    UINT m_nInterval = 500;
    WNDPROC m_pPrevProc = nullptr;
};

class CLevelBar : public CStmObject {
public:
    CLevelBar();
    ~CLevelBar() override;
    CLevelBar(const CLevelBar&) = delete;
    CLevelBar& operator=(const CLevelBar&) = delete;

    void Attach(HWND window);
    // Recomputes the rectangles; with repaint, invalidates without erasing.
    void Update(bool repaint);
    virtual void OnPaint(HDC dc);
    virtual void OnSize();

    // Written by the owner, then Update.
    int position = 0;
    int minimum = 0;
    int maximum = 100;
    int direction = 0;  // 0 left to right, 1 top to bottom, 2 right to left, 3 bottom to top
    COLORREF barColor;
    COLORREF backColor;

    const RECT& BarRect() const { return m_rcBar; }
    const RECT& RestRect() const { return m_rcRest; }
    bool Empty() const { return m_bEmpty; }

private:
    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    HWND m_hWnd = nullptr;
    WNDPROC m_pPrevProc = nullptr;
    RECT m_rcBar{};
    RECT m_rcRest{};
    RECT m_rcClient{};
    bool m_bEmpty = true;
};
