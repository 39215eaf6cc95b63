#include "driver/ui/editionb/JobDevmodeFile.h"

#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <string>

#include "driver/ui/common/DrvLog.h"
#include "platform/handles.h"
#include "common/ZULLog.h"

namespace kv::editionb {

namespace {

constexpr char kFunction[] = "ZULWriteDevmode";

// Writing a record must not change the last-error code the next record reports.
void Log(int level, const wchar_t* format, ...) {
    const DWORD lastError = GetLastError();
    wchar_t message[driverui::kDrvLogLineSize];
    va_list args;
    va_start(args, format);
    ZULVFormatW(message, static_cast<int>(std::size(message)), format, args);
    va_end(args);
    KV_DRV_LOG_W(level, kFunction, message);
    SetLastError(lastError);
}

template <class T>
T ReadAt(const void* block, std::size_t offset) {
    T value;
    std::memcpy(&value, static_cast<const unsigned char*>(block) + offset, sizeof value);
    return value;
}

}  // namespace

BOOL WriteJobDevmodeFile(const void* devmode, const wchar_t* path, const JobDevmodeFileOps& ops) {
    Log(3, L"#ExDriver#");
    if (devmode == nullptr || path == nullptr) {
        Log(1, L"#ExDriver# Parameter Error.");
        return FALSE;
    }
    Log(3, L"#ExDriver# in_strOutPath=%s", path);
    Log(3, L"#ExDriver# Devmode:dmPaperLength=%d,dmPaperWidth=%d,dmCopies=%d,dwPrintOpt=0x%lx,dwDrvOpt=0x%lx",
        static_cast<int>(ReadAt<std::int16_t>(devmode, kOffsetPaperLength)),
        static_cast<int>(ReadAt<std::int16_t>(devmode, kOffsetPaperWidth)),
        static_cast<int>(ReadAt<std::int16_t>(devmode, kOffsetCopies)),
        static_cast<unsigned long>(ReadAt<std::uint32_t>(devmode, kOffsetPrintOpt)),
        static_cast<unsigned long>(ReadAt<std::uint32_t>(devmode, kOffsetDrvOpt)));

    HANDLE file = ops.createFile(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE || file == nullptr) {
        Log(1, L"#ExDriver# CreateFileW DEVMODE Error.");
        // The file at the path is not ours (it may be another process's, held open): kept.
        Log(1, L"#ExDriver# Error.[LastError=%d]", static_cast<int>(GetLastError()));
        return FALSE;
    }
    DWORD written = 0;
    const DWORD size = static_cast<DWORD>(kJobDevmodeFileSize);
    const BOOL wrote = ops.writeFile(file, devmode, size, &written, nullptr);
    if (!wrote || written != size) {
        if (wrote) SetLastError(ERROR_WRITE_FAULT);  // a short write is a failure too
        Log(1, L"#ExDriver# Error @ WriteFile DEVMODE(%d byte).[LastError=%d]", static_cast<int>(size),
            static_cast<int>(GetLastError()));
        Log(1, L"#ExDriver# Error.[LastError=%d]", static_cast<int>(GetLastError()));
        ops.closeHandle(file);
        ops.deleteFile(path);  // created or truncated by this call: no partial job file is left
        return FALSE;
    }
    Log(3, L"#ExDriver# Writefile DEVMODE(%d byte) success.", static_cast<int>(size));
    if (!ops.closeHandle(file)) {
        Log(1, L"#ExDriver# Error.[LastError=%d]", static_cast<int>(GetLastError()));
        ops.deleteFile(path);
        return FALSE;
    }
    return TRUE;
}

}  // namespace kv::editionb

// The export of edition B (ordinal 105, after ZULGetPrintInfo at 104).
extern "C" BOOL WINAPI ZULWriteDevmode(const void* devmode, const wchar_t* path) {
    return kv::editionb::WriteJobDevmodeFile(devmode, path);
}
