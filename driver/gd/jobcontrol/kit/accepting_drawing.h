// Drawing entries for tests whose every entry takes the record and reports it drawn (1), so that
// a test overrides only the entries it notes or fails.
#pragma once

#include <cstddef>
#include <cstdint>

#include "driver/gd/jobcontrol/RecordObjects.h"

namespace kv::jobcontrol {

class JcAcceptingDrawing : public JcDrawEntries {
public:
    std::int32_t DrawBoxCore(const std::int32_t*, std::uint32_t) override { return 1; }
    std::int32_t SetPen(const std::uint8_t*, std::size_t) override { return 1; }
    std::int32_t SetPattern(const std::uint8_t*, std::size_t) override { return 1; }
    std::int32_t SetColor(const std::uint8_t*) override { return 1; }
    std::int32_t SetMapping(const std::uint8_t*) override { return 1; }
    std::int32_t BeginPath(const std::uint8_t*) override { return 1; }
    std::int32_t EndPath(const std::uint8_t*) override { return 1; }
    std::int32_t SetArea(const std::uint8_t*, std::size_t) override { return 1; }
    std::int32_t DrawPrimitive(const std::uint8_t*, std::size_t) override { return 1; }
    std::int32_t AreaOp(const std::uint8_t*, std::size_t, std::int32_t, std::int32_t) override { return 1; }
    std::int32_t DrawImage(const std::uint8_t*, std::size_t, const std::uint8_t*, std::size_t, const std::uint8_t*) override
    {
        return 1;
    }
};

}  // namespace kv::jobcontrol
