// The job's BRS file: the decision whether a per-printer, per-media calibration file applies, its
// expansion from the compressed form the utility library fetched (through the expansion module
// named by the driver-information key "BRSModule"), and the builder's BRS flags. Plain C++ over
// the seam IBrsFileHost; the Windows form reads and writes real files and binds the module's
// ordinal 500, tests use a memory form.
//
// The expanded file is written to a temporary file beside it and renamed into place, so that a
// job reading the file never sees it half written, and a half-written file never counts as
// existing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "driver/ui/jobblocks/VeskParam.h"

namespace kv::jobblocks {

// Results of IBrsFileHost::ReadWholeFile.
enum class BrsRead { kOk, kOpenFailed, kEmpty, kOutOfMemory, kShortRead };

// Results of IBrsFileHost::ExpandModuleData (those of the module-data expansion).
inline constexpr int kExpandDone = 0;
inline constexpr int kExpandFailed = 1;
inline constexpr int kExpandTooSmall = 2;

class IBrsFileHost {
public:
    virtual ~IBrsFileHost() = default;
    // The process list's BRS paths for (printer, base media id, range index): 1 when the utility
    // library was asked, 0 when a valid entry answered or the library failed (abort set).
    virtual int UpdateBRSFilePath(const std::wstring& printer, std::int32_t media, std::int32_t range, bool* existExpand,
                                  bool* abort, std::wstring* compressed, std::wstring* expanded) = 0;
    virtual void DisableBRSFilePath(const std::wstring& printer, std::int32_t media, std::int32_t range) = 0;
    virtual bool FileExists(const std::wstring& path) = 0;
    // The whole file, opened for shared reading.
    virtual BrsRead ReadWholeFile(const std::wstring& path, std::vector<std::uint8_t>* data) = 0;
    // The expansion module's data expansion: destination null asks the size (written to *size);
    // kExpandDone, kExpandFailed, or kExpandTooSmall with the needed size in *size.
    virtual int ExpandModuleData(const std::uint8_t* source, std::uint8_t* destination, std::int32_t* size) = 0;
    // Writes the file anew in full (a temporary file renamed into place); false when it can't.
    virtual bool WriteWholeFile(const std::wstring& path, const std::vector<std::uint8_t>& data) = 0;
    virtual void RemoveFile(const std::wstring& path) = 0;
    virtual void Log(int level, const char* function, const std::string& message) = 0;
};

// Whether a BRS file applies to the job; fetches and expands it when needed. Sets the builder's
// flag 0x2 and its expanded file name when it applies; the failure flags 0x200 (reading), 0x400
// (expanding) and 0x800 (writing) otherwise, with both files deleted and the list entry disabled.
bool bIsBRS(CVESKParam& builder, IBrsFileHost& host, const JobInputs& in);

// Whether the job's preparation takes the media switch instead of the BRS path: the paper
// source has source capability 0x2 or 0x4 of its second word, not the model's capability 0x1
// of the fourth word together with source 0x4, and the media entry has flag 0x200.
bool ChoosesMediaSwitch(const JobInputs& in);

// The BRS decision of the job's preparation before the printer or halftone block (the media
// switch and the temporary settings object stay with the caller, which owns the settings):
// bIsBRS runs unless the switch is chosen. Returns whether the switch was chosen.
bool PrepareJobBrs(CVESKParam& builder, IBrsFileHost& host, const JobInputs& in);

// After the settings' mode was synchronised from the table (CData::SyncMediaModeFromTable,
// result syncResult): a BRS file that applies is dropped when that answered 0 (flag 0x1000).
void DropBrsUnlessSynced(CVESKParam& builder, int syncResult);

// The builder flags the printer's "BRSInfo" value records.
inline constexpr std::uint32_t kBrsInfoFlags = kBrsApplies | kBrsOpenFailed | kBrsReadFailed | kBrsWriteFailed | kBrsRefused;

// The clean-up after each block: the expanded name is dropped. True when the model keeps the
// flags in "BRSInfo" (capability 0x200000 of the third word): the caller then writes
// builder.flags & kBrsInfoFlags there.
bool FinishStructBrs(CVESKParam& builder, const JobInputs& in);

}  // namespace kv::jobblocks
