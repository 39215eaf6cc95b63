// Stand-in of the status module (Tellvane.dll / Tellvane32.dll) with the calls the driver makes:
// the status queries, the device id and the D4 pass-through commands. Replies come from the
// emulated printer through the bidirectional library beside the module. The module's other
// exports come with the status monitor itself.
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "layers/companions/common/EmuStatus.h"

namespace {

// A reply of the module: the size in front of the bytes, freed by PrReleasePrinterStatus.
int NewReply(const std::wstring& printer, BYTE** reply, BYTE* genuine) {
    if (!reply) return -1;
    *reply = nullptr;
    if (genuine) *genuine = 0;
    std::vector<std::uint8_t> bytes;
    if (!kv::companions::QueryPrinterStatus(printer, bytes) || bytes.empty()) return 0;
    auto* block = static_cast<BYTE*>(HeapAlloc(GetProcessHeap(), 0, bytes.size()));
    if (!block) return -1;
    std::memcpy(block, bytes.data(), bytes.size());
    *reply = block;
    if (genuine) *genuine = 2;  // the genuine-cartridge check flags no cartridge
    return static_cast<int>(bytes.size());
}

}  // namespace

extern "C" int WINAPI PrGetPrinterStatus3(const wchar_t* printer, BYTE** reply, BYTE* genuine, HANDLE /*handle*/) {
    if (!printer || !*printer) return -1;
    return NewReply(printer, reply, genuine);
}

extern "C" int WINAPI PrGetPrinterStatus2(const wchar_t* printer, BYTE** reply, BYTE* genuine) {
    if (!printer || !*printer) return -1;
    return NewReply(printer, reply, genuine);
}

extern "C" void WINAPI PrReleasePrinterStatus(BYTE* reply) {
    if (reply) HeapFree(GetProcessHeap(), 0, reply);
}

// The older form: an ANSI printer name and a global-memory reply that the caller frees.
extern "C" int WINAPI PrGetPrinterStatus(const char* printer, HGLOBAL* reply) {
    if (!printer || !*printer || !reply) return -1;
    *reply = nullptr;
    const int n = MultiByteToWideChar(CP_ACP, 0, printer, -1, nullptr, 0);
    if (n <= 0) return -1;
    std::wstring wide(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_ACP, 0, printer, -1, wide.data(), n);
    wide.resize(static_cast<size_t>(n - 1));
    std::vector<std::uint8_t> bytes;
    if (!kv::companions::QueryPrinterStatus(wide, bytes) || bytes.empty()) return 0;
    HGLOBAL block = GlobalAlloc(GMEM_FIXED, bytes.size());
    if (!block) return -1;
    std::memcpy(block, bytes.data(), bytes.size());
    *reply = block;
    return static_cast<int>(bytes.size());
}

// A D4 command's reply ("@BDC PS" 0D 0A and the reply text), freed by PrD4ReplyFree; 0 on success.
extern "C" int WINAPI PrSendReceiveD4Command(const wchar_t* printer, const BYTE* command, DWORD length, BYTE** reply,
                                             DWORD* replySize) {
    if (!printer || !*printer || !command || length == 0 || !reply || !replySize) return -1;
    *reply = nullptr;
    *replySize = 0;
    std::vector<std::uint8_t> bytes;
    if (!kv::companions::ExchangeD4(printer, command, length, bytes) || bytes.empty()) return -1;
    auto* block = static_cast<BYTE*>(HeapAlloc(GetProcessHeap(), 0, bytes.size()));
    if (!block) return -1;
    std::memcpy(block, bytes.data(), bytes.size());
    *reply = block;
    *replySize = static_cast<DWORD>(bytes.size());
    return 0;
}

extern "C" void WINAPI PrD4ReplyFree(BYTE* reply) {
    if (reply) HeapFree(GetProcessHeap(), 0, reply);
}

// The printer's IEEE 1284 device id (ANSI, with its terminator): a null buffer asks its size in
// bytes; non-zero on success.
extern "C" BOOL WINAPI PrGetDeviceID(const wchar_t* printer, char* buffer, DWORD* size) {
    if (!printer || !*printer || !size) return FALSE;
    const std::uint8_t command[] = {'d', 'i', 0x01, 0x00, 0x01};
    std::vector<std::uint8_t> bytes;
    if (!kv::companions::ExchangeD4(printer, command, sizeof command, bytes)) return FALSE;
    static const char kHeader[] = "@BDC ID\r\n";
    std::string id(bytes.begin(), bytes.end());
    if (id.rfind(kHeader, 0) != 0) return FALSE;
    id = id.substr(sizeof kHeader - 1);
    while (!id.empty() && (id.back() == '\f' || id.back() == '\0')) id.pop_back();
    const DWORD needed = static_cast<DWORD>(id.size() + 1);
    if (!buffer) {
        *size = needed;
        return TRUE;
    }
    if (*size < needed) {
        *size = needed;
        return FALSE;
    }
    std::memcpy(buffer, id.c_str(), needed);
    *size = needed;
    return TRUE;
}

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) DisableThreadLibraryCalls(instance);
    return TRUE;
}
