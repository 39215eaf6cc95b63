// CInkTankView: the status window's ink tanks. One ink meter ("QYInkMeterLIB") per ink of the
// table module's ink-condition rows, the ink names (2700 + ink) and cartridge codes (the rows'
// code labels), the two selectable inks of a model with a shared slot, the non-genuine notice
// 30601, the ink button 311 (detail form: 30602) and the cartridge information button 30600.
// Its meters are driven by commands with the ink-meter record, as the table module's error and
// warning report rows name them.
#pragma once

#include "driver/statusmonitor/tables/FennickTables.h"
#include "driver/statusmonitor/window/InkMeterState.h"
#include "driver/statusmonitor/window/InkTankRules.h"
#include "driver/statusmonitor/window/StatusView.h"
#include "driver/statusmonitor/window/StmControl.h"

#include <cstdint>
#include <string>
#include <vector>

struct CPrinterDependTables;

// Fixed ink-meter commands of the views.
constexpr int32_t kMeterBackground = 26;  // lParam: a COLORREF
constexpr int32_t kMeterAlternateBlack = 27;
constexpr int32_t kMeterInitialize = 28;
constexpr int32_t kMeterSetLevel = 29;

class CInkTankView : public CStatusView {
public:
    // Registers the meter and track-bar classes for the UI resource module's templates.
    CInkTankView();
    ~CInkTankView() override = default;

    bool Initialize(HWND dialog, HMODULE context, LPARAM extra) override;
    void Terminate() override;
    bool EnableWindow(bool enable) override;
    bool ShowWindow(bool show) override;
    void GetSize(int32_t& width, int32_t& height) const override;
    void Move(int32_t x, int32_t y) override;
    bool SetViewStatus(CPrinterStatus* status, CProgressInfo* progress) override;

    virtual void InitInkMeters(HWND dialog, const uint16_t* codes);
    virtual void SetInkNames(const uint16_t* codes);
    // The cartridge-code reply ("ia:00;" and one code per ink): the code labels; "NAVL" leaves
    // a label empty.
    void ChangeDispTcode(std::wstring text);
    void SetInkNonGenuineStr(const CPrinterStatus& status);
    void DisableUnUsedTank(uint8_t character, int32_t first, int32_t second);
    void ShowNonGenuineNotice(bool show);

    // Read back by the tests and the controller.
    const InkMeterRecord& Record() const { return m_Record; }
    int32_t HasData() const { return m_bHasData; }
    int32_t InkCount() const { return m_nInks; }

    uint8_t m_cInkSelect = 0;
    CStmControl m_InkButton, m_CartInfoButton, m_DetailInkButton, m_Notice, m_Heading;
    RECT m_rcCompact{};
    CStmControl m_NameLabels[kInkTankMaxInks], m_CodeLabels[kInkTankMaxInks];
    int32_t m_bHasData = 0;
    InkMeterRecord m_Record{};
    int32_t m_nInkColorNum = 4;
    uint16_t m_wLastCodes[kInkTankMaxInks] = {};
    uint8_t m_bLastInk[kInkTankMaxInks];
    int32_t m_bDetailCsicGrp = 1;
    int32_t m_bCartInfoAllowed = 1;
    int32_t m_bTwoSelectable = 0;
    int32_t m_nSelFirst = -1, m_nSelSecond = -1;

private:
    void SendMeter(int32_t meterId, int64_t command, const InkMeterRecord* record) const;
    void GrayAllMeters();
    void EnableInkButtons(bool enable, int32_t statusNumber);
    std::vector<STM_INK_CONDITION_ID> m_conditions;
    std::vector<STM_INK_REPORT_ID> m_errors, m_warnings;
    int32_t m_nGrayOut = 25;
    int32_t m_nInks = 0;
    int32_t m_nCsicKind = 0;
};
