// The loaded paper and the maintenance boxes of the status window.
//   CMediaInfoView  the paper: picture 1908, name 1901, width 1903, remaining length 1906 (with
//                   the group 1900 and labels 1902, 1905); not in the view list: the maintenance
//                   views embed it and pass every operation on.
//   CMaintenanceTankViewCusCtrl  each box's level on an ink meter (466, 467), its picture and name.
//   CMaintenanceTankViewNormal   each box's level as "%d%%" under its picture (labels 454, 457),
//                   red while the box is near full; an overlay icon marks a full or missing box.
// The box count is the profile's MaintenanceTankNum: 0 leaves both kinds doing nothing.
#pragma once

#include "driver/statusmonitor/acquisition/StatusPicture.h"
#include "driver/statusmonitor/utilities/StmString.h"
#include "driver/statusmonitor/window/InkMeterState.h"
#include "driver/statusmonitor/window/StatusView.h"
#include "driver/statusmonitor/window/StmControl.h"

#include <cstdint>

class CMediaInfoView : public CStatusView {
public:
    bool Initialize(HWND dialog, HMODULE context, LPARAM extra) override;
    bool EnableWindow(bool enable) override;
    bool ShowWindow(bool show) override;
    void Move(int32_t x, int32_t y) override;
    bool SetViewStatus(CPrinterStatus* status, CProgressInfo* progress) override;
    bool IsMediaChanged(const CPrinterStatus& status);

    CStmControl m_Group;
    CStatusPicture m_Picture;
    CStmControl m_Name, m_WidthLabel, m_RemainLabel, m_Width, m_Remain;
    int32_t m_MediaInfoShow = 0;
    uint8_t m_bMediaKind = 0, m_bMediaNumber = 0;
    int32_t m_bMediaPresent = 0;
};

class CMaintenanceTankView : public CStatusView {
public:
    CMaintenanceTankView();
    bool EnableWindow(bool enable) override = 0;
    bool ShowWindow(bool show) override = 0;
    void GetSize(int32_t& width, int32_t& height) const override;
    void Move(int32_t x, int32_t y) override;
    void OnDrawItem(int32_t id, const DRAWITEMSTRUCT* item) override;
    // WM_CTLCOLORSTATIC of the window: the level labels' colours; 0 for other controls.
    virtual HBRUSH OnCtlColorStatic(HDC dc, HWND control);

    CStmControl m_Group;
    CMediaInfoView m_Media;
    CStatusPicture m_Box1, m_Box2;
    CStmControl m_Name1, m_Name2, m_Level1, m_Level2, m_Extra1, m_Extra2;
    int32_t m_bDataValid = 0;
    int32_t m_nBoxes = 0;
    int32_t m_nNearFull[2] = {-1, -1};

protected:
    void EnableBoxControls(bool enable);
    void ShowBoxControls(bool show);
    int m_meters[2] = {0, 0};  // the custom-meter kind's meters
};

class CMaintenanceTankViewCusCtrl : public CMaintenanceTankView {
public:
    CMaintenanceTankViewCusCtrl();
    bool Initialize(HWND dialog, HMODULE context, LPARAM extra) override;
    bool EnableWindow(bool enable) override;
    bool ShowWindow(bool show) override;
    bool SetViewStatus(CPrinterStatus* status, CProgressInfo* progress) override;
    virtual void InitMeters(HWND dialog, const uint16_t* codes);

    const InkMeterRecord& Record() const { return m_Record; }
    CStmString m_strBox1, m_strBox2;
    uint16_t m_wDefaultCodes[20] = {};

private:
    void Send(int meter, int32_t command, bool withRecord);
    void GrayBoxes();
    InkMeterRecord m_Record{};
    int32_t m_nGrayOut = 25;
};

class CMaintenanceTankViewNormal : public CMaintenanceTankView {
public:
    bool Initialize(HWND dialog, HMODULE context, LPARAM extra) override;
    bool EnableWindow(bool enable) override;
    bool ShowWindow(bool show) override;
    bool SetViewStatus(CPrinterStatus* status, CProgressInfo* progress) override;
};
