// The job's print mode: the plane count, the decoded flag bits and the numeric mode values that
// the mode tables of the resource modules give for the job block.
#pragma once

#include <cstdint>

#include "driver/gd/bandout/job_blocks.h"
#include "driver/gd/bandout/mode_table.h"

namespace kv::bandout {

inline constexpr int kModeListSlots = 16;
inline constexpr int kModeByteSlots = 8;
inline constexpr int kCommandDataSize = 300;
inline constexpr int kCommandRecordSize = 100;

// What the print mode decodes and looks up; the command writer takes a copy.
struct ModeState {
    std::int32_t planeCount = 0;
    std::int32_t alwaysOne = 1;                 // query parameter 50
    std::int32_t firstBit[11] = {};             // first flag word bits 0..10
    std::int32_t secondBit[28] = {};            // second flag word bits 0..27
    std::int32_t secondBit31 = 0;
    std::int32_t pass279 = 0;                   // PRTSTRUCT bytes 84..87 hold 279
    std::int32_t flagsABit11 = 0;               // bit 11 of commandFlagsA
    std::int32_t inkFlag = 0;                   // first flag bit 0 set and mode value 11001 0

    // Table 20000.
    std::int32_t m10000 = -1, m10001 = -1, m10002 = -1;
    std::uint16_t m10003 = 0xFFFF, m10004 = 0xFFFF;
    std::int32_t m10005 = 0;
    // Table 20050.
    std::int32_t m10100 = -1, m10101 = -1, m10102 = -1;
    // Tables 205xx.
    std::uint16_t m11000 = 0xFFFF, m11001 = 0xFFFF;
    std::uint16_t commandFlagsA = 0xFFFF;       // 11002 * 256 + 11003
    std::uint16_t commandFlagsB = 0xFFFF;       // 11004 * 256 + 11005
    std::uint32_t commandFlagsC = 0xFFFFFFFFu;  // 11006..11009
    std::uint16_t m11010 = 0xFFFF, m11011 = 0xFFFF;
    std::uint16_t m11012[5] = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};  // 11012..11016
    std::int16_t m11017 = -1;
    std::int32_t m11018 = 0;
    std::uint16_t m11019 = 0xFFFF, m11020 = 0xFFFF, m11021 = 0xFFFF;
    std::int32_t m11022 = 0;
    std::uint16_t m11025 = 0xFFFF, m11026 = 0xFFFF;
    std::uint16_t m11027[4] = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};  // 11027..11030
    // Table 21000.
    std::uint16_t m12000 = 0xFFFF, m12001 = 0xFFFF;
    std::uint16_t m12002 = 0xFFFF;              // 12002 * 256 + 12003
    std::int32_t marginRect[4] = {};            // left, top, right, bottom in dots
    std::int32_t m12100 = 0;
    std::int32_t m12101 = -1, m12103 = -1;
    std::uint16_t m12102 = 0xFFFF;
    std::int32_t pairs12200[kModeListSlots][2];
    std::int32_t pairs12200Count = 0;
    std::int32_t v12210 = -1;                   // 12210 * 256 + 12211
    std::int32_t bytes12221[kModeByteSlots];
    std::int32_t bytes12221Count = 0;
    std::int32_t pair12240[2] = {-1, -1};
    std::int32_t pairs12250[kModeListSlots][2];
    std::int32_t pairs12250Count = 0;
    std::int32_t codes12300[kModeListSlots][2];
    std::int32_t codes12300Count = 0;
    std::int32_t m12600 = -1;                   // command-data variant
    std::uint16_t m12601 = 0xFFFF;              // command-data length
    std::int32_t m12602 = -1;
    // Tables 25000..25060, 27000, 27500.
    std::int32_t m20000[4] = {-1, -1, -1, -1};
    std::uint8_t m24000 = 0, m24003 = 0;
    std::uint16_t m24001 = 0, m24002 = 0;
    std::uint8_t m24100 = 0, m24101 = 0, m24104 = 0, m24105 = 0;
    std::uint16_t m24102 = 0, m24103 = 0;
    // Command data.
    std::uint8_t commandData[kCommandDataSize];
    std::int32_t commandPasses = -1;
    std::int32_t recordIndex = 0;               // query parameter 0
    std::int32_t passValue = 0;                 // query parameter 5 of the later tables

    ModeState();
    // The mode value of a key the raster job and the converter read (-1 when absent).
    bool JoinPages() const { return secondBit[0] != 0; }
};

// The media option as the print mode keeps it.
struct MediaOption {
    PRTMediaOpt block{};
    std::int32_t present = 0;
    std::int16_t scale = 1024;                  // mode value 11023
    std::uint8_t byte11024 = 0;                 // mode value 11024
};

class CPrintMode {
public:
    // Throws kIllegalParameterException or kLoadResourceException.
    CPrintMode(const PRTSTRUCT& prt, const ResourceFinder& resources);
    virtual ~CPrintMode() = default;

    const PRTSTRUCT& Prt() const { return prt_; }
    const ModeState& State() const { return state_; }
    const MediaOption& Media() const { return media_; }

    // The table ids the print mode knows; false for another id or a failed chain or rule.
    bool LoadModeTable(int tableId);
    // The query value of a parameter for a table (-1 when the table does not answer it).
    std::int32_t Query(int tableId, std::int32_t parameter) const;

private:
    bool ApplyModeTable(int tableId, ModeValueList& list);
    bool Apply205xx(ModeValueList& list);
    bool Apply21000(ModeValueList& list);
    bool FillCommandData(ModeValueList& list);
    void LoadOrThrow(int tableId);

    const ResourceFinder& resources_;
    PRTSTRUCT prt_;
    ModeState state_;
    MediaOption media_;
};

// The plane count of a colour mode, or 0 for a refused one.
int PlaneCountOf(int colourMode);

}  // namespace kv::bandout
