/*
 * Ties a printer, a DEVMODE or both to one settings object and moves DEVMODEs in and out of it in
 * wide and ANSI form. Bind fills the shared state (printer handle, DEVMODE bytes, settings
 * object), and Release must clear it before the next Bind. Work is done in the wide form: ANSI
 * input is widened on the way in, and ANSI output is narrowed from a wide copy. Replacing the
 * settings runs through most of the class: check, release, bind to the printer alone, merge, read
 * out, release, bind to the result. Results come back as YOTERROR codes, with 0 as success.
 */
#include "driver/ui/api/CDataWrapperForYot.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "driver/ui/api/DevModeForms.h"
#include "driver/ui/api/YotResult.h"

namespace kv::driverui {

namespace {

// Header words of a DEVMODE: the wide form's at 64, the ANSI form's at 32.
struct DevModeWords {
    // The order mirrors the header, because ReadWords copies all eight bytes at once: size lands
    // at 64 + 4 = 68 in the wide form and at 32 + 4 = 36 in the ANSI form.
    std::uint16_t specVersion, driverVersion, size, driverExtra;
};
DevModeWords ReadWords(const void* devMode, bool ansi) {
    DevModeWords w{};
    // memcpy rather than a cast, so the caller's block needs no particular alignment.
    std::memcpy(&w, static_cast<const std::uint8_t*>(devMode) + (ansi ? 32 : 64), sizeof w);
    return w;
}

// The device name of a DEVMODE as wide text, up to its first NUL within 32 characters.
std::u16string DeviceNameOf(const void* devMode, bool ansi) {
    const auto* bytes = static_cast<const std::uint8_t*>(devMode);
    if (ansi) {
        std::size_t n = 0;
        while (n < 32 && bytes[n] != 0) ++n;
        const std::string name(reinterpret_cast<const char*>(bytes), n);
        std::u16string wide;
        // A name that can't be converted counts as empty, so in CheckDevMode it matches only an
        // empty name.
        if (!AnsiToWideText(name, wide)) wide.clear();
        // Same limit as the wide branch below, so names from both forms can be compared.
        if (wide.size() > 32) wide.resize(32);
        return wide;
    }
    char16_t name[32];
    std::memcpy(name, bytes, sizeof name);
    std::size_t n = 0;
    while (n < 32 && name[n] != 0) ++n;
    return std::u16string(name, n);
}

}  // namespace

// Trusts the size words inside the block. With dmSize 220 and dmDriverExtra 1000 the result is
// 1220.
std::size_t DevModeTotalSize(const void* devMode) {
    const auto* bytes = static_cast<const std::uint8_t*>(devMode);
    // dmSize and dmDriverExtra sit at 68/70 in the wide form, 36/38 in the ANSI form; callers say
    // which by passing the block where the wide header is.
    std::uint16_t size = 0, extra = 0;
    std::memcpy(&size, bytes + 68, 2);
    std::memcpy(&extra, bytes + 70, 2);
    return std::size_t(size) + extra;
}

// Keeps exceptions, such as a failed allocation of the DEVMODE copy, from reaching the caller. A
// failed Bind may leave the handle, the bytes or the settings object set, so call Release before
// trying again.
std::int32_t CDataWrapperForYot::Bind(const void* devModeW, const void* devModeA, PrinterHandle hPrinter,
                                      bool resetToDefaults) {
    try {
        return BindCore(devModeW, devModeA, hPrinter, resetToDefaults);
    } catch (const std::bad_alloc&) {
        return YOTERROR_OUTOFMEMORY;
    } catch (...) {
        return YOTERROR_UNEXPECTED;
    }
}

std::int32_t CDataWrapperForYot::BindCore(const void* devModeW, const void* devModeA, PrinterHandle hPrinter,
                                          bool resetToDefaults) {
    // 1. At most one DEVMODE; without a printer a DEVMODE must be given.
    if (devModeW && devModeA) return YOTERROR_INVALIDARG;
    if (!hPrinter && !devModeW && !devModeA) return YOTERROR_INVALIDARG;
    // Rebinding needs a Release first; leftover DEVMODE bytes alone are enough to be refused.
    if (m_pData || !m_pDevMode.empty()) return YOTERROR_NOTSUPPORTED;
    // 2. The printer, and a wide copy of the DEVMODE given.
    m_hPrinter = hPrinter;
    const bool withDevMode = devModeW || devModeA;
    if (devModeW) {
        const DevModeWords w = ReadWords(devModeW, false);
        const auto* bytes = static_cast<const std::uint8_t*>(devModeW);
        // The length comes from the full public size plus driverExtra, not from the block's own
        // size word, so the caller's block must really hold that many bytes.
        m_pDevMode.assign(bytes, bytes + kDevModeWidePublic + w.driverExtra);
    } else if (devModeA) {
        const DevModeWords w = ReadWords(devModeA, true);
        // Sized before the conversion, which receives only a pointer and can't grow the vector.
        m_pDevMode.assign(kDevModeWidePublic + w.driverExtra, 0);
        const std::int32_t rc = DevModeAnsiToWide(m_pDevMode.data(), devModeA);
        if (rc != 0) return rc;
    }
    // 3. The settings object: a whole block of the driver's own size is used in place, any other
    // one is imported within its bytes.
    const bool inPlace = m_pDevMode.size() == kDevModeSize;
    // When used in place, the settings object works directly on m_pDevMode's bytes, so that vector
    // must not be resized or freed while m_pData lives. Without a DEVMODE the vector is empty,
    // inPlace is false and null is passed.
    m_pData = CreateCData(m_host.Model(), m_host.Engine(),
                          inPlace ? reinterpret_cast<DriverDevMode*>(m_pDevMode.data()) : nullptr, hPrinter, nullptr,
                          nullptr, 1);  // with the language module, whose languages the texts follow
    if (!m_pData) return YOTERROR_OUTOFMEMORY;
    if (withDevMode && !inPlace && !m_pData->ImportDevMode(m_pDevMode.data(), m_pDevMode.size()))
        return YOTERROR_OUTOFMEMORY;
    // 4. Without a DEVMODE: the language (the DEVMODE's own while the language module gives none).
    if (!withDevMode && m_nLanguage > 0) {
        const std::int32_t rc = ApplyLanguage(static_cast<std::uint16_t>(m_nLanguage));
        if (rc != 0) return rc;
    }
    // 5. Installation defaults, keeping the guard marker and bit 0x4000 of dwStateFlags456.
    if (resetToDefaults) {
        // Both bits are read before the defaults go in and written back afterwards; reading them
        // later would return the defaults' values.
        const bool guard = m_pData->TestBits(CDevMode::Bits::State460, 0x80) != 0;
        const bool bit4000 = m_pData->TestBits(CDevMode::Bits::State456, 0x4000) != 0;
        // A local copy, so the pointer passed on stays valid while the settings object changes.
        const std::u16string driver = m_pData->GetDriverName();
        if (!m_pData->InstallDefaultDevMode(driver.c_str())) return YOTERROR_PRINTER;
        // Writes the same State460 bit 0x80 that guard was read from.
        const std::int32_t rc = SetDriverItem266(guard);
        if (rc != 0) return rc;
        m_pData->SetBits(CDevMode::Bits::State456, 0x4000, bit4000 ? 1 : 0);
    }
    // 6. Without a DEVMODE: the settings merged back into themselves.
    if (!withDevMode) return ReloadDevMode();
    return YOTERROR_NOERROR;
}

// The settings object goes first because it may be working inside m_pDevMode. m_nLanguage is kept,
// so a later Bind to the printer alone applies the same language again.
std::int32_t CDataWrapperForYot::Release() {
    m_pData.reset();
    m_pDevMode.clear();
    m_pDevMode.shrink_to_fit();
    m_hPrinter = nullptr;
    m_bUIResource = false;
    m_strUIResource.clear();
    m_strCustomMedia.clear();
    return YOTERROR_NOERROR;
}

// Meant to be called twice: a null buffer only reports the size, then a second call fills the
// buffer. On input size is the buffer's capacity, on success the bytes used. With refreshLanguage
// the call can change the settings object itself, not just the copy.
std::int32_t CDataWrapperForYot::GetDevModeW(void* buffer, std::int32_t& size, bool refreshLanguage) {
    if (!m_pData) return YOTERROR_NOTREADY;
    const DriverDevMode* dm = m_pData->GetDevModeBlock();
    if (!dm) return YOTERROR_PRINTER;
    const std::int32_t needed = kDevModeWidePublic + dm->dmDriverExtra;
    if (!buffer) {
        size = needed;
        return YOTERROR_NOERROR;
    }
    // A buffer smaller than the DEVMODE is refused, never written past.
    if (size < needed) return YOTERROR_INVALIDARG;
    if (refreshLanguage && m_nLanguage > 0) {
        // Comes before the copy so that whatever the language changes in the block is included.
        const std::int32_t rc = ApplyLanguage(static_cast<std::uint16_t>(m_nLanguage));
        if (rc != 0) return rc;
    }
    // The block is read for at most kDevModeSize bytes. If needed is 16 more than that, the memset
    // below zeroes those last 16, so the caller gets no stale bytes.
    std::memcpy(buffer, dm, static_cast<std::size_t>(std::min<std::int32_t>(needed, kDevModeSize)));
    if (needed > static_cast<std::int32_t>(kDevModeSize))
        std::memset(static_cast<std::uint8_t*>(buffer) + kDevModeSize, 0, needed - kDevModeSize);
    std::u16string name = m_host.PrinterShortName(*m_pData);
    if (name.size() > 31) name.resize(31);
    // The whole 64-byte name field is replaced, zeros included, so nothing of a longer old name
    // remains. 31 characters leave room for the NUL.
    char16_t field[32] = {};
    std::memcpy(field, name.data(), name.size() * sizeof(char16_t));
    std::memcpy(buffer, field, sizeof field);
    size = needed;
    return YOTERROR_NOERROR;
}

// Builds the wide form first and converts that, so language and padding are handled in GetDevModeW
// alone. The private part has the same length in both forms; only the public part differs.
std::int32_t CDataWrapperForYot::GetDevModeA(void* buffer, std::int32_t& size, bool refreshLanguage) {
    if (!m_pData) return YOTERROR_NOTREADY;
    const DriverDevMode* dm = m_pData->GetDevModeBlock();
    if (!dm) return YOTERROR_PRINTER;
    const std::int32_t needed = kDevModeAnsiPublic + dm->dmDriverExtra;
    if (!buffer) {
        size = needed;
        return YOTERROR_NOERROR;
    }
    if (size < needed) return YOTERROR_INVALIDARG;
    std::int32_t wideSize = kDevModeWidePublic + dm->dmDriverExtra;
    std::vector<std::uint8_t> wide(static_cast<std::size_t>(wideSize));
    std::int32_t rc = GetDevModeW(wide.data(), wideSize, refreshLanguage);
    if (rc != 0) return rc;
    rc = DevModeWideToAnsi(buffer, wide.data());
    if (rc != 0) return rc;
    // The ANSI form of the short name, at most 31 bytes.
    std::string name;
    // The name is converted again from the host's text and replaces the one the conversion left;
    // if this fails, the field is all zeros.
    if (!WideToAnsiText(m_host.PrinterShortName(*m_pData), name)) name.clear();
    if (name.size() > 31) name.resize(31);
    char field[32] = {};
    std::memcpy(field, name.data(), name.size());
    std::memcpy(buffer, field, sizeof field);
    size = needed;
    return YOTERROR_NOERROR;
}

// Compares a DEVMODE with what GetDevModeW would return now. Asking with refreshLanguage set means
// the check can switch the bound object's language. An unbound wrapper yields YOTERROR_NOTREADY
// from the first call.
std::int32_t CDataWrapperForYot::CheckDevMode(const void* devModeW, const void* devModeA, bool checkName) {
    // True when both are null or both are given; exactly one is required.
    if ((devModeW != nullptr) == (devModeA != nullptr)) return YOTERROR_INVALIDARG;
    std::int32_t currentSize = 0;
    std::int32_t rc = GetDevModeW(nullptr, currentSize, true);
    if (rc != 0) return rc;
    std::vector<std::uint8_t> current(static_cast<std::size_t>(currentSize));
    rc = GetDevModeW(current.data(), currentSize, true);
    if (rc != 0) return rc;
    const bool ansi = devModeA != nullptr;
    const void* given = ansi ? devModeA : devModeW;
    const DevModeWords w = ReadWords(given, ansi);
    const DevModeWords c = ReadWords(current.data(), false);
    if (w.driverVersion != c.driverVersion) return YOTERROR_INVALIDARG;
    // The public part must be the whole one of its form: the private bytes are read after it.
    if (w.size != (ansi ? kDevModeAnsiPublic : kDevModeWidePublic)) return YOTERROR_INVALIDARG;
    // Both sides are counted in wide terms, so an ANSI block passes when its driverExtra equals
    // the current one, despite its shorter public part.
    if (static_cast<std::int32_t>(kDevModeWidePublic + w.driverExtra) != currentSize) return YOTERROR_INVALIDARG;
    // The current name is the host's short name cut to 31 characters, as GetDevModeW writes it.
    if (checkName && DeviceNameOf(given, ansi) != DeviceNameOf(current.data(), false)) return YOTERROR_INVALIDARG;
    return YOTERROR_NOERROR;
}

// Uses no member, so it works unbound. size is only written, never read as a limit: get it with a
// null buffer first and allocate that much.
std::int32_t CDataWrapperForYot::DevModeToWide(void* buffer, std::int32_t& size, const void* devModeW,
                                               const void* devModeA) {
    if ((devModeW != nullptr) == (devModeA != nullptr)) return YOTERROR_INVALIDARG;
    const bool ansi = devModeA != nullptr;
    const DevModeWords w = ReadWords(ansi ? devModeA : devModeW, ansi);
    size = kDevModeWidePublic + w.driverExtra;
    if (!buffer) return YOTERROR_NOERROR;
    if (ansi) return DevModeAnsiToWide(buffer, devModeA);
    std::memcpy(buffer, devModeW, static_cast<std::size_t>(size));
    return YOTERROR_NOERROR;
}

// The check runs before Release, so a refused DEVMODE leaves the binding in place. devMode must be
// the caller's own memory, since Release frees m_pDevMode before the merge reads it.
std::int32_t CDataWrapperForYot::SetDevModeW(const void* devMode, bool checkName) {
    if (!m_pData) return YOTERROR_NOTREADY;
    if (!devMode) return YOTERROR_INVALIDARG;
    std::int32_t rc = CheckDevMode(devMode, nullptr, checkName);
    if (rc != 0) return rc;
    // Saved because Release clears m_hPrinter.
    const PrinterHandle printer = m_hPrinter;
    Release();
    // Starts from the printer's own settings, so the merge lands on those and not on the previous
    // ones. This needs a printer handle, as Bind refuses to work with neither printer nor DEVMODE.
    if ((rc = Bind(nullptr, nullptr, printer, false)) != 0) return rc;
    if ((rc = MergeDevModeW(devMode)) != 0) return rc;
    std::int32_t size = 0;
    // No language refresh here: the Bind above, having no DEVMODE, has already applied it.
    if ((rc = GetDevModeW(nullptr, size, false)) != 0) return rc;
    std::vector<std::uint8_t> merged(static_cast<std::size_t>(size));
    if ((rc = GetDevModeW(merged.data(), size, false)) != 0) return rc;
    Release();
    // Bind copies the bytes into m_pDevMode, so the local vector may go away on return.
    return Bind(merged.data(), nullptr, printer, false);
}

// Same sequence as SetDevModeW; only the check and the merge see the ANSI form, and from the
// read-out on everything is wide.
std::int32_t CDataWrapperForYot::SetDevModeA(const void* devMode, bool checkName) {
    if (!m_pData) return YOTERROR_NOTREADY;
    if (!devMode) return YOTERROR_INVALIDARG;
    std::int32_t rc = CheckDevMode(nullptr, devMode, checkName);
    if (rc != 0) return rc;
    const PrinterHandle printer = m_hPrinter;
    Release();
    if ((rc = Bind(nullptr, nullptr, printer, false)) != 0) return rc;
    if ((rc = MergeDevModeA(devMode)) != 0) return rc;
    std::int32_t size = 0;
    if ((rc = GetDevModeW(nullptr, size, false)) != 0) return rc;
    std::vector<std::uint8_t> merged(static_cast<std::size_t>(size));
    if ((rc = GetDevModeW(merged.data(), size, false)) != 0) return rc;
    Release();
    return Bind(merged.data(), nullptr, printer, false);
}

// Merging the read-out copy brings the refreshed language and the host's short name back into the
// settings object.
std::int32_t CDataWrapperForYot::ReloadDevMode() {
    if (!m_pData) return YOTERROR_NOTREADY;
    std::int32_t size = 0;
    std::int32_t rc = GetDevModeW(nullptr, size, true);
    if (rc != 0) return rc;
    std::vector<std::uint8_t> current(static_cast<std::size_t>(size));
    if ((rc = GetDevModeW(current.data(), size, true)) != 0) return rc;
    return m_pData->MergeDevMode(current.data(), current.size(), m_pData->GetPrinterHandle()) ? YOTERROR_NOERROR
                                                                                             : YOTERROR_OUTOFMEMORY;
}

// The length is taken from the block's header, so dmSize and dmDriverExtra must match the memory
// behind devMode.
std::int32_t CDataWrapperForYot::MergeDevModeW(const void* devMode) {
    if (!devMode) return YOTERROR_INVALIDARG;
    if (!m_pData) return YOTERROR_NOTREADY;
    return m_pData->MergeDevMode(devMode, DevModeTotalSize(devMode), m_pData->GetPrinterHandle()) ? YOTERROR_NOERROR
                                                                                                 : YOTERROR_OUTOFMEMORY;
}

std::int32_t CDataWrapperForYot::MergeDevModeA(const void* devMode) {
    if (!devMode) return YOTERROR_INVALIDARG;
    if (!m_pData) return YOTERROR_NOTREADY;
    const DevModeWords w = ReadWords(devMode, true);
    // The vector starts zeroed. MergeDevModeW then takes its length from the converted header, not
    // from this vector.
    std::vector<std::uint8_t> wide(kDevModeWidePublic + w.driverExtra);
    const std::int32_t rc = DevModeAnsiToWide(wide.data(), devMode);
    if (rc != 0) return rc;
    return MergeDevModeW(wide.data());
}

std::int32_t CDataWrapperForYot::ApplyLanguage(std::uint16_t language) {
    if (!m_pData) return YOTERROR_NOTREADY;
    // Leaving early matters: GetDevModeW comes here on every refresh, and without this test each
    // one would reset the watermark settings.
    if (m_pData->GetUiLanguage() == language) return YOTERROR_NOERROR;
    // The language module's list is not asked here: a different language resets the watermark
    // defaults that depend on it.
    m_pData->SetUiLanguage(language);
    m_pData->ResetWatermarkDefaults();
    return YOTERROR_NOERROR;
}

// The text is emptied first, so a caller that ignores the error sees no old name.
std::int32_t CDataWrapperForYot::GetDriverNameW(std::u16string& text) {
    text.clear();
    if (!m_pData) return YOTERROR_NOTREADY;
    text = m_pData->GetDriverName();
    return YOTERROR_NOERROR;
}

std::int32_t CDataWrapperForYot::GetDriverNameA(std::string& text) {
    text.clear();
    std::u16string wide;
    const std::int32_t rc = GetDriverNameW(wide);
    if (rc != 0) return rc;
    return WideToAnsiText(wide, text) ? YOTERROR_NOERROR : YOTERROR_PRINTER;
}

// Packs the keys of the first four set mask bits, lowest first, one per byte position. Mask 0x25
// puts key[0] at bit 0, key[2] at bit 8 and key[5] at bit 16. Values are ORed in, so the caller
// must zero identity beforehand.
std::int32_t CDataWrapperForYot::GetModelIdentity(std::uint32_t& identity) {
    if (!m_pData) return YOTERROR_NOTREADY;
    std::uint32_t mask = 0;
    // No variant mask is not an error: identity simply stays as passed in.
    if (!m_pData->GetDeviceVariantMask(&mask) || mask == 0) return YOTERROR_NOERROR;
    modeldata::CurrentDevice current{};
    if (!m_pData->GetDeviceVariantInfo(&current)) return YOTERROR_PRINTER;
    int taken = 0;
    for (int i = 0; i < 16 && taken < 4; ++i) {
        if (!(mask & (1u << i))) continue;
        identity |= std::uint32_t(current.key[i]) << (8 * taken);
        ++taken;
    }
    return YOTERROR_NOERROR;
}

std::int32_t CDataWrapperForYot::HasPaperDefinitions(std::int32_t& found) {
    if (!m_pData) return YOTERROR_NOTREADY;
    std::uint32_t count = 0;
    if (!m_pData->GetMediaCount(&count)) return YOTERROR_PRINTER;
    // Set only once the count is known, so on an error found keeps the caller's value. The loop
    // stops at the first match.
    found = 0;
    for (std::uint32_t i = 0; i < count && !found; ++i)
        if (m_pData->HasMediaFlag(static_cast<std::uint16_t>(i), 0x800)) found = 1;
    return YOTERROR_NOERROR;
}

// Adds bits without clearing: features 2 and 3 together give 3 on top of whatever the caller
// passed, so start from 0.
std::int32_t CDataWrapperForYot::GetModelCapabilities(std::int32_t& bits) {
    if (!m_pData) return YOTERROR_NOTREADY;
    if (m_pData->TestModelFeature(2)) bits |= 1;
    if (m_pData->TestModelFeature(3)) bits |= 2;
    return YOTERROR_NOERROR;
}

// This is the guard marker bit that BindCore carries across the installation defaults.
std::int32_t CDataWrapperForYot::SetDriverItem266(bool on) {
    if (!m_pData) return YOTERROR_NOTREADY;
    m_pData->SetBits(CDevMode::Bits::State460, 0x80, on ? 1 : 0);
    return YOTERROR_NOERROR;
}

namespace {
// The first character goes into the top byte whatever the machine's byte order: 'Q','Y','B','S'
// gives 0x51594253.
constexpr std::uint32_t Marker(char a, char b, char c, char d) {
    return (static_cast<std::uint32_t>(a) << 24) | (static_cast<std::uint32_t>(b) << 16) |
           (static_cast<std::uint32_t>(c) << 8) | static_cast<std::uint32_t>(d);
}
}  // namespace

std::int32_t CDataWrapperForYot::SetStartPage(std::int32_t page) {
    if (!m_pData) return YOTERROR_NOTREADY;
    // Indexed by page number from 1; slot 0 only fills the gap, as 0 is the cleared value
    // ClearStartPage writes.
    static constexpr std::uint32_t kPages[5] = {0, Marker('Q', 'Y', 'B', 'S'), Marker('Q', 'Y', 'A', 'D'),
                                                Marker('Q', 'Y', 'U', 'T'), Marker('Q', 'Y', 'A', 'W')};
    if (page < 1 || page > 4) return YOTERROR_INVALIDARG;
    m_pData->GetDevModeBlock()->dwStartPageMarker = kPages[page];
    // Pages 2 and 4 also force quality mode 0; pages 1 and 3 leave it alone.
    if (page == 2 || page == 4) m_pData->SetQualityMode(0);
    return YOTERROR_NOERROR;
}

// Clears only the marker; a quality mode changed by SetStartPage is not restored.
std::int32_t CDataWrapperForYot::ClearStartPage() {
    if (!m_pData) return YOTERROR_NOTREADY;
    m_pData->GetDevModeBlock()->dwStartPageMarker = 0;
    return YOTERROR_NOERROR;
}

}  // namespace kv::driverui
