#include "driver/commonutility/PrintModeFile.h"
#include "platform/files.h"

#include "common/ZULErrors.h"
#include "common/ZULModulePath.h"

#include <windows.h>

namespace kv::oakridge {

int PrintModeFile::Resolve() {
    wchar_t path[kZULPathBufferSize] = {};
    const int nRet = ZULUtilGetModulePath(ZULModuleID_PrintModeFile, ZULArch_x64, ZULModuleKind_Module, ZULPath_Full, path);
    if (nRet == ZULERROR_NO_ERROR) m_path = path;
    return nRet;
}

bool PrintModeFile::Exists() const {
    if (m_path.empty()) return false;
    const DWORD attributes = kv::platform::CurrentFiles().GetFileAttributes(m_path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

int PrintModeFile::Load() {
    const int nRet = Resolve();
    if (nRet != ZULERROR_NO_ERROR) return nRet;
    if (!Exists()) return ZULERROR_FILE_NOT_EXISTS;
    if (!m_reader.Load(m_path.c_str()) || m_reader.Document() == nullptr) return ZULERROR_SYSTEM;
    return ZULERROR_NO_ERROR;
}

}  // namespace kv::oakridge
