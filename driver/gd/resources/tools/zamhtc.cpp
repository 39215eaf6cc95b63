// Table compiler of the halftone resource module: reads the readable source tables (params.src
// and tables.src) and writes every table as a resource file plus the resource script that
// windres turns into Thornbury.
//
//   zamhtc <source folder> <output folder>
//
// Output: t<resource id>.bin per table and thornbury_tables.rc with one line per table
// ("<id> 2000 \"t<id>.bin\""). The parameter text is checked with the engine's own parser.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "driver/gd/halftone/zamh_param.h"
#include "driver/gd/resources/tools/zamh_writers.h"

namespace fs = std::filesystem;
using namespace zamhtc;

namespace {

// Stops the build by throwing std::runtime_error, which main catches and prints. Where a source
// line is at fault, `where` is its file:line, so the message leads straight to the text to
// correct. [[noreturn]] lets functions with a result end in a Fail call without a return after it.
[[noreturn]] void Fail(const std::string& where, const std::string& what) {
    throw std::runtime_error(where + ": " + what);
}

// Returns one piece more than there are separators and keeps empty ones: "a,,b" gives "a", "" and
// "b", and an empty text gives a single empty piece. Numeric lists depend on this, because ToInt
// then refuses the empty piece instead of a value silently going missing.
std::vector<std::string> Split(const std::string& s, char sep) {
    std::vector<std::string> out;
    std::string cur;
    for (char c : s) {
        if (c == sep) {
            out.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    out.push_back(cur);
    return out;
}

// Converts a whole word to an int or fails with its place.
int ToInt(const std::string& where, const std::string& s) {
    try {
        std::size_t used = 0;
        // Base 0 lets the prefix choose the base: "0x1F" is 31, and a leading zero means octal, so
        // "010" is 8 and not 10. `used` tells how far stoi got; a word such as "12px" stops at 2
        // and is refused by the next check.
        const int v = std::stoi(s, &used, 0);
        if (used != s.size()) Fail(where, "not a number: " + s);
        return v;
    } catch (const std::logic_error&) {
        // stoi reports text without a number and values beyond int as logic_error subclasses, and
        // both end here. The Fail inside the try throws a runtime_error, which this handler does
        // not catch, so it leaves with its own message.
        Fail(where, "not a number: " + s);
    }
}

// One source line: its words (a '#' starts a comment) and where it stands.
struct Line {
    std::string where;
    std::vector<std::string> words;
    // Indexes count the key as word 0, so the first value of a line is Int(1).
    int Int(std::size_t i) const {
        if (i >= words.size()) Fail(where, "missing value");
        return ToInt(where, words[i]);
    }
    // Converts the words from `from` to the end. A `from` past the last word gives an empty list
    // and no error, so callers that need a fixed number of values check the size themselves.
    std::vector<int> Ints(std::size_t from) const {
        std::vector<int> v;
        for (std::size_t i = from; i < words.size(); ++i) v.push_back(ToInt(where, words[i]));
        return v;
    }
};

// Reads a file into lines of words. Lines that are blank or hold nothing but a comment are
// dropped, so each returned line has a words[0], which the builders read without checking. The
// counter still runs over the dropped lines, so `where` gives the real position in the file.
std::vector<Line> ReadLines(const fs::path& path) {
    std::ifstream in(path);
    if (!in) Fail(path.string(), "cannot read");
    std::vector<Line> lines;
    std::string text;
    for (int n = 1; std::getline(in, text); ++n) {
        // The '#' is looked for before the words are split, so it cuts the line even in the middle
        // of a word; no value can contain one.
        const auto hash = text.find('#');
        if (hash != std::string::npos) text.resize(hash);
        std::istringstream words(text);
        Line line{path.filename().string() + ":" + std::to_string(n), {}};
        for (std::string w; words >> w;) line.words.push_back(w);
        if (!line.words.empty()) lines.push_back(line);
    }
    return lines;
}

// ---- Parameter table ----------------------------------------------------------------------

std::string BuildParamText(const std::vector<Line>& lines) {
    // The parameter table is plain text: title, format line, a line of column marks, the column
    // names, the rows, an end mark, then the name lists and the default document. The title and
    // format set here hold unless the source replaces them.
    std::string title = "parameters", format = "521";
    std::vector<std::string> methods, media, documents;
    std::string default_document;
    std::vector<std::string> rows;
    // Lines take effect in the order they stand. A row is checked and expanded as soon as it is
    // read, so the methods, media and documents it uses must be declared above it. Repeated list
    // keys append to their list, while a repeated title, format or default replaces the earlier
    // one.
    for (const Line& l : lines) {
        const std::string& key = l.words[0];
        std::vector<std::string> rest(l.words.begin() + 1, l.words.end());
        if (key == "title") {
            title.clear();
            for (const auto& w : rest) title += (title.empty() ? "" : " ") + w;
        } else if (key == "format") {
            format = rest.at(0);
        } else if (key == "methods") {
            methods.insert(methods.end(), rest.begin(), rest.end());
        } else if (key == "media") {
            media.insert(media.end(), rest.begin(), rest.end());
        } else if (key == "documents") {
            documents.insert(documents.end(), rest.begin(), rest.end());
        } else if (key == "default") {
            default_document = rest.at(0);
        } else if (key == "row") {
            if (rest.size() < 5) Fail(l.where, "row: methods media resolutions documents bits key=value...");
            // The optional columns with their defaults, built afresh for each row line so that no
            // value carries over to the next. The keys also serve as the list of permitted names:
            // the loop below refuses a key=value whose key is not here.
            std::map<std::string, std::string> ids = {{"cmm", "0"},     {"clut", "0"}, {"ecnv", "0"},  {"csmat", "-1"},
                                                      {"srcprof", "-1"}, {"ink", "-1"}, {"csmb", "0"},  {"msmb", "0"},
                                                      {"dither", "-1"}, {"extbl", "-1"}, {"vinfo", "-1"}, {"tmp", "-1"},
                                                      {"ht", "1"},      {"subtype", "0"}, {"ink_set", "-"}, {"micro", "-"}};
            for (std::size_t i = 5; i < rest.size(); ++i) {
                const auto eq = rest[i].find('=');
                if (eq == std::string::npos || !ids.count(rest[i].substr(0, eq))) Fail(l.where, "unknown row value " + rest[i]);
                ids[rest[i].substr(0, eq)] = rest[i].substr(eq + 1);
            }
            for (const auto& text : {ids["ink_set"], ids["micro"]}) {
                if (text.size() >= 16) Fail(l.where, "texts of the row hold at most 15 characters");
            }
            // One source row stands for every combination of its five comma lists. "a,b 0,1
            // 600x600 d 1" becomes 2 x 2 x 1 x 1 x 1 = 4 table rows, with the last list varying
            // fastest.
            for (const auto& method : Split(rest[0], ','))
                for (const auto& medium : Split(rest[1], ','))
                    for (const auto& resolution : Split(rest[2], ','))
                        for (const auto& document : Split(rest[3], ','))
                            for (const auto& bits : Split(rest[4], ',')) {
                                const auto x = resolution.find('x');
                                if (x == std::string::npos) Fail(l.where, "resolution as HxV");
                                if (std::find(methods.begin(), methods.end(), method) == methods.end())
                                    Fail(l.where, "unknown method " + method);
                                if (std::find(documents.begin(), documents.end(), document) == documents.end())
                                    Fail(l.where, "unknown document type " + document);
                                // The source names a medium by its zero-based place in the media
                                // list, and the table row gets the name itself. Inserting a medium
                                // in the middle of the list therefore changes what the existing
                                // rows refer to.
                                const int media_index = ToInt(l.where, medium);
                                if (media_index < 0 || media_index >= static_cast<int>(media.size()))
                                    Fail(l.where, "media index outside the media names");
                                // The order of these 27 fields must match the 27 names in `header`
                                // below; nothing compares the two, so a new column has to go into
                                // both at the same place.
                                const std::string fields[] = {
                                    ids["cmm"], ids["clut"], ids["ecnv"], ids["csmat"], ids["srcprof"], ids["ink"],
                                    ids["csmb"], ids["msmb"], ids["dither"], ids["extbl"], ids["vinfo"], ids["tmp"],
                                    ids["ht"], method, media[static_cast<std::size_t>(media_index)],
                                    resolution.substr(0, x), resolution.substr(x + 1), document, ids["subtype"], bits,
                                    ids["ink_set"], "0", "255", "0", "255", "17", ids["micro"]};
                                std::string row;
                                for (const auto& f : fields) row += (row.empty() ? "" : "\t") + f;
                                rows.push_back(row);
                            }
        } else {
            Fail(l.where, "unknown key " + key);
        }
    }
    if (methods.empty() || media.empty() || documents.empty() || default_document.empty() || rows.empty())
        Fail("params.src", "methods, media, documents, default and rows are required");
    const char* header[] = {"CMM-ID",  "cLUT-ID", "eCnv-ID", "csMat-ID",  "srcProf-ID", "INK-ID",     "cSMB-ID",
                            "mSMB-ID", "ubec_dither", "ubec_extbl", "ubec_vinfo", "ubec_tmp", "HT-ID", "Halftone",
                            "media",   "H-RES",   "V-RES",   "DocType",   "subType",    "OUT_BIT",    "ink_set",
                            "cDbG0",   "cDbG255", "mDbg0",   "mDbg255",   "GRID",       "Micro"};
    std::string text = title + "\r\n//" + format + "\tformat of the halftone parameter table\r\n";
    std::string marks, head;
    // The marks line carries one "i" for each header name, so it stays as wide as the rows when a
    // column is added to `header`.
    for (const char* h : header) {
        marks += (marks.empty() ? "" : "\t") + std::string("i");
        head += (head.empty() ? "" : "\t") + std::string(h);
    }
    text += marks + "\r\n" + head + "\r\n";
    for (const auto& r : rows) text += r + "\r\n";
    text += "/end of rows\r\n";
    // Writes names as one tab-separated record that starts with a tab. With per_line 12, a list of
    // 13 puts "@" after the 12th name and the 13th on the next line. The break for the last name
    // comes before that test, so a list of exactly 12 ends without "@". A per_line of 0 never
    // wraps.
    auto list = [&](const std::vector<std::string>& names, std::size_t per_line) {
        std::string out = "\t";
        for (std::size_t i = 0; i < names.size(); ++i) {
            out += names[i];
            if (i + 1 == names.size()) break;
            // A name ending in '@' continues the record on the next line.
            out += (per_line && (i + 1) % per_line == 0) ? "@\r\n\t" : "\t";
        }
        return out + "\r\n";
    };
    text += list(methods, 0) + list(media, 12) + list(documents, 0) + "\t" + default_document + "\r\n";
    return text;
}

// ---- Generators of table contents ----------------------------------------------------------

// Breakpoints "level:v0,v1,..." interpolated linearly over levels 0..count-1.
std::vector<std::vector<int>> Interpolate(const Line& l, std::size_t from, int count, std::size_t width) {
    // Parses all breakpoints before any level is filled in. Each must carry exactly `width`
    // values, one per output column, and the first and last must stand on level 0 and on count - 1
    // so that both ends of the range are given.
    std::vector<std::pair<int, std::vector<int>>> points;
    for (std::size_t i = from; i < l.words.size(); ++i) {
        const auto colon = l.words[i].find(':');
        if (colon == std::string::npos) Fail(l.where, "breakpoint as level:values");
        std::vector<int> values;
        for (const auto& v : Split(l.words[i].substr(colon + 1), ',')) values.push_back(ToInt(l.where, v));
        if (values.size() != width) Fail(l.where, "breakpoint with the wrong number of values");
        points.push_back({ToInt(l.where, l.words[i].substr(0, colon)), values});
    }
    if (points.size() < 2 || points.front().first != 0 || points.back().first != count - 1)
        Fail(l.where, "breakpoints from level 0 to the last level");
    std::vector<std::vector<int>> out(static_cast<std::size_t>(count), std::vector<int>(width));
    for (std::size_t p = 0; p + 1 < points.size(); ++p) {
        const auto& [x0, y0] = points[p];
        const auto& [x1, y1] = points[p + 1];
        // Equal levels would make the division below a division by zero, and falling ones would
        // leave levels unfilled.
        if (x1 <= x0) Fail(l.where, "breakpoints must rise");
        // Both ends of a segment are included, so an inner breakpoint is written twice with the
        // same value. The integer division cuts towards zero: from 0:0 to 255:100, level 128 gets
        // 100 * 128 / 255 = 50. Tables that need finer steps give their values in tenths, as the
        // gray balance does.
        for (int x = x0; x <= x1; ++x)
            for (std::size_t c = 0; c < width; ++c)
                out[static_cast<std::size_t>(x)][c] = y0[c] + (y1[c] - y0[c]) * (x - x0) / (x1 - x0);
    }
    return out;
}

// Recursive Bayer order of size 2^k, scaled to thresholds 0..4079.
std::vector<int> Bayer(int size) {
    // Starts from the single rank 0 and doubles the side each round, so `size` must be a power of
    // two. The result holds the ranks 0 to size * size - 1 row by row, each once; Pattern turns
    // them into thresholds.
    std::vector<int> m{0};
    for (int n = 1; n < size; n *= 2) {
        std::vector<int> next(static_cast<std::size_t>(4 * n * n));
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                // Each old rank v becomes four ranks, 4v to 4v + 3, spread over the four
                // quadrants: +0 top left, +2 top right, +3 bottom left, +1 bottom right. From {0}
                // this gives 0 2 / 3 1, so consecutive ranks land far apart and dots spread
                // evenly.
                const int v = 4 * m[static_cast<std::size_t>(y * n + x)];
                next[static_cast<std::size_t>(y * 2 * n + x)] = v;
                next[static_cast<std::size_t>(y * 2 * n + x + n)] = v + 2;
                next[static_cast<std::size_t>((y + n) * 2 * n + x)] = v + 3;
                next[static_cast<std::size_t>((y + n) * 2 * n + x + n)] = v + 1;
            }
        m = next;
    }
    return m;
}

// Threshold pattern of W x H: "bayer", "bayer-t" (transposed), "bayer-s<k>" (rows rotated by k).
std::vector<int> Pattern(const Line& l, const std::string& kind, int w, int h) {
    // Takes the smallest power of two that covers the longer side, since the transposed kind reads
    // rows as columns and needs the square to hold both. A pattern smaller than the square uses
    // its top left part.
    int size = 1;
    while (size < std::max(w, h)) size *= 2;
    const std::vector<int> b = Bayer(size);
    const int levels = size * size;
    std::vector<int> out(static_cast<std::size_t>(w * h));
    int rotate = 0;
    bool transpose = false;
    if (kind == "bayer-t") transpose = true;
    else if (kind.rfind("bayer-s", 0) == 0) rotate = ToInt(l.where, kind.substr(7));
    else if (kind != "bayer") Fail(l.where, "unknown pattern " + kind);
    // For "bayer-s3" row y is read 3 * y columns further on, wrapping at w, so a row keeps its own
    // thresholds in a turned order.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int sx = transpose ? y : (x + rotate * y) % w;
            const int sy = transpose ? x : y;
            // Maps the ranks onto 0 to 4079. For a 2 x 2 square the ranks 0, 1, 2, 3 become 0,
            // 1020, 2040, 3060. The multiplication comes before the division, or every rank would
            // be cut to 0.
            const long v = b[static_cast<std::size_t>(sy * size + sx)];
            out[static_cast<std::size_t>(y * w + x)] = static_cast<int>(v * 4080 / levels);
        }
    return out;
}

// How one colour's dark and light inks print: the reflectance (0..255) of the printed page at
// the channel values 0, 10 %, ..., 100 %, one list for the dark ink alone and one for the light
// ink alone (measured on the printer's decoded page, tables.src). Without lists a full dot of
// light ink counts as half a dot of dark ink.
struct InkResponse {
    std::vector<double> dark, light;   // 11 falling values each, or empty
    bool Measured() const { return dark.size() == 11 && light.size() == 11; }
};

double Interpolate(const std::vector<double>& points, double v) {
    // The 11 points stand 0.1 apart, so v = 0.25 gives at = 2.5 and lies halfway between points 2
    // and 3. The index is held at 9 because v = 1 would otherwise read a point past the end; there
    // the remainder is 1 and the result is exactly the last point.
    const double at = std::clamp(v, 0.0, 1.0) * 10.0;
    const int i = std::min(9, static_cast<int>(at));
    return points[static_cast<std::size_t>(i)] + (points[static_cast<std::size_t>(i) + 1] - points[static_cast<std::size_t>(i)]) * (at - i);
}

// The channel value at which a falling response reaches the reflectance r.
double Invert(const std::vector<double>& points, double r) {
    // The counterpart of Interpolate on the same 11 points. A reflectance lighter than the first
    // point needs no ink and one darker than the last gets the full channel. In between, with
    // points 3 and 4 at 200 and 180, r = 190 gives (3 + 0.5) / 10 = 0.35.
    if (r >= points.front()) return 0.0;
    if (r <= points.back()) return 1.0;
    for (int i = 0; i < 10; ++i) {
        const double a = points[static_cast<std::size_t>(i)], b = points[static_cast<std::size_t>(i) + 1];
        if (r <= a && r >= b) return (i + (a == b ? 0.0 : (a - r) / (a - b))) / 10.0;
    }
    return 1.0;
}

// The dark and light channel values of one colour amount v (0..1). The light ink prints the
// light end alone, up to `peak` of its channel; from there it fades out towards the full
// colour while the dark ink takes over, the two together printing what the dark ink alone
// would print at v: the page darkens evenly, with no step where the inks meet.
void SplitLightDark(double v, double peak, const InkResponse& ink, double* dark, double* light) {
    if (!ink.Measured()) {
        constexpr double kLightDensity = 0.5;
        // The amount at which the light ink alone reaches its peak. With peak 0.8 this is 0.4:
        // there light is 0.8 and dark 0. At v = 0.7 light has fallen to 0.8 * 0.3 / 0.6 = 0.4 and
        // dark supplies 0.7 - 0.2 = 0.5; at v = 1 light is 0 and dark 1. Separate keeps the peak
        // at 1 or less, so the divisor 1 - handOver is at least 0.5.
        const double handOver = kLightDensity * peak;
        *light = v <= handOver ? v / kLightDensity : peak * (1.0 - v) / (1.0 - handOver);
        *dark = std::clamp(v - kLightDensity * *light, 0.0, 1.0);
        return;
    }
    // The aim is the reflectance the dark ink alone would give at v. While the light ink can still
    // print a page that dark within its peak, it does so alone; reflectance falls as ink rises, so
    // "target >= lightPeak" means light enough for that.
    const double target = Interpolate(ink.dark, v);
    const double lightPeak = Interpolate(ink.light, peak);
    if (target >= lightPeak) {
        *light = Invert(ink.light, target);
        *dark = 0.0;
        return;
    }
    // The dark ink amount that prints as dark as the light ink at its peak, which is where the
    // fade starts. The light ink then runs linearly from its peak there to 0 at v = 1.
    const double handOver = Invert(ink.dark, lightPeak);
    *light = peak * (1.0 - v) / std::max(1e-6, 1.0 - handOver);
    // The two inks are taken to multiply: the light ink lets a share of the light through and the
    // dark ink must bring that down to the target. If the target is 60 and the light ink leaves
    // 153, the share is 0.6 and the dark ink is asked for the amount that prints 100. The 1e-6
    // floors keep both divisions from dividing by zero.
    const double lightPart = Interpolate(ink.light, *light) / 255.0;
    *dark = Invert(ink.dark, target / std::max(1e-6, lightPart));
}

// The ink separation of one RGB node into the channels of codes (C 1, LC 4, M 2, LM 5, Y 3,
// K 0 or 12, LK 7, LLK 11; other codes no ink): subtractive primaries and black generated above
// black_start; cyan and magenta with their light inks split as SplitLightDark says, the light
// ink's peak light_share percent of its channel. Without light blacks the black ink takes the
// whole black.
// ucr: the share (percent) of the gray the primaries give up where black prints.
std::vector<int> Separate(double r, double g, double b, const std::vector<std::uint8_t>& codes, int black_start, int light_share,
                          const InkResponse& ink, int ucr = 60) {
    // r, g and b may arrive below 0, down to -kBeyondFullInk after a correction, so these amounts
    // can exceed 1: r = -128 gives 383 / 255, about 1.5. They stay unclamped so that something is
    // left after the black share is taken off; the clamp at the end brings each channel back to 0
    // to 1.
    const double c = (255 - r) / 255.0, m = (255 - g) / 255.0, y = (255 - b) / 255.0;
    const double gray = std::min({c, m, y});
    // Black is 0 up to black_start and then climbs linearly to 1 at full gray. With black_start
    // 51, which is 0.2, a gray of 0.6 gives (0.6 - 0.2) / 0.8 = 0.5.
    const double k = gray <= black_start / 255.0 ? 0.0 : (gray - black_start / 255.0) / (1.0 - black_start / 255.0);
    // Takes the same amount off each primary. With ucr 60, k 0.5 and gray 0.6 that is 0.18, so a
    // cyan of 0.8 becomes 0.62. The floor at 0 covers a primary that has less than this to give.
    auto remove = [&](double v) { return std::max(0.0, v - ucr / 100.0 * k * gray); };
    const auto has = [&](int code) { return std::find(codes.begin(), codes.end(), code) != codes.end(); };
    const double peak = std::clamp(light_share / 100.0, 0.01, 1.0);
    // Without a light ink among the codes the dark ink keeps the whole amount. Where there is one,
    // the split overwrites both values. Cyan and magenta share the one pair of response lists.
    double cyanDark = remove(c), cyanLight = 0, magentaDark = remove(m), magentaLight = 0;
    if (has(4)) SplitLightDark(remove(c), peak, ink, &cyanDark, &cyanLight);
    if (has(5)) SplitLightDark(remove(m), peak, ink, &magentaDark, &magentaLight);
    const bool lightBlacks = has(7) || has(11);
    std::vector<int> out;
    // One value per entry of `codes`, in that order. Every caller stores them in the same order
    // beside the codes, so a channel is identified by its position.
    for (auto code : codes) {
        double v = 0;
        switch (code) {
            case 1: v = cyanDark; break;
            case 4: v = cyanLight; break;
            case 2: v = magentaDark; break;
            case 5: v = magentaLight; break;
            case 3: v = remove(y); break;
            // With a light black present the black ink waits until k passes 0.5 and reaches full
            // at k = 1; the lighter blacks carry the lower half. One of the codes 7 and 11 is
            // enough to switch this on.
            case 0: case 12: v = lightBlacks ? std::clamp((k - 0.5) / 0.5, 0.0, 1.0) : k; break;
            // Rises to its ceiling of 0.8 at k = 0.5, holds it while the added 0.3 keeps the sum
            // above 1, and then falls to 0.3 * 0.8 = 0.24 at k = 1, so some of this ink stays
            // under full black.
            case 7: v = std::clamp(k < 0.5 ? k / 0.5 : (1.0 - k) / 0.5 + 0.3, 0.0, 1.0) * 0.8; break;
            // Peaks at 0.7 when k = 0.25 and is gone from k = 0.6 on, since (0.6 - 0.25) / 0.35 =
            // 1 and the clamp holds the negative part at 0.
            case 11: v = std::clamp(k < 0.25 ? k / 0.25 : (0.6 - k) / 0.35, 0.0, 1.0) * 0.7; break;
            default: v = 0; break;
        }
        out.push_back(static_cast<int>(std::lround(std::clamp(v, 0.0, 1.0) * 255)));
    }
    return out;
}

// Spreads n grid positions over 0 to 255, rounded to the nearest level: with n = 17, position 1 is
// (255 + 8) / 16 = 16 and position 16 is 255. With n = 256 each position is its own level. n must
// be at least 2, as the spacing divides by n - 1.
std::vector<std::uint8_t> AxisValues(int n) {
    std::vector<std::uint8_t> axis;
    for (int i = 0; i < n; ++i) axis.push_back(static_cast<std::uint8_t>((i * 255 + (n - 1) / 2) / (n - 1)));
    return axis;
}

// ---- Tables of tables.src -----------------------------------------------------------------

struct Table {
    // ReadTables fills all four fields: the number and kind from the opening line, the place of
    // that line for messages, and the lines up to "end".
    int number = -1;
    std::string kind;
    std::string where;
    std::vector<Line> lines;
    // Gives the first line with this key, or null. A second line with the same key goes unseen
    // here, so kinds with repeated lines ("tone", "dots", "plane", "entry", "record") walk `lines`
    // themselves. The pointer refers into this table and lasts as long as its lines stay
    // unchanged.
    const Line* Find(const std::string& key) const {
        for (const Line& l : lines)
            if (l.words[0] == key) return &l;
        return nullptr;
    }
    const Line& Need(const std::string& key) const {
        const Line* l = Find(key);
        if (!l) Fail(where, "table " + std::to_string(number) + " needs " + key);
        return *l;
    }
    // The fallback stands in for a missing line. A line that is there but has no value still fails
    // in Int.
    int IntOr(const std::string& key, int fallback) const {
        const Line* l = Find(key);
        return l ? l->Int(1) : fallback;
    }
};

// A colour correction of the colour table: at one colour of the grid, a shift of the r, g and b
// the separation takes there (after the gray balance), fading out over `radius` grid levels
// around it and towards the gray axis (a node moves at most by its chroma's share of the
// colour's, so the neutrals keep the balance line's values). A shift may take a value below 0,
// up to kBeyondFullInk: a dark chromatic colour then keeps more of its inks under black than the
// under-colour removal would leave it.
constexpr double kBeyondFullInk = 128.0;
struct Correction {
    std::array<int, 3> colour{};
    std::array<double, 3> shift{};   // input levels
    double radius = 0;
};

// correct <radius> <r>,<g>,<b>:<dr>,<dg>,<db> ...  (grid colours 0..255, not gray; shifts in tenths,
// -2550..2550)
std::vector<Correction> ReadCorrections(const Table& t) {
    std::vector<Correction> out;
    const Line* l = t.Find("correct");
    if (!l) return out;
    const int radius = l->Int(1);
    // The grid cube's diagonal is about 441.7 levels, so the largest radius reaches nearly from
    // one corner to the opposite one.
    if (radius < 1 || radius > 441) Fail(l->where, "correct: the radius is 1 to 441 grid levels");
    if (l->words.size() < 3) Fail(l->where, "correct: a radius and at least one colour:shift");
    for (std::size_t w = 2; w < l->words.size(); ++w) {
        const auto colon = l->words[w].find(':');
        if (colon == std::string::npos) Fail(l->where, "correct: each correction as r,g,b:dr,dg,db");
        const auto colour = Split(l->words[w].substr(0, colon), ',');
        const auto shift = Split(l->words[w].substr(colon + 1), ',');
        if (colour.size() != 3 || shift.size() != 3) Fail(l->where, "correct: three values each side of ':'");
        Correction c;
        c.radius = radius;
        for (std::size_t a = 0; a < 3; ++a) {
            c.colour[a] = ToInt(l->where, colour[a]);
            const int tenths = ToInt(l->where, shift[a]);
            if (c.colour[a] < 0 || c.colour[a] > 255) Fail(l->where, "correct: colours are 0 to 255");
            if (tenths < -2550 || tenths > 2550) Fail(l->where, "correct: shifts are -2550 to 2550 (tenths)");
            c.shift[a] = tenths / 10.0;
        }
        // Besides belonging to the balance, a gray has chroma 0, and Corrected divides by the
        // chroma of the correction's colour.
        if (c.colour[0] == c.colour[1] && c.colour[1] == c.colour[2])
            Fail(l->where, "correct: a gray is the balance line's, not a correction's");
        out.push_back(c);
    }
    return out;
}

// The r, g and b the separation takes for the input colour `in`, whose balanced values are
// `balanced`: the corrections near it added, each by its weight there.
std::array<double, 3> Corrected(const std::array<int, 3>& in, std::array<double, 3> balanced,
                                const std::vector<Correction>& corrections) {
    const auto chroma = [](const std::array<int, 3>& c) {
        return *std::max_element(c.begin(), c.end()) - *std::min_element(c.begin(), c.end());
    };
    // Distance and chroma are taken from the unshifted input, so overlapping corrections simply
    // add up and none changes the weight of another.
    for (const Correction& c : corrections) {
        const double d = std::sqrt(std::pow(in[0] - c.colour[0], 2.0) + std::pow(in[1] - c.colour[1], 2.0) +
                                   std::pow(in[2] - c.colour[2], 2.0));
        // This cut-off is needed for the result as well as for speed: past the radius the bracket
        // in `fade` turns negative, and its square would make the weight grow again.
        if (d >= c.radius) continue;
        // Gives 1 at the colour itself and 0 at the radius, with no kink at either end. At half
        // the radius fade is 0.75 and its square 0.5625. An input with half the chroma of the
        // colour halves that again, and a gray input has chroma 0 and does not move.
        const double fade = 1.0 - (d / c.radius) * (d / c.radius);
        const double weight = fade * fade * std::min(1.0, static_cast<double>(chroma(in)) / chroma(c.colour));
        for (std::size_t a = 0; a < 3; ++a) balanced[a] += weight * c.shift[a];
    }
    // Below 0 a value asks its ink beyond what the under-colour removal leaves it (the
    // separation holds every ink within its full dot).
    for (double& v : balanced) v = std::clamp(v, -kBeyondFullInk, 255.0);
    return balanced;
}

Bytes BuildColour(const Table& t, bool plane_grid) {
    // Everything is read from named lines, so their order inside the table does not matter. grid,
    // codes, separation, density, gamma and encd are required; the rest add a section or refine
    // the separation when present.
    const int n = t.Need("grid").Int(1);
    std::vector<std::uint8_t> codes;
    for (int c : t.Need("codes").Ints(1)) codes.push_back(static_cast<std::uint8_t>(c));
    const Line& sep = t.Need("separation");
    const int black_start = sep.Int(1), light_share = sep.Int(2);
    const int ucr = sep.words.size() > 3 ? sep.Int(3) : 60;
    if (ucr < 0 || ucr > 100) Fail(sep.where, "separation: the under-colour removal is 0 to 100 %");
    // The gray balance: per input level (0..255) the r, g and b the separation takes, in tenths.
    std::vector<std::array<double, 3>> balance(256);
    // Without a balance line each input level stands for itself, so the separation gets the plain
    // r, g and b.
    for (int v = 0; v < 256; ++v) balance[static_cast<std::size_t>(v)] = {double(v), double(v), double(v)};
    if (const Line* l = t.Find("balance")) {
        const auto levels = Interpolate(*l, 1, 256, 3);
        for (int v = 0; v < 256; ++v)
            for (std::size_t c = 0; c < 3; ++c) {
                const int tenths = levels[static_cast<std::size_t>(v)][c];
                if (tenths < 0 || tenths > 2550) Fail(l->where, "balance values are 0 to 2550 (tenths)");
                balance[static_cast<std::size_t>(v)][c] = tenths / 10.0;
            }
    }
    InkResponse ink;
    // "/" switches the target list from dark to light. Each list must fall strictly, because
    // Invert looks for the one channel value that belongs to a reflectance.
    if (const Line* l = t.Find("response")) {
        // response <11 dark values> / <11 light values>
        std::vector<double>* into = &ink.dark;
        for (std::size_t w = 1; w < l->words.size(); ++w) {
            if (l->words[w] == "/") {
                into = &ink.light;
                continue;
            }
            into->push_back(ToInt(l->where, l->words[w]));
        }
        if (!ink.Measured()) Fail(l->where, "response needs 11 dark values, '/' and 11 light values");
        for (const auto* list : {&ink.dark, &ink.light})
            for (std::size_t i = 1; i < list->size(); ++i)
                if ((*list)[i] >= (*list)[i - 1]) Fail(l->where, "a response must fall");
    }
    const std::vector<Correction> corrections = ReadCorrections(t);
    Clut clut;
    clut.sizes = {n, n, n, 1};
    clut.codes = codes;
    for (int a = 0; a < 3; ++a) clut.axis_values[a] = AxisValues(n);
    const auto axis = AxisValues(n);
    // Fills the grid with the first input running slowest, the third fastest and the ink codes
    // innermost. The graph section below computes its offsets from this order, so the two must
    // change together.
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            for (int k = 0; k < n; ++k) {
                const std::array<int, 3> in = {axis[static_cast<std::size_t>(i)], axis[static_cast<std::size_t>(j)],
                                               axis[static_cast<std::size_t>(k)]};
                // Each input picks its balanced value from its own column, and the corrections act
                // afterwards on the three together. The original input goes along, since weights
                // depend on where the node lies and not on where the balance moved it.
                const std::array<double, 3> taken =
                    Corrected(in, {balance[static_cast<std::size_t>(in[0])][0], balance[static_cast<std::size_t>(in[1])][1],
                                   balance[static_cast<std::size_t>(in[2])][2]},
                              corrections);
                for (int v : Separate(taken[0], taken[1], taken[2], codes, black_start, light_share, ink, ucr))
                    clut.grid.push_back(static_cast<std::uint8_t>(v));
            }
    std::vector<Section> sections;
    // Stores the file:line of the table's opening line in the resource, so a built table can be
    // traced to its source. It also means that moving a table within tables.src changes its bytes.
    sections.push_back(RawSection("note", Bytes(t.where.begin(), t.where.end())));
    sections.push_back(ClutSection(clut, plane_grid));
    const Line& density = t.Need("density");
    sections.push_back(DensitySection("cdbg", density.Int(1), density.Int(2)));
    sections.push_back(DensitySection("mdbg", density.Int(1), density.Int(2)));
    sections.push_back(GammaSection(t.Need("gamma").Int(1)));
    const Line& encd = t.Need("encd");
    sections.push_back(EncodingSection(encd.Int(1), encd.Int(2)));
    // The gray ramp is the axis turned round: level 0 maps to 255 and level 255 to 0.
    if (const Line* mono = t.Find("mono")) {
        const int points = mono->Int(1);
        const auto mono_axis = AxisValues(points);
        std::vector<std::uint8_t> values;
        for (auto v : mono_axis) values.push_back(static_cast<std::uint8_t>(255 - v));
        sections.push_back(MonoSection(mono_axis, values));
    }
    if (const Line* gp = t.Find("graypoints")) {
        GrayPoints g;
        g.gamma = t.Need("gamma").Int(1);
        g.codes = codes;
        g.breakpoints = AxisValues(gp->Int(1));
        for (auto v : g.breakpoints)
            for (int s : Separate(balance[v][0], balance[v][1], balance[v][2], codes, black_start, light_share, ink, ucr))
                g.values.push_back(static_cast<std::uint16_t>(s));
        sections.push_back(GrayPointsSection(g));
    }
    if (const Line* graph = t.Find("graph")) {
        // The gray axis of the grid as the graph-mode gray table, an identity gray map and the
        // three controls.
        Bytes gray;
        for (int i = 0; i < n; ++i)
            for (std::size_t c = 0; c < codes.size(); ++c)
                gray.push_back(clut.grid[((static_cast<std::size_t>(i) * n + i) * n + i) * codes.size() + c]);
        sections.push_back(GrayTableSection(gray));
        std::array<std::uint8_t, 256> map{};
        for (int i = 0; i < 256; ++i) map[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
        sections.push_back(GrayMapSection(map));
        const std::vector<int> v = graph->Ints(1);
        if (v.size() != 7) Fail(graph->where, "graph: three density, three hue and one chroma control");
        sections.push_back(SignedBytesSection("dncn", {v[0], v[1], v[2]}));
        sections.push_back(SignedBytesSection("hucn", {v[3], v[4], v[5]}));
        sections.push_back(SignedBytesSection("chcn", {v[6]}));
    }
    if (const Line* limit = t.Find("inklimit")) sections.push_back(InkLimit5000(limit->Int(1)));
    return TaggedFile(" 55000", sections);
}

Bytes BuildInkTable(const Table& t) {
    const int version = t.Need("version").Int(1);
    std::vector<Section> sections;
    // The version decides how the limit is written: 5000 has a single value on "limit", 5100 has
    // id=value pairs on "limits". It also selects the file tag at the end; the sections in between
    // are the same for both.
    if (version == 5000) {
        sections.push_back(InkLimit5000(t.Need("limit").Int(1)));
    } else if (version == 5100) {
        std::vector<std::pair<int, int>> limits;
        const Line& l = t.Need("limits");
        for (std::size_t i = 1; i < l.words.size(); ++i) {
            const auto eq = l.words[i].find('=');
            if (eq == std::string::npos) Fail(l.where, "limits as id=value");
            limits.push_back({ToInt(l.where, l.words[i].substr(0, eq)), ToInt(l.where, l.words[i].substr(eq + 1))});
        }
        sections.push_back(InkLimit5100(limits));
    } else {
        Fail(t.where, "ink table version 5000 or 5100");
    }
    InkLevels ink;
    ink.gamma = t.Need("gamma").Int(1);
    ink.scale_code = t.IntOr("scale", 3);
    // The codes have to be read before the levels, since their number is the count of values each
    // breakpoint must carry.
    for (int c : t.Need("codes").Ints(1)) ink.codes.push_back(static_cast<std::uint8_t>(c));
    const auto levels = Interpolate(t.Need("levels"), 1, 256, ink.codes.size());
    for (const auto& row : levels)
        for (int v : row) ink.values.push_back(static_cast<std::uint16_t>(std::clamp(v, 0, 255) * 256));
    sections.push_back(InkLevelsSection(ink));
    std::vector<ToningEntry> toning;
    for (const Line& l : t.lines) {
        if (l.words[0] != "tone") continue;
        const std::vector<int> v = l.Ints(1);
        if (v.size() != 11) Fail(l.where, "tone: category, four range points, six curve points");
        toning.push_back({v[0], {v[1], v[2], v[3], v[4]}, {v[5], v[6], v[7], v[8], v[9], v[10]}});
    }
    // The section is written when there is at least one tone line; the "toning" line alone does
    // not bring it in.
    if (!toning.empty()) sections.push_back(ToningSection(t.IntOr("toning", 1), toning));
    return TaggedFile(version == 5000 ? " 55000" : " 55100", sections);
}

std::vector<DotSizes> DotTables(const Table& t, int levels) {
    std::vector<DotSizes> tables;
    for (const Line& l : t.lines) {
        if (l.words[0] != "dots") continue;
        // dots <components> volumes <v...> points <level:values>...
        DotSizes d;
        // This count sets how many volumes are read and how many values each breakpoint must have.
        // It must not exceed 6, the size of the row array below.
        d.components = l.Int(1);
        if (l.words.size() < 3 || l.words[2] != "volumes") Fail(l.where, "dots <components> volumes ... points ...");
        std::size_t i = 3;
        // For "dots 2 volumes 3 7 points 0:0,0 255:10,20" the volumes are words 3 and 4, which
        // leaves i on "points" at word 5 and the breakpoints from word 6. A wrong number of
        // volumes shows up as a missing "points" in the next check.
        for (int c = 0; c < d.components; ++c) d.volumes[static_cast<std::size_t>(c)] = l.Int(i++);
        if (i >= l.words.size() || l.words[i] != "points") Fail(l.where, "dots: points after the volumes");
        for (const auto& row : Interpolate(l, i + 1, levels, static_cast<std::size_t>(d.components))) {
            std::array<int, 6> r{};
            for (int c = 0; c < d.components; ++c) r[static_cast<std::size_t>(c)] = row[static_cast<std::size_t>(c)];
            d.levels.push_back(r);
        }
        tables.push_back(d);
    }
    if (tables.empty()) Fail(t.where, "a curve table needs dot-size tables");
    return tables;
}

Bytes BuildCurve(const Table& t) {
    const int version = t.Need("version").Int(1);
    const int levels = t.IntOr("levels", 256);
    // Read ahead of the switch, so every version needs at least one "dots" line. Tables keep the
    // order in which they stand in the source.
    const auto tables = DotTables(t, levels);
    std::vector<std::pair<int, int>> planes;
    for (const Line& l : t.lines)
        if (l.words[0] == "plane") planes.push_back({l.Int(1), l.Int(2)});
    switch (version) {
        case 2:
            if (tables.size() != 2) Fail(t.where, "version 2: table 1 (planes other than 0) and table 0");
            // The order of the two "dots" lines matters: the first is the table for planes other
            // than 0, the second the one for plane 0.
            return CurveV2(tables[0], tables[1], 2, 2);
        case 3: {
            const Line& s = t.Need("samples");
            // This form takes the first dot table and no plane lines.
            return CurveV3(tables[0], s.Int(1), s.Int(2), s.Int(3));
        }
        case 4: {
            const Line& s = t.Need("samples");
            return CurveV4(tables, planes, s.Int(1), s.Int(2), s.Int(3));
        }
        case 5: {
            std::vector<V5Plane> v5;
            for (const auto& p : planes) v5.push_back({p.first, p.second, 255});
            return CurveV5(t.IntOr("mode", 0), t.IntOr("fullscale", 4080), tables, v5, {}, {});
        }
        default: Fail(t.where, "curve table version 2 to 5");
    }
}

Bytes BuildMatrix(const Table& t) {
    const Line& form = t.Need("form");
    const Line& size = t.Need("size");
    const int w = size.Int(1), h = size.Int(2);
    // The thresholds run from 0 to 4079, twelve bits, for both forms.
    const std::vector<int> thresholds = Pattern(t.Need("pattern"), t.Need("pattern").words.at(1), w, h);
    const std::string kind = form.words.at(1);
    const int version = form.Int(2);
    if (kind == "plain") {
        const Line& cell = t.Need("cell");
        // For the plain form, version 1 is written without a shift or extra bytes; any other
        // number goes to the second layout, which also carries the table's file:line as its extra
        // bytes.
        if (version == 1) return PlainMatrixV1(w, h, cell.Int(1), cell.Int(2), thresholds);
        const Line* shift = t.Find("shift");
        const std::string extra = t.where;
        return PlainMatrixV2(w, h, cell.Int(1), cell.Int(2), shift ? shift->Int(1) : 0, shift ? shift->Int(2) : 0,
                             thresholds, Bytes(extra.begin(), extra.end()));
    }
    if (kind == "packed") {
        const Line* shift = t.Find("shift");
        std::vector<std::pair<int, int>> offsets;
        if (const Line* o = t.Find("offsets")) {
            const std::vector<int> v = o->Ints(1);
            for (std::size_t i = 0; i + 1 < v.size(); i += 2) offsets.push_back({v[i], v[i + 1]});
        }
        const int bits = t.IntOr("bits", 12);
        const int amount = shift ? shift->Int(1) : 0;
        const bool horizontal = shift && shift->words.size() > 2 && shift->words[2] == "horizontal";
        std::vector<int> scaled = thresholds;
        // Moves the twelve-bit thresholds to the top of a wider field: at 16 bits 4079 becomes
        // 4079 * 16 = 65264. The shift is done in long long so that wide fields do not overflow an
        // int on the way.
        if (bits > 12)
            for (int& v : scaled) v = static_cast<int>((static_cast<long long>(v) << (bits - 12)) & ((1LL << bits) - 1));
        return PackedMatrix(version, w, h, bits, amount, horizontal, offsets, scaled);
    }
    Fail(t.where, "matrix form plain or packed");
}

Bytes BuildDotSet(const Table& t) {
    std::vector<std::pair<std::string, int>> micro, ink_sets;
    std::vector<DotSetEntry> entries;
    // The order of lines matters: a "plane" line belongs to the nearest "entry" above it, and one
    // before the first entry is refused. "micro" and "inkset" lines may stand anywhere in the
    // table.
    for (const Line& l : t.lines) {
        if (l.words[0] == "micro") micro.push_back({l.words.at(1), l.Int(2)});
        if (l.words[0] == "inkset") ink_sets.push_back({l.words.at(1), l.Int(2)});
        if (l.words[0] == "entry") {
            // entry <ink set> <bit form> <micro code> <ink-set code> <width> then "plane" lines
            entries.push_back({l.Int(1), l.Int(2), l.Int(3), l.Int(4), l.Int(5), {}});
        }
        if (l.words[0] == "plane") {
            if (entries.empty()) Fail(l.where, "plane before entry");
            entries.back().planes.push_back(l.Ints(1));
        }
    }
    return DotSetV2(micro, ink_sets, entries);
}

Bytes BuildLevelCurves(const Table& t) {
    const int form = t.Need("form").Int(1);
    const int cmax = t.Need("components").Int(1);
    std::vector<LevelCurvePlane> planes;
    for (const Line& l : t.lines) {
        if (l.words[0] != "plane") continue;
        LevelCurvePlane p{l.Int(1), {}};
        // Every component of a plane receives the same curve, because each round reads the same
        // source line.
        for (int c = 0; c < cmax; ++c) {
            std::vector<std::uint16_t> curve;
            if (form == 0) {
                const int gain = l.Int(2);   // weight per option step, in 1/16 of nominal
                // A straight line through 128 with slope gain / 16. Gain 16 gives back a itself;
                // gain 8 runs from 64 at a = 0 to 128 + 1016 / 16 = 191 at a = 255. Steeper gains
                // are cut off at 0 and 255.
                for (int a = 0; a < 256; ++a) curve.push_back(static_cast<std::uint16_t>(std::clamp(128 + (a - 128) * gain / 16, 0, 255)));
            } else {
                for (int v : l.Ints(2)) curve.push_back(static_cast<std::uint16_t>(v));
                if (curve.size() != 4) Fail(l.where, "form 1 segment: x0 y0 x1 y1");
            }
            p.curves.push_back(curve);
        }
        planes.push_back(p);
    }
    return LevelCurves(form, cmax, planes);
}

std::vector<Table> ReadTables(const fs::path& path) {
    std::vector<Table> tables;
    // Points at the table being filled, null between tables. push_back may move the vector's
    // elements, but the nesting check means it runs while this is null, and the pointer is taken
    // afresh right after.
    Table* open = nullptr;
    for (const Line& l : ReadLines(path)) {
        if (l.words[0] == "table") {
            if (open) Fail(l.where, "table inside a table");
            tables.push_back({l.Int(1), l.words.at(2), l.where, {}});
            open = &tables.back();
        } else if (l.words[0] == "end") {
            if (!open) Fail(l.where, "end without table");
            open = nullptr;
        } else if (!open) {
            Fail(l.where, "outside a table");
        } else {
            open->lines.push_back(l);
        }
    }
    // Without this check, a missing last "end" would pass unnoticed.
    if (open) Fail(path.string(), "last table without end");
    return tables;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: zamhtc <source folder> <output folder>\n");
        return 2;
    }
    try {
        const fs::path source = argv[1], output = argv[2];
        fs::create_directories(output);
        std::map<int, Bytes> resources;

        // The parameter text comes first and is parsed back before it is stored, so a text the
        // engine cannot read stops the build. `names` just receives the result of that trial and
        // is not used afterwards.
        const std::string params = BuildParamText(ReadLines(source / "params.src"));
        ZamhParamNames names{};
        if (ZamhReadParamNames(&names, params.data(), params.size()) != kZamhOk)
            Fail("params.src", "the written parameter text does not parse");
        resources[100] = Container(Bytes(params.begin(), params.end()), false);

        for (const Table& t : ReadTables(source / "tables.src")) {
            // The container word is used twice: BuildColour is told whether the grid is to be laid
            // out for planes, and the finished bytes are wrapped accordingly below. Both tests
            // must keep using the same word.
            const std::string container = t.Find("container") ? t.Find("container")->words.at(1) : "none";
            Bytes bytes;
            if (t.kind == "colour") bytes = BuildColour(t, container == "plane");
            else if (t.kind == "inktable") bytes = BuildInkTable(t);
            else if (t.kind == "curve") bytes = BuildCurve(t);
            else if (t.kind == "matrix") bytes = BuildMatrix(t);
            else if (t.kind == "matrixlist") {
                bytes = MatrixList(t.Need("ids").Ints(1));
            } else if (t.kind == "matrixoffsets") {
                std::vector<std::array<int, 6>> records;
                for (const Line& l : t.lines) {
                    if (l.words[0] != "record") continue;
                    const auto v = l.Ints(1);
                    if (v.size() != 6) Fail(l.where, "record of six bytes");
                    records.push_back({v[0], v[1], v[2], v[3], v[4], v[5]});
                }
                bytes = MatrixOffsets(records);
            } else if (t.kind == "dotset") bytes = BuildDotSet(t);
            else if (t.kind == "levelcurves") bytes = BuildLevelCurves(t);
            else Fail(t.where, "unknown table kind " + t.kind);
            if (container == "plain" || container == "plane") bytes = Container(bytes, container == "plane");
            else if (container != "none") Fail(t.where, "container none, plain or plane");
            // Table 7 becomes resource 107 and file t107.bin. Number 0 is refused by the next
            // check, since 100 already holds the parameter text.
            const int id = t.number + 100;
            if (resources.count(id)) Fail(t.where, "table " + std::to_string(t.number) + " twice");
            resources[id] = bytes;
        }

        // Output starts after every table has been built, so an error in either source file leaves
        // earlier table files untouched.
        std::ofstream rc(output / "thornbury_tables.rc", std::ios::binary);
        rc << "// Written by zamhtc from params.src and tables.src: halftone tables, resource type 2000.\n";
        // The map is sorted by id, so the script lists the resources in rising order however the
        // source arranges its tables.
        for (const auto& [id, bytes] : resources) {
            const std::string name = "t" + std::to_string(id) + ".bin";
            // Binary mode matters for the parameter text too: it already contains its own "\r\n",
            // and text mode on Windows would add a second "\r".
            std::ofstream out(output / name, std::ios::binary);
            out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
            // Also catches a file that could not be opened, since such a stream stays in its
            // failed state through the write.
            if (!out) Fail(name, "cannot write");
            rc << id << " 2000 \"" << name << "\"\n";
        }
        if (!rc) Fail("thornbury_tables.rc", "cannot write");
    } catch (const std::exception& e) {
        // Fail's errors, out_of_range from the at() calls and filesystem errors all end here with
        // exit code 1; code 2 is kept for a wrong number of arguments.
        std::fprintf(stderr, "zamhtc: %s\n", e.what());
        return 1;
    }
    return 0;
}
