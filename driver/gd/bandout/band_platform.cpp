#include "driver/gd/bandout/band_platform.h"

#include <cstdlib>

#ifdef _WIN32
#include <windows.h>
// Band output's own names that windows.h defines as macros.
#undef FindResource
#undef FreeModule
#undef ReportEvent
#endif

namespace kv::bandout {

namespace {
BandPlatform* g_installed = nullptr;
}  // namespace

BandPlatform* DefaultPlatform();   // the Win32 form (win_platform.cpp), null natively

BandPlatform& CurrentPlatform()
{
    if (g_installed) return *g_installed;
    BandPlatform* p = DefaultPlatform();
    if (!p) std::abort();   // natively a test installs its platform first
    return *p;
}

ScopedPlatform::ScopedPlatform(BandPlatform& platform) : previous_(g_installed) { g_installed = &platform; }
ScopedPlatform::~ScopedPlatform() { g_installed = previous_; }

void* BandAllocate(std::size_t bytes)
{
    if (bytes == 0) return nullptr;
#ifdef _WIN32
    return GlobalAlloc(GPTR, bytes);
#else
    return std::calloc(1, bytes);
#endif
}

int BandFree(void* block)
{
    if (!block) return 1;
#ifdef _WIN32
    return GlobalFree(block) == nullptr ? 0 : 1;
#else
    std::free(block);
    return 0;
#endif
}

#ifndef _WIN32
BandPlatform* DefaultPlatform() { return nullptr; }
#endif

}  // namespace kv::bandout
