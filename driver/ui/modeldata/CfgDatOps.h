// Field descriptors of the model-data accessors, expanded from CfgDatOps.inc: the kinds,
// tables and types, and a look-up by operation number (for the tests, the tools and the callers
// that keep an operation number rather than a name).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "driver/ui/modeldata/ModelDataLayout.h"

namespace kv::modeldata {

inline constexpr int kCfgDatOperationCount = 284;

enum class CfgTable : std::uint8_t { ModeEntry, Paper, Trim, Source, Fourth, Level, Media, Seventh, Quality, Lfp, ExtA, ExtB, Count };
enum class CfgKind : std::uint8_t { Flag, Value, Set, Get, Put, Test, Special };
enum class CfgType : std::uint8_t { U8, S16, U16, U32, B4, B8, B16, B128 };

constexpr std::size_t RecordSize(CfgTable t) {
    switch (t) {
    case CfgTable::ModeEntry: return kModeEntrySize;
    case CfgTable::Paper: return kPaperSize;
    case CfgTable::Trim: return kTrimSize;
    case CfgTable::Source: return kSourceSize;
    case CfgTable::Fourth: return kFourthSize;
    case CfgTable::Level: return kLevelSize;
    case CfgTable::Media: return kMediaSize;
    case CfgTable::Seventh: return kSeventhSize;
    case CfgTable::Quality: return kQualitySize;
    case CfgTable::Lfp: return kLfpRecordSize;
    case CfgTable::ExtA:
    case CfgTable::ExtB: return kExtRowSize;
    case CfgTable::Count: break;
    }
    return 0;
}

constexpr std::size_t TypeSize(CfgType t) {
    switch (t) {
    case CfgType::U8: return 1;
    case CfgType::S16:
    case CfgType::U16: return 2;
    case CfgType::U32:
    case CfgType::B4: return 4;
    case CfgType::B8: return 8;
    case CfgType::B16: return 16;
    case CfgType::B128: return 128;
    }
    return 0;
}

// The 32-bit form a value accessor writes: signed for S16, unsigned otherwise.
template <CfgType T> struct CfgOut { using type = std::uint32_t; };
template <> struct CfgOut<CfgType::S16> { using type = std::int32_t; };
// The raw form a setter takes.
template <CfgType T> struct CfgRaw { using type = std::uint32_t; };
template <> struct CfgRaw<CfgType::U8> { using type = std::uint8_t; };
template <> struct CfgRaw<CfgType::S16> { using type = std::int16_t; };
template <> struct CfgRaw<CfgType::U16> { using type = std::uint16_t; };

template <CfgType T>
inline typename CfgOut<T>::type ReadField(const std::uint8_t* p) {
    if constexpr (T == CfgType::U8) return p[0];
    else if constexpr (T == CfgType::S16) return static_cast<std::int16_t>(LoadU16(p));
    else if constexpr (T == CfgType::U16) return LoadU16(p);
    else return LoadU32(p);
}

// One accessor of the table. op is -1 for the direct accessors.
struct CfgOperation {
    int op;
    const char* name;
    CfgKind kind;
    CfgTable table;      // Count for dat-header fields and special accessors
    std::uint16_t offset;
    CfgType type;
};

inline constexpr CfgOperation kCfgOperations[] = {
#define KV_CFGDAT_FIELD(op, name, kind, table, offset, type) {op, #name, CfgKind::kind, CfgTable::table, offset, CfgType::type},
#define KV_CFGDAT_HEADER(op, name, kind, offset, type) {op, #name, CfgKind::kind, CfgTable::Count, offset, CfgType::type},
#define KV_CFGDAT_DIRECT(name, kind, table, offset, type) {-1, #name, CfgKind::kind, CfgTable::table, offset, CfgType::type},
#define KV_CFGDAT_SPECIAL(op, name) {op, #name, CfgKind::Special, CfgTable::Count, 0, CfgType::U32},
#include "driver/ui/modeldata/CfgDatOps.inc"
#undef KV_CFGDAT_FIELD
#undef KV_CFGDAT_HEADER
#undef KV_CFGDAT_DIRECT
#undef KV_CFGDAT_SPECIAL
};

struct CfgAlias {
    const char* alias;
    int op;
};
inline constexpr CfgAlias kCfgAliases[] = {
#define KV_CFGDAT_ALIAS(alias, op) {#alias, op},
#include "driver/ui/modeldata/CfgDatOps.inc"
#undef KV_CFGDAT_ALIAS
};

// The accessor of an operation number; null for a number outside 0..283.
inline const CfgOperation* FindCfgOperation(int op) {
    for (const CfgOperation& o : kCfgOperations)
        if (o.op == op) return &o;
    return nullptr;
}

// The accessor of a name or an alias; null when neither is known.
inline const CfgOperation* FindCfgOperation(const char* name) {
    for (const CfgAlias& a : kCfgAliases)
        if (std::strcmp(a.alias, name) == 0) return FindCfgOperation(a.op);
    for (const CfgOperation& o : kCfgOperations)
        if (std::strcmp(o.name, name) == 0) return &o;
    return nullptr;
}

}  // namespace kv::modeldata
