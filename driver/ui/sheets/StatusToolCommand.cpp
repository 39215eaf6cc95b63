/*
 * Starts a status-monitor tool for a user command and reports how that went. Execute maps the
 * command to a tool kind, StartStatusTool has the settings object build the command line,
 * SplitToolCommandLine cuts it into program and parameters, and the platform launcher runs it. A
 * failed build or start ends in a message box over the owner window. Execute then keeps the
 * outcome for GetUpdateFlag.
 */
#include "driver/ui/sheets/StatusToolCommand.h"

#include <array>

#include "driver/ui/common/DrvLog.h"
#include "driver/ui/engine/CData.h"
#include "platform/launcher.h"

namespace kv::driverui {

namespace {
constexpr int kFailureCaption = 2880, kFailureText = 2881;
constexpr std::size_t kToolLineChars = 1024;
}  // namespace

// Scans once, toggling the quote state, and stops at the first blank outside quotes that a slash
// follows. For "C:\a b\t.exe" /x the blank inside the quotes is passed over; program becomes C:\a
// b\t.exe and parameters " /x", with its leading blank. Without such a blank the whole line is the
// program.
void SplitToolCommandLine(const std::wstring& line, std::wstring& program, std::wstring& parameters) {
    bool quoted = false;
    std::size_t at = std::wstring::npos;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == L'"') quoted = !quoted;
        else if (!quoted && line[i] == L' ' && i + 1 < line.size() && line[i + 1] == L'/') {
            at = i;
            break;
        }
    }
    program = line.substr(0, at);
    parameters = at == std::wstring::npos ? std::wstring() : line.substr(at);
    if (program.size() >= 2 && program.front() == L'"' && program.back() == L'"') program = program.substr(1, program.size() - 2);
}

namespace Peices {

int CQuorel::StartStatusTool(int kind) {
    CData* data = m_pData ? m_pData->GetData() : nullptr;
    if (!data || !m_pRes) return 1;
    std::array<char16_t, kToolLineChars> line{};
    const std::int16_t built = data->BuildUtilityCommandLine(line.data(), line.size(), static_cast<std::uint16_t>(kind), nullptr);
    if (built == 1 || built == 2) return 0;  // no tool of that kind is installed: nothing to do
    // Any other result is logged and falls through to the message box, since started stays false.
    if (built != 3 && built != 4) KV_DRV_LOG_CHECK("BuildUtilityCommandLine()", built);
    bool started = false;
    if (built == 3 || built == 4) {
        std::wstring program, parameters;
        SplitToolCommandLine(std::wstring(line.data(), line.data() + std::char_traits<char16_t>::length(line.data())), program,
                             parameters);
        platform::LaunchRequest launch;
        launch.file = program;
        launch.parameters = parameters;
        launch.show = SW_SHOW;
        DWORD error = 0;
        started = !program.empty() && static_cast<bool>(platform::Launch(launch, &error));
        if (!started) KV_DRV_LOG_CHECK("RunProgram() != FALSE", static_cast<int>(error));
    }
    if (started) return 0;
    wchar_t text[512] = {}, caption[128] = {};
    m_pRes->LoadString(kFailureText, text, 512);
    m_pRes->LoadString(kFailureCaption, caption, 128);
    MessageBoxW(m_hOwner, text, caption, MB_OK | MB_ICONERROR);
    return 1;
}

}  // namespace Peices

namespace UtilImp {

int CQuorelImp::Execute() {
    int result = 1;
    // Result 0 also covers a tool that is not installed, so m_bSucceeded becomes 1 then too. An
    // unknown command returns 1 and leaves m_bSucceeded as it was.
    if (m_nCommand == kStatusWindow) result = StartStatusTool(2);
    else if (m_nCommand == kToolWindow) result = StartStatusTool(3);
    else return 1;
    m_bSucceeded = result == 0 ? 1 : 0;
    return result;
}

}  // namespace UtilImp

}  // namespace kv::driverui
