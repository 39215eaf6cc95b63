/*
 * Loads the machine-control library from the program's folder, fetches its create and delete
 * functions, and sends requests through the one instance made for a queue. Construction loads,
 * Open makes the instance, and the requests then need it; without one they fail before reaching
 * the library. Reopening or destruction deletes the instance first.
 */
#include "station/stationutil/ZULMCAccessor.h"

#include "common/ZULLog.h"
#include "station/machinecontrol/MCErrors.h"
#include "station/machinecontrol/MCVariant.h"
#include "station/machinecontrol/controller/MachineCtrlIF.h"
#include "station/machinecontrol/requests/MCRecords.h"

#include <cstring>
#include <cwchar>

bool CMCAccessor::LibraryPath(wchar_t* out, DWORD capacity) {
    wchar_t program[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(nullptr, program, MAX_PATH);
    // On truncation the call returns the buffer size, so a length of MAX_PATH means the path was
    // cut off.
    if (length == 0 || length >= MAX_PATH) return false;
    wchar_t* slash = wcsrchr(program, L'\\');
    if (!slash) return false;
    slash[1] = L'\0';
    static const wchar_t kName[] = L"Dunmere.dll";
    // Counted in characters, with one more for the terminator.
    if (wcslen(program) + wcslen(kName) + 1 > capacity) return false;
    wcscpy(out, program);
    wcscat(out, kName);
    return true;
}

CMCAccessor::CMCAccessor() {
    ZUL_LOG(3, "in");
    // By full path: a bare name would take the first Dunmere.dll of the search path (the
    // current folder among them).
    wchar_t path[MAX_PATH + 16] = {};
    // With this flag the library's own dependencies are searched for from its folder instead of
    // the program's; it requires an absolute path.
    if (LibraryPath(path, MAX_PATH + 16)) m_hLibrary.reset(LoadLibraryExW(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
    if (m_hLibrary) {
        m_pfnCreateInstance = reinterpret_cast<CreateInstanceFn>(GetProcAddress(m_hLibrary.get(), "MC_CreateInstance"));
        m_pfnDeleteInstance = reinterpret_cast<DeleteInstanceFn>(GetProcAddress(m_hLibrary.get(), "MC_DeleteInstance"));
    } else {
        ZUL_LOG(1, "Failed to Load Library.");
    }
    ZUL_LOG(3, "out");
}

CMCAccessor::~CMCAccessor() {
    ZUL_LOG(3, "in");
    // Has to come before the library is freed, because the delete function lies in the library's
    // code.
    DeleteInstance();
    m_hLibrary.reset();
    ZUL_LOG(3, "out");
}

void CMCAccessor::DeleteInstance() {
    if (m_pIMCIF && m_pfnDeleteInstance) m_pfnDeleteInstance(m_pIMCIF);
    // Cleared so that Open and the destructor can both call this without deleting an instance
    // twice.
    m_pIMCIF = nullptr;
}

bool CMCAccessor::Open(const wchar_t* queueName) {
    DeleteInstance();
    // The delete function is required too, so no instance is made that could not be released.
    if (!m_hLibrary || !m_pfnCreateInstance || !m_pfnDeleteInstance || queueName == nullptr) return false;
    IMachineCtrlIF* instance = nullptr;
    const int err = m_pfnCreateInstance(queueName, &instance);
    if (err != MCERROR_NO_ERROR || instance == nullptr) {
        ZULLogCheckBailValue(__FILE__, __LINE__, "err == MCERROR_NO_ERROR", err);
        // An instance handed back together with an error is still owned here and is released.
        if (instance) m_pfnDeleteInstance(instance);
        return false;
    }
    m_pIMCIF = instance;
    return true;
}

int CMCAccessor::Request(uint32_t requestId, const CMCVariant& in, CMCVariant& out) {
    if (m_pIMCIF == nullptr) {
        ZULLogCheckBail(__FILE__, __LINE__, "m_pIMCIF != NULL");
        return kMCAccessorNotOpen;
    }
    return m_pIMCIF->Request(requestId, in, out, true);
}

int CMCAccessor::RequestRecord(uint32_t requestId, uint32_t tag, int size, uint8_t* out) {
    if (m_pIMCIF == nullptr) {
        ZULLogCheckBail(__FILE__, __LINE__, "m_pIMCIF != NULL");
        return kMCAccessorNotOpen;
    }
    CMCVariant in;
    CMCVariant result;
    result.Reserve(size, 0);
    const int nErrorCode = m_pIMCIF->Request(requestId, in, result, true);
    if (nErrorCode != MCERROR_NO_ERROR) {
        ZULLogCheckBailValue(__FILE__, __LINE__, "nErrorCode == MCERROR_NO_ERROR", nErrorCode);
        return nErrorCode;
    }
    // A reply with another tag or with too few bytes leaves out untouched while the result is
    // still success. Callers therefore zero their buffers before the request.
    if (result.GetTag() == tag && result.GetData() != nullptr && result.GetDataSize() >= static_cast<size_t>(size))
        std::memcpy(out, result.GetData(), static_cast<size_t>(size));
    return MCERROR_NO_ERROR;
}

int CMCAccessor::GetPrinterID(uint8_t* out64) {
    return RequestRecord(MC_REQ_ST_GET_CURRENTSETTINGS, MCTag_MC_CurrentSettings, kMCCurrentSettingsSize, out64);
}

int CMCAccessor::GetStatus(uint8_t* out444) {
    return RequestRecord(MC_REQ_ST_STATUS, MCTag_MC_PrtStatus, kMCStatusRecordSize, out444);
}

bool CMCAccessor::PeriodicNozzleCheckOn() {
    ZUL_LOG(3, "in");
    if (m_pIMCIF == nullptr) {
        ZULLogCheckBail(__FILE__, __LINE__, "m_pIMCIF != NULL");
        return false;
    }
    CMCVariant value;
    // The same empty variant serves as input and reply, since just the error code is used.
    const int nError = m_pIMCIF->Request(MC_REQ_ST_PERIODICNOZZLECHECK_ON, value, value, true);
    ZUL_LOG(3, "out Error=%d", nError);
    return nError == MCERROR_NO_ERROR;
}
