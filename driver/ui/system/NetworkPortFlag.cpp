#include "driver/ui/system/NetworkPortFlag.h"

namespace kv::driversystem {

using Bits = driverui::CDevMode::Bits;

namespace {

// Both the DEVMODE paper code and the current paper's id are ids of the model's paper list.
bool PapersAreTheModels(driverui::CData& d) {
    bool sizeListed = false, currentListed = false;
    const int size = d.GetPaperSize();
    const int current = d.GetCurrentPaperId();
    for (int i = 0; i < d.PaperCount(); ++i) {
        const int id = d.GetPaperIdAtListPosition(i);
        sizeListed = sizeListed || id == size;
        currentListed = currentListed || id == current;
    }
    return sizeListed && currentListed;
}

}  // namespace

void ApplyNetworkPortFlag(driverui::CData& d, bool wsdPort) {
    // Only bit 0x20 is written: bit 0x80 of the word lives in its marker, which a write of the
    // whole word would reset.
    const bool jobOption = d.TestBits(Bits::State460, 0x80) != 0;
    bool set = false;
    if (wsdPort)
        set = jobOption;
    else if (jobOption || (d.GetAuxFlags() & 0x1) || d.GetColorManagementMode() == 1)
        set = true;
    else if ((d.IsDuplexOn() && !d.TestBits(Bits::BindingFlags, 0x4 | 0x20)) || d.GetModeSelector() == 2)
        set = true;
    else
        set = !PapersAreTheModels(d);
    if (set) d.SetBits(Bits::State460, kFlagBNetworkJob, 1);
}

}  // namespace kv::driversystem
