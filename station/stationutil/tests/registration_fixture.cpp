/*
 * Puts in place what the registration tests run against and reads back what the spooler holds
 * afterwards. A test suite first writes the configuration files and adds the EX driver, then
 * creates emulated printers behind their queues and runs a registration call. The lookups ask the
 * spooler afresh at each call and keep nothing between calls, so a test can compare a queue before
 * and after an operation.
 */
#include "station/stationutil/tests/registration_fixture.h"

#include "layers/platformemu/platformemu_control.h"
#include "layers/printer/kv470emu_control.h"
#include "platform/handles.h"
#include "common/tests/test_files.h"

#include <winspool.h>

namespace kvtest {

namespace {

// Both names go into the XML unescaped and through Narrow, which cuts each character to one byte,
// so they must be plain ASCII without markup characters. The two ids must agree with kRegVendor
// and kRegProduct, under which the printers are plugged.
std::string ModuleList(const std::wstring& standardDriver, const std::wstring& exDriver) {
    return R"(<?xml version="1.0" encoding="utf-8"?>
<ZULModules>
  <module><PrintModeFile name="PrintMode.xml" path="Data"/><AutoPrinterRegister name="Calloway.exe" path="Suite"/></module>
  <data><DriverJobOutputDir name="" path="Job"/><AutoPrinterRegisterCfg name="AutoPrinterRegister.cfg" path="Data"/>
        <AutoPrinterRegisterDat name="AutoPrinterRegister.dat" path="Data"/></data>
  <path><Suite directory01="*ProgramFiles(x86)*" directory02="Quintara" directory03="KV470"/>
        <Job directory01="*AllUserProfile*" directory02="Quintara" directory03="KV470" directory04="DriverJob"/>
        <Data directory01="*AllUserProfile*" directory02="Quintara" directory03="KV470"/></path>
  <definition><driver_name>)" + Narrow(standardDriver) + "</driver_name><driver_name_ex>" + Narrow(exDriver) +
           "</driver_name_ex><vendor_id>04B8</vendor_id><product_id>0ABC</product_id></definition>\n</ZULModules>\n";
}

// The ids chain together: media fw_id 1 gives drv_id 102, and its sys_id 2 selects the paper
// length 20000 instead of the default 50000. The registration test expects exactly these as paper
// type 102 and maximum length 2000000.
const char kPrintMode[] = R"(<?xml version="1.0"?>
<printmode>
  <definition>
    <media><media_def sys_id="2" drv_id="102" htm_id="12" fw_id="1"/></media>
    <quality><quality_def sys_id="1" drv_id="201" htm_id="21" fw_id="5"/></quality>
    <buzzer><buzzer_def fw_id="0" sys_id="1"/><buzzer_def fw_id="1" sys_id="0"/></buzzer>
  </definition>
  <setting><paper_length default="50000" width_error_range="10"><paper media_sys_id="2" length="20000"/></paper_length></setting>
</printmode>
)";

}  // namespace

bool InstallRegistrationFiles(const std::wstring& standardDriver, const std::wstring& exDriver) {
    WriteTestFile(L"ProgramFiles\\Quintara\\KV470\\ZULModules.xml", ModuleList(standardDriver, exDriver));
    WriteTestFile(L"ProgramData\\Quintara\\KV470\\maintenance\\ZUL_PrinterIdInfo.dat", "[base]\r\nversion=2\r\ncount=0\r\n");
    WriteTestFile(L"ProgramData\\Quintara\\KV470\\PrintMode.xml", kPrintMode);
    // The queue goes, the driver stays.
    kv470emu::EmuQueue driver(exDriver + L" driver", kv470emu::EmuQueue::kDefaultLibrary, exDriver);
    // The result is taken before the temporary queue's destructor runs.
    return driver.Ok();
}

QueueFacts Facts(const std::wstring& name) {
    QueueFacts f;
    kv::platform::UniquePrinter printer;
    // A queue that cannot be opened is reported as not existing, with every string empty.
    if (!OpenPrinterW(const_cast<LPWSTR>(name.c_str()), printer.put(), nullptr)) return f;
    f.exists = true;
    DWORD needed = 0;
    // Called without a buffer only to learn the size in bytes.
    GetPrinterW(printer.get(), 2, nullptr, 0, &needed);
    std::vector<BYTE> buffer(needed);
    if (needed && GetPrinterW(printer.get(), 2, buffer.data(), needed, &needed)) {
        const auto* info = reinterpret_cast<PRINTER_INFO_2W*>(buffer.data());
        // The strings lie inside the buffer, so they are copied out; a null pointer must not reach
        // std::wstring.
        f.driver = info->pDriverName ? info->pDriverName : L"";
        f.port = info->pPortName ? info->pPortName : L"";
    }
    // The size passed is one wchar_t short (1198 of 1200 bytes), so the text stays terminated even
    // if the stored value is not. A missing value reads as an empty string.
    auto text = [&](const wchar_t* key, const wchar_t* value) {
        wchar_t out[600] = {};
        DWORD type = 0;
        GetPrinterDataExW(printer.get(), key, value, &type, reinterpret_cast<LPBYTE>(out), sizeof(out) - 2, &needed);
        return std::wstring(out);
    };
    f.linkId = text(L"PrinterDriverData", L"ZULDriverExLinkId");
    f.hardwareId = text(L"PnPData", L"HardwareID");
    f.manufacturer = text(L"PnPData", L"Manufacturer");
    return f;
}

std::vector<std::wstring> QueuesOf(const std::wstring& driver) {
    std::vector<std::wstring> names;
    DWORD needed = 0, returned = 0;
    std::vector<BYTE> buffer;
    // Other test programs add and remove queues meanwhile: a listing that finds the buffer short
    // (or a queue half gone) is asked again.
    bool listed = false;
    for (int attempt = 0; attempt < 20 && !listed; ++attempt) {
        needed = 0;
        EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, nullptr, 0, &needed, &returned);
        // The extra byte keeps the pointer valid when the spooler needs no space at all.
        buffer.assign(needed + 1, 0);
        listed = EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, buffer.data(), needed, &needed, &returned) != FALSE;
    }
    // Callers cannot tell a failed listing from a driver without queues: both give an empty list.
    if (!listed) return names;
    const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
    for (DWORD i = 0; i < returned; ++i)
        if (info[i].pDriverName && driver == info[i].pDriverName) names.push_back(info[i].pPrinterName);
    return names;
}

void DeleteQueue(const std::wstring& name) {
    HANDLE printer = nullptr;
    // Deleting needs administer rights, which a handle opened with default access may lack.
    PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
    if (!OpenPrinterW(const_cast<LPWSTR>(name.c_str()), &printer, &all)) return;
    DeletePrinter(printer);
    // DeletePrinter does not close the handle.
    ClosePrinter(printer);
}

RegPrinter::RegPrinter(const std::wstring& name, const std::wstring& driver, const char* serial, const char* usb,
                       bool plugged)
    : queue(std::make_unique<kv470emu::EmuQueue>(name, kv470emu::EmuQueue::kDefaultLibrary, driver)), usbId(usb) {
    KvEmuReset(queue->AnsiName().c_str());
    KvEmuResetMemory(queue->AnsiName().c_str());
    KvEmuClearFaults(queue->AnsiName().c_str());
    KvEmuSetIdentity(queue->AnsiName().c_str(), serial, usb);
    // An unplugged printer still has its queue and identity, so it can get an EX queue without
    // being counted as a new printer.
    if (plugged) KvPePlugPrinter(name.c_str(), kRegVendor, kRegProduct, std::wstring(usbId.begin(), usbId.end()).c_str());
}

}  // namespace kvtest
