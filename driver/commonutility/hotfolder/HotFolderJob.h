// The hot-folder job folder: the one definition of its folders, files, records and formats that
// the job-control module writes (through the driver-side utility library) and the print manager
// reads. Nobody else spells these names.
//
// Under the hot folder HOT (the print manager's setting, without a trailing backslash):
//   HOT\spool                 the spool folder: one job folder per job, watched by the print manager
//   HOT\temp                  parent of the work folders
//   HOT\temp\exdriver<id>     the work folder of spooler job <id>: every file but "jobend.dat" is
//                             written complete here first and then moved into the job folder
//   HOT\spool\<UUID>          the job folder of one job
//
// Arrival order in a job folder (what the print manager relies on):
//   1 "job.dat"  2 "job.dm"  3 "page0001.bmp", "page0002.bmp", ... (each after its page)
//   4 "jobend.dat" (empty, created in place, last)
// The print manager claims a folder by renaming "job.dat" to "job.datRN", and marks each file it
// has taken over the same way ("job.dmRN", "page0001.bmpRN").
//
// Plain C++: builds natively too (the records use 16-bit characters in every build).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kv::hotfolder {

#ifdef _WIN32
using HFChar = wchar_t;
#else
using HFChar = char16_t;
#endif
static_assert(sizeof(HFChar) == 2, "the records hold UTF-16 text");

// Folder and file names.
inline constexpr wchar_t kSpoolFolderName[] = L"spool";
inline constexpr wchar_t kTempFolderName[] = L"temp";
inline constexpr wchar_t kWorkFolderPrefix[] = L"exdriver";
inline constexpr wchar_t kJobInfoFileName[] = L"job.dat";
inline constexpr wchar_t kDevModeFileName[] = L"job.dm";
inline constexpr wchar_t kPageFileNameMacro[] = L"page%04d.bmp";
inline constexpr wchar_t kJobEndFileName[] = L"jobend.dat";
// Appended by the print manager to each file it has taken over.
inline constexpr wchar_t kClaimedSuffix[] = L"RN";

// "job.dat": one section, twelve keys, in this order.
inline constexpr wchar_t SECTION_ROOT[] = L"root";
inline constexpr wchar_t KEY_DOCNAME[] = L"docname";
inline constexpr wchar_t KEY_JOBID[] = L"jobid";
inline constexpr wchar_t KEY_QUEUENAME[] = L"queuename";
inline constexpr wchar_t KEY_LINKID[] = L"linkid";
inline constexpr wchar_t KEY_ORDER_YEAR[] = L"Year";
inline constexpr wchar_t KEY_ORDER_MONTH[] = L"Month";
inline constexpr wchar_t KEY_ORDER_DAYOFWEEK[] = L"DayOfWeek";
inline constexpr wchar_t KEY_ORDER_DAY[] = L"Day";
inline constexpr wchar_t KEY_ORDER_HOUR[] = L"Hour";
inline constexpr wchar_t KEY_ORDER_MINUTE[] = L"Minute";
inline constexpr wchar_t KEY_ORDER_SECOND[] = L"Second";
inline constexpr wchar_t KEY_ORDER_MSECOND[] = L"Milliseconds";
inline constexpr std::array<const wchar_t*, 12> kJobInfoKeys = {
    KEY_DOCNAME,    KEY_JOBID,     KEY_QUEUENAME,  KEY_LINKID,     KEY_ORDER_YEAR,   KEY_ORDER_MONTH,
    KEY_ORDER_DAYOFWEEK, KEY_ORDER_DAY, KEY_ORDER_HOUR, KEY_ORDER_MINUTE, KEY_ORDER_SECOND, KEY_ORDER_MSECOND};
// "job.dat" is UTF-16 little-endian and starts with this byte-order mark.
inline constexpr uint8_t kJobInfoBom[2] = {0xFF, 0xFE};

// The driver wait between pages when the print manager's settings give none (ms).
constexpr int32_t kDefaultDriverWaitMs = 4000;

// "job.dm": the job's whole DEVMODE (public part of 220 bytes, then the driver's private part).
constexpr size_t kJobDevModeSize = 1016;
constexpr size_t kDevModePublicSize = 220;

constexpr size_t kPathChars = 1024;
constexpr size_t kNameChars = 512;
constexpr size_t kFileNameChars = 32;

// What GetHotFolderInfo fills.
struct SHotFolderInfo {
    HFChar strHotFolderPath[kPathChars];       // HOT\spool
    HFChar strExDriverTempPath[kPathChars];    // HOT\temp\exdriver (the job id follows directly)
    HFChar strJobInfoFileName[kFileNameChars];
    HFChar strDevModeFileName[kFileNameChars];
    HFChar strPageImageFileNameMacro[kFileNameChars];
    HFChar strJobEndFileName[kFileNameChars];
    int32_t nDriverWait;                       // ms to wait after each page; negative: no wait
};
static_assert(sizeof(SHotFolderInfo) == 4356, "SHotFolderInfo is 4356 bytes");
static_assert(offsetof(SHotFolderInfo, strExDriverTempPath) == 2048, "offset");
static_assert(offsetof(SHotFolderInfo, strJobInfoFileName) == 4096, "offset");
static_assert(offsetof(SHotFolderInfo, strJobEndFileName) == 4288, "offset");
static_assert(offsetof(SHotFolderInfo, nDriverWait) == 4352, "offset");

// The spooler's submission time as its level-1 job information gives it (UTC): the layout of
// SYSTEMTIME.
struct HFSystemTime {
    uint16_t wYear;
    uint16_t wMonth;
    uint16_t wDayOfWeek;
    uint16_t wDay;
    uint16_t wHour;
    uint16_t wMinute;
    uint16_t wSecond;
    uint16_t wMilliseconds;
};
static_assert(sizeof(HFSystemTime) == 16, "SYSTEMTIME layout");

// What the caller of WriteHotFolderJobInfo fills.
struct SHotFolderJobInfo {
    HFChar strJobInfoFilePath[kPathChars];  // JOB\job.dat
    HFChar strWorkFolderPath[kPathChars];   // WORK, without a trailing backslash
    HFChar strDocumentName[kNameChars];
    HFChar strDriverQueueName[kNameChars];  // the edition-B queue that received the job
    HFSystemTime stOrderTime;
    uint32_t dwJobID;
};
static_assert(sizeof(SHotFolderJobInfo) == 6164, "SHotFolderJobInfo is 6164 bytes");
static_assert(offsetof(SHotFolderJobInfo, strDocumentName) == 4096, "offset");
static_assert(offsetof(SHotFolderJobInfo, stOrderTime) == 6144, "offset");
static_assert(offsetof(SHotFolderJobInfo, dwJobID) == 6160, "offset");

// Text of a record field (up to its terminator or its size) and back (cut to fit, terminated).
std::wstring FieldText(const HFChar* field, size_t capacity);
template <size_t N>
std::wstring FieldText(const HFChar (&field)[N]) { return FieldText(field, N); }
// False (field emptied) when the text does not fit with its terminator.
bool SetField(HFChar* field, size_t capacity, const std::wstring& text);
template <size_t N>
bool SetField(HFChar (&field)[N], const std::wstring& text) { return SetField(field, N, text); }

// Paths and names.
// HOT with any trailing backslashes removed.
std::wstring TrimTrailingBackslash(const std::wstring& path);
std::wstring SpoolFolderPath(const std::wstring& hotFolder);     // HOT\spool
std::wstring WorkFolderPrefix(const std::wstring& hotFolder);    // HOT\temp\exdriver
std::wstring WorkFolderPath(const std::wstring& workFolderPrefix, uint32_t jobId);  // prefix + id
std::wstring JobFolderPath(const std::wstring& spoolFolder, const std::wstring& uuidText);
// "page0001.bmp" for page 1; at least four digits (page 12345 is "page12345.bmp"); pages from 1.
std::wstring PageFileName(int page);
std::wstring ClaimedName(const std::wstring& fileName);  // name + "RN"

// A text as a value of "job.dat": every control character (below U+0020, and U+007F) becomes a
// blank, so no value can start another line (a planted "linkid=" key, a section).
std::wstring SanitizeProfileValue(const std::wstring& text);

// The job information of "job.dat" as the print manager reads it.
struct JobInfo {
    std::wstring docname;
    uint32_t jobid = 0;
    std::wstring queuename;
    std::wstring linkid;
    HFSystemTime orderTime{};
};

// Reads the keys of section "root" from the bytes of a "job.dat" (UTF-16LE after its mark; a file
// without the mark is read as 8-bit text, as the profile functions do). Section and key names
// compare without regard to case; the first occurrence of a key counts; values lose surrounding
// blanks and one pair of enclosing quotes. Numbers read as the profile functions read integers:
// leading decimal digits, else 0. False when the bytes hold no section "root".
bool ParseJobInfo(const uint8_t* data, size_t size, JobInfo& out);
// All keys of section "root" (lower-case names), for tests and the reader.
bool ParseProfileSection(const uint8_t* data, size_t size, const std::wstring& section,
                         std::vector<std::pair<std::wstring, std::wstring>>& out);
// The bytes "job.dat" holds for a job (mark, section, the twelve keys in order, CR LF line ends),
// as the profile writer leaves them.
std::vector<uint8_t> FormatJobInfo(const JobInfo& info);

// Page bitmaps: 24 bits per pixel, top-down, rows padded to 4 bytes.
constexpr size_t kBitmapHeaderSize = 54;
struct BitmapGeometry {
    int32_t width = 0;
    int32_t height = 0;   // rows, top row first (stored as -height)
    uint32_t stride = 0;  // bytes per row
    uint32_t imageSize = 0;
    uint32_t fileSize = 0;
};
// Rows of width*3 bytes rounded up to 4; 0 when the width is not positive or too large.
uint32_t BitmapStride(int32_t width);
// The 54 header bytes of a page; false for a width or height that is not positive or a file
// that would pass 4 GiB.
bool BuildBitmapHeader(int32_t width, int32_t height, uint8_t (&out)[kBitmapHeaderSize]);
// Reads and checks a page file's header: "BM", offset 54, header size 40, positive width,
// negative height, 1 plane, 24 bits, no compression, image and file sizes that match the
// geometry and, when fileBytes is known (non-zero), the file. False on anything else.
bool ParseBitmapHeader(const uint8_t* data, size_t size, uint64_t fileBytes, BitmapGeometry& out);

// A job folder as the print manager sees it.
struct JobFolderView {
    bool hasJobInfo = false;  // "job.dat" or "job.datRN"
    bool claimed = false;     // "job.datRN": the folder belongs to the print manager
    bool jobInfoRead = false; // the job information was read
    JobInfo info;
    bool hasDevMode = false;  // "job.dm" or "job.dmRN"
    int pages = 0;            // page files from 1 on without a gap (plain or claimed names)
    bool complete = false;    // "jobend.dat" exists
};
// Looks at a job folder; nothing is renamed or changed. False when the folder does not exist.
bool ReadJobFolder(const std::filesystem::path& folder, JobFolderView& out);

}  // namespace kv::hotfolder
