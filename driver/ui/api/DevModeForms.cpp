/*
 * Converts a DEVMODE between its ANSI and wide layouts by working on raw bytes at fixed offsets.
 * Each direction clears the target's public part, converts the two name fields through the text
 * functions, copies the two runs of numbers unchanged, then sets the size field and appends the
 * driver's private bytes. On Windows the text functions follow the code page chosen through
 * CodePage.h, so that choice affects the names but not the numbers.
 */
#include "driver/ui/api/DevModeForms.h"

#include "driver/ui/api/CodePage.h"
#include "driver/ui/api/YotResult.h"

#include <cstring>

#if defined(_WIN32)
#include <windows.h>

// The conversion does not use the Windows structures, so these checks tie its offsets to them: the
// first run of numbers is 38 bytes (32 to 70, wide 64 to 102), the second 54 (102 to 156, wide 166
// to 220).
static_assert(sizeof(DEVMODEA) == 156 && sizeof(DEVMODEW) == 220, "DEVMODE public parts");
static_assert(offsetof(DEVMODEA, dmSpecVersion) == 32 && offsetof(DEVMODEW, dmSpecVersion) == 64, "dmSpecVersion");
static_assert(offsetof(DEVMODEA, dmFormName) == 70 && offsetof(DEVMODEW, dmFormName) == 102, "form name");
static_assert(offsetof(DEVMODEA, dmLogPixels) == 102 && offsetof(DEVMODEW, dmLogPixels) == 166, "log pixels");
static_assert(offsetof(DEVMODEA, dmDriverExtra) == 38 && offsetof(DEVMODEW, dmDriverExtra) == 70, "driver extra");
#endif

namespace kv::driverui {

namespace {

// Offsets of the two forms.
constexpr std::size_t kAnsiNumbers = 32, kWideNumbers = 64, kNumberBytes = 38;
constexpr std::size_t kAnsiForm = 70, kWideForm = 102;
constexpr std::size_t kAnsiLog = 102, kWideLog = 166, kLogBytes = 54;
constexpr std::size_t kNameChars = 32;

// Words are stored low byte first, and reading them bytewise puts no alignment demand on the
// block: bytes DC 00 give 220.
std::uint16_t Word(const std::uint8_t* p, std::size_t at) { return static_cast<std::uint16_t>(p[at] | (p[at + 1] << 8)); }
void PutWord(std::uint8_t* p, std::size_t at, std::uint16_t v)
{
    p[at] = static_cast<std::uint8_t>(v);
    p[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

// A name field up to its zero or its end.
std::string AnsiField(const std::uint8_t* p)
{
    // A name that fills all 32 places has no zero, so the search must end with the field.
    const void* zero = std::memchr(p, 0, kNameChars);
    return std::string(reinterpret_cast<const char*>(p), zero ? static_cast<const std::uint8_t*>(zero) - p : kNameChars);
}
std::u16string WideField(const std::uint8_t* p)
{
    std::u16string out;
    for (std::size_t i = 0; i < kNameChars; ++i) {
        const char16_t c = static_cast<char16_t>(Word(p, 2 * i));
        if (c == 0) break;
        out.push_back(c);
    }
    return out;
}

bool PutWideName(std::uint8_t* out, const std::uint8_t* ansiField)
{
    std::u16string wide;
    if (!AnsiToWideText(AnsiField(ansiField), wide)) return false;
    // The caller has zeroed the target, so a shorter name is already terminated; one of 32
    // characters leaves no room for a zero.
    for (std::size_t i = 0; i < wide.size() && i < kNameChars; ++i) PutWord(out, 2 * i, wide[i]);
    return true;
}
bool PutAnsiName(std::uint8_t* out, const std::uint8_t* wideField)
{
    std::string ansi;
    if (!WideToAnsiText(WideField(wideField), ansi)) return false;
    std::memcpy(out, ansi.data(), ansi.size() < kNameChars ? ansi.size() : kNameChars);
    return true;
}

}  // namespace

bool AnsiToWideText(const std::string& ansi, std::u16string& wide)
{
    wide.clear();
    // The Windows call reports failure for a length of zero, so empty text has to succeed here.
    if (ansi.empty()) return true;
#if defined(_WIN32)
    const UINT codePage = LeadByteCodePage() == 0 ? CP_ACP : LeadByteCodePage();
    const int n = MultiByteToWideChar(codePage, 0, ansi.data(), static_cast<int>(ansi.size()), nullptr, 0);
    if (n <= 0) return false;
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    if (MultiByteToWideChar(codePage, 0, ansi.data(), static_cast<int>(ansi.size()), out.data(), n) != n) return false;
    wide.assign(out.begin(), out.end());
#else
    for (unsigned char c : ansi) wide.push_back(c);
#endif
    return true;
}

bool WideToAnsiText(const std::u16string& wide, std::string& ansi)
{
    ansi.clear();
    if (wide.empty()) return true;
#if defined(_WIN32)
    const UINT codePage = LeadByteCodePage() == 0 ? CP_ACP : LeadByteCodePage();
    const std::wstring in(wide.begin(), wide.end());
    const int n = WideCharToMultiByte(codePage, 0, in.data(), static_cast<int>(in.size()), nullptr, 0, nullptr, nullptr);
    if (n <= 0) return false;
    ansi.assign(static_cast<std::size_t>(n), '\0');
    if (WideCharToMultiByte(codePage, 0, in.data(), static_cast<int>(in.size()), ansi.data(), n, nullptr, nullptr) != n)
        return false;
#else
    // Code units above 0xFF have no Latin-1 byte: U+00E9 becomes E9, U+20AC a question mark.
    for (char16_t c : wide) ansi.push_back(c < 0x100 ? static_cast<char>(c) : '?');
#endif
    return true;
}

std::int32_t DevModeAnsiToWide(void* wide, const void* ansi)
{
    if (wide == nullptr || ansi == nullptr) return YOTERROR_INVALIDARG;
    auto* w = static_cast<std::uint8_t*>(wide);
    const auto* a = static_cast<const std::uint8_t*>(ansi);
    const std::uint16_t extra = Word(a, 38);
    std::memset(w, 0, kDevModeWidePublic);
    // A name that fails leaves the target cleared or partly filled, so its contents count only
    // when the result is 0.
    if (!PutWideName(w, a) || !PutWideName(w + kWideForm, a + kAnsiForm)) return YOTERROR_PRINTER;
    std::memcpy(w + kWideNumbers, a + kAnsiNumbers, kNumberBytes);
    std::memcpy(w + kWideLog, a + kAnsiLog, kLogBytes);
    // The run of numbers just copied brought the source's own dmSize along, so this must come
    // after the copy.
    PutWord(w, 68, static_cast<std::uint16_t>(kDevModeWidePublic));  // dmSize
    std::memcpy(w + kDevModeWidePublic, a + kDevModeAnsiPublic, extra);
    return YOTERROR_NOERROR;
}

std::int32_t DevModeWideToAnsi(void* ansi, const void* wide)
{
    if (wide == nullptr || ansi == nullptr) return YOTERROR_INVALIDARG;
    auto* a = static_cast<std::uint8_t*>(ansi);
    const auto* w = static_cast<const std::uint8_t*>(wide);
    const std::uint16_t extra = Word(w, 70);
    std::memset(a, 0, kDevModeAnsiPublic);
    if (!PutAnsiName(a, w) || !PutAnsiName(a + kAnsiForm, w + kWideForm)) return YOTERROR_PRINTER;
    std::memcpy(a + kAnsiNumbers, w + kWideNumbers, kNumberBytes);
    std::memcpy(a + kAnsiLog, w + kWideLog, kLogBytes);
    PutWord(a, 36, static_cast<std::uint16_t>(kDevModeAnsiPublic));  // dmSize
    // With 796 private bytes the ANSI block takes 156 + 796 = 952 bytes, the wide one 1016.
    std::memcpy(a + kDevModeAnsiPublic, w + kDevModeWidePublic, extra);
    return YOTERROR_NOERROR;
}

}  // namespace kv::driverui
