#include "driver/gd/halftone/zamh_module_tables.h"

bool ZamhModuleTables::Lock(std::uint32_t resource_id, const std::uint8_t** data, std::size_t* size) const {
    if (!module_) return false;
    HRSRC info = FindResourceA(module_, MAKEINTRESOURCEA(resource_id), MAKEINTRESOURCEA(kZamhTableResourceType));
    if (!info) return false;
    HGLOBAL handle = LoadResource(module_, info);
    if (!handle) return false;
    const void* bytes = LockResource(handle);
    if (!bytes) return false;
    *data = static_cast<const std::uint8_t*>(bytes);
    *size = SizeofResource(module_, info);
    return true;
}

bool ZamhModuleTables::Unlock(const std::uint8_t* data) const {
    // Resources of a loaded module stay mapped with it; FreeResource only marks the handle.
    (void)data;
    return true;
}
