// Per-image correction of a page: the correction set (CCorrectionSet) collects the page's
// eligible image objects while they are prepared, forms the groups of pieces that belong to one
// picture (strips, tiles), and runs each group (CCorrectionGroup): red-eye removal through the
// job's red-eye binding, then the image correction engine's analysis of the whole picture once;
// at drawing time each piece fetches its corrected copy. Plain C++: the engine's entry points are
// called through a table (the engine linked into the module by default), the red-eye module
// through CRedEye.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "driver/gd/correction/ac_engine.h"
#include "driver/gd/jobcontrol/RecordFormat.h"

namespace kv::jobcontrol {

class CCorrectionGroup;
class CRedEye;

// The engine's entry points as job control calls them, in the order of a run.
struct JcCorrectionEngine {
    decltype(&AcCreateEngine) CreateEngine;
    decltype(&AcDestroyEngine) DestroyEngine;
    decltype(&AcQuerySampling) QuerySampling;
    decltype(&AcOpenContext) OpenContext;
    decltype(&AcSampleImage) SampleImage;
    decltype(&AcComputeCorrection) ComputeCorrection;
    decltype(&AcAddSourceBlock) GetRowBlock;       // registers a piece's rows
    decltype(&AcGetCorrectedBlock) ProduceRows;    // writes a piece's corrected rows
    decltype(&AcApplyRows) ApplyRows;              // direct correction
    decltype(&AcReleaseRows) ReleaseRows;
    decltype(&AcCloseContext) CloseContext;
    // Sets the context's dither-noise state (generator value and row parity) back to 0.
    void (*ResetDitherNoise)(AcContext* context);
};
// The engine linked into the module.
const JcCorrectionEngine& JcLinkedEngine();
// The linked engine's dither-noise reset: the generator value and the row counter of the
// context's pixel transform (nothing for a context without one).
void JcResetDitherNoise(AcContext* context);

// Image data flags the correction sets.
constexpr std::uint32_t kImageSampled = 0x40000000, kImageRowsRegistered = 0x10000000,
                        kImageCorrectionFlags = 0x70000000;
// Group flags.
constexpr std::uint32_t kGroupFormat6 = 0x1, kGroupPreview = 0x2, kGroupStrict = 0x4, kGroupDirect = 0x8,
                        kGroupNotPlainCopy = 0x10, kGroupSameSource = 0x20;
// Arrangement bits.
constexpr std::uint32_t kArrangeColumn = 0x1, kArrangeRow = 0x2, kArrangeFullWidthColumn = 0x4,
                        kArrangeFullHeightRow = 0x8;
constexpr std::uint8_t kRopPlainCopy = 0xCC;

// An image object as the correction set sees it (the image record, or a test's piece).
class JcCorrectionImage {
public:
    // Where the piece is drawn: its destination rectangle on the page, its source rectangle in
    // its picture, its scale (destination units per source pixel x 50000, rounded) and raster
    // operation; the picture's pixel format, coding and source identity.
    struct Geometry {
        RecordRect dest;
        std::int32_t sx = 0, sy = 0, sw = 0, sh = 0, dw = 0, dh = 0;
        std::int32_t scaleX = 0, scaleY = 0;
        std::uint8_t rop = kRopPlainCopy;
        std::uint16_t format = 0, coding = 0;
        std::uint32_t identity = 0;
    };
    // The picture's pixels: the 28-byte header, the row stride, the pixel rows (top-down) and the
    // data's flags.
    struct Pixels {
        const std::uint8_t* header = nullptr;
        std::uint8_t* rows = nullptr;
        std::size_t rowBytes = 0;   // bytes from `rows` to the end of the pixel data
        std::int32_t stride = 0;
        std::uint32_t* flags = nullptr;
    };
    virtual ~JcCorrectionImage() = default;
    // False when the object has no source placement.
    virtual bool PieceGeometry(Geometry* g) const = 0;
    // False without image data; `px->rows` null when the data has no pixel block.
    virtual bool PiecePixels(Pixels* px) = 0;
    // The red-eye-done mark (bit 0x40 of the record's flag byte).
    virtual bool RedEyeDone() const = 0;
    virtual void SetRedEyeDone() = 0;

    // The address of the first pixel of the source rectangle `g` (null when it lies outside).
    static std::uint8_t* FirstPixel(const Pixels& px, const Geometry& g, std::int32_t bitsPerPixel);

    JcCorrectionImage* m_pNextImage = nullptr;
    std::int32_t m_nGroup = 0;
    CCorrectionGroup* m_pGroup = nullptr;
    std::int32_t m_rcReplacement[4] = {};   // x, y, width, height of the corrected copy
    Geometry m_geo;                         // taken when chained into the set
    std::uint32_t m_nChainIndex = 0;        // place in the set's chain (positions array)
};

struct JcScalePair {
    std::int32_t x = 0, y = 0;
};

// What CCorrectionSet::Run hands to each group.
struct CorrectionGroupInfo {
    AcEngine* pEngine = nullptr;
    std::uint32_t nImages = 0;
    RecordRect rcGroup;
    JcCorrectionImage* pFirstImage = nullptr;
    std::uint16_t nPixelFormat = 0, nPixelCoding = 0;
    std::int32_t nGroup = 0;
    std::uint32_t nResolution = 0;
    std::uint32_t dwFlags = 0;
    std::uint32_t dwArrangement = 0;
    std::int32_t nNoAuto = 0;
    AcParams params{};
    JcScalePair scale;
};

// The trace of the correction ("JobCon" marks), when the job's trace level is 2.
using JcTraceFn = void (*)(const char* module, const char* marker);

// The largest corrected picture: the KV470 prints at most 36 in across its widest roll and, along
// it, the longest paper a DEVMODE holds (3276.7 mm, 129 in); the engine works at 720 dpi at
// most. A picture's side across the roll is its shorter one, whichever way the page lies.
constexpr std::int32_t kMaxCorrectedAcross = 36 * 720;    // 25,920 pixels
constexpr std::int32_t kMaxCorrectedAlong = 129 * 720;    // 92,880 pixels

// Whether a corrected copy of width x height pixels can be made: both sides positive, within the
// group's corrected picture (`limitWidth` x `limitHeight`: the picture the engine produces, or
// the piece's own source size where that is larger), and no larger than the printer prints.
bool FitsCorrectedPicture(std::int32_t width, std::int32_t height, std::int32_t limitWidth, std::int32_t limitHeight);

// A piece's corrected copy as the group gives it: the group's own buffer (an image block),
// valid until the group's next copy or its end; empty when no copy was made.
class JcCorrectedCopy {
public:
    JcCorrectedCopy() = default;
    explicit JcCorrectedCopy(const std::vector<std::uint8_t>* block) : m_block(block) {}
    bool has_value() const { return m_block != nullptr; }
    explicit operator bool() const { return has_value(); }
    const std::vector<std::uint8_t>& operator*() const { return *m_block; }
    const std::vector<std::uint8_t>* operator->() const { return m_block; }

private:
    const std::vector<std::uint8_t>* m_block = nullptr;
};

class CCorrectionGroup {
public:
    explicit CCorrectionGroup(const JcCorrectionEngine* engine) : m_calls(engine) {}
    ~CCorrectionGroup() = default;
    CCorrectionGroup(const CCorrectionGroup&) = delete;
    CCorrectionGroup& operator=(const CCorrectionGroup&) = delete;

    // Fills the group from `info` and runs red-eye removal and the analysis; never fails as such.
    CCorrectionGroup* RunImageCorrection(const CorrectionGroupInfo& info, CRedEye* redEye, std::int32_t traceLevel,
                                         JcTraceFn trace = nullptr);
    // The corrected copy of one piece as drawn now (`drawn`: its current placement): an image
    // block (28-byte header, then 24-bit rows) and the piece's replacement source rectangle; nothing
    // when there is no context, the engine refuses, or the copy would not fit the group's corrected
    // picture or be larger than the printer prints (FitsCorrectedPicture): the piece is then drawn
    // uncorrected. The copy is made in the group's buffer, which keeps its capacity; with the
    // `band` it is drawn in (the page's coordinates), a piece the band cut leaves room for a whole
    // band of it, so that the next band's piece is copied without allocating.
    JcCorrectedCopy ApplyCorrectionRows(JcCorrectionImage* image, const JcCorrectionImage::Geometry& drawn,
                                        const RecordRect* band = nullptr);
    // Places the members in the pixel space of the whole picture (two values per object of the
    // chain, by chain index) and the extent that overlapping pieces give; 1 or 0.
    std::int32_t PlacePieces(std::vector<std::int32_t>& positions, JcPoint* extent);
    // Returns the cached rows and closes the context (the page's release).
    void Release();

    AcEngine* m_pEngine = nullptr;
    AcContext* m_pContext = nullptr;
    std::uint32_t m_nImages = 0;
    RecordRect m_rcGroup;
    JcCorrectionImage* m_pFirstImage = nullptr;
    std::uint16_t m_nBitsPerPixel = 0;
    std::uint16_t m_nPixelCoding = 0;
    std::uint32_t m_nResolution = 0;
    std::uint32_t m_dwFlags = 0;
    std::int32_t m_nGroup = 0;
    std::uint32_t m_dwState = 0;
    JcPoint m_szAnalysis, m_szPage, m_szOutput, m_ptOrigin;
    std::uint32_t m_dwArrangement = 0;
    CRedEye* m_pRedEye = nullptr;

private:
    void ReleasePieces();
    void GiveUp();
    void RedEyeRemoval(const CorrectionGroupInfo& info, CRedEye* redEye, std::int32_t traceLevel, JcTraceFn trace);
    std::int32_t Format() const { return (m_dwFlags & kGroupFormat6) ? 1 : 2; }
    const JcCorrectionEngine* m_calls;
    std::vector<std::uint8_t> m_copy;   // the last corrected copy
};

class CCorrectionSet {
public:
    explicit CCorrectionSet(const JcCorrectionEngine* engine = &JcLinkedEngine()) : m_calls(engine) {}
    ~CCorrectionSet();   // the page's release: engine, every group's rows and context
    CCorrectionSet(const CCorrectionSet&) = delete;
    CCorrectionSet& operator=(const CCorrectionSet&) = delete;

    // The engine's parameters of a job's correction settings (level word, mode, type, kind,
    // options; strict mode corrects nothing but the sizes).
    static AcParams Params(std::int16_t level, std::int16_t mode, std::int32_t type, std::int32_t kind,
                           std::uint16_t options, bool strict);
    // dpi, level (bit 15 a flag), mode, type, kind, options; flags bit 0 preview, bit 1 strict.
    CCorrectionSet* Init(std::uint16_t dpi, std::int16_t level, std::int16_t mode, std::int32_t type, std::int32_t kind,
                         std::uint16_t options, std::int32_t flags, const AcParamData* paramSource);
    // Pixel formats 0-3 and, in strict mode, pieces drawn with another operation than a plain copy
    // are not corrected.
    std::int32_t IsEligible(const JcCorrectionImage& image) const;
    // Chains an eligible image object (its geometry taken now).
    void Append(JcCorrectionImage* image);
    // Forms the groups and runs each; 1, or 0 when a group cannot be made. `result`: 1 when the
    // last group had a clean arrangement, 0 when it ran with the no-auto flag.
    std::int32_t Run(CRedEye* redEye, std::int32_t* result, std::int32_t traceLevel, JcTraceFn trace = nullptr);

    // The resolution class (16.16 dots per inch) of a resolution in the same form.
    static std::uint32_t ResolutionClass(std::uint32_t fixedDpi);

    AcEngine* m_pEngine = nullptr;
    std::uint32_t m_nImages = 0;
    std::uint32_t m_nGroupCapacity = 0;
    RecordRect m_rcGroup;
    JcCorrectionImage* m_pFirstImage = nullptr;
    JcCorrectionImage* m_pLastImage = nullptr;
    std::uint32_t m_nResolution = 0;
    std::uint32_t m_dwFlags = 0;
    std::vector<std::unique_ptr<CCorrectionGroup>> m_ppGroups;
    AcParams m_params{};

private:
    std::int32_t RunOneImageGroups(CorrectionGroupInfo info, std::int32_t traceLevel, JcTraceFn trace);
    const JcCorrectionEngine* m_calls;
};

}  // namespace kv::jobcontrol
