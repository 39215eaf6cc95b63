/*
 * Routes file calls to one replaceable Files object. CurrentFiles gives the object a ScopedFiles
 * installed, or else the system one, which forwards each call to the forms in force. FailingFiles
 * sits in front of the system object: each of its calls is first counted by Fails, which decides
 * whether to return the failure value or pass the call on. The installed pointer is shared by all
 * threads, while each FailingFiles guards its own counts and chosen failures with its lock.
 */
#include "platform/files.h"

#include "platform/emulated_forms.h"

#include <atomic>

namespace kv::platform {

namespace {
// The platform's calls, through the forms in force (the emulated platform's while it is loaded).
class FormsFiles : public Files {
public:
    HANDLE CreateFile(LPCWSTR path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security, DWORD disposition,
                      DWORD flags, HANDLE templateFile) override
    {
        // The forms are asked for on every call and not kept here, so a change of the forms in
        // force reaches the next call.
        return CurrentForms().CreateFileW(path, access, share, security, disposition, flags, templateFile);
    }
    BOOL WriteFile(HANDLE file, LPCVOID data, DWORD size, LPDWORD written, LPOVERLAPPED overlapped) override
    {
        return CurrentForms().WriteFile(file, data, size, written, overlapped);
    }
    BOOL FlushFileBuffers(HANDLE file) override { return CurrentForms().FlushFileBuffers(file); }
    BOOL MoveFileEx(LPCWSTR from, LPCWSTR to, DWORD flags) override { return CurrentForms().MoveFileExW(from, to, flags); }
    BOOL DeleteFile(LPCWSTR path) override { return CurrentForms().DeleteFileW(path); }
    BOOL CreateDirectory(LPCWSTR path, LPSECURITY_ATTRIBUTES security) override
    {
        return CurrentForms().CreateDirectoryW(path, security);
    }
    BOOL RemoveDirectory(LPCWSTR path) override { return CurrentForms().RemoveDirectoryW(path); }
    BOOL WritePrivateProfileString(LPCWSTR section, LPCWSTR key, LPCWSTR value, LPCWSTR file) override
    {
        return CurrentForms().WritePrivateProfileStringW(section, key, value, file);
    }
    DWORD GetFileAttributes(LPCWSTR path) override { return CurrentForms().GetFileAttributesW(path); }
    DWORD GetPrivateProfileString(LPCWSTR section, LPCWSTR key, LPCWSTR fallback, LPWSTR out, DWORD size,
                                  LPCWSTR file) override
    {
        return CurrentForms().GetPrivateProfileStringW(section, key, fallback, out, size, file);
    }
};

// Null means that nothing is installed. The pointer does not own its object.
std::atomic<Files*> g_current{nullptr};
}  // namespace

Files& SystemFiles()
{
    static FormsFiles files;
    return files;
}

Files& CurrentFiles()
{
    // Loaded once, so the test and the use see the same pointer even if another thread swaps it in
    // between.
    Files* current = g_current.load();
    return current ? *current : SystemFiles();
}

// The exchange installs the new object and remembers the old one in one step. Nested scopes must
// end in reverse order, or a destructor puts back the wrong object; `files` must outlive the scope
// and any call still using it.
ScopedFiles::ScopedFiles(Files& files) : m_previous(g_current.exchange(&files)) {}
ScopedFiles::~ScopedFiles() { g_current.store(m_previous); }

void FailingFiles::FailCall(Op op, int nth, DWORD error)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (nth <= 0) {
        m_failAt.erase(op);
        return;
    }
    // Stored as an absolute call number: after 3 calls, nth 2 gives 5, so the fifth call fails. A
    // second choice for the same op replaces the first.
    m_failAt[op] = {m_calls[op] + nth, error};
}

void FailingFiles::Clear()
{
    std::lock_guard<std::mutex> lock(m_lock);
    // The call counts stay, so Calls still reports everything since construction.
    m_failAt.clear();
}

int FailingFiles::Calls(Op op) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    auto it = m_calls.find(op);
    return it == m_calls.end() ? 0 : it->second;
}

bool FailingFiles::Fails(Op op)
{
    std::lock_guard<std::mutex> lock(m_lock);
    const int call = ++m_calls[op];
    auto it = m_failAt.find(op);
    // Only the exact call number matches. The entry stays in the map afterwards, but the count has
    // moved past it, so one choice fails one call.
    if (it == m_failAt.end() || it->second.first != call) return false;
    ::SetLastError(it->second.second);
    return true;
}

HANDLE FailingFiles::CreateFile(LPCWSTR path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security, DWORD disposition,
                                DWORD flags, HANDLE templateFile)
{
    if (Fails(Op::CreateFile)) return INVALID_HANDLE_VALUE;
    // Goes to SystemFiles, not CurrentFiles: while this object is installed, CurrentFiles would
    // return it again and the call would never end.
    return SystemFiles().CreateFile(path, access, share, security, disposition, flags, templateFile);
}

BOOL FailingFiles::WriteFile(HANDLE file, LPCVOID data, DWORD size, LPDWORD written, LPOVERLAPPED overlapped)
{
    if (Fails(Op::WriteFile)) {
        if (written) *written = 0;
        return FALSE;
    }
    return SystemFiles().WriteFile(file, data, size, written, overlapped);
}

BOOL FailingFiles::FlushFileBuffers(HANDLE file)
{
    if (Fails(Op::FlushFileBuffers)) return FALSE;
    return SystemFiles().FlushFileBuffers(file);
}

BOOL FailingFiles::MoveFileEx(LPCWSTR from, LPCWSTR to, DWORD flags)
{
    if (Fails(Op::MoveFileEx)) return FALSE;
    return SystemFiles().MoveFileEx(from, to, flags);
}

BOOL FailingFiles::DeleteFile(LPCWSTR path)
{
    if (Fails(Op::DeleteFile)) return FALSE;
    return SystemFiles().DeleteFile(path);
}

BOOL FailingFiles::CreateDirectory(LPCWSTR path, LPSECURITY_ATTRIBUTES security)
{
    if (Fails(Op::CreateDirectory)) return FALSE;
    return SystemFiles().CreateDirectory(path, security);
}

BOOL FailingFiles::RemoveDirectory(LPCWSTR path)
{
    if (Fails(Op::RemoveDirectory)) return FALSE;
    return SystemFiles().RemoveDirectory(path);
}

BOOL FailingFiles::WritePrivateProfileString(LPCWSTR section, LPCWSTR key, LPCWSTR value, LPCWSTR file)
{
    if (Fails(Op::WriteProfile)) return FALSE;
    return SystemFiles().WritePrivateProfileString(section, key, value, file);
}

}  // namespace kv::platform

namespace kv::platform {

DWORD FailingFiles::GetFileAttributes(LPCWSTR path)
{
    if (Fails(Op::GetAttributes)) return INVALID_FILE_ATTRIBUTES;
    return SystemFiles().GetFileAttributes(path);
}

DWORD FailingFiles::GetPrivateProfileString(LPCWSTR section, LPCWSTR key, LPCWSTR fallback, LPWSTR out, DWORD size,
                                            LPCWSTR file)
{
    if (Fails(Op::ReadProfile)) {
        if (out == nullptr || size == 0) return 0;
        // lstrcpynW copies at most size - 1 characters and adds the terminator. With size 4 and
        // fallback "abcdef", out holds "abc" and the result is 3, the length without the
        // terminator.
        lstrcpynW(out, fallback ? fallback : L"", static_cast<int>(size));
        return static_cast<DWORD>(lstrlenW(out));
    }
    return SystemFiles().GetPrivateProfileString(section, key, fallback, out, size, file);
}

}  // namespace kv::platform
