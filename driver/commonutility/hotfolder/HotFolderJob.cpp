#include "driver/commonutility/hotfolder/HotFolderJob.h"

#include <cstdio>
#include <cwchar>
#include <fstream>
#include <iterator>
#include <system_error>

namespace kv::hotfolder {

namespace {

std::wstring Lower(std::wstring text) {
    for (wchar_t& c : text)
        if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
    return text;
}

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

std::wstring Trim(const std::wstring& text) {
    size_t first = 0, last = text.size();
    while (first < last && IsBlank(text[first])) ++first;
    while (last > first && IsBlank(text[last - 1])) --last;
    return text.substr(first, last - first);
}

// The bytes as text: UTF-16LE after the mark (a lone surrogate kept as it is), else 8-bit.
std::wstring Decode(const uint8_t* data, size_t size) {
    std::wstring text;
    if (data == nullptr) return text;
    if (size >= 2 && data[0] == kJobInfoBom[0] && data[1] == kJobInfoBom[1]) {
        std::u16string units;
        units.reserve((size - 2) / 2);
        for (size_t i = 2; i + 1 < size; i += 2) units.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
        if constexpr (sizeof(wchar_t) == 2) {
            text.assign(units.begin(), units.end());
        } else {
            for (size_t i = 0; i < units.size(); ++i) {
                char32_t c = units[i];
                if (c >= 0xD800 && c < 0xDC00 && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] < 0xE000) {
                    c = 0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00);
                    ++i;
                }
                text.push_back(static_cast<wchar_t>(c));
            }
        }
        return text;
    }
    text.reserve(size);
    for (size_t i = 0; i < size; ++i) text.push_back(static_cast<wchar_t>(data[i]));
    return text;
}

void AppendUtf16(std::vector<uint8_t>& out, const std::wstring& text) {
    for (wchar_t wc : text) {
        uint32_t c = static_cast<uint32_t>(wc);
        if (sizeof(wchar_t) == 4 && c >= 0x10000) {
            c -= 0x10000;
            const uint16_t hi = static_cast<uint16_t>(0xD800 + (c >> 10)), lo = static_cast<uint16_t>(0xDC00 + (c & 0x3FF));
            out.push_back(static_cast<uint8_t>(hi & 0xFF));
            out.push_back(static_cast<uint8_t>(hi >> 8));
            out.push_back(static_cast<uint8_t>(lo & 0xFF));
            out.push_back(static_cast<uint8_t>(lo >> 8));
            continue;
        }
        out.push_back(static_cast<uint8_t>(c & 0xFF));
        out.push_back(static_cast<uint8_t>((c >> 8) & 0xFF));
    }
}

// The profile functions' integer: optional blanks and sign, leading decimal digits, else 0.
uint32_t ProfileNumber(const std::wstring& text) {
    size_t i = 0;
    while (i < text.size() && IsBlank(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == L'-' || text[i] == L'+')) negative = text[i++] == L'-';
    uint32_t value = 0;
    while (i < text.size() && text[i] >= L'0' && text[i] <= L'9') value = value * 10u + static_cast<uint32_t>(text[i++] - L'0');
    return negative ? 0u - value : value;
}

void PutLE16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
void PutLE32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
uint16_t GetLE16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t GetLE32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

}  // namespace

std::wstring FieldText(const HFChar* field, size_t capacity) {
    std::wstring text;
    if (field == nullptr) return text;
    for (size_t i = 0; i < capacity && field[i] != 0; ++i) text.push_back(static_cast<wchar_t>(field[i]));
    return text;
}

bool SetField(HFChar* field, size_t capacity, const std::wstring& text) {
    if (field == nullptr || capacity == 0) return false;
    if (text.size() >= capacity) {
        field[0] = 0;
        return false;
    }
    for (size_t i = 0; i < text.size(); ++i) field[i] = static_cast<HFChar>(text[i]);
    field[text.size()] = 0;
    return true;
}

std::wstring TrimTrailingBackslash(const std::wstring& path) {
    std::wstring out = path;
    while (!out.empty() && out.back() == L'\\') out.pop_back();
    return out;
}

std::wstring SpoolFolderPath(const std::wstring& hotFolder) { return hotFolder + L"\\" + kSpoolFolderName; }

std::wstring WorkFolderPrefix(const std::wstring& hotFolder) {
    std::wstring temp = hotFolder + L"\\" + kTempFolderName;
    if (temp.back() != L'\\') temp += L'\\';
    return temp + kWorkFolderPrefix;
}

std::wstring WorkFolderPath(const std::wstring& workFolderPrefix, uint32_t jobId) {
    return workFolderPrefix + std::to_wstring(jobId);
}

std::wstring JobFolderPath(const std::wstring& spoolFolder, const std::wstring& uuidText) {
    return spoolFolder + L"\\" + uuidText;
}

std::wstring PageFileName(int page) {
    wchar_t name[40];
    std::swprintf(name, sizeof(name) / sizeof(name[0]), kPageFileNameMacro, page);
    return name;
}

std::wstring ClaimedName(const std::wstring& fileName) { return fileName + kClaimedSuffix; }

std::wstring SanitizeProfileValue(const std::wstring& text) {
    std::wstring out = text;
    for (wchar_t& c : out)
        if (static_cast<uint32_t>(c) < 0x20 || c == 0x7F) c = L' ';
    return out;
}

bool ParseProfileSection(const uint8_t* data, size_t size, const std::wstring& section,
                         std::vector<std::pair<std::wstring, std::wstring>>& out) {
    out.clear();
    const std::wstring text = Decode(data, size);
    const std::wstring wanted = Lower(section);
    bool inSection = false, found = false;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find_first_of(L"\r\n", pos);
        if (end == std::wstring::npos) end = text.size();
        const std::wstring line = Trim(text.substr(pos, end - pos));
        pos = end + 1;
        if (line.empty() || line[0] == L';') continue;
        if (line[0] == L'[') {
            const size_t close = line.find(L']');
            const std::wstring name = Trim(line.substr(1, close == std::wstring::npos ? std::wstring::npos : close - 1));
            // The profile functions read the first section of a name only.
            if (found && inSection) break;
            inSection = Lower(name) == wanted;
            found = found || inSection;
            continue;
        }
        if (!inSection) continue;
        const size_t eq = line.find(L'=');
        if (eq == std::wstring::npos) continue;
        const std::wstring key = Lower(Trim(line.substr(0, eq)));
        std::wstring value = Trim(line.substr(eq + 1));
        if (value.size() >= 2 && ((value.front() == L'"' && value.back() == L'"') || (value.front() == L'\'' && value.back() == L'\'')))
            value = value.substr(1, value.size() - 2);
        bool seen = false;
        for (const auto& kv : out) seen = seen || kv.first == key;
        if (!seen) out.emplace_back(key, value);
    }
    return found;
}

bool ParseJobInfo(const uint8_t* data, size_t size, JobInfo& out) {
    out = JobInfo{};
    std::vector<std::pair<std::wstring, std::wstring>> keys;
    if (!ParseProfileSection(data, size, SECTION_ROOT, keys)) return false;
    auto value = [&](const wchar_t* key) -> std::wstring {
        const std::wstring wanted = Lower(key);
        for (const auto& kv : keys)
            if (kv.first == wanted) return kv.second;
        return std::wstring();
    };
    out.docname = value(KEY_DOCNAME);
    out.jobid = ProfileNumber(value(KEY_JOBID));
    out.queuename = value(KEY_QUEUENAME);
    out.linkid = value(KEY_LINKID);
    out.orderTime.wYear = static_cast<uint16_t>(ProfileNumber(value(KEY_ORDER_YEAR)));
    out.orderTime.wMonth = static_cast<uint16_t>(ProfileNumber(value(KEY_ORDER_MONTH)));
    out.orderTime.wDayOfWeek = static_cast<uint16_t>(ProfileNumber(value(KEY_ORDER_DAYOFWEEK)));
    out.orderTime.wDay = static_cast<uint16_t>(ProfileNumber(value(KEY_ORDER_DAY)));
    out.orderTime.wHour = static_cast<uint16_t>(ProfileNumber(value(KEY_ORDER_HOUR)));
    out.orderTime.wMinute = static_cast<uint16_t>(ProfileNumber(value(KEY_ORDER_MINUTE)));
    out.orderTime.wSecond = static_cast<uint16_t>(ProfileNumber(value(KEY_ORDER_SECOND)));
    out.orderTime.wMilliseconds = static_cast<uint16_t>(ProfileNumber(value(KEY_ORDER_MSECOND)));
    return true;
}

std::vector<uint8_t> FormatJobInfo(const JobInfo& info) {
    const HFSystemTime& t = info.orderTime;
    const std::wstring values[12] = {SanitizeProfileValue(info.docname), std::to_wstring(info.jobid),
                                     SanitizeProfileValue(info.queuename), SanitizeProfileValue(info.linkid),
                                     std::to_wstring(t.wYear), std::to_wstring(t.wMonth), std::to_wstring(t.wDayOfWeek),
                                     std::to_wstring(t.wDay), std::to_wstring(t.wHour), std::to_wstring(t.wMinute),
                                     std::to_wstring(t.wSecond), std::to_wstring(t.wMilliseconds)};
    std::wstring text = std::wstring(L"[") + SECTION_ROOT + L"]\r\n";
    for (size_t i = 0; i < kJobInfoKeys.size(); ++i) text += std::wstring(kJobInfoKeys[i]) + L"=" + values[i] + L"\r\n";
    std::vector<uint8_t> out(kJobInfoBom, kJobInfoBom + 2);
    AppendUtf16(out, text);
    return out;
}

uint32_t BitmapStride(int32_t width) {
    if (width <= 0 || width > 0x0FFFFFFF) return 0;
    return (static_cast<uint32_t>(width) * 3u + 3u) & ~3u;
}

bool BuildBitmapHeader(int32_t width, int32_t height, uint8_t (&out)[kBitmapHeaderSize]) {
    const uint32_t stride = BitmapStride(width);
    if (stride == 0 || height <= 0) return false;
    const uint64_t image = static_cast<uint64_t>(stride) * static_cast<uint32_t>(height);
    if (image + kBitmapHeaderSize > 0xFFFFFFFFull) return false;
    for (uint8_t& b : out) b = 0;
    out[0] = 'B';
    out[1] = 'M';
    PutLE32(out + 2, static_cast<uint32_t>(image + kBitmapHeaderSize));
    PutLE32(out + 10, kBitmapHeaderSize);
    PutLE32(out + 14, 40);
    PutLE32(out + 18, static_cast<uint32_t>(width));
    PutLE32(out + 22, static_cast<uint32_t>(-height));
    PutLE16(out + 26, 1);
    PutLE16(out + 28, 24);
    PutLE32(out + 30, 0);
    PutLE32(out + 34, static_cast<uint32_t>(image));
    return true;
}

bool ParseBitmapHeader(const uint8_t* data, size_t size, uint64_t fileBytes, BitmapGeometry& out) {
    out = BitmapGeometry{};
    if (data == nullptr || size < kBitmapHeaderSize) return false;
    if (data[0] != 'B' || data[1] != 'M') return false;
    if (GetLE32(data + 10) != kBitmapHeaderSize || GetLE32(data + 14) != 40) return false;
    const int32_t width = static_cast<int32_t>(GetLE32(data + 18));
    const int32_t rawHeight = static_cast<int32_t>(GetLE32(data + 22));
    if (width <= 0 || rawHeight >= 0 || rawHeight == INT32_MIN) return false;
    if (GetLE16(data + 26) != 1 || GetLE16(data + 28) != 24 || GetLE32(data + 30) != 0) return false;
    const int32_t height = -rawHeight;
    const uint32_t stride = BitmapStride(width);
    if (stride == 0) return false;
    const uint64_t image = static_cast<uint64_t>(stride) * static_cast<uint32_t>(height);
    if (image + kBitmapHeaderSize > 0xFFFFFFFFull) return false;
    if (GetLE32(data + 34) != image || GetLE32(data + 2) != image + kBitmapHeaderSize) return false;
    if (fileBytes != 0 && fileBytes != image + kBitmapHeaderSize) return false;
    out.width = width;
    out.height = height;
    out.stride = stride;
    out.imageSize = static_cast<uint32_t>(image);
    out.fileSize = static_cast<uint32_t>(image + kBitmapHeaderSize);
    return true;
}

bool ReadJobFolder(const std::filesystem::path& folder, JobFolderView& out) {
    namespace fs = std::filesystem;
    out = JobFolderView{};
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return false;
    auto exists = [&](const std::wstring& name) {
        std::error_code e;
        return fs::is_regular_file(folder / name, e);
    };
    const std::wstring jobInfo = kJobInfoFileName, claimed = ClaimedName(kJobInfoFileName);
    out.claimed = exists(claimed);
    out.hasJobInfo = out.claimed || exists(jobInfo);
    if (out.hasJobInfo) {
        std::ifstream in(folder / (out.claimed ? claimed : jobInfo), std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        out.jobInfoRead = in.good() || in.eof() ? ParseJobInfo(bytes.data(), bytes.size(), out.info) : false;
    }
    out.hasDevMode = exists(kDevModeFileName) || exists(ClaimedName(kDevModeFileName));
    for (int page = 1;; ++page) {
        const std::wstring name = PageFileName(page);
        if (!exists(name) && !exists(ClaimedName(name))) break;
        out.pages = page;
    }
    out.complete = exists(kJobEndFileName);
    return true;
}

}  // namespace kv::hotfolder
