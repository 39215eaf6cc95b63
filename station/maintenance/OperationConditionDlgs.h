// The operation-conditions menu (136) and its three setting screens: warning buzzer (143), power
// saving (139) and periodic nozzle check (177). Each screen reads its printer setting when it
// opens and writes it when the operator clicks Set.
#pragma once

#include "station/maintenance/ZULBaseDlg.h"

#include <cstdint>

class CPrinterSettingDlg : public CZULBaseDlg {
public:
    CPrinterSettingDlg() : CZULBaseDlg(136) {}
    uint32_t m_hPrinter = 0;

protected:
    void OnBnClickedBuzzer();
    void OnBnClickedSaving();
    void OnBnClickedAid();
    DECLARE_MESSAGE_MAP()
};

// What the three setting screens share: the information id, the caption string and how the
// setting maps to the value the SDK reads and writes.
class COperationSettingDlg : public CZULBaseDlg {
public:
    uint32_t m_hPrinter = 0;
    int m_nSetting = 0;  // radio index or list index

protected:
    COperationSettingDlg(UINT templateId, int32_t infoId, UINT captionId, const char* name, int offset)
        : CZULBaseDlg(templateId), m_infoId(infoId), m_captionId(captionId), m_name(name), m_offset(offset) {}
    BOOL OnInitDialog() override;
    // Writes the setting shown (index + offset) and tells the operator the result.
    void WriteSetting();
    // The power-saving screen fills its list before the value is read.
    virtual void FillChoices() {}

private:
    const int32_t m_infoId;
    const UINT m_captionId;
    const char* m_name;
    const int m_offset;  // value = setting + offset
};

class CBuzzerDlg : public COperationSettingDlg {
public:
    CBuzzerDlg() : COperationSettingDlg(143, 5, 188, "CBuzzerDlg", 0) {}

protected:
    void DoDataExchange(CDataExchange* dx) override;
    void OnBnClickedButtonBuzzersetting();
    DECLARE_MESSAGE_MAP()
};

class CSavingDlg : public COperationSettingDlg {
public:
    CSavingDlg() : COperationSettingDlg(139, 6, 189, "CSavingDlg", 1) { m_nSetting = 3; }

protected:
    void DoDataExchange(CDataExchange* dx) override;
    void FillChoices() override;
    void OnBnClickedButtonSavingsetting();
    DECLARE_MESSAGE_MAP()

private:
    CComboBox m_cmbSaving;
};

class CAIDDlg : public COperationSettingDlg {
public:
    CAIDDlg() : COperationSettingDlg(177, 100, 209, "CAIDDlg", 0) {}

protected:
    void DoDataExchange(CDataExchange* dx) override;
    void OnBnClickedButtonAidSetting();
    DECLARE_MESSAGE_MAP()
};
