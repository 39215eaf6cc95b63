// The printer's device identification string: from the registry cache, then the printer-data
// cache, then (when allowed) the printer itself through the bidirectional-access object; the
// caches are filled from whichever source answered.
#include <algorithm>
#include <cstring>

#include "driver/ui/engine/CData.h"

namespace kv::driverui {

namespace {
// These three constants fix where the text is cached: the registry item number, and the name and
// type of the printer-data value.
constexpr std::uint16_t kItemDeviceString = 286;
constexpr char16_t kDeviceStringValue[] = u"QY_DEVSTR";
constexpr std::uint32_t kRegString = 1;

// The cached text: UTF-16 up to its terminator or the end of the bytes.
Text CachedText(const std::vector<std::uint8_t>& bytes) {
    Text t;
    // Two bytes make one character, low byte first, and an odd last byte is ignored. The bytes 41
    // 00 42 00 00 00 give "AB".
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const char16_t c = static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));
        if (!c) break;
        t.push_back(c);
    }
    return t;
}

// Copies at most capacity - 1 characters, so the terminator always fits; a capacity of 0 writes
// nothing at all.
void CopyBounded(char16_t* out, std::size_t capacity, const Text& text) {
    if (capacity == 0) return;
    const std::size_t n = std::min(text.size(), capacity - 1);
    std::copy_n(text.data(), n, out);
    out[n] = 0;
}
}  // namespace

// Created on first use and owned by CData. The printer name is taken at that moment, so a later
// change of m_szPrinterName does not reach an object that already exists.
CQYMSBIDI* CData::GetBidiAccess() {
    if (!m_pBidi) m_pBidi = std::make_unique<CQYMSBIDI>(engine_.CreateDeviceIdSource(), Text(m_szPrinterName));
    return m_pBidi.get();
}

void CData::StoreDeviceStringCaches(const char16_t* text, std::size_t capacity, bool registry, bool printerData) {
    // Both caches hold capacity characters (2 x capacity bytes, at most 520).
    std::vector<std::uint8_t> bytes(2 * capacity, 0);
    // Stops at the terminator or at capacity, whichever comes first; the rest of the block stays
    // zero. The low byte goes first because CachedText reads the pairs in that order.
    for (std::size_t i = 0; i < capacity && text[i]; ++i) {
        bytes[2 * i] = static_cast<std::uint8_t>(text[i] & 0xFF);
        bytes[2 * i + 1] = static_cast<std::uint8_t>(text[i] >> 8);
    }
    if (registry) Registry().SetItem(kItemDeviceString, bytes.data(), bytes.size());
    if (printerData) engine_.WritePrinterData(m_hPrinter, kDeviceStringValue, kRegString, bytes.data(), bytes.size());
}

// With a null buffer only the needed capacity is reported. Otherwise 1 means the buffer holds a
// text, and 0 means a refused capacity or no source that answered.
int CData::GetDeviceString(char16_t* buffer, std::size_t* pCapacity, int live) {
    if (!pCapacity) return 0;
    if (!buffer) {
        *pCapacity = kDeviceIdChars;
        return 1;
    }
    const std::size_t capacity = *pCapacity;
    if (capacity > kDeviceIdChars) return 0;
    std::fill_n(buffer, capacity, u'\0');
    CQYMSBIDI* bidi = GetBidiAccess();
    if (!bidi) return 0;
    std::vector<std::uint8_t> bytes;
    Text cached;
    // An empty cached text counts as a miss, so the search goes on to the next source.
    if (Registry().GetItem(kItemDeviceString, bytes) == 0 && !(cached = CachedText(bytes)).empty()) {
        CopyBounded(buffer, capacity, cached);
        StoreDeviceStringCaches(buffer, capacity, false, true);
    } else {
        std::uint32_t type = 0;
        bytes.clear();
        if (engine_.ReadPrinterData(m_hPrinter, kDeviceStringValue, type, bytes) == 0 && !(cached = CachedText(bytes)).empty()) {
            CopyBounded(buffer, capacity, cached);
            StoreDeviceStringCaches(buffer, capacity, true, false);
        } else {
            // The printer is asked only when live is exactly 1.
            if (live != 1 || capacity == 0 || !bidi->IsInitialized()) return 0;
            IDeviceIdSource* source = bidi->Source();
            // The three queries run in this order and stop at the first that answers.
            const bool answered = source->GetDeviceIdByBidi(buffer, capacity) || source->GetDeviceIdBySnmp(buffer, capacity) ||
                                  source->GetDeviceIdByStm(buffer, capacity);
            if (!answered) return 0;
            // Text(buffer) and the cache writer read up to a terminator, so one is forced here.
            buffer[capacity - 1] = 0;
            CopyBounded(bidi->Cache(), CQYMSBIDI::CacheCapacity(), Text(buffer));
            StoreDeviceStringCaches(buffer, capacity, true, true);
            return 1;
        }
    }
    if (capacity != 0 && bidi->IsInitialized() && CQYMSBIDI::CacheCapacity() >= capacity)
        CopyBounded(bidi->Cache(), CQYMSBIDI::CacheCapacity(), Text(buffer));
    return 1;
}

void CData::RefreshDeviceString() {
    char16_t text[kDeviceIdChars];
    std::size_t capacity = kDeviceIdChars;
    GetDeviceString(text, &capacity, 1);
}

// The text read here is dropped: GetDeviceString is called so that the bidirectional object's
// cache is filled before that object is questioned. It passes live 0, so the printer itself is not
// contacted.
int CData::QueryCachedDeviceId(int question, char16_t* buffer, std::size_t capacity) {
    GlobalBlock block(GlobalAllocLocked(2 * kDeviceIdChars));
    if (!block) return 0;
    std::size_t size = kDeviceIdChars;
    if (!GetDeviceString(static_cast<char16_t*>(block.get()), &size, 0)) return 0;
    CQYMSBIDI* bidi = GetBidiAccess();
    if (question == 1) return bidi->IsDeviceIdFidDpNone();
    if (question == 2) {
        Text rid;
        if (!buffer || capacity == 0 || !bidi->GetRid(rid)) return 0;
        CopyBounded(buffer, capacity, rid);
        return 1;
    }
    return 0;
}

int CData::IsDuplexUnitAbsentByDeviceId() { return HasDuplexFeature() && QueryCachedDeviceId(1, nullptr, 0) == 1; }

}  // namespace kv::driverui
