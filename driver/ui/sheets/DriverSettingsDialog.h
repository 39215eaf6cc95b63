// The "Driver settings" dialog (template 6150): one option object for each option box the
// template holds (this system's template holds "Allow ICM settings for application software"),
// Reset Defaults, OK and Cancel; and the command of "Advanced Settings" that runs it. Windows only.
#pragma once

#ifdef _WIN32
#include <memory>
#include <vector>

#include "driver/ui/sheets/ComDlg.h"
#include "driver/ui/sheets/UtilServices.h"

namespace kv::driverui {

// Flag word A of the settings is DEVMODE word 456: 0x4000 lets applications set ICM.
inline constexpr std::uint32_t kAllowApplicationIcm = 0x4000;

class CDriverInfoUI : public CComDlg {
public:
    static constexpr int kTemplate = 6150;
    static constexpr int kAllowAppIcm = 6177, kResetDefaults = 6199, kOk = 6166, kCancel = 6167;
    CDriverInfoUI() : CComDlg(kTemplate) {}
    void OnInitHook() override;
    void OnCommand(WORD id, WORD code);
    using CComDlg::OnMessage;
    // The option boxes the template holds (for tests).
    std::size_t OptionCount() const { return m_options.size(); }

private:
    struct Option {
        int id;
        bool checked;
    };
    void ResetDefaults();
    std::vector<Option> m_options;
};

INT_PTR CALLBACK DriverInfoDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

namespace Peices {
// Runs one of the module's dialogs with the sheet state; the result flag is 1 after OK.
class CUtilDlg {
public:
    CUtilDlg(HWND parent, IUtilComIns* services) : m_hParent(parent), m_pServices(services) {}
    virtual ~CUtilDlg() = default;

protected:
    // 0 when the dialog ran, 1 when the services, their resources or the parent are missing.
    int RunDialog(int templateId, DLGPROC procedure);
    int m_bResult = 0;
    HWND m_hParent;
    IUtilComIns* m_pServices;
};
}  // namespace Peices

namespace UtilImp {
class CUtilDlgImp : public Peices::CUtilDlg,
                    public IUtilCommand,
                    public IUtilExe,
                    public ITargetObject,
                    public IExecute,
                    public IUtilCommandSpec,
                    public IUpdFlg {
public:
    static constexpr int kDriverSettings = 31, kPrinterInformation = 32;
    CUtilDlgImp(HWND page, CSheetState* state, int command);
    int IsTarget(int id) override { return id == m_wTargetId; }
    int GetTargetId() override { return m_wTargetId; }
    int Execute() override;
    int GetUpdateFlag() override { return m_bSucceeded; }
    int DialogResultFlag() const { return m_bResult; }

private:
    std::unique_ptr<UtilCommon::CUtilComIns> m_pOwnServices;  // made for the page's sheet state
    int m_nCommand;
    int m_bSucceeded = 0;
    std::uint16_t m_wTargetId = 6150;
};
}  // namespace UtilImp

}  // namespace kv::driverui
#endif
