/*
 * Carries out the segment, image, stamp, printer and module operations that portable code reaches
 * through interfaces, with Win32 handles passed as void*. A record segment goes through Open,
 * CreateMapping and MapView in that order, and Close undoes whatever part was reached. Image paths
 * pass through Allowed before a read or a delete. The writer's file calls treat a short transfer
 * as a failure, and the printer calls hold the caller's lock only around the spooler call itself.
 */
#include "driver/gd/jobcontrol/WinPlatform.h"

#include <windows.h>

#include <vector>

#include "platform/files.h"
#include "platform/handles.h"
#include "driver/gd/jobcontrol/LanguageLookup.h"
#include "driver/gd/jobcontrol/ModuleKeys.h"
#include "platform/spooler.h"

namespace kv::jobcontrol {

namespace {

// Both character types are 16 bits wide on Windows, so the buffer is viewed and not copied; the
// pointer is good only while the string lives unchanged.
const wchar_t* Wide(const std::u16string& s) { return reinterpret_cast<const wchar_t*>(s.c_str()); }

// The caller's critical section (may be null) held for one use of the printer handle.
class Locked {
public:
    explicit Locked(void* lock) : m_lock(static_cast<CRITICAL_SECTION*>(lock))
    {
        if (m_lock) EnterCriticalSection(m_lock);
    }
    ~Locked()
    {
        if (m_lock) LeaveCriticalSection(m_lock);
    }
    // A copy would leave the critical section a second time when it is destroyed.
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;

private:
    CRITICAL_SECTION* m_lock;
};

bool WriteAll(HANDLE file, const std::uint8_t* bytes, std::uint32_t length)
{
    DWORD written = 0;
    // A partial write is a failure even when the call succeeds: 4096 bytes asked and 1000 written
    // gives false.
    return kv::platform::CurrentFiles().WriteFile(file, bytes, length, &written, nullptr) && written == length;
}

}  // namespace

bool Win32SegmentFiles::Open(const std::u16string& path, RecordSegment* s, std::uint64_t* fileSize)
{
    kv::platform::UniqueHandle f(kv::platform::CurrentFiles().CreateFile(Wide(path), GENERIC_READ | GENERIC_WRITE,
                                                                         FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                                                         OPEN_EXISTING, FILE_ATTRIBUTE_TEMPORARY, nullptr));
    if (!f) return false;
    LARGE_INTEGER size{};
    // The local owner closes the file on this return. The segment and *fileSize are set only after
    // both calls have succeeded, so a failed Open leaves them as they were.
    if (!GetFileSizeEx(f.get(), &size)) return false;
    s->file = f.release();  // the segment's file: Close closes it
    *fileSize = static_cast<std::uint64_t>(size.QuadPart);
    return true;
}

std::wstring Win32ImageFiles::Allowed(const std::u16string& pagePath, const std::string& path)
{
    if (pagePath.empty() || path.empty()) return {};
    auto full = [](const std::wstring& p) -> std::wstring {
        wchar_t buffer[MAX_PATH];
        wchar_t* name = nullptr;
        // When the buffer is too small the function returns the size it needs, so a result of
        // MAX_PATH or more means that no path was written.
        const DWORD n = GetFullPathNameW(p.c_str(), MAX_PATH, buffer, &name);
        return n > 0 && n < MAX_PATH ? std::wstring(buffer, n) : std::wstring();
    };
    // The separator is cut off too: C:\pages\a.bmp gives C:\pages, and C:\pages\sub\a.bmp gives
    // C:\pages\sub, which does not match it.
    auto folder = [](const std::wstring& p) {
        const std::size_t cut = p.find_last_of(L"\\/");
        return cut == std::wstring::npos ? std::wstring() : p.substr(0, cut);
    };
    wchar_t wide[MAX_PATH];
    // The length -1 converts the closing zero as well, so the result is a complete string. Bytes
    // that are invalid in the ANSI code page, or a name too long for the buffer, give 0 and the
    // path is refused.
    const int n = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, path.c_str(), -1, wide, MAX_PATH);
    if (n <= 0) return {};
    // Both paths are made full before their folders are compared, so dots and mixed slashes are
    // resolved first: C:\pages\..\x.bmp becomes C:\x.bmp, whose folder is no longer that of
    // C:\pages\1.tmp.
    const std::wstring file = full(wide), page = full(std::wstring(pagePath.begin(), pagePath.end()));
    const std::wstring a = folder(file), b = folder(page);
    // The TRUE makes the comparison ignore case, so C:\Pages and c:\pages count as one folder.
    if (file.empty() || page.empty() || a.empty() || CompareStringOrdinal(a.c_str(), -1, b.c_str(), -1, TRUE) != CSTR_EQUAL)
        return {};
    return file;
}

std::optional<std::vector<std::uint8_t>> Win32ImageFiles::Read(const std::u16string& pagePath, const std::string& path)
{
    const std::wstring file = Allowed(pagePath, path);
    if (file.empty()) return std::nullopt;
    HANDLE f = kv::platform::CurrentFiles().CreateFile(file.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                                       FILE_ATTRIBUTE_TEMPORARY, nullptr);
    if (f == INVALID_HANDLE_VALUE) return std::nullopt;
    kv::platform::UniqueHandle owned(f);
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(f, &size) || size.QuadPart < 0 || static_cast<std::uint64_t>(size.QuadPart) >= kImageMaxCopy)
        return std::nullopt;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size.QuadPart));
    DWORD read = 0;
    // An empty file skips the read and gives an empty vector, which callers can tell from nullopt,
    // the sign of failure. A read that returns fewer bytes than the measured size is thrown away.
    if (!bytes.empty() && (!ReadFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) || read != bytes.size()))
        return std::nullopt;
    return bytes;
}

std::optional<std::vector<std::uint8_t>> Win32StampFiles::Read(const std::u16string& path)
{
    if (path.empty()) return std::nullopt;
    // Other readers may hold the picture open at the same time, unlike the image files above,
    // which are opened without sharing.
    HANDLE f = kv::platform::CurrentFiles().CreateFile(reinterpret_cast<const wchar_t*>(path.c_str()), GENERIC_READ,
                                                       FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) return std::nullopt;
    kv::platform::UniqueHandle owned(f);
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(f, &size) || size.QuadPart < 0 || static_cast<std::uint64_t>(size.QuadPart) >= kImageMaxCopy)
        return std::nullopt;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size.QuadPart));
    DWORD read = 0;
    if (!bytes.empty() && (!ReadFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) || read != bytes.size()))
        return std::nullopt;
    return bytes;
}

std::optional<std::vector<std::uint8_t>> Win32StampFiles::Resource(std::uint16_t id)
{
    std::u16string path;
    if (GetModuleFilePath(kModuleStampResources, driverInfoPath, &path, SystemProfileReader()) == 0) return std::nullopt;
    HANDLE printer = nullptr;
    // The printer is optional: without a name, or when it does not open, the path found above is
    // used as it stands.
    if (!printerName.empty() &&
        kv::platform::CurrentSpooler().OpenPrinter(
            const_cast<wchar_t*>(reinterpret_cast<const wchar_t*>(printerName.c_str())), &printer, nullptr))
        LocalizeFilePath(&path, static_cast<const JcRegModule*>(regModule), &printer);  // closes the printer
    // As a data file the module is mapped without running its entry point or loading what it
    // imports, which is enough for finding resources.
    kv::platform::UniqueModule module(
        LoadLibraryExW(reinterpret_cast<const wchar_t*>(path.c_str()), nullptr, LOAD_LIBRARY_AS_DATAFILE));
    if (!module) return std::nullopt;
    HRSRC found = FindResourceW(module.get(), MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(16000));
    HGLOBAL loaded = found ? LoadResource(module.get(), found) : nullptr;
    const auto* bytes = loaded ? static_cast<const std::uint8_t*>(LockResource(loaded)) : nullptr;
    const DWORD size = found ? SizeofResource(module.get(), found) : 0;
    if (bytes == nullptr || size == 0) return std::nullopt;
    // The bytes belong to the loaded module and are gone once it is released on return, so they
    // are copied out here.
    return std::vector<std::uint8_t>(bytes, bytes + size);
}

void Win32ImageFiles::Delete(const std::u16string& pagePath, const std::string& path)
{
    const std::wstring file = Allowed(pagePath, path);
    // A path outside the page's folder is passed over silently, and the result of the delete is
    // not reported.
    if (!file.empty()) kv::platform::CurrentFiles().DeleteFile(file.c_str());
}

bool Win32SegmentFiles::CreateMapping(RecordSegment* s, bool copyOnWrite)
{
    // Sizes of 0 take the file's current length, so an empty file gives no mapping. With
    // PAGE_WRITECOPY, changes stay in this process's own pages and do not reach the file.
    s->mapping = CreateFileMappingW(static_cast<HANDLE>(s->file), nullptr, copyOnWrite ? PAGE_WRITECOPY : PAGE_READWRITE,
                                    0, 0, nullptr);
    return s->mapping != nullptr;
}

std::uint8_t* Win32SegmentFiles::MapView(RecordSegment* s, bool copyOnWrite)
{
    if (s->mapping == nullptr) return nullptr;
    // A length of 0 maps everything. copyOnWrite must have the value given to CreateMapping, since
    // Windows refuses a view with full access on a write-copy mapping.
    s->view = static_cast<std::uint8_t*>(
        MapViewOfFile(static_cast<HANDLE>(s->mapping), copyOnWrite ? FILE_MAP_COPY : FILE_MAP_ALL_ACCESS, 0, 0, 0));
    return s->view;
}

// The segment record holds its file, mapping and view raw for the portable store: these two are
// their closes.
void Win32SegmentFiles::UnmapView(RecordSegment* s)
{
    // Clearing the pointer lets Close follow an earlier UnmapView without unmapping the same view
    // twice.
    if (s->view != nullptr) UnmapViewOfFile(s->view);
    s->view = nullptr;
}

void Win32SegmentFiles::Close(RecordSegment* s)
{
    // Releases in the reverse order of opening. The fields are null afterwards, so a second Close
    // does nothing.
    UnmapView(s);
    if (s->mapping != nullptr) CloseHandle(static_cast<HANDLE>(s->mapping));
    if (s->file != nullptr) CloseHandle(static_cast<HANDLE>(s->file));
    s->mapping = s->file = nullptr;
}

bool Win32WriterPlatform::WritePrinter(void* lock, void* printer, const std::uint8_t* data, std::uint32_t length,
                                       std::uint32_t* written)
{
    Locked held(lock);
    // Starting from 0 gives *written a defined value even when the spooler refuses the call.
    DWORD n = 0;
    const BOOL ok = kv::platform::CurrentSpooler().WritePrinter(static_cast<HANDLE>(printer),
                                                                const_cast<std::uint8_t*>(data), length, &n);
    *written = n;
    return ok != FALSE;
}

bool Win32WriterPlatform::JobPages(void* lock, void* printer, std::uint32_t jobId, std::uint32_t* printed,
                                   std::uint32_t* total)
{
    auto& spooler = kv::platform::CurrentSpooler();
    DWORD needed = 0;
    {
        // The lock is taken separately for each GetJob, so the buffer is allocated outside it. If
        // the job's data grows in between, the second call finds the buffer too small and the
        // method returns false.
        Locked held(lock);
        // Called without a buffer, GetJob is expected to fail with ERROR_INSUFFICIENT_BUFFER and
        // leave the size in needed; another error ends the query.
        if (!spooler.GetJob(static_cast<HANDLE>(printer), jobId, 1, nullptr, 0, &needed) &&
            spooler.GetLastError() != ERROR_INSUFFICIENT_BUFFER)
            return false;
    }
    // A smaller answer could not hold the structure that the buffer is read as below.
    if (needed < sizeof(JOB_INFO_1W)) return false;
    std::vector<std::uint8_t> buffer(needed);
    {
        Locked held(lock);
        if (!spooler.GetJob(static_cast<HANDLE>(printer), jobId, 1, buffer.data(), needed, &needed)) return false;
    }
    const auto* info = reinterpret_cast<const JOB_INFO_1W*>(buffer.data());
    *printed = info->PagesPrinted;
    *total = info->TotalPages;
    return true;
}

bool Win32WriterPlatform::ReadStart(void* file, std::uint8_t* bytes, std::uint32_t length)
{
    HANDLE f = static_cast<HANDLE>(file);
    LARGE_INTEGER zero{};
    DWORD read = 0;
    // Moves the file's own position: afterwards it stands just behind the bytes read, and a
    // following Write continues there.
    return SetFilePointerEx(f, zero, nullptr, FILE_BEGIN) && ReadFile(f, bytes, length, &read, nullptr) && read == length;
}

bool Win32WriterPlatform::WriteStart(void* file, const std::uint8_t* bytes, std::uint32_t length)
{
    HANDLE f = static_cast<HANDLE>(file);
    LARGE_INTEGER zero{};
    // Overwrites the first length bytes and leaves the rest of the file. The position ends behind
    // them, not at the end of the file.
    return SetFilePointerEx(f, zero, nullptr, FILE_BEGIN) && WriteAll(f, bytes, length);
}

bool Win32WriterPlatform::Write(void* file, const std::uint8_t* bytes, std::uint32_t length)
{
    return WriteAll(static_cast<HANDLE>(file), bytes, length);
}

void* Win32WriterPlatform::CreateSpillFile(const std::u16string& path)
{
    // CREATE_ALWAYS empties a file that already has this name. A failed open is turned into null,
    // the one value CloseFile tests for.
    HANDLE f = kv::platform::CurrentFiles().CreateFile(Wide(path), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                                       CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY, nullptr);
    return f == INVALID_HANDLE_VALUE ? nullptr : f;  // the writer's: it closes it with CloseFile
}

void Win32WriterPlatform::CloseFile(void* file)
{
    if (file != nullptr) CloseHandle(static_cast<HANDLE>(file));
}

void* Win32ModuleLoader::Load(const std::u16string& path)
{
    // Windows counts the loads of a module, so each successful Load needs its own Free.
    return LoadLibraryW(reinterpret_cast<const wchar_t*>(path.c_str()));
}

void* Win32ModuleLoader::Find(void* module, const char* name)
{
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(module), name));
}

// The loader's close of what Load gave (the portable callers hold modules as void*).
bool Win32ModuleLoader::Free(void* module) { return FreeLibrary(static_cast<HMODULE>(module)) != 0; }

}  // namespace kv::jobcontrol
