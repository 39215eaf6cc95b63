// The main page's start of the station's maintenance tool for the sheet's printer: the tool's
// path comes from the driver-side utility library (GetMaintenanceToolPath), its parameters are
//   /P "<printer name>" /L <language id, four lower-case hex digits> /U METER|INCH
// and the start goes through the launcher seam with the default verb, shown.
#pragma once

#include <cstdint>
#include <string>

namespace kv::driverui {

inline constexpr std::size_t kMaintenanceParametersMax = 259;

// localeMeasure: 1 metric (or unknown), else U.S. units. 1 with the parameters; 0 (nothing
// written) when they would pass 259 characters: a printer name is never cut.
int BuildMaintenanceToolParameters(const std::wstring& printerName, std::uint16_t languageId, int localeMeasure,
                                   std::wstring& parameters);

#ifdef _WIN32
// What the page hands over from its settings object.
struct MaintenanceToolRequest {
    std::wstring utilityLibrary;  // module path of the driver-information key 120
    std::wstring printerName;
    std::uint16_t languageId = 0;
    int localeMeasure = 1;
};
// 1 when the tool was started; 0 otherwise (each failed step logged, nothing shown). The utility
// library is released before it returns.
int RunMaintenanceTool(const MaintenanceToolRequest& request);
#endif

}  // namespace kv::driverui
