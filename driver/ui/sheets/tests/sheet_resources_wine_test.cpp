// The resource set of a sheet over the driver's resource modules, and the device sheet's version
// page created from it and shown in a property sheet (Wine, Xvfb).
#include <windows.h>
#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "driver/ui/engine/tests/EngineFixture.h"
#include "driver/ui/modeldata/tests/ModelFixture.h"
#include "driver/ui/sheets/tests/SheetTestSupport.h"
#include "tests/uidriver/SheetDriver.h"
#include "driver/ui/sheets/CQYRes.h"
#include "driver/ui/sheets/VersionPage.h"

namespace kv::driverui {
namespace {

using test::DriverModules;

// The common property-sheet callback as the host gives it: records every call; function 0
// answers a page handle (the real one, or none when refused).
struct HostCalls {
    struct Call { LONG function; LPARAM lParam1; };
    std::vector<Call> calls;
    // Handles of accepted pages only. Whoever fills this has to give each handle either to
    // PropertySheetW, which then owns it, or to DestroyPropertySheetPage.
    std::vector<HPROPSHEETPAGE> pages;
    bool refuse = false;
};
// The callback reaches its record through this pointer and dereferences it unchecked, so a test
// points it at its HostCalls before a page is added and resets it while that object is still
// alive.
HostCalls* g_host = nullptr;
// The call is recorded before the refusal is decided, so a refused page still shows up in calls
// but not in pages. An accepted page is answered with its own handle; other functions, such as
// setting the start page, get 1.
LONG_PTR CALLBACK RecordingCallback(HANDLE, UINT function, LPARAM lParam1, LPARAM) {
    g_host->calls.push_back({static_cast<LONG>(function), lParam1});
    if (function == CPSFUNC_ADD_HPROPSHEETPAGE) {
        if (g_host->refuse) return 0;
        g_host->pages.push_back(reinterpret_cast<HPROPSHEETPAGE>(lParam1));
        return lParam1;
    }
    return 1;
}
// An opaque value that is never dereferenced here: the recording callback ignores its handle
// argument, so what counts is that it is not null.
const HANDLE kSheet = reinterpret_cast<HANDLE>(0x4344);

// TRUE for WM_INITDIALOG lets the dialog manager set the default focus; FALSE for the rest leaves
// those messages to default handling.
INT_PTR CALLBACK QuietPage(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

TEST(SheetResources, BitmapsMaskColoursAndPrintTicketTexts) {
    CQYRes res(DriverModules(), L"KV470", L"KV470");
    ASSERT_TRUE(res.IsUsable());
    ASSERT_NE(res.UiModule(), nullptr);
    EXPECT_EQ(res.GetBitmapMaskColor(3100), kListedBitmapMask) << "a listed 24-bit bitmap";
    EXPECT_EQ(res.GetBitmapMaskColor(2362), kDefaultBitmapMask) << "not listed";
    EXPECT_EQ(res.GetBitmapMaskColor(4999), kDefaultBitmapMask) << "listed nowhere, missing";
    // The loaded bitmap belongs to the caller, hence the DeleteObject after its width has been
    // read.
    HBITMAP circle = res.LoadBitmap(5297);
    ASSERT_NE(circle, nullptr);
    BITMAP info{};
    GetObjectW(circle, sizeof info, &info);
    EXPECT_EQ(info.bmWidth, 151);
    DeleteObject(circle);

    wchar_t text[kResourcePathChars];
    EXPECT_GT(res.LoadPrintTicketText(PrintTicketFeature::PageOutputQuality, 2, text), 0);
    EXPECT_STREQ(text, L"High Image Quality") << "quality options come from the UI module";
    // A negative option asks for the feature's own caption instead of one of its options: -2 gives
    // it for the quality feature here, -1 for pages per sheet below.
    EXPECT_GT(res.LoadPrintTicketText(PrintTicketFeature::PageOutputQuality, -2, text), 0);
    EXPECT_STREQ(text, L"Quality Level");
    // An option without a text answers 0. Just the return value is checked, since nothing here
    // fixes what the buffer holds afterwards.
    EXPECT_EQ(res.LoadPrintTicketText(PrintTicketFeature::JobNUp, 3, text), 0);
    EXPECT_GT(res.LoadPrintTicketText(PrintTicketFeature::JobNUp, -1, text), 0);
    EXPECT_STREQ(text, L"Pages per Sheet");
    EXPECT_STREQ(res.PrinterName(), L"KV470");

    // Without a common module file the set still has its object: strings, no bitmaps.
    ResourceModulePaths noCommon = DriverModules();
    noCommon.common = uidriver::ProgramFolder() + L"NoSuchModule.dll";
    CQYRes partial(noCommon, L"KV470", L"KV470");
    EXPECT_EQ(partial.LoadUiString(14999), L"Version");
    EXPECT_EQ(partial.LoadBitmap(5297), nullptr);
    // Bitmap 3100 had the listed mask above. Without the common module it falls back to the
    // default, so an id's place in the list does not settle its mask alone.
    EXPECT_EQ(partial.GetBitmapMaskColor(3100), kDefaultBitmapMask);
    CQYRes unnamed(DriverModules(), nullptr, L"KV470");
    EXPECT_FALSE(unnamed.IsUsable()) << "both names are mandatory";
    EXPECT_EQ(unnamed.LoadUiString(14999), L"");
}

TEST(SheetResources, DocumentPageAndStartPageThroughTheHostCallback) {
    HostCalls host;
    g_host = &host;
    CQYRes res(DriverModules(), L"KV470", L"KV470");
    // The start page can be chosen only after a page was added; before that the request is
    // answered with 0.
    EXPECT_EQ(res.SetStartPage(1), 0) << "no sheet yet";
    EXPECT_EQ(res.AddDocumentPropertyPage(nullptr, RecordingCallback, nullptr, PSP_USEICONID, QuietPage), 0);
    ASSERT_EQ(res.AddDocumentPropertyPage(kSheet, RecordingCallback, nullptr, PSP_USEICONID, QuietPage), 1);
    // Exactly one call after two attempts: the attempt with the null sheet was turned down before
    // it reached the host.
    ASSERT_EQ(host.calls.size(), 1u);
    EXPECT_EQ(host.calls[0].function, CPSFUNC_ADD_HPROPSHEETPAGE);
    // Page numbers start at 1. Both 0 and 2 are rejected inside the set, which the call count
    // below confirms: it rises from one to two for the single valid request.
    EXPECT_EQ(res.SetStartPage(0), 0);
    EXPECT_EQ(res.SetStartPage(2), 0) << "no second page";
    EXPECT_EQ(res.SetStartPage(1), 1);
    ASSERT_EQ(host.calls.size(), 2u);
    EXPECT_EQ(host.calls[1].function, CPSFUNC_SET_HSTARTPAGE);
    // The host is told the start page by its handle, not by its number, and it must be the handle
    // handed over when the page was added.
    EXPECT_EQ(reinterpret_cast<HPROPSHEETPAGE>(host.calls[1].lParam1), res.MainPage());
    host.refuse = true;
    // A second, fresh set, so that the refusal is not mixed up with the page the first set already
    // has.
    CQYRes other(DriverModules(), L"KV470", L"KV470");
    EXPECT_EQ(other.AddDocumentPropertyPage(kSheet, RecordingCallback, nullptr, PSP_USEICONID, QuietPage), 0);
    // No property sheet is built in this test, so nothing else takes over the accepted page and it
    // is destroyed by hand. The refused page was not stored and is not touched here.
    for (HPROPSHEETPAGE page : host.pages) DestroyPropertySheetPage(page);
    g_host = nullptr;
}

class VersionPageSheet : public ::testing::Test {
protected:
    // Shows the version page in a modeless sheet and reads line 31105.
    std::wstring ShownVersionLine(CQYRes& res, bool withResources = true) {
        // A new record and new data for each showing, so a second call within one test sees
        // changes made to the model's files in between.
        HostCalls host;
        g_host = &host;
        data_ = world_.Make();
        // The context holds plain pointers to the data and the resource set. It is a member, as is
        // the data, because the page still uses it after AddDevicePropertyPage has returned.
        context_ = {data_.get(), withResources ? &res : nullptr};
        EXPECT_EQ(res.AddDevicePropertyPage(kSheet, RecordingCallback, &context_, VersionPageDialogProc), 1);
        // The host callback runs only while the page is being added, so the pointer is cleared
        // before the early returns below can leave it dangling.
        g_host = nullptr;
        // The fatal ASSERT macros cannot be used in a function that returns a value, so a failure
        // comes back as a marker text that no caller expects.
        if (host.pages.size() != 1) return L"(no page)";
        PROPSHEETHEADERW header{};
        header.dwSize = sizeof header;
        // With PSH_MODELESS the call returns the sheet's window at once. A modal sheet would block
        // here until someone closed it, and the texts could not be read.
        header.dwFlags = PSH_MODELESS;
        header.pszCaption = L"KV470 Properties";
        header.nPages = 1;
        // The pages are passed as ready handles, so PSH_PROPSHEETPAGE stays unset. From here on
        // the sheet owns them and destroys them, which is why there is no DestroyPropertySheetPage
        // in this method.
        header.phpage = host.pages.data();
        HWND sheet = reinterpret_cast<HWND>(PropertySheetW(&header));
        EXPECT_NE(sheet, nullptr) << "the sheet opens (needs a display)";
        if (!sheet) return L"(no sheet)";
        HWND page = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
        wchar_t text[300] = {};
        GetDlgItemTextW(page, 31105, text, 300);
        wchar_t family[100] = {};
        GetDlgItemTextW(page, 31104, family, 100);
        EXPECT_STREQ(family, L"KV470 Printer Driver") << "the template's fixed text";
        // An empty name means no screenshot. It has to be taken before the sheet is destroyed.
        if (!capture_.empty()) {
            EXPECT_TRUE(uidriver::CaptureScreen(sheet, capture_));
        }
        DestroyWindow(sheet);
        return text;
    }
    // Declared before the data made from it, so that it is destroyed after that data.
    test::EngineWorld world_;
    std::unique_ptr<CData> data_;
    CDevicePageContext context_;
    std::wstring capture_;
};

TEST_F(VersionPageSheet, ShowsTheVersionOfTheDriverInformationFile) {
    CQYRes res(DriverModules(), L"KV470", L"KV470");
    capture_ = L"device_version_page";
    EXPECT_EQ(ShownVersionLine(res), L"Version 5.00") << "no DriverVersion: the device page's default";
    // Cleared so that the second showing does not take a screenshot under the same name.
    capture_.clear();
    const modeldata::Text info = modeldata::test::ModelPath("TAV470.INI");
    // Written after the first showing; the next call makes its data anew and so picks up 6.10.
    ASSERT_TRUE(world_.model.WriteProfileValue(info, u"VersionInformation", u"DriverVersion", u"6.10"));
    EXPECT_EQ(ShownVersionLine(res), L"Version 6.10");
}

TEST_F(VersionPageSheet, WithoutAResourceModuleOnlyTheBlankAndTheVersion) {
    CQYRes res(DriverModules(), L"KV470", L"KV470");
    // The page is still created from res, and its fixed text is still checked. Only the context
    // lacks the set, so the label is empty and the line is a blank plus the default version.
    EXPECT_EQ(ShownVersionLine(res, false), L" 5.00");
    CQYRes noUi(ResourceModulePaths{}, nullptr, nullptr);
    // The host pointer is null again by now, so this also relies on the set refusing before it
    // calls the host: the recording callback would dereference null.
    EXPECT_EQ(noUi.AddDevicePropertyPage(kSheet, RecordingCallback, &context_, VersionPageDialogProc), 0)
        << "a set without its modules creates no page";
}

TEST(VersionText, LinesAreBounded) {
    EXPECT_EQ(ComposeVersionLine(L"Version", L"5.00"), L"Version 5.00");
    EXPECT_EQ(ComposeVersionLine(L"", L"5.00"), L" 5.00");
    // The label "Version" and the blank make 8 characters; of the 200 digits 127 are kept, 135 in
    // all.
    EXPECT_EQ(ComposeVersionLine(L"Version", std::wstring(200, L'9')).size(), 8u + 127u) << "the version at most 127";
    // A label of 259 characters comes back unchanged, with neither the blank nor any part of the
    // version.
    EXPECT_EQ(ComposeVersionLine(std::wstring(259, L'w'), L"5.00"), std::wstring(259, L'w')) << "no room for the blank";
    EXPECT_EQ(ComposeCopyrightLine(L"Copyright %s Norda", L"2026"), L"Copyright 2026 Norda");
    // The text from the resources is not used as a printf format: a %d in it stays as it is and
    // consumes no argument.
    EXPECT_EQ(ComposeCopyrightLine(L"Copyright %d %s", L"2026"), L"Copyright %d 2026") << "only %s is replaced";
    EXPECT_EQ(ComposeCopyrightLine(L"", L"2026"), L"");
}

}  // namespace
}  // namespace kv::driverui

namespace kv::driverui {
namespace {

// The resource set's UI module for a language: the reader's language manager selects that
// language first, so its answer for the UI module key is the module of that language; without a
// language the manager answers for its own.
TEST(SheetResources, TheUiModuleOfAGivenLanguage) {
    modeldata::test::MemoryModelHost host;
    modeldata::test::InstallDataSet(host, "TAV470.INI", {"TAV470.DAT"});
    host.language.available = true;
    // Both module keys are given the same path, so the expectations hold whichever of the two is
    // asked for.
    host.language.paths = {{u"UIRESModuleI64", u"C:\\drv\\TaviskresEN.dll"}, {u"UIRESModuleI", u"C:\\drv\\TaviskresEN.dll"}};
    host.language.pathsByLanguage[1041] = {{u"UIRESModuleI64", u"C:\\drv\\TaviskresJA.dll"},
                                           {u"UIRESModuleI", u"C:\\drv\\TaviskresJA.dll"}};
    const std::wstring printer(modeldata::test::kPrinter.begin(), modeldata::test::kPrinter.end());
    const std::wstring driver(modeldata::test::kDriver.begin(), modeldata::test::kDriver.end());
    const HANDLE handle = reinterpret_cast<HANDLE>(test::kPrinterHandle);
    ResourceModulePaths plain, japanese, unknown;
    ASSERT_TRUE(FindResourceModulePaths(printer.c_str(), driver.c_str(), handle, plain, kAnyLanguage, &host));
    EXPECT_EQ(plain.ui, L"C:\\drv\\TaviskresEN.dll");
    ASSERT_TRUE(FindResourceModulePaths(printer.c_str(), driver.c_str(), handle, japanese, 1041, &host));
    EXPECT_EQ(japanese.ui, L"C:\\drv\\TaviskresJA.dll");
    // The path alone would not show how it was found; the recorded call proves that the language
    // was selected.
    EXPECT_NE(std::find(host.language.calls.begin(), host.language.calls.end(), u"select 1041"), host.language.calls.end());
    // Set again so that the next lookup does not depend on what selecting 1041 left in the
    // scripted paths. Language 1036 has no entry of its own.
    host.language.paths = {{u"UIRESModuleI64", u"C:\\drv\\TaviskresEN.dll"}, {u"UIRESModuleI", u"C:\\drv\\TaviskresEN.dll"}};
    ASSERT_TRUE(FindResourceModulePaths(printer.c_str(), driver.c_str(), handle, unknown, 1036, &host));
    EXPECT_EQ(unknown.ui, L"C:\\drv\\TaviskresEN.dll") << "a language the manager cannot choose keeps its own";
    host.language.available = false;
    ResourceModulePaths without;
    ASSERT_TRUE(FindResourceModulePaths(printer.c_str(), driver.c_str(), handle, without, 1041, &host));
    // The Japanese paths are still scripted for 1041, so finding them here would mean that the
    // unavailable manager had been asked.
    EXPECT_EQ(without.ui.find(L"TaviskresJA"), std::wstring::npos) << "no language manager: the driver-information file's module";
}

}  // namespace
}  // namespace kv::driverui
