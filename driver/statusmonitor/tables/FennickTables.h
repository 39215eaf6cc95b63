// The row layouts of the status-monitor table module Fennick, byte for byte as they cross the
// module boundary (little-endian, the same in the x64 and x86 builds), and the forms of its
// exports as the status module binds them by name.
#pragma once

#include <cstddef>
#include <cstdint>

// A pattern value that matches any value of the reply field, and the empty value of the field.
constexpr uint16_t STM_PATTERN_ANY = 0xFFFE;
constexpr uint16_t STM_PATTERN_NONE = 0xFFFF;

struct STM_STATUS_CODE {
    uint16_t wPattern[12];   // state, error, warning, then patterns 4 to 12
    uint64_t qwDetail;       // 0: none; else a value or mask the reply must also fit
    uint16_t wStatusNumber;
    uint8_t reserved[6];
};
static_assert(sizeof(STM_STATUS_CODE) == 40 && offsetof(STM_STATUS_CODE, qwDetail) == 24 &&
              offsetof(STM_STATUS_CODE, wStatusNumber) == 32, "STM_STATUS_CODE layout");

struct STM_STATUS_INFO {
    int32_t nColumn[14];  // kind, status number, poll item, window item, three text ids, picture kind,
                          // 65535, 0, 0, 0, main button id, sub button id
};
static_assert(sizeof(STM_STATUS_INFO) == 56, "STM_STATUS_INFO layout");

struct STM_INK_CART {
    int32_t nCartridgeCode;
    int32_t nColorIndex;
    int32_t nColorCode;
    int32_t nSlot;
};
static_assert(sizeof(STM_INK_CART) == 16, "STM_INK_CART layout");

struct STM_INK_STATUS_INFO {
    int32_t nColorCode;
    uint16_t wszName[4];  // UTF-16, zero-padded
};
static_assert(sizeof(STM_INK_STATUS_INFO) == 12, "STM_INK_STATUS_INFO layout");

struct STM_COLOR_NOTIFY {
    int32_t nSlot;
    int32_t nValue1;
    uint16_t wDefaultCartridgeCode;
    uint16_t wValue3;
    int32_t nNotifyValue;
};
static_assert(sizeof(STM_COLOR_NOTIFY) == 16, "STM_COLOR_NOTIFY layout");

struct STM_MONITOR_SETTING {
    int32_t nSettingId;
    int32_t nNotifyItem;
};
static_assert(sizeof(STM_MONITOR_SETTING) == 8, "STM_MONITOR_SETTING layout");

struct STM_PRINTER_BMP {
    int32_t nPictureKind;
    int32_t nBitmapId;
    int32_t nValue[3];
};
static_assert(sizeof(STM_PRINTER_BMP) == 20, "STM_PRINTER_BMP layout");

struct STM_CSIC_CHECK {
    int32_t nCartridgeBit;
    int32_t nSlot;
    int32_t nCartridgeIndex;
};
static_assert(sizeof(STM_CSIC_CHECK) == 12, "STM_CSIC_CHECK layout");

struct STM_INK_CONDITION_ID {
    int32_t nMeterId;
    int32_t nValue4;
    int32_t nValue8;
    int32_t nValue12;
    uint64_t qwMessage;
    int32_t nInitValue;
    int32_t nSecondId;
};
static_assert(sizeof(STM_INK_CONDITION_ID) == 32 && offsetof(STM_INK_CONDITION_ID, qwMessage) == 16,
              "STM_INK_CONDITION_ID layout");

struct STM_INK_REPORT_ID {
    uint64_t qwMask;
    int32_t nMeterId;
    int32_t nValue12;
    uint64_t qwMessage;
    int32_t nCarriesData;
    int32_t nFlag1;
    int32_t nFlag2;
    int32_t nValue36;
};
static_assert(sizeof(STM_INK_REPORT_ID) == 40 && offsetof(STM_INK_REPORT_ID, qwMessage) == 16, "STM_INK_REPORT_ID layout");

struct STM_CART_COLOR_CODE {
    uint8_t bInkCode;
    uint8_t bInkColor;
};
static_assert(sizeof(STM_CART_COLOR_CODE) == 2, "cartridge colour code layout");

constexpr size_t kCheckBeforePrintingBytes = 60;
constexpr size_t kCompileSwBytes = 40;

// Forms to bind by name.
using PFN_STM_CONSTANT = int32_t (*)();
using PFN_STM_BITS = uint16_t (*)(uint32_t word);
// Null buffer: the byte size and the row count are stored, 1. With a buffer and exactly that
// size: the table is copied, the count stored, 1. Any other size: 0, nothing touched.
using PFN_STM_TABLE = int32_t (*)(void* buffer, uint32_t* size, int32_t* count);
using PFN_STM_FIXED = int32_t (*)(void* buffer);
