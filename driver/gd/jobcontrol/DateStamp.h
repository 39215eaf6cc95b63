// The date stamp: the job's submission time as text ("%04d/%02d/%02d %02d:%02d") in a 1-bit
// picture at the top corner of the sheet (the left one under mirror), drawn as an image record.
// The record's build is plain C++ over a rendered picture; the picture is rendered with GDI.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "driver/gd/jobcontrol/JobBlock.h"
#include "driver/gd/jobcontrol/RecordFormat.h"

namespace kv::jobcontrol {

// A 1-bit top-down picture: colour 0 black, 1 white, rows `stride` bytes apart.
struct JcDatePicture {
    std::int32_t width = 0, height = 0, stride = 0;
    std::vector<std::uint8_t> bits;
};

// Renders the text of a time at a resolution (mirrored left to right when asked).
class JcDateRenderer {
public:
    virtual ~JcDateRenderer() = default;
    virtual std::optional<JcDatePicture> Render(const JcSystemTime& utc, std::uint32_t resolution, bool mirror) = 0;
};

// CDateStamp: the record built for one page position, kept for the next band of that page.
class CDateStamp {
public:
    explicit CDateStamp(JcDateRenderer* renderer) : m_renderer(renderer) {}
    // The date-stamp image record (code 0x42, raster operations 0xCC): at the area's top right
    // (mirror: left), in poster printing at the position p, moved by the shift; null on failure.
    const std::vector<std::uint8_t>* BuildRecord(const JcSystemTime& time, JcPoint position, JcPoint shift,
                                                 const RecordRect& area, std::uint32_t resolution, bool mirror,
                                                 bool poster);

private:
    JcDateRenderer* m_renderer;
    std::optional<JcPoint> m_builtFor;
    std::vector<std::uint8_t> m_record;
};

// The picture's image record, placed as BuildRecord says.
std::vector<std::uint8_t> JcDateStampRecord(const JcDatePicture& picture, JcPoint position, JcPoint shift,
                                            const RecordRect& area, bool mirror, bool poster);

#ifdef _WIN32
// GDI: the default GUI font's face at (resolution / 360) x 54 pixels, the time in local time.
class JcGdiDateRenderer : public JcDateRenderer {
public:
    std::optional<JcDatePicture> Render(const JcSystemTime& utc, std::uint32_t resolution, bool mirror) override;
};
#endif

}  // namespace kv::jobcontrol
