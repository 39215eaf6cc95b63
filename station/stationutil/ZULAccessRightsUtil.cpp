/*
 * Grants one account an access mask on a file-system object or a printer queue by reading the
 * object's access list, rewriting it in memory and storing it back. AddAccessRights turns the SID
 * string into a SID, reads the old descriptor through the file or the spooler functions and hands
 * it to ZULRewriteDacl, which stores nothing itself. Storing is the last step of either path, so
 * an earlier failure leaves the object as it was. Descriptors are read in two calls, the first for
 * the length and the second for the data.
 */
#include "station/stationutil/ZULAccessRightsUtil.h"

#include "platform/handles.h"
#include "platform/spooler.h"
#include "common/ZULLog.h"

#include <sddl.h>
#include <winspool.h>

namespace {

const char kFunction[] = "AddAccessRights";

// ConvertStringSidToSidW allocates the SID for LocalFree; the destructor frees it on each of the
// early returns of AddAccessRights.
struct LocalSid {
    PSID sid = nullptr;
    ~LocalSid() {
        if (sid) ::LocalFree(sid);
    }
};

}  // namespace

bool ZULRewriteDacl(PSECURITY_DESCRIPTOR oldDescriptor, PSID account, DWORD accessMask, std::vector<BYTE>& out,
                    const wchar_t* objectName, const wchar_t* accountSid) {
// Uses the parameter names of the enclosing function, and reads GetLastError when it logs, so no
// call that changes the error code may come between the failure and the log line.
#define ZUL_ACCESS_LOG(text, ...)                                                                       \
    ZULLogMessageW(1, __FILE__, __LINE__, kFunction, text L"pszFileName[%s] pszAccountName[%s] dwAccessMask[%d] (%d)", \
                   ##__VA_ARGS__, objectName, accountSid, static_cast<int>(accessMask), static_cast<int>(::GetLastError()))
    SECURITY_DESCRIPTOR descriptor{};
    if (!::InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION)) {
        ZUL_ACCESS_LOG(L"InitializeSecurityDescriptor() failed. ");
        return false;
    }
    BOOL present = FALSE, defaulted = FALSE;
    PACL oldAcl = nullptr;
    if (!::GetSecurityDescriptorDacl(oldDescriptor, &present, &oldAcl, &defaulted)) {
        ZUL_ACCESS_LOG(L"GetSecurityDescriptorDacl() failed. ");
        return false;
    }
    ACL_SIZE_INFORMATION sizes{};
    // Start values for a missing or null list: a bare header, with AceCount set to 0 below. The
    // result then holds the new entry alone.
    sizes.AclBytesInUse = sizeof(ACL);
    if (present && oldAcl) {
        if (!::GetAclInformation(oldAcl, &sizes, sizeof(sizes), AclSizeInformation)) {
            ZUL_ACCESS_LOG(L"GetAclInformation() failed. ");
            return false;
        }
    } else {
        sizes.AceCount = 0;
    }
    // An upper bound, since entries of the account may be dropped below. With an empty list and
    // S-1-1-0 it comes to 8 + 12 + 8 + 12 = 40 bytes, of which the header and one 20-byte entry
    // use 28.
    DWORD newSize = sizes.AclBytesInUse + ::GetLengthSid(account) + 8;
    // The entry itself: header, mask, SID (the SidStart DWORD counted in the SID's length).
    newSize += sizeof(ACCESS_ALLOWED_ACE);
    std::vector<BYTE> aclBuffer(newSize, 0);
    auto* newAcl = reinterpret_cast<PACL>(aclBuffer.data());
    if (!::InitializeAcl(newAcl, newSize, ACL_REVISION2)) {
        ZUL_ACCESS_LOG(L"InitializeAcl() failed. cbNewACL[%d] ", static_cast<int>(newSize));
        return false;
    }
    // Shared by both loops: the second goes on where the first stopped, so the first inherited
    // entry is neither lost nor copied twice.
    DWORD index = 0;
    // The explicit entries of other accounts, up to the first inherited one.
    for (; index < sizes.AceCount; ++index) {
        void* ace = nullptr;
        if (!::GetAce(oldAcl, index, &ace)) {
            ZUL_ACCESS_LOG(L"GetAce() failed. CurrentAceIndex[%d] ", static_cast<int>(index));
            return false;
        }
        auto* header = static_cast<ACE_HEADER*>(ace);
        if (header->AceFlags & INHERITED_ACE) break;
        // Allowed, denied, audit and alarm entries all keep their SID after the mask.
        PSID entrySid = &static_cast<ACCESS_ALLOWED_ACE*>(ace)->SidStart;
        // Higher entry types can hold other data where the SID is read here, as object entries do,
        // so they are copied without comparing. Among the simple ones the account's own explicit
        // entries are dropped, a deny entry included, so granting twice does not pile up entries.
        bool simple = header->AceType <= ACCESS_MAX_MS_V2_ACE_TYPE;
        if (simple && ::EqualSid(entrySid, account)) continue;
        // MAXDWORD appends at the end, which keeps the old order.
        if (!::AddAce(newAcl, ACL_REVISION, MAXDWORD, ace, header->AceSize)) {
            ZUL_ACCESS_LOG(L"AddAce() failed. ");
            return false;
        }
    }
    // Added after the explicit entries and ahead of the inherited ones, because Windows expects
    // explicit entries to come first.
    if (!::AddAccessAllowedAceEx(newAcl, ACL_REVISION2, OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE, accessMask, account)) {
        ZUL_ACCESS_LOG(L"AddAccessAllowedAceEx() failed. ");
        return false;
    }
    // The inherited entries onward, unchanged.
    for (; index < sizes.AceCount; ++index) {
        void* ace = nullptr;
        if (!::GetAce(oldAcl, index, &ace)) {
            ZUL_ACCESS_LOG(L"GetAce() failed. CurrentAceIndex[%d] ", static_cast<int>(index));
            return false;
        }
        if (!::AddAce(newAcl, ACL_REVISION, MAXDWORD, ace, static_cast<ACE_HEADER*>(ace)->AceSize)) {
            ZUL_ACCESS_LOG(L"AddAce() failed. ");
            return false;
        }
    }
    // The descriptor points into aclBuffer from here on, so the buffer must live until
    // MakeSelfRelativeSD has copied the list.
    if (!::SetSecurityDescriptorDacl(&descriptor, TRUE, newAcl, FALSE)) {
        ZUL_ACCESS_LOG(L"SetSecurityDescriptorDacl() failed. ");
        return false;
    }
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    if (!::GetSecurityDescriptorControl(oldDescriptor, &control, &revision)) {
        ZUL_ACCESS_LOG(L"GetSecurityDescriptorControl() failed. ");
        return false;
    }
    SECURITY_DESCRIPTOR_CONTROL carried = 0;
    if (control & SE_DACL_AUTO_INHERITED) {
        carried = SE_DACL_AUTO_INHERIT_REQ | SE_DACL_AUTO_INHERITED;
    } else if (control & SE_DACL_PROTECTED) {
        carried = SE_DACL_PROTECTED;
    }
    // The same value serves as mask and as bits, so the carried bits are set and the others are
    // not touched.
    if (carried && !::SetSecurityDescriptorControl(&descriptor, carried, carried)) {
        ZUL_ACCESS_LOG(L"SetSecurityDescriptorControl() failed. ");
        return false;
    }
    // Self-relative, so the caller holds one block that outlives the list buffer here.
    DWORD length = 0;
    ::MakeSelfRelativeSD(&descriptor, nullptr, &length);
    // The call above fails by design, having no buffer, and sets length to the size needed here.
    out.assign(length, 0);
    if (!::MakeSelfRelativeSD(&descriptor, out.data(), &length)) {
        ZUL_ACCESS_LOG(L"MakeSelfRelativeSD() failed. ");
        return false;
    }
    return true;
#undef ZUL_ACCESS_LOG
}

bool AddAccessRights(bool isFileSystemObject, const wchar_t* objectName, const wchar_t* accountSid, DWORD accessMask) {
#define ZUL_ACCESS_LOG(text, ...)                                                                       \
    ZULLogMessageW(1, __FILE__, __LINE__, kFunction, text L"pszFileName[%s] pszAccountName[%s] dwAccessMask[%d] (%d)", \
                   ##__VA_ARGS__, objectName, accountSid, static_cast<int>(accessMask), static_cast<int>(::GetLastError()))
    LocalSid account;
    if (!objectName || !accountSid || !::ConvertStringSidToSidW(accountSid, &account.sid)) {
        ZUL_ACCESS_LOG(L"ConvertStringSidToSid() failed. ");
        return false;
    }
    std::vector<BYTE> oldDescriptor;
    std::vector<BYTE> newDescriptor;
    if (isFileSystemObject) {
        DWORD needed = 0;
        // A read without a buffer is expected to fail with ERROR_INSUFFICIENT_BUFFER and to set
        // needed; success here leaves nothing to rewrite and ends the call.
        if (::GetFileSecurityW(objectName, DACL_SECURITY_INFORMATION, nullptr, 0, &needed)) return false;
        if (::GetLastError() != ERROR_INSUFFICIENT_BUFFER) {
            ZUL_ACCESS_LOG(L"GetFileSecurity() failed(1). ");
            return false;
        }
        oldDescriptor.assign(needed, 0);
        if (!::GetFileSecurityW(objectName, DACL_SECURITY_INFORMATION, oldDescriptor.data(), needed, &needed)) {
            ZUL_ACCESS_LOG(L"GetFileSecurity() failed(2). ");
            return false;
        }
        if (!ZULRewriteDacl(oldDescriptor.data(), account.sid, accessMask, newDescriptor, objectName, accountSid)) return false;
        if (!::SetFileSecurityW(objectName, DACL_SECURITY_INFORMATION, newDescriptor.data())) {
            ZUL_ACCESS_LOG(L"SetFileSecurity() failed. ");
            return false;
        }
        return true;
    }
    auto& spooler = kv::platform::CurrentSpooler();
    // Storing a new list on the queue needs WRITE_DAC, which PRINTER_ALL_ACCESS includes.
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
    HANDLE raw = nullptr;
    if (!spooler.OpenPrinter(const_cast<LPWSTR>(objectName), &raw, &defaults)) {
        ZUL_ACCESS_LOG(L"OpenPrinter() failed. ");
        return false;
    }
    const kv::platform::SpoolerPrinter owned(spooler, raw);
    DWORD needed = 0;
    if (spooler.GetPrinter(raw, 3, nullptr, 0, &needed)) return false;
    if (spooler.GetLastError() != ERROR_INSUFFICIENT_BUFFER) {
        ZUL_ACCESS_LOG(L"GetPrinter() failed(1). ");
        return false;
    }
    oldDescriptor.assign(needed, 0);
    if (!spooler.GetPrinter(raw, 3, oldDescriptor.data(), needed, &needed)) {
        ZUL_ACCESS_LOG(L"GetPrinter() failed(2). ");
        return false;
    }
    // pSecurityDescriptor points into this same buffer, so oldDescriptor must not be resized or
    // reused until the rewrite is done.
    auto* info = reinterpret_cast<PRINTER_INFO_3*>(oldDescriptor.data());
    if (!ZULRewriteDacl(info->pSecurityDescriptor, account.sid, accessMask, newDescriptor, objectName, accountSid)) {
        return false;
    }
    PRINTER_INFO_3 updated{newDescriptor.data()};
    if (!spooler.SetPrinter(raw, 3, reinterpret_cast<LPBYTE>(&updated), 0)) {
        ZUL_ACCESS_LOG(L"SetPrinter() failed. ");
        return false;
    }
    return true;
#undef ZUL_ACCESS_LOG
}

bool AddAccessRights(const wchar_t* printerName) {
    return AddAccessRights(false, printerName, ZULAccountEveryone, ZULAccessMaskQueue);
}
