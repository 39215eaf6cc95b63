// Zip archives packed and unpacked by the archive extractor (module id 9), run hidden as a child
// process and waited for.
#pragma once

#include <string>
#include <vector>

// Result codes of the station utility units that the archiver gives.
enum : int {
    ZULERROR_EXTERNAL_PROGRAM = -1017,  // archiver path empty, or the process did not start
};

class CZULDataArchiver {
public:
    virtual ~CZULDataArchiver() = default;
    // Packs one file or folder into a zip archive. 0, -1004 (empty argument), -1017, or -1999
    // when the archiver ran but failed (its exit code was not 0).
    virtual int Compress(const std::wstring& in_strArchiveDataFilePath, const std::wstring& in_strTargetPath);
    // Unpacks the archive into the folder; codes as Compress.
    virtual int Extract(const std::wstring& in_strArchiveDataFilePath, const std::wstring& in_strExtractFolder);
    // The archiver's full path from the module list (x86 entry); the resolver's result.
    virtual int GetArchiveEnginePath(std::wstring& out);
    // Runs the command line hidden and waits for its end: 0 when it exited with 0; -1004 empty,
    // -1017 not started, -1999 a non-zero exit code (logged).
    virtual int ExecuteCommandLine(const std::wstring& in_strCommandLine);

    // The command lines (the archiver's path first, in quotes).
    static std::wstring CompressCommandLine(const std::wstring& engine, const std::wstring& archive, const std::wstring& target);
    static std::wstring ExtractCommandLine(const std::wstring& engine, const std::wstring& archive, const std::wstring& folder);
    static std::wstring CompressExCommandLine(const std::wstring& engine, const std::wstring& archive,
                                              const std::vector<std::wstring>& targets,
                                              const std::vector<std::wstring>& excluded);
    // A path in double quotes. Trailing backslashes are dropped, since a backslash before the
    // closing quote would escape it; a drive's root keeps its backslash, doubled.
    static std::wstring Quoted(const std::wstring& path);
};

class CZULDataArchiverEx : public CZULDataArchiver {
public:
    // Packs several paths, leaving out the excluded ones; codes as Compress.
    virtual int CompressEx(const std::wstring& in_strArchiveDataFilePath, const std::vector<std::wstring>& in_vecTargetPaths,
                           const std::vector<std::wstring>& in_vecExcludedPaths);
};
