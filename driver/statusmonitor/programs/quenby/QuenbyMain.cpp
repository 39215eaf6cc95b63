// Quenby / Quenby32: the status monitor's tray-icon program, one process per printer.
#include "driver/statusmonitor/programs/common/ProgramUtil.h"
#include "driver/statusmonitor/programs/common/StmProgramNames.h"
#include "driver/statusmonitor/programs/quenby/TrayFrame.h"
#include "driver/statusmonitor/utilities/StmParam.h"
#include "driver/statusmonitor/utilities/VantryRegistry.h"

#include "platform/clock.h"
#include "platform/emulated_forms.h"

#include <commctrl.h>

#include <memory>

namespace {

// The start: 1 to run the message loop.
int InitInstance(HINSTANCE instance, const wchar_t* commandLine, std::unique_ptr<CMainFrame>& frame) {
    CRunLog& log = StmRunLog();
    log.Str(L"CmdLine", commandLine);
    InitCommonControls();
    CStmParam param;
    param.ParseCommandLine(commandLine);
    if (VantryRegistry::Initialize(2, param.m_strDriver) < 0) return 0;
    if (param.m_strModelId.IsEmpty() && !param.m_strDriver.IsEmpty())
        param.m_strModelId = GetDriverModelID(param.m_strDriver).c_str();
    if (param.m_strModelId.IsEmpty()) return 0;
    log.Str(L"m_szPrinterName", param.m_strPrinter);
    log.Str(L"m_szPortName", param.m_strPort);
    kv::platform::SleepMs(param.m_nEF == 2 ? 2000 : 100);
    if (param.m_nEF != 2 && !param.m_bR && FindWindowW(kTrayWindowClass, kTrayWindowTitle) != nullptr) kv::platform::SleepMs(1500);
    if (param.m_strPrinter.IsEmpty() ? param.m_strPort.IsEmpty() : (param.m_strDriver.IsEmpty() || param.m_strPort.IsEmpty()))
        return 0;
    frame = std::make_unique<CMainFrame>();
    if (!frame->CreateMainWindow(kTrayWindowClass, kTrayWindowTitle, instance)) return 0;
    for (const CStmString* s : {&param.m_strModelId, &param.m_strPrinter, &param.m_strPort, &param.m_strDriver})
        if (s->GetLength() >= 260) return 0;
    frame->model = param.m_strModelId.c_str();
    frame->printer = param.m_strPrinter.c_str();
    frame->port = param.m_strPort.c_str();
    frame->driver = param.m_strDriver.c_str();
    frame->remove = param.m_bR != 0;
    frame->iconInstall = param.m_bI != 0;
    const int result = frame->StartUp();
    log.Int(L"MainFrame.StartUp() : Result", result);
    if (result == 1) {
        ShowWindow(frame->Window(), SW_HIDE);
        UpdateWindow(frame->Window());
        return 1;
    }
    if (result == -1) {
        DeleteStartupReg(frame->printer, param.m_strParamFile.c_str());
        frame->DisableIconReg();
    }
    frame->DestroyWindow();
    return 0;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR commandLine, int) {
    kv::platform::LoadEmulatedPlatformForProgram();
    CRunLog& log = StmRunLog();
    log.Open(kQuenbyLogTag, kQuenbyLogFile);
    log.Text(L"***** LOG START ******");
    std::unique_ptr<CMainFrame> frame;
    MSG msg{};
    if (InitInstance(instance, commandLine, frame) == 1) {
        while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    frame.reset();
    if (VantryRegistry::IsInitialized()) VantryRegistry::Close();
    log.Text(L"***** LOG END ******");
    return static_cast<int>(msg.wParam);
}
