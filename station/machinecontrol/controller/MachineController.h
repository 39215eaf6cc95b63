// The controller behind IMachineCtrlIF: owns the printer's channel, its spooler queue and one
// request handler per request class, and shares the process's command table with the other
// controllers. Requests on one controller are serialised, since the handlers keep caches.
#pragma once

#include "station/machinecontrol/controller/MachineCtrlIF.h"

#include <memory>
#include <mutex>
#include <string>

class CMachineJob;
class CMachineProperty;
class CMachineOperation;
class CMachineFA;
class CPrinterBidi;
class CPrinterQueue;

class CMachineController : public IMachineCtrlIF {
public:
    CMachineController();
    ~CMachineController() override;
    CMachineController(const CMachineController&) = delete;
    CMachineController& operator=(const CMachineController&) = delete;

    int Request(uint32_t requestId, const CMCVariant& in, CMCVariant& out, bool sendTimeInfo) override;
    void Finalize() override;
    int GetLastConnectionError() override;
    int Initialize(const wchar_t* printerName) override;
    virtual bool IsTimeInfoRequired(uint32_t requestId);

    // The process's count of initialised controllers (tests).
    static int ReferenceCount();

private:
    int RequestRawBidi(const CMCVariant& in, CMCVariant& out);
    int Dispatch(uint32_t requestId, const CMCVariant& in, CMCVariant& out);

    std::wstring m_strPrinterName;
    std::unique_ptr<CMachineJob> m_pMCJob;
    std::unique_ptr<CMachineProperty> m_pMCProperty;
    std::unique_ptr<CMachineOperation> m_pMCOperation;
    std::unique_ptr<CMachineFA> m_pMCFA;
    std::unique_ptr<CPrinterBidi> m_pPrinterBidi;
    std::unique_ptr<CPrinterQueue> m_pPrinterQueue;
    bool m_bCounted = false;
    std::mutex m_requestLock;
};
