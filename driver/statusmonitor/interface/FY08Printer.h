// CFY08Printer: the serial id of a printer, read on a worker thread: the "cd" answer of the
// printer (the short or long form), else the serial number its status reply carries (short
// form). One object serves one call.
#pragma once

#include "driver/statusmonitor/utilities/StmObject.h"
#include "driver/statusmonitor/utilities/StmString.h"

#include <windows.h>

#include <cstdint>
#include <vector>

class CFY08Printer : public CStmObject {
public:
    CFY08Printer() = default;
    ~CFY08Printer() override = default;
    CFY08Printer(const CFY08Printer&) = delete;
    CFY08Printer& operator=(const CFY08Printer&) = delete;

    // The serial length (10 or 18), or a negative code; the size becomes serial length + 1, or
    // 19 when the buffer is missing or under 19 bytes (-59).
    int32_t GetSerialID(const wchar_t* printerName, BYTE* buffer, DWORD* size, BYTE* kind);

    uint8_t m_byDataNumber = 0;

private:
    static unsigned __stdcall ThreadMain(void* self);
    void Run();

    std::vector<uint8_t> m_Reply;
    int32_t m_nError = 0;
    CStmString m_strPrinter;
    std::vector<uint8_t> m_Serial;
    uint8_t m_byKind = 255;
};
