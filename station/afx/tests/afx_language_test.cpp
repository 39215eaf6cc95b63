// Language modules found by locale, and the sample program run headless for its exit codes.
#include "station/afx/sample/SampleApp.h"
#include "station/afx/sample/SampleResource.h"
#include "tests/windriver/DialogDriver.h"
#include "platform/handles.h"

#include <gtest/gtest.h>

namespace {

using afx::testing::DialogDriver;

CString BinFolder() {
    wchar_t exe[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, exe, MAX_PATH);
    CString path(exe);
    return path.Left(path.ReverseFind(L'\\') + 1);
}

CString SamplePattern() { return BinFolder() + L"KvAfxSample%s.dll"; }

CString ModuleString(HINSTANCE module, UINT id) {
    CString text;
    text.LoadString(module, id);
    return text;
}

TEST(AfxLanguage, ModuleByThreeLetterNameThenByIsoNameElseNone) {
    struct Case {
        LCID lcid;
        const wchar_t* languageString;  // string 1 of the module found, null for none
    } cases[] = {
        {0x0411, L"1041"},   // JPN
        {0x0809, L"2057"},   // ENG missing, "en" found
        {0x040C, nullptr},   // FRA, "fr": none
        {LOCALE_SYSTEM_DEFAULT, nullptr},  // "LOC": none
    };
    for (const auto& c : cases) {
        HINSTANCE module = AfxLoadLangResourceDLLForLocale(SamplePattern(), c.lcid);
        if (!c.languageString) {
            EXPECT_EQ(module, nullptr) << std::hex << c.lcid;
            continue;
        }
        ASSERT_NE(module, nullptr) << std::hex << c.lcid;
        EXPECT_EQ(ModuleString(module, IDS_LANGUAGE), c.languageString) << std::hex << c.lcid;
        ::FreeLibrary(module);
    }
    // A file name that does not fit the 274-character buffer gives no module.
    CString longPattern = BinFolder() + CString(L'x', 270) + L"%s.dll";
    EXPECT_EQ(AfxLoadLangResourceDLLForLocale(longPattern, 0x0411), nullptr);
}

TEST(AfxLanguage, PatternIsTheExecutablePathWithTheCodeBeforeDll) {
    CString pattern = AfxLangResourcePattern(::GetModuleHandleW(nullptr));
    EXPECT_EQ(pattern, BinFolder() + L"afx_test%s.dll");
}

TEST(AfxLanguage, DialogsAndStringsComeFromTheModuleInForce) {
    HINSTANCE module = AfxLoadLangResourceDLLForLocale(SamplePattern(), 0x0411);
    ASSERT_NE(module, nullptr);
    AfxSetResourceHandle(module);
    {
        DialogDriver driver;
        CSampleDlg dlg;
        driver.Start([&] { dlg.DoModal(); });
        HWND hwnd = driver.WaitForDialog(IDD_SAMPLE);
        ASSERT_NE(hwnd, nullptr);
        EXPECT_EQ(driver.GetWindowText(hwnd), L"\x30D5\x30EC\x30FC\x30E0\x30EF\x30FC\x30AF\x898B\x672C");
        EXPECT_EQ(driver.GetText(hwnd, IDCANCEL), L"\x30AD\x30E3\x30F3\x30BB\x30EB");
        EXPECT_TRUE(driver.Capture(hwnd, DialogDriver::CapturePath(L"afx_sample_main_jpn")));
        driver.Click(hwnd, IDC_ASK);
        auto box = driver.WaitForMessageBox();
        ASSERT_TRUE(box);
        EXPECT_EQ(box.text, L"\x7D9A\x3051\x307E\x3059\x304B?");
        driver.AnswerMessageBox(box, IDNO);
        driver.Click(hwnd, IDCANCEL);
        ASSERT_TRUE(driver.WaitForExit());
    }
    AfxSetResourceHandle(nullptr);
    ::FreeLibrary(module);
}

// Runs the sample program in this prefix and returns its exit code (-1000 when it did not run).
int RunSample(const CString& arguments) {
    CString command = L"\"" + BinFolder() + L"KvAfxSample.exe\" " + arguments;
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi{};
    std::vector<wchar_t> line(command.GetString(), command.GetString() + command.GetLength() + 1);
    if (!::CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return -1000;
    kv::platform::UniqueHandle process(pi.hProcess), thread(pi.hThread);
    ::WaitForSingleObject(process.get(), afx::testing::kGuardMs);
    DWORD code = 0;
    ::GetExitCodeProcess(process.get(), &code);
    return static_cast<int>(code);
}

TEST(AfxSampleProgram, HeadlessRunsEndWithTheirExitCodes) {
    // A key of this process: the x64 and x86 tests run side by side in one prefix.
    const CString key = CString(L"KV470 Framework Sample ") + CString(std::to_wstring(::GetCurrentProcessId()));
    const CString keyPath = L"Software\\" + key;
    ::RegDeleteTreeW(HKEY_CURRENT_USER, keyPath);
    // The module the program's default search must find, by the same rules in this process.
    LCID expectedLcid = 0;
    HINSTANCE expected = AfxLoadLangResourceDLLFromUserLocale(SamplePattern(), expectedLcid);
    int defaultLanguage = expected ? _wtoi(ModuleString(expected, IDS_LANGUAGE)) : 0;
    if (expected) ::FreeLibrary(expected);

    struct Case {
        CString arguments;
        int exitCode;
    } cases[] = {
        {L"/exit 5", 5},
        {L"/EXIT 0 /langcheck", 0},
        {L"/lang 411 /langcheck", 1041},
        {L"/LANG 809 /LangCheck", 2057},
        {L"/lang 40c /langcheck", 0},
        {L"/langcheck", defaultLanguage},
        {L"/profile \"" + key + L"\"", 1},
        {L"/PROFILE \"" + key + L"\"", 2},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RunSample(c.arguments), c.exitCode) << std::string(c.arguments.str().begin(), c.arguments.str().end());
    }
    DWORD count = 0, size = sizeof(count);
    EXPECT_EQ(::RegGetValueW(HKEY_CURRENT_USER, keyPath + L"\\Framework Sample\\Runs", L"Count",
                             RRF_RT_REG_DWORD, nullptr, &count, &size),
              ERROR_SUCCESS);
    EXPECT_EQ(count, 2u);
    ::RegDeleteTreeW(HKEY_CURRENT_USER, keyPath);
}

}  // namespace
