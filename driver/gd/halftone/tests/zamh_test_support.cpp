/*
 * Gives the tests one shared set of Thornbury tables, private copies to damage, and filled init
 * blocks. The shared source is built on first use and kept in a function-local static: a module
 * mapped as data on Windows, a parsed resource script elsewhere. A mode from KV470Modes fills an
 * InitBlock, whose param then goes to ZamhInitEngine with the shared source or a copy.
 */
#include "driver/gd/halftone/tests/zamh_test_support.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>

#include "driver/gd/halftone/zamh_module_tables.h"
#include "layers/driverinstall/module_names.h"
#endif

namespace {

#ifdef _WIN32
HMODULE Module() {
    static HMODULE module = [] {
        return LoadLibraryExW(kv::layers::modules::kThornbury, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    }();
    return module;
}
#endif

}  // namespace

const ZamhTableSource& ThornburyTables() {
#ifdef _WIN32
    static ZamhModuleTables tables(Module());
    EXPECT_NE(Module(), nullptr) << "Thornbury not found beside the test";
#else
    static ZamhMemoryTables tables = [] {
        ZamhMemoryTables t;
        std::string error;
        EXPECT_TRUE(t.LoadResourceScript(KV_THORNBURY_RC, &error)) << error;
        return t;
    }();
#endif
    return tables;
}

void* ThornburyModule() {
#ifdef _WIN32
    return Module();
#else
    return nullptr;
#endif
}

ZamhMemoryTables ThornburyCopy() {
    ZamhMemoryTables copy;
    const ZamhTableSource& source = ThornburyTables();
    // Resource ids 100 to 1199 are tried and those that cannot be locked are passed over; a table
    // numbered outside that range would be missing from the copy.
    for (std::uint32_t id = 100; id < 1200; ++id) {
        const std::uint8_t* data = nullptr;
        std::size_t size = 0;
        if (source.Lock(id, &data, &size)) copy.Put(id, std::vector<std::uint8_t>(data, data + size));
    }
    return copy;
}

InitBlock::InitBlock(const PrintMode& m) {
    plane.media = m.media;
    plane.document_type = m.document;
    plane.conversion_mode = m.conversion;
    plane.gray_block = gray;
    // Copied once plane is filled, so both descriptors share the gray array. param holds addresses
    // inside this object, so a copied InitBlock would still point into its source.
    plane2 = plane;
    ink.input_kind = m.method;
    ink.method = 0;
    ink.ink_set = m.ink_set;
    ink.horizontal = m.h;
    ink.vertical = m.v;
    ink.bit_form = m.bits;
    ink.width = 1024;
    param.mode = 0;
    param.plane = &plane;
    param.ink = &ink;
    param.tables = ThornburyModule();
}

// Yields 456 modes: 2 methods, 2 media, 3 resolutions and 2 bit depths make 24 combinations, each
// with 9 documents in two ink sets and document 7 in one (24 x 19).
std::vector<PrintMode> KV470Modes() {
    std::vector<PrintMode> modes;
    const std::uint32_t resolutions[3][2] = {{720, 360}, {720, 720}, {1440, 720}};
    for (std::uint32_t method : {1u, 3u})
        for (std::uint32_t media : {18u, 23u})
            for (const auto& r : resolutions)
                for (std::uint32_t document : {0u, 1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u})
                    for (std::uint32_t bits : {1u, 2u}) {
                        modes.push_back({method, media, r[0], r[1], document, bits, document == 7 ? 9u : 3u});
                        if (document != 7) modes.push_back({method, media, r[0], r[1], document, bits, 0});
                    }
    return modes;
}

