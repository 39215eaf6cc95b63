// Tables held in memory, by resource id: the source of native tests and tools, filled from the
// table compiler's output or by hand.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "driver/gd/halftone/zamh_tables.h"

class ZamhMemoryTables final : public ZamhTableSource {
public:
    void Put(std::uint32_t resource_id, std::vector<std::uint8_t> bytes) { tables_[resource_id] = std::move(bytes); }
    void PutTable(std::int32_t n, std::vector<std::uint8_t> bytes) { Put(static_cast<std::uint32_t>(n) + kZamhTableIdBase, std::move(bytes)); }
    void Erase(std::uint32_t resource_id) { tables_.erase(resource_id); }
    bool Lock(std::uint32_t resource_id, const std::uint8_t** data, std::size_t* size) const override;
    const std::map<std::uint32_t, std::vector<std::uint8_t>>& All() const { return tables_; }

    // Reads the resource list the table compiler writes ("<id> 2000 \"<file>\"" lines of an .rc
    // file, files relative to it). False with a message when a file cannot be read.
    bool LoadResourceScript(const std::string& rc_path, std::string* error);
    // Reads every type-2000 resource of a PE module file (Thornbury.dll) without loading it.
    bool LoadModuleFile(const std::string& dll_path, std::string* error);

private:
    std::map<std::uint32_t, std::vector<std::uint8_t>> tables_;
};

// Resources of one type of a PE image in memory: id -> bytes. False when the image is malformed
// (every offset is checked against the image).
bool ZamhReadPeResources(const std::uint8_t* image, std::size_t size, std::uint32_t type,
                         std::map<std::uint32_t, std::vector<std::uint8_t>>* out);
