/*
 * Builds objects from blocks in a record store, keeps them in a table by identifier, and tracks
 * which of them occupy a limited number of slots under a byte budget. JcResolveCachedObject comes
 * first and either registers a new object or finds an earlier one; JcMakeCachedResident then gives
 * the result a slot and retires a replaced object on the last band. The table owns its objects
 * while the slots hold plain pointers, so a slot's pointer must be cleared when its object dies.
 * The first word of a block holds the identifier at first and the slot number once the object has
 * been resident.
 */
#include "driver/gd/jobcontrol/CachedObjects.h"

#include <new>

#include "driver/gd/jobcontrol/JobHeap.h"

#include <cstring>

namespace kv::jobcontrol {

namespace {

// Copies the bytes because block fields need not be aligned; the value is read in the machine's
// byte order.
std::uint16_t U16(const std::uint8_t* p)
{
    std::uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}
std::uint32_t U32(const std::uint8_t* p)
{
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

}  // namespace

// ---- CCachedObject ---------------------------------------------------------------------

void* CCachedObject::operator new(std::size_t size, void* heap, int) noexcept
{
    // Being noexcept, this form makes the new expression yield null without running the
    // constructor when the heap is exhausted, which Make tests for.
    return JcHeapBlockAlloc(size, heap, nullptr);
}

void* CCachedObject::operator new(std::size_t size)
{
    if (void* p = JcHeapBlockAlloc(size, nullptr, nullptr)) return p;
    throw std::bad_alloc();
}

void CCachedObject::operator delete(void* object) noexcept { JcHeapBlockFree(object); }

// Counterpart of the heap form of operator new, called by the language if a constructor throws.
void CCachedObject::operator delete(void* object, void*, int) noexcept { JcHeapBlockFree(object); }

std::unique_ptr<CCachedObject> CCachedObject::Make(CRecordStore** slot, std::uint64_t offset, void* heap)
{
    if (slot == nullptr || *slot == nullptr) return nullptr;
    std::size_t available = 0;
    const std::uint8_t* block = (*slot)->RecordAt(offset, &available);
    if (block == nullptr || available < 8) return nullptr;
    const std::uint16_t a = U16(block + 2);
    std::uint64_t size;
    // A nonzero second word is the data size behind an 8-byte header. Zero selects the long form,
    // with a 32-bit size at offset 4 and a 16-byte header.
    if (a != 0) {
        size = std::uint64_t{a} + 8;
    } else {
        if (available < 16) return nullptr;
        size = std::uint64_t{U32(block + 4)} + 16;
    }
    // Rounds up to whole 4-byte units: 5 data bytes in the short form give 13, then 16.
    size = (size + 3) & ~std::uint64_t{3};
    // The block must lie whole within the bytes the store gives.
    if (size > available || size > 0xFFFFFFFFu) return nullptr;
    std::unique_ptr<CCachedObject> object(new (heap, 0) CCachedObject());
    if (!object) return nullptr;   // the heap is exhausted
    object->m_nLength = static_cast<std::uint32_t>(size);
    object->m_nHeader = U16(block);
    // An object with an identifier can be referred to later, so it takes its own copy of the
    // block. One without keeps just the slot and offset, and its block is looked up in the store
    // at each access.
    if (object->m_nHeader & 0x7FFF) {
        object->m_copy.assign(block, block + size);
        object->m_dwFlags |= kCachedOwnsCopy;
    } else {
        object->m_storeSlot = slot;
        object->m_offset = offset;
    }
    return object;
}

// Writes through this pointer change the object's copy, or the store itself when there is no copy.
// Null means the store is gone or no longer gives the whole block.
std::uint8_t* CCachedObject::MutableBlock() const
{
    if (m_dwFlags & kCachedOwnsCopy) return const_cast<std::uint8_t*>(m_copy.data());
    if (m_storeSlot == nullptr || *m_storeSlot == nullptr) return nullptr;
    std::size_t available = 0;
    std::uint8_t* block = (*m_storeSlot)->RecordAt(m_offset, &available);
    return block != nullptr && available >= m_nLength ? block : nullptr;
}

const std::uint8_t* CCachedObject::Block() const { return MutableBlock(); }

std::uint32_t CCachedObject::DataSize() const
{
    const std::uint8_t* b = Block();
    if (b == nullptr) return 0;
    const std::uint16_t a = U16(b + 2);
    // The data size without header or padding, so it can be smaller than m_nLength suggests.
    return a != 0 ? a : U32(b + 4);
}

bool CCachedObject::Size(std::int32_t* width, std::int32_t* height) const
{
    const std::uint8_t* b = Block();
    if (b == nullptr) return false;
    if (U16(b + 2) != 0) {
        *width = static_cast<std::int16_t>(U16(b + 4));
        *height = static_cast<std::int16_t>(U16(b + 6));
    } else {
        *width = static_cast<std::int32_t>(U32(b + 8));
        *height = static_cast<std::int32_t>(U32(b + 12));
    }
    return true;
}

std::uint16_t CCachedObject::Word() const
{
    const std::uint8_t* b = Block();
    return b ? U16(b) : 0;
}

void CCachedObject::SetWord(std::uint16_t word)
{
    if (std::uint8_t* b = MutableBlock()) std::memcpy(b, &word, 2);
}

// ---- CCachedObjectTable ----------------------------------------------------------------

std::int32_t CCachedObjectTable::Register(std::unique_ptr<CCachedObject>& object, std::uint32_t k)
{
    // Identifiers run from 1 to the capacity. On 0 the caller still owns the object; on 1 or -1 it
    // has been moved into the table.
    if (k == 0 || k > m_nCapacity) return 0;
    if (m_entries.size() < m_nCapacity) m_entries.resize(m_nCapacity);
    m_nIndex = k;
    std::unique_ptr<CCachedObject>& entry = m_entries[k - 1];
    if (!entry || !object) {
        entry = std::move(object);
        return 1;
    }
    // The older object stays at the head and the new one goes to the end of its chain. m_last on
    // the head is a shortcut to that end; the walk covers a shortcut that lags behind.
    CCachedObject* last = entry->m_last ? entry->m_last : entry.get();
    while (last->m_newer) last = last->m_newer.get();
    last->m_newer = std::move(object);
    entry->m_last = last->m_newer.get();
    return -1;
}

CCachedObject* CCachedObjectTable::Lookup(std::uint32_t k)
{
    // The vector is sized at the first registration, so it may still be empty here.
    if (k == 0 || k > m_nCapacity || k > m_entries.size()) return nullptr;
    m_nIndex = k;
    CCachedObject* first = m_entries[k - 1].get();
    if (first == nullptr) return nullptr;
    // Returns the newest object of the chain, not the head, and refreshes the head's shortcut on
    // the way.
    CCachedObject* e = first->m_last ? first->m_last : first;
    while (e->m_newer) e = e->m_newer.get();
    if (e != first) first->m_last = e;
    return e;
}

void CCachedObjectTable::Destroy() { m_entries.clear(); }

// ---- CObjectSlotCache ------------------------------------------------------------------

CObjectSlotCache::CObjectSlotCache(std::uint32_t slots, std::uint32_t budget, std::function<void(std::uint32_t)> released)
    : m_nSlots(budget == 0 ? 0 : slots), m_nBudget(budget), m_slots(budget == 0 ? 0 : slots), m_released(std::move(released))
{
}

void CObjectSlotCache::Touch(std::int32_t i)
{
    Slot& slot = m_slots[static_cast<std::size_t>(i)];
    // A negative newer link marks the newest slot, which needs no move. The slot must be in use or
    // just filled, because a free one has 0 in both links.
    if (slot.newer < 0) return;
    const std::int32_t o = slot.older, m = slot.newer;
    slot.newer = -1;
    slot.older = m_nNewest;
    if (m_nNewest >= 0) m_slots[static_cast<std::size_t>(m_nNewest)].newer = i;
    m_nNewest = i;
    // With the order 0, 1, 2 from oldest to newest, touching 0 makes 1 the oldest and gives 1, 2,
    // 0. A just filled slot has older = -2 and matches neither branch, as it has no old neighbours
    // to join.
    if (o == -1) {
        m_slots[static_cast<std::size_t>(m)].older = -1;
        m_nOldest = m;
    } else if (o >= 0) {
        m_slots[static_cast<std::size_t>(m)].older = o;
        m_slots[static_cast<std::size_t>(o)].newer = m;
    }
}

void CObjectSlotCache::Evict(std::int32_t i)
{
    if (i < 0 || static_cast<std::size_t>(i) >= m_slots.size()) return;
    Slot& slot = m_slots[static_cast<std::size_t>(i)];
    if (slot.object != nullptr) {
        if (slot.object->Block()) slot.object->m_dwState &= ~1u;
        slot.object = nullptr;
    } else if (slot.older == 0 && slot.newer == 0) {
        return;
    }
    m_nUsedBytes = m_nUsedBytes >= slot.size ? m_nUsedBytes - slot.size : 0;
    slot.size = 0;
    if (m_nUsedSlots > 0) --m_nUsedSlots;
    // The callback gets the slot number counted from 1. It runs while the slot is still linked, so
    // it must not change this cache.
    if (m_released) m_released(static_cast<std::uint32_t>(i) + 1);
    const std::int32_t o = slot.older, m = slot.newer;
    slot.older = slot.newer = 0;
    if (o < 0) {
        if (m < 0) {
            m_nNewest = -1;
            // The next object takes the lowest free slot, which is slot 0 in an empty cache, so 0
            // is already right for the oldest.
            m_nOldest = 0;
        } else {
            m_slots[static_cast<std::size_t>(m)].older = -1;
            m_nOldest = m;
        }
    } else if (m < 0) {
        m_slots[static_cast<std::size_t>(o)].newer = -1;
        m_nNewest = o;
    } else {
        m_slots[static_cast<std::size_t>(o)].newer = m;
        m_slots[static_cast<std::size_t>(m)].older = o;
    }
}

std::int32_t CObjectSlotCache::MakeResident(CCachedObject* object, std::uint32_t s)
{
    if (object == nullptr) return 1;
    if (m_nSlots == 0) {
        object->SetWord(0);
        return 1;
    }
    const std::uint16_t k = static_cast<std::uint16_t>(object->Word() & 0x7FFF);
    // Already resident: the word holds the slot number, which gains the held flag, and the slot
    // becomes the newest.
    if (object->m_dwState & 1) {
        object->SetWord(static_cast<std::uint16_t>(object->Word() | kCachedHeld));
        if (k != 0 && k <= m_nSlots) Touch(k - 1);
        return 1;
    }
    // Zero means no identifier, or an object whose word was cleared for its dimensions. Eviction
    // leaves the word alone, so an evicted object can become resident again.
    if (k == 0) return 1;
    if (s != 0) Evict(static_cast<std::int32_t>(s) - 1);
    if (m_nUsedSlots >= m_nSlots) Evict(m_nOldest);
    // With a budget of 1000 and 900 bytes in use, an object of 200 evicts the oldest slots until
    // at most 800 remain. One larger than the whole budget empties the cache and still gets a
    // slot.
    const std::uint32_t size = object->DataSize();
    while (std::uint64_t{m_nBudget} < std::uint64_t{m_nUsedBytes} + size && m_nUsedSlots > 0) Evict(m_nOldest);
    for (std::size_t i = 0; i < m_slots.size(); ++i) {
        Slot& slot = m_slots[i];
        if (slot.object != nullptr || slot.older != 0 || slot.newer != 0) continue;
        // The -2 tells Touch that the slot is not yet in the list, and the 0 keeps it from being
        // taken for the newest.
        slot = Slot{-2, 0, object, size};
        object->SetWord(static_cast<std::uint16_t>(i + 1));
        object->m_dwState |= 1;
        ++m_nUsedSlots;
        m_nUsedBytes += size;
        Touch(static_cast<std::int32_t>(i));
        return 1;
    }
    return 1;   // no free slot: drawn without residency
}

// ---- Resolve and make-resident of the cached-object records ---------------------------

void JcResolveCachedObject(CCachedObjectTable* table, CRecordStore** slot, std::uint64_t blockOffset,
                           std::int32_t reference, std::uint32_t maxWidth, std::uint32_t maxHeight,
                           CCachedObject** object, std::unique_ptr<CCachedObject>* owned, std::int32_t* resolved,
                           bool* replaces)
{
    *object = nullptr;
    *resolved = 0;
    *replaces = false;
    // A reference of -7 means the newest object registered as 7. The identifier is reported even
    // when the table has no such object; 0 refers to nothing.
    if (reference < 1) {
        // -R in 64 bits: the most negative reference names an identifier no table holds.
        const std::int64_t identifier = -static_cast<std::int64_t>(reference);
        if (identifier > 0x7FFF) return;
        *resolved = static_cast<std::int32_t>(identifier);
        if (identifier != 0 && table != nullptr) *object = table->Lookup(static_cast<std::uint32_t>(identifier));
        return;
    }
    std::unique_ptr<CCachedObject> made = CCachedObject::Make(slot, blockOffset, table ? table->m_hHeap : nullptr);
    if (!made) return;
    // Kept because a successful registration empties made. If it is still set at the end, the
    // object has no identifier or was refused, and ownership goes to the caller.
    CCachedObject* raw = made.get();
    const std::uint16_t id = raw->Identifier();
    *resolved = id;
    if (id != 0) {
        const std::int32_t r = table ? table->Register(made, id) : 0;
        if (r == -1) *replaces = true;
        if (r == 0) *resolved = 0;
    }
    std::int32_t w = 0, h = 0;
    // A negative dimension turns into a huge unsigned value and so counts as too large. The object
    // is still returned, but its cleared word keeps it out of the cache.
    if (raw->Size(&w, &h) && (static_cast<std::uint32_t>(w) > maxWidth || static_cast<std::uint32_t>(h) > maxHeight)) {
        raw->SetWord(0);
        raw->m_nHeader = 0;
    }
    *object = raw;
    if (made) *owned = std::move(made);
}

void JcMakeCachedResident(CCachedObjectTable* table, CObjectSlotCache* cache, CCachedObject* object,
                          std::int32_t resolved, bool replaces, bool lastBand)
{
    if (resolved <= 0) return;
    std::uint32_t freed = 0;
    const std::uint32_t n = static_cast<std::uint32_t>(resolved);
    // The replaced object is the head of the chain and leaves the table here; on earlier bands it
    // stays.
    if (lastBand && replaces && table != nullptr && n <= table->m_entries.size() && table->m_entries[n - 1]) {
        std::unique_ptr<CCachedObject> retired = std::move(table->m_entries[n - 1]);
        if (retired->m_dwState & 1) {
            freed = retired->Word() & 0x7FFFu;
            retired->SetWord(static_cast<std::uint16_t>(retired->Word() | kCachedHeld));
        }
        // Detached before the reset, which would otherwise destroy the rest of the chain too. From
        // A, B, C with A's shortcut at C, B becomes the head and takes over that shortcut.
        std::unique_ptr<CCachedObject> newer = std::move(retired->m_newer);
        // The newer object heads the chain now, and takes over its end (behind the retired one).
        if (newer) newer->m_last = retired->m_last == newer.get() ? nullptr : retired->m_last;
        if (object == retired.get()) object = nullptr;
        retired.reset();
        if (freed != 0 && cache != nullptr && freed <= cache->m_slots.size()) {
            // The object is already destroyed, so its pointer is cleared before Evict could follow
            // it. Evict then still settles counts, callback and links.
            cache->m_slots[freed - 1].object = nullptr;
            cache->Evict(static_cast<std::int32_t>(freed) - 1);
        }
        table->m_entries[n - 1] = std::move(newer);
    }
    if (cache != nullptr) cache->MakeResident(object, freed);
}

}  // namespace kv::jobcontrol
