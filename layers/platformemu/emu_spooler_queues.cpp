// The queue operations Wine's spooler lacks, in the emulated spooler: level-3 security
// descriptors kept per queue, and renaming a queue (made anew under the new name, with its
// settings, printer data and descriptor, while the callers' open handles follow it).
#include "layers/platformemu/emu_spooler_state.h"

#include "layers/printer/kv470emu_control.h"

#include "platform/handles.h"

#include <sddl.h>

#include <cstring>
#include <map>

namespace kvpe {

namespace {

// Descriptors set through level 3, by queue name (lower case), self-relative; per process.
std::map<std::wstring, std::vector<BYTE>>& Descriptors()
{
    static auto* map = new std::map<std::wstring, std::vector<BYTE>>();
    return *map;
}

std::wstring Key(const std::wstring& name)
{
    std::wstring key = name;
    CharLowerBuffW(&key[0], static_cast<DWORD>(key.size()));
    return key;
}

// A queue's descriptor as a fresh queue has it: administrators and the system own and manage
// it, everyone prints.
std::vector<BYTE> DefaultDescriptor()
{
    PSECURITY_DESCRIPTOR made = nullptr;
    ULONG length = 0;
    std::vector<BYTE> out;
    if (ConvertStringSecurityDescriptorToSecurityDescriptorW(
            L"O:BAG:SYD:(A;;0x000F000C;;;BA)(A;;0x000F000C;;;SY)(A;;0x00020008;;;WD)", SDDL_REVISION_1, &made, &length)) {
        const kv::platform::UniqueLocal owned(made);
        out.assign(static_cast<BYTE*>(made), static_cast<BYTE*>(made) + length);
    }
    return out;
}

std::vector<BYTE> DescriptorOf(const std::wstring& printer)
{
    std::lock_guard<std::mutex> lock(g_lock);
    const auto found = Descriptors().find(Key(printer));
    if (found != Descriptors().end()) return found->second;
    return DefaultDescriptor();
}

}  // namespace

BOOL GetLevel3(HANDLE printer, LPBYTE buffer, DWORD size, LPDWORD needed)
{
    OpenHandle h;
    if (!FindHandle(printer, h)) return Fail(ERROR_INVALID_HANDLE);
    const std::vector<BYTE> descriptor = DescriptorOf(h.printer);
    if (descriptor.empty()) return Fail(ERROR_NOT_ENOUGH_MEMORY);
    const DWORD total = static_cast<DWORD>(sizeof(PRINTER_INFO_3) + descriptor.size());
    if (needed) *needed = total;
    if (buffer == nullptr || size < total) return Fail(ERROR_INSUFFICIENT_BUFFER);
    std::memcpy(buffer + sizeof(PRINTER_INFO_3), descriptor.data(), descriptor.size());
    reinterpret_cast<PRINTER_INFO_3*>(buffer)->pSecurityDescriptor = buffer + sizeof(PRINTER_INFO_3);
    return TRUE;
}

BOOL SetLevel3(HANDLE printer, LPBYTE buffer)
{
    OpenHandle h;
    if (!FindHandle(printer, h)) return Fail(ERROR_INVALID_HANDLE);
    if (buffer == nullptr) return Fail(ERROR_INVALID_PARAMETER);
    PSECURITY_DESCRIPTOR descriptor = reinterpret_cast<PRINTER_INFO_3*>(buffer)->pSecurityDescriptor;
    if (descriptor == nullptr || !IsValidSecurityDescriptor(descriptor)) return Fail(ERROR_INVALID_SECURITY_DESCR);
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    if (!GetSecurityDescriptorControl(descriptor, &control, &revision)) return FALSE;
    std::vector<BYTE> stored;
    if (control & SE_SELF_RELATIVE) {
        const DWORD length = GetSecurityDescriptorLength(descriptor);
        stored.assign(static_cast<BYTE*>(descriptor), static_cast<BYTE*>(descriptor) + length);
    } else {
        DWORD length = 0;
        MakeSelfRelativeSD(descriptor, nullptr, &length);
        stored.assign(length, 0);
        if (length == 0 || !MakeSelfRelativeSD(descriptor, stored.data(), &length)) return FALSE;
    }
    std::lock_guard<std::mutex> lock(g_lock);
    Descriptors()[Key(h.printer)] = std::move(stored);
    return TRUE;
}

bool QueueExists(const WCHAR* name)
{
    kv::platform::UniquePrinter probe;
    return ::OpenPrinterW(const_cast<LPWSTR>(name), probe.put(), nullptr) != FALSE;
}

// Copies the values of one printer-data key from one queue to another.
void CopyPrinterData(HANDLE from, HANDLE to, const WCHAR* key)
{
    DWORD needed = 0, count = 0;
    ::EnumPrinterDataExW(from, key, nullptr, 0, &needed, &count);
    if (needed == 0) return;
    std::vector<BYTE> values(needed);
    if (::EnumPrinterDataExW(from, key, values.data(), needed, &needed, &count) != ERROR_SUCCESS) return;
    const auto* value = reinterpret_cast<const PRINTER_ENUM_VALUESW*>(values.data());
    for (DWORD i = 0; i < count; ++i)
        ::SetPrinterDataExW(to, key, value[i].pValueName, value[i].dwType, value[i].pData, value[i].cbData);
}

// Whether a system handle is open on the queue being renamed (the system's handle may report
// either name by then).
bool OpenOn(HANDLE printer, const std::wstring& oldName, const WCHAR* newName)
{
    DWORD needed = 0;
    ::GetPrinterW(printer, 2, nullptr, 0, &needed);
    if (needed == 0) return false;
    std::vector<BYTE> buffer(needed);
    if (!::GetPrinterW(printer, 2, buffer.data(), needed, &needed)) return false;
    const WCHAR* name = reinterpret_cast<PRINTER_INFO_2W*>(buffer.data())->pPrinterName;
    return SameName(oldName, name) || (name != nullptr && lstrcmpiW(name, newName) == 0);
}

// The plugged USB device of a queue follows its new name.
void MovePluggedDevice(const WCHAR* oldName, const WCHAR* newName)
{
    SharedAccess access;
    SharedState* s = access.state();
    if (s == nullptr) return;
    for (DWORD i = 0; i < s->deviceCount && i < kMaxDevices; ++i) {
        if (lstrcmpiW(s->devices[i].printerName, oldName) == 0) CopyText(s->devices[i].printerName, newName);
    }
}

// The spooler keeps the queue under its old name: the renamed queue is made anew, with the old
// one's settings, printer data and descriptor, and the old one deleted.
BOOL RenameQueue(HANDLE printer, const std::wstring& oldName, const WCHAR* newName)
{
    printer = Real(printer);
    DWORD needed = 0;
    ::GetPrinterW(printer, 2, nullptr, 0, &needed);
    if (needed == 0) return FALSE;
    std::vector<BYTE> buffer(needed);
    if (!::GetPrinterW(printer, 2, buffer.data(), needed, &needed)) return FALSE;
    PRINTER_INFO_2W info = *reinterpret_cast<PRINTER_INFO_2W*>(buffer.data());
    info.pPrinterName = const_cast<LPWSTR>(newName);
    info.pServerName = nullptr;
    info.pShareName = nullptr;
    info.pSecurityDescriptor = nullptr;
    info.pDevMode = nullptr;
    info.Status = 0;
    info.cJobs = 0;
    kv::platform::UniquePrinter renamed(::AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info)));
    if (!renamed) return FALSE;
    for (const WCHAR* key : {L"PrinterDriverData", L"PnPData"}) CopyPrinterData(printer, renamed.get(), key);
    {
        std::lock_guard<std::mutex> lock(g_lock);
        auto found = Descriptors().find(Key(oldName));
        if (found != Descriptors().end()) {
            Descriptors()[Key(newName)] = found->second;
            Descriptors().erase(Key(oldName));
        }
    }
    renamed.reset();
    {
        // Open handles follow the queue: each is served by a handle on the new name from now
        // on, and its handle on the old queue is closed (the spooler keeps a deleted queue
        // while a handle is open on it, and its name would stay taken).
        std::lock_guard<std::mutex> lock(g_lock);
        for (auto& entry : Handles()) {
            if (!SameName(entry.second.printer, oldName.c_str())) continue;
            entry.second.printer = newName;
            // Only a handle still open on the old queue follows (an entry of a handle closed
            // past this form may name a value the system gave to another open since).
            const HANDLE current = entry.second.real != nullptr ? entry.second.real : entry.first;
            if (entry.second.real == nullptr && !OpenOn(current, oldName, newName)) continue;
            PRINTER_DEFAULTSW defaults{nullptr, nullptr, entry.second.access};
            const HANDLE moved = OpenUnheldLocked(const_cast<LPWSTR>(newName), entry.second.access ? &defaults : nullptr);
            if (moved == nullptr) continue;  // it stays on the old queue
            Handles().erase(moved);  // an entry of a handle closed past this form, if any
            const HANDLE before = entry.second.real != nullptr ? entry.second.real : entry.first;
            entry.second.real = moved;
            // The table holds the callers' values raw (a caller closes its own through
            // EmuClosePrinter); the handle that served this one until now is closed on its behalf.
            ::ClosePrinter(before);
        }
    }
    kv::platform::UniquePrinter old;
    PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
    if (::OpenPrinterW(const_cast<LPWSTR>(oldName.c_str()), old.put(), &all)) ::DeletePrinter(old.get());
    // The emulated printer behind the queue, and its USB device, go with it.
    KvEmuMovePrinter(Narrow(oldName).c_str(), Narrow(newName).c_str());
    MovePluggedDevice(oldName.c_str(), newName);
    return TRUE;
}

}  // namespace kvpe
