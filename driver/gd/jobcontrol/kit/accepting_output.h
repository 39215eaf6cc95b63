// An output kind for tests whose document, page and band entries succeed: one band a page (its
// first feed is the last), one cache slot. It draws nothing (Drawing() is null); a test that
// watches the records derives from drawing entries too and hands them out.
#pragma once

#include <cstdint>

#include "driver/gd/jobcontrol/JobObjects.h"

namespace kv::jobcontrol {

class JcAcceptingKind : public JcOutputKind {
public:
    std::int32_t EndDoc(CJobCon*) override { return 1; }
    std::int32_t AbortDoc(CJobCon*) override { return 1; }
    std::uint32_t StartPage(CJobCon*, JcBandPlan*) override { return 1; }
    std::int32_t EndPage(CJobCon*, std::int32_t) override { return 1; }
    std::int32_t FeedLines(CJobCon*, RecordRect*, std::int32_t) override { return 2; }
    std::int32_t SetOrigin(CJobCon*, JcPoint) override { return 1; }
    std::uint32_t SlotCount() const override { return 1; }
    std::uint32_t ByteBudget() const override { return 1; }
    std::uint32_t CacheMaxWidth() const override { return 1; }
    std::uint32_t CacheMaxHeight() const override { return 1; }
};

}  // namespace kv::jobcontrol
