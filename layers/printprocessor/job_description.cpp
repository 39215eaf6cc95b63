#include "layers/printprocessor/job_description.h"

#include <cstring>
#include <limits>
#include <map>
#include <sstream>

namespace kv::printprocessor {

namespace {

using kv::jobcontrol::JCJobBlock;

enum class Kind { U8, U16, I16, U32, I32, Text };
struct Field {
    std::size_t offset;
    Kind kind;
    std::size_t chars;   // text fields: characters including the terminator
};

const std::map<std::string, Field>& Fields()
{
    using B = JCJobBlock;
    static const std::map<std::string, Field> fields = {
        {"job_flags", {offsetof(B, m_wJobFlags), Kind::U16, 0}},
        {"rotate_sel", {offsetof(B, m_wRotateSel), Kind::U16, 0}},
        {"page_width", {offsetof(B, m_nPageWidth), Kind::U32, 0}},
        {"page_height", {offsetof(B, m_nPageHeight), Kind::U32, 0}},
        {"print_width", {offsetof(B, m_nPrintWidth), Kind::U32, 0}},
        {"print_height", {offsetof(B, m_nPrintHeight), Kind::U32, 0}},
        {"cache_capacity", {offsetof(B, m_nCacheCapacity), Kind::U32, 0}},
        {"orientation", {offsetof(B, m_wOrientation), Kind::I16, 0}},
        {"color", {offsetof(B, m_wColor), Kind::I16, 0}},
        {"replay_options", {offsetof(B, m_byReplayOptions), Kind::U8, 0}},
        {"driver_info", {offsetof(B, m_szDriverInfoPath), Kind::Text, 260}},
        {"printer_name", {offsetof(B, m_szPrinterName), Kind::Text, 260}},
        {"extra_size", {offsetof(B, m_wExtraSize), Kind::U16, 0}},
        {"media_mode", {offsetof(B, m_wMediaMode), Kind::I16, 0}},
        {"res_x", {offsetof(B, m_wResX), Kind::U16, 0}},
        {"res_y", {offsetof(B, m_wResY), Kind::U16, 0}},
        {"layout_flags", {offsetof(B, m_wLayoutFlags), Kind::U16, 0}},
        {"layout_kind", {offsetof(B, m_wLayoutKind), Kind::U16, 0}},
        {"page_order", {offsetof(B, m_wPageOrder), Kind::I16, 0}},
        {"feed_dir2", {offsetof(B, m_wFeedDir2), Kind::I16, 0}},
        {"feed_dir", {offsetof(B, m_wFeedDir), Kind::I16, 0}},
        {"page_gap", {offsetof(B, m_wPageGap), Kind::I16, 0}},
        {"shift_y", {offsetof(B, m_wShiftY), Kind::I16, 0}},
        {"shift_x", {offsetof(B, m_wShiftX), Kind::I16, 0}},
        {"color_options", {offsetof(B, m_byColorOptions), Kind::U8, 0}},
        {"correction_mode", {offsetof(B, m_wCorrectionMode), Kind::I16, 0}},
        {"color_sel_a", {offsetof(B, m_wColorSelA), Kind::I16, 0}},
        {"color_sel_b", {offsetof(B, m_wColorSelB), Kind::I16, 0}},
        {"watermark_options", {offsetof(B, m_byWatermarkOptions), Kind::U8, 0}},
        {"printer_key", {offsetof(B, m_szPrinterKey), Kind::Text, 32}},
        {"setting_flags", {offsetof(B, m_dwSettingFlags), Kind::U32, 0}},
        {"poster_kind", {offsetof(B, m_wPosterKind), Kind::I16, 0}},
        {"stamp_options", {offsetof(B, m_byStampOptions), Kind::U8, 0}},
        {"poster_flags", {offsetof(B, m_dwPosterFlags), Kind::U32, 0}},
        {"tile_width_360", {offsetof(B, m_nTileWidth360), Kind::I32, 0}},
        {"tile_height_360", {offsetof(B, m_nTileHeight360), Kind::I32, 0}},
        {"output_flags", {offsetof(B, m_dwOutputFlags), Kind::U32, 0}},
        {"icm_flags", {offsetof(B, m_dwICMFlags), Kind::U32, 0}},
        {"cut_reserve", {offsetof(B, m_nCutReserve), Kind::I32, 0}},
        {"red_eye_mode", {offsetof(B, m_wRedEyeMode), Kind::I16, 0}},
        {"trace_level", {offsetof(B, m_wTraceLevel), Kind::I16, 0}},
    };
    return fields;
}

std::string Trim(const std::string& s)
{
    const std::size_t a = s.find_first_not_of(" \t\r"), b = s.find_last_not_of(" \t\r");
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

bool ParseNumber(const std::string& text, long long* out)
{
    if (text.empty() || text.size() > 20) return false;
    std::size_t i = 0;
    bool negative = false;
    if (text[0] == '-') negative = true, i = 1;
    int base = 10;
    if (text.size() > i + 2 && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) base = 16, i += 2;
    if (i >= text.size()) return false;
    long long v = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        int d;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
        else return false;
        if (v > (std::numeric_limits<long long>::max() - d) / base) return false;
        v = v * base + d;
    }
    *out = negative ? -v : v;
    return true;
}

bool Store(std::uint8_t* base, const Field& f, const std::string& value)
{
    if (f.kind == Kind::Text) {
        // UTF-8 is not decoded: names are ASCII.
        if (value.size() + 1 > f.chars) return false;
        for (char c : value)
            if (static_cast<unsigned char>(c) >= 0x80) return false;
        std::u16string wide(value.begin(), value.end());
        std::memset(base + f.offset, 0, f.chars * 2);
        std::memcpy(base + f.offset, wide.data(), wide.size() * 2);
        return true;
    }
    long long v;
    if (!ParseNumber(value, &v)) return false;
    auto put = [&](auto typed, long long lo, long long hi) {
        if (v < lo || v > hi) return false;
        typed = static_cast<decltype(typed)>(v);
        std::memcpy(base + f.offset, &typed, sizeof typed);
        return true;
    };
    switch (f.kind) {
    case Kind::U8: return put(std::uint8_t{}, 0, 0xFF);
    case Kind::U16: return put(std::uint16_t{}, 0, 0xFFFF);
    case Kind::I16: return put(std::int16_t{}, -32768, 32767);
    case Kind::U32: return put(std::uint32_t{}, 0, 0xFFFFFFFFll);
    case Kind::I32: return put(std::int32_t{}, -2147483648ll, 2147483647ll);
    default: return false;
    }
}

}  // namespace

bool ParseJobDescription(const std::string& text, kv::jobcontrol::JCJobBlock* block, std::string* error)
{
    std::memset(static_cast<void*>(block), 0, sizeof *block);   // the caller's block, not constructed here
    block->m_wExtraSize = static_cast<std::uint16_t>(kv::jobcontrol::kJobBlockMaxExtra);
    auto* base = reinterpret_cast<std::uint8_t*>(block);
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        const std::size_t hash = line.find('#');
        if (hash != std::string::npos) line.resize(hash);
        line = Trim(line);
        if (line.empty()) continue;
        const std::size_t eq = line.find('=');
        auto fail = [&](const std::string& why) {
            *error = "line " + std::to_string(number) + ": " + why;
            return false;
        };
        if (eq == std::string::npos) return fail("expected name = value");
        const std::string name = Trim(line.substr(0, eq)), value = Trim(line.substr(eq + 1));
        if (name == "hot_folder") {
            long long v;
            if (!ParseNumber(value, &v) || (v != 0 && v != 1)) return fail("hot_folder is 0 or 1");
            block->m_wJobFlags = static_cast<std::uint16_t>(v ? block->m_wJobFlags | kv::jobcontrol::kJobHotFolder
                                                              : block->m_wJobFlags & ~kv::jobcontrol::kJobHotFolder);
            continue;
        }
        const auto it = Fields().find(name);
        if (it == Fields().end()) return fail("unknown field \"" + name + "\"");
        if (!Store(base, it->second, value)) return fail("value of " + name + " does not fit: \"" + value + "\"");
    }
    if (block->m_wExtraSize > kv::jobcontrol::kJobBlockMaxExtra) {
        *error = "extra_size above 1176";
        return false;
    }
    return true;
}

}  // namespace kv::printprocessor
