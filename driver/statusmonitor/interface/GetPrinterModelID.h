// CGetPrinterModelID: the pass-through exchanges over a fresh binding of the bidirectional
// library (the start and end of CGetPrinterStatus): the device id, the model name it carries,
// and a command sent on the printer's command channel — over the network as an SNMP GetRequest
// whose object identifier carries the command (D4), up to three attempts, else locally.
#pragma once

#include "driver/statusmonitor/interface/D4Answers.h"
#include "driver/statusmonitor/interface/GetPrinterStatus.h"

#include <cstdint>
#include <vector>

enum : int32_t {
    kD4NoCommandChannel = -60,
    kD4SmallBuffer = -59,
    kD4NoCommand = -62,
    kD4ShortCommand = -63,
    kD4NoLengthAddress = -64,
};

// Time-outs of the receives (ms).
constexpr uint32_t kD4LocalReceiveMs = 20000;
constexpr uint32_t kD4NetworkReceiveMs = 2000;
constexpr int kD4NetworkAttempts = 3;
constexpr uint32_t kD4NetworkPauseMs = 500;

class CGetPrinterModelID : public CGetPrinterStatus {
public:
    ~CGetPrinterModelID() override = default;

    int32_t GetDeviceID(const wchar_t* printerName, char* buffer, uint32_t* size);
    int32_t GetModelID(const wchar_t* printerName, wchar_t* buffer, uint32_t* chars);
    int32_t SelectD4CommandChannel(const wchar_t* printerName);
    int32_t SendRecv(const wchar_t* printerName, const uint8_t* command, uint32_t length, BYTE** reply,
                     uint32_t* replyLength);
    int32_t Send(int32_t channel, const uint8_t* command, uint32_t length);
    int32_t Recv(int32_t channel, BYTE** reply, uint32_t* replyLength);
    int32_t SendNetwork(int32_t channel, const uint8_t* command, uint32_t length);
    int32_t RecvNetwork(int32_t channel, BYTE** reply, uint32_t* replyLength);
};
