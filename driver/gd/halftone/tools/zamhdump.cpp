// Shows the halftone tables of a resource module for people who must inspect the data.
//
//   zamhdump <Thornbury.dll | thornbury_tables.rc> list
//   zamhdump <module> table <n>                      table n, expanded, as hex
//   zamhdump <module> raw <n>                        table n, expanded, as bytes on stdout
//   zamhdump <module> text                           table 0 (the parameter text)
//   zamhdump <module> row <subtype> <media> <document key> <input kind> <ink set> <h> <v> <bits>
//   zamhdump <module> colour <cmm id> <ink set>
//   zamhdump <module> curves <smb id> <ink set> <free code> [bit form]
//   zamhdump <module> matrix <set table> <planes> [arranged]
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "driver/gd/halftone/zamh_color.h"
#include "driver/gd/halftone/zamh_curve.h"
#include "driver/gd/halftone/zamh_engine.h"
#include "driver/gd/halftone/zamh_matrix.h"
#include "driver/gd/halftone/zamh_memory_tables.h"

namespace {

// Owns the pool and the table access that the commands load through. The table source is only
// borrowed, so it must outlive the session.
struct Session {
    ZamhPool* pool = nullptr;
    ZamhTableAccess* access = nullptr;
    explicit Session(const ZamhTableSource* tables) {
        std::int32_t status = 0;
        pool = ZamhPoolCreate(&status);
        access = ZamhOpenTables(pool, tables, &status);
    }
    ~Session() {
        // The access was opened on the pool, so it is closed before the pool goes.
        ZamhCloseTables(access);
        ZamhPoolDestroy(pool);
    }
};

// Exit code 2 means a wrong command line, as against 1 for a file or table that could not be read.
int Usage() {
    std::fprintf(stderr,
                 "usage: zamhdump <module.dll | tables.rc> list | table <n> | raw <n> | text | row <8 key values> |\n"
                 "       colour <cmm> <ink set> | curves <smb> <ink set> <free code> [bit form] |\n"
                 "       matrix <set> <planes> [arranged]\n");
    return 2;
}

// A missing or non-numeric argument reads as 0, so "table" without a number shows table 0. Numbers
// are decimal.
int Arg(const std::vector<std::string>& a, std::size_t i) { return i < a.size() ? std::atoi(a[i].c_str()) : 0; }

// Sixteen bytes go on a line after the offset of the first; 20 bytes give a full line at 00000000
// and four bytes at 00000010.
void Hex(const std::uint8_t* p, std::size_t n) {
    for (std::size_t i = 0; i < n; i += 16) {
        std::printf("%08zx ", i);
        for (std::size_t k = i; k < i + 16 && k < n; ++k) std::printf(" %02x", p[k]);
        std::printf("\n");
    }
}

}  // namespace

// Loads the whole module first, then compares the command word with each name in turn. A matching
// branch returns its own exit code, and an unknown word falls through to the usage text.
int main(int argc, char** argv) {
    // From here on a[0] exists, so the command word can be read without a further check.
    if (argc < 3) return Usage();
    const std::string module = argv[1];
    std::vector<std::string> a(argv + 2, argv + argc);
    ZamhMemoryTables tables;
    std::string error;
    // The length test keeps size() - 3 from wrapping on short names. The match is case-sensitive,
    // and any other ending is read as a module file.
    const bool is_rc = module.size() > 3 && module.compare(module.size() - 3, 3, ".rc") == 0;
    if (!(is_rc ? tables.LoadResourceScript(module, &error) : tables.LoadModuleFile(module, &error))) {
        std::fprintf(stderr, "zamhdump: %s\n", error.c_str());
        return 1;
    }
    // Declared after tables, so it is destroyed first and closes its access while the source is
    // still alive.
    Session s(&tables);
    std::int32_t status = 0;
    const std::string& what = a[0];
    if (what == "list") {
        for (const auto& [id, bytes] : tables.All()) {
            // The magic covers seven bytes; the eighth tells the kinds of container apart. Entries
            // under 16 bytes are listed as plain without reading them.
            const bool container = bytes.size() >= 16 && !ZamhBytesDiffer(bytes.data(), kZamhContainerMagic, 7);
            // The first number printed is the one that the table and raw commands take: the
            // resource id less the table base.
            std::printf("table %u (resource %u): %zu bytes%s\n", id - kZamhTableIdBase, id, bytes.size(),
                        container ? (bytes[7] == 0xBA ? ", container, grid plane by plane" : ", container") : "");
        }
        return 0;
    }
    if (what == "table" || what == "text" || what == "raw") {
        std::size_t size = 0;
        // The text command is fixed to table 0 and ignores further arguments. The loaded table is
        // not freed here; closing the session ends its use.
        const std::uint8_t* t = ZamhLoadTable(s.access, what == "text" ? 0 : Arg(a, 1), &status, &size);
        if (!t) {
            std::fprintf(stderr, "zamhdump: table not loaded (status %d)\n", status);
            return 1;
        }
        if (what != "table")
            std::fwrite(t, 1, size, stdout);
        else
            Hex(t, size);
        return 0;
    }
    if (what == "row") {
        // The command word and eight key values make nine entries. All are required, since Arg
        // would quietly turn a missing one into 0.
        if (a.size() != 9) return Usage();
        // The values follow the order of the command line. The casts are needed because a braced
        // initialiser does not accept a narrowing from int.
        const ZamhParamKey key{static_cast<std::uint32_t>(Arg(a, 1)), static_cast<std::uint32_t>(Arg(a, 2)),
                               static_cast<std::uint32_t>(Arg(a, 3)), static_cast<std::uint32_t>(Arg(a, 4)),
                               static_cast<std::uint32_t>(Arg(a, 5)), static_cast<std::uint32_t>(Arg(a, 6)),
                               static_cast<std::uint32_t>(Arg(a, 7)), static_cast<std::uint32_t>(Arg(a, 8))};
        std::size_t size = 0;
        const std::uint8_t* t = ZamhLoadTable(s.access, 0, &status, &size);
        ZamhParamRow row{};
        ZamhTextSpan text{};
        // When the table did not load, status keeps the loader's code, so one check below covers
        // both a failed load and a failed lookup.
        status = t ? ZamhParseParamTable(&row, &key, reinterpret_cast<const char*>(t), size, &text) : status;
        // The span points into the table and has no terminating zero, hence the explicit length.
        // It is printed before the status is tested, so a row that was found but not accepted can
        // still be seen.
        if (text.start) std::printf("%.*s", static_cast<int>(text.length), text.start);
        if (status != kZamhOk) {
            std::printf("status %d\n", status);
            return 1;
        }
        std::printf("CMM %d  HT %d  INK %d  SMB %d  csMat %d  srcProf %d  ink_set \"%s\"  micro \"%s\"\n"
                    "ubec dither %d  extbl %d  vinfo %d  tmp %d\n",
                    row.cmm_id, row.ht_id, row.ink_id, row.smb_id, row.csmat_id, row.srcprof_id, row.ink_set_text,
                    row.micro_text, row.ubec_dither, row.ubec_extbl, row.ubec_vinfo, row.ubec_tmp);
        return 0;
    }
    if (what == "colour") {
        ZamhPlaneContext context{};
        // Any key but 2 makes ZamhOpenColorTable skip the adjustment record and the gray table it
        // demands, so the grid can be shown without a real print mode.
        context.document_key = 0;
        ZamhColorGrid* g = ZamhOpenColorTable(&context, Arg(a, 1), Arg(a, 2), s.pool, s.access, &status);
        if (!g) {
            std::printf("status %d\n", status);
            return 1;
        }
        std::printf("axes %d  sizes %d %d %d  channels %d  density %d %d  gamma %d  duty mode %d\ncodes:", g->axes,
                    g->nx, g->ny, g->nz, g->channels, g->density_a, g->density_b, g->gamma, g->duty_mode);
        for (int c = 0; c < g->channels; ++c) std::printf(" %d", g->codes[c]);
        std::printf("\ngray axis (node i, i, i):\n");
        for (int i = 0; i < g->nx; ++i) {
            std::printf("  %3d:", g->axis[0][i]);
            // Index of node (i, i, i) in a three-axis grid. With 17 nodes per axis and i = 2 it is
            // (2 * 17 + 2) * 17 + 2 = 614, and with 6 channels its values start at byte 3684.
            // Using nx throughout is right because the loader refuses grids with unequal axes.
            const std::size_t node = (static_cast<std::size_t>(i) * g->nx + i) * g->nx + i;
            for (int c = 0; c < g->channels; ++c) std::printf(" %3d", g->grid[node * g->channels + c]);
            std::printf("\n");
        }
        if (g->gray) std::printf("gray points: %d of %d channels, kind %d\n", g->gray->count, g->gray->channels, g->gray->kind);
        return 0;
    }
    if (what == "curves") {
        ZamhPlaneList planes{};
        // The plane list comes from the ink set and the free code and decides which curves are
        // loaded, so a combination it refuses is treated as a usage error.
        if (ZamhInkSetInfo(&planes, Arg(a, 2), Arg(a, 3), false) != kZamhOk) return Usage();
        // The bit form is 2 when it is left out.
        ZamhCurveTable* c = ZamhLoadCurveTable(Arg(a, 1), &planes, a.size() > 4 ? Arg(a, 4) : 2, s.pool, s.access, &status);
        if (!c) {
            std::printf("status %d\n", status);
            return 1;
        }
        std::printf("planes %d  dot-size tables %d  mode %d\n", c->plane_count, c->table_count, c->mode);
        for (int i = 0; i < c->plane_count; ++i)
            std::printf("plane %d: code %d, table %d, curve 0 %d 64 %d 128 %d 255 %d\n", i, c->planes[i].code,
                        c->planes[i].table, c->planes[i].curve[0], c->planes[i].curve[64], c->planes[i].curve[128],
                        c->planes[i].curve[255]);
        for (int t = 0; t < c->table_count; ++t) {
            const ZamhDotSizeTable& d = c->tables[t];
            std::printf("table %d: full scale %u, %d components, volumes", t, d.full_scale, d.components);
            for (int k = 0; k < d.components; ++k) std::printf(" %d", d.volumes[k]);
            std::printf("\n");
            // Every 32nd of the 256 levels is shown, from 0 to 224; the top level 255 is not among
            // them.
            for (int level = 0; level < 256; level += 32) {
                std::printf("  level %3d:", level);
                for (int k = 0; k < d.components; ++k) std::printf(" %5d", d.rows[level][k]);
                std::printf("\n");
            }
        }
        return 0;
    }
    if (what == "matrix") {
        const int planes = Arg(a, 2);
        // The mere presence of a fourth word selects the arranged form; its spelling is not looked
        // at.
        ZamhMatrixSet* set = ZamhCreateMatrixSet(Arg(a, 1), planes, a.size() > 3 ? kZamhArranged : kZamhAsStored,
                                                 s.pool, s.access, &status);
        if (!set) {
            std::printf("status %d\n", status);
            return 1;
        }
        std::printf("%d matrices; plane map:", set->count);
        for (int p = 0; p < planes; ++p) std::printf(" %d", set->plane_map[p]);
        std::printf("\n");
        for (int p = 0; p < planes; ++p) std::printf("plane %d offsets %d %d\n", p, set->offsets[p][0], set->offsets[p][1]);
        for (int m = 0; m < set->count; ++m) {
            const ZamhMatrix& x = set->matrices[m];
            std::printf("matrix %d: %d x %d, shifts %u %u, cells %d x %d of %d x %d\n", m, x.width, x.height, x.hshift,
                        x.vshift, x.cells_across, x.cells_down, x.cell_width, x.cell_height);
            // Shows only the top left corner, at most 4 rows of 16 thresholds, and less when the
            // matrix is smaller. Thresholds are stored row by row, so row y starts at y * width.
            for (int y = 0; y < 4 && y < x.height; ++y) {
                std::printf("  ");
                for (int k = 0; k < 16 && k < x.width; ++k) std::printf(" %4u", x.thresholds[y * x.width + k]);
                std::printf("\n");
            }
        }
        return 0;
    }
    return Usage();
}
