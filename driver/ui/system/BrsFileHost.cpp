#include "driver/ui/system/BrsFileHost.h"

#include <atomic>
#include <cstdio>

#include "driver/ui/common/DrvLog.h"
#include "driver/ui/system/UtilBrs.h"

namespace kv::driversystem {
namespace {

constexpr std::uint16_t kKeyBrsModule = 42;   // "BRSModule"
constexpr std::size_t kModulePathChars = 260;

PathText U16(const std::wstring& s) { return PathText(s.begin(), s.end()); }
std::wstring W(const PathText& s) { return std::wstring(s.begin(), s.end()); }

std::atomic<unsigned> g_tempCounter{0};

}  // namespace

// CBRSModuleQuery ------------------------------------------------------------------------------

bool CBRSModuleQuery::Bind() {
    if (m_expand) return true;
    if (!m_pathFetched && m_data) {
        wchar_t buffer[kModulePathChars] = {};   // 520 bytes
        if (!m_data->GetBrsModulePath(buffer, kModulePathChars) || !buffer[0]) {
            KV_DRV_LOG_CHECK("GetKeyPath(BRSModule)", 0);
            return false;
        }
        m_path = buffer;
        m_pathFetched = true;
    }
    if (!m_pathFetched) {
        if (!m_settings) return false;
        driverui::Text path;
        if (!m_settings->ReadDriverInfoKeyPath(kKeyBrsModule, path) || path.empty() || path.size() >= kModulePathChars) {
            KV_DRV_LOG_CHECK("GetKeyPath(BRSModule)", 0);
            return false;
        }
        m_path.assign(path.begin(), path.end());
        m_pathFetched = true;
    }
    if (!m_module) {
        m_module.reset(LoadLibraryW(m_path.c_str()));
        if (!m_module) {
            KV_DRV_LOG_CHECK("hModule != NULL", 0);
            return false;
        }
    }
    m_expand = reinterpret_cast<BrsExpandFn>(GetProcAddress(m_module.get(), MAKEINTRESOURCEA(500)));
    if (!m_expand) KV_DRV_LOG_CHECK("lpfnExpand != NULL", 0);
    return m_expand != nullptr;
}

int CBRSModuleQuery::ExpandModuleData(const void* source, void* destination, std::int32_t* size) {
    if (!source || !size || !Bind()) return 1;
    if (m_outputSize == 0) {
        BrsExpansionRecord ask{source, nullptr, 0};
        if (m_expand(&ask, 0) != 0 || ask.size <= 0) return 1;
        m_outputSize = ask.size;
    }
    if (*size < 0) return 1;
    if (*size < m_outputSize) {
        *size = m_outputSize;
        return 2;
    }
    if (!destination) return 1;
    BrsExpansionRecord run{source, destination, *size};
    if (m_expand(&run, 0) != 0 || run.size < 0 || run.size > *size) return 1;
    m_outputSize = run.size;
    *size = run.size;
    return 0;
}

// Win32BrsFileHost -----------------------------------------------------------------------------

int Win32BrsFileHost::UpdateBRSFilePath(const std::wstring& printer, std::int32_t media, std::int32_t range,
                                        bool* existExpand, bool* abort, std::wstring* compressed, std::wstring* expanded) {
    PathText c, e;
    const int r = m_binding.UpdateBRSFilePath(&m_settings, U16(printer), media, range, *existExpand, *abort, c, e);
    *compressed = W(c);
    *expanded = W(e);
    return r;
}

void Win32BrsFileHost::DisableBRSFilePath(const std::wstring& printer, std::int32_t media, std::int32_t range) {
    m_binding.DisableBRSFilePath(U16(printer), media, range);
}

bool Win32BrsFileHost::FileExists(const std::wstring& path) {
    const DWORD a = GetFileAttributesW(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

jobblocks::BrsRead Win32BrsFileHost::ReadWholeFile(const std::wstring& path, std::vector<std::uint8_t>* data) {
    platform::UniqueHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                            FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return jobblocks::BrsRead::kOpenFailed;
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file.get(), &size) || size.QuadPart == 0) return jobblocks::BrsRead::kEmpty;
    if (size.QuadPart > 0x7FFFFFFF) return jobblocks::BrsRead::kOutOfMemory;
    try {
        data->resize(static_cast<std::size_t>(size.QuadPart));
    } catch (const std::bad_alloc&) {
        return jobblocks::BrsRead::kOutOfMemory;
    }
    DWORD read = 0;
    if (!ReadFile(file.get(), data->data(), static_cast<DWORD>(data->size()), &read, nullptr) || read != data->size())
        return jobblocks::BrsRead::kShortRead;
    return jobblocks::BrsRead::kOk;
}

int Win32BrsFileHost::ExpandModuleData(const std::uint8_t* source, std::uint8_t* destination, std::int32_t* size) {
    return m_query.ExpandModuleData(source, destination, size);
}

bool Win32BrsFileHost::WriteWholeFile(const std::wstring& path, const std::vector<std::uint8_t>& data) {
    return WriteFileByRename(path, data);
}

bool WriteFileByRename(const std::wstring& path, const std::vector<std::uint8_t>& data) {
    // A temporary file beside the target, unique to this writer, renamed into place once whole:
    // a reader never sees a short file, and a file that exists is complete.
    wchar_t suffix[48];
    std::swprintf(suffix, 48, L".%lu.%lu.%u.tmp", GetCurrentProcessId(), GetCurrentThreadId(), g_tempCounter.fetch_add(1));
    const std::wstring temp = path + suffix;
    {
        platform::UniqueHandle file(CreateFileW(temp.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                                FILE_ATTRIBUTE_ARCHIVE, nullptr));
        if (!file) return false;
        DWORD written = 0;
        if (!WriteFile(file.get(), data.data(), static_cast<DWORD>(data.size()), &written, nullptr) ||
            written != data.size()) {
            file.reset();
            DeleteFileW(temp.c_str());
            return false;
        }
    }
    if (MoveFileExW(temp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
    // Another job put its whole copy in place first (and may be reading it): that one stands.
    DeleteFileW(temp.c_str());
    const DWORD a = GetFileAttributesW(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

void Win32BrsFileHost::RemoveFile(const std::wstring& path) { DeleteFileW(path.c_str()); }

void Win32BrsFileHost::Log(int level, const char* function, const std::string& message) {
    if (function)
        driverui::DebugLogPrintfA(level, driverui::kDrvLogLineSize, "%s%s(%d)\t%s\t%s\n", "[ZUL]", "veskpara", 0,
                                  function, message.c_str());
    else
        driverui::DebugLogPrintfA(level, driverui::kDrvLogLineSize, "%s%s(%d)\t%s\t%d\n", "[ZUL]", "veskpara", 0,
                                  message.c_str(), 0);
}

}  // namespace kv::driversystem
