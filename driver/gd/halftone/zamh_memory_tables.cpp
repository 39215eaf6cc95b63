#include "driver/gd/halftone/zamh_memory_tables.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

bool ZamhMemoryTables::Lock(std::uint32_t resource_id, const std::uint8_t** data, std::size_t* size) const {
    const auto it = tables_.find(resource_id);
    if (it == tables_.end()) return false;
    // An empty resource still has an address.
    static const std::uint8_t kEmpty = 0;
    *data = it->second.empty() ? &kEmpty : it->second.data();
    *size = it->second.size();
    return true;
}

namespace {

bool ReadFile(const std::filesystem::path& path, std::vector<std::uint8_t>* out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

}  // namespace

bool ZamhMemoryTables::LoadResourceScript(const std::string& rc_path, std::string* error) {
    std::ifstream in(rc_path);
    if (!in) {
        if (error) *error = "cannot read " + rc_path;
        return false;
    }
    const std::filesystem::path base = std::filesystem::path(rc_path).parent_path();
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::uint32_t id = 0, type = 0;
        if (!(words >> id >> type) || type != kZamhTableResourceType) continue;
        std::string rest;
        std::getline(words, rest);
        const auto first = rest.find('"');
        const auto last = rest.rfind('"');
        if (first == std::string::npos || last <= first) continue;
        const std::filesystem::path file = base / rest.substr(first + 1, last - first - 1);
        std::vector<std::uint8_t> bytes;
        if (!ReadFile(file, &bytes)) {
            if (error) *error = "cannot read " + file.string();
            return false;
        }
        Put(id, std::move(bytes));
    }
    return true;
}

bool ZamhMemoryTables::LoadModuleFile(const std::string& dll_path, std::string* error) {
    std::vector<std::uint8_t> image;
    if (!ReadFile(dll_path, &image)) {
        if (error) *error = "cannot read " + dll_path;
        return false;
    }
    std::map<std::uint32_t, std::vector<std::uint8_t>> found;
    if (!ZamhReadPeResources(image.data(), image.size(), kZamhTableResourceType, &found)) {
        if (error) *error = dll_path + " is not a module with resources";
        return false;
    }
    for (auto& [id, bytes] : found) Put(id, std::move(bytes));
    return true;
}

namespace {

struct Section {
    std::uint32_t va, vsize, raw_size, raw_at;
};

class PeImage {
public:
    PeImage(const std::uint8_t* image, std::size_t size) : p_(image), size_(size) {}

    bool Parse() {
        if (!Has(0, 64) || p_[0] != 'M' || p_[1] != 'Z') return false;
        const std::uint64_t pe = ZamhU32(p_ + 0x3C);
        if (!Has(pe, 24) || ZamhBytesDiffer(p_ + pe, "PE\0\0", 4)) return false;
        const std::uint32_t sections = ZamhU16(p_ + pe + 6);
        const std::uint32_t optional_size = ZamhU16(p_ + pe + 20);
        const std::uint64_t optional = pe + 24;
        if (!Has(optional, optional_size) || optional_size < 2) return false;
        const std::uint16_t magic = ZamhU16(p_ + optional);
        const std::uint64_t dirs = optional + (magic == 0x20B ? 112 : 96);
        const std::uint64_t count_at = optional + (magic == 0x20B ? 108 : 92);
        if (magic != 0x10B && magic != 0x20B) return false;
        if (count_at + 4 > optional + optional_size || ZamhU32(p_ + count_at) < 3) return false;
        if (dirs + 3 * 8 > optional + optional_size) return false;
        rsrc_rva_ = ZamhU32(p_ + dirs + 2 * 8);
        const std::uint64_t table = optional + optional_size;
        if (!Has(table, 40ull * sections)) return false;
        for (std::uint32_t s = 0; s < sections; ++s) {
            const std::uint8_t* h = p_ + table + 40ull * s;
            sections_.push_back({ZamhU32(h + 12), ZamhU32(h + 8), ZamhU32(h + 16), ZamhU32(h + 20)});
        }
        return rsrc_rva_ != 0 && Offset(rsrc_rva_, 16, &rsrc_at_);
    }

    // File offset of an RVA range that lies inside one section's raw data.
    bool Offset(std::uint64_t rva, std::uint64_t length, std::uint64_t* out) const {
        for (const Section& s : sections_) {
            if (rva < s.va || rva - s.va >= s.raw_size) continue;
            const std::uint64_t off = s.raw_at + (rva - s.va);
            if (rva - s.va + length > s.raw_size || !Has(off, length)) return false;
            *out = off;
            return true;
        }
        return false;
    }

    bool Directory(std::uint64_t rel, std::vector<std::pair<std::uint32_t, std::uint32_t>>* entries) const {
        std::uint64_t at = 0;
        if (!Offset(rsrc_rva_ + rel, 16, &at)) return false;
        const std::uint32_t n = ZamhU16(p_ + at + 12) + static_cast<std::uint32_t>(ZamhU16(p_ + at + 14));
        std::uint64_t list = 0;
        if (!Offset(rsrc_rva_ + rel + 16, 8ull * n, &list)) return false;
        for (std::uint32_t i = 0; i < n; ++i) entries->push_back({ZamhU32(p_ + list + 8 * i), ZamhU32(p_ + list + 8 * i + 4)});
        return true;
    }

    // A data entry (offset inside the resource section): the file offset and size of its data.
    bool DataEntry(std::uint64_t rel, std::uint64_t* at, std::uint64_t* length) const {
        std::uint64_t entry = 0;
        if (!Offset(rsrc_rva_ + rel, 16, &entry)) return false;
        *length = ZamhU32(p_ + entry + 4);
        return Offset(ZamhU32(p_ + entry), *length, at);
    }

    const std::uint8_t* Data() const { return p_; }

private:
    bool Has(std::uint64_t offset, std::uint64_t length) const { return ZamhInside(size_, offset, length); }
    const std::uint8_t* p_;
    std::size_t size_;
    std::vector<Section> sections_;
    std::uint64_t rsrc_rva_ = 0;
    std::uint64_t rsrc_at_ = 0;
};

}  // namespace

bool ZamhReadPeResources(const std::uint8_t* image, std::size_t size, std::uint32_t type,
                         std::map<std::uint32_t, std::vector<std::uint8_t>>* out) {
    PeImage pe(image, size);
    if (!pe.Parse()) return false;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> types;
    if (!pe.Directory(0, &types)) return false;
    for (const auto& [type_id, type_dir] : types) {
        if (type_id != type || !(type_dir & 0x80000000u)) continue;
        std::vector<std::pair<std::uint32_t, std::uint32_t>> names;
        if (!pe.Directory(type_dir & 0x7FFFFFFFu, &names)) return false;
        for (const auto& [name, name_dir] : names) {
            if ((name & 0x80000000u) || !(name_dir & 0x80000000u)) continue;
            std::vector<std::pair<std::uint32_t, std::uint32_t>> languages;
            if (!pe.Directory(name_dir & 0x7FFFFFFFu, &languages) || languages.empty()) return false;
            const std::uint32_t data_entry = languages.front().second;
            if (data_entry & 0x80000000u) return false;
            std::uint64_t at = 0, length = 0;
            if (!pe.DataEntry(data_entry, &at, &length)) return false;
            out->emplace(name, std::vector<std::uint8_t>(pe.Data() + at, pe.Data() + at + length));
        }
    }
    return true;
}
