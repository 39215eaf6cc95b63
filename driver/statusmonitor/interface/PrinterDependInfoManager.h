// CPrinterDependInfoManager: the model's table module (Fennick) loaded once by its path, every
// table the acquisition reads copied out of it (the size first, then the table into exactly
// that size) into CPrinterDependTables, and the module kept loaded for its bit functions. A
// getter that fails on either call leaves its table absent; a table whose size does not hold
// its rows is refused.
#pragma once

#include "driver/statusmonitor/interface/PrinterDependTables.h"
#include "driver/statusmonitor/utilities/StmObject.h"
#include "platform/handles.h"

#include <windows.h>

class CPrinterDependInfoManager : public CStmObject {
public:
    CPrinterDependInfoManager() = default;
    ~CPrinterDependInfoManager() override;
    CPrinterDependInfoManager(const CPrinterDependInfoManager&) = delete;
    CPrinterDependInfoManager& operator=(const CPrinterDependInfoManager&) = delete;

    // By the module's full path; false when it does not load.
    bool Load(const wchar_t* modulePath);
    bool IsLoaded() const { return static_cast<bool>(m_hModule); }
    const CPrinterDependTables& Tables() const { return m_tables; }
    HMODULE Module() const { return m_hModule.get(); }
    // The module's RCALLCOLOR (every cartridge bit), looked up on each call; 0 without it.
    int32_t RcAllColor() const;

private:
    kv::platform::UniqueModule m_hModule;
    CPrinterDependTables m_tables;
};

// The process's manager, made and loaded on first use under a lock from the path given then
// (the printer's GetBmpDllPath); later calls return it whatever path they name. Null while no
// module could be loaded.
CPrinterDependInfoManager* GetPrinterDependInfoManager(const wchar_t* modulePath);
// The process manager's RcAllColor; 0 while no manager exists.
int32_t GetRcAllColor();
