#include "station/sdk/QRMThread.h"

#include "common/ZULLog.h"

#include <memory>
#include <system_error>
#include <utility>

namespace {

struct Start {
    std::function<void()> body;
    HMODULE module;
};

DWORD WINAPI ThreadStart(void* parameter)
{
    HMODULE module = nullptr;
    {
        std::unique_ptr<Start> start(static_cast<Start*>(parameter));
        module = start->module;
        try {
            start->body();
        } catch (...) {
            ZUL_LOG(1, "exception occurred at thread %lu.", GetCurrentThreadId());
        }
    }  // the body and what it captured are gone before the module is let go
    if (module != nullptr) FreeLibraryAndExitThread(module, 0);  // does not return here
    return 0;
}

const LPCWSTR kThisCode = reinterpret_cast<LPCWSTR>(reinterpret_cast<void*>(&ThreadStart));

}  // namespace

HMODULE CQRMThread::HeldModule()
{
    HMODULE module = nullptr;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            kThisCode, &module))
        return nullptr;
    return module == GetModuleHandleW(nullptr) ? nullptr : module;
}

namespace {

// A new reference to the library holding this code, or null in a program.
HMODULE TakeModule()
{
    HMODULE held = nullptr;
    if (CQRMThread::HeldModule() == nullptr ||
        !GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, kThisCode, &held))
        return nullptr;
    return held;
}

}  // namespace

CQRMThread::CQRMThread(std::function<void()> body)
{
    kv::platform::UniqueModule module(TakeModule());
    auto start = std::make_unique<Start>(Start{std::move(body), module.get()});
    m_handle.reset(CreateThread(nullptr, 0, ThreadStart, start.get(), 0, &m_id));
    if (!m_handle) {
        const DWORD error = GetLastError();
        start.reset();  // the body goes before the module is let go
        module.reset();
        m_id = 0;
        throw std::system_error(static_cast<int>(error), std::system_category(), "CreateThread");
    }
    // The thread owns both now: it lets the module go as it ends (FreeLibraryAndExitThread).
    static_cast<void>(start.release());
    static_cast<void>(module.release());
}

CQRMThread::CQRMThread(CQRMThread&& other) noexcept
    : m_handle(std::move(other.m_handle)), m_id(std::exchange(other.m_id, 0))
{
}

CQRMThread& CQRMThread::operator=(CQRMThread&& other) noexcept
{
    if (this != &other) {
        detach();
        m_handle = std::move(other.m_handle);
        m_id = std::exchange(other.m_id, 0);
    }
    return *this;
}

CQRMThread::~CQRMThread() { detach(); }

void CQRMThread::join()
{
    if (!m_handle) return;
    WaitForSingleObject(m_handle.get(), INFINITE);
    detach();
}

void CQRMThread::detach()
{
    m_handle.reset();
    m_id = 0;
}
