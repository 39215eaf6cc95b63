/*
 * Talks to one printer queue through a library loaded at run time and turns its replies into plain
 * byte vectors. Bind has to succeed first: it sets the module and the instance that the other
 * methods share, and without an instance Request answers ZULERROR_LOAD_MODULE. ReadStatus and
 * ReadTable both go through Request and check the reply's tag and size before copying. The
 * caller's vector is changed only when the whole read succeeds.
 */
#include "driver/commonutility/MachineControlBinding.h"

#include "common/ZULErrors.h"
#include "common/ZULLog.h"
#include "common/ZULModulePath.h"
#include "station/machinecontrol/PrinterStatusRecord.h"
#include "station/machinecontrol/requests/MCRecords.h"

#include <cstring>

namespace kv::oakridge {

namespace {
using CreateInstanceFn = int (*)(const wchar_t*, IMachineCtrlIF**);
using DeleteInstanceFn = void (*)(IMachineCtrlIF*);
}  // namespace

// The instance goes first, then the library with it (the member).
MachineControlBinding::~MachineControlBinding() {
    if (m_pInstance != nullptr && m_module) {
        // The delete function lies in the library itself, so it must be looked up and called while
        // m_module still holds it.
        auto deleteInstance = reinterpret_cast<DeleteInstanceFn>(GetProcAddress(m_module.get(), "MC_DeleteInstance"));
        if (deleteInstance != nullptr) deleteInstance(m_pInstance);
    }
    m_pInstance = nullptr;
}

// After a failure m_pInstance stays null, while a library that did load remains until destruction.
// Bind an object once: the destructor deletes only the instance held last.
int MachineControlBinding::Bind(const wchar_t* queueName) {
    int nResult = ZULERROR_LOAD_MODULE;
    wchar_t strPath[kZULPathBufferSize] = {};
    CreateInstanceFn createInstance = nullptr;
    IMachineCtrlIF* instance = nullptr;
    // The full path also matters for LOAD_WITH_ALTERED_SEARCH_PATH, which looks for the library's
    // own dependencies in the folder of that path.
    const int nRetPath = ZULUtilGetModulePath(ZULModuleID_MachineControl, ZULArch_x64, ZULModuleKind_Module, ZULPath_Full, strPath);
    if (nRetPath != ZULERROR_NO_ERROR) {
        nResult = nRetPath;
        ZULLogCheckBailValue(__FILE__, __LINE__, "ZULUtilGetModulePath(ZULModuleID_MachineControl)", nRetPath);
        goto ZUL_EXIT;
    }
    // Loaded by its full path only, never searched for by name.
    m_module.reset(LoadLibraryExW(strPath, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
    ZUL_CHECK_BAIL_VALUE(m_module, GetLastError());
    createInstance = reinterpret_cast<CreateInstanceFn>(GetProcAddress(m_module.get(), "MC_CreateInstance"));
    ZUL_CHECK_BAIL(createInstance != nullptr);
    nResult = createInstance(queueName, &instance);
    ZUL_CHECK_BAIL_VALUE(nResult == 0, nResult);
    // Set back because nResult is 0 here, and a null instance must not pass as success.
    nResult = ZULERROR_LOAD_MODULE;
    ZUL_CHECK_BAIL(instance != nullptr);
    m_pInstance = instance;
    nResult = ZULERROR_NO_ERROR;
ZUL_EXIT:
    return nResult;
}

int MachineControlBinding::Request(uint32_t requestId, const CMCVariant& in, CMCVariant& out) {
    if (m_pInstance == nullptr) return ZULERROR_LOAD_MODULE;
    return m_pInstance->Request(requestId, in, out, true);
}

int MachineControlBinding::ReadStatus(std::vector<uint8_t>& record) {
    int nResult = ZULERROR_UNEXPECTED;
    CMCVariant in, out;
    ZUL_CHECK_BAIL(out.Reserve(static_cast<int>(sizeof(QRMPrinterStatusRecord)), 0) == 0);
    nResult = Request(MC_REQ_ST_STATUS, in, out);
    ZUL_CHECK_BAIL_VALUE(nResult == 0, nResult);
    nResult = ZULERROR_PARAMETER;
    ZUL_CHECK_BAIL_VALUE(out.GetTag() == MCTag_MC_PrtStatus, out.GetTag());
    ZUL_CHECK_BAIL(out.GetData() != nullptr && out.GetDataSize() >= sizeof(QRMPrinterStatusRecord));
    // A longer reply is accepted, but exactly one record is copied, so the vector's size is fixed
    // on success.
    record.assign(out.GetData(), out.GetData() + sizeof(QRMPrinterStatusRecord));
    nResult = ZULERROR_NO_ERROR;
ZUL_EXIT:
    return nResult;
}

// Asks for the size, reserves that much, then asks for the data with the same index parameter.
int MachineControlBinding::ReadTable(uint32_t sizeRequest, uint32_t dataRequest, int dataIndex, std::vector<uint8_t>& bytes) {
    int nResult = ZULERROR_PARAMETER;
    int32_t nSize = 0;
    CMCVariant param, sizeOut, dataOut;
    const int32_t index = dataIndex;
    ZUL_CHECK_BAIL(param.SetData(MCTag_INT, 4, 1, &index) == 0);
    nResult = Request(sizeRequest, param, sizeOut);
    ZUL_CHECK_BAIL_VALUE(nResult == 0, nResult);
    nResult = ZULERROR_PARAMETER;
    ZUL_CHECK_BAIL_VALUE(sizeOut.GetTag() == MCTag_INT, sizeOut.GetTag());
    ZUL_CHECK_BAIL(sizeOut.GetElementSize() == 4 && sizeOut.GetElementCount() == 1 && sizeOut.GetData() != nullptr);
    std::memcpy(&nSize, sizeOut.GetData(), 4);
    // Checked before anything is reserved. The limit is 16777216 bytes, and the lower bound keeps
    // the later cast to size_t from turning a negative number into a huge one.
    ZUL_CHECK_BAIL_VALUE(nSize > 0 && nSize <= kMaxCorrectionTableBytes, nSize);
    nResult = ZULERROR_UNEXPECTED;
    ZUL_CHECK_BAIL(dataOut.Reserve(nSize, 0) == 0);
    nResult = Request(dataRequest, param, dataOut);
    ZUL_CHECK_BAIL_VALUE(nResult == 0, nResult);
    nResult = ZULERROR_PARAMETER;
    ZUL_CHECK_BAIL_VALUE(dataOut.GetTag() == MCTag_BYTE, dataOut.GetTag());
    // Exactly the table the size announced: a shorter reply is no table.
    ZUL_CHECK_BAIL_VALUE(dataOut.GetData() != nullptr && dataOut.GetDataSize() >= static_cast<size_t>(nSize),
                         dataOut.GetDataSize());
    // Bytes beyond the announced size are dropped: for a size of 1000, a reply of 1200 bytes gives
    // 1000, and one of 999 has already failed above.
    bytes.assign(dataOut.GetData(), dataOut.GetData() + nSize);
    nResult = ZULERROR_NO_ERROR;
ZUL_EXIT:
    return nResult;
}

}  // namespace kv::oakridge
