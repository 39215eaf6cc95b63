// The network-port rule of the document events: on a queue whose printer sits on the network,
// bit 0x20 of the settings' flag word B (dwStateFlags460) asks for the job to be sent the way a
// network port needs it. Plain C++ over the settings object.
#pragma once

#include <cstdint>

#include "driver/ui/engine/CData.h"

namespace kv::driversystem {

inline constexpr std::uint32_t kFlagBNetworkJob = 0x20;

// With a WSD port, bit 0x20 is set only for a job with the job option 0x80 (the word is left
// otherwise). Without one, the bit is set for that option, for bit 0x1 of the auxiliary flags,
// for host colour management (mode 1), for duplex without the automatic bits 0x4 / 0x20 of flag
// word C, for the third group's print modes (mode selector 2), and for a paper whose code and the
// current paper's are not both among the model's papers; otherwise the word stays as it was.
void ApplyNetworkPortFlag(driverui::CData& data, bool wsdPort);

}  // namespace kv::driversystem
