/*
 * Walks a chain of three-word records and turns it into the key and value entries that apply to
 * one job. A record in LoadModeTable either carries one entry, whose value ResolveSelector may
 * have to settle, or names a conditional table from which MatchConditionalTable supplies a group.
 * Reads go through a WordReader bounded by the resource's size, so a truncated table ends as
 * nullopt where it is read. Missing tables are kept apart from malformed ones: a selector then
 * gives 0xFFFE and a conditional table an empty list. The engine keeps no state between calls and
 * sees the job only through the query.
 */
#include "driver/gd/bandout/mode_table.h"

namespace kv::bandout {

namespace {

// Reads little-endian 16-bit words of one resource, never past its size.
class WordReader {
public:
    explicit WordReader(const ResourceView& r) : r_(r) {}
    bool Read(std::uint16_t* v)
    {
        // A single trailing byte counts as the end, and a failed read leaves the position
        // unchanged.
        if (pos_ + 2 > r_.size) return false;
        *v = static_cast<std::uint16_t>(r_.data[pos_] | (r_.data[pos_ + 1] << 8));
        pos_ += 2;
        return true;
    }
    // Same two bytes read as signed: 0xFFFF becomes -1, which serves as the wildcard cell and the
    // end of a chain.
    bool Read(std::int16_t* v)
    {
        std::uint16_t u;
        if (!Read(&u)) return false;
        *v = static_cast<std::int16_t>(u);
        return true;
    }

private:
    ResourceView r_;
    std::size_t pos_ = 0;
};

// Brings a 32-bit answer to the form of the table words: 0x10002 compares as 2, and 65535 as -1.
std::int16_t Low16(std::int32_t v) { return static_cast<std::int16_t>(v & 0xFFFF); }

}  // namespace

std::int32_t ModeValueList::Lookup(std::int32_t key) const
{
    for (const ModeEntry& e : entries_)
        if (e.key == key) return e.value;
    // Values are unsigned 16-bit, so a stored 0xFFFF comes back as 65535 and cannot be confused
    // with this -1.
    return -1;
}

bool ModeValueList::Append(ModeEntry e)
{
    if (static_cast<int>(entries_.size()) >= kModeValueCapacity) return false;
    entries_.push_back(e);
    return true;
}

bool ModeValueList::Next(ModeEntry* e)
{
    if (AtEnd()) return false;
    *e = entries_[position_++];
    return true;
}

// The table holds a default, the number of dimensions, then per dimension a parameter id, a count
// and that many candidates, and last the values with the first dimension varying fastest. With 3
// and 2 candidates and matches at positions 2 and 1, the index is 2 + 1 * 3 = 5, the sixth value.
std::optional<std::uint16_t> ModeTableEngine::ResolveSelector(int selectorId, const ModeQuery& query, int depth) const
{
    // Depths 0 to 7 are read, so selectors that refer to one another end here instead of recursing
    // forever.
    if (depth >= kModeSelectorDepth) return std::nullopt;
    ResourceView r;
    // 0xFFFE itself passes IsTableRef, so callers must test for it before treating the result as a
    // value.
    if (!resources_.FindResource(selectorId, kModeTableType, &r)) return static_cast<std::uint16_t>(0xFFFE);
    WordReader in(r);
    std::uint16_t defaultValue, dims;
    if (!in.Read(&defaultValue) || !in.Read(&dims)) return std::nullopt;
    if (dims > 2) return std::nullopt;
    std::uint32_t index = 0, stride = 1;
    bool found = true;
    for (unsigned d = 0; d < dims; ++d) {
        std::int16_t parameter, count;
        if (!in.Read(&parameter) || !in.Read(&count) || count < 0) return std::nullopt;
        const std::int16_t want = Low16(query(parameter));
        int position = -1;
        for (int i = 0; i < count; ++i) {
            std::int16_t v;
            if (!in.Read(&v)) return std::nullopt;
            // The first of equal candidates wins. The loop still reads the rest, because the next
            // dimension starts after them.
            if (position < 0 && v == want) position = i;
        }
        // A miss does not return at once: the remaining dimensions are still read, so a table cut
        // short there is malformed rather than answered with its default.
        if (position < 0) found = false;
        else index += static_cast<std::uint32_t>(position) * stride;
        stride *= static_cast<std::uint32_t>(count);
    }
    if (!found) return defaultValue;
    // Without dimensions there is nothing to index; 0xFFFF is not a table reference, so callers
    // keep it as a plain value.
    if (dims == 0) return static_cast<std::uint16_t>(0xFFFF);
    std::uint16_t result = 0;
    for (std::uint32_t i = 0; i <= index; ++i)
        if (!in.Read(&result)) return std::nullopt;
    if (IsTableRef(result)) return ResolveSelector(result, query, depth + 1);
    return result;
}

// Five header words come first, then the condition parameters, the output keys, and rows of
// condition cells followed by output values.
std::optional<std::vector<ModeEntry>> ModeTableEngine::MatchConditionalTable(int tableId, const ModeQuery& query) const
{
    ResourceView r;
    if (!resources_.FindResource(tableId, kModeTableType, &r)) return std::vector<ModeEntry>{};
    WordReader in(r);
    std::int16_t unread0, unread1, rows, conditions, outputs;
    if (!in.Read(&unread0) || !in.Read(&unread1) || !in.Read(&rows) || !in.Read(&conditions) || !in.Read(&outputs))
        return std::nullopt;
    if (rows < 0 || conditions < 0 || outputs < 0 || outputs > kModeValueCapacity) return std::nullopt;
    std::vector<std::int16_t> want(static_cast<std::size_t>(conditions));
    for (auto& w : want) {
        std::int16_t parameter;
        if (!in.Read(&parameter)) return std::nullopt;
        w = Low16(query(parameter));
    }
    std::vector<std::int16_t> keys(static_cast<std::size_t>(outputs));
    for (auto& k : keys)
        if (!in.Read(&k)) return std::nullopt;
    std::vector<ModeEntry> entries;
    for (int row = 0; row < rows; ++row) {
        bool match = true;
        for (int c = 0; c < conditions; ++c) {
            std::int16_t cell;
            if (!in.Read(&cell)) return std::nullopt;
            if (cell != -1 && cell != want[static_cast<std::size_t>(c)]) match = false;
        }
        // Read even when the row has already failed to match, since the reader only moves forward
        // and the next row starts after these words.
        std::vector<std::uint16_t> values(static_cast<std::size_t>(outputs));
        for (auto& v : values)
            if (!in.Read(&v)) return std::nullopt;
        if (!match) continue;
        for (int o = 0; o < outputs; ++o) {
            std::uint16_t v = values[static_cast<std::size_t>(o)];
            if (IsTableRef(v)) {
                const auto resolved = ResolveSelector(v, query);
                if (!resolved) return std::nullopt;
                // Drops the entries already gathered from this row as well, so a group is
                // delivered whole or not at all.
                if (*resolved == 0xFFFE) return std::vector<ModeEntry>{};
                v = *resolved;
            }
            entries.push_back(ModeEntry{keys[static_cast<std::size_t>(o)], v});
        }
        // Later rows are not read, so damage behind the matching row goes unnoticed.
        return entries;
    }
    return entries;
}

std::optional<ModeValueList> ModeTableEngine::LoadModeTable(int tableId, const ModeQuery& query) const
{
    ModeValueList list;
    int id = tableId;
    for (int visited = 0; id != -1; ++visited) {
        // Bounds cycles whose records yield no entries; a cycle that does yield some is stopped
        // earlier by the list's capacity.
        if (visited >= kModeChainRecords) return std::nullopt;
        ResourceView r;
        if (!resources_.FindResource(id, kModeTableType, &r)) return std::nullopt;
        WordReader in(r);
        std::int16_t key, next;
        std::uint16_t value;
        if (!in.Read(&key) || !in.Read(&value) || !in.Read(&next)) return std::nullopt;
        if (key != 0) {
            if (IsTableRef(value)) {
                const auto resolved = ResolveSelector(value, query);
                // Stricter than in a conditional table: here a missing selector fails the whole
                // chain.
                if (!resolved || *resolved == 0xFFFE) return std::nullopt;
                value = *resolved;
            }
            if (!list.Append(ModeEntry{key, value})) return std::nullopt;
        } else {
            // Key 0 marks a group, so its value has to name a table, from 20001 to 65534.
            if (!IsTableRef(value)) return std::nullopt;
            const auto entries = MatchConditionalTable(value, query);
            if (!entries) return std::nullopt;
            for (const ModeEntry& e : *entries)
                if (!list.Append(e)) return std::nullopt;
        }
        id = next;
    }
    return list;
}

}  // namespace kv::bandout
