// The file seam: the file-system calls through which the driver side writes the files other
// programs read (hot-folder job files, correction caches) and reads the files it finds (their
// attributes, profile values), so tests can make any of them fail as a full disk or a locked
// file does. The production form calls Win32; with the emulated platform loaded
// (platform/emulated_forms.h) it calls the module's forms, which fail the calls a test chose
// (KvPeFailFileCall), in every module of the process. The handles it gives are real ones:
// their owners (platform/handles.h) close them.
#pragma once

#ifdef _WIN32
#include <windows.h>

#include <map>
#include <mutex>

namespace kv::platform {

class Files {
public:
    virtual ~Files() = default;
    virtual HANDLE CreateFile(LPCWSTR path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security, DWORD disposition,
                              DWORD flags, HANDLE templateFile) = 0;
    virtual BOOL WriteFile(HANDLE file, LPCVOID data, DWORD size, LPDWORD written, LPOVERLAPPED overlapped) = 0;
    virtual BOOL FlushFileBuffers(HANDLE file) = 0;
    virtual BOOL MoveFileEx(LPCWSTR from, LPCWSTR to, DWORD flags) = 0;
    virtual BOOL DeleteFile(LPCWSTR path) = 0;
    virtual BOOL CreateDirectory(LPCWSTR path, LPSECURITY_ATTRIBUTES security) = 0;
    virtual BOOL RemoveDirectory(LPCWSTR path) = 0;
    virtual BOOL WritePrivateProfileString(LPCWSTR section, LPCWSTR key, LPCWSTR value, LPCWSTR file) = 0;
    // INVALID_FILE_ATTRIBUTES when the file cannot be reached.
    virtual DWORD GetFileAttributes(LPCWSTR path) = 0;
    virtual DWORD GetPrivateProfileString(LPCWSTR section, LPCWSTR key, LPCWSTR fallback, LPWSTR out, DWORD size,
                                          LPCWSTR file) = 0;
};

// The platform's files (the emulated platform's forms while its module is loaded).
Files& SystemFiles();
// The file system in force: the system's unless a test installed another.
Files& CurrentFiles();

class ScopedFiles {
public:
    explicit ScopedFiles(Files& files);
    ~ScopedFiles();
    ScopedFiles(const ScopedFiles&) = delete;
    ScopedFiles& operator=(const ScopedFiles&) = delete;

private:
    Files* m_previous;
};

// In-process test form: every call goes to the system, except the calls chosen to fail. A chosen call does
// nothing, sets the thread's last error to the given code (ERROR_DISK_FULL for a full disk) and
// returns the call's failure value (INVALID_HANDLE_VALUE or FALSE). A WriteFile chosen to fail
// writes no byte and reports 0 written. The profile-cache flush (a profile write with no section)
// counts as a WritePrivateProfileString call too.
class FailingFiles : public Files {
public:
    enum class Op { CreateFile, WriteFile, FlushFileBuffers, MoveFileEx, DeleteFile, CreateDirectory, RemoveDirectory,
                    WriteProfile, GetAttributes, ReadProfile };

    // The nth call of op from now on (1: the next one) fails with error; 0 clears it.
    void FailCall(Op op, int nth, DWORD error);
    void Clear();
    // Calls of op so far (failed ones included).
    int Calls(Op op) const;

    HANDLE CreateFile(LPCWSTR path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security, DWORD disposition,
                      DWORD flags, HANDLE templateFile) override;
    BOOL WriteFile(HANDLE file, LPCVOID data, DWORD size, LPDWORD written, LPOVERLAPPED overlapped) override;
    BOOL FlushFileBuffers(HANDLE file) override;
    BOOL MoveFileEx(LPCWSTR from, LPCWSTR to, DWORD flags) override;
    BOOL DeleteFile(LPCWSTR path) override;
    BOOL CreateDirectory(LPCWSTR path, LPSECURITY_ATTRIBUTES security) override;
    BOOL RemoveDirectory(LPCWSTR path) override;
    BOOL WritePrivateProfileString(LPCWSTR section, LPCWSTR key, LPCWSTR value, LPCWSTR file) override;
    // A failing attribute read gives INVALID_FILE_ATTRIBUTES; a failing profile read copies the
    // fallback, as a missing file does.
    DWORD GetFileAttributes(LPCWSTR path) override;
    DWORD GetPrivateProfileString(LPCWSTR section, LPCWSTR key, LPCWSTR fallback, LPWSTR out, DWORD size,
                                  LPCWSTR file) override;

private:
    // Counts the call; true (and the error set) when it is one chosen to fail.
    bool Fails(Op op);

    mutable std::mutex m_lock;
    std::map<Op, int> m_calls;
    std::map<Op, std::pair<int, DWORD>> m_failAt;  // call number at which op fails, and the error
};

}  // namespace kv::platform
#endif
