// The file names of the suite's modules in this build (x64 or x86), as the driver's installer
// puts them into the driver folder and the tests install and load them. The names alone: a
// module the same in both builds (Oakridge.dll, Taviskres32.dll, Tavlmw.dll) is not here.
#pragma once

namespace kv::layers::modules {

#ifdef _WIN64
inline constexpr wchar_t kTavisk[] = L"Tavisk64.dll";        // driver configuration, edition A
inline constexpr wchar_t kTaviskex[] = L"Taviskex64.dll";    // driver configuration, edition B
inline constexpr wchar_t kTaviskimg[] = L"Taviskimg64.dll";  // its image module
inline constexpr wchar_t kQyset[] = L"QYSET64.dll";          // the settings API
inline constexpr wchar_t kUlvex[] = L"Ulvex64.dll";          // status information
inline constexpr wchar_t kVantry[] = L"Vantry64.dll";        // registry service
inline constexpr wchar_t kVantryN[] = L"Vantry64n.dll";      // registry service without delete
inline constexpr wchar_t kTellvane[] = L"Tellvane.dll";      // status module
inline constexpr wchar_t kFennick[] = L"Fennick.dll";        // status tables
inline constexpr wchar_t kSelby[] = L"Selby.dll";
inline constexpr wchar_t kPembury[] = L"Pembury.dll";
inline constexpr wchar_t kRadwell[] = L"Radwell.dll";
inline constexpr wchar_t kThornbury[] = L"Thornbury.dll";
inline constexpr wchar_t kNorthcott[] = L"Northcott.dll";   // job control
inline constexpr wchar_t kMarlisk[] = L"Marlisk.exe";
inline constexpr wchar_t kQuenby[] = L"Quenby.exe";
inline constexpr wchar_t kOstrel[] = L"Ostrel.exe";
inline constexpr wchar_t kTavbsr[] = L"Tavbsr.exe";
#else
inline constexpr wchar_t kTavisk[] = L"Tavisk32.dll";
inline constexpr wchar_t kTaviskex[] = L"Taviskex32.dll";
inline constexpr wchar_t kTaviskimg[] = L"Taviskimg32.dll";
inline constexpr wchar_t kQyset[] = L"QYSET32.dll";
inline constexpr wchar_t kUlvex[] = L"Ulvex32.dll";
inline constexpr wchar_t kVantry[] = L"Vantry32.dll";
inline constexpr wchar_t kVantryN[] = L"Vantry32n.dll";
inline constexpr wchar_t kTellvane[] = L"Tellvane32.dll";
inline constexpr wchar_t kFennick[] = L"Fennick32.dll";
inline constexpr wchar_t kSelby[] = L"Selby32.dll";
inline constexpr wchar_t kPembury[] = L"Pembury32.dll";
inline constexpr wchar_t kRadwell[] = L"Radwell32.dll";
inline constexpr wchar_t kThornbury[] = L"Thornbury32.dll";
inline constexpr wchar_t kNorthcott[] = L"Northcott32.dll";
inline constexpr wchar_t kMarlisk[] = L"Marlisk32.exe";
inline constexpr wchar_t kQuenby[] = L"Quenby32.exe";
inline constexpr wchar_t kOstrel[] = L"Ostrel32.exe";
inline constexpr wchar_t kTavbsr[] = L"Tavbsr32.exe";
#endif

}  // namespace kv::layers::modules
