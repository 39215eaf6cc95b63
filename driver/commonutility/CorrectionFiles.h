// The correction files of a printer for the driver: the print-correction (BRS) and colour-base
// tables fetched once from the printer into cache files named after its serial number, and the
// gray-adjustment file that the maintenance tool writes. The exports are in Oakridge.h; these
// are the steps they share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace kv::oakridge {

// Whether a correction table (1 print_correct, 2 calibration) applies to a driver media and
// quality: both ids converted to system ids, the print-mode definition file read. False when none
// applies and on any failure (a broken file means no correction).
bool ZULUtilIsApplyCorrecttion(int table, int driverMediaId, int driverQualityId, int& dataIndex);

// Rebuilds path as drive, folder, name, "_", serial, "_", data index, extension ("%s%s%s_%s_%d%s")
// when dataIndex is given (0 or more), else with the media and quality system ids
// ("%s%s%s_%s_%d_%d%s"). 0; -1004 an empty path or one that would pass 1023 characters; a failed
// conversion's code.
int ZULUtilMakeCorrectionFilePath(int driverMediaId, int driverQualityId, const std::wstring& serial, int dataIndex,
                                  std::wstring& path);
constexpr int kNoDataIndex = -1;

// The serial number of the printer behind a queue: the registered printer's, else the one in its
// status record. Serial numbers become parts of file names: letters and digits only, else -1004.
// 0; -1999 no registered-printer database; machine control's codes; -1004 a reply that is no
// status record or a serial that is empty or not plain letters and digits.
int GetPrinterSerial(const wchar_t* queueName, std::wstring& serial);
bool IsPlainSerial(const std::wstring& serial);

// Writes a cache file so that it is complete or absent: the bytes go to a work file beside it,
// which is then moved to the path. A path that already exists (another job won the race) is a
// hit: 0, and the work file goes. -1001 when the file could not be written or moved (nothing is
// left behind), also for a full disk.
int WriteDataFile(const std::wstring& path, const uint8_t* bytes, size_t size);

}  // namespace kv::oakridge
