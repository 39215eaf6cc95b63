// The authored resource module for the tests: the table compiler's output in the native build,
// the built Thornbury DLL (loaded as a data module) under Wine.
#pragma once

#include <vector>

#include "driver/gd/halftone/zamh_engine.h"
#include "driver/gd/halftone/zamh_memory_tables.h"

// The module's tables (loaded once; fails the test when they cannot be found).
const ZamhTableSource& ThornburyTables();
// The module handle for ZamhInitParam::tables (null in the native build).
void* ThornburyModule();
// A copy of every table, to change.
ZamhMemoryTables ThornburyCopy();

// A filled init block for a print mode of the KV470.
struct PrintMode {
    std::uint32_t method;      // input kind: 1 ED, 3 DB
    std::uint32_t media;       // 18 or 23
    std::uint32_t h, v;
    std::uint32_t document;    // document type
    std::uint32_t bits;        // 1 or 2
    std::uint32_t ink_set;     // 3 (colour: the six inks of the head), 9 (gray engine) or 0
    std::uint32_t conversion = 0;
};

// The KV470's print modes: ED and DB, media 18 and 23, 720 x 360, 720 x 720, 1440 x 720, the ten
// document types, 1 and 2 bits, ink set 9 (and ink set 0 but for the gray engine).
std::vector<PrintMode> KV470Modes();

struct InitBlock {
    ZamhPlaneDescriptor plane{};
    ZamhPlaneDescriptor plane2{};
    ZamhInkRecord ink{};
    std::uint32_t gray[9] = {0, 0, 220, 0, 0, 0, 0, 0, 0};
    ZamhInitParam param{};
    explicit InitBlock(const PrintMode& m);
};
