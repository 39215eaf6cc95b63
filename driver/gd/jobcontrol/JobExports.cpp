// The module's job exports (ordinals 1 to 5), the preview handle's exports (20 to 41) and its
// load entry. No exception leaves an export: a failure inside is a null context or handle,
// or a result of 0.
#include <windows.h>

#include <cstddef>

#include "driver/gd/jobcontrol/WinJob.h"
#include "driver/gd/jobcontrol/WinPreview.h"

using namespace kv::jobcontrol;

namespace {

HINSTANCE g_instance = nullptr;

CJobConWin* Job(void* handle) { return static_cast<CJobConWin*>(handle); }

}  // namespace

extern "C" {

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH) {
        g_instance = instance;
        DisableThreadLibraryCalls(instance);
    }
    return TRUE;
}

void* JC_CALL JCStartDoc(JCJobBlock* block, void* devmode, JCOutputWriter* writer,
                                               JCMonitorBlock* monitor, DWORD startFlags)
{
    try {
        return JcLocalStartDoc(block, devmode, writer, monitor, startFlags, nullptr);
    } catch (...) {
        return nullptr;
    }
}

void* JC_CALL JCStartDoc2(JCJobBlock* block, void* devmode, JCOutputWriter* writer,
                                                JCMonitorBlock* monitor, DWORD startFlags, void* iccLock)
{
    try {
        return JcLocalStartDoc(block, devmode, writer, monitor, startFlags, iccLock);
    } catch (...) {
        return nullptr;
    }
}

DWORD JC_CALL JCSendPage(void* job, void* data, DWORD dataSize, const wchar_t* path,
                                               DWORD pageFlag, DWORD tileMask, void* pageParam)
{
    if (job == nullptr) return 1;
    try {
        const JcPageSource source{data, dataSize, reinterpret_cast<const char16_t*>(path)};
        return JcSendPage(Job(job), Job(job)->m_services, source, pageFlag, tileMask, pageParam);
    } catch (...) {
        Job(job)->m_words.m_dwErrorFlags |= kErrorDraw;
        return 0;
    }
}

DWORD JC_CALL JCEndDoc(void* job)
{
    try {
        return JcEndDoc(Job(job));
    } catch (...) {
        return 0;
    }
}

DWORD JC_CALL JCAbortDoc(void* job)
{
    try {
        return JcAbortDoc(Job(job));
    } catch (...) {
        return 0;
    }
}

void* JC_CALL JCPInit(const wchar_t* modulePath)
{
    try {
        return JcPreviewInit(modulePath);
    } catch (...) {
        return nullptr;
    }
}

DWORD JC_CALL JCPDuplicateHandle(void* handle, void** out)
{
    try {
        return static_cast<DWORD>(JcPreviewDuplicate(static_cast<JCPHandle*>(handle), reinterpret_cast<JCPHandle**>(out)));
    } catch (...) {
        return 0;
    }
}

void JC_CALL JCPFree(void* handle)
{
    try {
        JcPreviewFree(static_cast<JCPHandle*>(handle));
    } catch (...) {
    }
}

DWORD JC_CALL JCPAnalyzePage(void* handle, const wchar_t* path)
{
    try {
        return static_cast<DWORD>(JcPreviewAnalyzePage(static_cast<JCPHandle*>(handle), path));
    } catch (...) {
        return 0;
    }
}

// The one entry of 11, 24, 26 and 27: any arguments, nothing done. The caller cleans the stack
// (its arguments are not known here).
DWORD __cdecl JCService() { return 1; }

DWORD JC_CALL JCPGetObjectList(void*, void*, DWORD* count)
{
    if (count != nullptr) *count = 1;
    return 1;
}

DWORD JC_CALL JCPGetWatermark(void* handle, std::uint8_t* record)
{
    try {
        return static_cast<DWORD>(JcPreviewWatermarkIO(static_cast<JCPHandle*>(handle), 0, record));
    } catch (...) {
        return 0;
    }
}

DWORD JC_CALL JCPSetWatermark(void* handle, std::uint8_t* record)
{
    try {
        return static_cast<DWORD>(JcPreviewWatermarkIO(static_cast<JCPHandle*>(handle), 1, record));
    } catch (...) {
        return 0;
    }
}

DWORD JC_CALL JCPGetPagePrint(void* handle, std::int32_t page, DWORD* print)
{
    try {
        std::uint32_t value = print ? *print : 0;
        const std::int32_t r = JcPreviewGetPagePrint(static_cast<JCPHandle*>(handle), page, &value);
        if (print) *print = value;
        return static_cast<DWORD>(r);
    } catch (...) {
        return 0;
    }
}

DWORD JC_CALL JCPSetPagePrint(void* handle, std::int32_t page, DWORD print)
{
    try {
        return static_cast<DWORD>(JcPreviewSetPagePrint(static_cast<JCPHandle*>(handle), page, print));
    } catch (...) {
        return 0;
    }
}

DWORD JC_CALL JCPRevisePageAttribute(void** handles, DWORD count, DWORD index, DWORD, DWORD print)
{
    try {
        return static_cast<DWORD>(
            JcPreviewRevisePageAttribute(reinterpret_cast<JCPHandle**>(handles), count, index, print));
    } catch (...) {
        return 0;
    }
}

DWORD JC_CALL JCPGetPageData(void* handle, std::int32_t page, std::uint8_t* data)
{
    try {
        return static_cast<DWORD>(JcPreviewGetPageData2(static_cast<JCPHandle*>(handle), page, data, nullptr));
    } catch (...) {
        return 0;
    }
}

DWORD JC_CALL JCPGetPageData2(void* handle, std::int32_t page, std::uint8_t* data, std::uint8_t* gap)
{
    try {
        return static_cast<DWORD>(JcPreviewGetPageData2(static_cast<JCPHandle*>(handle), page, data, gap));
    } catch (...) {
        return 0;
    }
}

// The caller's target record: its preview image block and the block's size (x64: the size at
// byte 8; x86: at byte 4).
static_assert(offsetof(JcPreviewTarget, size) == sizeof(void*) && sizeof(JcPreviewTarget) == 2 * sizeof(void*));

DWORD JC_CALL JCPRenderRect(void* handle, std::int32_t page, const JcPreviewTarget* target, void*, const std::int32_t* area,
                            float scale)
{
    try {
        return static_cast<DWORD>(JcHandleRenderRect(static_cast<JCPHandle*>(handle), page, target, area, scale));
    } catch (...) {
        return 0;
    }
}

DWORD JC_CALL JCPRenderRectEx(void* handle, std::int32_t page, const JcPreviewTarget* target, void*, std::int32_t* area,
                              float scale, DWORD wholePoster)
{
    try {
        return static_cast<DWORD>(JcHandleRenderRectEx(static_cast<JCPHandle*>(handle), page, target, area, scale,
                                                       wholePoster != 0 ? 1 : 0));
    } catch (...) {
        return 0;
    }
}

void JC_CALL JCPCancelRender(void* handle) { JcHandleCancelRender(static_cast<JCPHandle*>(handle)); }

DWORD JC_CALL JCPGetRenderProgress(void* handle, std::int32_t* out)
{
    if (out == nullptr) return 0;
    return static_cast<DWORD>(JcHandleRenderProgress(static_cast<JCPHandle*>(handle), out));
}

}  // extern "C"
