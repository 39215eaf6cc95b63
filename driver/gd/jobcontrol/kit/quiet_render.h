// A rendering module for tests whose every document, page and band entry succeeds and draws
// nothing (the render job is the object itself); tests override what they watch.
#pragma once

#include "driver/gd/jobcontrol/HotFolderOutput.h"

namespace kv::jobcontrol {

class JcQuietRender : public JcRenderModule {
public:
    void* CreateJob(CHotFolderOutput*, std::uint32_t, std::uint16_t, std::int32_t, std::int32_t, std::int32_t) override
    {
        return this;
    }
    std::int32_t EndJob(void*) override { return 0; }
    std::int32_t StartPage(void*, std::uint16_t) override { return 0; }
    std::int32_t EndPage(void*) override { return 0; }
    std::int32_t AbortPage(void*) override { return 0; }
    std::int32_t PageOption(void*, std::int32_t) override { return 0; }
    std::int32_t SetTransform(void*, const std::int32_t*) override { return 0; }
    std::int32_t StartBand(void*, std::uint32_t) override { return 0; }
    std::int32_t ShiftOrigin(void*, std::int32_t, std::int32_t) override { return 0; }
};

}  // namespace kv::jobcontrol
