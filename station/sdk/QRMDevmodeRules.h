// The print pipeline's rules over DEVMODE bytes and page sizes, in plain C++ (tested natively
// and fuzzed): whether a page's DEVMODE may join a job's (they differ only in paper length and
// the driver fields that follow it), the fields the DEVMODE log line shows, and a page's share
// of the request time-out. A DEVMODE is read only as far as its dmSize + dmDriverExtra reach.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qrmdevmode {

// Public DEVMODEW offsets (bytes).
constexpr size_t kDeviceName = 0;     // 64 bytes
constexpr size_t kSpecVersion = 64;
constexpr size_t kDriverVersion = 66;
constexpr size_t kSize = 68;          // dmSize
constexpr size_t kDriverExtra = 70;   // dmDriverExtra
constexpr size_t kFields = 72;
constexpr size_t kOrientation = 76;
constexpr size_t kPaperSize = 78;
constexpr size_t kPaperLength = 80;
constexpr size_t kPaperWidth = 82;
constexpr size_t kCopies = 88;
constexpr size_t kDefaultSource = 90;
constexpr size_t kCollate = 100;
constexpr size_t kFormName = 102;     // 64 bytes
constexpr size_t kICMMethod = 192;
constexpr size_t kICMIntent = 196;
constexpr size_t kMediaType = 200;
constexpr size_t kDitherType = 204;
constexpr size_t kPublicSize = 220;
constexpr size_t kPrivateVersion = 220;
constexpr size_t kQualityClass = 330;

// A view of a DEVMODE's bytes: `available` is what the caller can read (a copy's length);
// Length() is dmSize + dmDriverExtra, capped at what is available.
class DevmodeView {
public:
    DevmodeView(const uint8_t* data, size_t available) : m_data(data), m_available(data ? available : 0) {}
    bool Valid() const { return m_data != nullptr && m_available >= kDriverExtra + 2; }
    size_t Declared() const;  // dmSize + dmDriverExtra
    size_t Length() const;    // what may be read
    // Whether [offset, offset + n) lies inside the DEVMODE.
    bool Covers(size_t offset, size_t n) const { return offset + n <= Length(); }
    uint16_t U16(size_t offset) const;  // 0 outside
    int16_t S16(size_t offset) const { return static_cast<int16_t>(U16(offset)); }
    uint32_t U32(size_t offset) const;
    std::u16string Text(size_t offset, size_t bytes) const;  // to the first zero
    const uint8_t* Data() const { return m_data; }

private:
    const uint8_t* m_data;
    size_t m_available;
};

// One difference found by the comparison (for the log lines).
struct Difference {
    enum Kind { DeviceName, FormName, Size, DriverExtra, Version, Byte, NoDevmode } kind;
    size_t offset = 0;
    unsigned referenceValue = 0;
    unsigned newValue = 0;
};

// IsSameDevmodeWithoutPaperLength: n may join r when every byte is equal apart from the paper
// size and length and the driver fields that follow them; n's private part must begin with
// 0x1000. Private fields count only where both DEVMODEs cover them (a DEVMODE too short for a
// field differs from one that has it). Differences are appended (the bytes: every one).
bool IsSameWithoutPaperLength(const DevmodeView& n, const DevmodeView& r, std::vector<Difference>* differences);

// The log line's numbers, in order: dmSpecVersion, dmDriverVersion, dmSize, dmDriverExtra,
// dmFields, dmOrientation, dmPaperSize, dmPaperLength, dmPaperWidth, dmCopies, dmDefaultSource,
// dmCollate, dmICMMethod, dmICMIntent, dmMediaType, dmDitherType, then the private fields at
// 330, 334, 344, 346, 372 ... 382, 476, 478 (public fields the DEVMODE does not reach read 0;
// private ones are kAbsent).
constexpr long long kAbsent = -0x7FFFFFFFFFFFFFFFLL;
std::vector<long long> LogFields(const DevmodeView& d);

// A page's length (mm) and time-out (ms): quality factor 6 (class 1), 12 (class 2), else 5,
// x width x length (mm) x coefficient1 / 1000 + coefficient2, in 64 bits, clamped to 0 ..
// INT32_MAX.
struct PageTimeout {
    int32_t lengthMm = 0;
    int32_t widthMm = 0;
    int32_t quality = 5;
    int32_t timeoutMs = 0;
};
PageTimeout CalcPageTimeout(const DevmodeView& inner, int32_t coefficient1, int32_t coefficient2);

}  // namespace qrmdevmode
