// The access-control functions of the printer events: one access-allowed entry for a security
// identifier (generic read and write of files, 0x12019F, inherited by sub-containers and
// objects) put into a file's or a registry key's access list in its place among the entries that
// stand there. The events give no key that names a file the driver or the spooler loads such an
// entry (see driver/ui/modeldata/CReg.h); the data folders get theirs from the model host.
// Windows builds.
#pragma once

#include <windows.h>

namespace kv::driversystem {

inline constexpr DWORD kEveryoneFileAccess = 0x12019F;

// Builds into the (initialised, absolute) new descriptor an access list made of the old
// descriptor's explicit entries up to its first inherited one (those for the same identifier
// left out), the new entry, then the old inherited entries; the old descriptor's inheritance
// state is kept (auto-inherited gives auto-inherited and auto-inherit-required; protected stays
// protected). The list is allocated with LocalAlloc into *acl, which must be null on entry (the
// caller frees it once the new descriptor is no longer used). 1, or 0 with nothing allocated
// (no new descriptor, identifier or output, an output already set, an old list that cannot be
// read).
int BuildDaclWithAce(PSECURITY_DESCRIPTOR oldDescriptor, PSECURITY_DESCRIPTOR newDescriptor, PACL* acl, PSID sid);
// The entry added to a file's (or folder's) access list; 1 when written back.
int AddFileAce(const wchar_t* file, PSID sid);
// The entry added to an open key's access list (the key opened with READ_CONTROL | WRITE_DAC);
// 1 when written back.
int AddRegKeyAce(HKEY key, PSID sid);

}  // namespace kv::driversystem
