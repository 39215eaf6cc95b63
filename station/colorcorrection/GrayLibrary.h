// The seven library functions over a file of bytes, so that the exports (over the file system)
// and the tests and fuzz targets (over memory) run the same code.
#pragma once

#include <cstdint>
#include <vector>

#include "station/colorcorrection/ColorCorrector.h"

namespace fairholt {

enum GavrilResult : int {
    GAVRIL_OK = 0,
    GAVRIL_ERR_NO_BLOCK = -1000,
    GAVRIL_ERR_BALANCE = -1100,
    GAVRIL_ERR_DENSITY = -1200,
    GAVRIL_ERR_GRADATION = -1400,
    GAVRIL_ERR_NO_RECORD = -1900,
    GAVRIL_ERR_READ_MEMORY = -2400,
    GAVRIL_ERR_UPDATE = -2600,
};

// A gray-adjustment file: read whole, written back from the start without truncation.
class CGrayFileAccess {
public:
    virtual ~CGrayFileAccess() = default;
    virtual bool ReadAll(std::vector<std::uint8_t>& bytes) = 0;   // false: cannot be opened
    virtual bool WriteBack(const std::vector<std::uint8_t>& bytes) = 0;  // false: open or write failed
};

int GavrilInit(const int* balance, const int* density, const int* gradation, CColorCorrector** handle);
int GavrilDoEnhance(const CColorCorrector* handle, int count, const std::uint8_t* src, std::uint8_t* dst);
int GavrilExit(CColorCorrector* handle);
int GavrilColorBaseUpdate(const CColorCorrector* handle, int paperKind, CGrayFileAccess* file);
int GavrilGetParameter(int* balance, int* density, int* gradation, CGrayFileAccess* file);
int GavrilGetPaperKind(int* paperKind, CGrayFileAccess* file);

}  // namespace fairholt
