// Access lists rewritten on descriptors built in memory, and on a real folder.
#include "station/stationutil/ZULAccessRightsUtil.h"

#include "common/tests/test_files.h"

#include <gtest/gtest.h>

#include <aclapi.h>
#include <sddl.h>

#include <string>
#include <vector>

namespace {

// One entry as (type, flags, mask, account) in SDDL's words for the account.
struct Entry {
    int type;
    int flags;
    DWORD mask;
    std::wstring account;
    bool operator==(const Entry& o) const { return type == o.type && flags == o.flags && mask == o.mask && account == o.account; }
};

std::ostream& operator<<(std::ostream& out, const Entry& e) {
    return out << "(" << e.type << "," << e.flags << ",0x" << std::hex << e.mask << std::dec << ","
               << std::string(e.account.begin(), e.account.end()) << ")";
}

struct Dacl {
    bool present = false;
    std::vector<Entry> entries;
    SECURITY_DESCRIPTOR_CONTROL control = 0;
};

Dacl Read(PSECURITY_DESCRIPTOR sd) {
    Dacl d;
    BOOL present = FALSE, defaulted = FALSE;
    PACL acl = nullptr;
    EXPECT_TRUE(::GetSecurityDescriptorDacl(sd, &present, &acl, &defaulted));
    DWORD revision = 0;
    ::GetSecurityDescriptorControl(sd, &d.control, &revision);
    d.present = present && acl;
    if (!d.present) return d;
    for (DWORD i = 0; i < acl->AceCount; ++i) {
        void* ace = nullptr;
        ::GetAce(acl, i, &ace);
        auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(ace);
        LPWSTR text = nullptr;
        ::ConvertSidToStringSidW(&allowed->SidStart, &text);
        d.entries.push_back({allowed->Header.AceType, allowed->Header.AceFlags, allowed->Mask, text ? text : L"?"});
        ::LocalFree(text);
    }
    return d;
}

struct Built {
    PSECURITY_DESCRIPTOR sd = nullptr;
    explicit Built(const wchar_t* sddl) {
        EXPECT_TRUE(::ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1, &sd, nullptr)) << "SDDL";
    }
    ~Built() { ::LocalFree(sd); }
};

PSID Everyone() {
    static PSID sid = [] {
        PSID s = nullptr;
        ::ConvertStringSidToSidW(L"S-1-1-0", &s);
        return s;
    }();
    return sid;
}

constexpr int A = ACCESS_ALLOWED_ACE_TYPE;
constexpr int D = ACCESS_DENIED_ACE_TYPE;
constexpr int OICI = OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE;
const std::wstring kAdmins = L"S-1-5-32-544", kSystem = L"S-1-5-18", kEveryone = L"S-1-1-0";

TEST(AccessRights, RewriteKeepsOthersDropsOldEntriesForTheAccountAndInheritedStayLast) {
    struct Case {
        const char* name;
        const wchar_t* sddl;
        std::vector<Entry> expected;
        SECURITY_DESCRIPTOR_CONTROL control;  // of the inheritance bits
    } cases[] = {
        {"no list: the one entry", L"O:BAG:BA", {{A, OICI, ZULAccessMaskQueue, kEveryone}}, 0},
        {"empty list", L"D:", {{A, OICI, ZULAccessMaskQueue, kEveryone}}, 0},
        {"explicit everyone replaced, denied for others kept, inherited after",
         L"D:(D;;FA;;;SY)(A;;FA;;;BA)(A;;0x1;;;WD)(A;ID;FA;;;SY)(A;ID;FR;;;WD)",
         {{D, 0, FILE_ALL_ACCESS, kSystem},
          {A, 0, FILE_ALL_ACCESS, kAdmins},
          {A, OICI, ZULAccessMaskQueue, kEveryone},
          {A, INHERITED_ACE, FILE_ALL_ACCESS, kSystem},
          {A, INHERITED_ACE, FILE_GENERIC_READ, kEveryone}},
         0},
        {"protected stays protected", L"D:P(A;;FA;;;BA)",
         {{A, 0, FILE_ALL_ACCESS, kAdmins}, {A, OICI, ZULAccessMaskQueue, kEveryone}}, SE_DACL_PROTECTED},
        {"auto-inherited keeps its inheritance", L"D:AI(A;;FA;;;BA)(A;ID;FA;;;SY)",
         {{A, 0, FILE_ALL_ACCESS, kAdmins}, {A, OICI, ZULAccessMaskQueue, kEveryone}, {A, INHERITED_ACE, FILE_ALL_ACCESS, kSystem}},
         SE_DACL_AUTO_INHERIT_REQ | SE_DACL_AUTO_INHERITED},
    };
    for (const auto& c : cases) {
        Built old(c.sddl);
        std::vector<BYTE> out;
        ASSERT_TRUE(ZULRewriteDacl(old.sd, Everyone(), ZULAccessMaskQueue, out)) << c.name;
        Dacl d = Read(out.data());
        EXPECT_TRUE(d.present) << c.name;
        EXPECT_EQ(d.entries, c.expected) << c.name;
        EXPECT_EQ(d.control & (SE_DACL_PROTECTED | SE_DACL_AUTO_INHERITED | SE_DACL_AUTO_INHERIT_REQ), c.control) << c.name;

        // Again on the result: the same list.
        std::vector<BYTE> again;
        ASSERT_TRUE(ZULRewriteDacl(out.data(), Everyone(), ZULAccessMaskQueue, again)) << c.name;
        EXPECT_EQ(Read(again.data()).entries, c.expected) << c.name << " (rerun)";
    }
}

TEST(AccessRights, TheGrantedMasksLeaveOutDeleteAndPermissionChanges) {
    for (DWORD mask : {ZULAccessMaskQueue, ZULAccessMaskHotFolder}) {
        EXPECT_EQ(mask & (WRITE_DAC | WRITE_OWNER), 0u) << std::hex << mask;
    }
    EXPECT_EQ(ZULAccessMaskQueue & DELETE, 0u);
    EXPECT_EQ(ZULAccessMaskQueue & (PRINTER_ACCESS_USE | PRINTER_ACCESS_ADMINISTER),
              static_cast<DWORD>(PRINTER_ACCESS_USE | PRINTER_ACCESS_ADMINISTER));
    EXPECT_EQ(ZULAccessMaskHotFolder & FILE_GENERIC_WRITE, static_cast<DWORD>(FILE_GENERIC_WRITE));
}

TEST(AccessRights, AFolderGetsTheEntryAndAnUnknownObjectOrAccountFails) {
    std::wstring folder = kvtest::TestFolder() + L"\\hot_acl";
    ::CreateDirectoryW(folder.c_str(), nullptr);
    ASSERT_TRUE(AddAccessRights(true, folder.c_str(), ZULAccountEveryone, ZULAccessMaskHotFolder));
    DWORD needed = 0;
    ::GetFileSecurityW(folder.c_str(), DACL_SECURITY_INFORMATION, nullptr, 0, &needed);
    std::vector<BYTE> sd(needed);
    ASSERT_TRUE(::GetFileSecurityW(folder.c_str(), DACL_SECURITY_INFORMATION, sd.data(), needed, &needed));
    Dacl d = Read(sd.data());
    int forEveryone = 0;
    for (const auto& e : d.entries) {
        if (e.account == kEveryone && !(e.flags & INHERITED_ACE)) {
            ++forEveryone;
            // Wine keeps a file's list as the nearest it can store (it adds FILE_DELETE_CHILD).
            EXPECT_EQ(e.mask & ZULAccessMaskHotFolder, ZULAccessMaskHotFolder) << std::hex << e.mask;
            EXPECT_EQ(e.mask & (WRITE_DAC | WRITE_OWNER), 0u) << std::hex << e.mask;
            EXPECT_EQ(e.flags, OICI);
        }
    }
    EXPECT_EQ(forEveryone, 1);
    ASSERT_TRUE(AddAccessRights(true, folder.c_str(), ZULAccountEveryone, ZULAccessMaskHotFolder));
    EXPECT_FALSE(AddAccessRights(true, (folder + L"\\missing").c_str(), ZULAccountEveryone, ZULAccessMaskHotFolder));
    EXPECT_FALSE(AddAccessRights(true, folder.c_str(), L"not a sid", ZULAccessMaskHotFolder));
    EXPECT_FALSE(AddAccessRights(L"KV470 no such queue"));
}

}  // namespace
