// Stamps (watermark pictures): the page header's stamp description, the BMP picture (a file or
// a resource holding a whole BMP file) turned into an image record of the recorded-page format
// (code 0x42), lightened or coloured, sized to the page and placed at one of nine positions.
// Plain C++; CJobPage::DrawStamp reads the picture and draws the record.
//
// The picture comes from outside: its headers are checked against its bytes (the pixel offset
// within the file, stride x |height| within the pixels, the colour table within the bytes).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kv::jobcontrol {

// The stamp picture files: the whole file at `path` (below 4 GiB), nothing when it cannot be read.
class JcStampFiles {
public:
    virtual ~JcStampFiles() = default;
    virtual std::optional<std::vector<std::uint8_t>> Read(const std::u16string& path) = 0;
    // The picture resource `id` (type 16000) of the stamp resource module: a whole BMP file.
    virtual std::optional<std::vector<std::uint8_t>> Resource(std::uint16_t id) = 0;
};

// Bytes 104..651 of the page header.
struct JcStampDescription {
    std::uint16_t suppressed = 0;        // nonzero: no stamp on this page
    std::uint16_t flags = 0;             // 0x8 resource; 0x4 or 0x2 black takes the stamp colour
    std::uint16_t resource = 0;
    std::u16string path;
    std::uint32_t colour = 0;            // 0x00BBGGRR
    std::uint16_t density = 100;
    std::uint16_t position = 0;
    std::int16_t scale = 0, offsetX = 0, offsetY = 0;
};
constexpr std::uint16_t kStampResource = 0x8;
constexpr std::size_t kStampDescriptionSize = 548;   // header bytes 104..651
JcStampDescription JcReadStampDescription(const std::uint8_t* header);
// The two fields that say whether the page's stamp is drawn, read without the rest (the path):
// scale 0 is no stamp at all; a suppressed stamp is left off this page.
struct JcStampPresence {
    bool scaled = false, suppressed = false;
};
JcStampPresence JcReadStampPresence(const std::uint8_t* header);

struct JcStampPlace {
    std::int32_t x = 0, y = 0, w = 0, h = 0;
};
// Size and position on a page of PW x PH of a picture of `width` x |height| pixels.
JcStampPlace JcPlaceStamp(const JcStampDescription& d, std::uint32_t pageWidth, std::uint32_t pageHeight,
                          std::int32_t width, std::int32_t height, bool roll);

// The image record of a BMP picture (`bmp`: the whole file, `size` bytes): raster operations
// 0x88, the picture's rows top first, lightened with the description's density and colour,
// drawn into the place. Nothing for a picture whose headers do not fit its bytes or a depth
// other than 1, 4, 8, 16, 24 or 32 bits. `fromResource`: the pixel bytes are the header's image
// size (else the file size minus the pixel offset).
std::optional<std::vector<std::uint8_t>> JcStampRecord(const std::uint8_t* bmp, std::size_t size, bool fromResource,
                                                       const JcStampDescription& d, std::uint32_t pageWidth,
                                                       std::uint32_t pageHeight, bool roll);

}  // namespace kv::jobcontrol
