// The engine's library and resource-module paths from the module list.
#include "common/ZULModulePath.h"
#include "station/maintenance/gray/GrayDll.h"

namespace ZULGray {

namespace {
std::wstring ModulePath(int id) {
    wchar_t path[kZULPathBufferSize] = {};
    if (ZULUtilGetModulePath(id, ZULArch_x86, ZULModuleKind_Module, ZULPath_Full, path) != 0) return {};
    return path;
}
}  // namespace

std::wstring GetGrayDllPath() { return ModulePath(ZULModuleID_GrayAdjust); }
std::wstring GetResDllPath() { return ModulePath(ZULModuleID_GrayAdjustRes); }

}  // namespace ZULGray
