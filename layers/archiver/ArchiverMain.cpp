// The archive extractor that stands in for the outside command-line archiver (module id 9):
//
//   KvArchiver a [-xr!PATH ...] -tzip [-ssw] ARCHIVE TARGET...   zip the targets (stored)
//   KvArchiver x ARCHIVE [-y] -oFOLDER                            extract into the folder
//
// A folder target is stored under its own name with everything inside (links are not
// followed); an excluded path leaves out that file or folder. Files are read while others write
// them (-ssw is always in force). The archive is written under a temporary name and then put in
// place. Extraction refuses, before anything is written, an archive that is damaged or holds an
// entry that would leave the folder. Exit codes: 0 done, 2 failed, 7 bad command line.
#include "layers/archiver/ZipArchive.h"
#include "platform/handles.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cwctype>
#include <string>
#include <vector>

namespace {

using kv::archiver::ZipEntry;

constexpr int kDone = 0;
constexpr int kFailed = 2;
constexpr int kUsage = 7;

// Converts in two calls, the first only measuring. With an explicit length the count holds no
// terminator, so the string gets exactly n bytes. Empty text returns early because the Windows
// call treats a length of 0 as an error.
std::string Utf8(const std::wstring& text) {
    if (text.empty()) return {};
    int n = ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
    return out;
}

// The reverse of Utf8, with the same two calls. Flags of 0 mean that invalid UTF-8 is replaced and
// does not make the call fail.
std::wstring Wide(const std::string& text) {
    if (text.empty()) return {};
    int n = ::MultiByteToWideChar(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(static_cast<size_t>(n), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), out.data(), n);
    return out;
}

// Drops trailing separators but stops at three characters, so "D:\data\" becomes "D:\data" while
// "C:\" keeps its backslash; "C:" would mean the current folder of that drive.
std::wstring Trimmed(std::wstring path) {
    while (path.size() > 3 && (path.back() == L'\\' || path.back() == L'/')) path.pop_back();
    return path;
}

// For comparison only; names are stored in the case the file system gives.
std::wstring Lower(std::wstring s) {
    for (auto& c : s) c = static_cast<wchar_t>(std::towlower(c));
    return s;
}

// Whether the path is one of the excluded paths or lies inside one.
bool Excluded(const std::wstring& path, const std::vector<std::wstring>& excluded) {
    std::wstring p = Lower(path);
    for (const auto& x : excluded) {
        std::wstring e = Lower(x);
        // The character after the prefix must be a backslash: excluding "C:\a" leaves out "C:\a\b"
        // but not "C:\ab". The paths are compared as text, so an excluded path has to be spelled
        // the way the target is.
        if (p == e || (p.size() > e.size() && p.compare(0, e.size(), e) == 0 && p[e.size()] == L'\\')) return true;
    }
    return false;
}

// Packs local time the way zip headers hold it: date in the high 16 bits, time in the low 16,
// seconds halved. 2024-03-05 14:30:10 gives year 44, month 3, day 5 and then 14, 30, 5, which is
// 0x586573C5.
uint32_t DosTime(const FILETIME& written) {
    FILETIME local{};
    SYSTEMTIME t{};
    ::FileTimeToLocalFileTime(&written, &local);
    ::FileTimeToSystemTime(&local, &t);
    // The year field counts from 1980 and cannot go below it. Earlier dates, such as the 1601 of a
    // zero file time, become 1 January 1980, midnight.
    if (t.wYear < 1980) return (1 << 21) | (1 << 16);
    return (static_cast<uint32_t>(t.wYear - 1980) << 25) | (static_cast<uint32_t>(t.wMonth) << 21) |
           (static_cast<uint32_t>(t.wDay) << 16) | (t.wHour << 11) | (t.wMinute << 5) | (t.wSecond / 2);
}

// Loads the file at the size it has when opened. All three share flags are given so that a file
// another program holds open for writing can still be opened. An empty file succeeds with empty
// data.
bool ReadWhole(const std::wstring& path, std::vector<uint8_t>& data) {
    kv::platform::UniqueHandle file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return false;
    LARGE_INTEGER size{};
    // Zip size fields have 32 bits, so a larger file is turned down before memory is taken for it.
    if (!::GetFileSizeEx(file.get(), &size) || size.QuadPart > 0xFFFFFFFFLL) return false;
    data.resize(static_cast<size_t>(size.QuadPart));
    size_t done = 0;
    while (done < data.size()) {
        DWORD got = 0;
        // At most 16 MiB per call keeps the count within a DWORD; a 20 MiB file takes a read of 16
        // and one of 4.
        DWORD want = static_cast<DWORD>(std::min<size_t>(data.size() - done, 1u << 24));
        // Zero bytes before the expected size means the file shrank meanwhile. That is a failure,
        // as the rest of the buffer would be zeros and not file content.
        if (!::ReadFile(file.get(), data.data() + done, want, &got, nullptr) || got == 0) return false;
        done += got;
    }
    return true;
}

// Replaces an existing file. A failed write leaves the partial file behind; Compress deletes its
// temporary one itself.
bool WriteWhole(const std::wstring& path, const std::vector<uint8_t>& data) {
    kv::platform::UniqueHandle file(
        ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return false;
    size_t done = 0;
    while (done < data.size()) {
        DWORD put = 0;
        DWORD want = static_cast<DWORD>(std::min<size_t>(data.size() - done, 1u << 24));
        if (!::WriteFile(file.get(), data.data() + done, want, &put, nullptr) || put == 0) return false;
        done += put;
    }
    return true;
}

// Adds the folder's content under the stored prefix ("name/").
bool AddFolder(const std::wstring& folder, const std::string& prefix, const std::vector<std::wstring>& excluded,
               std::vector<ZipEntry>& entries) {
    WIN32_FIND_DATAW found{};
    kv::platform::UniqueFind find(::FindFirstFileW((folder + L"\\*").c_str(), &found));
    // A drive's root has no "." entry, so an empty one reports that no file was found. That counts
    // as an empty folder; any other error ends the run.
    if (!find) return ::GetLastError() == ERROR_FILE_NOT_FOUND;
    do {
        std::wstring name = found.cFileName;
        // Following these two would list the same folder again without end, or climb to its
        // parent.
        if (name == L"." || name == L"..") continue;
        std::wstring path = folder + L"\\" + name;
        if (Excluded(path, excluded)) continue;
        std::string stored = prefix + Utf8(name);
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            // A linked folder gets no entry at all. Descending into one that points at a folder
            // above it would never finish.
            if (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) continue;  // never followed
            // The folder's own entry comes before its content, so empty folders survive too. The
            // final slash is the mark by which ReadZip tells a folder.
            entries.push_back({stored + "/", true, DosTime(found.ftLastWriteTime), {}});
            if (!AddFolder(path, stored + "/", excluded, entries)) return false;
        } else {
            ZipEntry entry{stored, false, DosTime(found.ftLastWriteTime), {}};
            if (!ReadWhole(path, entry.data)) {
                fwprintf(stderr, L"cannot read %ls (%lu)\n", path.c_str(), ::GetLastError());
                return false;
            }
            entries.push_back(std::move(entry));
        }
    } while (::FindNextFileW(find.get(), &found));
    return true;
}

// Gathers all entries and then the whole archive in memory before touching the disk, so a missing
// or unreadable target leaves an existing archive as it was.
int Compress(const std::wstring& archive, const std::vector<std::wstring>& targets, const std::vector<std::wstring>& excluded) {
    std::vector<ZipEntry> entries;
    for (const auto& raw : targets) {
        std::wstring target = Trimmed(raw);
        WIN32_FILE_ATTRIBUTE_DATA info{};
        if (!::GetFileAttributesExW(target.c_str(), GetFileExInfoStandard, &info)) {
            fwprintf(stderr, L"cannot find %ls\n", target.c_str());
            return kFailed;
        }
        // Runs after the existence check, so a missing target fails even when excluded. If all
        // targets are excluded, an archive without entries is written and the result is still
        // kDone.
        if (Excluded(target, excluded)) continue;
        // Without a separator find_last_of gives npos, and adding 1 wraps to 0, so a bare
        // "file.txt" is taken whole.
        std::wstring name = target.substr(target.find_last_of(L"\\/") + 1);
        if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            // "C:\" leaves an empty name and "C:" leaves itself; neither can serve as a folder
            // name in the archive.
            if (name.empty() || name.back() == L':') {
                // A drive's root: its content at the top of the archive.
                if (!AddFolder(target, "", excluded, entries)) return kFailed;
                continue;
            }
            entries.push_back({Utf8(name) + "/", true, DosTime(info.ftLastWriteTime), {}});
            if (!AddFolder(target, Utf8(name) + "/", excluded, entries)) return kFailed;
        } else {
            ZipEntry entry{Utf8(name), false, DosTime(info.ftLastWriteTime), {}};
            if (!ReadWhole(target, entry.data)) {
                fwprintf(stderr, L"cannot read %ls (%lu)\n", target.c_str(), ::GetLastError());
                return kFailed;
            }
            entries.push_back(std::move(entry));
        }
    }
    std::vector<uint8_t> bytes;
    try {
        // WriteZip reports exceeded format limits by throwing; caught here, they end in exit code
        // 2 like other failures.
        bytes = kv::archiver::WriteZip(entries);
    } catch (const std::exception& e) {
        fwprintf(stderr, L"%hs\n", e.what());
        return kFailed;
    }
    // The temporary name lies in the archive's own folder, so the move is a rename on one volume
    // and the old archive stays until the new one is complete. WriteWhole has closed its handle by
    // then; it shares nothing, so an open one would block the move.
    std::wstring temporary = archive + L".kvtmp";
    if (!WriteWhole(temporary, bytes) || !::MoveFileExW(temporary.c_str(), archive.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        fwprintf(stderr, L"cannot write %ls (%lu)\n", archive.c_str(), ::GetLastError());
        ::DeleteFileW(temporary.c_str());
        return kFailed;
    }
    return kDone;
}

// Tries the full path first and goes up only on failure. For "D:\x\y\z" with just "D:\x" present,
// z fails, y is made, then z is tried again. A path without a parent to cut off ends the climb.
bool MakeFolders(const std::wstring& path) {
    if (::CreateDirectoryW(path.c_str(), nullptr) || ::GetLastError() == ERROR_ALREADY_EXISTS) return true;
    size_t cut = path.find_last_of(L'\\');
    if (cut == std::wstring::npos || cut == 0) return false;
    return MakeFolders(path.substr(0, cut)) && (::CreateDirectoryW(path.c_str(), nullptr) || ::GetLastError() == ERROR_ALREADY_EXISTS);
}

int Extract(const std::wstring& archive, const std::wstring& rawFolder) {
    std::vector<uint8_t> bytes;
    if (!ReadWhole(archive, bytes)) {
        fwprintf(stderr, L"cannot read %ls (%lu)\n", archive.c_str(), ::GetLastError());
        return kFailed;
    }
    // ReadZip checks the whole archive before the first folder is made, so a refused one leaves
    // nothing behind.
    auto read = kv::archiver::ReadZip(bytes.data(), bytes.size());
    if (!read.ok) {
        fwprintf(stderr, L"refused %ls: %hs\n", archive.c_str(), read.error.c_str());
        return kFailed;
    }
    std::wstring folder = Trimmed(rawFolder);
    if (!MakeFolders(folder)) return kFailed;
    for (const auto& entry : read.entries) {
        // The result cannot be empty here, since ReadZip refuses names for which it would be. The
        // call is needed for its form: "a/b.txt" becomes "a\b.txt", and "dir/" becomes "dir".
        std::wstring path = folder + L"\\" + Wide(kv::archiver::SafeRelativePath(entry.name));
        if (entry.folder) {
            if (!MakeFolders(path)) return kFailed;
            continue;
        }
        size_t cut = path.find_last_of(L'\\');
        // An archive may list a file without entries for its folders, so the parent is made first.
        // A failure here stops the run but keeps the files already written.
        if (!MakeFolders(path.substr(0, cut)) || !WriteWhole(path, entry.data)) {
            fwprintf(stderr, L"cannot write %ls (%lu)\n", path.c_str(), ::GetLastError());
            return kFailed;
        }
    }
    return kDone;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 3) {
        fwprintf(stderr, L"usage: KvArchiver a [-xr!PATH] -tzip [-ssw] ARCHIVE TARGET... | x ARCHIVE [-y] -oFOLDER\n");
        return kUsage;
    }
    std::wstring command = argv[1];
    std::vector<std::wstring> plain, excluded;
    std::wstring output;
    bool zipType = false;
    for (int i = 2; i < argc; ++i) {
        std::wstring arg = argv[i];
        // Switches and plain arguments may be mixed in any order. A lone "-" counts as plain, and
        // a switch that lacks its value, such as "-o", ends as unknown.
        if (arg.size() > 1 && arg[0] == L'-') {
            if (arg.compare(0, 4, L"-xr!") == 0 && arg.size() > 4) {
                excluded.push_back(Trimmed(arg.substr(4)));
            } else if (arg == L"-tzip") {
                zipType = true;
            } else if (arg == L"-ssw" || arg == L"-y") {
            } else if (arg.compare(0, 2, L"-o") == 0 && arg.size() > 2) {
                output = arg.substr(2);
            } else {
                fwprintf(stderr, L"unknown switch %ls\n", arg.c_str());
                return kUsage;
            }
        } else {
            plain.push_back(arg);
        }
    }
    // The first plain argument is the archive and the rest are targets; -tzip is required, not
    // assumed.
    if (command == L"a" && zipType && plain.size() >= 2) {
        std::vector<std::wstring> targets(plain.begin() + 1, plain.end());
        return Compress(plain[0], targets, excluded);
    }
    if (command == L"x" && plain.size() == 1 && !output.empty()) return Extract(plain[0], output);
    fwprintf(stderr, L"bad command line\n");
    return kUsage;
}
