// Staging of a DEVMODE from outside (an application, the spooler, another driver, an older
// version of this one) before the settings object merges it: plain byte work over a block of a
// known size, so that nothing is ever read past what the caller's interface guarantees.
//
// The rule: a caller's DEVMODE is read for min(available, dmSize + dmDriverExtra) bytes at most;
// its public fields count only where they lie wholly within its dmSize; its private bytes count
// only when the block is this driver's own (versions, dmSize 220, dmDriverExtra 796, a bounded
// szDriverName equal to ours, both private versions) and all 1016 bytes are there.
#pragma once

#include <cstddef>
#include <cstdint>

#include "driver/ui/engine/PrivateDevMode.h"

namespace kv::driverui {

// What a DEVMODE of unknown origin can be read for: its dmSize + dmDriverExtra, cut to the bytes
// the caller guarantees (available; 0 when even dmSize and dmDriverExtra are not there).
std::size_t ReadableDevModeBytes(const void* devMode, std::size_t available);

// 1 when the bytes are this driver's DEVMODE: every identity field as `current` has it and all
// 1016 bytes readable.
int IsOwnDevModeBytes(const void* devMode, std::size_t size, const DriverDevMode& current);

// Result of staging a caller's DEVMODE.
struct StagedDevMode {
    int complete = 0;  // 1: every public field up to dmPanningHeight was within the caller's dmSize
    int own = 0;       // 1: the private part was taken over (this driver's DEVMODE)
};

// stage := current, overlaid with the caller's public fields (each only when it lies wholly within
// the caller's dmSize and the readable bytes; the copy stops at the first that does not; the two
// names as at most 31 characters and a zero) and, for this driver's own DEVMODE only, its 796
// private bytes.
StagedDevMode CopyCallerDevMode(const void* caller, std::size_t available, const DriverDevMode& current,
                                DriverDevMode& stage);

}  // namespace kv::driverui
