// A printer queue of the Wine prefix for an emulated KV470: the queue's driver is Wine's
// PostScript driver installed under a name of ours, its port FILE:, its datatype RAW, and its
// printer data (RYXAPIB6Name) names the emulator library, which is copied into the driver's
// directory, so the queue's library is found and loaded exactly as a real queue's library.
// The queue is deleted when the object goes (the driver stays: other queues may use it).
#pragma once

#include <windows.h>

#include <string>

namespace kv470emu {

class EmuQueue {
public:
    static constexpr const wchar_t* kDefaultLibrary = L"KV470RYX.dll";
    static constexpr const wchar_t* kDefaultDriver = L"KV470 Test Driver";

    // "<base> <process id>": a queue name no other process of the prefix uses.
    static std::wstring UniqueName(const std::wstring& base);

    // Adds the queue `name` (an existing queue of that name is taken over). libraryName goes
    // into RYXAPIB6Name (empty: no value). The library is copied from libraryFolder (empty: the
    // folder of this program). Check Ok(); Error() says what failed.
    explicit EmuQueue(const std::wstring& name, const std::wstring& libraryName = kDefaultLibrary,
                      const std::wstring& driverName = kDefaultDriver, const std::wstring& libraryFolder = L"");
    ~EmuQueue();
    EmuQueue(const EmuQueue&) = delete;
    EmuQueue& operator=(const EmuQueue&) = delete;

    bool Ok() const { return m_ok; }
    const std::wstring& Name() const { return m_name; }
    // The name as the emulator's control functions take it (queue names here are ASCII).
    std::string AnsiName() const { return std::string(m_name.begin(), m_name.end()); }
    const std::wstring& Error() const { return m_error; }
    const std::wstring& DriverName() const { return m_driver; }
    // The driver directory of this architecture (where the library was copied).
    const std::wstring& DriverDirectory() const { return m_driverDirectory; }

    // Sets a printer data value (REG_SZ) of the queue.
    bool SetData(const wchar_t* value, const std::wstring& text);
    // Deletes the queue now; true when it is gone (also when it was never added).
    bool Remove();

private:
    bool AddDriver();
    bool CopyLibrary(const std::wstring& folder);

    std::wstring m_name;
    std::wstring m_driver;
    std::wstring m_driverDirectory;
    std::wstring m_error;
    bool m_added = false;
    bool m_ok = false;
};

}  // namespace kv470emu
