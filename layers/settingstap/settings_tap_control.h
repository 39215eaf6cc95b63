// Control of the settings-API tap (KvSettingsTap64.dll / KvSettingsTap32.dll): exports of the
// same module, for tests that load it (or find it loaded by the module under test) in their own
// process. State is per process.
#pragma once

#include <cstdint>

extern "C" {
// Forgets the call log and every failure and hold asked for.
typedef void(__cdecl* PFN_SettingsTapReset)(void);
// The next `count` calls of `function` (an export's name, "Custom" for the function table's
// custom function, "SetTableItem" for its word 10) answer `code` without reaching the settings
// module; count 0: every call until the reset.
typedef void(__cdecl* PFN_SettingsTapFail)(const char* function, int32_t code, int32_t count);
// The next call of `function` first waits `ms` of the clock through the platform's seam (a slow
// settings module; on the stepped clock a test's advance ends it); ms 0 clears it.
typedef void(__cdecl* PFN_SettingsTapHold)(const char* function, uint32_t ms);
// Calls waiting in a hold now.
typedef int32_t(__cdecl* PFN_SettingsTapHeld)(void);
// The call log: one line per call, "<function> <arguments> -> <result>".
typedef int32_t(__cdecl* PFN_SettingsTapCallCount)(void);
typedef int32_t(__cdecl* PFN_SettingsTapGetCall)(int32_t index, char* text, int32_t size);
// 1 when the settings module the tap forwards to is loaded (it is loaded at the first call).
typedef int32_t(__cdecl* PFN_SettingsTapForwarding)(void);
}

namespace kv::layers {
// The tap's file name in this build, and the module it forwards to (found beside the tap).
#if defined(_WIN64)
constexpr const wchar_t* kSettingsTapFile = L"KvSettingsTap64.dll";
constexpr const wchar_t* kSettingsTapTarget = L"Tavisk64.dll";
#else
constexpr const wchar_t* kSettingsTapFile = L"KvSettingsTap32.dll";
constexpr const wchar_t* kSettingsTapTarget = L"Tavisk32.dll";
#endif
}  // namespace kv::layers
