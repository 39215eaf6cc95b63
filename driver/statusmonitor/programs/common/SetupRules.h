// The set-up program's plain rules: the system tags of a registry-template entry, the INF
// value expansion (DRIVERDIR, SYSTEMDIR, quoted parts), the start-up module key pattern, the
// registry root of a key path and the printer's friendly name cut at its first comma.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct SetupSystem {
    int osClass = 3;         // 1 Windows 9x, 2 NT 4.0, 3 later NT
    bool xpOrLater = true;   // version 5.1 and above
    bool system64 = false;   // the 64-bit-system flag
};

// Tags in order until an empty one. No tags: passes. Otherwise at least one system tag fits and
// no build tag excludes ("BUILD64" without the 64-bit flag, "BUILD32" with it).
bool SetupTagsPass(const std::vector<std::wstring>& tags, const SetupSystem& system);
// Outside quotes blanks and "+" are skipped, DRIVERDIR and SYSTEMDIR give their folders and any
// other word is dropped; inside quotes everything is kept, "" giving one quote.
std::wstring ExpandInfValue(const std::wstring& text, const std::wstring& driverDirectory,
                            const std::wstring& systemDirectory);
// Same length; "?" takes any character; letters compared without regard to case.
bool MatchKickModuleKey(const std::wstring& key, const std::wstring& pattern = L"KickModule??");
// 0 HKEY_CLASSES_ROOT, 1 HKEY_CURRENT_USER, 2 HKEY_LOCAL_MACHINE with the rest in path; -1
// when the path starts with none of them (exact, with the backslash).
int SplitRegistryRoot(const std::wstring& keyPath, std::wstring& path);
// Before the first comma; a last blank or control character dropped.
std::wstring SplitPrinterFriendlyName(const std::wstring& name);
// "REGENTER" data: the decimal value of leading digits, when the data starts with a digit.
bool InfDataIsNumber(const std::wstring& data, unsigned long& value);

// Whether another driver uses the fourth-generation sharing agent: it names an agent control
// module and its bidirectional library's generation is 4 or more (a missing generation, -1,
// counts), or the generation is 0 and the library is "RYXAPI4.DLL" (without regard to case).
bool UsesSharingAgent4(const std::wstring& controlModule, int32_t libraryVersion, const std::wstring& library);
// The uninstall removes the agent only when no other driver uses it (the drivers counted by
// UsesSharingAgent4).
bool MayRemoveSharingAgent(int otherDriversUsingIt);
// The agent request of "/SU" (mode 0), "/SI" (mode 1), "/SS" (mode 4); 1 (install) otherwise.
int SharingAgentRequestOfMode(int mode);
