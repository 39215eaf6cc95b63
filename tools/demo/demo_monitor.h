// The demo's monitor step: the print-time monitor (Marlisk "/MON") watches a job the demo prints
// to the emulated KV470, on the emulated platform's free clock.
#pragma once

#include "tools/demo/demo_steps.h"

#include <string>

namespace kvdemo {

struct MonitorRun {
    uint32_t jobId = 0;              // the spooler job the printer printed
    bool windowFound = false;        // the monitor's window, found while the job printed
    std::wstring windowTitle;        // its caption, read back
    bool windowVisible = true;       // the monitor works hidden
    bool windowOfMonitor = false;    // the window belongs to the monitor's process
    bool mappingHeldWindow = false;  // the per-printer monitor mapping named that window
    bool runningWhilePrinting = false;  // still watching once the window was read back
    bool readWhilePrinting = false;  // its status module read the printer printing the job
    bool endedByItself = false;      // once printed and the job gone
    unsigned long exitCode = 259;
    bool mappingGone = false;        // no mapping after the end
    bool windowGone = false;
    std::wstring screenPng;          // the screen while the monitor watched
};

// The emulated platform's control folder for this process: the one of the environment, else a
// folder of the demo's own for its life (so that programs the demo starts share its jobs).
class DemoControlFolder {
public:
    DemoControlFolder();
    ~DemoControlFolder();
    DemoControlFolder(const DemoControlFolder&) = delete;
    DemoControlFolder& operator=(const DemoControlFolder&) = delete;

private:
    bool m_own = false;
};

// Starts Marlisk.exe "/MON /P <queue>" as the driver does for a queue whose profile names the
// status module, prints a job (its id in the printer's status), reads the monitor's window back,
// writes the screen as a PNG, waits for the monitor to read the printer printing the job, ends
// the job (out of the spooler's table, then the printer idle) and waits for the monitor to end by
// itself.
bool WatchJobWithMonitor(const std::wstring& queue, const std::string& printer, MonitorRun& run, const Say& say,
                         std::string* error);

}  // namespace kvdemo
