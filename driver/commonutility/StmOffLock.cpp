// The status-monitor suppression lock: while a property sheet of the driver is open the counter
// is raised, and the station programs do not initialise the printer.
#include "driver/commonutility/Oakridge.h"
#include "common/ZULInterProcessSynch.h"
#include "common/ZULLog.h"
#include "common/ZULModulePath.h"

#include <memory>
#include <new>

extern "C" ZULStmOffHandle LockStmOff() {
    ZUL_LOG(3, "IN");
    std::unique_ptr<CZULInterProcessSynch> lock;
    try {
        lock.reset(new CZULInterProcessSynch(CZULInterProcessSynch::NoCounter{}));
    } catch (...) {
        lock.reset();
    }
    if (lock && lock->CreateObject(ZULDefinition_StmOffUuid, false) && lock->LockObject()) return lock.release();
    ZUL_LOG(1, "Error.");
    return nullptr;
}

extern "C" bool UnLockStmOff(ZULStmOffHandle in_hHandle) {
    ZUL_LOG(3, "IN");
    if (in_hHandle == nullptr) return false;
    std::unique_ptr<CZULInterProcessSynch> lock(static_cast<CZULInterProcessSynch*>(in_hHandle));
    return lock->UnLockObject();
}
