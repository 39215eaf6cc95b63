// Public interface of the pass-layout module (Radwell): the records that cross the module
// boundary and the eight IRAC_ operations (exported by name and by ordinals 501 to 508).
//
// Calling convention: the default C convention of the platform (cdecl on x86) for the
// operations and for every callback. Records are laid out with natural alignment; the
// static_asserts below pin the x64 and x86 layouts.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {

typedef void* (*IracAllocateFn)(uint32_t bytes);
typedef void* (*IracReallocateFn)(void* block, uint32_t bytes);
typedef int (*IracFreeFn)(void* block);
typedef void* (*IracCopyFn)(void* destination, const void* source, int length);
typedef void* (*IracMoveFn)(void* destination, const void* source, uint32_t length);
typedef void* (*IracFillFn)(void* destination, int value, uint32_t length);
typedef int (*IracZeroScanFn)(const uint8_t* bytes, int length);
typedef int (*IracOutputFn)(void* user, const uint8_t* bytes, int length, int flush);
typedef const uint8_t* (*IracResourceLoadFn)(void* user, int resourceId);
typedef void (*IracResourceFreeFn)(void* user, const uint8_t* resource);
typedef int (*IracLogFn)(const char* format, ...);
// Size in bytes of the type-4000 resource with this id (the bytes entry 10 returns), or a
// negative value when there is none. The loader never reads past this size.
typedef int (*IracResourceSizeFn)(void* user, int resourceId);

// Callback table handed to IRAC_StartJob and IRAC_GetMemorySize. Entries 0 to 13 are the
// classic table; entry 14 (resourceSize) is required: the record parser is bounded by it.
struct IracCallbacks {
    IracAllocateFn allocate;          // 0
    IracReallocateFn reallocate;      // 1 (required, never called)
    IracFreeFn free;                  // 2
    IracCopyFn copy;                  // 3
    IracMoveFn move;                  // 4 (required, never called)
    IracFillFn fill;                  // 5
    IracZeroScanFn leadingZeros;      // 6
    IracZeroScanFn trailingZeros;     // 7
    IracOutputFn output;              // 8
    void* outputUser;                 // 9
    IracResourceLoadFn resourceLoad;  // 10
    void* resourceUser;               // 11
    IracResourceFreeFn resourceFree;  // 12
    IracLogFn log;                    // 13 (optional, never called)
    IracResourceSizeFn resourceSize;  // 14 (required)
};

struct IracJobParam {
    int32_t modeKey;
    int32_t jobMode;
};

struct IracSizeParam {
    int32_t lineBytes;
    int32_t pageLines;
    int16_t planeCount;  // in a 32-bit slot
    int16_t reserved;
};

struct IracOptionParam {
    int16_t adjust;  // in a 64-bit slot
    int16_t reserved1;
    int32_t reserved2;
    const int8_t* skewTable;
    uint64_t flags;
};

struct IracBand {
    const uint8_t* const* lines;
    int32_t planeStride;
    int16_t lineCount;
    int32_t firstLine;
};

struct IracMemoryFigures {
    int32_t ringBytes;
    int32_t workBytes;
    int32_t outputBytes;
};

struct IracPassFacts {
    int32_t firstLine;
    int32_t topMargin;
    int32_t lineDistance;
    uint8_t hasTopGroup;
    uint8_t hasBottomGroup;
    uint8_t hasType3Template;
};

struct IracJob;

int IRAC_StartJob(IracJob** handle, const IracJobParam* job, const IracSizeParam* size,
                  const IracOptionParam* options, int16_t headLines[2], const IracCallbacks* callbacks);
void IRAC_EndJob(IracJob* job);
int IRAC_StartPage(IracJob* job, int32_t leftDots, const uint8_t* colourKeys);
int IRAC_EndPage(IracJob* job);
int IRAC_DrawData(IracJob* job, const IracBand* band);
int IRAC_GetMemorySize(const IracJobParam* job, const IracSizeParam* size, const IracOptionParam* options,
                       IracMemoryFigures* out, const IracCallbacks* callbacks);
void IRAC_AbortJob(IracJob* job);
int IRAC_GetValue(IracJob* job, int32_t selector, IracPassFacts* out);

}  // extern "C"

static_assert(sizeof(IracCallbacks) == 15 * sizeof(void*), "callback table is fifteen pointers");
static_assert(sizeof(IracJobParam) == 8, "IracJobParam layout");
static_assert(sizeof(IracSizeParam) == 12, "IracSizeParam layout");
static_assert(offsetof(IracOptionParam, skewTable) == 8 && offsetof(IracOptionParam, flags) == 16 &&
                  sizeof(IracOptionParam) == 24,
              "IracOptionParam layout (x64 and x86)");
static_assert(offsetof(IracBand, planeStride) == sizeof(void*) &&
                  offsetof(IracBand, lineCount) == sizeof(void*) + 4 &&
                  offsetof(IracBand, firstLine) == sizeof(void*) + 8,
              "IracBand layout");
static_assert(sizeof(IracMemoryFigures) == 12, "IracMemoryFigures layout");
static_assert(offsetof(IracPassFacts, hasTopGroup) == 12 && sizeof(IracPassFacts) == 16, "IracPassFacts layout");
