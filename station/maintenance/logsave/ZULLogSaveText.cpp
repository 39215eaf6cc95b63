/*
 * Builds strings and decides on names for the log-save utility without touching a file, a drive or
 * a process. Callers pass in the drive figures and paths and get back a report line, a file name
 * or a command line to run themselves. The functions share just two constant name tables, indexed
 * by drive type and by event log.
 */
#include "station/maintenance/logsave/ZULLogSaveText.h"

#include "common/ZULErrors.h"

#include <algorithm>
#include <cwctype>
#include <iterator>

namespace {

std::wstring Lower(std::wstring text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](wchar_t c) { return static_cast<wchar_t>(std::towlower(c)); });
    return text;
}

// The position is the value that the Windows function GetDriveType returns, so DRIVE_FIXED has to
// stay at index 3.
const wchar_t* const kDriveTypeNames[] = {L"DRIVE_UNKNOWN", L"DRIVE_NO_ROOT_DIR", L"DRIVE_REMOVABLE", L"DRIVE_FIXED",
                                          L"DRIVE_REMOTE",  L"DRIVE_CDROM",       L"DRIVE_RAMDISK"};
const wchar_t* const kEventLogNames[] = {L"Application", L"System"};

}  // namespace

bool ZULIsTemporaryFilePath(const std::wstring& path)
{
    // Only the folder counts: "C:\Work\temp.log" fails because "temp" stands in the file name, and
    // a bare file name fails for want of a folder.
    const size_t slash = path.find_last_of(L"\\/");
    if (slash == std::wstring::npos) return false;
    const std::wstring folder = Lower(path.substr(0, slash));
    return folder.find(L"temp") != std::wstring::npos && folder.find(Lower(ZULModelName)) != std::wstring::npos;
}

const wchar_t* ZULDriveTypeName(unsigned int driveType)
{
    return driveType < std::size(kDriveTypeNames) ? kDriveTypeNames[driveType] : kDriveTypeNames[0];
}

std::wstring ZULDriveInfoLine(wchar_t letter, unsigned int driveType, const std::wstring& fileSystem,
                              std::uint64_t availableFree, std::uint64_t totalFree, std::uint64_t total)
{
    std::wstring line = L"Drive[";
    line += letter;
    line += L":](";
    line += ZULDriveTypeName(driveType);
    line += L"/" + fileSystem + L")[AvailableFree:" + std::to_wstring(availableFree) + L"Byte, TotalFree:" +
            std::to_wstring(totalFree) + L"Byte, Total:" + std::to_wstring(total) + L"Byte]";
    return line;
}

std::wstring ZULAppendLineCommand(const std::wstring& text, const std::wstring& path)
{
    return L"cmd /c echo " + text + L" >> \"" + path + L"\"";
}

std::wstring ZULSystemInfoCommand(const std::wstring& path) { return L"cmd /c systeminfo >> \"" + path + L"\""; }

std::wstring ZULTaskListCommand(const std::wstring& path) { return L"cmd /c tasklist /v >> \"" + path + L"\""; }

const wchar_t* ZULEventLogName(int index)
{
    return index >= 0 && index < static_cast<int>(std::size(kEventLogNames)) ? kEventLogNames[index] : nullptr;
}

std::wstring ZULEventLogFileName(int index, bool newFormat)
{
    return std::wstring(index == 1 ? L"ZUL_SysInfoSysEvt." : L"ZUL_SysInfoAppEvt.") + (newFormat ? L"evtx" : L"evt");
}

std::wstring ZULEventLogExportCommand(const wchar_t* logName, const std::wstring& path, int days)
{
    // timediff counts in milliseconds, 86400000 to a day, so 7 days give 604800000. The product is
    // formed in 64 bits because 25 days, 2160000000, already exceed a 32-bit int.
    const long long window = static_cast<long long>(days) * 86400000LL;
    // A null name, as ZULEventLogName gives for an unknown index, becomes an empty string, since a
    // wstring must not be built from null.
    return L"wevtutil epl " + std::wstring(logName ? logName : L"") + L" \"" + path +
           L"\" /q:\"*[System[TimeCreated[timediff(@SystemTime) <= " + std::to_wstring(window) + L"]]]\" ";
}
