/*
 * Implements a copy-on-write wide string on counted heap blocks, with narrow-text conversion,
 * printf-style formatting, resource loading and replacement. Changing methods either detach first
 * through CopyBeforeWrite or build the result in a new block and drop the old one afterwards, so
 * assignment, append and formatting accept arguments that point into the string being changed.
 * AllocBuffer makes the blocks and Release gives them back. AllocBuffer overwrites m_pchData
 * without releasing it, so a caller that owns a block must keep the old pointer itself. When the
 * heap refuses, the string stays valid, either empty or unchanged depending on the method.
 */
#include "driver/statusmonitor/utilities/StmString.h"

#include "common/ZULLog.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <limits>

namespace {

// The shared empty buffer: count -1, length 0, capacity 0, one zero character.
struct EmptyBuffer {
    StmStringHeader header;
    wchar_t text[1];
};
// The negative count is what makes Release and the copying code leave this buffer uncounted.
EmptyBuffer g_empty = {{-1, 0, 0}, {0}};

StmModule g_resourceModule = nullptr;

// Steps back over the 24-byte header in front of the characters. Pass only a buffer made by
// AllocBuffer or g_empty.text; an ordinary text has no header before it.
StmStringHeader* HeaderOf(const wchar_t* data) {
    return reinterpret_cast<StmStringHeader*>(const_cast<wchar_t*>(data)) - 1;
}
wchar_t* DataOf(StmStringHeader* header) { return reinterpret_cast<wchar_t*>(header + 1); }

// Returns the value after the addition. Release depends on that: a result of 0 tells it that the
// last owner has just gone.
int64_t AtomicAdd(int64_t* value, int64_t delta) {
    return __atomic_add_fetch(value, delta, __ATOMIC_ACQ_REL);
}
int64_t AtomicLoad(const int64_t* value) { return __atomic_load_n(value, __ATOMIC_ACQUIRE); }

// The block comes back zeroed, so a new buffer reads as a terminated empty text until characters
// are copied in. Null means the heap refused.
void* HeapBlock(size_t bytes) {
#ifdef _WIN32
    return HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, bytes);
#else
    return std::calloc(1, bytes);
#endif
}
void FreeBlock(void* block) {
#ifdef _WIN32
    HeapFree(GetProcessHeap(), 0, block);
#else
    std::free(block);
#endif
}

size_t Length(const wchar_t* text) { return text == nullptr ? 0 : std::wcslen(text); }

#ifdef _WIN32
// A MAKEINTRESOURCE value in place of a text: a string resource's id.
bool IsResourceId(const wchar_t* text) { return text != nullptr && (reinterpret_cast<uintptr_t>(text) >> 16) == 0; }
#endif

// A narrow text as wide characters: the ANSI code page on Windows, byte for byte elsewhere.
size_t WidenInto(const char* text, wchar_t* out, size_t capacity) {
    // The capacity includes the terminator: a text of 3 characters needs 4.
    if (text == nullptr || capacity == 0) return 0;
#ifdef _WIN32
    int n = MultiByteToWideChar(CP_ACP, 0, text, -1, out, static_cast<int>(capacity));
    if (n <= 0) {
        out[0] = 0;
        return 0;
    }
    out[capacity - 1] = 0;
    return std::wcslen(out);
#else
    size_t i = 0;
    for (; text[i] != 0 && i + 1 < capacity; ++i) out[i] = static_cast<wchar_t>(static_cast<unsigned char>(text[i]));
    out[i] = 0;
    return i;
#endif
}
// Gives the length without the terminator, so callers allocate one more character than this before
// they call WidenInto.
size_t WideLength(const char* text) {
    if (text == nullptr || *text == 0) return 0;
#ifdef _WIN32
    // With -1 as the input length the count includes the terminator: "abc" gives 4 in a
    // single-byte code page, hence the subtraction.
    int n = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    return n > 0 ? static_cast<size_t>(n - 1) : 0;
#else
    return std::strlen(text);
#endif
}

// Reads digits and moves the caller's pointer past them; with no digit it returns 0 and leaves the
// pointer alone. Clamping at 1048576 on each digit also keeps the multiplication from overflowing,
// however long the digit run is.
size_t DecimalAt(const wchar_t*& p) {
    size_t value = 0;
    while (*p >= L'0' && *p <= L'9') {
        value = value * 10 + static_cast<size_t>(*p - L'0');
        if (value > (1u << 20)) value = 1u << 20;  // a width beyond reason is a bound, not a size
        ++p;
    }
    return value;
}

}  // namespace

void StmSetResourceModule(StmModule module) { g_resourceModule = module; }

CStmString::CStmString() : m_pchData(g_empty.text) {}

// Sharing costs one count and no copy. A source with a negative count cannot be shared by
// counting, so its text is copied; for the static empty buffer that leaves this string empty too.
CStmString::CStmString(const CStmString& other) : m_pchData(g_empty.text) {
    StmStringHeader* header = HeaderOf(other.m_pchData);
    if (AtomicLoad(&header->refs) >= 0) {
        AtomicAdd(&header->refs, 1);
        m_pchData = other.m_pchData;
    } else {
        AssignCopy(other.m_pchData, static_cast<size_t>(header->length));
    }
}

CStmString::CStmString(const wchar_t* text) : m_pchData(g_empty.text) {
    if (text == nullptr) return;
#ifdef _WIN32
    // This test must come before Length, which would read memory at the id as if it were a text.
    if (IsResourceId(text)) {
        const UINT id = static_cast<UINT>(reinterpret_cast<uintptr_t>(text));
        if (!LoadString(id)) {
            wchar_t message[80];
            _snwprintf(message, 80, L"Warning: implicit LoadString(%u) failed\n", id);
            message[79] = 0;
            OutputDebugStringW(message);
        }
        return;
    }
#endif
    AssignCopy(text, Length(text));
}

// The member has to point at the empty buffer before the assignment runs, because the assignment
// reads the header of the current buffer.
CStmString::CStmString(const char* text) : m_pchData(g_empty.text) { *this = text; }

CStmString::~CStmString() { Release(); }

const StmStringHeader* CStmString::Header() const { return HeaderOf(m_pchData); }

bool CStmString::IsSharedEmpty() const { return m_pchData == g_empty.text; }

// Points the string at a new buffer with count 1. The old buffer is neither released nor
// remembered. Length 0 succeeds with the static buffer, which must not be written, so callers that
// need a writable block ask for at least 1.
bool CStmString::AllocBuffer(size_t length) {
    if (length == 0) {
        m_pchData = g_empty.text;
        return true;
    }
    // Rejects lengths for which header plus length + 1 characters would wrap around size_t and
    // yield a block that is too small.
    if (length > (std::numeric_limits<size_t>::max() - sizeof(StmStringHeader)) / sizeof(wchar_t) - 1) {
        m_pchData = g_empty.text;
        return false;
    }
    auto* header = static_cast<StmStringHeader*>(HeapBlock(sizeof(StmStringHeader) + (length + 1) * sizeof(wchar_t)));
    if (header == nullptr) {
        // The heap refused: the string stays valid, and empty.
        m_pchData = g_empty.text;
        return false;
    }
    header->refs = 1;
    // The length is set to the full request before any text exists; a caller that writes less has
    // to correct it.
    header->length = static_cast<int64_t>(length);
    header->capacity = static_cast<int64_t>(length);
    m_pchData = DataOf(header);
    return true;
}

// Gives up one reference and frees the block when none remains. The static buffer and other
// negative counts are left alone.
void CStmString::Release(StmStringHeader* header) {
    if (reinterpret_cast<EmptyBuffer*>(header) == &g_empty) return;
    if (AtomicLoad(&header->refs) < 0) return;
    if (AtomicAdd(&header->refs, -1) <= 0) FreeBlock(header);
}

void CStmString::Release() {
    Release(HeaderOf(m_pchData));
    m_pchData = g_empty.text;
}

// Makes this string the only owner before it is written in place. Counts of 1 and below return at
// once, which includes the static buffer, so callers test IsSharedEmpty afterwards. If the heap
// refuses, the string becomes empty and its share of the old buffer is still given back.
void CStmString::CopyBeforeWrite() {
    StmStringHeader* header = HeaderOf(m_pchData);
    if (AtomicLoad(&header->refs) <= 1) return;
    const wchar_t* old = m_pchData;
    const size_t length = static_cast<size_t>(header->length);
    if (AllocBuffer(length) && length > 0) std::wmemcpy(m_pchData, old, length + 1);
    Release(header);
}

// Replaces the text, reusing the buffer when this string owns it alone and it is large enough.
// Reuse keeps the capacity: "abcdef" assigned "xy" has length 2 and capacity 6.
void CStmString::AssignCopy(const wchar_t* text, size_t length) {
    StmStringHeader* header = HeaderOf(m_pchData);
    if (length == 0) {
        Empty();
        return;
    }
    if (AtomicLoad(&header->refs) > 1 || header->capacity < static_cast<int64_t>(length) || IsSharedEmpty()) {
        // A new buffer of exactly the needed size; the text may lie in the old one.
        StmStringHeader* old = header;
        wchar_t* oldData = m_pchData;
        if (!AllocBuffer(length)) {
            // The old pointer is put back only so that Release can drop its reference; the string
            // ends up empty.
            m_pchData = oldData;
            Release();
            return;
        }
        std::wmemcpy(m_pchData, text, length);
        m_pchData[length] = 0;
        Release(old);
        return;
    }
    // The source may overlap this buffer, as when a string is assigned its own text from the third
    // character on, so the move must allow overlap.
    std::wmemmove(m_pchData, text, length);
    m_pchData[length] = 0;
    header->length = static_cast<int64_t>(length);
}

CStmString& CStmString::operator=(const CStmString& other) {
    // Covers self-assignment as well as two strings that already share a buffer.
    if (m_pchData == other.m_pchData) return *this;
    StmStringHeader* source = HeaderOf(other.m_pchData);
    StmStringHeader* own = HeaderOf(m_pchData);
    // A source with a negative count cannot be counted, and a destination with a negative count
    // other than the static buffer is written in place, so both cases copy characters instead of
    // sharing.
    if (AtomicLoad(&source->refs) < 0 || (AtomicLoad(&own->refs) < 0 && !IsSharedEmpty())) {
        AssignCopy(other.m_pchData, static_cast<size_t>(source->length));
        return *this;
    }
    // The source is counted before the own buffer is released, so the new buffer is held
    // throughout the switch.
    AtomicAdd(&source->refs, 1);
    Release();
    m_pchData = other.m_pchData;
    return *this;
}

CStmString& CStmString::operator=(const wchar_t* text) {
    AssignCopy(text == nullptr ? L"" : text, Length(text));
    return *this;
}

// Converts into a temporary first, then copies, so the own buffer is reused where it is large
// enough. Null, empty and unconvertible texts leave the string empty.
CStmString& CStmString::operator=(const char* text) {
    const size_t length = WideLength(text);
    if (length == 0) {
        Empty();
        return *this;
    }
    CStmString converted;
    if (!converted.AllocBuffer(length)) {
        Empty();
        return *this;
    }
    const size_t written = WidenInto(text, converted.m_pchData, length + 1);
    // AllocBuffer recorded the requested length; the number of characters actually converted
    // replaces it.
    HeaderOf(converted.m_pchData)->length = static_cast<int64_t>(written);
    AssignCopy(converted.m_pchData, written);
    return *this;
}

// Joins two pieces into a new buffer. The string must not own a buffer when this is called, since
// the pointer is overwritten. A total of 0 leaves it as it was, and a refused allocation leaves it
// empty.
void CStmString::ConcatCopy(const wchar_t* a, size_t la, const wchar_t* b, size_t lb) {
    const size_t total = la + lb;
    if (total == 0) return;
    if (!AllocBuffer(total)) return;
    if (la) std::wmemcpy(m_pchData, a, la);
    if (lb) std::wmemcpy(m_pchData + la, b, lb);
    m_pchData[total] = 0;
}

CStmString operator+(const CStmString& a, const CStmString& b) {
    CStmString out;
    out.ConcatCopy(a.m_pchData, a.GetLength(), b.m_pchData, b.GetLength());
    return out;
}

CStmString operator+(const CStmString& a, const wchar_t* b) {
    CStmString out;
    out.ConcatCopy(a.m_pchData, a.GetLength(), b, Length(b));
    return out;
}

CStmString operator+(const wchar_t* a, const CStmString& b) {
    CStmString out;
    out.ConcatCopy(a, Length(a), b.m_pchData, b.GetLength());
    return out;
}

// Appends in place when the buffer is unshared and has room, otherwise moves to a new one. Because
// ConcatCopy leaves no spare room, "ab" with capacity 2 plus "c" gets capacity 3, and the next
// append allocates again.
CStmString& CStmString::operator+=(const wchar_t* text) {
    const size_t add = Length(text);
    if (add == 0) return *this;
    StmStringHeader* header = HeaderOf(m_pchData);
    const size_t length = static_cast<size_t>(header->length);
    if (AtomicLoad(&header->refs) == 1 && static_cast<size_t>(header->capacity) >= length + add) {
        std::wmemmove(m_pchData + length, text, add);
        m_pchData[length + add] = 0;
        header->length = static_cast<int64_t>(length + add);
        return *this;
    }
    // The old buffer is held until the join is done, since the appended text may lie inside it.
    wchar_t* old = m_pchData;
    m_pchData = g_empty.text;
    ConcatCopy(old, length, text, add);  // exactly the joined length, no reserve
    if (IsSharedEmpty()) {
        m_pchData = old;  // the heap refused: keep what was there
        return *this;
    }
    Release(header);
    return *this;
}

// Returns a buffer that may be written, detaching from other owners and keeping the current text.
// If the heap refuses, the old pointer comes back with its old capacity; LoadString checks the
// capacity for this reason.
wchar_t* CStmString::GetBuffer(size_t n) {
    StmStringHeader* header = HeaderOf(m_pchData);
    if (AtomicLoad(&header->refs) > 1 || static_cast<int64_t>(n) > header->capacity || IsSharedEmpty()) {
        const size_t length = static_cast<size_t>(header->length);
        // A request smaller than the text must not cut it: length 10 and n of 4 allocate 10.
        const size_t size = n > length ? n : length;
        wchar_t* old = m_pchData;
        if (size == 0) {
            // A caller that asks for no room gets a buffer of one character.
            if (!AllocBuffer(1)) return m_pchData;
            // AllocBuffer(1) recorded length 1, but the buffer holds no text yet.
            HeaderOf(m_pchData)->length = 0;
            m_pchData[0] = 0;
            Release(header);
            return m_pchData;
        }
        if (!AllocBuffer(size)) {
            m_pchData = old;
            return m_pchData;
        }
        std::wmemcpy(m_pchData, old, length + 1);
        HeaderOf(m_pchData)->length = static_cast<int64_t>(length);
        Release(header);
    }
    return m_pchData;
}

void CStmString::ReleaseBuffer(int) {
    CopyBeforeWrite();
    if (IsSharedEmpty()) return;
    StmStringHeader* header = HeaderOf(m_pchData);
    // The search stops at the capacity, so a buffer filled without a zero gets the full capacity
    // as its length. The terminator then goes into the extra character that AllocBuffer adds.
    header->length = static_cast<int64_t>(wcsnlen(m_pchData, static_cast<size_t>(header->capacity)));
    m_pchData[header->length] = 0;
}

void CStmString::SetAt(size_t i, wchar_t ch) {
    CopyBeforeWrite();
    if (IsSharedEmpty()) return;
    m_pchData[i] = ch;
}

// Normally drops the buffer and its capacity instead of keeping it for reuse. A buffer with a
// negative count other than the static one is cleared in place.
void CStmString::Empty() {
    if (GetLength() == 0 && IsSharedEmpty()) return;
    StmStringHeader* header = HeaderOf(m_pchData);
    if (AtomicLoad(&header->refs) < 0) {
        header->length = 0;
        m_pchData[0] = 0;
        return;
    }
    Release();
}

CStmString CStmString::Mid(size_t first) const { return Mid(first, GetLength() > first ? GetLength() - first : 0); }

CStmString CStmString::Mid(size_t first, size_t count) const {
    const size_t length = GetLength();
    if (first >= length) return CStmString();
    // Comparing with the remaining length avoids adding first and count, which could overflow.
    // Length 5, first 3 and count 10 give 2 characters.
    if (count > length - first) count = length - first;
    CStmString out;
    out.ConcatCopy(m_pchData + first, count, nullptr, 0);
    return out;
}

CStmString CStmString::Left(size_t n) const { return Mid(0, n); }

CStmString CStmString::Right(size_t n) const {
    const size_t length = GetLength();
    // Asking for the whole text or more shares the buffer instead of copying. Right(2) of "abcde"
    // becomes Mid(3, 2), "de".
    return n >= length ? *this : Mid(length - n, n);
}

// Shortens the text inside its buffer, so the capacity stays. A shared buffer is copied first even
// when there turns out to be nothing to trim.
void CStmString::TrimRight() {
    CopyBeforeWrite();
    if (IsSharedEmpty()) return;
    StmStringHeader* header = HeaderOf(m_pchData);
    size_t length = static_cast<size_t>(header->length);
    while (length > 0 && std::iswspace(static_cast<wint_t>(m_pchData[length - 1]))) --length;
    m_pchData[length] = 0;
    header->length = static_cast<int64_t>(length);
}

void CStmString::TrimLeft() {
    CopyBeforeWrite();
    if (IsSharedEmpty()) return;
    StmStringHeader* header = HeaderOf(m_pchData);
    const size_t length = static_cast<size_t>(header->length);
    size_t first = 0;
    while (first < length && std::iswspace(static_cast<wint_t>(m_pchData[first]))) ++first;
    if (first == 0) return;
    // The extra character carries the terminator along.
    std::wmemmove(m_pchData, m_pchData + first, length - first + 1);
    header->length = static_cast<int64_t>(length - first);
}

// Estimates the room for a formatted text by walking the format and fetching each argument in
// turn. The types fetched must match what the caller passed, or later arguments are read wrongly.
// It works on a copy of the list, so the caller can still use its own. For "%5d: %s" with "abc" it
// gives 32 for the number, 2 for colon and space and 3 for the text: 37.
size_t CStmString::FormatLength(const wchar_t* format, va_list argsIn) {
    va_list args;
    va_copy(args, argsIn);
    size_t total = 0;
    for (const wchar_t* p = format; p != nullptr && *p != 0; ++p) {
        // Ordinary characters and "%%" count one each: a bound that grows with the text, not
        // with its square.
        if (*p != L'%' || *(p + 1) == L'%') {
            if (*p == L'%') ++p;
            ++total;
            continue;
        }
        ++p;
        size_t width = 0, precision = 0;
        bool hasPrecision = false;
        for (;; ++p) {
            if (*p == L'#') {
                total += 2;
            } else if (*p == L'*') {
                const int v = va_arg(args, int);
                // A negative width counts by its size, so -5 reserves 5. Widening before the
                // negation keeps the smallest int from overflowing.
                width = v < 0 ? static_cast<size_t>(-static_cast<long long>(v)) : static_cast<size_t>(v);
            } else if (*p != L'-' && *p != L'+' && *p != L'0' && *p != L' ') {
                break;
            }
        }
        if (*p >= L'0' && *p <= L'9') width = DecimalAt(p);
        if (*p == L'.') {
            ++p;
            hasPrecision = true;
            if (*p == L'*') {
                const int v = va_arg(args, int);
                precision = v < 0 ? 0 : static_cast<size_t>(v);
                ++p;
            } else {
                precision = DecimalAt(p);
            }
        }
        bool narrow = false, wide = false;
        for (;; ++p) {
            if (*p == L'F' || *p == L'L' || *p == L'N') continue;
            if (*p == L'h') narrow = true;
            else if (*p == L'l') wide = true;
            else if (*p == L'I' && p[1] == L'6' && p[2] == L'4') p += 2;  // 64-bit integer prefix
            else break;
        }
        size_t item = 0;
        switch (*p) {
        case L'c':
        case L'C':
            (void)va_arg(args, int);
            item = 2;
            break;
        case L's':
        case L'S': {
            // %s is wide unless marked h; %S is narrow unless marked l. The choice decides which
            // pointer type is fetched and measured.
            const bool asNarrow = !wide && (narrow || *p == L'S');
            size_t len = 0;
            if (asNarrow) {
                const char* s = va_arg(args, const char*);
                // A null text counts as 6 characters, the length of "(null)", and is not read.
                len = s == nullptr ? 6 : std::strlen(s);
            } else {
                const wchar_t* s = va_arg(args, const wchar_t*);
                len = s == nullptr ? 6 : std::wcslen(s);
            }
            if (len < 1) len = 1;
            item = width > len ? width : len;
            if (hasPrecision && precision < item) item = precision;
            break;
        }
        case L'e':
        case L'f':
        case L'g':
        case L'G':
            (void)va_arg(args, double);
            item = width + precision > 128 ? width + precision : 128;
            break;
        case L'd':
        case L'i':
        case L'o':
        case L'u':
        case L'x':
        case L'X':
            // Looks back for the I64 prefix to fetch a 64-bit argument. A width as in "%64d" does
            // not match, because the character before the 6 is then '%'. The short-circuit keeps
            // "%d" from looking back past the '%'.
            if (p[-1] == L'4' && p[-2] == L'6' && p[-3] == L'I') (void)va_arg(args, long long);
            else (void)va_arg(args, int);
            item = width + precision > 32 ? width + precision : 32;
            break;
        case L'p':
            (void)va_arg(args, void*);
            item = width + precision > 32 ? width + precision : 32;
            break;
        case L'n':
            (void)va_arg(args, int*);
            break;
        case 0:
            // Steps back so that the loop's own increment lands on the terminator and not beyond
            // it.
            --p;  // a lone '%' at the end
            break;
        default:
            break;
        }
        total += item;
    }
    va_end(args);
    return total;
}

// Measures, formats into a separate string, then takes that over. The old text stays untouched
// until the end, so a string may be an argument of its own Format call.
void CStmString::FormatV(const wchar_t* format, va_list args) {
    if (format == nullptr) return;
    const size_t size = FormatLength(format, args);
    CStmString work;
    if (!work.AllocBuffer(size + 1)) {
        Empty();
        return;
    }
    va_list copy;
    // Formatting uses up a list, so it gets a copy and the caller's list stays as it was.
    va_copy(copy, args);
    const int n = ZULVFormatW(work.m_pchData, static_cast<int>(size + 1), format, copy);
    va_end(copy);
    if (n < 0) {
        Empty();
        return;
    }
    // The buffer was allocated from an estimate; this sets the length to what was really written.
    work.ReleaseBuffer();
    *this = work;
}

void CStmString::Format(const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    FormatV(format, args);
    va_end(args);
}

#ifdef _WIN32
void CStmString::Format(UINT formatId, ...) {
    CStmString format;
    // A missing or empty resource leaves the string as it was.
    if (!format.LoadString(formatId)) return;
    va_list args;
    va_start(args, formatId);
    FormatV(format, args);
    va_end(args);
}

bool CStmString::LoadString(UINT id, HINSTANCE module) {
    if (module == nullptr) module = g_resourceModule ? g_resourceModule : GetModuleHandleW(nullptr);
    wchar_t local[512];
    int n = ::LoadStringW(module, id, local, 512);
    // LoadStringW cuts a text at 511 characters plus terminator here, so 511 may mean a longer
    // text.
    if (n >= 511) {
        // The text may have been cut: load into the string's own buffer, growing it.
        for (size_t size = 512 + 256;; size += 256) {
            wchar_t* buffer = GetBuffer(size);
            // GetBuffer could not grow the buffer; loading with this size would write past its
            // end.
            if (static_cast<size_t>(Header()->capacity) < size) break;
            n = ::LoadStringW(module, id, buffer, static_cast<int>(size));
            // Only a result that leaves room to spare proves the text is whole. With 800
            // characters, size 768 returns 767 and goes on; size 1024 returns 800 and stops.
            if (static_cast<size_t>(n) + 1 < size) break;
        }
        ReleaseBuffer();
    } else {
        local[n > 0 ? n : 0] = 0;
        *this = local;
    }
    return GetLength() > 0;
}
#endif

// Counts the matches first, so that the result is allocated once at its exact size, then builds it
// apart from the original. Both arguments may therefore point into this string. A refused
// allocation returns 0 and changes nothing.
size_t CStmString::Replace(const wchar_t* from, const wchar_t* to) {
    const size_t lf = Length(from), lt = Length(to);
    if (lf == 0 || GetLength() == 0) return 0;
    const wchar_t* text = m_pchData;
    const size_t length = GetLength();
    size_t count = 0;
    for (const wchar_t* p = std::wcsstr(text, from); p != nullptr; p = std::wcsstr(p + lf, from)) ++count;
    if (count == 0) return 0;
    // Replacing "-" by "--" in "a-b-c" gives 5 - 2 + 4 = 7.
    const size_t total = length - count * lf + count * lt;
    CStmString out;
    if (total > 0 && !out.AllocBuffer(total)) return 0;
    wchar_t* w = out.m_pchData;
    const wchar_t* r = text;
    for (const wchar_t* p = std::wcsstr(r, from); p != nullptr; p = std::wcsstr(r, from)) {
        std::wmemcpy(w, r, static_cast<size_t>(p - r));
        w += p - r;
        if (lt) std::wmemcpy(w, to, lt);
        w += lt;
        // The search resumes after the match, so matches do not overlap: "aaa" contains "aa" once,
        // and the last "a" is copied as the rest.
        r = p + lf;
    }
    const size_t rest = length - static_cast<size_t>(r - text);
    if (rest) std::wmemcpy(w, r, rest);
    if (total > 0) out.m_pchData[total] = 0;
    *this = out;
    // When the whole text is replaced by nothing this is also 0, so a zero result alone does not
    // prove that the string is unchanged.
    return total;
}
