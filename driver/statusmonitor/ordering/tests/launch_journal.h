// The emulated platform's launcher journal of this process, oldest first (program starts and
// shell opens through the launcher seam).
#pragma once

#include "layers/platformemu/platformemu_control.h"

#include <vector>

namespace ordertest {

inline std::vector<KvPeLaunch> Launches() {
    std::vector<KvPeLaunch> out;
    for (int i = 0; i < KvPeLaunchCount(); ++i) {
        KvPeLaunch l{};
        if (KvPeGetLaunch(static_cast<DWORD>(i), &l) == KVPE_OK) out.push_back(l);
    }
    return out;
}

}  // namespace ordertest
