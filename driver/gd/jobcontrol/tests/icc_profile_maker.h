// Small ICC (version 2) display profiles of our own for tests: RGB to XYZ by three primaries and
// one gamma curve per channel (matrix/TRC), with description, white point and copyright tags.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace kv::jobcontrol::testing {

// Builds a complete profile in memory as bytes. Each tag's data is made first, then the tag table
// and the body grow together so that the offsets are known, and the 128-byte header comes last
// because it opens with the total size. All numbers are written high byte first, whatever the
// machine's own order.
struct IccPrimaries {
    double r[3], g[3], b[3];   // D50-adapted XYZ of the red, green and blue primaries
    double gamma = 2.2;
};
// In both sets the three primaries add up to the white point, within rounding: here X is 0.4361 +
// 0.3851 + 0.1431 = 0.9643 against 0.9642. Changed values should keep that sum, or full RGB is no
// longer white.
inline const IccPrimaries kSrgbLike{{0.4361, 0.2225, 0.0139}, {0.3851, 0.7169, 0.0971}, {0.1431, 0.0606, 0.7141}};
inline const IccPrimaries kWideLike{{0.6097, 0.3111, 0.0195}, {0.2053, 0.6257, 0.0609}, {0.1492, 0.0632, 0.7446}};

inline std::vector<std::uint8_t> MakeIccProfile(const IccPrimaries& p, const std::string& description)
{
    auto be32 = [](std::vector<std::uint8_t>& v, std::uint32_t x) {
        for (int i = 3; i >= 0; --i) v.push_back(static_cast<std::uint8_t>(x >> (8 * i)));
    };
    // Copies exactly four characters, so shorter names need their trailing space, as in "XYZ ".
    auto sig = [&](std::vector<std::uint8_t>& v, const char* s) { v.insert(v.end(), s, s + 4); };
    auto s15 = [&](std::vector<std::uint8_t>& v, double d) {
        // Fixed point with 16 fraction bits: 0.9642 becomes 63190, or 0x0000F6D6. The signed step
        // in between keeps negative values as two's complement.
        be32(v, static_cast<std::uint32_t>(static_cast<std::int32_t>(std::lround(d * 65536.0))));
    };
    auto xyz = [&](double x, double y, double z) {
        std::vector<std::uint8_t> t;
        sig(t, "XYZ ");
        be32(t, 0);
        s15(t, x), s15(t, y), s15(t, z);
        return t;
    };
    std::vector<std::uint8_t> desc;
    sig(desc, "desc");
    be32(desc, 0);
    // The length counts the closing zero.
    be32(desc, static_cast<std::uint32_t>(description.size() + 1));
    desc.insert(desc.end(), description.begin(), description.end());
    desc.push_back(0);
    be32(desc, 0), be32(desc, 0);       // no Unicode description
    desc.push_back(0), desc.push_back(0), desc.push_back(0);   // no ScriptCode description
    // This field has a set size of 67 bytes and is present even when its count is 0.
    desc.insert(desc.end(), 67, 0);
    std::vector<std::uint8_t> curve;
    sig(curve, "curv");
    be32(curve, 0);
    // A count of 1 means that one gamma value follows instead of a table of points.
    be32(curve, 1);
    // Gamma has 8 fraction bits: 2.2 x 256 rounds to 563, stored as 02 33.
    const auto g = static_cast<std::uint16_t>(std::lround(p.gamma * 256.0));
    curve.push_back(static_cast<std::uint8_t>(g >> 8)), curve.push_back(static_cast<std::uint8_t>(g));
    curve.push_back(0), curve.push_back(0);
    std::vector<std::uint8_t> cprt;
    sig(cprt, "text");
    be32(cprt, 0);
    const std::string c = "No copyright, test data";
    cprt.insert(cprt.end(), c.begin(), c.end());
    cprt.push_back(0);
    const std::vector<std::pair<const char*, std::vector<std::uint8_t>>> tags = {
        {"desc", desc},
        {"wtpt", xyz(0.9642, 1.0, 0.8249)},
        {"rXYZ", xyz(p.r[0], p.r[1], p.r[2])},
        {"gXYZ", xyz(p.g[0], p.g[1], p.g[2])},
        {"bXYZ", xyz(p.b[0], p.b[1], p.b[2])},
        {"rTRC", curve},
        {"gTRC", curve},
        {"bTRC", curve},
        {"cprt", cprt},
    };
    std::vector<std::uint8_t> body;
    std::vector<std::uint8_t> table;
    be32(table, static_cast<std::uint32_t>(tags.size()));
    // Offsets count from the start of the profile: 128 for the header, 4 for the tag count and 12
    // for each of 9 entries put the first data at 240.
    const std::uint32_t first = 128 + 4 + 12 * static_cast<std::uint32_t>(tags.size());
    for (const auto& [name, data] : tags) {
        while (body.size() % 4) body.push_back(0);
        sig(table, name);
        // Taken after the padding, so each tag starts on a multiple of four; the size that follows
        // leaves the padding out.
        be32(table, first + static_cast<std::uint32_t>(body.size()));
        be32(table, static_cast<std::uint32_t>(data.size()));
        body.insert(body.end(), data.begin(), data.end());
    }
    while (body.size() % 4) body.push_back(0);
    std::vector<std::uint8_t> out;
    be32(out, static_cast<std::uint32_t>(128 + table.size() + body.size()));
    be32(out, 0);
    be32(out, 0x02100000);
    sig(out, "mntr"), sig(out, "RGB "), sig(out, "XYZ ");
    for (std::uint16_t v : {2026, 1, 1, 0, 0, 0}) out.push_back(static_cast<std::uint8_t>(v >> 8)), out.push_back(static_cast<std::uint8_t>(v));
    sig(out, "acsp");
    // 40 bytes are written so far, so these 60 bring the header to 100. That covers 68 to 79,
    // where the illuminant is copied in, and the resize adds the remaining 28.
    out.insert(out.end(), 128 - 40 - 28, 0);   // platform to intent: zero
    // Rendering intent at 64 stays 0; the illuminant at 68.
    std::vector<std::uint8_t> illuminant;
    s15(illuminant, 0.9642), s15(illuminant, 1.0), s15(illuminant, 0.8249);
    std::copy(illuminant.begin(), illuminant.end(), out.begin() + 68);
    out.resize(128, 0);
    out.insert(out.end(), table.begin(), table.end());
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

}  // namespace kv::jobcontrol::testing
