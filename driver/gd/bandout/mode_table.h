// Mode tables: chains of keyed entries stored as resources of type 3000 (little-endian 16-bit
// values), whose values may come from selector tables indexed by job parameters and whose groups
// of entries may come from conditional tables (first matching row wins). The engine knows
// nothing of what the keys mean; the caller answers the parameter queries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace kv::bandout {

inline constexpr int kModeTableType = 3000;
inline constexpr int kModeValueCapacity = 99;   // entries one chain may yield
inline constexpr int kModeSelectorDepth = 8;    // selector results resolved through selectors
inline constexpr int kModeChainRecords = 512;   // chain records one walk may visit (cycles)

// A located resource: its bytes and size (the size bounds every read).
struct ResourceView {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
};

// Finds resources by id and type in the job's resource modules (first module wins).
class ResourceFinder {
public:
    virtual ~ResourceFinder() = default;
    virtual bool FindResource(int id, int type, ResourceView* out) const = 0;
};

// The caller's answer for a parameter id (its low 16 bits are compared).
using ModeQuery = std::function<std::int32_t(std::int32_t parameter)>;

struct ModeEntry {
    std::int16_t key;
    std::uint16_t value;
};

// The entries of one chain in chain order, and a read position.
class ModeValueList {
public:
    // The value of the first entry with the key, or -1.
    std::int32_t Lookup(std::int32_t key) const;
    const std::vector<ModeEntry>& Entries() const { return entries_; }
    bool Append(ModeEntry e);
    // Walking in order.
    bool Next(ModeEntry* e);
    bool AtEnd() const { return position_ >= entries_.size(); }

private:
    std::vector<ModeEntry> entries_;
    std::size_t position_ = 0;
};

// The engine over a resource finder.
class ModeTableEngine {
public:
    explicit ModeTableEngine(const ResourceFinder& resources) : resources_(resources) {}

    // Walks the chain starting at the table id; nothing on any failure (missing or malformed
    // record, 100th entry, a cycle, a selector of more than two dimensions).
    std::optional<ModeValueList> LoadModeTable(int tableId, const ModeQuery& query) const;
    // The selector's value, 0xFFFE when the table is missing; nullopt when it is malformed.
    std::optional<std::uint16_t> ResolveSelector(int selectorId, const ModeQuery& query, int depth = 0) const;
    // The matching row's entries (none when the table is missing, no row matches or a selector
    // is missing); nullopt when the table is malformed.
    std::optional<std::vector<ModeEntry>> MatchConditionalTable(int tableId, const ModeQuery& query) const;

private:
    const ResourceFinder& resources_;
};

// True for a value that names a selector table.
inline bool IsTableRef(std::uint16_t v) { return v > 20000 && v != 0xFFFF; }

}  // namespace kv::bandout
