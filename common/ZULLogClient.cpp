// The writing side of the debug-log channel.
#include "common/ZULLog.h"

#include <cstring>
#include <cwchar>

#ifdef _WIN32
#include "platform/clock.h"
#include "platform/handles.h"

#include <aclapi.h>
#include <sddl.h>

#include <string>
#endif
#include <atomic>

CZULLogClient* CZULLogClient::GetInstance() {
    // Zero-filled and trivially destructible: nothing is torn down at process exit, so lines
    // logged by static destructors of other objects still find a client.
    static CZULLogClient instance{};
    return &instance;
}

void CZULLogClient::WriteA(int level, const char* text) {
    WriteRecord(level, text != nullptr ? text : "", nullptr, 0);
}

void CZULLogClient::WriteW(int level, const wchar_t* text) {
    // Measured before anything is locked.
    size_t length = text != nullptr ? std::wcslen(text) : 0;
    WriteRecord(level, nullptr, text != nullptr ? text : L"", length);
}

#ifdef _WIN32

namespace {

// Every account may wait on and release the channel mutex; only the system and administrators
// may change it. (Other accounts open it with just the rights they need, below.)
constexpr wchar_t kMutexAccess[] = L"D:(A;;0x00100001;;;WD)(A;;GA;;;SY)(A;;GA;;;BA)";

// The client's members stay plain handles (a zero-filled client is a closed one): an owner takes
// one over and closes it.
template <class Owner, class T>
void CloseMember(T& member) {
    Owner owned(std::exchange(member, nullptr));
}

}  // namespace

bool CZULLogClient::LockBuffer() {
    if (m_hMutex == nullptr) {
        kv::platform::UniqueLocal descriptor;
        if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(kMutexAccess, SDDL_REVISION_1, descriptor.put(), nullptr))
            return false;
        kv::platform::UniqueHandle mutex(OpenMutexW(MUTEX_ALL_ACCESS, FALSE, kZULLogMutexName));
        if (!mutex && GetLastError() == ERROR_ACCESS_DENIED)
            mutex.reset(OpenMutexW(SYNCHRONIZE | MUTEX_MODIFY_STATE, FALSE, kZULLogMutexName));
        if (!mutex) {
            DWORD error = GetLastError();
            wchar_t message[100];
            _snwprintf(message, 100, L"OpenMutex fail : %d\n", static_cast<int>(error));
            message[99] = L'\0';
            OutputDebugStringW(message);
            return false;
        }
        BOOL present = FALSE, defaulted = FALSE;
        PACL dacl = nullptr;
        if (GetSecurityDescriptorDacl(descriptor.get(), &present, &dacl, &defaulted) && present)
            SetSecurityInfo(mutex.get(), SE_KERNEL_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, dacl, nullptr);
        // Two threads may find the mutex at the same time: the first one's handle is kept, the
        // other's closed by its owner.
        if (InterlockedCompareExchangePointer(&m_hMutex, mutex.get(), nullptr) == nullptr)
            static_cast<void>(mutex.release());
    }
    DWORD wait = m_nMutexWaitMs != 0 ? kv::platform::WaitForObject(m_hMutex, m_nMutexWaitMs)
                                     : WaitForSingleObject(m_hMutex, INFINITE);
    return wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED;
}

bool CZULLogClient::Open() { return LockBuffer() && OpenChannel(); }

bool CZULLogClient::OpenChannel() {
    m_hBufferReady = OpenEventW(EVENT_ALL_ACCESS, FALSE, kZULLogBufferReadyName);
    if (m_hBufferReady == nullptr) return false;
    m_hDataReady = OpenEventW(EVENT_ALL_ACCESS, FALSE, kZULLogDataReadyName);
    if (m_hDataReady == nullptr) return false;
    m_hMap = OpenFileMappingW(FILE_MAP_WRITE, FALSE, kZULLogBufferName);
    if (m_hMap == nullptr) return false;
    m_pBuffer = MapViewOfFile(m_hMap, FILE_MAP_WRITE, 0, 0, 0);
    if (m_pBuffer == nullptr) return false;
    // A mapping smaller than one record is not the logger's: write nothing into it.
    MEMORY_BASIC_INFORMATION info{};
    if (VirtualQuery(m_pBuffer, &info, sizeof(info)) == 0 || info.RegionSize < kZULLogRecordSize) return false;
    return true;
}

void CZULLogClient::Close() {
    CloseMember<kv::platform::UniqueView>(m_pBuffer);
    for (ZULLogHandle* handle : {&m_hMap, &m_hDataReady, &m_hBufferReady})
        CloseMember<kv::platform::UniqueHandle>(*handle);
    if (m_hMutex != nullptr) ReleaseMutex(m_hMutex);
}

namespace {
std::atomic<ZULLogTap> g_tap{nullptr};

void ToTap(int level, const char* ansiText, const wchar_t* wideText, size_t wideLength) {
    ZULLogTap tap = g_tap.load();
    if (tap == nullptr) return;
    if (ansiText != nullptr) {
        tap(level & 0xFF, ansiText);
        return;
    }
    std::string text(wideLength > kZULLogMaxText ? kZULLogMaxText : wideLength, '\0');
    const int n = text.empty() ? 0
                               : WideCharToMultiByte(CP_ACP, 0, wideText, static_cast<int>(text.size()), &text[0],
                                                     static_cast<int>(text.size()), nullptr, nullptr);
    text.resize(n > 0 ? static_cast<size_t>(n) : 0);
    tap(level & 0xFF, text.c_str());
}
}  // namespace

void ZULSetLogTapForTests(ZULLogTap tap) { g_tap = tap; }

void CZULLogClient::WriteRecord(int level, const char* ansiText, const wchar_t* wideText, size_t wideLength) {
    ToTap(level, ansiText, wideText, wideLength);
    // The per-record members belong to the thread that holds the channel mutex: a thread that
    // could not take it touches none of them.
    if (!LockBuffer()) return;
    bool opened = OpenChannel();
    if (opened && kv::platform::WaitForObject(m_hBufferReady, kZULLogBufferWaitMs) == WAIT_OBJECT_0) {
        auto* record = static_cast<unsigned char*>(m_pBuffer);
        record[0] = static_cast<unsigned char>(level & 0xFF);
        DWORD processId = GetCurrentProcessId();
        DWORD threadId = GetCurrentThreadId();
        std::memcpy(record + 1, &processId, 4);
        std::memcpy(record + 5, &threadId, 4);
        char* text = reinterpret_cast<char*>(record + kZULLogTextOffset);
        size_t written = 0;
        if (ansiText != nullptr) {
            while (written < kZULLogMaxText && ansiText[written] != '\0') ++written;
            std::memcpy(text, ansiText, written);
        } else if (wideLength > 0 && wideLength <= 0x7FFFFFFF) {
            int n = WideCharToMultiByte(CP_ACP, 0, wideText, static_cast<int>(wideLength), text,
                                        static_cast<int>(kZULLogMaxText), nullptr, nullptr);
            written = n > 0 ? static_cast<size_t>(n) : 0;
        }
        text[written] = '\0';
        SetEvent(m_hDataReady);
    }
    Close();
}

#else  // native builds: no channel

namespace {
std::atomic<ZULNativeLogSink> g_sink{nullptr};
}

void ZULSetNativeLogSink(ZULNativeLogSink sink) { g_sink = sink; }

bool CZULLogClient::LockBuffer() { return false; }
bool CZULLogClient::Open() { return false; }
bool CZULLogClient::OpenChannel() { return false; }
void CZULLogClient::Close() {}

void CZULLogClient::WriteRecord(int level, const char* ansiText, const wchar_t* wideText, size_t wideLength) {
    ZULNativeLogSink sink = g_sink.load();
    if (sink == nullptr) return;
    if (ansiText != nullptr) {
        sink(level & 0xFF, ansiText);
        return;
    }
    // Characters outside ASCII become '?', as a code page without them would write them.
    char text[kZULLogMaxText + 1];
    size_t n = 0;
    for (; n < wideLength && n < kZULLogMaxText; ++n) {
        wchar_t c = wideText[n];
        text[n] = (c > 0 && c < 0x80) ? static_cast<char>(c) : '?';
    }
    text[n] = '\0';
    sink(level & 0xFF, text);
}

#endif
