// The installation the driver-side utility library's tests run in: a folder root of the test's
// own (program files and application data below it) with the module list, print-mode file,
// paper definitions and print-manager settings from fixtures/, machine control copied in, and
// the registered-printer database. Child processes get the root and tag on their command line.
#pragma once

#include "driver/commonutility/hotfolder/HotFolderJob.h"

#include <string>
#include <utility>
#include <vector>

namespace oaktest {

// Names of this process: drivers, definition values, queues.
std::wstring Pid();
std::wstring DriverName();
std::wstring DriverExName();
std::wstring StmOffUuid();
std::string Narrow(const std::wstring& text);

// The text of a fixture file (copied next to the test programs by the build).
std::string Fixture(const char* name);
void ReplaceAll(std::string& text, const std::string& from, const std::string& to);

std::wstring Root();
std::wstring ProgramData();   // <root>\ProgramData\Quintara\KV470
std::wstring ProgramFiles();  // <root>\ProgramFiles\Quintara\KV470

// Writes the whole installation (the module list with this process's names).
void InstallSuite();
// Writes a file below the root (folders made); the full path.
std::wstring WriteFile(const std::wstring& relative, const std::string& bytes);
bool RemoveFile(const std::wstring& relative);
std::string ReadFile(const std::wstring& fullPath);
bool Exists(const std::wstring& fullPath);
// Files of a folder (names only), sorted.
std::vector<std::wstring> FolderFiles(const std::wstring& fullPath);

// The registered printers (serial, queue name) written before the first use of the database.
const std::vector<std::pair<std::wstring, std::wstring>>& RegisteredPrinters();
std::wstring RegisteredQueue();    // a registered queue (serial "KV47055555")
std::wstring UnregisteredQueue();  // an emulated queue that is not registered

// The two folders of one job: <base>\temp\<work name> (the work folder) and <base>\spool\<job
// name> (the job folder), made with the folders above them.
struct JobFolders {
    std::wstring work, job;
};
JobFolders MakeJobFolders(const std::wstring& base, const std::wstring& workName, const std::wstring& jobName);
// A job record of those folders ("job.dat" in the job folder), the document and a queue that does
// not exist; every other field zero.
kv::hotfolder::SHotFolderJobInfo JobRecord(const JobFolders& folders, const std::wstring& document);

// Runs this program again with the arguments; its exit code (-1 when it could not start).
int RunChild(const std::wstring& arguments, unsigned long timeoutMs = 60000);
// Starts this program again; the process handle (the caller closes it), or null.
void* StartChild(const std::wstring& arguments);
// The value of "--name=value" on this program's command line, or "".
std::wstring Argument(const wchar_t* name);

}  // namespace oaktest
