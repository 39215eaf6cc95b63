// Table resources of the engine: resource type 2000 of the halftone resource module, table n
// at resource id n + 100, stored plain or in a container (compressed; colour grids possibly
// stored plane by plane). The accessor loads one table at a time into a reused buffer.
#pragma once

#include <cstddef>
#include <cstdint>

#include "driver/gd/halftone/zamh_result.h"
#include "driver/gd/halftone/zamh_stream.h"

struct ZamhPool;

inline constexpr std::uint32_t kZamhTableResourceType = 2000;
inline constexpr std::uint32_t kZamhTableIdBase = 100;
// Largest expanded table accepted from a container (the largest table of the resource module
// is far below; a container asking for more is refused with -200 instead of an allocation).
inline constexpr std::uint32_t kZamhMaxExpandedSize = 32u << 20;

inline constexpr std::uint8_t kZamhContainerMagic[8] = {0x7A, 0xCF, 0x86, 0x5C, 0x7D, 0x90, 0x3C, 0xB9};
inline constexpr std::uint8_t kZamhPlaneGridMagicLast = 0xBA;   // byte 7 of a plane-by-plane container

// Where the tables come from: the resource module (Win32 resources of type 2000 in Pembury),
// or memory (tests, native tools). Lock returns the bytes of one resource and their size.
class ZamhTableSource {
public:
    virtual ~ZamhTableSource() = default;
    virtual bool Lock(std::uint32_t resource_id, const std::uint8_t** data, std::size_t* size) const = 0;
    // Releases what Lock returned; false when the release failed.
    virtual bool Unlock(const std::uint8_t* data) const { (void)data; return true; }
};

struct ZamhWorkArea {
    ZamhDecoderState decoder;
    std::uint8_t* buffer;       // expansion buffer (pool block), grows only
    std::uint32_t capacity;
    std::uint32_t last_size;    // size of the last expansion
    std::uint8_t expanded;      // 1 when the last table came from a container
};

struct ZamhTableAccess {
    ZamhWorkArea* work;
    ZamhPool* pool;
    const ZamhTableSource* module;   // null: every load gives 3
    const std::uint8_t* locked;      // the currently loaded resource, or null
    std::size_t locked_size;
    const std::uint8_t* table;       // the last table returned (resource or expansion buffer)
    std::size_t table_size;
};

// Accessor from the pool; pool null: status 19.
ZamhTableAccess* ZamhOpenTables(ZamhPool* pool, const ZamhTableSource* module, std::int32_t* status);
// Releases the locked resource, the expansion buffer, the work area and the accessor, stopping
// at the first failing release; 19 for a null accessor or one without work area or pool.
std::int32_t ZamhCloseTables(ZamhTableAccess* access);
// Loads table n (resource n + 100). Only one table at a time: a second load before
// ZamhFreeTable fails with 19. The bytes stay valid until the next load through the accessor.
// size (optional) receives the table's length; every reader checks its reads against it.
const std::uint8_t* ZamhLoadTable(ZamhTableAccess* access, std::int32_t n, std::int32_t* status,
                                  std::size_t* size = nullptr);
// Releases the locked resource; 0, 19 for a null accessor.
std::int32_t ZamhFreeTable(ZamhTableAccess* access);

// Container check and expansion: 0 (table_out is the data itself or the expansion buffer),
// -200, -300 or a pool status.
std::int32_t ZamhExpandContainer(ZamhWorkArea* work, const std::uint8_t* data, std::size_t size,
                                 const std::uint8_t** table_out, std::size_t* table_size, ZamhPool* pool);
// Rearranges a colour table file's grid from plane-by-plane to interleaved, in place.
std::int32_t ZamhInterleaveGrid(std::uint8_t* file, std::int64_t length, ZamhPool* pool);

// 0 when the n bytes are equal, else 1.
int ZamhBytesDiffer(const void* a, const void* b, std::size_t n);

// Little-endian reads (the caller has checked the bounds).
inline std::uint16_t ZamhU16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
inline std::uint32_t ZamhU32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
inline std::int16_t ZamhI16(const std::uint8_t* p) { return static_cast<std::int16_t>(ZamhU16(p)); }
// True when [offset, offset + length) lies inside a table of size bytes.
inline bool ZamhInside(std::size_t size, std::uint64_t offset, std::uint64_t length) {
    return offset <= size && length <= size - offset;
}
