// kvdemo: the suite's demonstration in the build's Wine prefix. Starts the debug-log reader,
// registers an emulated KV470 printer queue, runs a maintenance request through the
// machine-control library, prints a page (halftoning, pass layout, a raw job of the queue),
// then installs the print-job SDK and runs a sample client of Ashgrove.dll (nozzle check, a page
// through a job, its recorded page on through halftoning to the printer), and says what it did
// at each step; then the x86 print manager (Garroway.exe) prints a job folder from its hot
// folder (--no-print-manager leaves that step out); last, the print-ticket provider of the KV470
// driver answers for a queue of its own (--tickets-only runs that step alone). Exit code 0 on success, 1 with a message on any failure.
#include "tools/demo/demo_printmanager.h"
#include "tools/demo/demo_sdk.h"
#include "tools/demo/demo_steps.h"
#include "tools/demo/demo_ticket.h"

#include <cstdio>

int wmain(int argc, wchar_t** argv)
{
    kvdemo::DemoOptions options;
    options.printManager = true;
    bool ticketsOnly = false;  // only the print-ticket step
    for (int i = 1; i < argc; ++i) {
        const std::wstring a = argv[i];
        if (a == L"--queue" && i + 1 < argc) options.queueName = argv[++i];
        else if (a == L"--log" && i + 1 < argc) options.logPath = argv[++i];
        else if (a == L"--job" && i + 1 < argc) options.jobPath = argv[++i];
        else if (a == L"--no-print-manager") options.printManager = false;
#ifdef KV_DEMO_TICKETS
        else if (a == L"--tickets-only") ticketsOnly = true;
#endif
        else {
            std::fprintf(stderr, "usage: kvdemo [--queue NAME] [--log FILE] [--job FILE] [--no-print-manager] [--tickets-only]\n");
            return 2;
        }
    }
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    const kvdemo::Say say = [](const std::string& line) { std::printf("kvdemo: %s\n", line.c_str()); };
    kvdemo::DemoRun run;
    std::string error;
#ifdef KV_DEMO_TICKETS
    if (ticketsOnly) {
        kvdemo::TicketRun tickets;
        if (!kvdemo::RunTicketStep(tickets, say, &error)) {
            std::fprintf(stderr, "kvdemo: FAILED: %s\n", error.c_str());
            return 1;
        }
        return 0;
    }
#endif
    if (!kvdemo::RunDemo(options, run, say, &error)) {
        std::fprintf(stderr, "kvdemo: FAILED: %s\n", error.c_str());
        return 1;
    }
    say("done: the printer ran the nozzle check, reported " + kvdemo::StateName(run.maintenance.status.eState) +
        " and received the page");
    const kvdemo::SdkRun& sdk = *run.sdk;
    say("done through the print-job SDK: nozzle check Result " + std::to_string(sdk.maintenanceResult) +
        ", nozzle result " + std::to_string(sdk.nozzleResult) + "; page completion and job completion " +
        (sdk.completions.size() >= 2 && sdk.completions[0].eCompleteResult == 0 ? "success" : "not success") +
        "; finish-print callback for \"" + kvdemo::Narrow(sdk.printedDocument) + "\"");
    {
        char line[240];
        std::snprintf(line, sizeof line,
                      "done: the colour chart printed at mean dE00 %.2f, max dE00 %.2f, neutrals' largest |a*|/|b*| %.2f; "
                      "the sheet's gray box at L* %.1f (input %.1f), a* %.2f, b* %.2f",
                      run.chart.meanDeltaE, run.chart.maxDeltaE, run.chart.maxNeutralAb, run.sheetGray.printed.L,
                      run.sheetGray.input.L, run.sheetGray.printed.a, run.sheetGray.printed.b);
        say(line);
    }
    if (run.printManager)
        say("done through the print manager: a job folder of " + std::to_string(run.printManager->printedPages) +
            " pages printed on \"" + kvdemo::Narrow(run.printManager->standardQueue) + "\", the folder deleted, exit code " +
            std::to_string(run.printManager->exitCode));
#ifdef KV_DEMO_TICKETS
    kvdemo::TicketRun tickets;
    if (!kvdemo::RunTicketStep(tickets, say, &error)) {
        std::fprintf(stderr, "kvdemo: FAILED: %s\n", error.c_str());
        return 1;
    }
    say("done through the print-ticket provider: " + std::to_string(tickets.capabilityFeatures) +
        " features offered, the ticket gave orientation " + std::to_string(tickets.orientation) + " and " +
        std::to_string(tickets.copies) + " copies");
#endif
    return 0;
}
