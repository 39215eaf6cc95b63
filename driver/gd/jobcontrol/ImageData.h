// CImageData: one image part of an image record (the source or the mask picture) as the output
// reads it: the image block in the recorded page, or an owned copy (a temporary image file, or a
// conversion of a 16-bit, 32-bit or 8-bit palette picture to 24 bits). Also the colour analysis
// of a picture, the lightening of stamp pictures and the enlargement of brush patterns. Plain
// C++: the temporary files come through JcImageFiles.
//
// Image blocks come from outside the module; every size is checked in 64 bits against the block
// before it is read: the header, the colour table and the pixel data lie within the block, and
// the pixel data holds stride x rows for the formats that are converted. A palette index past
// the table takes entry 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "driver/gd/jobcontrol/RecordStore.h"

namespace kv::jobcontrol {

constexpr std::size_t kImageHeader = 28;
// Image data flags.
constexpr std::uint32_t kImageOwned = 0x80000000, kImageExpanded = 0x20000000;
// Colour analysis results.
constexpr std::uint32_t kImageGrey = 0x1000, kImageBlackWhite = 0x2000, kImageColoured = 0x4000,
                        kImageFewColours = 0x8000;
// The largest owned copy made of a picture.
constexpr std::uint64_t kImageMaxCopy = 1ull << 30;

// The image block's header fields.
struct JcImageHeader {
    std::uint16_t format = 0, coding = 0;
    std::uint32_t width = 0, height = 0, stride = 0, tableSize = 0, pixelSize = 0, identity = 0;
};
// The header of a block of `size` bytes; false when the header, table or pixel data reach past it.
bool JcReadImageHeader(const std::uint8_t* block, std::size_t size, JcImageHeader* header);
void JcWriteImageHeader(std::uint8_t* block, const JcImageHeader& header);

// The temporary image files of a page (file-reference parts).
class JcImageFiles {
public:
    virtual ~JcImageFiles() = default;
    // The whole file at the 8-bit path, when it may be read (a file of the page's own spool
    // folder) and is smaller than 4 GiB; nothing otherwise.
    virtual std::optional<std::vector<std::uint8_t>> Read(const std::string& path) = 0;
    virtual void Delete(const std::string& path) = 0;
};

// The job's access to temporary image files: a file is read or deleted only when it may be, as
// the page it belongs to says (`pagePath`: the page file; empty for a page in memory).
class JcImageFileSystem {
public:
    virtual ~JcImageFileSystem() = default;
    virtual std::optional<std::vector<std::uint8_t>> Read(const std::u16string& pagePath, const std::string& path) = 0;
    virtual void Delete(const std::u16string& pagePath, const std::string& path) = 0;
};

class CImageData {
public:
    // Options.
    static constexpr std::uint32_t kExpandPalette = 0x1, kPreview = 0x2;
    // The image part at `offset` of the store in `*slot` of part length `length` (1: a file
    // reference, read through `files` and deleted after a good read when `deleteFile`).
    CImageData(CRecordStore** slot, std::uint64_t offset, std::uint32_t length, bool deleteFile, std::uint32_t options,
               JcImageFiles* files);
    CImageData(const CImageData&) = delete;
    CImageData& operator=(const CImageData&) = delete;

    // The image block and its readable bytes; null when the object holds no image.
    const std::uint8_t* Block(std::size_t* size = nullptr) const;
    std::uint8_t* MutableBlock(std::size_t* size = nullptr);
    bool HasImage() const { return Block() != nullptr; }
    std::uint32_t Flags() const { return m_flags; }
    // The file a file-reference part named (empty for a block in the record).
    const std::string& FilePath() const { return m_filePath; }

    // Slot 0: the colour analysis for raster operation `rop` (0 when it does not use the source).
    std::uint32_t Analyse(std::uint8_t rop) const;
    // Lightens the picture to `percent` of its darkness; with `replaceBlack`, black takes
    // `colour` (0x00BBGGRR) first.
    void Lighten(std::uint32_t percent, std::uint32_t colour, bool replaceBlack);

    std::uint32_t m_flags = 0;
    std::uint32_t m_size = 0;

private:
    void Convert();

    CRecordStore** m_slot = nullptr;
    std::uint64_t m_offset = 0;
    std::vector<std::uint8_t> m_copy;
    std::string m_filePath;
};

// The rows of a picture: a negative height (top-down rows) counts by its size.
inline std::uint32_t JcImageRows(std::uint32_t height) { return height > 0x7FFFFFFFu ? 0u - height : height; }
// CImageData::Lighten on an image block of `size` bytes.
void JcLightenBlock(std::uint8_t* block, std::size_t size, std::uint32_t percent, std::uint32_t colour, bool replaceBlack);

// The converted forms, on a block of `size` bytes: a 16- or 32-bit picture to 24 bits, an 8-bit
// palette picture expanded; nothing when the block is not of that form or is inconsistent.
std::optional<std::vector<std::uint8_t>> JcConvertTo24(const std::uint8_t* block, std::size_t size);
std::optional<std::vector<std::uint8_t>> JcExpandPalette(const std::uint8_t* block, std::size_t size);

// Brush patterns: the enlargement factor at a horizontal resolution, and the brush record (of
// `length` bytes, kind 3) with its pattern enlarged k times; nothing when inconsistent.
std::uint32_t JcPatternFactor(std::uint32_t resX);
std::optional<std::vector<std::uint8_t>> JcEnlargePattern(const std::uint8_t* record, std::size_t length, std::uint32_t k);

}  // namespace kv::jobcontrol
