// The printer command stream that band output writes around the raster commands: the job
// header (with its remote-mode block), the page trailer and the job trailer.
#pragma once

#include <cstdint>

#include "driver/gd/bandout/band_platform.h"
#include "driver/gd/bandout/job_blocks.h"
#include "driver/gd/bandout/output_buffer.h"
#include "driver/gd/bandout/print_mode.h"

namespace kv::bandout {

inline constexpr int kCommandAreaSize = 256;

class CCommandWriter {
public:
    CCommandWriter(const PRTSTRUCT& jobBlock, const ModeState& modeState, const MediaOption& mediaOption,
                   COutputBuffer& outputBuffer, BandPlatform& platform);
    virtual ~CCommandWriter() = default;

    // Each throws kSpoolerException when the writer fails.
    virtual void WriteJobHeader();
    virtual void WritePageHeader() {}
    virtual void WritePageTrailer(int formFeed);
    virtual void WriteJobTrailer();

    // Page-end values the job sets before each page trailer.
    void SetPageEnd(int discard, int pageCount, int linesSent, int padToPageLength)
    {
        discard_ = discard;
        pageCount_ = pageCount;
        linesSent_ = linesSent;
        padToPageLength_ = padToPageLength;
    }
    int HorizontalScale() const;
    int VerticalScale() const;

private:
    void WriteRemoteBlock();
    void WriteJobTexts();
    void WriteFeedSequence();
    void WriteFeedRun(int formFeed);
    void EnterRemote();
    void LeaveRemote();
    void Put(std::initializer_list<std::uint8_t> bytes);
    // The command in the area: two letters, the parameter length, then the bytes.
    void Remote(const char* letters, std::initializer_list<std::uint8_t> parameter);
    void RemoteText(const char* letters, const std::uint8_t* lead, int leadLength, const char* text, int textLength,
                    int trail, int textRoom);
    void Log(const std::string& text);

    PRTSTRUCT jobBlock_;
    ModeState mode_;
    const MediaOption& mediaOption_;
    COutputBuffer& out_;
    BandPlatform& platform_;
    int discard_ = 0;
    int pageCount_ = 0;
    int linesSent_ = 0;
    int padToPageLength_ = 0;
    std::uint8_t commandArea_[kCommandAreaSize] = {};
};

}  // namespace kv::bandout
