// Edition B's "Display Printer Status": the print manager started in its status mode for the
// sheet's printer. The program's path comes from the driver-side utility library
// (GetExDriverToolPath), its parameters are
//   -STM -P:"<printer name>"
// (a leading blank, the name quoted by the command-line rules) and the start goes through the
// launcher seam with the default verb, no folder, shown.
#pragma once

#include <cstddef>
#include <string>

namespace kv::driverui {

inline constexpr std::size_t kPrintManagerParametersMax = 259;

// 1 with the parameters; 0 (nothing written) when they would pass 259 characters: a printer
// name is never cut. No name gives an empty quoted one.
int BuildPrintManagerStatusParameters(const std::wstring& printerName, std::wstring& parameters);

#ifdef _WIN32
// What the page hands over from its settings object.
struct PrintManagerRequest {
    bool haveLibrary = false;     // the driver-information key 120 was read
    std::wstring utilityLibrary;  // its module path
    std::wstring printerName;
};
// 1 when the print manager was started; 0 otherwise, after one level-1 record naming the step
// that failed, nothing started. The utility library is released before it returns.
int StartPrintManagerStatus(const PrintManagerRequest& request);
#endif

}  // namespace kv::driverui
