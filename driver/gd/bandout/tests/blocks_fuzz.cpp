// The block normalisers on blocks of any content and version (pointers cleared: they are not
// followed), and the block checks of the job start over them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "driver/gd/bandout/block_normalize.h"

// Each block is filled from the start of the same input, so one input drives every normaliser; a
// broken rule calls abort, which the fuzzer reports as a crash.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    PRTSTRUCT prt{};
    // The copy stops before remoteRecord, so that field and those after it stay zero, as does
    // whatever a short input doesn't reach.
    std::memcpy(&prt, data, size < offsetof(PRTSTRUCT, remoteRecord) ? size : offsetof(PRTSTRUCT, remoteRecord));
    PRTSTRUCT n{};
    kv::bandout::NormalizePrtStruct(prt, &n);
    if (n.version != 100 || (prt.version < 3 && n.colourMode2 != prt.colourMode)) std::abort();
    PRTMediaOpt mo{};
    std::memcpy(&mo, data, size < sizeof mo ? size : sizeof mo);
    PRTMediaOpt m{};
    kv::bandout::NormalizeMediaOpt(mo, &m);
    // A source older than version 3 must come out with media id 0, a newer one with flag bit 30
    // set.
    if (m.version != 3 || (mo.version < 3 && m.mediaId != 0) || (mo.version >= 3 && !(m.flags & (1u << 30)))) std::abort();
    if (mo.version < 2 && (m.flags & ~0x7Fu)) std::abort();
    HTSTRUCT ht{};
    std::memcpy(&ht, data, size < offsetof(HTSTRUCT, colourWeight) ? size : offsetof(HTSTRUCT, colourWeight));
    HTSTRUCT h{};
    kv::bandout::NormalizeHtStruct(ht, &h);
    if (h.version != 100 || h.pageKind != ht.pageKind) std::abort();
    PRTJobIdent ji{};
    ji.version = size ? data[0] : 0;
    // The signed cast lets the length go negative: byte 0xFF becomes -1.
    ji.userLength = size > 1 ? static_cast<std::int8_t>(data[1]) : 0;
    PRTJobIdent j{};
    kv::bandout::NormalizeJobIdent(ji, &j);
    if (ji.version < 2 && j.host68 != -1) std::abort();
    return 0;
}
