// Language questions and the UI language change of the settings object, over the language
// manager of the driver-information reader; the printer events' region and shortcut forwards.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "driver/ui/engine/CData.h"

namespace kv::driverui {

namespace {

using modeldata::kHrFail;
using modeldata::kHrInvalidArg;

constexpr std::uint16_t kAutomatic = 0x7FFF;
constexpr std::uint32_t kBidiAutomaticLanguage = 0x10000;  // bit 16 of dwBidiFlags

// An HRESULT's failure bit, read from its 32 bits (a long is wider than an HRESULT natively).
bool Failed(long hr) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(hr)) < 0; }

}  // namespace

// A question with the caller's buffer: *size bytes in, the answer's size out.
static long AskBuffer(modeldata::ILanguageManager* lm, int kind, void* buffer, std::uint32_t* size) {
    if (!size) return kHrInvalidArg;
    if (!lm) return kHrFail;
    std::size_t n = *size;
    const long hr = lm->GetInformation(kind, nullptr, 0, buffer, n);
    *size = static_cast<std::uint32_t>(n);
    return hr;
}

// A 16-bit answer; out is untouched unless the module answered with two bytes.
static long AskWord(modeldata::ILanguageManager* lm, int kind, std::uint16_t* out) {
    if (!out) return kHrInvalidArg;
    if (!lm) return kHrFail;
    std::uint16_t v = 0;
    std::size_t n = sizeof v;
    const long hr = lm->GetInformation(kind, nullptr, 0, &v, n);
    if (Failed(hr)) return hr;
    if (n != sizeof v) return kHrFail;  // a size-only answer, or one of another size
    *out = v;
    return hr;
}

long CData::GetLanguageInformation1(void* buffer, std::uint32_t* size) {
    return AskBuffer(Flnx().LanguageManager(), 1, buffer, size);
}
long CData::GetLanguageInformation2(std::uint16_t* out) { return AskWord(Flnx().LanguageManager(), 2, out); }
long CData::GetLanguageInformation3(std::uint16_t* out) { return AskWord(Flnx().LanguageManager(), 3, out); }
long CData::GetLanguageInformation5(std::uint16_t* out) { return AskWord(Flnx().LanguageManager(), 5, out); }
long CData::GetLanguageInformation8(void* buffer, std::uint32_t* size) {
    return AskBuffer(Flnx().LanguageManager(), 8, buffer, size);
}

std::uint32_t CData::GetLanguageFlag7() {
    modeldata::ILanguageManager* lm = Flnx().LanguageManager();
    if (!lm) return 0;
    std::uint32_t flag = 0;
    std::size_t n = sizeof flag;
    if (Failed(lm->GetInformation(7, nullptr, 0, &flag, n)) || n != sizeof flag) return 0;
    return flag;
}

// The maker's values of the driver's keys under HKEY_LOCAL_MACHINE "SOFTWARE\Norda".
static Text MakerKey(CData& data, const char16_t* keySuffix) {
    Text printer, driver;
    if (!data.GetPrinterAndDriverName(printer, driver) || driver.empty()) return {};
    return u"SOFTWARE\\Norda\\" + driver + (keySuffix ? Text(keySuffix) : Text());
}

// Copies a non-empty text into out (cut to chars - 1 characters); 0 for an empty one.
static int PutText(const Text& text, char16_t* out, std::size_t chars) {
    if (text.empty()) return 0;
    const std::size_t n = std::min(text.size(), chars - 1);
    std::copy_n(text.data(), n, out);
    out[n] = 0;
    return 1;
}

int CData::ReadMakerValue(const char16_t* keySuffix, const char16_t* valueName, char16_t* out, std::size_t chars, int view) {
    if (!valueName || !out || chars == 0) return 0;
    out[0] = 0;
    const Text key = MakerKey(*this, keySuffix);
    if (key.empty()) return 0;
    const modeldata::RegView regView =
        view == 1 ? modeldata::RegView::View64 : view == 2 ? modeldata::RegView::View32 : modeldata::RegView::Native;
    modeldata::RegType type = modeldata::RegType::String;
    std::vector<std::uint8_t> bytes;
    if (Flnx().Host().RegRead(modeldata::RegRoot::LocalMachine, regView, key, valueName, type, bytes) != 0) return 0;
    // REG_SZ or REG_EXPAND_SZ (2); the text ends at its first terminator or with its data.
    if (type != modeldata::RegType::String && static_cast<std::uint32_t>(type) != 2) return 0;
    Text text(bytes.size() / 2, u'\0');
    if (!text.empty()) std::memcpy(text.data(), bytes.data(), text.size() * 2);
    text.resize(std::min(text.size(), text.find(u'\0')));
    return PutText(text, out, chars);
}

int CData::ReadLocalizedMakerValue(const char16_t* keySuffix, const char16_t* valueName, char16_t* out, std::size_t chars,
                                   int view) {
    if (!valueName || !out || chars == 0) return 0;
    out[0] = 0;
    const Text key = MakerKey(*this, keySuffix);
    if (key.empty()) return 0;
    if (Flnx().LanguageManager()) {
        std::uint16_t id = 0;
        std::vector<char16_t> answer(chars, 0);
        if (!Failed(Flnx().GetLanguageInformation(key.c_str(), valueName, &id, answer.data(), chars)) &&
            PutText(Text(answer.data()), out, chars))
            return 1;
    }
    return ReadMakerValue(keySuffix, valueName, out, chars, view);
}

long CData::ApplyLanguageSetting(std::uint16_t value, int way) {
    // 1. The module's current language C.
    std::uint16_t current = 0;
    long hr = GetLanguageInformation5(&current);
    if (Failed(hr)) return hr;
    // 2. What the DEVMODE takes.
    bool updateDevMode = true;
    std::uint16_t stored = value;
    if (GetLanguageFlag7() && way == 2) {
        std::uint16_t asked = 0;  // L: the language the module was asked for
        if (Failed(GetLanguageInformation2(&asked))) {
            stored = current;
        } else {
            if (value == asked) return 0;
            // Only the module changes when the automatic choice already gives the language, or
            // when a fixed language becomes the automatic choice.
            if ((asked == kAutomatic && value != kAutomatic && value == current) || (asked != kAutomatic && value == kAutomatic))
                updateDevMode = false;
        }
    } else {
        if (value == current) return 0;
    }
    // 3. The module takes the language.
    modeldata::ILanguageManager* lm = Flnx().LanguageManager();
    if (way == 1) hr = lm ? lm->SelectLanguage(value) : kHrFail;
    else if (way == 2) hr = lm ? lm->ChangeLanguage(value) : kHrFail;
    // 4. The automatic choice is marked in the communication flags.
    if (value == kAutomatic) Priv().dwBidiFlags |= kBidiAutomaticLanguage;
    else Priv().dwBidiFlags &= ~kBidiAutomaticLanguage;
    // 5. The DEVMODE follows, with the watermark texts of the language.
    if (!Failed(hr) && updateDevMode) {
        SetUiLanguage(stored);
        if (IsWatermarkOn()) {
            ResetWatermarkDefaults();
            SetFavoriteChanged();
        }
    }
    return hr;
}

long CData::UpdateInstalledRegion(int always) {
    modeldata::ILanguageManager* lm = Flnx().LanguageManager();
    return lm ? lm->UpdateInstalledRegion(always) : kHrFail;
}

long CData::UpdateShortcuts(const int* skipKinds, int count) {
    modeldata::ILanguageManager* lm = Flnx().LanguageManager();
    return lm ? lm->UpdateShortcuts(skipKinds, count) : kHrFail;
}

long CData::RemoveShortcuts() {
    modeldata::ILanguageManager* lm = Flnx().LanguageManager();
    return lm ? lm->RemoveShortcuts() : kHrFail;
}

long CData::CreateLangInformation() {
    modeldata::ILanguageManager* lm = Flnx().LanguageManager();
    return lm ? lm->CreateLangInformation() : kHrFail;
}

void CData::ResetActiveRegionInfo() {
    modeldata::ILanguageManager* lm = Flnx().LanguageManager();
    if (!lm || Failed(lm->DestroyLangInformation()) || !lm->HoldsPrinter()) return;
    const std::uint32_t zero = 0;
    SetPrinterDataValue(GetPrinterHandle(), u"ActiveRegionInfo", 4 /* REG_DWORD */, reinterpret_cast<const std::uint8_t*>(&zero),
                        sizeof zero);
}

}  // namespace kv::driverui
