/*
 * Loads the machine-control library at run time and asks one printer queue for its status through
 * an instance which that library creates. The constructor binds the create and delete entries,
 * Open makes the instance and GetStatus sends the request to it. A load that fails leaves the
 * entries null, so the failure reaches the caller only when Open returns MCERROR_NOT_INITIALIZED.
 */
#include "station/register/calloway/MCAccessor.h"

#include "common/ZULLog.h"
#include "common/ZULModulePath.h"
#include "station/machinecontrol/MCErrors.h"
#include "station/machinecontrol/MCVariant.h"
#include "station/machinecontrol/controller/MachineCtrlIF.h"
#include "station/machinecontrol/requests/MCRecords.h"
#include "station/register/common/PrinterRegisterUtility.h"

#include <cstring>
#include <string>

MCAccessor::MCAccessor()
{
    std::wstring path;
    if (!PrinterRegisterUtility::GetModulePath(ZULModuleID_MachineControl, ZULModuleKind_Module, ZULPath_Full, path)) {
        ZUL_LOG(3, "failed to GetMCLibPath");
        return;
    }
    Load(path.c_str());
}

MCAccessor::MCAccessor(const wchar_t* libraryPath) { Load(libraryPath); }

void MCAccessor::Load(const wchar_t* path)
{
    m_hLibrary.reset(::LoadLibraryExW(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
    if (!m_hLibrary) {
        ZUL_LOG(1, "Failed to Load Library.");
        return;
    }
    m_pfnCreateInstance = reinterpret_cast<CreateInstanceFn>(
        reinterpret_cast<void*>(::GetProcAddress(m_hLibrary.get(), "MC_CreateInstance")));
    m_pfnDeleteInstance = reinterpret_cast<DeleteInstanceFn>(
        reinterpret_cast<void*>(::GetProcAddress(m_hLibrary.get(), "MC_DeleteInstance")));
}

MCAccessor::~MCAccessor()
{
    // The instance goes back to the library that made it while that library is still loaded:
    // m_hLibrary is a member and is released only after this body has run.
    if (m_pIMCIF && m_pfnDeleteInstance) m_pfnDeleteInstance(m_pIMCIF);
    m_pIMCIF = nullptr;
}

int MCAccessor::Open(const wchar_t* queueName)
{
    if (m_pfnCreateInstance == nullptr || m_pfnDeleteInstance == nullptr || queueName == nullptr) {
        ZUL_LOG(1, "m_pfnCreateInstance != NULL");
        return MCERROR_NOT_INITIALIZED;
    }
    // The old instance goes first, so a reopen that fails leaves none and GetStatus then returns
    // -1000.
    if (m_pIMCIF) m_pfnDeleteInstance(m_pIMCIF);
    m_pIMCIF = nullptr;
    IMachineCtrlIF* instance = nullptr;
    const int result = m_pfnCreateInstance(queueName, &instance);
    if (result != MCERROR_NO_ERROR) {
        ZUL_LOG(1, "nResult == MCERROR_NO_ERROR %d", result);
        // An instance handed out together with an error is given back here and never reaches
        // m_pIMCIF.
        if (instance) m_pfnDeleteInstance(instance);
        return result;
    }
    m_pIMCIF = instance;
    return MCERROR_NO_ERROR;
}

int MCAccessor::GetStatus(uint8_t* out444)
{
    if (m_pIMCIF == nullptr) return kMCAccessorNoInstance;
    CMCVariant in, result;
    result.Reserve(static_cast<int>(kMCAccessorStatusSize), 0);
    const int nErrorCode = m_pIMCIF->Request(MC_REQ_ST_STATUS, in, result, true);
    if (nErrorCode != MCERROR_NO_ERROR) {
        ZUL_LOG(1, "nErrorCode == MCERROR_NO_ERROR %d", nErrorCode);
        return nErrorCode;
    }
    // A longer record is cut to its first 444 bytes, and a shorter one is not copied at all.
    if (result.GetTag() == MCTag_MC_PrtStatus && result.GetData() != nullptr &&
        result.GetDataSize() >= kMCAccessorStatusSize)
        std::memcpy(out444, result.GetData(), kMCAccessorStatusSize);
    return MCERROR_NO_ERROR;
}
