// The sheet passes of a page (CJobPage::DrawPasses and its family) and the record memory they
// build their records in.
#include "driver/gd/jobcontrol/SheetPasses.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

#include "driver/gd/jobcontrol/JobPage.h"
#include "driver/gd/jobcontrol/KeptPicture.h"
#include "driver/gd/jobcontrol/Placement.h"
#include "driver/gd/jobcontrol/RecordStore.h"
#include "driver/gd/jobcontrol/DateStamp.h"
#include "driver/gd/jobcontrol/Stamps.h"

namespace kv::jobcontrol {

namespace {

constexpr std::uint16_t kLayoutFit = 0x1, kLayoutGap = 0x4, kLayoutSeveralPages = 0x8, kLayoutWatermarkOnce = 0x200,
                        kLayoutMirror = 0x2000;
constexpr std::uint32_t kOutputCutReserve = 0x4000, kOutputCutSide = 0x800000, kOutputSide24 = 0x1000000,
                        kOutputSide26 = 0x4000000;
constexpr std::uint32_t kStampCutSide = 0x200000;
// Colours are 0x00BBGGRR, so red is the low byte and blue the third.
constexpr std::uint32_t kWhite = 0xFFFFFF, kBlack = 0, kRed = 0xFF, kBlue = 0xFF0000;
constexpr std::int32_t kClipWithinTarget = 0, kClipAsGiven = 1;

std::int32_t I(std::uint32_t v) { return static_cast<std::int32_t>(v); }
std::int16_t S16(std::int32_t v) { return static_cast<std::int16_t>(v); }

// The largest k with k * k <= tiles, that is the tiles along one side of a square poster: 4 gives
// 2, 9 gives 3, and 0 or 1 gives 1.
std::uint32_t TileSide(std::uint32_t tiles)
{
    std::uint32_t k = 1;
    while ((k + 1) * (k + 1) <= tiles) ++k;
    return k;
}

// Restores a page's target rectangle (and sheet offset) when the scope ends.
struct TargetKeeper {
    // Must stay the first member: members are initialised in declaration order, and the two copies
    // below read the page through it.
    CJobPage& page;
    RecordRect target = page.m_rcTarget;
    JcPoint offset = page.m_ptSheetOffset;
    ~TargetKeeper()
    {
        page.m_rcTarget = target;
        page.m_ptSheetOffset = offset;
    }
};

}  // namespace

// The zeroed header makes the buffer a block that CRecordStore can read in memory mode, where
// offset 0 lies just behind kPageHeaderSize bytes.
JcPassRecords::JcPassRecords() { m_own.assign(kPageHeaderSize, 0); }

JcPassRecords::JcPassRecords(JcPassMemory& memory)
{
    // Buffers are handed out like a stack, because passes nest: DrawPasses holds its records while
    // the methods it calls build theirs. When all kDepth buffers are taken, m_memory stays unset
    // here, and the destructor then leaves the count alone.
    if (memory.m_inUse < JcPassMemory::kDepth) {
        m_memory = &memory;
        m_bytes = &memory.m_buffers[memory.m_inUse++];
        // Room for the largest pass (the overlap marks), so that a band whose passes
        // differ from the first band's builds them in place too.
        if (m_bytes->capacity() < JcPassMemory::kPassRoom) m_bytes->reserve(JcPassMemory::kPassRoom);
    }
    m_bytes->assign(kPageHeaderSize, 0);
}

JcPassRecords::~JcPassRecords()
{
    if (m_memory != nullptr) --m_memory->m_inUse;   // objects of one memory end in the reverse order
}

JcPassRecords::View JcPassRecords::Bytes() const
{
    // The view leaves out the header and points into the buffer, so it is good only until another
    // record is added or Execute runs.
    return View{m_bytes->data() + kPageHeaderSize, m_bytes->size() - kPageHeaderSize};
}

void JcPassRecords::U16(std::uint16_t v)
{
    U8(static_cast<std::uint8_t>(v));
    U8(static_cast<std::uint8_t>(v >> 8));
}

void JcPassRecords::U32(std::uint32_t v)
{
    for (int i = 0; i < 4; ++i) U8(static_cast<std::uint8_t>(v >> (8 * i)));
}

// Stored as red, green, blue, 0, so kBlue (0xFF0000) becomes the bytes 00 00 FF 00. The top byte
// of the value is dropped, unlike in U32.
void JcPassRecords::Colour(std::uint32_t c)
{
    U8(static_cast<std::uint8_t>(c));
    U8(static_cast<std::uint8_t>(c >> 8));
    U8(static_cast<std::uint8_t>(c >> 16));
    U8(0);
}

JcPassRecords& JcPassRecords::Mix()
{
    for (std::uint8_t b : {static_cast<std::uint8_t>(kRecMix), std::uint8_t{0}, std::uint8_t{13}, std::uint8_t{13}}) U8(b);
    return *this;
}

JcPassRecords& JcPassRecords::SolidBrush(std::uint32_t colour)
{
    for (std::uint8_t b : {static_cast<std::uint8_t>(kRecBrush), std::uint8_t{0}, std::uint8_t{0}, std::uint8_t{0}}) U8(b);
    Colour(colour);
    U32(0);
    return *this;
}

// Dashes are written only when the low four bits of the style are 7, as in 0x07 and 0x87; for
// other styles they are ignored. The record takes 16 bytes without them, and 28 with two dashes (a
// count and two values of 4 bytes each).
JcPassRecords& JcPassRecords::Pen(std::uint8_t style, std::uint8_t next, std::uint16_t width, std::uint32_t first,
                                  std::uint32_t second, std::initializer_list<std::uint32_t> dashes)
{
    for (std::uint8_t b : {static_cast<std::uint8_t>(kRecPen), std::uint8_t{0}, style, next}) U8(b);
    U16(0);
    U16(width);
    Colour(first);
    Colour(second);
    if ((style & 0x0F) == 7) {
        U32(static_cast<std::uint32_t>(dashes.size()));
        for (std::uint32_t d : dashes) U32(d);
    }
    return *this;
}

JcPassRecords& JcPassRecords::PathBegin()
{
    for (std::uint8_t b : {static_cast<std::uint8_t>(kRecPathBegin), std::uint8_t{0x80}, std::uint8_t{0}, std::uint8_t{0}}) U8(b);
    return *this;
}

JcPassRecords& JcPassRecords::PathEnd(std::uint8_t flags)
{
    for (std::uint8_t b : {static_cast<std::uint8_t>(kRecPathEnd), flags, std::uint8_t{0}, std::uint8_t{0}}) U8(b);
    return *this;
}

// The numbers are x, y pairs and the stored count is of points, so eight numbers give 4. Without
// kRecFlag32 each coordinate keeps only its low 16 bits, and the record is then 8 + 16 = 24 bytes
// for those four points instead of 40.
JcPassRecords& JcPassRecords::Segment(std::uint8_t flags, std::uint16_t kind, std::initializer_list<std::int32_t> xy)
{
    U8(kRecPathSegment);
    U8(flags);
    U16(kind);
    U32(static_cast<std::uint32_t>(xy.size() / 2));
    for (std::int32_t v : xy) {
        if (flags & kRecFlag32) U32(static_cast<std::uint32_t>(v));
        else U16(static_cast<std::uint16_t>(v));
    }
    return *this;
}

JcPassRecords& JcPassRecords::Clip(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom)
{
    for (std::uint8_t b : {static_cast<std::uint8_t>(kRecClipArea), std::uint8_t{0x81}, std::uint8_t{0}, std::uint8_t{0}}) U8(b);
    for (std::int32_t v : {left, top, right, bottom}) U32(static_cast<std::uint32_t>(v));
    return *this;
}

// Reads the built records back through the same dispatcher as a recorded page and draws them in
// order. A record whose draw fails is left out of the count, but those after it are still drawn.
std::uint32_t JcPassRecords::Execute(JcRecordContext* context, JcDrawEntries& out, std::int32_t clipArgument)
{
    std::vector<std::uint8_t>& block = *m_bytes;
    // The memory is empty again when the records have been drawn (or could not be).
    struct Emptied {
        // Declared before the store and the room, so its destructor runs after theirs and no
        // object is left reading cleared bytes. The emptying lets one builder serve several passes
        // in turn, as in DrawPasses.
        std::vector<std::uint8_t>& block;
        ~Emptied() { block.assign(kPageHeaderSize, 0); }
    } emptied{block};
    JcJobWords* words = context != nullptr ? context->words : nullptr;
    if (words == nullptr) return 0;
    const std::size_t size = block.size() - kPageHeaderSize;
    CRecordStore store(words, nullptr);
    store.SetMemory(block.data(), static_cast<std::uint32_t>(size));
    CRecordStore* slot = &store;
    JcRecordRoom room;   // ends before the store its objects read
    std::uint32_t drawn = 0;
    std::uint64_t offset = 0;
    while (offset < size) {
        CRecord* record = CreateRecordIn(room, context, &slot, offset);
        std::unique_ptr<CRecord> made;   // a kind the room does not take
        if (record == nullptr) record = (made = CreateRecord(context, &slot, offset)).get();
        // A length of 0 would never move the offset on, so it ends the loop just as a record that
        // cannot be made does.
        if (record == nullptr || record->Length() == 0) break;
        const bool clip = block[kPageHeaderSize + offset] == kRecClipArea;
        if ((clip ? record->ClipWithArgument(out, clipArgument) : record->Draw(out)) == 1) ++drawn;
        offset += record->Length();
    }
    return drawn;
}

// ---- The stamp ----

std::int32_t CJobPage::DrawStamp(JcDrawEntries& out)
{
    CJobCon& job = *m_pJob;
    if (OpenStore() == 0 || m_ppStore == nullptr || *m_ppStore == nullptr || (*m_ppStore)->Header() == nullptr) return 0;
    const std::uint8_t* header = (*m_ppStore)->Header();
    const JcStampPresence presence = JcReadStampPresence(header);
    // This return comes before the once-only handling at the end, so a page without a scaled stamp
    // does not use up the watermark.
    if (!presence.scaled) return 1;
    std::int32_t result = 1;
    if (!presence.suppressed) {
        // The picture is made of the description, the page's size and kind and the picture files:
        // built on the first band that draws it, kept in the job and drawn whole band after band
        // while those stay the same.
        const JCJobBlock& b = job.m_block;
        const bool roll = b.m_wMediaMode == 3;
        // The size is the sum of the parts copied below, in the same order and without padding.
        // Anything further that comes to change the picture must be added to both, or a kept
        // picture would be drawn where a new one is needed.
        std::array<std::uint8_t, kStampDescriptionSize + 2 * sizeof(std::uint32_t) + 1 + sizeof(void*)> key{};
        std::uint8_t* k = key.data();
        std::memcpy(k, header + kHeaderStamp, kStampDescriptionSize);
        k += kStampDescriptionSize;
        for (std::uint32_t v : {b.m_nPageWidth, b.m_nPageHeight}) {
            std::memcpy(k, &v, sizeof v);
            k += sizeof v;
        }
        *k++ = roll ? 1 : 0;
        const JcStampFiles* files = job.m_pStampFiles;
        std::memcpy(k, &files, sizeof files);
        JcKeptPicture& picture = job.m_stampPicture;
        if (!picture.Holds(&job.m_recordState, key.data(), key.size())) {
            const JcStampDescription d = JcReadStampDescription(header);
            const bool resource = (d.flags & kStampResource) != 0;
            std::optional<std::vector<std::uint8_t>> file;
            if (job.m_pStampFiles != nullptr)
                file = resource ? job.m_pStampFiles->Resource(d.resource) : job.m_pStampFiles->Read(d.path);
            std::optional<std::vector<std::uint8_t>> record;
            if (file) record = JcStampRecord(file->data(), file->size(), resource, d, b.m_nPageWidth, b.m_nPageHeight, roll);
            if (!record) {
                picture.Clear();   // tried again on the next band
                if (!resource) job.m_words.m_dwErrorFlags |= kErrorOpenSegment;   // an unreadable picture file
                return 0;
            }
            picture.Build(&job.m_recordState, key.data(), key.size(), record->data(), record->size());
        }
        result = picture.Draw(out);
    }
    // DrawPasses tests kRunWatermark before it calls here, so clearing it makes later calls skip
    // the watermark while it stays clear. A stamp that could not be built has already returned 0
    // and leaves the flag set; a suppressed one clears it.
    if (job.m_block.m_wLayoutFlags & kLayoutWatermarkOnce) job.m_words.m_dwRunFlags &= ~kRunWatermark;
    return result;
}

// ---- The date stamp ----

JcPoint CJobPage::GetDateShift()
{
    const CJobCon& job = *m_pJob;
    const JCJobBlock& b = job.m_block;
    if (b.m_wLayoutKind == 2) return {};
    if (!(b.m_wLayoutFlags & kLayoutGap)) return {0, b.m_wShiftY};
    JcPoint fs;
    GetFeedShift(&fs);
    // The side of the cutter reserve, worked out as in BlankCutterReserve, and the two must agree:
    // 0 is the left or top edge, 1 the right or bottom. Each side bit flips it, so both together
    // cancel out.
    int c = ((job.m_dwStampFlags & kStampCutSide) || (b.m_dwOutputFlags & kOutputCutSide)) ? 0 : 1;
    if (b.m_dwOutputFlags & kOutputSide24) c ^= 1;
    if (b.m_dwOutputFlags & kOutputSide26) c ^= 1;
    const std::int32_t R = b.m_nCutReserve;
    const bool mirror = (b.m_wLayoutFlags & kLayoutMirror) != 0, preview = job.m_words.Preview(),
               portrait = b.m_wOrientation != 2;
    // The reserve R acts on x only in landscape and on y only in portrait, the axis its strip
    // takes room on. With R = 100 in landscape, unmirrored and c = 1, a feed shift x of 20 gives
    // -100 and one of -20 gives -120; mirrored with c = 0, 20 gives 120. In portrait with c = 0, a
    // y of 30 gives 130 and one of -30 gives 100. A preview leaves R out.
    std::int32_t x = fs.x, y = fs.y;
    if (x < 0) {
        if (mirror) {
            x = 0;
            if (c == 0 && !preview && !portrait) x = R;
        } else if (c == 1 && !preview && !portrait) {
            x -= R;
        }
    } else if (preview) {
        x = mirror ? 0 : -x;
    } else if (!mirror) {
        x = 0;
        if (c == 1 && !portrait) x = -R;
    } else if (c == 0 && !portrait) {
        x += R;
    }
    if (y < 0) {
        y = 0;
        if (c == 0 && !preview && portrait) y = R;
    } else if (preview) {
        y = 0;
    } else if (c == 0 && portrait) {
        y += R;
    }
    return {x, y};
}

// Leaves m_rcTarget changed, so the caller has to restore it, as DrawDateStamp does with its
// TargetKeeper. For poster kinds -4 to -1 the area is moved to the tile's place: cell origin x
// 1000, sheet offset x 200 and print width 3000 give 800 to 3800.
void CJobPage::SetDateStampArea(JcDrawEntries& out)
{
    const JCJobBlock& b = m_pJob->m_block;
    const std::int32_t W0 = I(b.m_nPrintWidth), H0 = I(b.m_nPrintHeight);
    RecordRect r{0, 0, W0, H0};
    if (b.m_wPosterKind >= -4 && b.m_wPosterKind <= -1) {
        const JcPoint o = m_ptCellOrigin, s = m_ptSheetOffset;
        r = {o.x - s.x, o.y - s.y, W0 + o.x - s.x, H0 + o.y - s.y};
    }
    m_rcTarget = r;
    JcPassRecords(m_pJob->m_passMemory).Clip(r.left, r.top, r.right, r.bottom).Execute(&m_pJob->m_recordState, out, kClipAsGiven);
}

std::int32_t CJobPage::DrawDateStamp(JcDrawEntries& out)
{
    CJobCon& job = *m_pJob;
    if (job.m_pDateStamp == nullptr) return 0;
    const JCJobBlock& b = job.m_block;
    const bool poster = (job.m_words.m_dwRunFlags & kRunPoster) != 0;
    const JcPoint p = poster ? JcPoint{m_ptCellOrigin.x - m_ptSheetOffset.x, m_ptCellOrigin.y - m_ptSheetOffset.y}
                             : m_ptSheetOffset;
    const JcPoint s = GetDateShift();
    const RecordRect area{0, 0, I(b.m_nPrintWidth), I(b.m_nPrintHeight)};
    const std::vector<std::uint8_t>* record =
        job.m_pDateStamp->BuildRecord(b.m_stSubmitted, p, s, area, b.m_wResX, (b.m_wLayoutFlags & kLayoutMirror) != 0, poster);
    if (record == nullptr) {
        job.m_words.m_dwErrorFlags |= kErrorMapping;   // error bit 0x1: the page goes without it
        return 1;
    }
    // Has to be taken before SetDateStampArea overwrites the target; it puts the old one back on
    // return.
    TargetKeeper keep{*this};
    SetDateStampArea(out);
    // The record's picture, kept in the job while the record stays the same (a page's position).
    JcKeptPicture& picture = job.m_datePicture;
    // The record's bytes are both the key and the content, so any change in them, such as a new
    // position, builds the picture again.
    if (!picture.Holds(&job.m_recordState, record->data(), record->size()))
        picture.Build(&job.m_recordState, record->data(), record->size(), record->data(), record->size());
    picture.Draw(out);
    return 1;
}

// ---- The passes ----

std::int32_t CJobPage::DrawPasses(JcDrawEntries& out)
{
    CJobCon& job = *m_pJob;
    const JCJobBlock& b = job.m_block;
    // A copy taken at the start: DrawStamp may clear kRunWatermark on the way, and the tests below
    // still see the flags this call began with.
    const std::uint32_t run = job.m_words.m_dwRunFlags;
    const std::int32_t W0 = I(b.m_nPrintWidth), H0 = I(b.m_nPrintHeight);
    JcRecordContext* context = &job.m_recordState;
    const RecordRect T = m_rcTarget;
    JcPassRecords records(m_pJob->m_passMemory);
    // The watermark over the page.
    if ((run & kRunWatermark) && !(run & kRunWatermarkUnder)) {
        // With a target right edge of 100 and frames whose source ends at 80, the area ends at 80,
        // or at 81 when there is no cutter reserve. The target is widened with it, since a clip
        // that is intersected with the target would lose the extra pixel again.
        RecordRect r{0, 0, T.right, T.bottom};
        if (run & kRunFrames) r.right = std::min(r.right, m_rcSource.right), r.bottom = std::min(r.bottom, m_rcSource.bottom);
        if (!(b.m_dwOutputFlags & kOutputCutReserve)) {
            ++r.right, ++r.bottom;
            m_rcTarget = {0, 0, r.right, r.bottom};
        }
        records.Clip(r.left, r.top, r.right, r.bottom).Execute(context, out);
        DrawStamp(out);
        m_rcTarget = T;
    }
    if ((b.m_wLayoutFlags & kLayoutFit) && (b.m_wLayoutFlags & (kLayoutSeveralPages | kLayoutGap))) {
        m_rcTarget = {0, 0, W0, H0};
        records.Clip(0, 0, W0, H0).Execute(context, out);
        // Must come before BlankRollMargin, which takes the page's extent from m_rcTarget; with
        // the whole sheet still set there it would blank the wrong area.
        m_rcTarget = T;
        BlankRollMargin(out);
    }
    // The sheet area, then one decoration.
    const bool frames = (run & kRunFrames) != 0, marks = (job.m_dwStampFlags & kStampPosterMarks) != 0,
               guides = (run & kRunPosterGuides) != 0;
    const JcPoint o = m_ptCellOrigin, s = m_ptSheetOffset;
    // The branches only add the clip record. It is drawn by the Execute after them, when
    // m_rcTarget already holds the matching area. Frames win over marks, marks over guides and
    // guides over cut lines, so at most one decoration is drawn.
    if (frames) {
        records.Clip(0, 0, m_rcSource.right + 1, m_rcSource.bottom + 1);
        m_rcTarget = {m_rcSource.left, m_rcSource.top, m_rcSource.right + 1, m_rcSource.bottom + 1};
    } else if (guides || marks) {
        const RecordRect r{o.x - s.x, o.y - s.y, W0 - s.x + o.x, H0 - s.y + o.y};
        records.Clip(r.left, r.top, r.right, r.bottom);
        m_rcTarget = r;
    } else if (run & kRunCutLines) {
        records.Clip(0, 0, W0, H0);
    } else {
        records.Clip(0, 0, T.right + 1, T.bottom + 1);
    }
    records.Execute(context, out);
    if (frames) DrawPageFrame(out);
    else if (marks) DrawOverlapMarks(out);
    else if (guides) DrawCuttingGuides(out);
    else if (run & kRunCutLines) DrawSheetCutLines(out);
    // Only these branches changed the target. DrawSheetCutLines restores its own change, and the
    // date stamp and the later passes need the page's target back.
    if (frames || guides || marks) m_rcTarget = T;
    if (job.m_dwStampFlags & kStampDate) DrawDateStamp(out);
    DrawTargetMark(out);
    // Comes last so that its white strip covers whatever the earlier passes drew there.
    BlankCutterReserve(out);
    return 1;
}

void CJobPage::BlankRect(JcDrawEntries& out, std::int32_t left, std::int32_t top, std::int32_t right,
                         std::int32_t bottom)
{
    JcPassRecords(m_pJob->m_passMemory)
        .Mix()
        .SolidBrush(kWhite)
        .PathBegin()
        .Segment(0x80, 18, {right, top, left, top, left, bottom, right, bottom})
        .PathEnd(8)
        .Execute(&m_pJob->m_recordState, out);
}

std::int32_t CJobPage::BlankRollMargin(JcDrawEntries& out)
{
    const JCJobBlock& b = m_pJob->m_block;
    JcPoint fs;
    GetFeedShift(&fs);
    // X and Y are where the printed part ends, 8 pixels past the shifted print size. The six
    // points below outline the L-shaped rest of the page: with X = 2908, Y = 1958, w = 3200 and h
    // = 2100, a strip to the right from 2908 to 3200 and one below from 1958 to 2100.
    const std::int32_t X = I(b.m_nPrintWidth) - fs.x + 8, Y = I(b.m_nPrintHeight) - fs.y + 8;
    std::int32_t w = m_rcTarget.right, h = m_rcTarget.bottom;
    if (m_pJob->m_words.m_dwRunFlags & kRunFrames) w = m_rcSource.right - m_rcSource.left, h = m_rcSource.bottom - m_rcSource.top;
    JcRecordContext* context = &m_pJob->m_recordState;
    if (b.m_wLayoutFlags & kLayoutGap) JcPassRecords(m_pJob->m_passMemory).Clip(0, 0, X, Y).Execute(context, out, kClipAsGiven);
    JcPassRecords(m_pJob->m_passMemory)
        .Mix()
        .SolidBrush(kWhite)
        .PathBegin()
        .Segment(0x80, 18, {X, 0, w, 0, w, h, 0, h, 0, Y, X, Y})
        .PathEnd(8)
        .Execute(context, out);
    return 1;
}

// Relies on the clip DrawPasses has just set, which reaches one pixel past the source's right and
// bottom. With a source from 0 to 500 the right line lies at 500 and the clip ends at 501.
std::int32_t CJobPage::DrawPageFrame(JcDrawEntries& out)
{
    JcPassRecords(m_pJob->m_passMemory)
        .Mix()
        .Pen(0x00, 0x20, 1, kBlack, kBlack)
        .Segment(0x04, 6, {0, 0, m_rcSource.right - m_rcSource.left, m_rcSource.bottom - m_rcSource.top})
        .Execute(&m_pJob->m_recordState, out);
    return 1;
}

std::int32_t CJobPage::DrawCuttingGuides(JcDrawEntries& out)
{
    const CJobCon& job = *m_pJob;
    const JCJobBlock& b = job.m_block;
    const std::int32_t W0 = I(b.m_nPrintWidth), H0 = I(b.m_nPrintHeight);
    const std::int32_t c = std::max(To360(3, b.m_wResX), 1);
    // Half the line width, rounded up, used to keep the whole line on the tile. With c = 3, h is
    // 2: for a tile at 0 with width 3000 the lines lie at 1 and 2998, and a pen centred on them
    // covers 0 to 2 and 2997 to 2999.
    const std::int32_t h = static_cast<std::int32_t>((static_cast<std::uint32_t>(c) + 1) / 2);
    const JcPoint o = m_ptCellOrigin, s = m_ptSheetOffset;
    const std::int16_t a = S16(o.x - s.x), bb = S16(o.y - s.y);
    const std::int16_t L = S16(h + a - 1), T = S16(h + bb - 1), R = S16(W0 + a - h), B = S16(H0 + bb - h);
    const std::uint32_t tiles = job.m_nPosterTiles, d = m_nCellIndex;
    bool lastColumn, lastRow;
    // Two tiles have one neighbour each: side by side when the sheet is taller than wide, one
    // above the other when it is wider. Tile 1 is last both ways, and on a square sheet so is tile
    // 0. Otherwise the tiles form a square grid: of 9, index 5 is in column 2, the last, and in
    // row 1, which is not.
    if (tiles == 2) {
        lastColumn = d == 1 || !(W0 < H0);
        lastRow = d == 1 || !(W0 > H0);
    } else {
        const std::uint32_t k = TileSide(tiles);
        lastColumn = d % k == k - 1;
        lastRow = d / k == k - 1;
    }
    JcPassRecords records(m_pJob->m_passMemory);
    records.Mix().Pen(0x00, 0x20, static_cast<std::uint16_t>(c), kBlack, kBlack);
    // Lines are drawn only towards a neighbouring tile, so the poster's outer edges get none.
    if (o.x != 0) records.Segment(0x04, 18, {L, T, L, B});
    if (o.y != 0) records.Segment(0x04, 18, {L, T, R, T});
    if (!lastColumn) records.Segment(0x04, 18, {R, T, R, B});
    if (!lastRow) records.Segment(0x04, 18, {L, B, R, B});
    records.Execute(&m_pJob->m_recordState, out);
    return 1;
}

std::int32_t CJobPage::DrawOverlapMarks(JcDrawEntries& out)
{
    const CJobCon& job = *m_pJob;
    const JCJobBlock& b = job.m_block;
    const std::int32_t W0 = I(b.m_nPrintWidth), H0 = I(b.m_nPrintHeight);
    const std::int32_t u = S16(To360(100, b.m_wResX));
    const std::int32_t e = m_ptCellOrigin.x - m_ptSheetOffset.x, f = m_ptCellOrigin.y - m_ptSheetOffset.y;
    const std::int32_t s = 98 * u / 100;
    // White strips along the four edges, laid down before the marks so that the marks stand on
    // blank paper. With u = 100, a width of 3000 and e = 0, the left strip runs from 0 to 97 and
    // the right one from 2903 to 3000.
    BlankRect(out, e, f, e + s - 1, f + H0);
    BlankRect(out, e, f, e + W0, f + s - 1);
    BlankRect(out, e + W0 - s + 1, f, e + W0, f + H0);
    BlankRect(out, e, f + H0 - s + 1, e + W0, f + H0);
    // Hundredths of u: a mark is D long and B deep. The part from C to D is as long as the mark is
    // deep (142 - 58 = 84), so the crossed lines below fill a square at its far end.
    const std::int32_t B = 84 * u / 100, C = 58 * u / 100, D = 142 * u / 100, V = 100 * u / 100;
    // Each row holds the factors of the sheet's width and height, then the x and y offsets in
    // hundredths of u. The first four marks lie along the top and bottom edges, the last four
    // along the left and right. Row 1 with u = 100, e = 0 and a width of 3000 starts at 3000 - 240
    // = 2760, so its box ends at 2901, just before the right strip.
    static const std::int32_t kMarks[8][4] = {{0, 0, 98, 0},   {1, 0, -240, 0}, {0, 1, 98, -84}, {1, 1, -240, -84},
                                              {0, 0, 0, 98},   {0, 1, 0, -240}, {1, 0, -84, 98}, {1, 1, -84, -240}};
    const bool mono = b.m_wColor == 1;
    JcPassRecords records(m_pJob->m_passMemory);
    records.Mix().Pen(0x00, 0x20, 1, kBlack, kWhite);
    auto pen = [&](std::uint32_t colour) { records.Pen(0x00, 0x20, 1, colour, kWhite); };
    for (int i = 0; i < 8; ++i) {
        const std::int32_t K = e + kMarks[i][0] * W0 + kMarks[i][2] * u / 100;
        const std::int32_t J = f + kMarks[i][1] * H0 + kMarks[i][3] * u / 100;
        pen(kBlack);
        if (i < 4) {
            records.Segment(0x84, 6, {K, J, K + D - 1, J + B - 1});
            records.Segment(0x84, 18, {K + C, J, K + D, J + B});
            records.Segment(0x84, 18, {K + D, J, K + C, J + B});
        } else {
            records.Segment(0x84, 6, {K, J, K + B - 1, J + D - 1});
            records.Segment(0x84, 18, {K, J + C, K + B, J + D});
            records.Segment(0x84, 18, {K, J + D, K + B, J + C});
        }
        // The odd-numbered marks also get two lines across them, at C and at V. With m_wColor at 1
        // both are black instead of red and blue.
        if (i == 1 || i == 3) {
            pen(mono ? kBlack : kRed);
            records.Segment(0x84, 18, {K + C, J, K + C, J + B});
            pen(mono ? kBlack : kBlue);
            records.Segment(0x84, 18, {K + V, J, K + V, J + B});
        } else if (i == 5 || i == 7) {
            pen(mono ? kBlack : kRed);
            records.Segment(0x84, 18, {K, J + C, K + B, J + C});
            pen(mono ? kBlack : kBlue);
            records.Segment(0x84, 18, {K, J + V, K + B, J + V});
        }
    }
    records.Execute(&m_pJob->m_recordState, out);
    return 1;
}

std::int32_t CJobPage::DrawSheetCutLines(JcDrawEntries& out)
{
    const CJobCon& job = *m_pJob;
    const JCJobBlock& b = job.m_block;
    const std::int32_t W0 = I(b.m_nPrintWidth), H0 = I(b.m_nPrintHeight);
    // The cut lines are in coordinates of the whole sheet, so the offset is zeroed and the target
    // set to the full print area until return.
    TargetKeeper keep{*this};
    m_ptSheetOffset = {};
    m_rcTarget = {0, 0, W0, H0};
    const std::uint32_t dash = b.m_wResX <= 120 ? 20 : b.m_wResX <= 180 ? 15 : 12;
    const std::int32_t U = job.m_nUiMarginY;
    const bool landscape = b.m_wOrientation == 2;
    // In portrait both lines run across, at y = U and at the last row; in landscape both run down,
    // at x = U and at the last column.
    const std::int32_t lines[2][4] = {
        {landscape ? U : 0, landscape ? 0 : U, landscape ? U : W0 - 1, landscape ? H0 - 1 : U},
        {landscape ? W0 - 1 : 0, landscape ? 0 : H0 - 1, W0 - 1, H0 - 1}};
    JcPassRecords records(m_pJob->m_passMemory);
    records.Mix();
    for (const auto& l : lines) {
        // Each line is drawn twice over the same points, and the all-black pen comes second so
        // that it lies on top. Both styles end in 7, which is what makes Pen write the dash pair.
        records.Pen(0x87, 0, 1, kWhite, kBlack, {dash, dash}).PathBegin().Segment(0x87, 18, {l[0], l[1], l[2], l[3]}).PathEnd(4);
        records.Pen(0x07, 0, 1, kBlack, kBlack, {dash, dash}).PathBegin().Segment(0x87, 18, {l[0], l[1], l[2], l[3]}).PathEnd(4);
    }
    records.Execute(&m_pJob->m_recordState, out);
    return 1;
}

// Adds one closed path around the part of the sheet on one side of the centre, less that side's
// half of the circle; the caller sets the brush and runs Execute. Side 0 follows the arc from the
// circle's top to its bottom and returns around the left edge. Side 1 swaps the arc's start and
// end to take the other half.
void CJobPage::BlankBesideHalfCircle(JcPassRecords& records, JcPoint c, std::int32_t r, int side)
{
    if (r == 0) return;
    const JCJobBlock& b = m_pJob->m_block;
    const std::int32_t W0 = I(b.m_nPrintWidth), H0 = I(b.m_nPrintHeight);
    records.PathBegin();
    if (side == 0) {
        records.Segment(0x80, 3, {c.x - r, c.y - r, c.x + r, c.y + r, c.x, c.y - r, c.x, c.y + r});
        records.Segment(0x80, 18, {c.x, H0, 0, H0, 0, 0, c.x, 0});
    } else {
        records.Segment(0x80, 3, {c.x - r, c.y - r, c.x + r, c.y + r, c.x, c.y + r, c.x, c.y - r});
        records.Segment(0x80, 18, {c.x, 0, W0, 0, W0, H0, c.x, H0});
    }
    records.PathEnd(8);
}

void CJobPage::DrawCircle(JcPassRecords& records, JcPoint c, std::int32_t r)
{
    records.PathBegin().Segment(0x88, 7, {c.x - r, c.y - r, c.x + r, c.y + r}).PathEnd(8);
}

std::int32_t CJobPage::DrawTargetMark(JcDrawEntries& out)
{
    const CJobCon& job = *m_pJob;
    const JCJobBlock& b = job.m_block;
    std::uint32_t mark[5];
    std::memcpy(mark, job.m_targetMark, sizeof mark);
    const std::uint32_t outer = mark[0], inner = mark[1], enable = mark[4];
    if (enable == 0 || outer == 0 || inner == 0) return 1;
    std::int32_t origin[2];
    std::memcpy(origin, b.reserved2072, sizeof origin);
    const std::int32_t W0 = I(b.m_nPrintWidth), H0 = I(b.m_nPrintHeight);
    // Positions are in 360ths and are scaled by the resolution: 720 at 600 gives 1200. The 64-bit
    // product keeps large positions from overflowing before the division.
    std::int32_t x = static_cast<std::int32_t>((std::int64_t{I(mark[2])} - origin[0]) * b.m_wResX / 360);
    std::int32_t y = static_cast<std::int32_t>((std::int64_t{I(mark[3])} - origin[1]) * b.m_wResY / 360);
    const bool landscape = b.m_wOrientation == 2;
    // Turns the position into sheet coordinates. In plain landscape with a height of 2000, (300,
    // 500) becomes (500, 1700); x is kept aside because it is overwritten first. Mirrored
    // landscape only swaps the two, and mirrored portrait counts x from the right edge.
    if (b.m_wLayoutFlags & kLayoutMirror) {
        if (landscape) std::swap(x, y);
        else x = W0 - x;
    } else if (landscape) {
        const std::int32_t px = x;
        x = y;
        y = H0 - px;
    }
    // Both radii use the horizontal resolution, so the mark is a true circle in pixels even when
    // the vertical one differs.
    const std::int32_t ro = static_cast<std::int32_t>(std::uint64_t{b.m_wResX} * outer / 360);
    const std::int32_t ri = static_cast<std::int32_t>(std::uint64_t{b.m_wResX} * inner / 360);
    JcPassRecords records(m_pJob->m_passMemory);
    // One white brush serves all the paths that follow: the sheet outside the outer circle is
    // blanked in two halves, then the inner disc, so only the ring between the radii keeps its
    // picture.
    records.Mix().SolidBrush(kWhite).Clip(0, 0, W0, H0);
    BlankBesideHalfCircle(records, {x, y}, ro, 0);
    BlankBesideHalfCircle(records, {x, y}, ro, 1);
    DrawCircle(records, {x, y}, ri);
    records.Execute(&m_pJob->m_recordState, out);
    return 1;
}

std::int32_t CJobPage::BlankCutterReserve(JcDrawEntries& out)
{
    const CJobCon& job = *m_pJob;
    const JCJobBlock& b = job.m_block;
    if (!(b.m_dwOutputFlags & kOutputCutReserve) || job.m_words.Preview()) return 1;
    // The drawing entries have no flush operation: the strip follows what was drawn.
    const std::int32_t W0 = I(b.m_nPrintWidth), H0 = I(b.m_nPrintHeight), R = b.m_nCutReserve;
    int c = ((job.m_dwStampFlags & kStampCutSide) || (b.m_dwOutputFlags & kOutputCutSide)) ? 0 : 1;
    if (b.m_dwOutputFlags & kOutputSide24) c ^= 1;
    if (b.m_dwOutputFlags & kOutputSide26) c ^= 1;
    const bool landscape = b.m_wOrientation == 2;
    RecordRect s;
    // The strip is R deep on the side given by c: in portrait with c = 1, a height of 2000 and R =
    // 100, it covers y from 1900 to 2000.
    if (c == 0) s = landscape ? RecordRect{0, 0, R, H0} : RecordRect{0, 0, W0, R};
    else s = landscape ? RecordRect{W0 - R, 0, W0, H0} : RecordRect{0, H0 - R, W0, H0};
    JcRecordContext* context = &m_pJob->m_recordState;
    // The clip is taken as given, so a page target that ends short of the strip does not cut it
    // off.
    if (b.m_wLayoutFlags & kLayoutGap) JcPassRecords(m_pJob->m_passMemory).Clip(s.left, s.top, s.right, s.bottom).Execute(context, out, kClipAsGiven);
    JcPassRecords(m_pJob->m_passMemory)
        .Mix()
        .SolidBrush(kWhite)
        .PathBegin()
        .Segment(0x80, 18, {s.left, s.top, s.left, s.bottom, s.right, s.bottom, s.right, s.top})
        .PathEnd(8)
        .Execute(context, out);
    return 1;
}

}  // namespace kv::jobcontrol
