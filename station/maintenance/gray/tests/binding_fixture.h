// The colour-correction library as the gray engine's tests reach it: on Windows the built
// Fairholt.dll beside the test program (and a library with five of its six names); natively the
// same exports linked into the test, registered as modules under the same names.
#pragma once

#include <string>

namespace graytest {

std::wstring LibraryPath();          // the full library
std::wstring FiveNamesLibraryPath(); // five of the six names
std::wstring MissingLibraryPath();
std::wstring TempDir();              // a fresh folder for files of one test program

}  // namespace graytest
