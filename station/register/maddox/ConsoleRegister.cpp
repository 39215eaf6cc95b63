#include "station/register/maddox/ConsoleRegister.h"

#include "common/ZULLog.h"
#include "station/stationutil/ZULPrinterRegistration.h"

int RunConsoleRegister() {
    ZUL_LOG(3, "IN");
    int count = 0;
    const int result = ZUL_PR_AddNewPrinter(count);
    // What was registered before a failure stays registered; the count is not reported then.
    const int exitCode = result != 0 ? -1 : count;
    ZUL_LOG(3, "OUT result=%d count=%d", result, count);
    return exitCode;
}
