// A file's version string from its version resource.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

class CVersionInfo {
public:
    // Stores the path; reads nothing yet.
    explicit CVersionInfo(const wchar_t* filePath);
    virtual ~CVersionInfo() = default;
    CVersionInfo(const CVersionInfo&) = delete;
    CVersionInfo& operator=(const CVersionInfo&) = delete;

    // 1 with the "FileVersion" text of the first translation; -1 the file does not exist; -2 no
    // readable version resource or no translation table (the next call tries again); -3 no
    // "FileVersion" for the first translation. The resource is read once and kept.
    int GetFileVersion(std::wstring& out);

private:
    struct Translation {
        WORD language;
        WORD codePage;
    };
    std::wstring m_filePath;
    std::wstring m_keyName = L"FileVersion";
    std::vector<BYTE> m_block;                 // empty until the first successful read
    const Translation* m_translation = nullptr;  // into m_block
};
