// The job-parameter builder's view of a settings object: the records of JobBlockHost.h filled from
// CData and the model data behind it. Plain C++ (every build).
//
// The model data gives the media word (the media-quality record's word at 0x08), the record
// flags (M, at 0x18), its second flag word (M2, at 0x14), the media type's flags at 0x08 (the
// media-entry flags), the three colour-mode records (the sub-blocks of colour settings 1, 0 and 2:
// mode value at 0x00, second mode value at 0x04, mode flags E at 0x34, halftone flags at 0x12),
// the paper flags (V) of the paper-list position, the current source's two flag words and its
// widest paper, the option word with the ink-weight and printer-ID lengths, the model flag
// word, the header's media-option flags, colour count and colour kind, the model papers (id,
// extent, whether the current source takes them, their first margin set as the default trim) with
// the trim-margin table, and the trim rectangle that the current paper's entry names. The settings
// give the trim entry of the current paper (the margin set its trim mode names there) and the
// media-option items of the private DEVMODE (bytes 408 to 418) with the media override's words
// (994, 998, 1000). What the settings engine and the
// model data do not give yet stays at the record's default and is named here: the model data
// holds no job-block versions (the KV470's are taken: PRTSTRUCT 10, HTSTRUCT 3, length
// information 1, media options 3, job identification 1, trim information 1, head information 1,
// colour-mode-2 adjustments 1, calibration 1), no method words and no borderless trim index (read
// only with capability 0x4 of the third word, which the KV470 lacks); the settings engine gives
// no margin extensions, media-option percentage or colour block accessors; the option flag word
// and flag words A, B, G and the roll flags are read by their byte offsets.
#pragma once

#include "driver/ui/engine/CData.h"
#include "driver/ui/jobblocks/JobBlockHost.h"
#include "driver/ui/jobblocks/JobDataGeometry.h"
#include "driver/ui/jobblocks/PrePrintFlags.h"

namespace kv::driversystem {

// The KV470's job-block versions, in the order of JobModel::versions.
inline constexpr std::int32_t kKv470BlockVersions[9] = {10, 3, 1, 3, 1, 1, 1, 1, 1};

void ReadJobInputs(driverui::CData& data, jobblocks::JobSettings* settings, jobblocks::JobModel* model);

// The job-data exports' geometry inputs. Given: orientation, resolution, paper extent (the
// settings' output paper), the stored print margins and margin extensions, the two margin sets
// of the paper (its margins and second margins), the paper's margin block (the trim rectangle of
// the printed paper's entry on a roll source with enlargement method 1, else the settings' paper
// margins), the flag words by byte offset (the layout
// option word is the margin-flag word at 468; A 456, B 460, C 896, F 888, the layout flags
// 884), layout mode, rotation, duplex kind, selection and unit state, the current source's
// capability word and roll width (its widest paper), the paper code, the user-paper count and
// the model's first capability word. Both margin sets are the engine's margins, which already
// are those of the set the layout flags and the source select. The engine gives no second
// option word, print options or width match yet: they stay at their defaults.
void ReadJobDataInputs(driverui::CData& data, jobblocks::JobDataInputs* in);

// The pre-print rules' inputs: the capability words, the registry items the rules read and
// "MECWT" of the driver-information file. The printer data "STMSetting" is the caller's
// (Windows). The model data gives no model flag word and the
// engine no message flags in the settings or source-capability tests of dmDefaultSource yet:
// they stay 0.
void ReadPrePrintInputs(driverui::CData& data, jobblocks::PrePrintInputs* in);

// The names of a job's source, media and paper (version 2 of the job data, the pre-print block
// and function 5) as string ids of the UI resource module: the current source's string is 1530
// plus its name number, the current media type's 1100 plus its name number, and a paper's its
// id for ids below 768; a user-defined paper (768 + n) has its own name instead. -1: no string.
struct JobNameIds {
    int source = -1;
    int media = -1;
    int paper = -1;
    std::u16string userPaperName;   // for a user-defined paper
};
inline constexpr int kSourceNameBase = 1530;
inline constexpr int kMediaNameBase = 1100;
inline constexpr int kUserPaperIdBase = 768;
void ReadJobNameIds(driverui::CData& data, JobNameIds* out);

}  // namespace kv::driversystem
