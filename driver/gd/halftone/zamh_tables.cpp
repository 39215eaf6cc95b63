/*
 * Opens, loads, unpacks and closes numbered table resources through an accessor whose memory comes
 * from a pool. A load locks one resource; the container step then hands back the locked bytes
 * themselves or decompresses them into the work area's buffer, which later loads reuse. A colour
 * grid stored by planes is put in order inside that buffer. The lock outlives the load, so the
 * call order is open, load, free, load again, and finally close.
 */
#include "driver/gd/halftone/zamh_tables.h"

#include <cstring>

#include "driver/gd/halftone/zamh_pool.h"

int ZamhBytesDiffer(const void* a, const void* b, std::size_t n) { return std::memcmp(a, b, n) != 0 ? 1 : 0; }

ZamhTableAccess* ZamhOpenTables(ZamhPool* pool, const ZamhTableSource* module, std::int32_t* status) {
    std::int32_t local = 0;
    if (!status) status = &local;
    if (!pool) {
        *status = kZamhMissing;
        return nullptr;
    }
    auto* access = ZamhPoolNew<ZamhTableAccess>(pool, status);
    if (!access) return nullptr;
    auto* work = ZamhPoolNew<ZamhWorkArea>(pool, status);
    if (!work) {
        ZamhPoolFree(pool, access);
        return nullptr;
    }
    // Only these three fields are set here. The lock pointer and the work area's buffer and
    // capacity are read before any load writes them, so they have to start out null or zero.
    access->work = work;
    access->pool = pool;
    access->module = module;
    *status = kZamhOk;
    return access;
}

// A call with nothing locked succeeds, so it may be repeated. The expansion buffer is kept for the
// next load.
std::int32_t ZamhFreeTable(ZamhTableAccess* access) {
    if (!access) return kZamhMissing;
    if (access->locked) {
        if (access->module) access->module->Unlock(access->locked);
        access->locked = nullptr;
        access->locked_size = 0;
    }
    return kZamhOk;
}

std::int32_t ZamhCloseTables(ZamhTableAccess* access) {
    if (!access || !access->work || !access->pool) return kZamhMissing;
    // Taken out first because the last step frees the accessor that holds it. Each pointer below
    // is cleared once its block is gone, so a close repeated after a failed release does not free
    // the same block twice.
    ZamhPool* pool = access->pool;
    if (access->locked) {
        const std::int32_t r = ZamhFreeTable(access);
        if (r != kZamhOk) return r;
    }
    if (access->work->buffer) {
        const std::int32_t r = ZamhPoolFree(pool, access->work->buffer);
        if (r != kZamhOk) return r;
        access->work->buffer = nullptr;
        access->work->capacity = 0;
    }
    std::int32_t r = ZamhPoolFree(pool, access->work);
    if (r != kZamhOk) return r;
    access->work = nullptr;
    return ZamhPoolFree(pool, access);
}

const std::uint8_t* ZamhLoadTable(ZamhTableAccess* access, std::int32_t n, std::int32_t* status, std::size_t* size) {
    std::int32_t local = 0;
    if (!status) status = &local;
    if (size) *size = 0;
    if (!access || access->locked || !access->work) {
        *status = kZamhMissing;
        return nullptr;
    }
    // The upper bound keeps the resource id within 16 bits: n = 65435 gives id 65535, the last one
    // accepted.
    if (!access->module || n < 0 || n > 0xFFFF - static_cast<std::int32_t>(kZamhTableIdBase)) {
        *status = kZamhNoTable;
        return nullptr;
    }
    const std::uint8_t* data = nullptr;
    std::size_t data_size = 0;
    if (!access->module->Lock(static_cast<std::uint32_t>(n) + kZamhTableIdBase, &data, &data_size) || !data) {
        *status = kZamhNoTable;
        return nullptr;
    }
    // Recorded before the expansion, so that ZamhFreeTable can release the resource even when the
    // expansion fails. Until that call, a further load is refused.
    access->locked = data;
    access->locked_size = data_size;
    const std::uint8_t* table = nullptr;
    std::size_t table_size = 0;
    const std::int32_t r = ZamhExpandContainer(access->work, data, data_size, &table, &table_size, access->pool);
    if (r != kZamhOk) {
        *status = r;
        return nullptr;
    }
    access->table = table;
    access->table_size = table_size;
    if (size) *size = table_size;
    *status = kZamhOk;
    return table;
}

std::int32_t ZamhExpandContainer(ZamhWorkArea* work, const std::uint8_t* data, std::size_t size,
                                 const std::uint8_t** table_out, std::size_t* table_size, ZamhPool* pool) {
    if (!work || !data || !table_out || !pool) return kZamhBadContainer;
    bool plane_grid = false;
    // The first seven bytes are common to both container kinds and the eighth tells them apart.
    // Data shorter than 8 bytes, or with any other start, is passed through as a plain table
    // without a copy.
    const bool magic = size >= 8 && ZamhBytesDiffer(data, kZamhContainerMagic, 7) == 0;
    if (magic && data[7] == kZamhPlaneGridMagicLast) {
        plane_grid = true;
    } else if (!magic || data[7] != kZamhContainerMagic[7]) {
        work->expanded = 0;
        *table_out = data;
        if (table_size) *table_size = size;
        return kZamhOk;
    }
    // A container: stored size s counts the bytes from offset 12 to the end.
    if (size < 16) return kZamhBadContainer;
    const std::uint32_t stored = ZamhU32(data + 8);
    const std::uint32_t expanded = ZamhU32(data + 12);
    // The stored count includes the stream's own 4-byte length, hence the minimum of 4. With size
    // 100 it may be 4 to 88; size is at least 16 here, so the subtraction cannot wrap.
    if (stored < 4 || stored > size - 12) return kZamhBadContainer;
    if (expanded == 0 || expanded > kZamhMaxExpandedSize) return kZamhBadContainer;
    // The old buffer is released before the larger one is requested, since its content is not
    // needed. Pointer and capacity are reset in between, so a failed allocation leaves an empty
    // buffer that the next container allocates again.
    if (expanded > work->capacity) {
        if (work->buffer) {
            const std::int32_t r = ZamhPoolFree(pool, work->buffer);
            if (r != kZamhOk) return r;
            work->buffer = nullptr;
            work->capacity = 0;
        }
        std::int32_t status = 0;
        work->buffer = static_cast<std::uint8_t*>(ZamhPoolAlloc(pool, expanded, 1, &status));
        if (!work->buffer) return status;
        work->capacity = expanded;
    }
    work->last_size = expanded;
    const std::uint32_t got = ZamhDecompress(data + 12, stored, work->buffer, expanded, &work->decoder);
    // The stream carries its own length, which must agree with the container's: a larger one fails
    // on the output capacity, a smaller one shows up here.
    if (got == 0 || got != expanded) return kZamhBadContainer;
    if (plane_grid) {
        const std::int32_t r = ZamhInterleaveGrid(work->buffer, expanded, pool);
        if (r != kZamhOk) return r;
    }
    work->expanded = 1;
    *table_out = work->buffer;
    if (table_size) *table_size = expanded;
    return kZamhOk;
}

std::int32_t ZamhInterleaveGrid(std::uint8_t* p, std::int64_t length, ZamhPool* pool) {
    if (!p || length <= 0 || length < 2 || p[0] != 'Q' || p[1] != 'Y') return kZamhBadGrid;
    const std::uint64_t size = static_cast<std::uint64_t>(length);
    if (size < 17) return kZamhBadGrid;
    std::uint64_t grid = 0, nodes = 0, channels = 0;
    // Old layout: byte 14 a space or '2' and byte 15 '1' to '3'; tagged layout: bytes 15 and 16
    // "55" (a tagged file may carry a space in byte 14 as well).
    if ((p[14] == ' ' || p[14] == '2') && p[15] >= '1' && p[15] <= '3') {
        if (size < 76) return kZamhBadGrid;
        // The grid follows the 76-byte header and one curve byte per node of each axis. Sizes 9,
        // 9, 9 with 3 channels give offset 103, 729 nodes and 2187 grid bytes.
        grid = 76u + p[72] + p[73] + p[74];
        nodes = static_cast<std::uint64_t>(p[72]) * p[73] * p[74];
        channels = p[75];
    } else if (p[15] == '5' && p[16] == '5') {
        std::uint64_t section = 0;
        bool found = false;
        // Looks for the tag in steps of 4 bytes; the word after it is the section's offset from
        // the start of the file. The section must begin with the same tag.
        for (std::uint64_t at = 16; at + 4 <= size; at += 4) {
            if (ZamhBytesDiffer(p + at, "clut", 4) == 0) {
                if (at + 8 > size) return kZamhBadGrid;
                section = ZamhU32(p + at + 4);
                found = true;
                break;
            }
        }
        if (!found) return kZamhBadGrid;
        if (section + 10 > size || ZamhBytesDiffer(p + section, "clut", 4) != 0) return kZamhBadGrid;
        const std::uint8_t axes = p[section + 4];
        channels = p[section + 5];
        std::uint64_t sizes[4] = {p[section + 7], p[section + 8], p[section + 9], 1};
        std::uint64_t header = 10;
        // A fourth axis adds one size byte to the section header. With three axes the fourth size
        // stays 1, so the node product below serves both cases.
        if (axes == 4) {
            if (section + 11 > size) return kZamhBadGrid;
            sizes[3] = p[section + 10];
            header = 11;
        } else if (axes != 3) {
            return kZamhBadGrid;
        }
        grid = section + header + channels;
        for (int a = 0; a < axes; ++a) grid += sizes[a];
        nodes = sizes[0] * sizes[1] * sizes[2] * sizes[3];
    } else {
        return kZamhBadGrid;
    }
    const std::uint64_t total = nodes * channels;
    // The comparison with size must come before the subtraction, which would wrap for a grid
    // offset past the end. The products fit 64 bits, as every factor is a single byte.
    if (channels == 0 || grid > size || total > size - grid) return kZamhBadGrid;
    if (total == 0) return kZamhOk;
    std::int32_t status = 0;
    auto* scratch = static_cast<std::uint8_t*>(ZamhPoolAlloc(pool, total, 0, &status));
    if (!scratch) return status;
    std::uint8_t* g = p + grid;
    for (std::uint64_t i = 0; i < nodes; ++i) {
        // With 2 nodes and 3 channels, the planes a0 a1 b0 b1 c0 c1 become a0 b0 c0 a1 b1 c1.
        // Writing straight into the grid would overwrite values still to be read, hence the
        // scratch block.
        for (std::uint64_t k = 0; k < channels; ++k) scratch[i * channels + k] = g[k * nodes + i];
    }
    std::memcpy(g, scratch, total);
    return ZamhPoolFree(pool, scratch);
}
