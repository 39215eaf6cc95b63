// Control of the printer-information stand-in (QYSET64.DLL / QYSET32.DLL): exports of the same
// module, for tests that load it (or find it loaded by the SDK) in their own process. State is
// per process.
#pragma once

#include <cstdint>

extern "C" {
typedef void(__cdecl* PFN_YotStandInReset)(void);
typedef void(__cdecl* PFN_YotStandInSetLevel)(int32_t level);
typedef void(__cdecl* PFN_YotStandInSetQualityRange)(int32_t count, int32_t first, int32_t second);
typedef void(__cdecl* PFN_YotStandInRefuse)(int32_t item, const wchar_t* alert);
typedef void(__cdecl* PFN_YotStandInFail)(const char* function, int32_t code, int32_t count);
typedef void(__cdecl* PFN_YotStandInSetString)(int32_t kind, int32_t value, const wchar_t* text);
typedef int32_t(__cdecl* PFN_YotStandInCallCount)(void);
typedef int32_t(__cdecl* PFN_YotStandInGetCall)(int32_t index, char* text, int32_t size);
typedef void(__cdecl* PFN_YotStandInSetMedia)(int32_t count, const int32_t* ids, const int32_t* flags);
typedef int32_t(__cdecl* PFN_YotStandInLanguage)(void);
// Whether the range record lists the user-defined paper size (id 256), and its limits in tenths
// of a millimetre {min length, min width, max length, max width} (null keeps them).
typedef void(__cdecl* PFN_YotStandInSetUserSize)(int32_t listed, const int32_t* limits);
}
