// kvjob: runs one job through the job-control module beside it, as the print processor does.
//   kvjob <job description> <recorded page file>...
// The description is read by the print-processor stand-in (job_description.h); each page file
// (the first segment of its chain) is handed over with JCSendPage; the job ends with JCEndDoc.
// Prints one line per call and exits 0 when every call succeeded, 1 when one failed, 2 on bad
// arguments or input.
#include <windows.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "layers/printprocessor/job_description.h"
#include "layers/printprocessor/monitor_block.h"
#include "platform/handles.h"

using StartFn = void*(JC_CALL*)(kv::jobcontrol::JCJobBlock*, void*, kv::jobcontrol::JCOutputWriter*,
                                kv::jobcontrol::JCMonitorBlock*, DWORD);
using EndFn = DWORD(JC_CALL*)(void*);
using SendFn = DWORD(JC_CALL*)(void*, void*, DWORD, const wchar_t*, DWORD, DWORD, void*);

int wmain(int argc, wchar_t** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: kvjob <job description> <recorded page file>...\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "kvjob: cannot read %ls\n", argv[1]);
        return 2;
    }
    std::stringstream text;
    text << in.rdbuf();
    kv::jobcontrol::JCJobBlock block{};
    std::string error;
    if (!kv::printprocessor::ParseJobDescription(text.str(), &block, &error)) {
        std::fprintf(stderr, "kvjob: %ls: %s\n", argv[1], error.c_str());
        return 2;
    }
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring dir(self);
    dir.resize(dir.find_last_of(L'\\') + 1);
    kv::platform::UniqueModule module(LoadLibraryW((dir + (sizeof(void*) == 8 ? L"Northcott.dll" : L"Northcott32.dll")).c_str()));
    if (!module) {
        std::fprintf(stderr, "kvjob: the job-control module cannot be loaded\n");
        return 2;
    }
    auto start = reinterpret_cast<StartFn>(reinterpret_cast<void*>(GetProcAddress(module.get(), MAKEINTRESOURCEA(1))));
    auto end = reinterpret_cast<EndFn>(reinterpret_cast<void*>(GetProcAddress(module.get(), MAKEINTRESOURCEA(2))));
    auto send = reinterpret_cast<SendFn>(reinterpret_cast<void*>(GetProcAddress(module.get(), MAKEINTRESOURCEA(4))));
    if (!start || !end || !send) return 2;
    kv::printprocessor::MonitorBlock monitor;
    void* job = start(&block, nullptr, nullptr, monitor.Get(), 0);
    std::printf("start: %s\n", job ? "ok" : "refused");
    if (!job) return 1;
    int failed = 0;
    for (int i = 2; i < argc; ++i) {
        const DWORD r = send(job, nullptr, 0, argv[i], 0, 0xFFFFFFFFu, nullptr);
        std::printf("page %d: %lu\n", i - 1, static_cast<unsigned long>(r));
        failed |= r == 0;
    }
    const DWORD r = end(job);
    std::printf("end: %lu\nsheets finished: %u\n", static_cast<unsigned long>(r), monitor.Word(kv::jobcontrol::kViewSheetsDone));
    return failed || r == 0 ? 1 : 0;
}
