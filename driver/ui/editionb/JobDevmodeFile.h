// The job DEVMODE file of edition B's hot-folder road: "job.dm" holds the 1016 bytes of the job's
// DEVMODE (public and private part, memory order, nothing else). ZULWriteDevmode (ordinal 105 of
// Taviskex64 / Taviskex32) writes it for the job-control module; the print manager reads it back.
#pragma once

#include <windows.h>

#include <cstddef>

namespace kv::editionb {

inline constexpr std::size_t kJobDevmodeFileSize = 1016;

// Offsets of the fields the export logs (from the start of the DEVMODE).
inline constexpr std::size_t kOffsetPaperLength = 80;   // dmPaperLength, 16-bit signed
inline constexpr std::size_t kOffsetPaperWidth = 82;    // dmPaperWidth, 16-bit signed
inline constexpr std::size_t kOffsetCopies = 86;        // dmCopies, 16-bit signed
inline constexpr std::size_t kOffsetPrintOpt = 456;     // private print-option flags (dwPrintOpt)
inline constexpr std::size_t kOffsetDrvOpt = 460;       // private driver-option flags (dwDrvOpt)

// The file calls the writer makes, a seam for tests (a write that reports fewer bytes).
struct JobDevmodeFileOps {
    decltype(&::CreateFileW) createFile = &::CreateFileW;
    decltype(&::WriteFile) writeFile = &::WriteFile;
    decltype(&::CloseHandle) closeHandle = &::CloseHandle;
    decltype(&::DeleteFileW) deleteFile = &::DeleteFileW;
};

// Writes the first 1016 bytes of `devmode` to `path` (created, or replaced and truncated; write
// access only, no sharing). TRUE when all 1016 bytes were written and the file closed. On a
// failure after the file was opened (a failed or short write) the file, which this call created
// or truncated, is deleted; a file that could not be opened (in use, no folder) is left alone.
// Every step is logged through the driver log as "ZULWriteDevmode" (level 3 trace, 1 error).
BOOL WriteJobDevmodeFile(const void* devmode, const wchar_t* path, const JobDevmodeFileOps& ops = {});

}  // namespace kv::editionb
