// The tables of a loaded resource module: resources of type 2000 through FindResourceA,
// LoadResource and LockResource (Windows builds only).
#pragma once

#include <windows.h>

#include <map>

#include "driver/gd/halftone/zamh_tables.h"

class ZamhModuleTables final : public ZamhTableSource {
public:
    explicit ZamhModuleTables(HMODULE module) : module_(module) {}
    bool Lock(std::uint32_t resource_id, const std::uint8_t** data, std::size_t* size) const override;
    bool Unlock(const std::uint8_t* data) const override;

private:
    HMODULE module_;
    mutable std::map<const std::uint8_t*, HGLOBAL> loaded_;   // locked data -> its resource handle
};
