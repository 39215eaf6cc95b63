// The tagged value that carries the input and output of every machine-control request.
//
// A value allocates and releases its data block only through the two function pointers it was
// constructed with, so a value filled in one module may be cleared or destroyed by another.
#pragma once

#include <cstddef>
#include <cstdint>

// Tags of the values that cross the machine-control interface.
enum MCTag : uint32_t {
    MCTag_EMPTY = 0,
    MCTag_TEXT = 1,
    MCTag_BYTE = 3,
    MCTag_FLAGS = 4,
    MCTag_INT = 7,
    MCTag_UINT = 8,
    MCTag_TIME = 14,
    MCTag_wchar = 15,
    MCTag_ENUM = 23,
    MCTag_MC_BidiCommand = 25,
    MCTag_MC_JobFileResult = 26,
    MCTag_MC_PrinterQueueOption = 27,
    MCTag_MC_PrtStatus = 28,
    MCTag_MC_InkCartridgeInfo = 29,
    MCTag_MC_CartridgeTexts = 30,
    MCTag_MC_SlotEntries = 31,
    MCTag_MC_NVRAMInfo = 32,
    MCTag_MC_JobInfo = 33,
    MCTag_MC_PaperExchangeInfo = 34,
    MCTag_MC_JobDeleteInfo = 37,
    MCTag_MC_PreparePrintInfo = 38,
    MCTag_MC_CurrentSettings = 39,
    MCTag_MC_ErrorHistoryNormal = 40,
    MCTag_MC_ErrorHistoryFatal = 41,
    MCTag_MC_DeviceIdTexts = 42,
    MCTag_MC_Bidi = 43,
    MCTag_MC_PaperRemain = 44,
    MCTag_MC_JobFileInfo = 45,
    MCTag_MC_PaperFeed = 46,
    MCTag_MC_MediaTableInfo = 47,
    MCTag_MC_MediaTableRequest = 48,
};

class CMCVariant {
public:
    using AllocateFn = void* (*)(size_t size);
    using ReleaseFn = void (*)(void* block);

    CMCVariant();
    CMCVariant(const CMCVariant&) = delete;
    CMCVariant& operator=(const CMCVariant&) = delete;

    // Slot 0: empties the value and releases its block.
    virtual void Clear();
    // Slot 1: destroys and frees a value made with new in the module that made it.
    virtual void Delete();
    // Slot 2.
    virtual ~CMCVariant();

    // Stores count elements of elementSize bytes behind the first startIndex elements.
    int SetData(uint32_t tag, int elementSize, int count, const void* source, int startIndex = 0);
    // Grows the block to at least size bytes, keeping the first `keep` bytes of the elements.
    int Reserve(int size, int keep);

    uint32_t GetTag() const { return m_tag; }
    void SetTag(uint32_t tag) { m_tag = tag; }
    uint8_t* GetData() const { return m_data; }
    int GetElementSize() const { return m_elementSize; }
    int GetElementCount() const { return m_elementCount; }
    int GetCapacity() const { return m_capacity; }
    // For callers that fill the reserved block themselves.
    void SetElements(int elementSize, int count) { m_elementSize = elementSize; m_elementCount = count; }
    // Bytes held by the elements (element size x count).
    size_t GetDataSize() const;

private:
    uint32_t m_tag;
    int32_t m_elementSize;
    int32_t m_elementCount;
    int32_t m_capacity;
    uint8_t* m_data;
    void* m_block;
    AllocateFn m_allocate;
    ReleaseFn m_release;
};

#if defined(_WIN64) || (!defined(_WIN32) && UINTPTR_MAX > 0xFFFFFFFFu)
static_assert(sizeof(CMCVariant) == 56, "CMCVariant layout (64-bit)");
#else
static_assert(sizeof(CMCVariant) == 36, "CMCVariant layout (32-bit)");
#endif
