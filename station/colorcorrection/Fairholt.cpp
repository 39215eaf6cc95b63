// The exports of Fairholt: the library functions over the file system.
#include "station/colorcorrection/Fairholt.h"

#include "station/colorcorrection/GrayLibrary.h"

#include <cstdio>
#include <memory>
#include <string>

#ifndef _WIN32
#include <climits>
#include <cstdlib>
#endif

namespace {

// unique_ptr does not call its deleter for a null pointer, so a failed open never reaches fclose.
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// Returns an empty pointer when the file cannot be opened.
FilePtr OpenWide(const wchar_t* path, const wchar_t* mode) {
#ifdef _WIN32
    return FilePtr(_wfopen(path, mode));
#else
    // Native builds: the wide path as UTF-8.
    std::string narrow, m;
    for (const wchar_t* p = path; *p; ++p) {
        const unsigned long c = static_cast<unsigned long>(*p);
        if (c < 0x80) {
            narrow += static_cast<char>(c);
        } else if (c < 0x800) {
            // Two-byte form: U+00E9 becomes 0xC3 0xA9.
            narrow += static_cast<char>(0xC0 | (c >> 6));
            narrow += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            narrow += static_cast<char>(0xE0 | (c >> 12));
            narrow += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            narrow += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            narrow += static_cast<char>(0xF0 | (c >> 18));
            narrow += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            narrow += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            narrow += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    for (const wchar_t* p = mode; *p; ++p) m += static_cast<char>(*p);
    return FilePtr(std::fopen(narrow.c_str(), m.c_str()));
#endif
}

// Opens the path afresh for each operation. It keeps only the caller's pointer, so the string must
// outlive the object; the exports create it on the stack for a single call.
class CPathFile : public fairholt::CGrayFileAccess {
public:
    explicit CPathFile(const wchar_t* path) : m_path(path) {}
    bool ReadAll(std::vector<std::uint8_t>& bytes) override {
        FilePtr f = OpenWide(m_path, L"rb");
        if (!f) return false;
        // Cleared only after a successful open, so a file that cannot be opened leaves the vector
        // as it was.
        bytes.clear();
        std::uint8_t chunk[4096];
        std::size_t n;
        while ((n = std::fread(chunk, 1, sizeof chunk, f.get())) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
        // fread returns 0 both at the end of the file and on an error; ferror tells them apart.
        return std::ferror(f.get()) == 0;
    }
    bool WriteBack(const std::vector<std::uint8_t>& bytes) override {
        // This mode needs an existing file and does not truncate it, so writing starts at offset 0
        // and bytes beyond the vector survive.
        FilePtr f = OpenWide(m_path, L"r+b");
        if (!f) return false;
        const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f.get()) == bytes.size();
        // Released from the smart pointer so that the result of fclose can be checked: buffered
        // data may fail only when it is flushed there. fclose stands first in the condition, so
        // the file is closed even after a short write.
        std::FILE* raw = f.release();
        return std::fclose(raw) == 0 && written;
    }

private:
    const wchar_t* m_path;
};

// The handle must be one that GAVRIL_Init stored, since the cast from void pointer checks nothing.
fairholt::CColorCorrector* Corrector(GAVRIL_HANDLE handle) { return static_cast<fairholt::CColorCorrector*>(handle); }

}  // namespace

// With a null handle pointer the corrector is built and freed at once, and the result still tells
// whether that worked. On an error *handle is not written.
extern "C" int __cdecl GAVRIL_Init(const int* balance, const int* density, const int* gradation, GAVRIL_HANDLE* handle) {
    fairholt::CColorCorrector* cc = nullptr;
    const int result = fairholt::GavrilInit(balance, density, gradation, &cc);
    if (result == 0) {
        if (handle != nullptr)
            *handle = cc;
        else
            fairholt::GavrilExit(cc);
    }
    return result;
}

extern "C" int __cdecl GAVRIL_DoEnhance(GAVRIL_HANDLE handle, int count, const unsigned char* src, unsigned char* dst) {
    return fairholt::GavrilDoEnhance(Corrector(handle), count, src, dst);
}

extern "C" int __cdecl GAVRIL_Exit(GAVRIL_HANDLE handle) { return fairholt::GavrilExit(Corrector(handle)); }

extern "C" int __cdecl GAVRIL_ColorBaseUpdate(GAVRIL_HANDLE handle, int paperKind, const wchar_t* path) {
    // A null handle or path returns 0 with no file touched.
    if (handle == nullptr || path == nullptr) return 0;
    CPathFile file(path);
    return fairholt::GavrilColorBaseUpdate(Corrector(handle), paperKind, &file);
}

extern "C" int __cdecl GAVRIL_GetParameter(int* balance, int* density, int* gradation, const wchar_t* path) {
    // The outputs stay untouched here, whereas a readable file without a record fills them with
    // defaults.
    if (path == nullptr) return fairholt::GAVRIL_ERR_NO_RECORD;
    CPathFile file(path);
    return fairholt::GavrilGetParameter(balance, density, gradation, &file);
}

extern "C" int __cdecl GAVRIL_GetPaperKind(int* paperKind, const wchar_t* path) {
    // Returns 0 without writing *paperKind, so a caller that wants a known value has to set it
    // beforehand.
    if (path == nullptr) return 0;
    CPathFile file(path);
    return fairholt::GavrilGetPaperKind(paperKind, &file);
}

extern "C" int __cdecl GAVRIL_GetGrayDataSize(int* size) {
    if (size != nullptr) *size = static_cast<int>(fairholt::kGrayDataSize);
    return 0;
}
