// CImageRecord: the record object of image records (0x41 16-bit, 0x42 32-bit). It reads its
// source and mask parts into image data (CImageData), classifies the source's colours when
// prepared, and draws the source clipped to the page and the poster tile: the placement
// (source and destination rectangles) reaches the output in a copy of the record's fixed part
// (header and source rectangle, on the stack), the picture's block in place, so the recorded
// page stays as it was and a band's draw allocates nothing. Plain C++.
#pragma once

#include <cstdint>
#include <memory>

#include "driver/gd/jobcontrol/Correction.h"
#include "driver/gd/jobcontrol/ImageData.h"
#include "driver/gd/jobcontrol/RecordObjects.h"

namespace kv::jobcontrol {

// Eight values: source x, y, destination x, y, source width, height, destination width, height.
struct JcPlacement {
    std::int32_t sx = 0, sy = 0, dx = 0, dy = 0, sw = 0, sh = 0, dw = 0, dh = 0;
    bool operator==(const JcPlacement& o) const
    {
        return sx == o.sx && sy == o.sy && dx == o.dx && dy == o.dy && sw == o.sw && sh == o.sh && dw == o.dw && dh == o.dh;
    }
};
// Source pixels per destination pixel x 50000 (0 for an empty destination extent).
struct JcScale {
    std::uint32_t x = 0, y = 0;
};
JcScale JcPlacementScale(const JcPlacement& p);

// What the clip of a placement reads of the job and the page.
struct JcClipFrame {
    bool poster = false;
    bool noCut = false;                   // the job's settings switch cutting off
    JcPoint cellOrigin, sheetOffset;
    std::uint32_t tiles = 1, tile = 0;
    std::int32_t drawableWidth = 0, drawableHeight = 0, pageWidth = 0, pageHeight = 0;
    bool sheetSetting10 = false, setting1000 = false;
};
// The clip of a placement against the page and the poster tile: true when something is left to
// draw (the placement changed), or when nothing needs cutting; false: not drawn.
bool JcClipPlacement(JcPlacement* p, JcScale s, const JcClipFrame& frame, std::uint16_t coding, bool hasSource);

// The cut of a placement to the band (minimum extent `c`): the source window of the band within
// the picture, the previous band's window (left, top, right, bottom relative to the source
// origin) carried in `window`; the full source size limits it. False (the placement restored,
// the picture drawn uncut) when the cut does not keep the scale.
struct JcBandFrame {
    RecordRect band;
    JcPoint sheetOffset;
    std::uint32_t rotation = 1;
    bool noCut = false;
};
bool JcCutToBand(JcPlacement* p, std::int32_t c, const JcBandFrame& frame, RecordRect* window);

// The object chains itself into the page's correction set when prepared (an eligible picture)
// and, once its group has run, draws the group's corrected copy of its piece.
class CImageRecord : public CRecord, public JcCorrectionImage {
public:
    CImageRecord(JcRecordContext* context, CRecordStore** slot, std::uint64_t offset, std::uint32_t length, bool scan);

    std::int32_t Prepare() override;
    std::int32_t Draw(JcDrawEntries& out) override;
    // Makes the object free for a new correction set (group number 0, its data's correction
    // flags cleared).
    void ResetCorrection();

    // JcCorrectionImage.
    bool PieceGeometry(Geometry* g) const override;
    bool PiecePixels(Pixels* px) override;
    bool RedEyeDone() const override;
    void SetRedEyeDone() override;

    const CImageData* Source() const { return m_source.get(); }
    const CImageData* MaskImage() const { return m_mask.get(); }
    // The placement as the record holds it; false without a source rectangle.
    bool RecordPlacement(JcPlacement* p) const;
    // Source extent, (0, 0) without source.
    JcPoint SourceExtent() const;
    // The source block's identity (0 without a source block).
    std::uint32_t SourceIdentity() const;

private:
    std::unique_ptr<CImageData> ReadPart(std::uint64_t at, std::uint32_t length);

    std::unique_ptr<CImageData> m_source, m_mask;
    RecordRect m_window;   // the source window of the previous band
    std::uint32_t m_sourceRectAt = 0, m_maskOriginAt = 0;
    bool m_wide = false;
};

}  // namespace kv::jobcontrol
