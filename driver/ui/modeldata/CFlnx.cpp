#include "driver/ui/modeldata/CFlnx.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace kv::modeldata {

namespace {

enum class Section { Main, ExportAPI, Download, TaskScheduler };

struct KeyRow {
    std::uint16_t number;
    const char* name;
    Section section;
};

constexpr KeyRow kKeys[] = {
#define KV_FLNX_KEY(number, name, section) {number, name, Section::section},
#include "driver/ui/modeldata/FlnxKeys.inc"
#undef KV_FLNX_KEY
};

const KeyRow* FindKey(std::uint16_t number) {
    for (const KeyRow& row : kKeys)
        if (row.number == number) return &row;
    return nullptr;
}

const char16_t* SectionName(Section s) {
    switch (s) {
    case Section::Main: return u"User Mode Printer Driver Information";
    case Section::ExportAPI: return u"ExportAPI";
    case Section::Download: return u"Download";
    case Section::TaskScheduler: return u"TaskScheduler";
    }
    return u"";
}

const Text kMainSection = u"User Mode Printer Driver Information";

// The x64 build (and the native one) reads the keys that end in "64"; the x86 build their
// partners.
#if defined(_WIN32) && !defined(_WIN64)
constexpr bool kBuild64 = false;
#else
constexpr bool kBuild64 = true;
#endif

bool ReadProfile(IModelHost& host, const Text& file, const Text& section, const Text& key, Text& out) {
    Text value;
    if (!host.ReadProfileString(file, section, key, value)) return false;
    if (value == u"Error") return false;
    if (value.size() > kMaxPathChars) value.resize(kMaxPathChars);
    out = value;
    return true;
}

std::uint32_t ParseDecimal(const Text& text) {
    std::uint32_t v = 0;
    for (char16_t c : text) {
        if (c < u'0' || c > u'9') break;
        v = v * 10 + static_cast<std::uint32_t>(c - u'0');
        if (v > 0xFFFFFFu) break;
    }
    return v;
}

Text StripExtension(const Text& name) {
    const auto dot = name.find_last_of(u'.');
    return dot == Text::npos ? name : name.substr(0, dot);
}

bool IsInsideFolder(const Text& path, const Text& folder) {
    if (folder.empty() || path.size() <= folder.size()) return false;
    for (std::size_t i = 0; i < folder.size(); ++i) {
        char16_t a = path[i], b = folder[i];
        if (a >= u'a' && a <= u'z') a = static_cast<char16_t>(a - 32);
        if (b >= u'a' && b <= u'z') b = static_cast<char16_t>(b - 32);
        if (a == u'/') a = u'\\';
        if (b == u'/') b = u'\\';
        if (a != b) return false;
    }
    // No way back out of the folder.
    return path.find(u"..") == Text::npos;
}

}  // namespace

Text FileNamePart(const Text& path) {
    const auto cut = path.find_last_of(u"\\/:");
    return cut == Text::npos ? path : path.substr(cut + 1);
}

Text FolderPart(const Text& path) {
    const auto cut = path.find_last_of(u"\\/");
    return cut == Text::npos ? Text() : path.substr(0, cut + 1);
}

CFlnx::CFlnx(IModelHost& host) : host_(host), reg_(host) {}

int CFlnx::Init(const Text& printer, const Text& driver, bool languageManager, void* printerHandle) {
    if (printer.empty() || driver.empty()) return 0;
    printer_ = printer;
    driver_ = driver;
    // The registry-service module lies in the driver directory; without it the registry object
    // is still usable (its routed accesses fail).
    Text service;
    ReadKeyWithDirectory(kBuild64 ? 58 : 57, service);
    reg_.Init(printer, driver, host_.UserName(), service);
    language_.reset();
    if (languageManager) {
        Text file;
        GetDataFilePath(file);
        language_ = host_.CreateLanguageManager();
        if (language_ && language_->Initialize(driver, file, printer, printerHandle) < 0) language_.reset();
    }
    return 1;
}

bool CFlnx::LanguagePath(const Text& key, Text& out, bool second) {
    if (!language_) return false;
    Text path;
    const long hr = second ? language_->GetLibraryPath2(key, path) : language_->GetLibraryPath(key, path);
    if (hr < 0 || path.empty() || path.size() > kMaxPathChars) return false;
    out = path;
    return true;
}

bool CFlnx::LanguageText(int kind, std::size_t maxChars, Text& out) {
    if (!language_) return false;
    std::vector<char16_t> buffer(maxChars + 1, 0);
    std::size_t size = buffer.size() * 2;
    if (language_->GetInformation(kind, nullptr, 0, buffer.data(), size) < 0) return false;
    buffer.back() = 0;
    Text text(buffer.data());
    if (text.empty() || text.size() > maxChars) return false;
    out = text;
    return true;
}

long CFlnx::GetLanguageInformation(const void* request1, const void* request2, std::uint16_t* out1, char16_t* out2,
                                   std::size_t nameChars) {
    if (!request1 || !request2 || !out1 || !out2 || nameChars == 0) return kHrInvalidArg;
    if (!language_) return kHrFail;
    // The two pointers, each in an 8-byte slot in both builds.
    std::uint8_t request[16] = {};
    const std::uint64_t a = reinterpret_cast<std::uintptr_t>(request1), b = reinterpret_cast<std::uintptr_t>(request2);
    std::memcpy(request, &a, 8);
    std::memcpy(request + 8, &b, 8);
    std::vector<std::uint8_t> answer(2 + 2 * nameChars, 0);
    std::size_t size = answer.size();
    const long hr = language_->GetInformation(3, request, sizeof request, answer.data(), size);
    if (hr < 0) return hr;
    std::memcpy(out1, answer.data(), 2);
    const std::size_t n = std::min(nameChars - 1, size > 2 ? (size - 2) / 2 : 0);
    std::memcpy(out2, answer.data() + 2, n * 2);
    out2[n] = 0;
    return hr;
}

const char* CFlnx::KeyName(std::uint16_t number) {
    const KeyRow* row = FindKey(number);
    return row ? row->name : nullptr;
}

int CFlnx::ReadDriverInfoKey(IModelHost& host, std::uint16_t number, Text& out, const Text& file) {
    if (file.empty()) return 0;
    const KeyRow* row = FindKey(number);
    // A number that names no key reads the empty key name, which finds nothing.
    if (!row) return 0;
    return ReadProfile(host, file, SectionName(row->section), ToText(row->name), out) ? 1 : 0;
}

int CFlnx::PrependDirectory(Text& path, const Text& reference, bool flag) {
    if (!flag) return 1;
    path = FolderPart(reference) + path;
    if (path.size() > kMaxPathChars) return 0;
    return 1;
}

int CFlnx::GetDataFilePath(Text& out) {
    if (dataFilePath_.empty()) {
        DriverFiles files;
        if (printer_.empty() || !host_.GetDriverFiles(printer_, files) || files.dataFile.empty()) return 0;
        if (files.dataFile.size() > kMaxPathChars) return 0;
        dataFilePath_ = files.dataFile;
    }
    out = dataFilePath_;
    return 1;
}

int CFlnx::GetDriverDirectory(Text& out) {
    DriverFiles files;
    if (printer_.empty() || !host_.GetDriverFiles(printer_, files)) return 0;
    const Text folder = FolderPart(files.driverPath);
    if (folder.empty()) return 0;
    out = folder;
    return 1;
}

int CFlnx::ReadKey(std::uint16_t number, Text& out) {
    Text file;
    if (!GetDataFilePath(file)) return 0;
    return ReadDriverInfoKey(host_, number, out, file);
}

int CFlnx::ReadKeyWithDirectory(std::uint16_t number, Text& out) {
    Text file, value;
    if (!GetDataFilePath(file) || !ReadDriverInfoKey(host_, number, value, file)) return 0;
    if (!PrependDirectory(value, file, true)) return 0;
    out = value;
    return 1;
}

int CFlnx::GetKeyPath(std::uint16_t number, Text& out) { return ReadKeyWithDirectory(number, out); }

int CFlnx::GetKeyBaseName(std::uint16_t number, Text& out) {
    Text path;
    if (!ReadKeyWithDirectory(number, path)) return 0;
    out = StripExtension(FileNamePart(path));
    return 1;
}

int CFlnx::ReadModelFileKey(int kind, Text& out, const Text& file, bool prefix, const Text& suffix) {
    static const char16_t* const kNames[] = {u"OutPutResource", u"CfgFileI", u"UcfFileI"};
    out.clear();
    if (kind < 0 || kind > 2 || file.empty()) return 0;
    Text value;
    const Text key = kNames[kind];
    bool found = !suffix.empty() && ReadProfile(host_, file, kMainSection, key + suffix, value);
    if (!found) found = ReadProfile(host_, file, kMainSection, key, value);
    if (!found) return 0;
    if (!PrependDirectory(value, file, prefix)) return 0;
    out = value;
    return 1;
}

int CFlnx::GetModelDataFilePath(Text& out, const Text& suffix) {
    if (!modelDataPath_.empty() && modelDataSuffix_ == suffix) {
        out = modelDataPath_;
        return 1;
    }
    Text file;
    if (!GetDataFilePath(file)) return 0;
    const Text driverFolder = FolderPart(file);
    const Text key = u"SOFTWARE\\Norda\\PRINTER\\" + driver_;
    // A redirection of the model data file is taken only when it stays inside the driver
    // directory: the key is writable by more accounts than the driver directory.
    std::vector<std::uint8_t> data;
    if (reg_.GetKeyValue(RegRoot::LocalMachine, key, u"QYCfgFileName", data) == 0 && data.size() <= 520) {
        Text redirected;
        for (std::size_t i = 0; i + 1 < data.size(); i += 2) {
            const char16_t c = static_cast<char16_t>(LoadU16(&data[i]));
            if (!c) break;
            redirected.push_back(c);
        }
        if (!redirected.empty() && redirected.size() <= kMaxPathChars && IsInsideFolder(redirected, driverFolder)) {
            modelDataPath_ = redirected;
            modelDataSuffix_ = suffix;
            out = modelDataPath_;
            return 1;
        }
    }
    std::uint32_t activeRegion = 0;
    host_.GetPrinterDataDword(printer_, u"ActiveRegionInfo", activeRegion);

    Text path;
    // The language module's model data file first; taken, as the redirection is, only inside
    // the driver directory.
    Text language;
    if (LanguagePath(u"CfgFileI", language, true) && IsInsideFolder(language, driverFolder)) {
        path = language;
    } else if (!suffix.empty()) {
        if (!ReadModelFileKey(1, path, file, true, suffix)) return 0;
    } else if (!ReadKeyWithDirectory(1, path)) {
        return 0;
    }
    modelDataPath_ = path;
    modelDataSuffix_ = suffix;
    out = path;
    if (activeRegion == 1) {
        std::vector<std::uint8_t> bytes((path.size() + 1) * 2, 0);
        for (std::size_t i = 0; i < path.size(); ++i) StoreU16(&bytes[2 * i], path[i]);
        reg_.SetKeyValue(RegRoot::LocalMachine, key, u"QYCfgFileName", RegType::String, bytes.data(), bytes.size(),
                         false);
    }
    return 1;
}

int CFlnx::GetDataFilesFolder(Text& out) {
    const Text driverKey = u"SOFTWARE\\Norda\\PRINTER\\" + driver_;
    if (driver_.empty()) return 0;
    if (reg_.KeyExists(RegRoot::LocalMachine, u"SOFTWARE\\Norda")) {
        Text folder;
        if (reg_.GetItemString(kItemFilesPath, folder) == 0 && !folder.empty() && folder.size() <= kMaxPathChars) {
            out = folder;
            return 1;
        }
    }
    const Text appData = host_.CommonAppDataFolder();
    if (appData.empty() || !host_.CreateFolder(appData, false)) return 0;
    const Text maker = appData + u"\\Norda";
    if (!host_.CreateFolder(maker, false)) return 0;
    const Text folder = maker + u"\\" + driver_;
    if (folder.size() + 1 > kMaxPathChars || !host_.CreateFolder(folder, true)) return 0;
    out = folder + u"\\";
    reg_.SetItemString(kItemFilesPath, out, RegView::Both);
    return 1;
}

int CFlnx::GetUserSettingsFilePath(Text& out, const Text& suffix) {
    Text file, name, folder;
    if (!GetDataFilePath(file) || !ReadModelFileKey(2, name, file, false, suffix)) return 0;
    if (!GetDataFilesFolder(folder)) return 0;
    const Text path = folder + FileNamePart(name);
    if (path.size() > kMaxPathChars) return 0;
    out = path;
    return 1;
}

int CFlnx::GetWatermarkFilePath(Text& out) {
    Text path, folder;
    if (!LanguageText(4, kMaxPathChars, path) && !ReadKeyWithDirectory(9, path)) return 0;
    if (!GetDataFilesFolder(folder)) return 0;
    const Text result = folder + FileNamePart(path);
    if (result.size() > kMaxPathChars) return 0;
    out = result;
    return 1;
}

int CFlnx::IsUILanguageMatch() {
    Text value;
    std::uint32_t l = 0;
    if (ReadKey(3, value)) l = ParseDecimal(FileNamePart(value));
    const std::uint32_t u = host_.UserDefaultLangId();
    if ((l & 0x3FF) != (u & 0x3FF)) return 0;
    return ((l & 0xFC00) == (u & 0xFC00) || l < 1024) ? 1 : 0;
}

int CFlnx::ReadLanguagePair(std::uint16_t primary, Text& out) {
    const std::uint16_t second = static_cast<std::uint16_t>(primary + 1);
    const bool match = IsUILanguageMatch() == 1;
    if (ReadKeyWithDirectory(match ? primary : second, out)) return 1;
    return ReadKeyWithDirectory(match ? second : primary, out);
}

int CFlnx::GetUIResModule(Text& out) { return ReadLanguagePair(kBuild64 ? 51 : 5, out); }
int CFlnx::GetPreviewModule(Text& out) { return ReadLanguagePair(19, out); }
int CFlnx::GetHelpFileByLanguage(Text& out) { return ReadLanguagePair(7, out); }
int CFlnx::GetHelpFilePath(Text& out) { return ReadLanguagePair(7, out); }
// The language manager first (the build's own key), then the language pair.
int CFlnx::GetUIResPTModule(Text& out) {
    if (LanguagePath(kBuild64 ? u"UIRESPTModuleI64" : u"UIRESPTModuleI", out)) return 1;
    return ReadLanguagePair(kBuild64 ? 61 : 59, out);
}
int CFlnx::GetUIResourceModulePath(Text& out) {
    if (LanguagePath(kBuild64 ? u"UIRESModuleI64" : u"UIRESModuleI", out)) return 1;
    return GetUIResModule(out);
}
int CFlnx::GetLocalizedHelpFilePath(Text& out) {
    if (LanguagePath(u"HelpFile", out)) return 1;
    return GetHelpFileByLanguage(out);
}

int CFlnx::GetModelName(Text& out) { return ReadKey(32, out); }

int CFlnx::GetDefaultWord(std::uint16_t* out) {
    if (!out) return 0;
    *out = 0;
    return 1;
}

int CFlnx::GetUIModulePath(Text& out, bool fullPath) {
    Text path;
    if (!ReadKeyWithDirectory(4, path)) return 0;
    out = fullPath ? path : FileNamePart(path);
    return 1;
}

int CFlnx::GetStatusInfoModulePath(Text& out) { return ReadKeyWithDirectory(kBuild64 ? 53 : 10, out); }
int CFlnx::GetUtilityModulePath(Text& out) { return ReadKeyWithDirectory(33, out); }
int CFlnx::GetOutputModulePath(Text& out) { return ReadKeyWithDirectory(11, out); }

int CFlnx::GetSystemDirectory(Text& out) {
    out = host_.SystemDirectory();
    if (out.empty() || out.back() != u'\\') out.push_back(u'\\');
    return 1;
}

int CFlnx::GetWindowsDirectory(Text& out) {
    out = host_.WindowsDirectory();
    if (out.empty() || out.back() != u'\\') out.push_back(u'\\');
    return 1;
}

int CFlnx::GetStatusReaderProgramName(Text& out) {
    Text file;
    if (!GetDataFilePath(file)) return 0;
    if (!ReadDriverInfoKey(host_, 41, out, file)) out = u"QYIBSR30.EXE";
    return 1;
}

int CFlnx::GetRegion() {
    Text file, value;
    if (!LanguageText(7, 32, value)) {
        if (!GetDataFilePath(file)) return 0;
        if (!ReadProfile(host_, file, u"Region Setting", u"Region", value) || value.empty()) return 0;
    }
    if (value.size() > 32) return 0;
    if (value == u"A") return 1;
    if (value == u"W") return 2;
    if (value == u"J") return 3;
    if (value == u"P") return 4;
    if (value == u"L" || value == u"B") return 5;
    return 0;
}

}  // namespace kv::modeldata
