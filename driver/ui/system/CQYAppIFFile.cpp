#include "driver/ui/system/CQYAppIFFile.h"

#include <climits>
#include <string>

namespace kv::driversystem {

namespace {

constexpr std::size_t kPathChars = 260;  // every file path, terminator included
constexpr std::size_t kBaseChars = 520;  // the base folder, terminator included

Text FromNumber(int value) {
    const std::string digits = std::to_string(value);
    return Text(digits.begin(), digits.end());
}

}  // namespace

int TextToInt(const Text& text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
    long long value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        value = value * 10 + (text[i] - u'0');
        if (value > static_cast<long long>(INT_MAX) + 1) value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative) value = -value;
    if (value > INT_MAX) value = INT_MAX;
    return static_cast<int>(value);
}

long CopyOutText(const Text& text, char16_t* out, std::uint32_t* size) {
    if (!size) return 87;
    const std::uint32_t needed = static_cast<std::uint32_t>(text.size() + 1);
    const std::uint32_t capacity = *size;
    *size = needed;
    if (!out || capacity < needed) return 234;
    text.copy(out, text.size());
    out[text.size()] = 0;
    return 0;
}

CQYAppIFFile::CQYAppIFFile(IModelHost& host, const char16_t* subFolder) : host_(host) {
    const Text common = host_.CommonAppDataFolder();
    if (common.empty()) throw 1;
    base_ = common + u"\\Norda";
    if (base_.size() >= kBaseChars) throw 1;
    if (subFolder) {
        subFolder_ = subFolder;
        hasSubFolder_ = true;
    }
}

Text CQYAppIFFile::FilePath(const Text& folder, const char16_t* file) const {
    Text path = base_ + u"\\";
    if (!folder.empty()) path += folder + u"\\";
    path += file;
    // A path that does not fit is refused, never cut (it would name another file).
    return path.size() < kPathChars ? path : Text();
}

std::size_t CQYAppIFFile::ReadValue(const char16_t* section, const char16_t* key, const Text& path, Text& value) const {
    if (!section || !key || path.empty()) return 0;
    if (!host_.FileExists(path)) return 0;
    value.clear();
    if (!host_.ReadProfileString(path, section, key, value)) return 0;
    // The value is a C string of at most 259 characters, as the profile reader's buffer holds it.
    const std::size_t end = value.find(u'\0');
    if (end != Text::npos) value.resize(end);
    if (value.size() >= kPathChars) value.resize(kPathChars - 1);
    return value.size();
}

long CQYAppIFFile::ReadInteger(const char16_t* section, const char16_t* key, const Text& path, int* out) const {
    if (!out) return 87;
    Text value;
    if (ReadValue(section, key, path, value) == 0) return 2;
    *out = TextToInt(value);
    return 0;
}

long CQYAppIFFile::ReadText(const char16_t* section, const char16_t* key, const Text& path, char16_t* out,
                            std::uint32_t* size) const {
    if (!size) return 87;
    Text value;
    if (ReadValue(section, key, path, value) == 0) return 2;
    return CopyOutText(value, out, size);
}

long CQYAppIFFile::GetCCMFlag(const char16_t* folder, int* out) {
    if (!out) return 87;
    if (!folder) return 2;
    return ReadInteger(u"CCM", u"Flag", FilePath(folder, u"CCM.DAT"), out);
}

long CQYAppIFFile::GetCCMFilePath(const char16_t* folder, char16_t* out, std::uint32_t* size) {
    if (!folder || !size) return 87;
    // The CCM path has room for 519 characters.
    const Text path = base_ + u"\\" + Text(folder) + u"\\CCM.DAT";
    if (path.size() >= kBaseChars || !host_.FileExists(path)) return 1;
    return CopyOutText(path, out, size);
}

long CQYAppIFFile::GetSolverKeyFile(int region, const char16_t* /*key*/, char16_t* out, std::uint32_t* size) {
    if (!size) return 87;
    if (!hasSubFolder_) return 1;
    const char16_t* section = (region & 0xFFFF) == 3 ? u"J" : u"E";
    return ReadText(section, u"KeyFile", FilePath(subFolder_, u"RIDOZER.DAT"), out, size);
}

long CQYAppIFFile::GetPreInstallDefaultPrinter(const char16_t* section, const char16_t* key, int* out) {
    if (!out || !section || !key) return 87;
    if (!hasSubFolder_) return 1;
    return ReadInteger(section, key, FilePath(subFolder_, u"PreInstall.DAT"), out);
}

long CQYAppIFFile::SetPreInstallDefaultPrinter(const char16_t* section, const char16_t* key, int value) {
    if (!section || !key) return 87;
    if (!hasSubFolder_) return 1;
    const Text path = FilePath(subFolder_, u"PreInstall.DAT");
    // The file is never created here.
    if (path.empty() || !host_.FileExists(path)) return 2;
    return host_.WriteProfileValue(path, section, key, FromNumber(value)) ? 0 : 2;
}

long CQYAppIFFile::GetCalibrationFlag(const char16_t* first, const char16_t* second, const char16_t* key, int* out) {
    if (!out || !first || !second || !key) return 87;
    if (!hasSubFolder_) return 1;
    const Text section = Text(first) + u"." + Text(second);
    return ReadInteger(section.c_str(), key, FilePath(subFolder_, u"CLBASE.DAT"), out);
}

long CQYAppIFFile::GetCalibrationFileName(const char16_t* first, const char16_t* second, const char16_t* key,
                                          char16_t* out, std::uint32_t* size) {
    if (!size || !first || !second || !key) return 87;
    if (!hasSubFolder_) return 1;
    const Text section = Text(first) + u"." + Text(second);
    return ReadText(section.c_str(), key, FilePath(subFolder_, u"CLBASE.DAT"), out, size);
}

long CQYAppIFFile::GetRemotePanelValue(const char16_t* section, const char16_t* key, char16_t* out,
                                       std::uint32_t* size) {
    if (!size || !section || !key) return 87;
    return ReadText(section, key, FilePath(Text(), u"RPANEL.DAT"), out, size);
}

}  // namespace kv::driversystem
