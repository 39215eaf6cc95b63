// The driver-data command API's exports of the driver configuration module (QyddCommands.h does
// the work over the module's host). No exception leaves an export.
#include <windows.h>

#include "driver/ui/api/QyddCommands.h"
#include "driver/ui/api/YotRecords.h"
#include "driver/ui/api/YotWin32Host.h"

using kv::driverui::QyddOperation;
using kv::driverui::SystemYotHost;

extern "C" {

// Thin C entry points that fetch the module's host where the work needs one and pass the caller's
// block on unchanged. Get, set and range requests all go through QyddRun and differ only in the
// operation passed, so a command behaves the same in the dispatcher whichever entry point it came
// by. Closing catches every exception here and answers 0 instead. The command-level query ignores
// its block argument, so its answer depends on the command id alone.
std::int32_t YOT_API QYDD_Open(void* data) { return kv::driverui::QyddOpen(data); }

std::int32_t YOT_API QYDD_Close(void* data) {
    try {
        return kv::driverui::QyddClose(SystemYotHost(), data);
    } catch (...) {
        return 0;
    }
}

std::int32_t YOT_API QYDD_GetOrgDevMode(void* data, void* devMode) {
    return kv::driverui::QyddGetOrgDevMode(SystemYotHost(), data, devMode);
}

std::int32_t YOT_API QYDD_GetDrivInfo(void* data, QYDD_DRIVINFO* info) { return kv::driverui::QyddGetDrivInfo(data, info); }

std::int32_t YOT_API QYDD_GetCmdLevel(void*, std::int32_t command) { return kv::driverui::QyddGetCmdLevel(command); }

std::int32_t YOT_API QYDD_GetData(void* data, std::int32_t command, std::intptr_t argument) {
    return kv::driverui::QyddRun(SystemYotHost(), data, command, argument, QyddOperation::Get);
}

std::int32_t YOT_API QYDD_SetData(void* data, std::int32_t command, std::intptr_t argument) {
    return kv::driverui::QyddRun(SystemYotHost(), data, command, argument, QyddOperation::Set);
}

std::int32_t YOT_API QYDD_GetRange(void* data, std::int32_t command, std::intptr_t argument) {
    return kv::driverui::QyddRun(SystemYotHost(), data, command, argument, QyddOperation::GetRange);
}

}  // extern "C"
