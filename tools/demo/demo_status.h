// The demo's status step: the emulated printer's status read through the status module.
#pragma once

#include "tools/demo/demo_monitor.h"
#include "tools/demo/demo_package.h"
#include "tools/demo/demo_steps.h"

#include <string>

namespace kvdemo {

struct StatusRun {
    int replyLength = 0;      // PrGetPrinterStatus3's result
    std::string reply;        // the reply bytes
    int modelCheck = 0;       // PrCheckModelID
    int statusNumber = 0;     // PrGetStatus's real status number
    int simpleNumber = 0;     // and its simple status number
    int32_t titleId = 0;      // the status row's title and message string ids
    int32_t messageId = 0;
    std::string title;        // and their texts
    std::string message;
    MonitorRun monitor;       // the print-time monitor watching a job of the queue
    PackageRun package;       // the ink-package pop-up of one of its inks
};

// A queue of its own (its driver's template names the library, the model and the table module),
// Tellvane loaded by path, PrGetPrinterStatus3, then the print-time monitor's sequence. The queue
// is removed at the end. Then the print-time monitor program watches a job printed to the queue.
bool ReadStatusThroughTellvane(const std::wstring& queueName, StatusRun& run, const Say& say, std::string* error);

}  // namespace kvdemo
