// Request handler of class 3: sends files to the printer as raw spooler jobs, deletes jobs of
// the printer queue, reads the printer's job information and switches print preparation.
#pragma once

#include "station/machinecontrol/MachineRequest.h"

class CSpoolerObject;

#include <cstdint>
#include <string>

class CMachineJob : public CMachineRequest {
public:
    ~CMachineJob() override;
    int Request(uint32_t id, const CMCVariant& in, CMCVariant& out) override;

    int OnStart(const CMCVariant& in, CMCVariant& out);
    int OnEnd();
    int OnSend(const CMCVariant& in);
    int OnGetSpoolCount(CMCVariant& out);
    int OnStartPage();
    int OnEndPage();
    int OnSetSpoolerTransferMode(const CMCVariant& in);
    int OnSetPrinterQueueOption(const CMCVariant& in);

private:
    int OnSendFile(const CMCVariant& in, CMCVariant& out);
    int OnClearSpooler(const CMCVariant& in);
    int OnGetJobInfo(const CMCVariant& in, CMCVariant& out);
    int OnPreparePrint(const CMCVariant& in);
    int OnSetPreparePrintAID(bool on);

    CSpoolerObject* m_hParinter = nullptr;
};
