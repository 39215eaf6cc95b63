// Edition A's choices (Tavisk64 / Tavisk32): Apply looks up the edition-B queue linked to the
// printer and warns that its driver should be used; "Display Printer Status" runs the status tool;
// the printer-status refresh checks the print settings.
// In its own file, so that a module linked with edition B holds neither the lookup nor the warning.
#include "driver/ui/sheets/EditionPolicy.h"

#ifdef _WIN32
#include "driver/ui/sheets/ComDlg.h"
#endif

namespace kv::driverui {

namespace {

class CEditionA final : public CEditionPolicy {
public:
    char Letter() const override { return 'A'; }
    bool ChecksLinkedDriverOnApply() const override { return true; }
    bool StartsPrintManagerForStatus() const override { return false; }
    bool ChecksPrintSettingOnStatusRefresh() const override { return true; }
    void CheckLinkedDriverOnApply(CComPropSheet& page) const override {
#ifdef _WIN32
        page.CheckLinkedDriver();
#else
        (void)page;
#endif
    }
};

}  // namespace

const CEditionPolicy& EditionA() {
    static const CEditionA edition;
    return edition;
}

}  // namespace kv::driverui
