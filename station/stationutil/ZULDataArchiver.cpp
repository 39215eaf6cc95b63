#include "station/stationutil/ZULDataArchiver.h"

#include "platform/clock.h"
#include "platform/handles.h"
#include "platform/launcher.h"
#include "common/ZULErrors.h"
#include "common/ZULLog.h"
#include "common/ZULModulePath.h"

#include <windows.h>

std::wstring CZULDataArchiver::Quoted(const std::wstring& path) {
    std::wstring p = path;
    while (!p.empty() && p.back() == L'\\') p.pop_back();
    if (!p.empty() && p.back() == L':') p += L"\\\\";
    return L"\"" + p + L"\"";
}

std::wstring CZULDataArchiver::CompressCommandLine(const std::wstring& engine, const std::wstring& archive,
                                                   const std::wstring& target) {
    return Quoted(engine) + L" a -tzip " + Quoted(archive) + L" " + Quoted(target);
}

std::wstring CZULDataArchiver::ExtractCommandLine(const std::wstring& engine, const std::wstring& archive,
                                                  const std::wstring& folder) {
    return Quoted(engine) + L" x " + Quoted(archive) + L" -y -o" + Quoted(folder);
}

std::wstring CZULDataArchiver::CompressExCommandLine(const std::wstring& engine, const std::wstring& archive,
                                                     const std::vector<std::wstring>& targets,
                                                     const std::vector<std::wstring>& excluded) {
    std::wstring exclusions;
    for (const auto& x : excluded) exclusions += L"-xr!" + Quoted(x) + L" ";
    std::wstring line = Quoted(engine) + L" a " + exclusions + L"-tzip -ssw " + Quoted(archive) + L" ";
    for (const auto& t : targets) line += Quoted(t) + L" ";
    return line;
}

int CZULDataArchiver::GetArchiveEnginePath(std::wstring& out) {
    int result = ZULERROR_NO_ERROR;
    try {
        wchar_t path[1024] = {};
        result = ZULUtilGetModulePath(ZULModuleID_ArchiveExtractor, ZULArch_x86, ZULModuleKind_Module, 1, path);
        if (result != ZULERROR_NO_ERROR) {
            ZUL_LOG_W(1, L"ZULUtilGetModulePath() ZULModuleID_ArchiveExtractor (%d)", result);
            return result;
        }
        out = path;
    } catch (...) {
        result = ZULERROR_SYSTEM;
    }
    return result;
}

namespace {

// The program of a command line (in quotes, or up to the first blank) and what follows it.
void SplitProgram(const std::wstring& line, std::wstring& program, std::wstring& parameters) {
    const size_t start = line.find_first_not_of(L" \t");
    if (start == std::wstring::npos) return;
    size_t rest = std::wstring::npos;
    if (line[start] == L'"') {
        const size_t close = line.find(L'"', start + 1);
        program = line.substr(start + 1, close == std::wstring::npos ? std::wstring::npos : close - start - 1);
        rest = close == std::wstring::npos ? line.size() : close + 1;
    } else {
        rest = line.find_first_of(L" \t", start);
        program = line.substr(start, rest == std::wstring::npos ? std::wstring::npos : rest - start);
    }
    const size_t from = rest == std::wstring::npos ? std::wstring::npos : line.find_first_not_of(L" \t", rest);
    if (from != std::wstring::npos) parameters = line.substr(from);
}

}  // namespace

int CZULDataArchiver::ExecuteCommandLine(const std::wstring& in_strCommandLine) {
    if (in_strCommandLine.empty()) {
        ZUL_LOG_W(1, L"in_strCommandLine is empty (%d)", ZULERROR_PARAMETER);
        return ZULERROR_PARAMETER;
    }
    // A hidden start through the launcher seam; its end is waited for on the clock seam.
    kv::platform::LaunchRequest request;
    SplitProgram(in_strCommandLine, request.file, request.parameters);
    request.show = SW_HIDE;
    DWORD error = 0;
    const kv::platform::UniqueHandle process =
        request.file.empty() ? kv::platform::UniqueHandle() : kv::platform::Launch(request, &error);
    if (!process) {
        ZUL_LOG_W(1, L"CreateProcess [%s] (%d)", in_strCommandLine.c_str(), static_cast<int>(error));
        return ZULERROR_EXTERNAL_PROGRAM;
    }
    kv::platform::WaitForObject(process.get(), INFINITE);
    DWORD exitCode = 0;
    if (!::GetExitCodeProcess(process.get(), &exitCode) || exitCode != 0) {
        // An archive that was not made or not extracted is a failure: callers delete what they
        // packed, or use what they unpacked, only on success.
        ZUL_LOG_W(1, L"ExitCode (%d) [%s]", static_cast<int>(exitCode), in_strCommandLine.c_str());
        return ZULERROR_SYSTEM;
    }
    return ZULERROR_NO_ERROR;
}

namespace {

template <class Build>
int Run(CZULDataArchiver& archiver, bool argumentsOk, Build build) {
    int result = ZULERROR_NO_ERROR;
    try {
        ZUL_CHECK_THROW(argumentsOk, ZULERROR_PARAMETER);
        std::wstring engine;
        archiver.GetArchiveEnginePath(engine);
        ZUL_CHECK_THROW(!engine.empty(), ZULERROR_EXTERNAL_PROGRAM);
        result = archiver.ExecuteCommandLine(build(engine));
    }
    ZUL_CATCH_RESULT(result, ZULERROR_SYSTEM)
    return result;
}

}  // namespace

int CZULDataArchiver::Compress(const std::wstring& archive, const std::wstring& target) {
    return Run(*this, !archive.empty() && !target.empty(),
               [&](const std::wstring& engine) { return CompressCommandLine(engine, archive, target); });
}

int CZULDataArchiver::Extract(const std::wstring& archive, const std::wstring& folder) {
    return Run(*this, !archive.empty() && !folder.empty(),
               [&](const std::wstring& engine) { return ExtractCommandLine(engine, archive, folder); });
}

int CZULDataArchiverEx::CompressEx(const std::wstring& archive, const std::vector<std::wstring>& targets,
                                   const std::vector<std::wstring>& excluded) {
    return Run(*this, !archive.empty() && !targets.empty(),
               [&](const std::wstring& engine) { return CompressExCommandLine(engine, archive, targets, excluded); });
}
