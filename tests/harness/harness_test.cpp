#include <gtest/gtest.h>
#include <windows.h>

namespace {

const wchar_t* HarnessName() { return sizeof(void*) == 8 ? L"KvHarness.dll" : L"KvHarness32.dll"; }

struct Module {
    HMODULE h = LoadLibraryW(HarnessName());
    ~Module() {
        if (h) FreeLibrary(h);
    }
};

TEST(Harness, DllExportsByOrdinalAndByName) {
    Module m;
    ASSERT_NE(m.h, nullptr) << "error " << GetLastError();
    using Answer = int (*)(int);
    auto answer = reinterpret_cast<Answer>(GetProcAddress(m.h, MAKEINTRESOURCEA(7)));
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer(7), 42);
    EXPECT_EQ(GetProcAddress(m.h, "KvHarnessAnswer"), nullptr) << "exported without a name";

    using Arch = int (*)();
    auto arch = reinterpret_cast<Arch>(GetProcAddress(m.h, "KvHarnessArch"));
    ASSERT_NE(arch, nullptr);
    EXPECT_EQ(reinterpret_cast<FARPROC>(arch), GetProcAddress(m.h, MAKEINTRESOURCEA(8)));
    EXPECT_EQ(arch(), static_cast<int>(sizeof(void*)));

    using Std = int(WINAPI*)(int, int);
    auto sub = reinterpret_cast<Std>(GetProcAddress(m.h, "KvHarnessStdcall"));
    ASSERT_NE(sub, nullptr) << "stdcall names are exported undecorated";
    EXPECT_EQ(sub(10, 3), 7);
}

}  // namespace
