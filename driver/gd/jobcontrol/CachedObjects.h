// Cached objects: small pictures that recur across a job. An inline object of a cached-object
// record is kept as a CCachedObject (a copy of its block when it carries an identifier, so it
// outlives the segment's view); the job's CCachedObjectTable finds identified objects for later
// records; each output context's CObjectSlotCache keeps a bounded, least-recently-used set of
// objects resident on the output side (slot count and byte budget). Plain C++.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "driver/gd/jobcontrol/RecordStore.h"

namespace kv::jobcontrol {

constexpr std::uint32_t kCachedOwnsCopy = 0x80000000u;
constexpr std::uint16_t kCachedHeld = 0x8000;    // bit 15 of the first word: drawn while resident

class CCachedObject {
public:
    // The object over the inline block at `offset` of the store in `*slot` (null when the block
    // cannot be read whole): identified blocks are copied.
    // The object comes from `heap` (the job's cached-object heap; null: ordinary memory).
    static std::unique_ptr<CCachedObject> Make(CRecordStore** slot, std::uint64_t offset, void* heap = nullptr);
    static void* operator new(std::size_t size, void* heap, int) noexcept;
    static void* operator new(std::size_t size);
    static void operator delete(void* object) noexcept;
    static void operator delete(void* object, void*, int) noexcept;

    std::uint32_t Length() const { return m_nLength; }
    // Data length: A of the short form, else B; 0 without block.
    std::uint32_t DataSize() const;
    // Width and height of the picture.
    bool Size(std::int32_t* width, std::int32_t* height) const;
    // The block's first word (identifier, later slot number and bit 15).
    std::uint16_t Word() const;
    void SetWord(std::uint16_t word);
    std::uint16_t Identifier() const { return static_cast<std::uint16_t>(Word() & 0x7FFF); }
    // The block's bytes (a copy or the store's view), null when gone.
    const std::uint8_t* Block() const;

    std::uint32_t m_dwFlags = 0;
    std::uint32_t m_nHeader = 0;      // the first word as read at construction
    std::uint32_t m_dwState = 0;      // bit 0: resident on the output side
    std::unique_ptr<CCachedObject> m_newer;   // the next object registered under the same identifier
    // Of the first object of an identifier (the table's entry): the last object of its chain when
    // known, so that a long job whose pages define their objects again finds the latest at once
    // (null: walk from here). Always an object of this chain, which this object owns.
    CCachedObject* m_last = nullptr;

private:
    std::uint8_t* MutableBlock() const;

    std::uint32_t m_nLength = 0;
    CRecordStore** m_storeSlot = nullptr;
    std::uint64_t m_offset = 0;
    std::vector<std::uint8_t> m_copy;
};

// The job's table: entry k - 1 holds the first object registered under identifier k.
struct CCachedObjectTable {
    std::uint32_t m_nIndex = 0;
    std::uint32_t m_nCapacity = 0;
    std::vector<std::unique_ptr<CCachedObject>> m_entries;   // capacity entries, null until filled
    void* m_hHeap = nullptr;   // the job's cached-object heap the objects come from (null: ordinary memory)

    // 1 registered first, -1 chained behind an earlier one (the table takes the object in both
    // cases), 0 for an identifier of 0 or beyond the capacity (the object stays with the caller).
    std::int32_t Register(std::unique_ptr<CCachedObject>& object, std::uint32_t identifier);
    // The latest object registered under `identifier`, null when none.
    CCachedObject* Lookup(std::uint32_t identifier);
    // Destroys the entries 1, 2, ... up to the capacity, stopping at the first empty one.
    void Destroy();
};

// An output context's cache of objects resident on the output side.
class CObjectSlotCache {
public:
    // `released` tells the output context that a slot (numbered from 1) is free again.
    CObjectSlotCache(std::uint32_t slots, std::uint32_t budget, std::function<void(std::uint32_t)> released = {});

    std::int32_t MakeResident(CCachedObject* object, std::uint32_t freedSlot);
    void Touch(std::int32_t index);
    void Evict(std::int32_t index);

    struct Slot {
        std::int32_t older = 0, newer = 0;   // -1 none, -2 just filled
        CCachedObject* object = nullptr;
        std::uint32_t size = 0;
    };
    std::uint32_t m_nSlots;
    std::uint32_t m_nBudget;
    std::uint32_t m_nUsedBytes = 0;
    std::int32_t m_nNewest = -1;
    std::int32_t m_nOldest = 0;
    std::uint32_t m_nUsedSlots = 0;
    std::vector<Slot> m_slots;
    std::function<void(std::uint32_t)> m_released;
};

// The resolve step of a cached-object record with reference `reference` whose inline block (for
// a reference of 1 or more) starts at `blockOffset`. Sets `*object` (null: no object),
// `*resolved` (the identifier the draw uses) and `*replaces` (flag 0x4000000); an object that
// is not registered is handed to the record in `*owned`. Oversize objects are never kept resident.
void JcResolveCachedObject(CCachedObjectTable* table, CRecordStore** slot, std::uint64_t blockOffset,
                           std::int32_t reference, std::uint32_t maxWidth, std::uint32_t maxHeight,
                           CCachedObject** object, std::unique_ptr<CCachedObject>* owned, std::int32_t* resolved,
                           bool* replaces);
// Make-resident before a draw: with `lastBand` and `replaces` the object registered first under
// `resolved` is retired (its slot evicted, its newer object taking its place); then the object is
// made resident. `object` may change when it was the one retired (null then).
void JcMakeCachedResident(CCachedObjectTable* table, CObjectSlotCache* cache, CCachedObject* object,
                          std::int32_t resolved, bool replaces, bool lastBand);

}  // namespace kv::jobcontrol
