// The demo's print-manager step: the x86 print manager (Garroway.exe of the x86 build) takes a
// job folder from its hot folder and prints it through the print-job SDK to the emulated KV470.
#pragma once

#include "tools/demo/demo_steps.h"

#include "layers/platformemu/platformemu_control.h"

#include <string>
#include <vector>

namespace kvdemo {

struct PrintManagerRun {
    std::wstring program;           // the x86 Garroway.exe that ran
    std::wstring root;              // the installation it ran over (removed at the end)
    std::wstring standardQueue, editionBQueue;
    Bytes jobDevmode;               // the job folder's DEVMODE: the standard queue's, from the driver
    int listedWhileWritten = -1;    // rows while the folder lacked its "jobend.dat"
    long countedWhileWritten = -1;  // 0x415's answer then
    size_t printedPages = 0;
    std::vector<KvPeDcPage> pages;  // what the recording DC kept of each printed page
    int64_t wrongPixels = -1;       // pixels of the printed pages off the folder's bitmaps
    bool folderGone = false;        // the printed folder was deleted
    int rowsAfter = -1;
    long countedAfter = -1;
    long exitCode = -1;
    std::wstring editionBDriver;        // the edition-B queue's driver, named for the run
    bool editionBDriverDeleted = false; // deleted for both architectures after the queues
};

// The x86 Garroway.exe of this build tree (..\..\x86\bin\ from the x64 program), empty when the
// x86 build is not there.
std::wstring X86PrintManager();

// Installs the two queues (edition B, linked to a standard queue of an emulated printer) for both
// architectures, starts the print manager on the emulated platform's free clock over an
// installation of its own, writes a two-page job folder into its hot folder as the edition-B
// driver does (the end marker last), and reads back what the printer received. The queues, the
// edition-B queue's driver, the installation and the control folder go at the end, also after a
// failure; a driver an earlier run left goes at the start.
bool PrintThroughPrintManager(const std::wstring& program, PrintManagerRun& run, const Say& say, std::string* error);

}  // namespace kvdemo
