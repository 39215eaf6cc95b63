// The job-parameter builder's printer parameter block: the builder's state (error, the nine
// block versions, the BRS flags and the expanded BRS file name), the allocation, fill, release
// and comparison of PRTSTRUCT with its sub-blocks, the print-area geometry (trim margins, trim
// reduction, user-paper width check, borderless margins, PRTLengthInfo, PRTTrimInfo), the
// media, job-identification and head sub-blocks, and the print-information record. Plain C++
// over the host seam of JobBlockHost.h; the blocks are band output's (job_blocks.h).
#pragma once

#include <cstdint>
#include <string>

#include "driver/gd/bandout/job_blocks.h"
#include "driver/ui/jobblocks/JobBlockHost.h"

namespace kv::jobblocks {

// The print-information record (stPrintInfo) of GetPrintInfo and ZULGetPrintInfo.
struct PrintInfo {
    std::uint16_t size;          // 0: 32, set by the caller
    std::uint16_t version;       // 2: 2, set by the caller
    std::int32_t cutLength;      // 4: first output of GetCrossPageCutLength
    std::int32_t trimLeft;       // 8: trim margins, 1/360 inch
    std::int32_t trimTop;        // 12
    std::int32_t trimRight;      // 16
    std::int32_t trimBottom;     // 20
    std::int32_t cutSecond;      // 24: second output of GetCrossPageCutLength
    std::int32_t cutThird;       // 28: third output
};
static_assert(sizeof(PrintInfo) == 32, "PrintInfo");

// Builder errors.
inline constexpr std::int32_t kBuilderNoError = 0;
inline constexpr std::int32_t kBuilderBadArgument = 1;
inline constexpr std::int32_t kBuilderOutOfMemory = 2;

// Builder flags.
inline constexpr std::uint32_t kBrsApplies = 0x2;
inline constexpr std::uint32_t kBrsOpenFailed = 0x200;
inline constexpr std::uint32_t kBrsReadFailed = 0x400;
inline constexpr std::uint32_t kBrsWriteFailed = 0x800;
inline constexpr std::uint32_t kBrsRefused = 0x1000;
inline constexpr std::uint32_t kBrsNameTaken = 0x40000000;

// Fixed paper length of the block.
inline constexpr std::int32_t kPrtPaperLength = 2692914;

// Buffer sizes of the block's strings.
inline constexpr std::size_t kStatusReplyBytes = 260;
inline constexpr std::size_t kAnsiPathBytes = 520;
inline constexpr std::size_t kJobIdentCodeBytes = 260;
inline constexpr std::size_t kHeadInfoBytes = 8;

// Indexes of JobModel::versions.
enum VersionIndex { kVerPrt, kVerHt, kVerLengthInfo, kVerMediaOpt, kVerJobIdent, kVerTrimInfo, kVerHeadInfo, kVerMode2Adjust, kVerCalib };

// Everything a fill reads: the settings, the model data and the job block's texts.
struct JobInputs {
    const JobSettings& settings;
    const JobModel& model;
    const JobTexts& job;
};

// (v x resolution + 180) / 360, signed and truncating.
std::int32_t DotsOf(std::int32_t v360, std::int32_t resolution);

class CVESKParam {
public:
    explicit CVESKParam(IJobBlockHost& host) : m_host(host) {}
    CVESKParam(const CVESKParam&) = delete;
    CVESKParam& operator=(const CVESKParam&) = delete;

    // The builder's fields.
    std::int32_t error = kBuilderNoError;
    std::uint16_t prt_version = 0, ht_version = 0, length_info_version = 0, media_opt_version = 0,
                  job_ident_version = 0, trim_info_version = 0, head_info_version = 0;
    std::int32_t mode2_adjust_version = 0, calib_version = 0;
    std::uint32_t flags = 0;
    std::wstring m_lpszBRSFileExp;   // empty: none

    IJobBlockHost& Host() { return m_host; }

    // A zero-filled block; null (and error 2) when out of memory or once an error stands.
    void* AllocBlock(std::size_t bytes);
    // A copy of text into a new block of `bytes` bytes (cut to fit, terminated); null when out of memory.
    char* AllocAnsiCopy(const std::string& text, std::size_t bytes);

    void ReadVersions(const JobModel& model);
    PRTSTRUCT* AllocPRTSTRUCT();
    bool bGetPRTSTRUCT(PRTSTRUCT* prt, const JobInputs& in);
    int ReleasePRTSTRUCT(PRTSTRUCT* prt);
    bool GetPrintInfo(const JobInputs& in, PrintInfo* info);

    // Geometry (print-area geometry and trim sub-blocks).
    Margins rctGet_ExMargin4Trim(const JobInputs& in, int selector);
    void GetTrimReduction(const JobInputs& in, std::int32_t* x, std::int32_t* y);
    void CheckUserPaperWidth(const JobInputs& in, PRTSTRUCT* prt);
    Margins GetBorderlessMargins(const JobInputs& in);
    PRTLengthInfo* lpstPRTLengthInfo(const JobInputs& in, std::int32_t paperLength, PRTLengthInfo* block);
    PRTTrimInfo* lpstPRTTrimInfo(const JobInputs& in, std::int32_t areaX, std::int32_t areaY, std::int32_t exX,
                                 std::int32_t exY, PRTTrimInfo* block);

    // Media, job-identification and head sub-blocks.
    PRTMediaOpt* lpstPRTMediaOpt(const JobInputs& in, PRTMediaOpt* block);
    PRTJobIdent* lpstPRTJobIdent(const JobInputs& in, PRTJobIdent* block);
    PRTHeadInfo* lpstPRTHeadInfo(const JobInputs& in, PRTHeadInfo* block);

    // The halftone block: allocation (the root and its three buffers), fill, release.
    HTSTRUCT* AllocHTSTRUCT();
    bool bGetHTSTRUCT(HTSTRUCT* block, const JobInputs& in);
    int ReleaseHTSTRUCT(HTSTRUCT* block);
    std::int32_t GetColorSelect(const JobInputs& in);
    std::int32_t GetHTMethod(const JobInputs& in);
    void vHTColorParam(HTSTRUCT* block, const JobInputs& in);

    // The output-module block: allocation (the root and its two name buffers), fill, release.
    OUTMODSTRUCT* AllocOUTMODSTRUCT();
    bool bGetOUTMODSTRUCT(OUTMODSTRUCT* block, const JobInputs& in);
    int ReleaseOUTMODSTRUCT(OUTMODSTRUCT* block);

    // The mode bits of the block.
    std::uint32_t GetModeBits(const JobInputs& in);
    // The colour-mode record the block uses.
    const ModeRecord& SelectModeRecord(const JobInputs& in) const;

private:
    void Check(const char* text);
    void ReleaseJobIdent(PRTJobIdent* block);
    void ReleaseHeadInfo(PRTHeadInfo* block);
    void FillInkInformation(PRTSTRUCT* prt, const JobInputs& in);
    void FillCalibration(PRTSTRUCT* prt, const JobInputs& in);
    void FillGrayAdjust(PRTSTRUCT* prt, const JobInputs& in);
    std::string TakeText(const std::wstring& text, std::size_t bound, std::int32_t* length);

    IJobBlockHost& m_host;
};

// 1 equal, 2 different, 999 when b is missing.
int ComparePrinterBlocks(const PRTSTRUCT* a, const PRTSTRUCT* b, int ignoreLengths);

}  // namespace kv::jobblocks
