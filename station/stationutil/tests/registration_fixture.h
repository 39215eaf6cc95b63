// Fixtures of the tests that register emulated printers behind queues of the Wine prefix (the
// registration units' tests and the registration programs'): the installed module list and
// print-mode file under the test folder, emulated printers of the model, and what a queue holds.
#pragma once

#include "layers/printer/emu_queue.h"

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

namespace kvtest {

// The USB ids of the model in the module list below.
constexpr WORD kRegVendor = 0x04B8, kRegProduct = 0x0ABC;

inline std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

// Writes the module list (naming the two drivers and the automatic printer register Calloway.exe
// with its settings and message files in the program-data folder), an empty printer-id file and the print-mode
// file (media 1 of the printer is the driver's 102, at most 200 m long) under the test folder,
// and adds the EX driver (Wine's PostScript driver under that name); false when it could not.
bool InstallRegistrationFiles(const std::wstring& standardDriver, const std::wstring& exDriver);

struct QueueFacts {
    bool exists = false;
    std::wstring driver, port, linkId, hardwareId, manufacturer;
};
QueueFacts Facts(const std::wstring& name);
// The local queues of one driver.
std::vector<std::wstring> QueuesOf(const std::wstring& driver);
void DeleteQueue(const std::wstring& name);

// One emulated printer of the model: its standard queue (of that driver), identity and, when
// plugged, its USB device.
struct RegPrinter {
    RegPrinter(const std::wstring& name, const std::wstring& driver, const char* serial, const char* usb,
               bool plugged = true);
    std::wstring Name() const { return queue->Name(); }
    std::string Ansi() const { return queue->AnsiName(); }
    std::unique_ptr<kv470emu::EmuQueue> queue;
    std::string usbId;
};

}  // namespace kvtest
