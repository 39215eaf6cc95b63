// CGoNordaUrl: one request to the maker's URL-service module (named by the printer driver's
// data file, "GoNordaModuleI32" else "GoNordaModuleI", loaded from the data file's folder and
// freed after the request) for the web address of one category for one printer.
#pragma once

#include "driver/statusmonitor/utilities/StmString.h"
#include "platform/handles.h"

#include <windows.h>

// The URL service's functions, looked up by name.
using PFN_VQ_GetURL2W = int(WINAPI*)(BYTE category, const wchar_t* printer, const wchar_t* additional, wchar_t** url);
using PFN_VQ_GetURLW = int(WINAPI*)(BYTE category, const wchar_t* model, const wchar_t* additional, wchar_t** url);
using PFN_VQ_freeW = void(WINAPI*)(wchar_t* url);

class CGoNordaUrl {
public:
    explicit CGoNordaUrl(const wchar_t* printerName);
    virtual ~CGoNordaUrl();
    CGoNordaUrl(const CGoNordaUrl&) = delete;
    CGoNordaUrl& operator=(const CGoNordaUrl&) = delete;

    const CStmString& GetModelName() const { return m_strModel; }
    // 0 copied, 2 buffer too small (nothing copied), 1 failure (buffer and size untouched). On 0
    // and 2 the size is the address's size in bytes with its terminator.
    int GetGoNordaUrl(wchar_t* buffer, const wchar_t* additional, DWORD category, DWORD* size);
    // 0 with the address and its size; 1 failure.
    int GetGoNordaUrl2(CStmString& url, const wchar_t* additional, DWORD category, DWORD* size);

    // 1 found (model name, driver data file read), 0 not found.
    int ReadModelName();
    // The module's full path: the data file's folder and the module's bare file name.
    bool GetModuleName(CStmString& path);

private:
    bool ReadDriverData(CStmString& dataFile, CStmString& driverName);
    // Steps 1-4 of a request: the address in the URL copy; false on failure.
    bool Fetch(const wchar_t* additional, DWORD category);

    CStmString m_strPrinter;
    CStmString m_strModel;
    CStmString m_strDataFile;
    kv::platform::UniqueGlobal m_hUrl;  // the last address, UTF-16 with its terminator (fixed block)
    size_t m_urlChars = 0;
};
