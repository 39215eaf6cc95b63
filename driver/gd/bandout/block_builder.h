// Builds the job, page and module blocks of a job from a readable description, as the driver
// configuration fills them: PRTSTRUCT with the driver's defaults (second flag word 0x80800002,
// the media class copied to byte 216), HTSTRUCT with its page command record, and OUTMODSTRUCT
// naming the halftone engine, the pass layout and the resource modules with a writer. Blocks of
// older versions are written as such (later fields left zero).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "driver/gd/bandout/job_blocks.h"

namespace kv::bandout {

// "key=value" words separated by spaces or new lines; '#' starts a comment. Keys:
//   mode=1440x720 (print resolution; also the image resolution unless image= is given)
//   image=720x720 width=N lines=N (page-image dots) media=1..3 colour=N (colour mode)
//   printtype=N bits=1|2 mediacode=N firstflags=0xN secondflags=0xN copies=N
//   prtversion=N htversion=N pagekind=N colourselect=N cut=N (1/2880 inch, -1 none)
//   halftone=NAME raster=NAME resources=NAME[,NAME...]
struct JobDescription {
    int printX = 720, printY = 360;
    int imageX = 0, imageY = 0;      // 0: the print resolution
    int width = 0, lines = 0;
    int media = 1;
    int colourMode = 0;
    int printType = 7;
    int bitsPerDot = 2;
    int mediaCode = 0;
    std::uint32_t firstFlags = 0x1;
    std::uint32_t secondFlags = kPrtDefaultFlags;
    int copies = 1;
    int prtVersion = kPrtStructVersion;
    int htVersion = kHtStructVersion;
    int pageKind = 6;
    int colourSelect = 1;
    int cutLength = -1;
    std::string halftone, raster;
    std::vector<std::string> resources;
};

// False with a message for an unknown key or a value that does not read.
bool ParseJobDescription(const std::string& text, JobDescription* out, std::string* error);

// The blocks of one job; they stay valid as long as the object.
class JobBlockSet {
public:
    JobBlockSet(const JobDescription& d, BandWriterFn writer, void* user);
    JobBlockSet(const JobBlockSet&) = delete;
    JobBlockSet& operator=(const JobBlockSet&) = delete;

    const PRTSTRUCT& Prt() const { return prt_; }
    const HTSTRUCT& Page() const { return page_; }
    const OUTMODSTRUCT& Modules() const { return modules_; }
    PRTSTRUCT& Prt() { return prt_; }
    HTSTRUCT& Page() { return page_; }

private:
    JobDescription d_;
    PRTSTRUCT prt_{};
    HTSTRUCT page_{};
    HTLengthInfo length_{};
    OUTMODSTRUCT modules_{};
    std::vector<const char*> names_;
};

}  // namespace kv::bandout
