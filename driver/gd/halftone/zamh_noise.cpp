#include "driver/gd/halftone/zamh_noise.h"

#include "driver/gd/halftone/zamh_pool.h"

ZamhNoiseState* ZamhNoiseCreate(ZamhPool* pool, std::int32_t* status) {
    if (!status) return nullptr;
    if (!pool) {
        *status = kZamhMissing;
        return nullptr;
    }
    auto* state = ZamhPoolNew<ZamhNoiseState>(pool, status);
    if (!state) return nullptr;
    ZamhNoiseReset(state);
    *status = kZamhOk;
    return state;
}
