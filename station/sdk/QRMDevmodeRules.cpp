/*
 * Reads raw DEVMODE bytes through a bounded view and builds three results on it. The view's number
 * and text readers go through Covers, and so through Length, which makes a short block read as
 * zeros or shorter text instead of past its end. The comparison, the log numbers and the page
 * time-out are free functions that keep no state, so they can be called in any order.
 */
#include "station/sdk/QRMDevmodeRules.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace qrmdevmode {

// Adds the two 16-bit sizes as size_t, so 65535 + 65535 does not wrap. A block under 72 bytes
// cannot hold both size fields and declares 0, which makes Covers refuse its fields.
size_t DevmodeView::Declared() const
{
    if (!Valid()) return 0;
    uint16_t size = 0, extra = 0;
    std::memcpy(&size, m_data + kSize, 2);
    std::memcpy(&extra, m_data + kDriverExtra, 2);
    return static_cast<size_t>(size) + extra;
}

size_t DevmodeView::Length() const { return std::min(Declared(), m_available); }

uint16_t DevmodeView::U16(size_t offset) const
{
    if (!Covers(offset, 2)) return 0;
    uint16_t v;
    std::memcpy(&v, m_data + offset, 2);
    return v;
}

uint32_t DevmodeView::U32(size_t offset) const
{
    if (!Covers(offset, 4)) return 0;
    uint32_t v;
    std::memcpy(&v, m_data + offset, 4);
    return v;
}

std::u16string DevmodeView::Text(size_t offset, size_t bytes) const
{
    std::u16string out;
    // Stops at the first zero, at the end of the field or at the end of the DEVMODE, so a 64-byte
    // name without a terminator gives at most 32 characters.
    for (size_t i = 0; i + 2 <= bytes && Covers(offset + i, 2); i += 2) {
        const char16_t c = static_cast<char16_t>(U16(offset + i));
        if (c == 0) break;
        out += c;
    }
    return out;
}

namespace {
struct Field {
    size_t offset;
    size_t size;
};
// The fields a page may change: the names, paper size and length, and the driver's fields that
// follow the paper length.
constexpr Field kPageFields[] = {{kDeviceName, 64}, {kFormName, 64}, {kPaperSize, 2}, {kPaperLength, 2},
                                 {292, 4}, {322, 2}, {324, 2}, {456, 4}, {768, 4}, {772, 4}, {776, 2}, {778, 2},
                                 {792, 8}, {800, 8}, {808, 8}, {848, 8}, {892, 2}};
}  // namespace

// The early tests stop at the first mismatch. After them r is copied, n's page fields are laid
// over the copy, and whatever still differs from n is a difference that counts.
bool IsSameWithoutPaperLength(const DevmodeView& n, const DevmodeView& r, std::vector<Difference>* differences)
{
    auto note = [&](Difference d) {
        if (differences) differences->push_back(d);
        return false;
    };
    if (!n.Valid() || !r.Valid()) return note({Difference::NoDevmode});
    // Names are compared as text here, and their bytes are exempt later, so leftovers behind the
    // terminator do not keep two pages apart.
    if (n.Text(kDeviceName, 64) != r.Text(kDeviceName, 64)) return note({Difference::DeviceName});
    if (n.Text(kFormName, 64) != r.Text(kFormName, 64)) return note({Difference::FormName});
    if (n.U16(kSize) != r.U16(kSize)) return note({Difference::Size, kSize, r.U16(kSize), n.U16(kSize)});
    if (n.Declared() != r.Declared()) return note({Difference::DriverExtra, kDriverExtra, r.U16(kDriverExtra), n.U16(kDriverExtra)});
    // Both declare the same length; a copy shorter than it declares is compared as far as both go.
    if (!n.Covers(kPrivateVersion, 2) || n.U16(kPrivateVersion) != 0x1000)
        return note({Difference::Version, kPrivateVersion, 0, n.U16(kPrivateVersion)});
    const size_t length = std::min(n.Length(), r.Length());
    std::vector<uint8_t> copy(r.Data(), r.Data() + length);
    for (const Field& f : kPageFields) {
        // A field that crosses the common end is not copied: with length 850 the field at 848 (8
        // bytes) is skipped, and bytes 848 and 849 must match as they are.
        if (f.offset + f.size <= length) std::memcpy(&copy[f.offset], n.Data() + f.offset, f.size);
    }
    // Equal declared sizes can still give unequal lengths when one copy was cut short.
    bool same = n.Length() == r.Length();
    if (!same) note({Difference::DriverExtra, kDriverExtra, static_cast<unsigned>(r.Length()), static_cast<unsigned>(n.Length())});
    for (size_t i = 0; i < length; ++i) {
        if (copy[i] != n.Data()[i]) {
            same = false;
            note({Difference::Byte, i, copy[i], n.Data()[i]});
        }
    }
    return same;
}

std::vector<long long> LogFields(const DevmodeView& d)
{
    std::vector<long long> v;
    v.push_back(d.U16(kSpecVersion));
    v.push_back(d.U16(kDriverVersion));
    v.push_back(d.U16(kSize));
    v.push_back(d.U16(kDriverExtra));
    v.push_back(d.U32(kFields));
    v.push_back(d.S16(kOrientation));
    v.push_back(d.S16(kPaperSize));
    v.push_back(d.S16(kPaperLength));
    v.push_back(d.S16(kPaperWidth));
    v.push_back(d.S16(kCopies));
    v.push_back(d.S16(kDefaultSource));
    v.push_back(d.S16(kCollate));
    v.push_back(d.U32(kICMMethod));
    v.push_back(d.U32(kICMIntent));
    v.push_back(d.U32(kMediaType));
    v.push_back(d.U32(kDitherType));
    static const size_t privateFields[] = {330, 334, 344, 346, 372, 374, 376, 378, 380, 382, 476, 478};
    for (size_t offset : privateFields) {
        // These four log 0xFFFF as 65535; the other private fields log it as -1.
        const bool unsignedField = offset == 344 || offset == 346 || offset == 476 || offset == 478;
        if (!d.Covers(offset, 2)) {
            v.push_back(kAbsent);
        } else {
            v.push_back(unsignedField ? static_cast<long long>(d.U16(offset)) : static_cast<long long>(d.S16(offset)));
        }
    }
    return v;
}

PageTimeout CalcPageTimeout(const DevmodeView& inner, int32_t coefficient1, int32_t coefficient2)
{
    PageTimeout t;
    t.widthMm = inner.S16(kPaperWidth) / 10;
    t.lengthMm = inner.S16(kPaperLength) / 10;
    const int16_t quality = inner.S16(kQualityClass);
    t.quality = quality == 1 ? 6 : (quality == 2 ? 12 : 5);
    // Widened before multiplying and divided last to keep precision: class 1, 210 x 297 mm,
    // coefficients 10 and 5000 give 374220 x 10 / 1000 + 5000 = 8742 ms.
    long long ms = static_cast<long long>(t.quality) * t.widthMm * t.lengthMm * coefficient1 / 1000 + coefficient2;
    t.timeoutMs = static_cast<int32_t>(std::clamp<long long>(ms, 0, INT32_MAX));
    return t;
}

}  // namespace qrmdevmode
