/*
 * Sends a command to a printer queue through KV470RYX.dll and collects the reply.
 * QueryPrinterStatus supplies a fixed command to ExchangeD4, which loads the library from
 * OwnFolder, converts the queue name with AnsiName, then opens a channel, sends, receives and
 * closes. No state is kept between calls: each exchange looks up the library and its functions
 * anew.
 */
#include "layers/companions/common/EmuStatus.h"

#include "platform/handles.h"

namespace kv::companions {

namespace {
using OpenFn = int32_t(WINAPI*)(uint32_t, const char*, uint32_t);
using CloseFn = int32_t(WINAPI*)(uint32_t);
using SendFn = int32_t(WINAPI*)(uint32_t, const void*, uint32_t);
using ReceiveFn = int32_t(WINAPI*)(uint32_t, void*, uint32_t*, uint32_t);

constexpr uint32_t kChannelD4 = 0x10000005;
constexpr int32_t kBufferSize = -4;

HMODULE ThisModule() {
    HMODULE module = nullptr;
    // Looks the module up by an address inside it, so a DLL gets its own handle and not that of
    // the program. The reference count is unchanged, so the handle must not be freed.
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&ThisModule), &module);
    return module;
}
}  // namespace

std::wstring OwnFolder() {
    wchar_t path[MAX_PATH] = {};
    const DWORD n = GetModuleFileNameW(ThisModule(), path, MAX_PATH);
    // A result equal to MAX_PATH means the path was cut off, so it is treated as a failure.
    if (n == 0 || n >= MAX_PATH) return std::wstring();
    std::wstring p(path, n);
    return p.substr(0, p.find_last_of(L'\\') + 1);
}

std::string AnsiName(const std::wstring& text) {
    // The length -1 makes the count include the terminating null: "abc" gives 4 in a single-byte
    // code page, and the resize below cuts it to 3.
    const int n = WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    if (n <= 0) return std::string();
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, out.data(), n, nullptr, nullptr);
    out.resize(static_cast<size_t>(n - 1));
    return out;
}

bool ExchangeD4(const std::wstring& printer, const std::uint8_t* command, std::size_t commandSize,
                std::vector<std::uint8_t>& reply) {
    reply.clear();
    platform::UniqueModule library(LoadLibraryW((OwnFolder() + L"KV470RYX.dll").c_str()));
    if (!library) return false;
    auto open = reinterpret_cast<OpenFn>(GetProcAddress(library.get(), "RyxOpenChannel"));
    auto close = reinterpret_cast<CloseFn>(GetProcAddress(library.get(), "RyxCloseChannel"));
    auto send = reinterpret_cast<SendFn>(GetProcAddress(library.get(), "RyxSend"));
    auto receive = reinterpret_cast<ReceiveFn>(GetProcAddress(library.get(), "RyxReceive"));
    if (!open || !close || !send || !receive) return false;
    const std::string name = AnsiName(printer);
    const int32_t channel = open(1, name.c_str(), kChannelD4);
    if (channel < 0) return false;
    const auto size = static_cast<uint32_t>(commandSize);
    // A partial send counts as failure; the result has to equal the full command size.
    bool ok = send(static_cast<uint32_t>(channel), command, size) == static_cast<int32_t>(size);
    uint32_t needed = 0;
    if (ok) {
        // The first receive has no buffer and only asks for the length. kBufferSize is an accepted
        // result here, as long as a length came back.
        const int32_t query = receive(static_cast<uint32_t>(channel), nullptr, &needed, 2000);
        ok = (query == kBufferSize || query >= 0) && needed > 0;
    }
    if (ok) {
        reply.resize(needed);
        const int32_t got = receive(static_cast<uint32_t>(channel), reply.data(), &needed, 2000);
        ok = got > 0;
        // Cuts the buffer to the bytes that really arrived, or empties it on failure.
        reply.resize(ok ? static_cast<size_t>(got) : 0);
    }
    // Reached on success and failure alike once the channel is open, which is why the steps above
    // record `ok` and do not return early.
    close(static_cast<uint32_t>(channel));
    return ok;
}

bool QueryPrinterStatus(const std::wstring& printer, std::vector<std::uint8_t>& reply) {
    // The binary form with the fields the driver keeps besides machine control's.
    const uint8_t command[] = {'s', 't', 0x01, 0x00, 0x03};
    return ExchangeD4(printer, command, sizeof command, reply);
}

}  // namespace kv::companions
