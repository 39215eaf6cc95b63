// What the tests of the print manager's spool job over the SDK's printer object share: the SDK
// calls on a test fixture's printer (handle 1), and a job folder the hot-folder writer finished
// handed to the spool job as the print controller hands it.
#pragma once

#include <windows.h>

#include <filesystem>

#include "driver/commonutility/hotfolder/testing/HotFolderWriter.h"
#include "station/printmanager/engine/SpoolJob.h"
#include "station/sdk/QRMPrinter.h"

namespace sdktest {

class PrinterSdk : public IPrintSdk {
public:
    explicit PrinterSdk(CQRMPrinter& printer) : m_printer(printer) {}
    int BeginJob(void*, DEVMODEW* devMode, uint32_t* jobId, QRMPrintCompletionCallback callback) override
    {
        return m_printer.BeginJob(1, devMode, jobId, callback, nullptr, nullptr);
    }
    int PrintRequest(void*, uint32_t jobId, const wchar_t* pageFile, uint32_t* pageId) override
    {
        return m_printer.PrintRequest(1, jobId, QRM_PRINT_IMAGE_SOURCE_FILE, pageFile, nullptr, 1, pageId, nullptr, false,
                                      nullptr, nullptr);
    }
    int EndJob(void*, uint32_t jobId) override { return m_printer.EndJob(1, jobId); }
    int CancelJob(void*, uint32_t jobId) override { return m_printer.CancelJob(1, jobId); }
    int SetPrinterInformation(void*, int32_t id, void* record) override
    {
        return m_printer.SetPrinterInformation(1, id, record);
    }

private:
    CQRMPrinter& m_printer;
};

// The writer's finished job folder claimed as the print controller claims it (its job file
// renamed), and the folder's record as the controller hands it to the spool job: the whole
// document, `pages` pages.
inline JOB_FOLDER_INFO ClaimWholeFolder(const kv::hotfolder::testing::JobFolderWriter& writer, int pages)
{
    std::filesystem::rename(writer.JobFolder() / L"job.dat", writer.JobFolder() / L"job.datRN");
    JOB_FOLDER_INFO folder{};
    lstrcpynW(folder.strPath, writer.JobFolder().wstring().c_str(), 260);
    folder.nPageCount = pages;
    folder.bEndOfDocument = 1;
    return folder;
}

}  // namespace sdktest
