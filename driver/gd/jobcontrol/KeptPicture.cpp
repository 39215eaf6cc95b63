/*
 * Build copies a key and an image record into the picture's own memory, wraps the record in a
 * store, then creates and prepares one object from it; Draw reuses that object. Callers ask Holds
 * first and build again when the key or the context's state has changed. Creating, preparing and
 * drawing run under a WholePicture guard, which alters the shared job context and restores it at
 * the end of the scope. The context is kept by pointer, so it must still exist when Draw runs.
 */
#include "driver/gd/jobcontrol/KeptPicture.h"

#include <cstring>
#include <utility>

#include "driver/gd/jobcontrol/RecordFormat.h"

namespace kv::jobcontrol {

namespace {

// While a kept picture's object is made, prepared or drawn: the job's banded flag off (the
// picture is drawn whole), the page's correction set out of the context, and, while the object is
// made, the job's heaps too (ordinary memory). Put back as they were when the scope ends.
class WholePicture {
public:
    WholePicture(JcRecordContext& context, bool ordinaryMemory)
        : m_context(context), m_run(context.words->m_dwRunFlags), m_correction(std::exchange(context.correction, nullptr)),
          m_ordinaryMemory(ordinaryMemory)
    {
        context.words->m_dwRunFlags &= ~kRunBanded;
        if (ordinaryMemory) {
            m_recordHeap = std::exchange(context.recordHeap, nullptr);
            m_pageHeap = std::exchange(context.pageHeap, nullptr);
        }
    }
    ~WholePicture()
    {
        std::uint32_t& run = m_context.words->m_dwRunFlags;
        // Restores the banded bit alone: other run flags changed while the guard was active keep
        // their new values.
        run = (run & ~kRunBanded) | (m_run & kRunBanded);
        m_context.correction = m_correction;
        if (m_ordinaryMemory) {
            m_context.recordHeap = m_recordHeap;
            m_context.pageHeap = m_pageHeap;
        }
    }
    WholePicture(const WholePicture&) = delete;
    WholePicture& operator=(const WholePicture&) = delete;

private:
    JcRecordContext& m_context;
    std::uint32_t m_run;
    CCorrectionSet* m_correction;
    bool m_ordinaryMemory;
    void* m_recordHeap = nullptr;
    void* m_pageHeap = nullptr;
};

}  // namespace

JcKeptPicture::~JcKeptPicture() { Clear(); }

JcKeptPicture::State JcKeptPicture::StateOf(const JcRecordContext* context)
{
    State s;
    s.context = context;
    if (context == nullptr) return s;
    s.words = context->words;
    s.imageTransform = context->imageTransform;
    s.preview = context->words != nullptr && context->words->Preview();
    s.scan = context->words != nullptr && (context->words->m_dwErrorFlags & kErrorScan) != 0;
    return s;
}

bool JcKeptPicture::Holds(const JcRecordContext* context, const std::uint8_t* key, std::size_t keySize) const
{
    // A build whose object could not be made or prepared still counts as held, so a caller does
    // not repeat it for the same key. With an empty key, memcmp is not reached and the pointers do
    // not matter.
    return m_built && m_state == StateOf(context) && m_key.size() == keySize &&
           (keySize == 0 || std::memcmp(m_key.data(), key, keySize) == 0);
}

std::int32_t JcKeptPicture::Build(JcRecordContext* context, const std::uint8_t* key, std::size_t keySize,
                                  const std::uint8_t* record, std::size_t size)
{
    Clear();
    if (context == nullptr || context->words == nullptr || record == nullptr || size == 0 || size > UINT32_MAX) return 0;
    m_key.assign(key, key + keySize);
    m_block.assign(kPageHeaderSize, 0);
    m_block.insert(m_block.end(), record, record + size);
    m_store.emplace(context->words, nullptr);
    // The size counts the record alone, without the page header in front of it.
    m_store->SetMemory(m_block.data(), static_cast<std::uint32_t>(size));
    // CreateRecord gets the address of this pointer, so it is a member and not a local that would
    // end with Build.
    m_slot = &*m_store;
    m_context = context;
    m_state = StateOf(context);
    m_built = true;
    {
        const WholePicture whole(*context, true);
        m_image = CreateRecord(context, &m_slot, 0);
    }
    // The first guard has ended, so the job's heaps are back in the context while Prepare runs.
    const WholePicture whole(*context, false);
    m_prepared = m_image != nullptr && m_image->Prepare() == 1 ? 1 : 0;
    return m_prepared;
}

std::int32_t JcKeptPicture::Draw(JcDrawEntries& out)
{
    if (!m_built || m_image == nullptr || m_prepared == 0) return 0;
    const WholePicture whole(*m_context, false);
    return m_image->Draw(out) == 0 ? 0 : 1;
}

void JcKeptPicture::Clear()
{
    m_image.reset();   // before the store it reads
    m_store.reset();
    m_slot = nullptr;
    m_context = nullptr;
    m_state = State{};
    m_key.clear();
    m_prepared = 0;
    m_built = false;
}

}  // namespace kv::jobcontrol
