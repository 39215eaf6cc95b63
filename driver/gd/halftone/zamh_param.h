// Parameter table: the text table (table 0) that names, per combination of halftone method,
// media, resolution, document type, subtype and output bits, the tables an engine uses.
#pragma once

#include <cstddef>
#include <cstdint>

#include "driver/gd/halftone/zamh_result.h"

struct ZamhPool;
struct ZamhTableAccess;

inline constexpr std::int32_t kZamhParamTable = 0;

struct ZamhParamKey {
    std::uint32_t subtype;
    std::uint32_t media;
    std::uint32_t document_key;
    std::uint32_t input_kind;
    std::uint32_t ink_set;
    std::uint32_t horizontal;
    std::uint32_t vertical;
    std::uint32_t bit_form;
};

struct ZamhParamRow {
    std::int32_t cmm_id;        // first column (colour table, or method-7 ink table)
    std::int32_t ht_id;         // "HT-ID"; 0 is stored as -1
    std::int32_t ink_id;        // column after "srcProf-ID" (level-curve table of the dot-set step)
    std::int32_t smb_id;        // curve table
    std::int32_t csmat_id;      // fourth column
    std::int32_t srcprof_id;    // "srcProf-ID", -1 without it
    char ink_set_text[16];
    char micro_text[16];
    std::int32_t ubec_dither;   // threshold-matrix set
    std::int32_t ubec_extbl;
    std::int32_t ubec_vinfo;    // matrix offsets (-1: none)
    std::int32_t ubec_tmp;
};

// A field or record of the text: start and length (null and 0 for none).
struct ZamhTextSpan {
    const char* start;
    std::size_t length;
};

// Allocates the row from the pool, loads table 0, parses it and releases it. Status: the first
// failure's code (3, -200, 1, 13, 18), else 0.
ZamhParamRow* ZamhReadParameters(ZamhPool* pool, ZamhTableAccess* access, const ZamhParamKey* key,
                                 std::int32_t* status);
// Parses the text (length bytes; a 0 or 0x1A byte ends it earlier). 0, 13 or 18. row_text
// (optional) receives the matching row's line.
std::int32_t ZamhParseParamTable(ZamhParamRow* row, const ZamhParamKey* key, const char* text, std::size_t length,
                                 ZamhTextSpan* row_text = nullptr);
// '-' anywhere makes the result negative; digits accumulate; any other character ends it.
std::int32_t ZamhParseInt(const char* field, std::size_t length);

// The names of the text's three name lists (for tools): method, media and document names.
struct ZamhParamNames {
    ZamhTextSpan methods[16];
    int method_count;
    ZamhTextSpan media[128];
    int media_count;
    std::int32_t media_base;     // -1 when the list starts with a name
    ZamhTextSpan documents[32];
    int document_count;
    ZamhTextSpan default_document;
};
// 0 or 13.
std::int32_t ZamhReadParamNames(ZamhParamNames* names, const char* text, std::size_t length);
