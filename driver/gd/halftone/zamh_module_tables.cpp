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
    loaded_[*data] = handle;
    return true;
}

bool ZamhModuleTables::Unlock(const std::uint8_t* data) const {
    const auto it = loaded_.find(data);
    if (it == loaded_.end()) return false;
    // The resource stays mapped with its module; FreeResource only lets go of the handle (its
    // result carries no failure on the systems the driver runs on).
    FreeResource(it->second);
    loaded_.erase(it);
    return true;
}
