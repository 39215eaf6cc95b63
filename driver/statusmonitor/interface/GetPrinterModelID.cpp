#include "driver/statusmonitor/interface/GetPrinterModelID.h"

#include "driver/statusmonitor/interface/ReplyFields.h"
#include "driver/statusmonitor/utilities/StmTrace.h"
#include "platform/handles.h"

#include <cstring>
#include <cwchar>

namespace {

// A GlobalAlloc block (zeroed) one byte longer than the bytes, holding them.
BYTE* NewReplyBlock(const uint8_t* bytes, size_t length) {
    auto* block = static_cast<BYTE*>(GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, length + 1));
    if (block != nullptr && length != 0) std::memcpy(block, bytes, length);
    return block;
}

}  // namespace

int32_t CGetPrinterModelID::GetDeviceID(const wchar_t* printerName, char* buffer, uint32_t* size) {
    HMODULE module = nullptr;
    const int32_t started = StartProc(printerName, &module, nullptr);
    if (started < 0) {
        const kv::platform::UniqueModule loaded(module);  // a start that failed after the load: the library goes
        return started;
    }
    std::string name;
    int32_t answer = kGpsNoMemory;
    if (AnsiName(printerName, name)) answer = Guarded([&] { return m_pRyxGetDeviceID(1, name.c_str(), buffer, size); });
    EndProc(module, 0);
    return answer;
}

int32_t CGetPrinterModelID::GetModelID(const wchar_t* printerName, wchar_t* buffer, uint32_t* chars) {
    if (printerName == nullptr || *printerName == 0) return kGpsNoPrinterName;
    if (chars == nullptr || (*chars != 0 && buffer == nullptr)) return kGpsNoReplyAddress;
    HMODULE module = nullptr;
    const int32_t started = StartProc(printerName, &module, nullptr);
    if (started < 0) {
        const kv::platform::UniqueModule loaded(module);  // a start that failed after the load: the library goes
        return started;
    }
    const int32_t result = [&]() -> int32_t {
        std::string name;
        if (!AnsiName(printerName, name)) return kGpsNoMemory;
        if (m_pRyxGetLocal != nullptr && Guarded([&] { return m_pRyxGetLocal(name.c_str()); }) != 0)
            return kD4NoCommandChannel;
        std::string deviceId;
        const int32_t answer = ReadDeviceId(name.c_str(), deviceId);
        if (answer < 0) return answer;
        const CStmString model(DeviceIdModel(deviceId.data(), deviceId.size()).c_str());
        if (model.IsEmpty()) return 0;
        const uint32_t needed = static_cast<uint32_t>(model.GetLength()) + 1;
        if (*chars < needed) {
            *chars = needed;
            return kD4SmallBuffer;
        }
        std::wmemcpy(buffer, model.c_str(), needed);
        return static_cast<int32_t>(model.GetLength());
    }();
    EndProc(module, 0);
    return result;
}

int32_t CGetPrinterModelID::SelectD4CommandChannel(const wchar_t* printerName) {
    std::string name;
    if (!AnsiName(printerName, name)) return kGpsNoMemory;
    uint32_t size = 0;
    int32_t answer = Guarded([&] { return m_pRyxGetAvailableChannel(1, name.c_str(), nullptr, &size); });
    if (answer != kGpsBufferSize) return answer;
    std::vector<uint8_t> list(static_cast<size_t>(size) + 1, 0);
    uint32_t room = size;
    answer = Guarded([&] { return m_pRyxGetAvailableChannel(1, name.c_str(), list.data(), &room); });
    if (answer <= 0) return answer;
    size_t rows = size / 8;
    if (static_cast<size_t>(answer) < rows) rows = static_cast<size_t>(answer);
    auto rowAt = [&](size_t i, uint32_t& number, uint16_t& mode) {
        std::memcpy(&number, &list[i * 8], 4);
        std::memcpy(&mode, &list[i * 8 + 4], 2);
    };
    // The network pass: the first channel 4 with bits 1, 2 and 0x8000, probed with "st".
    for (size_t i = 0; i < rows; ++i) {
        uint32_t number;
        uint16_t mode;
        rowAt(i, number, mode);
        if (number != 4 || (mode & 0x8003) != 0x8003) continue;
        const int32_t handle = Guarded([&] { return m_pRyxOpenChannel(1, name.c_str(), 4); });
        if (handle > 0) {
            static const uint8_t kProbe[] = {'s', 't', 0x01, 0x00, 0x01};
            BYTE* probe = nullptr;
            uint32_t probeLength = 0;
            if (SendNetwork(handle, kProbe, sizeof(kProbe)) > 0 && RecvNetwork(handle, &probe, &probeLength) > 0) {
                GlobalFree(probe);
                m_dwChannel = number;
                m_wChannelMode = mode;
                return handle;
            }
            if (probe != nullptr) GlobalFree(probe);
        }
        if (handle != 0) Guarded([&] { return m_pRyxCloseChannel(static_cast<uint32_t>(handle)); });
        break;  // only the first such entry is tried
    }
    // The local pass: channel 0x10000005 with bits 1 and 2, not 0x8000.
    for (size_t i = 0; i < rows; ++i) {
        uint32_t number;
        uint16_t mode;
        rowAt(i, number, mode);
        if (number != 0x10000005 || (mode & 0x8003) != 0x0003) continue;
        m_dwChannel = number;
        m_wChannelMode = mode;
        return Guarded([&] { return m_pRyxOpenChannel(1, name.c_str(), number); });
    }
    return kD4NoCommandChannel;
}

int32_t CGetPrinterModelID::Send(int32_t channel, const uint8_t* command, uint32_t length) {
    if (command == nullptr) return 0;
    const int32_t answer = Guarded([&] { return m_pRyxSend(static_cast<uint32_t>(channel), command, length); });
    if (answer > 0) {
        CStmTrace trace(L"CGetPrinterModelID::Send");
        TraceHexDump(trace, command, static_cast<int>(length), L"*** SEND ***\n");
    }
    return answer;
}

int32_t CGetPrinterModelID::Recv(int32_t channel, BYTE** reply, uint32_t* replyLength) {
    *reply = nullptr;
    *replyLength = 0;
    uint32_t size = 0;
    int32_t answer =
        Guarded([&] { return m_pRyxReceive(static_cast<uint32_t>(channel), nullptr, &size, kD4LocalReceiveMs); });
    if (answer != kGpsBufferSize) return answer;
    auto* block = static_cast<BYTE*>(GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, static_cast<SIZE_T>(size) + 1));
    if (block == nullptr) return kGpsNoMemory;
    uint32_t room = size;
    answer = Guarded([&] { return m_pRyxReceive(static_cast<uint32_t>(channel), block, &room, kD4LocalReceiveMs); });
    if (answer > static_cast<int32_t>(size)) answer = static_cast<int32_t>(size);  // never past the block
    *reply = block;
    *replyLength = answer > 0 ? static_cast<uint32_t>(answer) : 0;
    return answer;
}

int32_t CGetPrinterModelID::SendNetwork(int32_t channel, const uint8_t* command, uint32_t length) {
    const std::vector<uint8_t> packet = BuildD4CommandPacket(command, length);
    if (packet.empty()) return 0;
    CStmTrace trace(L"CGetPrinterModelID::SendNetwork");
    TraceHexDump(trace, packet.data(), static_cast<int>(packet.size()), L"*** SEND(packet) ***\n");
    TraceHexDump(trace, command, static_cast<int>(length), L"*** SEND(command) ***\n");
    return Guarded([&] {
        return m_pRyxSend(static_cast<uint32_t>(channel), packet.data(), static_cast<uint32_t>(packet.size()));
    });
}

int32_t CGetPrinterModelID::RecvNetwork(int32_t channel, BYTE** reply, uint32_t* replyLength) {
    *reply = nullptr;
    *replyLength = 0;
    uint32_t size = 0;
    int32_t answer =
        Guarded([&] { return m_pRyxReceive(static_cast<uint32_t>(channel), nullptr, &size, kD4NetworkReceiveMs); });
    if (answer != kGpsBufferSize) return answer;
    std::vector<uint8_t> packet(static_cast<size_t>(size) + 1, 0);
    uint32_t room = size;
    answer = Guarded([&] { return m_pRyxReceive(static_cast<uint32_t>(channel), packet.data(), &room, kD4NetworkReceiveMs); });
    if (answer <= 0) return answer;
    const size_t got = static_cast<size_t>(answer) < size ? static_cast<size_t>(answer) : size;
    std::vector<uint8_t> bytes;
    if (!D4AnswerOfResponse(packet.data(), got, bytes)) return 0;
    BYTE* block = NewReplyBlock(bytes.data(), bytes.size());
    if (block == nullptr) return kGpsNoMemory;
    *reply = block;
    *replyLength = static_cast<uint32_t>(bytes.size());
    return static_cast<int32_t>(bytes.size());
}

int32_t CGetPrinterModelID::SendRecv(const wchar_t* printerName, const uint8_t* command, uint32_t length, BYTE** reply,
                                     uint32_t* replyLength) {
    CStmTrace trace(L"CGetPrinterModelID::SendRecv");
    if (printerName == nullptr || *printerName == 0) return kGpsNoPrinterName;
    if (command == nullptr || length == 0 || reply == nullptr || replyLength == nullptr) return kGpsNoReplyAddress;
    HMODULE module = nullptr;
    const int32_t started = StartProc(printerName, &module, nullptr);
    if (started < 0) {
        const kv::platform::UniqueModule loaded(module);  // a start that failed after the load: the library goes
        return started;
    }
    const int32_t handle = SelectD4CommandChannel(printerName);
    if (handle <= 0) {
        EndProc(module, 0);
        return handle;
    }
    int32_t result = 0;
    if (m_dwChannel == 4) {
        for (int attempt = 0; attempt < kD4NetworkAttempts; ++attempt) {
            result = SendNetwork(handle, command, length);
            if (result <= 0) {
                trace.Trace(L"Error : SendNetwork() : %d\n", result);
            } else {
                BYTE* block = nullptr;
                uint32_t got = 0;
                result = RecvNetwork(handle, &block, &got);
                if (result > 0) {
                    *reply = block;
                    *replyLength = got;
                    break;
                }
                if (block != nullptr) GlobalFree(block);
                trace.Trace(L"Error : RecvNetwork() : %d\n", result);
            }
            if (attempt + 1 < kD4NetworkAttempts) Sleep(kD4NetworkPauseMs);
        }
    } else {
        result = Send(handle, command, length);
        if (result > 0) {
            BYTE* block = nullptr;
            uint32_t got = 0;
            result = Recv(handle, &block, &got);
            if (result > 0) {
                *reply = block;
                *replyLength = got;
            } else if (block != nullptr) {
                GlobalFree(block);
            }
        }
    }
    EndProc(module, handle);
    return result;
}
