/*
 * Completes the queue's driver folder for printing, then plays a recorded document to the emulated
 * printer and checks what it decoded. The setup helpers report failure through their return value:
 * a message from the install, an empty string from the text helpers. PlayAndDecode fills a
 * PrintedDocument, which the Expect functions then judge by its page count, inks and printed area.
 * Their ASSERTs leave only the function they stand in, so a caller tests HasFatalFailure() before
 * it reads on.
 */
#include "station/sdk/tests/print_road_kit.h"

#include "layers/driverinstall/driver_install.h"
#include "layers/platformemu/platformemu_control.h"
#include "station/sdk/tests/driver_queue.h"

#include <fstream>
#include <sstream>

namespace sdktest {
namespace {

const bool k64 = sizeof(void*) == 8;

// A file that does not open gives an empty string, the same as an empty file.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Cuts each wide character to one char, so only ASCII paths and names come through unchanged.
std::string NarrowText(const std::wstring& w) { return std::string(w.begin(), w.end()); }

}  // namespace

// The folder is joined to the file names as it stands, so it must end with a separator. The first
// failed copy ends the work, and files already installed stay.
std::string InstallPrintModules(const std::wstring& folder)
{
    const std::string info = ReadFile(NarrowText(folder + L"TAV470.INI"));
    const std::string key = "IMMDModule64=";
    const size_t at = info.find(key);
    if (at == std::string::npos) return "the driver-information file names no rendering module";
    const size_t value = at + key.size();
    // The name runs up to the line's CR or LF; on a last line without one the count is huge and
    // substr takes the rest of the text.
    const std::string name = info.substr(value, info.find_first_of("\r\n", value) - value);
    std::vector<std::pair<std::wstring, std::wstring>> files;
    for (const wchar_t* f :
         {L"Oakridge.dll", k64 ? L"Selby.dll" : L"Selby32.dll", k64 ? L"Pembury.dll" : L"Pembury32.dll",
          k64 ? L"Radwell.dll" : L"Radwell32.dll", k64 ? L"Thornbury.dll" : L"Thornbury32.dll",
          k64 ? L"Vantry64.dll" : L"Vantry32.dll", k64 ? L"Taviskimg64.dll" : L"Taviskimg32.dll", L"Tavlmw.dll"})
        files.emplace_back(f, f);
    files.emplace_back(k64 ? L"KvRender64.dll" : L"KvRender32.dll", std::wstring(name.begin(), name.end()));
    for (const auto& [built, installed] : files)
        if (!kv::layers::InstallFile(ProgramFolder() + built, folder + installed))
            return "cannot install " + NarrowText(built) + " as " + NarrowText(installed);
    return {};
}

std::string WithPrintModeFile(std::string modules)
{
    const size_t module = modules.find("</module>");
    // Both tags are checked before any edit, because insert at npos would throw.
    if (module == std::string::npos || modules.find("</path>") == std::string::npos) return {};
    modules.insert(module, "  <PrintModeFile name=\"PrintMode.xml\" path=\"Data\"/>\n  ");
    // Searched again, since the first insertion may have moved this tag.
    modules.insert(modules.find("</path>"),
                   "  <Data directory01=\"*AllUserProfile*\" directory02=\"Quintara\" directory03=\"KV470\"/>\n  ");
    return modules;
}

std::string PrintModeDefinition() { return ReadFile(std::string(KV_DRIVERDATA_DIR) + "/PrintMode.xml"); }

void PlayAndDecode(const kv::printprocessor::SpooledDocument& document, const std::string& emu, PrintedDocument* out)
{
    KvPeResetJobDecoding(emu.c_str());
    // The count runs on across jobs, so this job's size is the difference taken after playing.
    const uint64_t before = KvEmuJobBytes(emu.c_str(), nullptr, 0);
    std::string error;
    const bool played = kv::printprocessor::PlayDocument(document, &out->played, &error);
    ASSERT_TRUE(played) << error;
    out->decoded.size = sizeof out->decoded;
    ASSERT_EQ(KvPeGetDecodedJob(emu.c_str(), &out->decoded), 0);
    EXPECT_EQ(out->decoded.ok, 1) << out->decoded.error;
    const uint64_t received = KvEmuJobBytes(emu.c_str(), nullptr, 0) - before;
    ASSERT_GT(received, 0u) << "the printer received the job";
    // A decoder that stopped early without an error would show here.
    EXPECT_EQ(out->decoded.offset, received) << "the whole job decodes";
    constexpr uint8_t kInks[6] = KV_EMU_INK_CODES;
    for (int page = 0; page < out->decoded.printedPages && page < 4; ++page) {
        std::set<uint8_t> inks;
        for (int ink = 0; ink < 6; ++ink)
            if (out->decoded.inkDots[page][ink] > 0) inks.insert(kInks[ink]);
        // Appended, so the caller passes a fresh PrintedDocument; at most four pages get a set.
        out->inks.push_back(inks);
    }
}

void ExpectWholeArea(const KvEmuDecodedJob& d, const KvEmuPrintedArea& a, int width, int length, bool borderless)
{
    ASSERT_GT(d.pageUnit, 0) << "the job names its page unit";
    const int h = a.horizontalResolution, v = a.verticalResolution;
    ASSERT_GT(h, 0);
    ASSERT_GT(v, 0);
    // Widened before multiplying so the product cannot overflow int. For A4 (2100) at 720 dpi the
    // expected width is 2100 * 720 / 254 = 5952 dots.
    const int paperWidth = static_cast<int>(static_cast<long long>(d.paperWidth) * h / d.pageUnit);
    EXPECT_NEAR(paperWidth, width * h / 254, 2) << "the job's paper width (ESC ( S)";
    const int paperLength = length * v / 254;
    // At 720 x 360 dpi this gives 86 columns and 43 lines a side, so A4 with margins should span
    // 5952 - 172 = 5780 columns.
    const int margin = 43 * h / 360, marginLines = 43 * v / 360;
    ::testing::Message where;
    where << "ink at columns " << a.left << ".." << a.right << " of a paper " << paperWidth << " dots wide, lines " << a.top
          << ".." << a.bottom << " of " << paperLength;
    EXPECT_EQ(a.columnRuns, 1) << where;
    EXPECT_EQ(a.lineRuns, 1) << where;
    // Zero with margins too: positions count from the print area, so margins only shorten the
    // extent.
    EXPECT_EQ(a.left, 0) << where;
    EXPECT_EQ(a.top, 0) << where;
    if (borderless) {
        EXPECT_NEAR(a.right - a.left, paperWidth, 2) << "edge to edge: " << where;
        EXPECT_NEAR(a.bottom - a.top, paperLength, 2) << "top to bottom: " << where;
    } else {
        EXPECT_NEAR(a.right - a.left, paperWidth - 2 * margin, 2) << where;
        EXPECT_NEAR(a.bottom - a.top, paperLength - 2 * marginLines, 2) << where;
    }
}

void ExpectOnePhotoPage(const PrintedDocument& printed, bool gray)
{
    const KvEmuDecodedJob& d = printed.decoded;
    EXPECT_EQ(d.exitedPacketMode, 1);
    ASSERT_EQ(d.pages, 1);
    ASSERT_EQ(d.printedPages, 1);
    ASSERT_EQ(printed.inks.size(), 1u);
    if (gray) {
        EXPECT_EQ(printed.inks[0], kBlackInkOnly) << "a grayscale job fires the black ink alone";
    } else {
        // The set holds distinct codes, so four means at least three inks besides black.
        EXPECT_GE(printed.inks[0].size(), 4u) << "a colour photo fires the colour inks";
    }
}

void ExpectTwoPagesOneAboveTheOther(const KvEmuPrintedArea& a, int length)
{
    ASSERT_EQ(a.lineRuns, 2) << "two pages on the sheet";
    EXPECT_EQ(a.columnRuns, 1);
    // No margin is taken off. For 2970 at 360 dpi this is 4209 lines: the first run must end
    // before 2104 and the second start after it.
    const int lines = length * a.verticalResolution / 254;
    EXPECT_EQ(a.lineRun[0][0], 0);
    EXPECT_LT(a.lineRun[0][1], lines / 2);
    EXPECT_GT(a.lineRun[1][0], lines / 2);
    EXPECT_NEAR(a.lineRun[1][1], lines, 2);
}

}  // namespace sdktest
