// Band output's result codes and the fixed texts its steps throw; the job's methods turn both
// into result codes.
#pragma once

namespace kv::bandout {

inline constexpr const char* kMemoryAllocationException = "Memory Allocation Exception";
inline constexpr const char* kIllegalParameterException = "Illegal Parameter Exception";
inline constexpr const char* kLoadResourceException = "Load Resource Exception";
inline constexpr const char* kLoadLibraryException = "LoadLibrary Exception";
inline constexpr const char* kSpoolerException = "Spooler Exception";

enum BandResult : int {
    kBandOk = 0,
    kBandBadBlock = -1,          // version 0, refused flag, count or version below 1, page kind 10/11
    kBandWrongState = -2,
    kBandNoJobObject = -4,       // also the gray-adjustment binding or job
    kBandNullJob = -5,
    kBandTextException = -10,
    kBandWriterFailed = -15,
    kBandTextTooLong = -40,
    kBandCalibrationFile = -100,
    kBandCalibrationValues = -102,
    kBandCalibrationEntry = -103,
    kBandCalibrationHandle = -104,
    kBandNoEngineHandle = -201,
    kBandGrayLayout = -202,
    kBandNoBandData = -203,
    kBandNoLayoutRule = -204,
    kBandNoMemory = -205,
    kBandHalftoneEntry = -206,
    kBandNoInitParam = -207,
    kBandHeadInfo = -400,
    kBandRasterEntry = -401,
    kBandRasterBase = -2000,     // -2000 - n for the raster module's n > 0
    kBandHalftone256 = -3001,
    kBandHalftone512 = -3002,
    kBandHalftone768 = -3003,
    kBandHalftoneOther = -3004,
    kBandColourOrder = -3005,
    kBandCalibrationBase = -5000,  // -5000 - n
    kBandGrayPrintType = -6001,
};

// The raster module's result: 0, -2000 - n for n > 0, negative unchanged.
inline int MapRasterResult(int r) { return r > 0 ? kBandRasterBase - r : r; }
inline int MapCalibrationResult(int r) { return r > 0 ? kBandCalibrationBase - r : r; }

}  // namespace kv::bandout
