// The print-ticket service stand-in over the installed KV470 driver: outside tickets that the
// service refuses before the provider sees them, and the calls that reach it.
#include <windows.h>
#include <winspool.h>
#include <prntvpt.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "driver/ui/modeldata/tests/WineTestPaths.h"
#include "layers/driverinstall/driver_install.h"
#include "layers/driverinstall/module_names.h"
#include "layers/ptservice/PtService.h"

namespace kv::layers {
namespace {

using modeldata::test::DosPath;
using modeldata::test::ModuleFolder;

constexpr const wchar_t* kConfigModule = kv::layers::modules::kTavisk;
constexpr const wchar_t* kPsf = L"http://schemas.microsoft.com/windows/2003/08/printing/printschemaframework";
constexpr const wchar_t* kPsk = L"http://schemas.microsoft.com/windows/2003/08/printing/printschemakeywords";

// The root declares psf, psk, xsi and xsd, so a body may use these four prefixes without declaring
// them itself.
std::wstring Ticket(const std::wstring& body) {
    return std::wstring(L"<psf:PrintTicket xmlns:psf=\"") + kPsf + L"\" xmlns:psk=\"" + kPsk +
           L"\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" version=\"1\">" +
           body + L"</psf:PrintTicket>";
}

// The driver and its queue are installed once for the suite and shared through the static members,
// while each test gets its own `service_`, opened in SetUp. A provider call count therefore never
// carries over from one test to the next.
class PtServiceTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The process id in the queue name, and so in the driver name, keeps test processes
        // running at the same time from sharing a queue.
        queue_ = L"KV470 PtService " + std::to_wstring(GetCurrentProcessId());
        install_ = new DriverInstall(queue_, queue_ + L" Driver", DosPath(KV_DRIVERDATA_DIR), ModuleFolder() + kConfigModule,
                                     L"TAV470.INI", {L"TAV470.DAT"});
    }
    static void TearDownTestSuite() {
        // The name is copied first because it is still needed once the object that supplies it is
        // gone. The driver is deleted last, since Windows refuses to delete a printer driver that
        // a queue still uses.
        std::wstring driver = install_->DriverName();
        delete install_;
        install_ = nullptr;
        DeletePrinterDriverW(nullptr, nullptr, const_cast<LPWSTR>(driver.c_str()));
    }
    void SetUp() override {
        // A fatal failure in SetUp makes the framework skip the test body, so no test runs against
        // a service that did not open.
        ASSERT_TRUE(install_->Ok());
        ASSERT_EQ(service_.Open(ModuleFolder() + kConfigModule, queue_), S_OK);
    }
    static std::wstring queue_;
    static DriverInstall* install_;
    PtService service_;
};
std::wstring PtServiceTest::queue_;
DriverInstall* PtServiceTest::install_ = nullptr;

// Sends each bad ticket through both Validate and ToDevMode and compares the provider call count
// before and after. The error code alone would not show who refused the ticket, since a provider
// could return the same one.
TEST_F(PtServiceTest, OutsideTicketsTheServiceRefuses) {
    // A sentinel the external entity names; it must stay unread (and is never created).
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    std::wstring sentinel = std::wstring(temp) + L"kv-pt-sentinel-" + std::to_wstring(GetCurrentProcessId()) + L".txt";
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // first ticket is parsed.
    std::ofstream(sentinel.c_str()) << "secret";
    // In the last case the root after the document type is a proper framework PrintTicket, so
    // neither its name nor its namespace can be the ground for the refusal.
    const std::wstring cases[] = {
        L"<psf:PrintTicket",                                                       // malformed
        L"<?xml version=\"1.0\"?><root/>",                                          // wrong root
        std::wstring(L"<psf:PrintCapabilities xmlns:psf=\"") + kPsf + L"\"/>",      // wrong root
        L"<PrintTicket/>",                                                         // no framework namespace
        L"<!DOCTYPE psf:PrintTicket [<!ENTITY x SYSTEM \"file:///" + sentinel + L"\">]>" + Ticket(L"<psf:Property name=\"psk:X\"><psf:Value>&x;</psf:Value></psf:Property>"),
    };
    int before = service_.ProviderCalls();
    for (const std::wstring& c : cases) {
        // Validate takes its ticket by reference and may rewrite it, so it works on a copy. The
        // copy is then searched for the sentinel's content, which would be there had the entity
        // been expanded into it.
        std::wstring xml = c;
        EXPECT_EQ(service_.Validate(xml), E_PRINTTICKET_FORMAT);
        EXPECT_EQ(xml.find(L"secret"), std::wstring::npos);
        std::vector<std::uint8_t> out;
        EXPECT_EQ(service_.ToDevMode(c, service_.QueueDevMode(), out), E_PRINTTICKET_FORMAT);
    }
    EXPECT_EQ(service_.ProviderCalls(), before) << "the provider was never called";
    DeleteFileW(sentinel.c_str());
}

// Makes each kind of call once with good input and looks for something in the answer that the
// input did not hold, or held in another form.
TEST_F(PtServiceTest, CallsReachTheProvider) {
    std::wstring caps;
    // Null asks for the capabilities without a ticket.
    ASSERT_EQ(service_.Capabilities(nullptr, caps), S_OK);
    EXPECT_NE(caps.find(L"PrintCapabilities"), std::wstring::npos);
    std::wstring ticket;
    ASSERT_EQ(service_.ToTicket(service_.QueueDevMode(), ticket), S_OK);
    EXPECT_NE(ticket.find(L"PageDevmodeSnapshot"), std::wstring::npos);
    std::vector<std::uint8_t> dm;
    ASSERT_EQ(service_.ToDevMode(Ticket(L"<psf:Feature name=\"psk:PageOrientation\"><psf:Option name=\"psk:Landscape\"/></psf:Feature>"),
                                 service_.QueueDevMode(), dm),
              S_OK);
    // The size check is fatal because the next line reads the bytes as a DEVMODEW, which a shorter
    // buffer would not hold.
    ASSERT_EQ(dm.size(), 1016u);
    // 2 is DMORIENT_LANDSCAPE, the orientation the ticket asked for.
    EXPECT_EQ(reinterpret_cast<DEVMODEW*>(dm.data())->dmOrientation, 2);
    std::wstring v = Ticket(L"<psf:ParameterInit name=\"psk:JobCopiesAllDocuments\"><psf:Value xsi:type=\"xsd:integer\">40000</psf:Value></psf:ParameterInit>");
    // The 40000 copies asked for come back as 9999 in the same string, and the status is the
    // success code for a ticket that had to be changed.
    EXPECT_EQ(service_.Validate(v), S_PT_CONFLICT_RESOLVED);
    EXPECT_NE(v.find(L">9999<"), std::wstring::npos);
    // Tickets binding the framework as the default namespace reach the provider too.
    std::wstring d = std::wstring(L"<PrintTicket xmlns=\"") + kPsf + L"\" xmlns:k=\"" + kPsk +
                     L"\" version=\"1\"><Feature name=\"k:PageOrientation\"><Option name=\"k:Landscape\"/></Feature></PrintTicket>";
    // Here the elements carry no prefix and the keywords use "k" instead of "psk", so the same
    // result depends on names being resolved by namespace.
    ASSERT_EQ(service_.ToDevMode(d, service_.QueueDevMode(), dm), S_OK);
    EXPECT_EQ(reinterpret_cast<DEVMODEW*>(dm.data())->dmOrientation, 2);
}

// Follows a delta through the merge, the provider's validation and the conversion to a DEVMODE,
// then checks the limits: a value out of range, and texts refused on either side.
TEST_F(PtServiceTest, DeltaMergedOverTheBaseIsValidated) {
    const std::wstring base = Ticket(L"<psf:Feature name=\"psk:PageOrientation\"><psf:Option name=\"psk:Portrait\"/></psf:Feature>"
                                     L"<psf:ParameterInit name=\"psk:JobCopiesAllDocuments\"><psf:Value xsi:type=\"xsd:integer\">1</psf:Value></psf:ParameterInit>");
    const std::wstring delta = Ticket(L"<psf:Feature name=\"psk:PageOrientation\"><psf:Option name=\"psk:Landscape\"/></psf:Feature>"
                                      L"<psf:ParameterInit name=\"psk:JobCopiesAllDocuments\"><psf:Value xsi:type=\"xsd:integer\">3</psf:Value></psf:ParameterInit>");
    std::wstring result;
    // Orientation and copies stand in both tickets, so the delta's Landscape and 3 must take the
    // place of Portrait and 1, and nothing is left for the provider to correct.
    ASSERT_EQ(service_.MergeAndValidate(base, delta, result), S_PT_NO_CONFLICT);
    EXPECT_NE(result.find(L"psk:Landscape"), std::wstring::npos);
    EXPECT_EQ(result.find(L"psk:Portrait"), std::wstring::npos);
    EXPECT_NE(result.find(L">3</psf:Value>"), std::wstring::npos);
    std::vector<std::uint8_t> dm;
    // The merged text must itself be a ticket the service accepts, so it is fed back in and both
    // settings are read from the DEVMODE.
    ASSERT_EQ(service_.ToDevMode(result, service_.QueueDevMode(), dm), S_OK);
    EXPECT_EQ(reinterpret_cast<DEVMODEW*>(dm.data())->dmOrientation, 2);
    EXPECT_EQ(reinterpret_cast<DEVMODEW*>(dm.data())->dmCopies, 3);
    // A conflict in the delta is resolved; a malformed delta never reaches the provider.
    std::wstring many;
    // This delta names only the copies. Its 40000 replaces the base's 1 in the merge, and
    // validation then brings it down to 9999.
    EXPECT_EQ(service_.MergeAndValidate(base, Ticket(L"<psf:ParameterInit name=\"psk:JobCopiesAllDocuments\"><psf:Value xsi:type=\"xsd:integer\">40000</psf:Value></psf:ParameterInit>"), many),
              S_PT_CONFLICT_RESOLVED);
    EXPECT_NE(many.find(L">9999<"), std::wstring::npos);
    const int calls = service_.ProviderCalls();
    // The preset text shows that a refusal leaves the result string alone, first for a malformed
    // delta, then for a base with a foreign root.
    std::wstring none = L"untouched";
    EXPECT_EQ(service_.MergeAndValidate(base, L"<psf:PrintTicket", none), E_PRINTTICKET_FORMAT);
    EXPECT_EQ(service_.MergeAndValidate(L"<x/>", delta, none), E_PRINTTICKET_FORMAT);
    EXPECT_EQ(service_.ProviderCalls(), calls);
    EXPECT_EQ(none, L"untouched");
}

// Runs ptcall with the arguments; its exit code and what it printed.
int RunPtcall(const std::wstring& args, std::string& output) {
    // TRUE makes both pipe ends inheritable; the child needs the write end as its output.
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &sa, 0)) return -1;
    // The read end stays with the parent alone, so it is taken out of inheritance again.
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdOutput = writeEnd;
    // Errors share the pipe with normal output, so messages such as the usage text also reach
    // `output`.
    si.hStdError = writeEnd;
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    PROCESS_INFORMATION pi{};
    std::wstring line = L"\"" + ModuleFolder() + L"ptcall.exe\" " + args;
    // CreateProcessW may write to the command line buffer, hence the mutable string. Handle
    // inheritance must be on, or the child could not use the pipe.
    BOOL ok = CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi);
    // The parent's copy of the write end must go before the reading starts: while it is open,
    // ReadFile never reports the end of the pipe and the loop would wait forever.
    CloseHandle(writeEnd);
    if (!ok) {
        CloseHandle(readEnd);
        return -1;
    }
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(readEnd, buffer, sizeof buffer, &got, nullptr) && got) output.append(buffer, got);
    CloseHandle(readEnd);
    // Waiting comes after the pipe is drained. A child that filled the pipe would block on its
    // write, and a parent already waiting for its exit would never empty it.
    WaitForSingleObject(pi.hProcess, INFINITE);
    // Should the exit code not be readable, the run counts as failed.
    DWORD code = 1;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    return static_cast<int>(code);
}

// Runs the tool as a separate process and checks its exit code together with its printed text,
// which each failure message shows in full.
TEST_F(PtServiceTest, PtcallAnswersForTheQueue) {
    const std::wstring common = L"--module \"" + ModuleFolder() + kConfigModule + L"\" --printer \"" + queue_ + L"\"";
    std::string out;
    ASSERT_EQ(RunPtcall(common + L" --repeat 20 caps", out), 0) << out;
    EXPECT_NE(out.find("caps: 0x00000000"), std::string::npos) << out;
    EXPECT_NE(out.find("20 calls, "), std::string::npos) << out;
    std::printf("%s", out.substr(out.rfind("20 calls")).c_str());  // the figure for the record
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    std::wstring file = std::wstring(temp) + L"kv-ptcall-" + std::to_wstring(GetCurrentProcessId()) + L".xml";
    {
        // The inner block closes the stream, and so flushes the ticket, before ptcall opens the
        // file.
        std::wstring t = Ticket(L"<psf:Feature name=\"psk:PageOrientation\"><psf:Option name=\"psk:Landscape\"/></psf:Feature>");
        std::ofstream f(file.c_str(), std::ios::binary);
        // The ticket holds only ASCII characters, so one byte for each is already valid UTF-8.
        for (wchar_t c : t) f.put(static_cast<char>(c));
    }
    // RunPtcall appends to the string, so it is cleared before each further run; otherwise a
    // search could match the output of an earlier one.
    out.clear();
    ASSERT_EQ(RunPtcall(common + L" --repeat 20 to-devmode \"" + file + L"\"", out), 0) << out;
    EXPECT_NE(out.find("DEVMODE 1016 bytes, orientation 2"), std::string::npos) << out;
    std::printf("%s", out.substr(out.rfind("20 calls")).c_str());
    out.clear();
    EXPECT_EQ(RunPtcall(common + L" validate \"" + file + L"\"", out), 0) << out;
    // 0x00040001 is S_PT_NO_CONFLICT, a success code other than S_OK, so the exit code is still 0.
    EXPECT_NE(out.find("validate: 0x00040001"), std::string::npos) << out;
    DeleteFileW(file.c_str());
    out.clear();
    // Without a module and a queue the arguments are refused with 2 before anything is loaded.
    EXPECT_EQ(RunPtcall(L"caps", out), 2) << "usage";
}

}  // namespace
}  // namespace kv::layers
