#include "driver/gd/jobcontrol/WinHotFolder.h"

#include <windows.h>
#include <rpc.h>

#include "driver/gd/jobcontrol/JobLog.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/handles.h"

namespace kv::jobcontrol {

namespace {

const wchar_t* W(const std::u16string& s) { return reinterpret_cast<const wchar_t*>(s.c_str()); }

class SeamFile : public JcPageFile {
public:
    explicit SeamFile(HANDLE h) : m_file(h) {}
    bool Write(const std::uint8_t* bytes, std::uint32_t length) override
    {
        auto& files = kv::platform::CurrentFiles();
        while (length > 0) {
            DWORD written = 0;
            if (!files.WriteFile(m_file.get(), bytes, length, &written, nullptr) || written == 0) return false;
            bytes += written;
            length -= written;
        }
        return true;
    }
    bool Flush() { return kv::platform::CurrentFiles().FlushFileBuffers(m_file.get()) != FALSE; }

private:
    kv::platform::UniqueHandle m_file;
};

}  // namespace

bool Win32HotFolderHost::CreateUuid(std::u16string* text)
{
    UUID uuid;
    if (UuidCreate(&uuid) != RPC_S_OK) return false;
    RPC_WSTR s = nullptr;
    if (UuidToStringW(&uuid, &s) != RPC_S_OK || s == nullptr) return false;
    const auto* w = reinterpret_cast<const char16_t*>(s);
    *text = std::u16string(w);
    RpcStringFreeW(&s);
    return true;
}

bool Win32HotFolderHost::Exists(const std::u16string& path) { return GetFileAttributesW(W(path)) != INVALID_FILE_ATTRIBUTES; }

bool Win32HotFolderHost::MakeFolder(const std::u16string& path)
{
    return kv::platform::CurrentFiles().CreateDirectory(W(path), nullptr) != FALSE;
}

bool Win32HotFolderHost::RemoveFolder(const std::u16string& path)
{
    return kv::platform::CurrentFiles().RemoveDirectory(W(path)) != FALSE;
}

bool Win32HotFolderHost::Move(const std::u16string& from, const std::u16string& to)
{
    return kv::platform::CurrentFiles().MoveFileEx(W(from), W(to), 0) != FALSE;
}

bool Win32HotFolderHost::Delete(const std::u16string& path) { return kv::platform::CurrentFiles().DeleteFile(W(path)) != FALSE; }

bool Win32HotFolderHost::CreateEmptyFile(const std::u16string& path)
{
    kv::platform::UniqueHandle file(
        kv::platform::CurrentFiles().CreateFile(W(path), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    return static_cast<bool>(file);
}

std::unique_ptr<JcPageFile> Win32HotFolderHost::CreatePageFile(const std::u16string& path)
{
    HANDLE h = kv::platform::CurrentFiles().CreateFile(W(path), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                                       FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE || h == nullptr) return nullptr;
    return std::make_unique<SeamFile>(h);
}

bool Win32HotFolderHost::ClosePageFile(std::unique_ptr<JcPageFile> file)
{
    auto* f = static_cast<SeamFile*>(file.get());
    return f != nullptr && f->Flush();   // closed with the owner
}

void Win32HotFolderHost::Wait(std::uint32_t ms) { kv::platform::SleepMs(ms); }

std::uint32_t Win32HotFolderHost::LastError() { return GetLastError(); }

void Win32HotFolderHost::Log(int level, const char* function, const std::string& message)
{
    const std::wstring wide(message.begin(), message.end());
    JcLogLine(level, "umrentry", 0, function, L"%s", wide.c_str());
}

}  // namespace kv::jobcontrol
