// Edition B's choices (Taviskex64 / Taviskex32): no linked-driver lookup or warning on Apply;
// "Display Printer Status" starts the print manager in its status mode; the printer-status refresh
// stores the status items without the print-setting check.
#include "driver/ui/sheets/EditionPolicy.h"

namespace kv::driverui {

namespace {

class CEditionB final : public CEditionPolicy {
public:
    char Letter() const override { return 'B'; }
    bool ChecksLinkedDriverOnApply() const override { return false; }
    bool StartsPrintManagerForStatus() const override { return true; }
    bool ChecksPrintSettingOnStatusRefresh() const override { return false; }
    void CheckLinkedDriverOnApply(CComPropSheet&) const override {}
};

}  // namespace

const CEditionPolicy& EditionB() {
    static const CEditionB edition;
    return edition;
}

}  // namespace kv::driverui
