// A printer queue of the test's Wine prefix whose printer data names the emulator library,
// with the library copied into the queue driver's directory: found and loaded exactly as a
// real queue's library (the emulator layer's queue, under a name unique to the process).
#pragma once

#include "layers/printer/emu_queue.h"

#include <string>

class TestPrinterQueue : public kv470emu::EmuQueue {
public:
    // Adds the queue "<base> <pid>"; libraryName goes into RYXAPIB6Name (empty: no value).
    explicit TestPrinterQueue(const std::wstring& base, const std::wstring& libraryName = L"KV470RYX.dll");
};
