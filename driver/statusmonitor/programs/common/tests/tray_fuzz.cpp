// The tray's readers of the driver's Menu values (they come from the driver's files and the
// registry): the Separators list, the shell and driver-update splits, the item forms, the
// utility value. Each result stays within its input, and the bounds hold.
#include "driver/statusmonitor/programs/common/TrayRules.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::wstring text;
    for (size_t i = 0; i + 1 < size; i += 2) text.push_back(static_cast<wchar_t>(data[i] | data[i + 1] << 8));
    if (ParseTraySeparators(text).size() > static_cast<size_t>(kTrayExMenuCount)) __builtin_trap();
    const TrayShellStart shell = SplitTrayShellValue(text);
    if (shell.program.size() + shell.parameters.size() > text.size()) __builtin_trap();
    const TrayShellStart update = DriverUpdateStart(text, L"C:\\Drv\\");
    if (update.program.size() + update.parameters.size() > text.size() + 7) __builtin_trap();
    ChooseTrayItemForm(text);
    if (TrayItemCounters(text).size() > 3) __builtin_trap();
    if (TrayProgramPart(text).size() + TrayArgumentPart(text).size() > text.size()) __builtin_trap();
    std::wstring module;
    uint32_t id = 0;
    if (ParseUtilityValue(text, module, id) && module.size() >= kTrayValueChars) __builtin_trap();
    MakeInvitationParameter(id, text, text, text, text);
    return 0;
}
