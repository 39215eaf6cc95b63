// A printer queue of the test's Wine prefix whose printer data names the emulator library,
// with the library copied into the queue driver's directory: found and loaded exactly as a
// real queue's library.
#pragma once

#include <windows.h>

#include <string>

class TestPrinterQueue {
public:
    // Adds the queue "<base> <pid>"; libraryName goes into RYXAPIB6Name (empty: no value).
    explicit TestPrinterQueue(const std::wstring& base, const std::wstring& libraryName = L"KV470RYX.dll");
    ~TestPrinterQueue();
    bool Ok() const { return m_ok; }
    const std::wstring& Name() const { return m_name; }
    std::string AnsiName() const { return std::string(m_name.begin(), m_name.end()); }
    const std::wstring& Error() const { return m_error; }
    // Sets a printer data value (REG_SZ) of the queue.
    bool SetData(const wchar_t* value, const std::wstring& text);

private:
    std::wstring m_name;
    std::wstring m_error;
    bool m_ok = false;
};
