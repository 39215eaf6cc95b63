// Request handler of class 4: reads and writes the printer's NVRAM, a range or all of it, with
// every written piece read back and compared.
#pragma once

#include "station/machinecontrol/MCByte.h"
#include "station/machinecontrol/MachineRequest.h"

class CSpoolerObject;

#include <cstdint>
#include <string>

class CMachineFA : public CMachineRequest {
public:
    int Request(uint32_t id, const CMCVariant& in, CMCVariant& out) override;

    // Ranges are given in 32 bits and must lie within the NVRAM.
    int GetNvram(uint32_t start, uint32_t count, CMCByte& text);
    int SetNvramData(uint32_t start, uint32_t count, const uint8_t* bytes);

private:
    int OnGetNVRAM(const CMCVariant& in, CMCVariant& out);
    int OnSetNVRAM(const CMCVariant& in);
    int OnGetNVRAMALL(CMCVariant& out);
    int OnSetNVRAMALL(const CMCVariant& in);
    int GetNvramData(uint32_t address, uint32_t count, CMCByte& text);
    int GetNvramReplyData(const CMCByte& reply, CMCByte& text);
    int CheckNVRAMData(uint32_t start, const uint8_t* written, uint32_t count);
};

// Holds a raw spooler job named "CMD" open on the printer queue while the whole NVRAM is read.
class CDataChannelOpenObject {
public:
    // Raises the result code when the spool object cannot be made.
    CDataChannelOpenObject(CPrinterQueue* queue, const std::wstring& printer);
    virtual ~CDataChannelOpenObject();
    CDataChannelOpenObject(const CDataChannelOpenObject&) = delete;
    CDataChannelOpenObject& operator=(const CDataChannelOpenObject&) = delete;

private:
    CSpoolerObject* m_spool = nullptr;
    CPrinterQueue* m_queue = nullptr;
};
