#include "driver/gd/halftone/zamh_param.h"

#include <cstring>

#include "driver/gd/halftone/zamh_pool.h"
#include "driver/gd/halftone/zamh_tables.h"

namespace {

// The text between begin and end; a 0 or 0x1A byte ends it earlier. Reading at or past the end
// gives 0, so every scan stops at the end of the table.
class ParamText {
public:
    ParamText(const char* text, std::size_t length) : begin_(text), end_(text + length) {
        for (const char* p = text; p < end_; ++p) {
            if (*p == 0 || *p == 0x1A) {
                end_ = p;
                break;
            }
        }
    }
    char At(const char* p) const { return p >= begin_ && p < end_ ? *p : 0; }
    bool AtEnd(const char* p) const { return p >= end_; }
    const char* Begin() const { return begin_; }
    const char* End() const { return end_; }

    // To the next CR (stopping early at LF or the end), then past every CR and LF.
    const char* SkipLine(const char* p, bool* held_at = nullptr) const {
        while (!AtEnd(p) && *p != '\r' && *p != '\n') {
            if (held_at && *p == '@') *held_at = true;
            ++p;
        }
        while (!AtEnd(p) && (*p == '\r' || *p == '\n')) ++p;
        return p;
    }

    ZamhTextSpan NextField(const char** cursor) const {
        const char* p = *cursor;
        while (!AtEnd(p) && (*p == '\t' || *p == ' ')) ++p;
        if (AtEnd(p) || *p == '\r' || *p == '\n') {
            *cursor = p;
            return {nullptr, 0};
        }
        const char* start = p;
        while (!AtEnd(p) && *p != ' ' && *p != '\r' && *p != '\n' && *p != '@' && *p != '\t') ++p;
        ZamhTextSpan field{start, static_cast<std::size_t>(p - start)};
        if (!AtEnd(p) && *p == '@') p = SkipLine(p + 1);
        *cursor = p;
        return field;
    }

    ZamhTextSpan ReadRecord(const char** cursor) const {
        const char* start = *cursor;
        const char* p = start;
        for (;;) {
            bool held_at = false;
            const char* next = SkipLine(p, &held_at);
            if (!held_at || next == p) {
                p = next;
                break;
            }
            p = next;
        }
        *cursor = p;
        return {start, static_cast<std::size_t>(p - start)};
    }

    ZamhTextSpan FieldAt(const char* record, int n) const {
        const char* p = record;
        for (int i = 0; i < n; ++i) {
            if (!NextField(&p).start) return {nullptr, 0};
        }
        return NextField(&p);
    }

    int FindColumn(const char* header, const char* name) const {
        const char* p = header;
        const std::size_t length = std::strlen(name);
        for (int index = 0;; ++index) {
            const ZamhTextSpan field = NextField(&p);
            if (!field.start) return -1;
            if (field.length == length && std::memcmp(field.start, name, length) == 0) return index;
        }
    }

private:
    const char* begin_;
    const char* end_;
};

int FieldDiffers(ZamhTextSpan a, ZamhTextSpan b) {
    if (a.length != b.length) return 1;
    return a.length && std::memcmp(a.start, b.start, a.length) != 0 ? 1 : 0;
}

struct Columns {
    int out_bit, ink_set, smb, upper, srcprof, ubec_dither, halftone;
};

int FindEither(const ParamText& t, const char* header, const char* a, const char* b) {
    const int i = t.FindColumn(header, a);
    return i >= 0 ? i : t.FindColumn(header, b);
}

int ParseKeys(const ParamText& t, const char* header, Columns* cols) {
    const int o = t.FindColumn(header, "OUT_BIT");
    const int i = t.FindColumn(header, "ink_set");
    if (i >= 0 && i != o + 1) return 0;
    const int s = FindEither(t, header, "SMB-ID", "SMB_ID");
    const int b = FindEither(t, header, "bSMB-ID", "bSMB_ID");
    const int c = FindEither(t, header, "cSMB-ID", "cSMB_ID");
    const int m = FindEither(t, header, "mSMB-ID", "mSMB_ID");
    const int u = t.FindColumn(header, "upper");
    const int l = t.FindColumn(header, "lower");
    const int f = t.FindColumn(header, "left");
    const int r = t.FindColumn(header, "right");
    if (u > 0) {
        if (l != u + 1 || f != l + 1 || r != f + 1) return 0;
        if (u != o + 1 && u != i + 1) return 0;
        if (s < 0 || b != s + 1) return 0;
    } else if (s >= 0) {
        if (b != s + 1) return 0;
    } else if (b >= 0) {
        if (b != 0) return 0;
    } else if (m != c + 1) {
        return 0;
    }
    const int src = t.FindColumn(header, "srcProf-ID");
    const int h = t.FindColumn(header, "HT-ID");
    const int d = t.FindColumn(header, "ubec_dither");
    if (d >= 0) {
        if (t.FindColumn(header, "ubec_extbl") != d + 1 || t.FindColumn(header, "ubec_vinfo") != d + 2 ||
            t.FindColumn(header, "ubec_tmp") != d + 3 || h != d + 4)
            return 0;
    }
    const int ht = t.FindColumn(header, "Halftone");
    if (ht < 0) return 0;
    *cols = {o, i, s, u, src, d, ht};
    return 1;
}

// Field numbers beyond any text (the text has fewer fields than bytes) stay representable.
int ClampIndex(std::int64_t n) { return n > (1 << 30) ? (1 << 30) : static_cast<int>(n); }

struct Names {
    ZamhTextSpan method, media, document;
};

int SelectNames(const ParamText& t, Names* names, const char** cursor, const ZamhParamKey* key) {
    const char* p = *cursor;
    const char* methods = t.ReadRecord(&p).start;
    const char* media = t.ReadRecord(&p).start;
    const char* documents = t.ReadRecord(&p).start;
    const char* default_line = p;
    *cursor = p;
    if (key->input_kind > 11 || static_cast<std::int32_t>(key->media) < 0 || key->document_key > 23) return 0;
    names->method = t.FieldAt(methods, static_cast<int>(key->input_kind));
    const char* q = media;
    const ZamhTextSpan first = t.NextField(&q);
    if (first.start && first.start[0] == 'P') {
        names->media = t.FieldAt(media, static_cast<int>(key->media));
    } else {
        const std::int32_t base = first.start ? ZamhParseInt(first.start, first.length) : 0;
        if (static_cast<std::int64_t>(key->media) < base)
            names->media = {nullptr, 0};
        else
            names->media = t.FieldAt(media, ClampIndex(static_cast<std::int64_t>(key->media) - base + 1));
    }
    if (key->ink_set != 0) {
        names->document = t.FieldAt(documents, static_cast<int>(key->document_key));
    } else {
        const char* d = default_line;
        names->document = t.NextField(&d);
    }
    return 1;
}

std::int32_t FieldInt(const ParamText& t, const char** p) {
    const ZamhTextSpan f = t.NextField(p);
    return f.start ? ZamhParseInt(f.start, f.length) : 0;
}

bool FieldText(const ParamText& t, const char** p, char out[16]) {
    const ZamhTextSpan f = t.NextField(p);
    if (f.length >= 16) return false;
    std::memset(out, 0, 16);
    if (f.length) std::memcpy(out, f.start, f.length);
    return true;
}

void Skip(const ParamText& t, const char** p, int n) {
    for (int i = 0; i < n; ++i) t.NextField(p);
}

int ParseRow(const ParamText& t, const char* row_start, const Columns& cols, std::uint32_t ink_set, ZamhParamRow* row) {
    const char* p = row_start;
    row->cmm_id = FieldInt(t, &p);
    Skip(t, &p, 2);
    row->csmat_id = FieldInt(t, &p);
    row->srcprof_id = cols.srcprof >= 0 ? FieldInt(t, &p) : -1;
    row->ink_id = FieldInt(t, &p);
    if (cols.smb < 0) {
        const std::int32_t x = FieldInt(t, &p);
        const std::int32_t y = FieldInt(t, &p);
        row->smb_id = ink_set != 0 ? x : y;
    } else {
        row->smb_id = FieldInt(t, &p);
        Skip(t, &p, 1);
    }
    if (cols.ubec_dither >= 0) {
        row->ubec_dither = FieldInt(t, &p);
        row->ubec_extbl = FieldInt(t, &p);
        row->ubec_vinfo = FieldInt(t, &p);
        row->ubec_tmp = FieldInt(t, &p);
    } else {
        row->ubec_dither = row->ubec_extbl = row->ubec_vinfo = row->ubec_tmp = -1;
    }
    row->ht_id = FieldInt(t, &p);
    if (row->ht_id == 0) row->ht_id = -1;
    Skip(t, &p, 7);
    if (cols.ink_set >= 0) {
        if (!FieldText(t, &p, row->ink_set_text)) return 0;
    } else {
        std::memset(row->ink_set_text, 0, sizeof(row->ink_set_text));
    }
    // The four columns "upper" to "right" (which need "SMB-ID") stand between OUT_BIT or
    // ink_set and the further columns only when the header has them.
    if (cols.upper > 0) Skip(t, &p, 4);
    Skip(t, &p, 5);
    return FieldText(t, &p, row->micro_text) ? 1 : 0;
}

bool NumberMatches(ZamhTextSpan field, std::uint32_t value) {
    return field.start && ZamhParseInt(field.start, field.length) == static_cast<std::int32_t>(value);
}

}  // namespace

std::int32_t ZamhParseInt(const char* field, std::size_t length) {
    bool negative = false;
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < length; ++i) {
        const char c = field[i];
        if (c == '-') {
            negative = true;
        } else if (c >= '0' && c <= '9') {
            value = value * 10u + static_cast<std::uint32_t>(c - '0');
        } else {
            break;
        }
    }
    return static_cast<std::int32_t>(negative ? 0u - value : value);
}

namespace {

// Steps 1-3 of the parse: the position of the header and of the rows, and the row count.
struct Layout {
    const char* header;
    const char* rows;
    int row_count;
    const char* names;
};

std::int32_t ReadLayout(const ParamText& t, Layout* layout) {
    const char* p = t.Begin();
    while (!t.AtEnd(p + 1) && !(p[0] == '/' && p[1] == '/')) ++p;
    if (t.AtEnd(p + 1)) return kZamhBadParamTable;
    p += 2;
    if (static_cast<unsigned char>(t.At(p)) < '3') return kZamhBadParamTable;
    const char* q = p;
    const ZamhTextSpan number = t.NextField(&q);
    if (!number.start || ZamhParseInt(number.start, number.length) < 500) return kZamhBadParamTable;
    p = t.SkipLine(p);
    p = t.SkipLine(p);
    layout->header = p;
    t.ReadRecord(&p);
    layout->rows = p;
    int rows = 0;
    while (t.At(p) != '/') {
        if (t.AtEnd(p)) return kZamhBadParamTable;
        p = t.SkipLine(p);
        ++rows;
    }
    p = t.SkipLine(p);
    layout->row_count = rows;
    layout->names = p;
    return kZamhOk;
}

}  // namespace

std::int32_t ZamhParseParamTable(ZamhParamRow* row, const ZamhParamKey* key, const char* text, std::size_t length,
                                 ZamhTextSpan* row_text) {
    if (!row || !key || !text) return kZamhBadParamTable;
    const ParamText t(text, length);
    Layout layout{};
    std::int32_t r = ReadLayout(t, &layout);
    if (r != kZamhOk) return r;
    Columns cols{};
    if (!ParseKeys(t, layout.header, &cols)) return kZamhBadParamTable;
    Names names{};
    const char* cursor = layout.names;
    if (!SelectNames(t, &names, &cursor, key)) return kZamhBadParamTable;

    const char* p = layout.rows;
    for (int i = 0; i < layout.row_count; ++i) {
        const char* row_start = p;
        const ZamhTextSpan record = t.ReadRecord(&p);
        const char* f = row_start;
        ZamhTextSpan ht = t.FieldAt(row_start, cols.halftone - 1);
        if (!ht.start) return kZamhBadParamTable;
        // Position the cursor after the HT-ID field.
        for (int k = 0; k < cols.halftone; ++k) t.NextField(&f);
        const ZamhTextSpan method = t.NextField(&f);
        const ZamhTextSpan media = t.NextField(&f);
        const ZamhTextSpan h = t.NextField(&f);
        const ZamhTextSpan v = t.NextField(&f);
        const ZamhTextSpan doc = t.NextField(&f);
        const ZamhTextSpan subtype = t.NextField(&f);
        const ZamhTextSpan bits = t.NextField(&f);
        if (FieldDiffers(names.method, method) || FieldDiffers(names.media, media) || !NumberMatches(h, key->horizontal) ||
            !NumberMatches(v, key->vertical) || FieldDiffers(names.document, doc) || !NumberMatches(subtype, key->subtype) ||
            !NumberMatches(bits, key->bit_form))
            continue;
        if (!ParseRow(t, row_start, cols, key->ink_set, row)) return kZamhBadParamTable;
        if (row_text) *row_text = record;
        if (row->cmm_id == 0 || row->csmat_id != -1 || row->srcprof_id != -1) return kZamhNoRow;
        return kZamhOk;
    }
    return kZamhNoRow;
}

ZamhParamRow* ZamhReadParameters(ZamhPool* pool, ZamhTableAccess* access, const ZamhParamKey* key, std::int32_t* status) {
    std::int32_t local = 0;
    if (!status) status = &local;
    if (!pool || !access || !key) {
        *status = kZamhMissing;
        return nullptr;
    }
    auto* row = ZamhPoolNew<ZamhParamRow>(pool, status);
    if (!row) return nullptr;
    std::size_t size = 0;
    const std::uint8_t* text = ZamhLoadTable(access, kZamhParamTable, status, &size);
    if (!text) {
        ZamhFreeTable(access);
        return nullptr;
    }
    const std::int32_t r = ZamhParseParamTable(row, key, reinterpret_cast<const char*>(text), size);
    const std::int32_t f = ZamhFreeTable(access);
    *status = r != kZamhOk ? r : f;
    return *status == kZamhOk ? row : nullptr;
}

std::int32_t ZamhReadParamNames(ZamhParamNames* names, const char* text, std::size_t length) {
    if (!names || !text) return kZamhBadParamTable;
    std::memset(names, 0, sizeof(*names));
    const ParamText t(text, length);
    Layout layout{};
    std::int32_t r = ReadLayout(t, &layout);
    if (r != kZamhOk) return r;
    const char* p = layout.names;
    auto fill = [&](ZamhTextSpan* out, int capacity, int* count) {
        const char* q = t.ReadRecord(&p).start;
        *count = 0;
        for (;;) {
            const ZamhTextSpan f = t.NextField(&q);
            if (!f.start || *count >= capacity) break;
            out[(*count)++] = f;
        }
    };
    fill(names->methods, 16, &names->method_count);
    fill(names->media, 128, &names->media_count);
    fill(names->documents, 32, &names->document_count);
    const char* d = p;
    names->default_document = t.NextField(&d);
    names->media_base = -1;
    if (names->media_count > 0 && names->media[0].start[0] != 'P') {
        names->media_base = ZamhParseInt(names->media[0].start, names->media[0].length);
        for (int i = 1; i < names->media_count; ++i) names->media[i - 1] = names->media[i];
        --names->media_count;
    }
    return kZamhOk;
}
