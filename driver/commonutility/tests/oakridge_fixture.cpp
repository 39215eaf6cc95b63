/*
 * Builds the test installation on disk and starts copies of the test program that share it. The
 * folder root and the run id are settled once per process, from the command line if given there
 * and otherwise from the process itself, and the paths, driver names and queue names derive from
 * them. InstallSuite fills fixture texts with those names and writes them below the root.
 * StartChild passes root and run id on, so that a child computes the same names as its parent.
 */
#include "driver/commonutility/tests/oakridge_fixture.h"

#include "platform/handles.h"
#include "common/ZULFolders.h"
#include "common/tests/test_files.h"

#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace oaktest {

namespace fs = std::filesystem;

std::wstring Pid() { return std::to_wstring(GetCurrentProcessId()); }

namespace {
// Names fixed by the first process of a test run: children take them from the command line.
std::wstring Shared(const wchar_t* name, const std::wstring& fallback) {
    // An argument given with an empty value counts as absent, so the fallback applies to both.
    const std::wstring given = Argument(name);
    return given.empty() ? fallback : given;
}
std::wstring RunId() {
    // Fixed at the first call. A parent with process id 4120 uses "4120", and a child started with
    // --run=4120 uses the same text although its own id differs.
    static const std::wstring id = Shared(L"run", Pid());
    return id;
}
fs::path SelfFolder() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    return fs::path(path).parent_path();
}
}  // namespace

std::wstring DriverName() { return L"KV470 Oak Std " + RunId(); }
std::wstring DriverExName() { return L"KV470 Oak EX " + RunId(); }
std::wstring StmOffUuid() { return L"6C1D2E60-0B1A-4C47-9F55-" + RunId(); }
// Keeps ASCII and turns each other code unit into '?', so the result has as many characters as the
// input. Names that must survive the trip into fixture texts therefore have to be ASCII.
std::string Narrow(const std::wstring& text) {
    std::string out;
    for (wchar_t c : text) out += static_cast<char>(c < 0x80 ? c : '?');
    return out;
}

// Binary mode keeps the line ends as stored. A file that cannot be opened gives an empty string
// and no error, so a missing fixture shows up only in what is later read from it.
std::string Fixture(const char* name) {
    std::ifstream in(SelfFolder() / "oakridge_fixtures" / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
    // The search resumes behind the inserted text, so a replacement that contains the searched
    // text is not replaced again and the loop ends. The searched text must not be empty.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) text.replace(at, from.size(), to);
}

std::wstring Root() {
    static const std::wstring root = Shared(L"root", kvtest::TestFolder());
    return root;
}
std::wstring ProgramData() { return Root() + L"\\ProgramData\\Quintara\\KV470"; }
std::wstring ProgramFiles() { return Root() + L"\\ProgramFiles\\Quintara\\KV470"; }

std::wstring WriteFile(const std::wstring& relative, const std::string& bytes) {
    const fs::path path = fs::path(Root()) / relative;
    // The error code overload keeps a failed folder creation from throwing. The path is returned
    // even if nothing could be written.
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    return path.wstring();
}

// False means that nothing was removed, whether the file was absent or the removal failed.
bool RemoveFile(const std::wstring& relative) {
    std::error_code ec;
    return fs::remove(fs::path(Root()) / relative, ec);
}

std::string ReadFile(const std::wstring& fullPath) {
    std::ifstream in(fs::path(fullPath), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool Exists(const std::wstring& fullPath) {
    std::error_code ec;
    return fs::exists(fs::path(fullPath), ec);
}

// A folder that cannot be opened gives an empty list, as an empty folder does. Sorting is needed
// because directory iteration has no defined order, and callers compare whole lists.
std::vector<std::wstring> FolderFiles(const std::wstring& fullPath) {
    std::vector<std::wstring> names;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(fs::path(fullPath), ec)) names.push_back(entry.path().filename().wstring());
    std::sort(names.begin(), names.end());
    return names;
}

// The order matters: RegisteredQueue takes the first entry, and InstallSuite numbers the database
// sections by position.
const std::vector<std::pair<std::wstring, std::wstring>>& RegisteredPrinters() {
    static const std::vector<std::pair<std::wstring, std::wstring>> printers = {
        {L"KV47055555", L"KV470 oak registered " + RunId()},
        {L"KV47012345", L"KV470 oak other " + RunId()},
    };
    return printers;
}
std::wstring RegisteredQueue() { return RegisteredPrinters()[0].second; }
std::wstring UnregisteredQueue() { return L"KV470 oak unregistered " + RunId(); }

// Sets the folder root, then writes each file over any earlier one, so it can be repeated to
// restore the starting state.
void InstallSuite() {
    ZULSetFolderRootForTests(Root());
    std::string list = Fixture("ZULModules.xml");
    ReplaceAll(list, "@DRIVER@", Narrow(DriverName()));
    ReplaceAll(list, "@DRIVER_EX@", Narrow(DriverExName()));
    ReplaceAll(list, "@STM_OFF@", Narrow(StmOffUuid()));
    WriteFile(L"ProgramFiles\\Quintara\\KV470\\ZULModules.xml", list);
    WriteFile(L"ProgramData\\Quintara\\KV470\\PrintMode.xml", Fixture("PrintMode.xml"));
    WriteFile(L"ProgramData\\Quintara\\KV470\\maintenance\\PaperDefinition.xml", Fixture("PaperDefinition.xml"));
    WriteFile(L"ProgramData\\Quintara\\KV470\\maintenance\\Garroway.cfg", Fixture("Garroway.cfg"));
    // The count comes from the same list as the sections: two printers give count=2 with
    // [printer0] and [printer1].
    std::string db = "[base]\r\nversion=2\r\ncount=" + std::to_string(RegisteredPrinters().size()) + "\r\n";
    for (size_t i = 0; i < RegisteredPrinters().size(); ++i)
        db += "[printer" + std::to_string(i) + "]\r\nSerialNo=" + Narrow(RegisteredPrinters()[i].first) + "\r\nUSBID=\r\nQueueName=" +
              Narrow(RegisteredPrinters()[i].second) + "\r\n";
    WriteFile(L"ProgramData\\Quintara\\KV470\\maintenance\\ZUL_PrinterIdInfo.dat", db);
    std::error_code ec;
    for (const wchar_t* folder : {L"correction", L"gray", L"driver"}) fs::create_directories(fs::path(ProgramData()) / folder, ec);
    fs::create_directories(fs::path(ProgramFiles()) / L"x64", ec);
    // Errors in this copy land in ec and are not reported here, so a missing library appears first
    // in the test that needs it.
    fs::copy_file(SelfFolder() / L"Dunmere.dll", fs::path(ProgramFiles()) / L"x64" / L"Dunmere.dll",
                  fs::copy_options::overwrite_existing, ec);
}

std::wstring Argument(const wchar_t* name) {
    int count = 0;
    LPWSTR* args = CommandLineToArgvW(GetCommandLineW(), &count);
    // The prefix includes the equals sign, so --run=7 matches "run" but --runner=7 does not. If a
    // name is given twice, the last one wins.
    std::wstring prefix = std::wstring(L"--") + name + L"=", value;
    for (int i = 1; args && i < count; ++i)
        if (wcsncmp(args[i], prefix.c_str(), prefix.size()) == 0) value = args[i] + prefix.size();
    // CommandLineToArgvW returns a single block, freed with one LocalFree. The value has been
    // copied out of it by then.
    if (args) LocalFree(args);
    return value;
}

void* StartChild(const std::wstring& arguments) {
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    // The program path and root are quoted because they may contain spaces. The caller's arguments
    // are appended as they are, so the caller must quote its own.
    std::wstring line = L"\"" + std::wstring(self) + L"\" --root=\"" + Root() + L"\" --run=" + RunId() + L" " + arguments;
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi{};
    // CreateProcessW may write into its command line buffer, hence the pointer to the string's own
    // characters and not a constant.
    if (!CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return nullptr;
    // The thread handle is closed on return; only the process handle passes to the caller.
    kv::platform::UniqueHandle thread(pi.hThread);
    return pi.hProcess;
}

// On a timeout the child is ended with code 99, but that code is not read back: the result stays
// -1, the same as for a child that did not start.
int RunChild(const std::wstring& arguments, unsigned long timeoutMs) {
    kv::platform::UniqueHandle process(StartChild(arguments));
    if (!process) return -1;
    DWORD code = static_cast<DWORD>(-1);
    if (WaitForSingleObject(process.get(), timeoutMs) == WAIT_OBJECT_0) GetExitCodeProcess(process.get(), &code);
    else TerminateProcess(process.get(), 99);
    return static_cast<int>(code);
}

JobFolders MakeJobFolders(const std::wstring& base, const std::wstring& workName, const std::wstring& jobName) {
    JobFolders folders{base + L"\\temp\\" + workName, base + L"\\spool\\" + jobName};
    std::error_code ignored;
    fs::create_directories(folders.work, ignored);
    fs::create_directories(folders.job, ignored);
    return folders;
}

kv::hotfolder::SHotFolderJobInfo JobRecord(const JobFolders& folders, const std::wstring& document) {
    kv::hotfolder::SHotFolderJobInfo record;
    // Clearing has to come before the SetField calls, which fill in four texts; the remaining
    // fields keep their zeros.
    std::memset(&record, 0, sizeof(record));
    kv::hotfolder::SetField(record.strJobInfoFilePath, folders.job + L"\\job.dat");
    kv::hotfolder::SetField(record.strWorkFolderPath, folders.work);
    kv::hotfolder::SetField(record.strDocumentName, document);
    kv::hotfolder::SetField(record.strDriverQueueName, L"KV470 no such queue");
    return record;
}

}  // namespace oaktest
