// Marlisk / Marlisk32: the status monitor's launcher. One command per run; exit code 0.
#include "driver/statusmonitor/programs/common/ProgramUtil.h"
#include "driver/statusmonitor/programs/common/StmProgramNames.h"
#include "driver/statusmonitor/programs/marlisk/RunCommand.h"
#include "driver/statusmonitor/utilities/VantryRegistry.h"

#include "platform/emulated_forms.h"

#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR commandLine, int) {
    kv::platform::LoadEmulatedPlatformForProgram();
    CRunLog& log = StmRunLog();
    log.Open(kMarliskLogTag, kMarliskLogFile);
    log.Text(L"***** LOG START ****** RUN");
    RunCommand(commandLine);
    if (VantryRegistry::IsInitialized()) VantryRegistry::Close();
    log.Text(L"***** LOG END ****** RUN");
    return 0;
}
