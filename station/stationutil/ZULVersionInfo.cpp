#include "station/stationutil/ZULVersionInfo.h"

#include <cwchar>

CVersionInfo::CVersionInfo(const wchar_t* filePath) : m_filePath(filePath ? filePath : L"") {}

int CVersionInfo::GetFileVersion(std::wstring& out) {
    if (::GetFileAttributesW(m_filePath.c_str()) == INVALID_FILE_ATTRIBUTES) return -1;
    if (m_block.empty()) {
        DWORD ignored = 0;
        DWORD size = ::GetFileVersionInfoSizeW(m_filePath.c_str(), &ignored);
        if (size == 0) return -2;
        std::vector<BYTE> block(size);
        void* table = nullptr;
        UINT tableSize = 0;
        if (!::GetFileVersionInfoW(m_filePath.c_str(), 0, size, block.data()) ||
            !::VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", &table, &tableSize) || !table ||
            tableSize < sizeof(Translation)) {
            return -2;
        }
        size_t offset = static_cast<const BYTE*>(table) - block.data();
        m_block = std::move(block);
        m_translation = reinterpret_cast<const Translation*>(m_block.data() + offset);
    }
    wchar_t subBlock[128] = {};
    _snwprintf(subBlock, 127, L"\\StringFileInfo\\%04x%04x\\%s", m_translation->language, m_translation->codePage,
               m_keyName.c_str());
    void* text = nullptr;
    UINT length = 0;
    if (!::VerQueryValueW(m_block.data(), subBlock, &text, &length) || !text) return -3;
    const auto* chars = static_cast<const wchar_t*>(text);
    out.assign(chars, wcsnlen(chars, length));
    return 1;
}
