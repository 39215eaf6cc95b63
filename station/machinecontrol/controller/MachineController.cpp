#include "station/machinecontrol/controller/MachineController.h"

#include "common/PrinterDBAccessor.h"
#include "common/ZULLog.h"
#include "station/machinecontrol/MCErrors.h"
#include "station/machinecontrol/MCResource.h"
#include "station/machinecontrol/PrinterBidi.h"
#include "station/machinecontrol/PrinterQueue.h"
#include "station/machinecontrol/printercommand/PrtCtrlCmdDefMgr.h"
#include "station/machinecontrol/requests/MCRecords.h"
#include "station/machinecontrol/requests/MCRequestUtil.h"
#include "station/machinecontrol/requests/MachineFA.h"
#include "station/machinecontrol/requests/MachineJob.h"
#include "station/machinecontrol/requests/MachineOperation.h"
#include "station/machinecontrol/requests/MachineProperty.h"

#include <ctime>
#include <new>

namespace {

std::mutex& ModuleLock()
{
    static std::mutex lock;
    return lock;
}
int g_referenceCount = 0;

const wchar_t* Name(const std::wstring& name) { return name.c_str(); }

}  // namespace

int CMachineController::ReferenceCount()
{
    std::lock_guard<std::mutex> lock(ModuleLock());
    return g_referenceCount;
}

CMachineController::CMachineController() = default;

CMachineController::~CMachineController() { Finalize(); }

int CMachineController::Initialize(const wchar_t* printerName)
{
    const std::wstring name = printerName ? printerName : L"";
    {
        std::lock_guard<std::mutex> lock(ModuleLock());
        ZUL_LOG_W(5, L"lock [%s]", Name(name));
        ++g_referenceCount;
        m_bCounted = true;
        ZUL_LOG_W(5, L"Reference Count=%d [%s]", g_referenceCount, Name(name));
        if (CPrtCtrlCmdDefMgr::IsInitialized()) {
            ZUL_LOG_W(5, L"Skip initialize CtrlCmdDefMgr. [%s]", Name(name));
        } else {
            std::string text;
            const int loaded = MCLoadCommandDefinitionXML(text);
            if (loaded != MCERROR_NO_ERROR) {
                ZUL_LOG_W(1, L"Failed to load xml from resource. Error=%d [%s]", loaded, Name(name));
                return loaded;
            }
            if (!CPrtCtrlCmdDefMgr::Initialize(text)) {
                ZUL_LOG_W(1, L"Failed to initialize CtrlCmdDefMgr. [%s]", Name(name));
                return MCERROR_NOT_INITIALIZED;
            }
            ZUL_LOG_W(5, L"Initialize CtrlCmdDefMgr. [%s]", Name(name));
        }
        ZUL_LOG_W(5, L"unlock [%s]", Name(name));
    }
    m_strPrinterName = name;

    std::wstring usbId;
    if (CPrinterDBAccessor* db = CPrinterDBAccessor::GetInstance()) {
        const int index = db->FindPrinterIndex(name.c_str());
        ZULPrinterInfo info{};
        if (index >= 0 && db->GetPrinterInfoAt(index, info)) usbId = info.wstrUSBID;
    }

    m_pPrinterQueue.reset(new (std::nothrow) CPrinterQueue());
    if (m_pPrinterQueue) m_pPrinterBidi.reset(new (std::nothrow) CPrinterBidi());
    if (m_pPrinterBidi) m_pMCJob.reset(new (std::nothrow) CMachineJob());
    if (m_pMCJob) m_pMCProperty.reset(new (std::nothrow) CMachineProperty());
    if (m_pMCProperty) m_pMCOperation.reset(new (std::nothrow) CMachineOperation());
    if (m_pMCOperation) m_pMCFA.reset(new (std::nothrow) CMachineFA());
    if (!m_pPrinterQueue || !m_pPrinterBidi || !m_pMCJob || !m_pMCProperty || !m_pMCOperation || !m_pMCFA) {
        return MCERROR_MEMORY;
    }
    int nResult = m_pPrinterQueue->Initialize();
    if (nResult != MCERROR_NO_ERROR) return nResult;
    nResult = m_pPrinterBidi->Initialize(name.c_str());
    if (nResult != MCERROR_NO_ERROR) return nResult;
    nResult = m_pMCJob->Initialize(name.c_str(), m_pPrinterBidi.get(), m_pPrinterQueue.get());
    if (nResult != MCERROR_NO_ERROR) return nResult;
    nResult = m_pMCProperty->Initialize(name.c_str(), m_pPrinterBidi.get(), m_pPrinterQueue.get());
    if (nResult != MCERROR_NO_ERROR) return nResult;
    nResult = m_pMCProperty->SetUsbId(usbId);
    if (nResult != MCERROR_NO_ERROR) return nResult;
    nResult = m_pMCOperation->Initialize(name.c_str(), m_pPrinterBidi.get(), m_pPrinterQueue.get());
    if (nResult != MCERROR_NO_ERROR) return nResult;
    return m_pMCFA->Initialize(name.c_str(), m_pPrinterBidi.get(), m_pPrinterQueue.get());
}

bool CMachineController::IsTimeInfoRequired(uint32_t id)
{
    switch (id) {
    case 0x10006: case 0x10008: case 0x10009: case 0x1000A: case 0x1000C: case 0x1000E: case 0x1000F: case 0x10010:
    case 0x20001: case 0x20002: case 0x20003: case 0x20004: case 0x20005: case 0x20006: case 0x20007: case 0x20008:
    case 0x20016: case 0x20017:
    case 0x30003: case 0x3000E: case 0x30010: case 0x30011:
    case 0x40002: case 0x40006:
        return true;
    default:
        return false;
    }
}

int CMachineController::Request(uint32_t requestId, const CMCVariant& in, CMCVariant& out, bool sendTimeInfo)
{
    // One request at a time per controller: the handlers' caches and last connection error are
    // shared by every thread that uses this controller.
    std::lock_guard<std::mutex> serial(m_requestLock);
    ZUL_LOG_W(5, L"IN RequestID=0x%x [%s]", requestId, m_strPrinterName.c_str());
    int nResult = MCERROR_NO_ERROR;
    bool dispatch = true;
    if (sendTimeInfo && IsTimeInfoRequired(requestId)) {
        if (!m_pMCOperation) {
            ZULLogCheckBail(__FILE__, __LINE__, "NULL != m_pMCOperation");
            nResult = MCERROR_NOT_INITIALIZED;
            dispatch = false;
        } else {
            ZUL_LOG_W(5, L"SEND TI : start [%s]", m_strPrinterName.c_str());
            CMCVariant time, none;
            const int64_t now = static_cast<int64_t>(std::time(nullptr));
            const int set = time.SetData(MCTag_TIME, 8, 1, &now, 0);
            if (set != MCERROR_NO_ERROR) {
                ZUL_LOG_W(1, L"SEND TI : Failed to SetData. Error=%d [%s]", set, m_strPrinterName.c_str());
            } else {
                const int sent = m_pMCOperation->Request(MC_REQ_OP_SET_TIME, time, none);
                if (sent != MCERROR_NO_ERROR) {
                    ZUL_LOG_W(1, L"SEND TI : Failed to send TI. Error=%d [%s]", sent, m_strPrinterName.c_str());
                } else {
                    ZUL_LOG_W(5, L"SEND TI : success. [%s]", m_strPrinterName.c_str());
                }
            }
        }
    }
    if (dispatch) nResult = Dispatch(requestId, in, out);
    ZUL_LOG_W(5, L"OUT RequestID=0x%x Result=%d [%s]", requestId, nResult, m_strPrinterName.c_str());
    return nResult;
}

int CMachineController::Dispatch(uint32_t requestId, const CMCVariant& in, CMCVariant& out)
{
    switch (requestId >> 16) {
    case 0: return RequestRawBidi(in, out);
    case 1:
        if (!m_pMCOperation) { ZULLogCheckBail(__FILE__, __LINE__, "NULL != m_pMCOperation"); return MCERROR_NOT_INITIALIZED; }
        return m_pMCOperation->Request(requestId, in, out);
    case 2:
        if (!m_pMCProperty) { ZULLogCheckBail(__FILE__, __LINE__, "NULL != m_pMCProperty"); return MCERROR_NOT_INITIALIZED; }
        return m_pMCProperty->Request(requestId, in, out);
    case 3:
        if (!m_pMCJob) { ZULLogCheckBail(__FILE__, __LINE__, "NULL != m_pMCJob"); return MCERROR_NOT_INITIALIZED; }
        return m_pMCJob->Request(requestId, in, out);
    case 4:
        if (!m_pMCFA) { ZULLogCheckBail(__FILE__, __LINE__, "NULL != m_pMCFA"); return MCERROR_NOT_INITIALIZED; }
        return m_pMCFA->Request(requestId, in, out);
    default:
        return MCERROR_NO_COMMAND;
    }
}

int CMachineController::RequestRawBidi(const CMCVariant& in, CMCVariant& out)
{
    MC_BAIL_IF_NOT_VALUE(in.GetTag() == MCTag_MC_BidiCommand, MCERROR_ARGUMENT, static_cast<int>(in.GetTag()));
    MC_BAIL_IF_NOT(in.GetData() != nullptr && in.GetDataSize() >= sizeof(MC_BidiCommandHeader), MCERROR_ARGUMENT);
    MC_BidiCommandHeader head;
    memcpy(&head, in.GetData(), sizeof(head));
    // The command bytes must lie inside the value.
    MC_BAIL_IF_NOT(head.dwLength <= in.GetDataSize() - sizeof(head), MCERROR_ARGUMENT);
    const CMCByte command(in.GetData() + sizeof(head), head.dwLength);
    CMachineRequest request;
    int nResult = request.Initialize(m_strPrinterName.c_str(), m_pPrinterBidi.get(), m_pPrinterQueue.get());
    if (nResult != MCERROR_NO_ERROR) return nResult;
    CMCByte reply;
    switch (head.dwMode) {
    case 0: nResult = request.DoRyxapiRequest(head.dwKind, command, reply, 4000, false); break;
    case 1: nResult = request.DoRyxapiRequest(head.dwKind, command, reply, 4000, true); break;
    case 2: nResult = request.SendThroughtRequest(head.dwKind, command); break;
    default: return MCERROR_NO_ERROR;
    }
    if (nResult != MCERROR_NO_ERROR) return nResult;
    if (!reply.IsEmpty()) MCSetOutput(out, MCTag_BYTE, 1, static_cast<int>(reply.GetSize()), reply.GetDataPtr());
    return MCERROR_NO_ERROR;
}

int CMachineController::GetLastConnectionError()
{
    if (!m_pMCProperty) return MCERROR_NOT_INITIALIZED;
    return m_pMCProperty->GetLastConnectionError();
}

void CMachineController::Finalize()
{
    ZUL_LOG_W(5, L"IN [%s]", m_strPrinterName.c_str());
    m_pMCJob.reset();
    m_pMCProperty.reset();
    m_pMCOperation.reset();
    m_pMCFA.reset();
    if (m_pPrinterBidi) {
        m_pPrinterBidi->Finalize();
        m_pPrinterBidi.reset();
    }
    if (m_pPrinterQueue) {
        m_pPrinterQueue->Finalize();
        m_pPrinterQueue.reset();
    }
    std::lock_guard<std::mutex> lock(ModuleLock());
    if (m_bCounted) {
        m_bCounted = false;
        --g_referenceCount;
        ZUL_LOG_W(5, L"Reference Count=%d [%s]", g_referenceCount, m_strPrinterName.c_str());
        if (g_referenceCount <= 0) CPrtCtrlCmdDefMgr::ReleaseInstance();
    }
    ZUL_LOG_W(5, L"OUT [%s]", m_strPrinterName.c_str());
}

extern "C" int MC_CreateInstance(const wchar_t* printerName, IMachineCtrlIF** out)
{
    ZUL_LOG_W(5, L"MC_CreateInstance [%s]", printerName ? printerName : L"");
    if (out == nullptr) return MCERROR_ARGUMENT;
    CMachineController* controller = new (std::nothrow) CMachineController();
    if (controller == nullptr) return MCERROR_MEMORY;
    const int nResult = controller->Initialize(printerName);
    *out = controller;
    return nResult;
}

extern "C" void MC_DeleteInstance(IMachineCtrlIF* instance)
{
    ZUL_LOG(5, "MC_DeleteInstance");
    delete dynamic_cast<CMachineController*>(instance);
}
