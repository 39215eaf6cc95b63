/*
 * Turns key=value words into a JobDescription, and that description into the linked job, page and
 * module blocks that a job starts from. Parsing lays the words over whatever the description
 * already holds, so keys left out keep their defaults. JobBlockSet keeps its own copy of the
 * description and points the module block at the strings in that copy, so the set must outlive
 * each use of its blocks.
 */
#include "driver/gd/bandout/block_builder.h"

#include <cstdlib>
#include <sstream>

namespace kv::bandout {

namespace {

// Reads the whole string in base 0: 0x10 gives 16, 010 gives 8 and 10 gives 10. The output is
// written only on success.
bool Number(const std::string& v, long long* out)
{
    // For an empty string strtoll leaves end on the terminator, so without this test an empty
    // value would pass as 0.
    if (v.empty()) return false;
    char* end = nullptr;
    const long long n = std::strtoll(v.c_str(), &end, 0);
    if (*end != 0) return false;
    *out = n;
    return true;
}

// Splits at the first x, so 1440x720 gives 1440 and 720. A hexadecimal first half is refused:
// 0x10x5 splits into 0 and 10x5. Neither output changes on failure.
bool Pair(const std::string& v, int* a, int* b)
{
    const auto x = v.find('x');
    long long p = 0, q = 0;
    if (x == std::string::npos || !Number(v.substr(0, x), &p) || !Number(v.substr(x + 1), &q) || p <= 0 || q <= 0)
        return false;
    *a = static_cast<int>(p);
    *b = static_cast<int>(q);
    return true;
}

}  // namespace

// Words take effect as they are read: a repeated key keeps its last value, and on failure the keys
// before the bad word have already changed the description.
bool ParseJobDescription(const std::string& text, JobDescription* out, std::string* error)
{
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        const auto hash = line.find('#');
        if (hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        std::string word;
        while (words >> word) {
            const auto eq = word.find('=');
            if (eq == std::string::npos) {
                *error = "\"" + word + "\" is no key=value";
                return false;
            }
            const std::string key = word.substr(0, eq), value = word.substr(eq + 1);
            long long n = 0;
            const bool number = Number(value, &n);
            const auto bad = [&] {
                *error = "bad value for " + key + ": \"" + value + "\"";
                return false;
            };
            const auto setInt = [&](int* field) {
                if (!number) return bad();
                *field = static_cast<int>(n);
                return true;
            };
            bool ok = true;
            if (key == "mode") ok = Pair(value, &out->printX, &out->printY) || bad();
            else if (key == "image") ok = Pair(value, &out->imageX, &out->imageY) || bad();
            else if (key == "width") ok = setInt(&out->width);
            else if (key == "lines") ok = setInt(&out->lines);
            else if (key == "media") ok = setInt(&out->media);
            else if (key == "colour") ok = setInt(&out->colourMode);
            else if (key == "printtype") ok = setInt(&out->printType);
            else if (key == "bits") ok = setInt(&out->bitsPerDot);
            else if (key == "mediacode") ok = setInt(&out->mediaCode);
            else if (key == "copies") ok = setInt(&out->copies);
            else if (key == "prtversion") ok = setInt(&out->prtVersion);
            else if (key == "htversion") ok = setInt(&out->htVersion);
            else if (key == "pagekind") ok = setInt(&out->pageKind);
            else if (key == "colourselect") ok = setInt(&out->colourSelect);
            else if (key == "cut") ok = setInt(&out->cutLength);
            else if (key == "firstflags") ok = number ? (out->firstFlags = static_cast<std::uint32_t>(n), true) : bad();
            else if (key == "secondflags") ok = number ? (out->secondFlags = static_cast<std::uint32_t>(n), true) : bad();
            else if (key == "halftone") out->halftone = value;
            else if (key == "raster") out->raster = value;
            else if (key == "resources") {
                // A second resources word replaces the earlier list. An empty value leaves no
                // names, while A,,B gives three with an empty one in the middle.
                out->resources.clear();
                std::istringstream list(value);
                std::string name;
                while (std::getline(list, name, ',')) out->resources.push_back(name);
            } else {
                *error = "unknown key \"" + key + "\"";
                return false;
            }
            if (!ok) return false;
        }
    }
    return true;
}

JobBlockSet::JobBlockSet(const JobDescription& d, BandWriterFn writer, void* user) : d_(d)
{
    PRTSTRUCT& p = prt_;
    p.version = static_cast<std::uint16_t>(d.prtVersion);
    p.printType = d.printType;
    p.colourMode = d.colourMode;
    // Each axis falls back on its own: imageX 0 and imageY 360 at 1440x720 give an image
    // resolution of 1440 by 360.
    p.imageResolutionX = d.imageX ? d.imageX : d.printX;
    p.imageResolutionY = d.imageY ? d.imageY : d.printY;
    p.printResolutionX = d.printX;
    p.printResolutionY = d.printY;
    p.paperWidth = p.areaWidth = p.areaExWidth = d.width;
    p.paperLength = p.areaHeight = p.areaExHeight = d.lines;
    p.mediaType = d.media;
    p.bitsPerDot = d.bitsPerDot;
    p.copies = d.copies;
    p.firstFlags = d.firstFlags;
    p.secondFlags = d.secondFlags;
    p.mediaCode = d.mediaCode;
    p.reserved92 = 0xFFFF;
    if (d.prtVersion >= 3) p.colourMode2 = d.colourMode;
    if (d.prtVersion >= 100) p.mediaClassCopy = d.bitsPerDot;

    HTSTRUCT& h = page_;
    h.version = static_cast<std::uint16_t>(d.htVersion);
    h.pageKind = d.pageKind;
    h.colourSelect = d.colourSelect;
    length_.count = 2;
    length_.cut_image_length = d.cutLength;
    // The record is filled for any version, but the page block points to it only from version 100,
    // the same limit NormalizeHtStruct applies.
    if (d.htVersion >= 100) h.lengthInfo = &length_;

    // The pointers come from d_, not from the parameter d, whose strings may be gone once the
    // constructor returns.
    for (const std::string& name : d_.resources) names_.push_back(name.c_str());
    modules_.halftoneModule = d_.halftone.c_str();
    modules_.rasterModule = d_.raster.c_str();
    modules_.resourceModules = names_.empty() ? nullptr : names_.data();
    modules_.resourceCount = static_cast<std::int32_t>(names_.size());
    modules_.writer = writer;
    modules_.writerUser = user;
}

}  // namespace kv::bandout
