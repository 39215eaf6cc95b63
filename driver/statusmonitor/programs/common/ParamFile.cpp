// CStmParam::ParseCommandLine and CTempFile::Read: the command line, the parameter files it
// names, and the printer's identity filled in from the spooler and the driver key.
#include "driver/statusmonitor/programs/common/ParamFileRules.h"
#include "driver/statusmonitor/programs/common/ProgramUtil.h"
#include "driver/statusmonitor/programs/common/StmProgramNames.h"
#include "driver/statusmonitor/utilities/StmParam.h"
#include "driver/statusmonitor/utilities/StmRegKey.h"

#include "platform/files.h"
#include "platform/handles.h"

#include <windows.h>

#include <string>
#include <vector>

namespace {

std::wstring FullPath(const std::wstring& name) {
    wchar_t full[MAX_PATH + 1] = {};
    const DWORD n = GetFullPathNameW(name.c_str(), MAX_PATH, full, nullptr);
    return n == 0 || n > MAX_PATH ? std::wstring() : std::wstring(full);
}

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Deletes the file only when a writer made it in the temporary or the set-up folder.
void DeleteWriterFile(const std::wstring& path, const std::wstring& tempFolder) {
    const std::wstring full = FullPath(path);
    if (full.empty() || !Exists(full)) return;
    if (!StmIsWriterParamFile(full, {tempFolder, StmProgramFolder()})) return;
    kv::platform::CurrentFiles().DeleteFile(full.c_str());
}

std::wstring TextOf(const std::vector<uint8_t>& bytes) {
    std::wstring text;
    text.reserve(bytes.size() / 2);
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const wchar_t c = static_cast<wchar_t>(bytes[i] | (bytes[i + 1] << 8));
        if (c == 0) break;
        text.push_back(c);
    }
    return text;
}

}  // namespace

bool CTempFile::Read(const wchar_t* path, std::vector<uint8_t>& bytes) {
    bytes.clear();
    if (path == nullptr || *path == 0) return false;
    auto& files = kv::platform::CurrentFiles();
    kv::platform::UniqueHandle file(
        files.CreateFile(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.get() == INVALID_HANDLE_VALUE || file.get() == nullptr) return false;
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file.get(), &size) || size.QuadPart < 0 || size.QuadPart > 16 * 1024 * 1024) return false;
    bytes.assign(static_cast<size_t>(size.QuadPart) + 2, 0);
    DWORD read = 0;
    if (size.QuadPart > 0 &&
        (!::ReadFile(file.get(), bytes.data(), static_cast<DWORD>(size.QuadPart), &read, nullptr) ||
         read != static_cast<DWORD>(size.QuadPart))) {
        bytes.clear();
        return false;
    }
    return true;
}

void CStmParam::ParseCommandLine(const wchar_t* commandLine) {
    m_strOption = commandLine != nullptr ? commandLine : L"";
    m_strParamFile.Empty();
    ParseOptionText();
    wchar_t temp[MAX_PATH + 1] = {};
    const DWORD n = GetTempPathW(MAX_PATH, temp);
    m_strTempFolder = n == 0 || n > MAX_PATH ? L".\\" : temp;
    const std::wstring tempFolder = m_strTempFolder.c_str();
    std::vector<std::wstring> read;
    while (!m_strParamFile.IsEmpty() && m_nParamFileDepth < kStmParamFileDepth) {
        const std::wstring name = m_strParamFile.c_str();
        m_strParamFile.Empty();
        ++m_nParamFileDepth;
        std::vector<uint8_t> bytes;
        std::wstring used = name;
        if (!CTempFile::Read(used.c_str(), bytes)) {
            used = tempFolder + name;
            if (!CTempFile::Read(used.c_str(), bytes)) {
                DeleteWriterFile(Exists(name) ? name : used, tempFolder);
                return;  // the identity is not filled in from the printer
            }
        }
        const std::wstring full = FullPath(used);
        bool again = false;
        for (const std::wstring& done : read) again = again || CompareStringOrdinal(done.c_str(), -1, full.c_str(), -1, TRUE) == CSTR_EQUAL;
        if (again) break;  // a file that names itself (or an earlier one) is read once
        read.push_back(full);
        m_strOption = TextOf(bytes).c_str();
        ParseOptionText();
        if (m_nEF == 0) DeleteWriterFile(full, tempFolder);
    }
    m_strParamFile.Empty();
    if ((m_strDriver.IsEmpty() || m_strPort.IsEmpty()) && !m_strPrinter.IsEmpty()) {
        wchar_t driver[261] = {}, port[261] = {};
        if (GetPrinterDriverAndPort(m_strPrinter, driver, 261, port, 261)) {
            if (m_strDriver.IsEmpty()) m_strDriver = driver;
            if (m_strPort.IsEmpty()) m_strPort = port;
        }
    }
    if (m_strModelId.IsEmpty() && !m_strDriver.IsEmpty()) m_strModelId = GetDriverModelID(m_strDriver).c_str();
}
