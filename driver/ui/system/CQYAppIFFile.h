// The application-interface data files: small INI-format ".DAT" files that the maker's
// applications installed beside the driver leave in the common application-data folder, under
// "Norda" (the colour-calibration manager's CCM.DAT, the paper solver's RIDOZER.DAT, the
// pre-installation choice PreInstall.DAT, the calibration base CLBASE.DAT and the remote panel's
// RPANEL.DAT). The registry access object makes one reader per request, calls one method and
// drops it again. Plain C++ over the model-data host seam (files, profile values, folders).
//
// Results are Windows error numbers: 0 success; 1 no base folder, no sub-folder where one is
// needed, or (path query) no CCM file; 2 the file or the key is missing or the value is empty;
// 87 a required argument is null; 234 the output is missing or too small, and *size then holds
// the characters needed with the terminator.
#pragma once

#include <cstdint>

#include "driver/ui/modeldata/ModelHost.h"

namespace kv::driversystem {

using modeldata::IModelHost;
using modeldata::Text;

class CQYAppIFFile {
public:
    // Base folder: the common application-data folder and "Norda" (at most 519 characters);
    // sub-folder: the name given (the driver name), or none. Throws an int, 1, when the common
    // application-data folder cannot be found or the base folder does not fit.
    CQYAppIFFile(IModelHost& host, const char16_t* subFolder);
    virtual ~CQYAppIFFile() = default;

    // [CCM] Flag of base\folder\CCM.DAT as an integer.
    long GetCCMFlag(const char16_t* folder, int* out);
    // The full path of base\folder\CCM.DAT when that file exists (1 when it does not).
    long GetCCMFilePath(const char16_t* folder, char16_t* out, std::uint32_t* size);
    // [J] (region 3) or [E] (any other region) KeyFile of base\sub-folder\RIDOZER.DAT; the key
    // read is always "KeyFile".
    long GetSolverKeyFile(int region, const char16_t* key, char16_t* out, std::uint32_t* size);
    // A value of base\sub-folder\PreInstall.DAT ([PreInstall] DefaultPrinter) as an integer.
    long GetPreInstallDefaultPrinter(const char16_t* section, const char16_t* key, int* out);
    // Writes the value in decimal, only when PreInstall.DAT exists: 0 written, 2 otherwise.
    long SetPreInstallDefaultPrinter(const char16_t* section, const char16_t* key, int value);
    // Flag / CalFN of section "first.second" of base\sub-folder\CLBASE.DAT.
    long GetCalibrationFlag(const char16_t* first, const char16_t* second, const char16_t* key, int* out);
    long GetCalibrationFileName(const char16_t* first, const char16_t* second, const char16_t* key, char16_t* out,
                                std::uint32_t* size);
    // A value of base\RPANEL.DAT (never under the sub-folder).
    long GetRemotePanelValue(const char16_t* section, const char16_t* key, char16_t* out, std::uint32_t* size);

    const Text& BaseFolder() const { return base_; }

private:
    // base\[sub-folder\]file, empty when it does not fit in 260 characters (or when a needed
    // sub-folder is absent).
    Text FilePath(const Text& folder, const char16_t* file) const;
    // The value's length (0 when the file or key is missing or the value is empty).
    std::size_t ReadValue(const char16_t* section, const char16_t* key, const Text& path, Text& value) const;
    long ReadInteger(const char16_t* section, const char16_t* key, const Text& path, int* out) const;
    long ReadText(const char16_t* section, const char16_t* key, const Text& path, char16_t* out,
                  std::uint32_t* size) const;

    IModelHost& host_;
    Text base_;
    Text subFolder_;
    bool hasSubFolder_ = false;
};

// The text size protocol of the application-interface files: *size becomes the characters
// needed with the terminator; 234 when out is null or the caller's size is smaller, else the text
// is copied with its terminator and the result is 0.
long CopyOutText(const Text& text, char16_t* out, std::uint32_t* size);

// The standard decimal text-to-integer conversion: leading blanks, a sign, the leading digits;
// 0 when there are none.
int TextToInt(const Text& text);

}  // namespace kv::driversystem
