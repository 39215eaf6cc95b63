// A writer of job folders for tests of their readers (the print manager): it follows the
// driver's order step by step (work folder HOT\temp\exdriver<id> and job folder
// HOT\spool\<UUID> made; "job.dat", "job.dm" and each page written complete in the work folder
// and moved in; "jobend.dat" created in place last; the work folder removed), can stop after
// any step, and writes the faults a reader must survive: a page left out (a gap), a truncated
// bitmap, a short "job.dm", and (on Windows) "job.dat" held open without sharing.
// Plain C++ (the holding step aside): builds natively too.
#pragma once

#include "driver/commonutility/hotfolder/HotFolderJob.h"
#include "platform/handles.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace kv::hotfolder::testing {

// The pixels of page n (1 first), 24 bits, rows of stride bytes top first.
std::vector<uint8_t> PagePixels(int page, int32_t width, int32_t height);
// A page file: header and pixels (PagePixels unless given).
std::vector<uint8_t> PageFile(int page, int32_t width, int32_t height);
// The driver's 1016-byte DEVMODE with the queue's name (dmSize 220, dmDriverExtra 796, 0x1000 at
// byte 220, the paper size at 78).
std::vector<uint8_t> JobDevMode(const std::wstring& queueName, int16_t paperSize = 9);

class JobFolderWriter {
public:
    // The job of that id, to be written below the hot folder under the UUID text.
    JobFolderWriter(std::filesystem::path hotFolder, std::wstring uuid, JobInfo info);
    ~JobFolderWriter();
    JobFolderWriter(const JobFolderWriter&) = delete;
    JobFolderWriter& operator=(const JobFolderWriter&) = delete;

    // The faults, chosen before the steps.
    void SkipPage(int page) { m_skipped.insert(page); }
    void TruncatePage(int page, size_t bytes) { m_truncated[page] = bytes; }
    void ShortDevMode(size_t bytes) { m_devModeBytes = bytes; }
    void SetDevMode(std::vector<uint8_t> devMode) { m_devMode = std::move(devMode); }
    void SetPageSize(int32_t width, int32_t height) { m_width = width, m_height = height; }

    // The steps, in the driver's order; each false when a file could not be written or moved.
    bool Begin();          // the work folder and the job folder
    bool WriteJobInfo();   // "job.dat"
    bool WriteDevMode();   // "job.dm"
    bool WritePage(int page);  // "page%04d.bmp" (a skipped page is not written, and true)
    bool End();            // "jobend.dat", then the work folder goes
    // Every step: Begin, job information, DEVMODE, pages 1 to pages, End.
    bool WriteAll(int pages);

    // Holds "job.dat" of the job folder open without sharing (Windows; false elsewhere) until
    // Release.
    bool HoldJobInfo();
    void Release();

    std::filesystem::path JobFolder() const;
    std::filesystem::path WorkFolder() const;
    // The bytes a page was written with (after its fault).
    std::vector<uint8_t> PageBytes(int page) const;
    const JobInfo& Info() const { return m_info; }

private:
    bool WriteThenMove(const std::wstring& name, const std::vector<uint8_t>& bytes);

    std::filesystem::path m_hot;
    std::wstring m_uuid;
    JobInfo m_info;
    std::vector<uint8_t> m_devMode;
    size_t m_devModeBytes = kJobDevModeSize;
    int32_t m_width = 40, m_height = 30;
    std::set<int> m_skipped;
    std::map<int, size_t> m_truncated;
#ifdef _WIN32
    kv::platform::UniqueHandle m_held;  // the handle that holds "job.dat"
#endif
};

}  // namespace kv::hotfolder::testing
