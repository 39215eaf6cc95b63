// What the tests of the road on to the printer share (the SDK's, the print manager's): the queue's
// driver folder made complete for printing, the print-mode definition file in a module list, a
// recorded document played by the print processor (layers/printprocessor/spooled_document.h) to
// the emulated KV470 with what it decoded, the checks of a decoded page and the hot folder's jobs.
#pragma once

#include "layers/printer/kv470emu_control.h"
#include "layers/printprocessor/spooled_document.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace sdktest {

// Puts the driver's print modules beside the configuration module in `driverFolder` (the utility
// library, band output, the halftone, pass-layout and table modules, the registry service, the
// resource and language modules) and the rendering module under the name the driver-information
// file there gives it (the stand-in); what failed, or empty.
std::string InstallPrintModules(const std::wstring& driverFolder);
// The module list with the print-mode definition file ("PrintMode.xml" in the data folder), and
// the data set's file itself (empty when it cannot be read).
std::string WithPrintModeFile(std::string moduleList);
std::string PrintModeDefinition();

// What the printer made of a played document: the emulator's decoding of the job as it received
// it, and the inks (colour codes) that fired on each page.
struct PrintedDocument {
    kv::printprocessor::PlayedDocument played;
    KvEmuDecodedJob decoded{};
    std::vector<std::set<uint8_t>> inks;
};
// The black ink's colour code.
inline const std::set<uint8_t> kBlackInkOnly = {0x00};

// Plays the document on to the emulated printer `emu` of its queue (the spooler form of this
// process feeds it) and reads what the printer decoded.
void PlayAndDecode(const kv::printprocessor::SpooledDocument& document, const std::string& emu, PrintedDocument* out);

// The page's printed area on the job's paper (width and length in 0.1 mm): from the print
// area's first column and line, over the whole paper borderless, within the trim's 43/360 inch
// margins otherwise.
void ExpectWholeArea(const KvEmuDecodedJob& job, const KvEmuPrintedArea& area, int width, int length, bool borderless);
// One page of a photo decoded and printed, packet mode left at the end, and its inks: the black
// ink alone in grayscale, the colour inks in colour. A caller goes on only without a fatal
// failure (HasFatalFailure()).
void ExpectOnePhotoPage(const PrintedDocument& printed, bool gray);
// A sheet of two pages on paper `length` (0.1 mm) long: two areas of ink one above the other,
// from the paper's first line to its last, split at its middle.
void ExpectTwoPagesOneAboveTheOther(const KvEmuPrintedArea& area, int length);

// The jobs of the hot folder's road on to the printer: a colour photo and a grayscale one,
// borderless, and a sheet of two pages.
struct HotFolderRoadJob {
    const char* what;
    bool gray, twoUp;
};
inline constexpr HotFolderRoadJob kHotFolderRoadJobs[] = {
    {"a colour photo, borderless", false, false},
    {"a grayscale photo, borderless", true, false},
    {"a sheet of two pages", false, true},
};

}  // namespace sdktest
