// The machine-control interface: one object per printer queue through which a client issues
// requests by id. Created by MC_CreateInstance, released by MC_DeleteInstance.
#pragma once

#include "station/machinecontrol/MCVariant.h"

#include <cstdint>

class IMachineCtrlIF {
public:
    virtual ~IMachineCtrlIF() = default;
    // Request id (class in the high 16 bits), input and output values; with sendTimeInfo the
    // printer is told the time first when the request needs it.
    virtual int Request(uint32_t requestId, const CMCVariant& in, CMCVariant& out, bool sendTimeInfo) = 0;
    virtual void Finalize() = 0;
    virtual int GetLastConnectionError() = 0;
    virtual int Initialize(const wchar_t* printerName) = 0;
};

extern "C" {
int MC_CreateInstance(const wchar_t* printerName, IMachineCtrlIF** out);
void MC_DeleteInstance(IMachineCtrlIF* instance);
}
