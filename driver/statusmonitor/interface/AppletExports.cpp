// The applet information of the printer: the applet data ("cd" 01 00 00) and the blocks of its
// expansion area ("cd" 02 00 and a block number), each answer read only within its bytes; and
// the printer usage record built from the applet data.
#include "driver/statusmonitor/interface/TellvaneApi.h"

#include "driver/statusmonitor/interface/AppletAnswers.h"
#include "driver/statusmonitor/interface/GetPrinterModelID.h"
#include "driver/statusmonitor/interface/StatusValues.h"
#include "driver/statusmonitor/interface/TellvaneExports.h"
#include "driver/statusmonitor/utilities/StmRegKey.h"
#include "driver/statusmonitor/utilities/StmTrace.h"
#include "platform/handles.h"

#include <cstring>
#include <vector>

namespace {

const uint8_t kAppletCommand[6] = {0x63, 0x64, 0x01, 0x00, 0x00, 0x00};

// An answer block of the printer, freed with GlobalFree.
struct Answer {
    BYTE* bytes = nullptr;
    uint32_t length = 0;
    ~Answer() { Reset(); }
    void Reset() {
        if (bytes != nullptr) GlobalFree(bytes);
        bytes = nullptr;
        length = 0;
    }
};

// One exchange on an open command channel: the network way up to three times, else locally.
int32_t SendRecv(CGetPrinterModelID& command, int32_t channel, const uint8_t* bytes, uint32_t count, Answer& answer) {
    answer.Reset();
    int32_t result = 0;
    if (command.Channel() == 4) {
        for (int attempt = 0; attempt < kD4NetworkAttempts; ++attempt) {
            result = command.SendNetwork(channel, bytes, count);
            if (result > 0) {
                result = command.RecvNetwork(channel, &answer.bytes, &answer.length);
                if (result > 0) break;
                answer.Reset();
            }
            if (attempt + 1 < kD4NetworkAttempts) Sleep(kD4NetworkPauseMs);
        }
        return result;
    }
    result = command.Send(channel, bytes, count);
    if (result <= 0) return result;
    return command.Recv(channel, &answer.bytes, &answer.length);
}

void BlockCommand(uint32_t block, uint8_t out[6]) {
    out[0] = 0x63;
    out[1] = 0x64;
    out[2] = 0x02;
    out[3] = 0x00;
    out[4] = static_cast<uint8_t>(block);
    out[5] = static_cast<uint8_t>(block >> 8);
}

// The started library and the open command channel of an expansion read.
struct ExpansionSession {
    CGetPrinterModelID command;
    HMODULE module = nullptr;  // StartProc's library: EndProc unloads it once started
    int32_t channel = 0;
    bool started = false;
    ~ExpansionSession() {
        if (started) {
            command.EndProc(module, channel > 0 ? channel : 0);
            return;
        }
        const kv::platform::UniqueModule loaded(module);  // a start that failed after the load
    }
    bool Start(const wchar_t* printer) {
        CStmTrace trace(L"ExpansionSession::Start");
        const int32_t s = command.StartProc(printer, &module, nullptr);
        if (s < 0) {
            trace.Trace(L"Error : StartProc() : %d\n", s);
            return false;
        }
        started = true;
        channel = command.SelectD4CommandChannel(printer);
        if (channel <= 0) {
            trace.Trace(L"Error : SelectD4CommandChannel() : %d\n", channel);
            return false;
        }
        return true;
    }
};

int GetAppletInfo(const wchar_t* printer, BYTE* buffer, uint32_t* size, uint32_t* dataId) {
    if (buffer == nullptr) {
        wchar_t key[MAX_PATH] = {};
        if (GetTargetPrnKey(printer, false, key, MAX_PATH) == 0) {
            CStmRegKey target(HKEY_CURRENT_USER, key, false, KEY_READ);
            const DWORD known = target.GetDWORD(L"AppletSize", 0);
            if (known != 0 && known > *size) {
                *size = known;  // answered without asking the printer
                return 0;
            }
        }
    }
    CGetPrinterModelID command;
    Answer answer;
    if (command.SendRecv(printer, kAppletCommand, sizeof(kAppletCommand), &answer.bytes, &answer.length) <= 0) {
        *size = 0;
        return 0;
    }
    if (IsParamError(answer.bytes, answer.length)) return 0;
    uint32_t id = 1;
    CheckVersion(answer.bytes, answer.length, &id, false);
    if (dataId != nullptr) *dataId = id;
    return id == 4 ? GetData(buffer, size, answer.bytes, answer.length, 13, 15)
                   : GetData(buffer, size, answer.bytes, answer.length, 14, 16);
}

int GetExpansionInfo(const wchar_t* printer, BYTE* buffer, uint32_t* size, uint32_t expansionId, uint32_t* dataId) {
    CStmTrace trace(L"GetExpansionInfo");
    const ExpansionArea area = ExpansionAreaOf(expansionId);
    ExpansionSession session;
    if (!session.Start(printer)) return 0;
    if (area.first == 0) {
        trace.Trace(L"dwIndex == APPINFO_EX_NOT_ACQUIRE \n");
        return 0;
    }
    uint8_t command[6];
    BlockCommand(0, command);
    Answer answer;
    if (SendRecv(session.command, session.channel, command, 6, answer) > 0) {
        if (IsParamError(answer.bytes, answer.length)) {
            *size = 0;
            return 0;
        }
        if (buffer == nullptr) {
            if (*size < area.Bytes()) *size = area.Bytes();
            return 0;
        }
    }
    uint32_t copied = 0;
    int result = 1;
    for (uint32_t block = area.first; block <= area.last; ++block) {
        BlockCommand(block, command);
        if (SendRecv(session.command, session.channel, command, 6, answer) <= 0 ||
            IsParamError(answer.bytes, answer.length)) {
            result = 0;
            break;
        }
        if (block == area.first && dataId != nullptr) CheckVersion(answer.bytes, answer.length, dataId, true);
        uint32_t room = *size > copied ? *size - copied : 0;
        if (!GetDataEx(buffer != nullptr ? buffer + copied : nullptr, &room, answer.bytes, answer.length)) {
            trace.Trace(L"Error GetDataEx() \n");
            result = 0;
            break;
        }
        copied += 128;
    }
    *size = copied;
    return result;
}

int GetExpansionInfoBlock(const wchar_t* printer, BYTE* buffer, uint32_t* size, uint32_t first, uint32_t count,
                          uint32_t* dataId) {
    CStmTrace trace(L"GetExpansionInfoBlock");
    ExpansionSession session;
    if (!session.Start(printer)) return 0;
    uint8_t command[6];
    BlockCommand(0, command);
    Answer answer;
    if (SendRecv(session.command, session.channel, command, 6, answer) > 0) {
        if (IsParamError(answer.bytes, answer.length)) {
            *size = 0;
            return 0;
        }
        uint32_t blocks = 0;
        if (ExpansionBlockCount(answer.bytes, answer.length, blocks)) {
            trace.Trace(L"*lpdwMaxBlocks=%d, wLow=%d, wHigh=%d\n", blocks, answer.bytes[15], answer.bytes[16]);
            if (blocks < first || blocks < count || blocks < first + count - 1) {
                *size = 0;
                return 0;
            }
        }
        if (buffer == nullptr) {
            const uint32_t needed = first == 0 || count == 0 ? 0 : count * 128;
            if (*size < needed) *size = needed;
            return 0;
        }
    }
    uint32_t copied = 0;
    for (uint32_t block = first; block < first + count; ++block) {
        BlockCommand(block, command);
        if (SendRecv(session.command, session.channel, command, 6, answer) <= 0 ||
            IsParamError(answer.bytes, answer.length)) {
            *size = 0;
            return 0;
        }
        if (block == first && dataId != nullptr) CheckVersion(answer.bytes, answer.length, dataId, true);
        uint32_t room = *size > copied ? *size - copied : 0;
        if (!GetDataEx(buffer + copied, &room, answer.bytes, answer.length)) return 0;
        copied += 128;
    }
    *size = copied;
    return 1;
}

uint32_t Unaligned32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v == 0xFFFFFFFFu ? 0 : v;
}

}  // namespace

int WINAPI PrGetAppletInfo(LPCWSTR printer, BYTE* applet, DWORD* appletSize, BYTE* expansion, DWORD* expansionSize,
                           DWORD expansionId, DWORD* dataId) {
    CStmTrace trace(L"PrGetAppletInfo");
    if (printer == nullptr || appletSize == nullptr || dataId == nullptr) return 0;
    if (expansionId != 0 && expansionSize == nullptr) return 0;
    CreatePrinterDependInfoManager(printer, nullptr);
    CGetPrinterModelID command;
    Answer answer;
    if (command.SendRecv(printer, kAppletCommand, sizeof(kAppletCommand), &answer.bytes, &answer.length) <= 0 ||
        IsParamError(answer.bytes, answer.length))
        return 0;
    uint32_t size = *appletSize;
    const int got = GetData(applet, &size, answer.bytes, answer.length, 14, 16);
    *appletSize = size;
    int result = got;
    uint32_t id = *dataId;
    if ((got == 1 || applet == nullptr) && CheckVersion(answer.bytes, answer.length, &id, false)) {
        result = got;
        if (id != 1 && id != 4 && expansionSize != nullptr) {
            uint32_t room = *expansionSize;
            result = GetExpansionInfo(printer, expansion, &room, expansionId, &id);
            *expansionSize = room;
        }
    }
    if (got == 1) {
        trace.Trace(L"bGetData = TRUE\n");
        result = 1;
    }
    if (result == 1) *dataId = id;
    return result;
}

int WINAPI PrGetAppletInfo2(LPCWSTR printer, BYTE* applet, DWORD* appletSize, BYTE* expansion, DWORD* expansionSize,
                            DWORD expansionId, DWORD* appletDataId, DWORD* expansionDataId) {
    if (printer == nullptr) return 0;
    CreatePrinterDependInfoManager(printer, nullptr);
    int result = 1;
    int appletPart = 0;
    if (appletSize != nullptr) {
        uint32_t size = *appletSize, id = appletDataId != nullptr ? *appletDataId : 0;
        appletPart = GetAppletInfo(printer, applet, &size, &id);
        *appletSize = size;
        if (appletDataId != nullptr) *appletDataId = id;
        result = appletPart;
    }
    if (expansionSize != nullptr && (appletSize == nullptr || appletPart == 1 || applet == nullptr)) {
        uint32_t size = *expansionSize, id = expansionDataId != nullptr ? *expansionDataId : 0;
        result = GetExpansionInfo(printer, expansion, &size, expansionId, &id);
        *expansionSize = size;
        if (expansionDataId != nullptr) *expansionDataId = id;
    }
    if (appletPart == 1) result = 1;
    return result;
}

int WINAPI PrGetAppletInfoExBlock(LPCWSTR printer, DWORD firstBlock, DWORD blocks, DWORD* size, BYTE* buffer,
                                  DWORD* dataId) {
    if (printer == nullptr || size == nullptr || firstBlock == 0 || blocks == 0) return 0;
    uint32_t room = *size, id = dataId != nullptr ? *dataId : 0;
    const int result = GetExpansionInfoBlock(printer, buffer, &room, firstBlock, blocks, &id);
    *size = room;
    if (dataId != nullptr) *dataId = id;
    if (result == 0) {
        CStmTrace trace(L"PrGetAppletInfoExBlock");
        trace.Trace(L"ERROR GetExpansionInfoBlock\n");
    }
    return result;
}

int WINAPI PrGetPrinterUsage(LPCWSTR FriendlyName, DWORD Level, DWORD* lpdwSupportLevel, void* lpData,
                             DWORD* lpdwData) {
    const int32_t checked = CheckLevelArguments(FriendlyName, Level, lpdwSupportLevel, lpData, lpdwData);
    if (checked != 0) return checked;
    if (*lpdwData < sizeof(PrinterUsageInfo)) {
        *lpdwData = sizeof(PrinterUsageInfo);
        return -57;
    }
    DWORD size = 0, type = 0;
    PrGetAppletInfo2(FriendlyName, nullptr, &size, nullptr, nullptr, 0, &type, nullptr);
    if (size == 0) return -62;
    std::vector<uint8_t> applet;
    try {
        applet.assign(size, 0);
    } catch (const std::bad_alloc&) {
        *lpdwData = size;
        return -59;
    }
    DWORD got = size;
    if (PrGetAppletInfo2(FriendlyName, applet.data(), &got, nullptr, nullptr, 0, &type, nullptr) != 1) return -62;
    uint32_t rear = 0, front = 0, second = 0, cd = 0;
    auto fits = [&](size_t offset, size_t bytes) { return offset + bytes <= size; };
    if (type == 3 || type == 8) {
        if (!fits(19, 2)) return -62;
        rear = Unaligned32(&applet[7]);
        front = Unaligned32(&applet[11]);
        cd = static_cast<uint32_t>(applet[19] | applet[20] << 8);
    } else if (type == 10 || type == 12) {
        if (!fits(34, 2)) return -62;
        rear = Unaligned32(&applet[18]);
        front = Unaligned32(&applet[22]);
        second = Unaligned32(&applet[26]);
        cd = static_cast<uint32_t>(applet[34] | applet[35] << 8);
    } else {
        return -58;
    }
    if (cd == 0xFFFF) cd = 0;
    if (lpData == nullptr) return -50;
    PrinterUsageInfo usage{};
    usage.dwNumOfPrintFront = front + second;
    usage.dwNumOfPrintRear = rear;
    usage.dwNumOfPrint = rear + usage.dwNumOfPrintFront;
    usage.dwNumOfPrintCD = cd;
    std::memcpy(lpData, &usage, sizeof(usage));
    return 0;
}
