// The command behind "Display Printer Status" (2170): it starts the status-monitor tool of the
// printer through the status-monitor information module's command line. Windows builds only.
#pragma once

#ifdef _WIN32
#include <windows.h>

#include <string>

#include "driver/ui/sheets/UtilServices.h"

namespace kv::driverui {

// A command line as the status-monitor builder writes it ("<program> /<options>..."), split into
// the program and its parameters at the first " /" outside quotes; a quoted program loses its
// quotes. Exposed for tests.
void SplitToolCommandLine(const std::wstring& line, std::wstring& program, std::wstring& parameters);

namespace Peices {
// Starts a status-monitor tool: kind 2 the status window, 3 another tool window.
class CQuorel {
public:
    CQuorel(HWND owner, IUtilData* data, IUtilRes* res) : m_hOwner(owner), m_pData(data), m_pRes(res) {}
    virtual ~CQuorel() = default;

protected:
    // 0 when nothing had to be done or the tool started; 1 when a service is missing or the start
    // failed (then "The printer status cannot be displayed..." is shown).
    int StartStatusTool(int kind);
    HWND m_hOwner;
    IUtilData* m_pData;
    IUtilRes* m_pRes;
};
}  // namespace Peices

namespace UtilImp {
class CQuorelImp : public Peices::CQuorel,
                   public IUtilCommand,
                   public IUtilExe,
                   public ITargetObject,
                   public IExecute,
                   public IUtilCommandSpec,
                   public IUpdFlg {
public:
    static constexpr int kStatusWindow = 21, kToolWindow = 22;
    CQuorelImp(HWND page, IUtilComIns* services, int command)
        : Peices::CQuorel(page, services ? services->GetUtilData() : nullptr, services ? services->GetUtilRes() : nullptr),
          m_nCommand(command) {}
    int IsTarget(int id) override { return id == m_wTargetId; }
    int GetTargetId() override { return m_wTargetId; }
    int Execute() override;
    int GetUpdateFlag() override { return m_bSucceeded; }

private:
    int m_nCommand;
    int m_bSucceeded = 0;
    std::uint16_t m_wTargetId = 2170;
};
}  // namespace UtilImp

}  // namespace kv::driverui
#endif
