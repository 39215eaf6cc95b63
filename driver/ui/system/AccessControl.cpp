#include "driver/ui/system/AccessControl.h"

#include <vector>

namespace kv::driversystem {

namespace {

constexpr BYTE kInheritFlags = CONTAINER_INHERIT_ACE | OBJECT_INHERIT_ACE;

// The identifier of an access-allowed or access-denied entry, else null.
PSID AceSid(ACE_HEADER* ace) {
    if (ace->AceType == ACCESS_ALLOWED_ACE_TYPE) return &reinterpret_cast<ACCESS_ALLOWED_ACE*>(ace)->SidStart;
    if (ace->AceType == ACCESS_DENIED_ACE_TYPE) return &reinterpret_cast<ACCESS_DENIED_ACE*>(ace)->SidStart;
    return nullptr;
}

struct LocalAcl {
    PACL acl = nullptr;
    ~LocalAcl() {
        if (acl) LocalFree(acl);
    }
};

// An absolute descriptor with the new list, written back by write().
template <typename Write>
int AddAceToDescriptor(PSECURITY_DESCRIPTOR old, PSID sid, Write write) {
    SECURITY_DESCRIPTOR updated;
    if (!InitializeSecurityDescriptor(&updated, SECURITY_DESCRIPTOR_REVISION)) return 0;
    LocalAcl acl;
    if (!BuildDaclWithAce(old, &updated, &acl.acl, sid)) return 0;
    return write(&updated) ? 1 : 0;
}

}  // namespace

int BuildDaclWithAce(PSECURITY_DESCRIPTOR oldDescriptor, PSECURITY_DESCRIPTOR newDescriptor, PACL* acl, PSID sid) {
    if (!newDescriptor || !sid || !acl || *acl || !IsValidSid(sid)) return 0;
    BOOL present = FALSE, defaulted = FALSE;
    PACL old = nullptr;
    if (oldDescriptor && !GetSecurityDescriptorDacl(oldDescriptor, &present, &old, &defaulted)) return 0;
    if (!present) old = nullptr;
    ACL_SIZE_INFORMATION size{};
    size.AclBytesInUse = sizeof(ACL);
    if (old && !GetAclInformation(old, &size, sizeof size, AclSizeInformation)) return 0;
    const DWORD bytes = size.AclBytesInUse + GetLengthSid(sid) + 8;
    PACL built = static_cast<PACL>(LocalAlloc(LPTR, bytes));
    if (!built) return 0;
    auto fail = [&] {
        LocalFree(built);
        return 0;
    };
    if (!InitializeAcl(built, bytes, ACL_REVISION)) return fail();
    DWORD index = 0;
    const DWORD count = old ? size.AceCount : 0;
    for (; index < count; ++index) {  // the explicit entries
        void* entry = nullptr;
        if (!GetAce(old, index, &entry)) return fail();
        auto* ace = static_cast<ACE_HEADER*>(entry);
        if (ace->AceFlags & INHERITED_ACE) break;
        const PSID owner = AceSid(ace);
        if (owner && EqualSid(owner, sid)) continue;
        if (!AddAce(built, ACL_REVISION, MAXDWORD, ace, ace->AceSize)) return fail();
    }
    if (!AddAccessAllowedAceEx(built, ACL_REVISION, kInheritFlags, kEveryoneFileAccess, sid)) return fail();
    for (; index < count; ++index) {  // the inherited ones
        void* entry = nullptr;
        if (!GetAce(old, index, &entry)) return fail();
        auto* ace = static_cast<ACE_HEADER*>(entry);
        if (!AddAce(built, ACL_REVISION, MAXDWORD, ace, ace->AceSize)) return fail();
    }
    if (!SetSecurityDescriptorDacl(newDescriptor, TRUE, built, FALSE)) return fail();
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    if (oldDescriptor && GetSecurityDescriptorControl(oldDescriptor, &control, &revision)) {
        bool ok = true;
        if (control & SE_DACL_AUTO_INHERITED) {
            const SECURITY_DESCRIPTOR_CONTROL bits = SE_DACL_AUTO_INHERITED | SE_DACL_AUTO_INHERIT_REQ;
            ok = SetSecurityDescriptorControl(newDescriptor, bits, bits) != FALSE;
        } else if (control & SE_DACL_PROTECTED) {
            ok = SetSecurityDescriptorControl(newDescriptor, SE_DACL_PROTECTED, SE_DACL_PROTECTED) != FALSE;
        }
        if (!ok) {
            SetSecurityDescriptorDacl(newDescriptor, FALSE, nullptr, FALSE);
            return fail();
        }
    }
    *acl = built;
    return 1;
}

int AddFileAce(const wchar_t* file, PSID sid) {
    if (!file || !sid) return 0;
    DWORD needed = 0;
    GetFileSecurityW(file, DACL_SECURITY_INFORMATION, nullptr, 0, &needed);
    if (needed == 0) return 0;
    std::vector<BYTE> current(needed);
    if (!GetFileSecurityW(file, DACL_SECURITY_INFORMATION, current.data(), needed, &needed)) return 0;
    return AddAceToDescriptor(current.data(), sid, [&](PSECURITY_DESCRIPTOR d) {
        return SetFileSecurityW(file, DACL_SECURITY_INFORMATION, d) != FALSE;
    });
}

int AddRegKeyAce(HKEY key, PSID sid) {
    if (!key || !sid) return 0;
    DWORD needed = 0;
    if (RegGetKeySecurity(key, DACL_SECURITY_INFORMATION, nullptr, &needed) != ERROR_INSUFFICIENT_BUFFER || needed == 0)
        return 0;
    std::vector<BYTE> current(needed);
    if (RegGetKeySecurity(key, DACL_SECURITY_INFORMATION, current.data(), &needed) != ERROR_SUCCESS) return 0;
    return AddAceToDescriptor(current.data(), sid, [&](PSECURITY_DESCRIPTOR d) {
        return RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, d) == ERROR_SUCCESS;
    });
}

}  // namespace kv::driversystem
