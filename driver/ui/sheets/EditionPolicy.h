// What the two editions of the driver configuration module do differently on the property
// sheets: edition A (Tavisk64/32, the standard queue) and edition B (Taviskex64/32, the queue that
// prints through the hot folder) are built from one source, and each module links one edition's
// choice (LinkedEdition, defined once per module). The sheet state holds the policy it follows,
// so one program can run both.
#pragma once

namespace kv::driverui {

class CComPropSheet;

class CEditionPolicy {
public:
    virtual ~CEditionPolicy() = default;
    virtual char Letter() const = 0;  // 'A' or 'B'
    // Apply looks up the edition-B queue linked to the printer and shows the driver-choice
    // warning (edition A); edition B has neither.
    virtual bool ChecksLinkedDriverOnApply() const = 0;
    // "Display Printer Status" (2170) starts the print manager in its status mode for the printer
    // (edition B); edition A runs its own status tool.
    virtual bool StartsPrintManagerForStatus() const = 0;
    // Apply's linked-driver step for a page: edition A's lookup and warning, nothing in B.
    virtual void CheckLinkedDriverOnApply(CComPropSheet& page) const = 0;
    // The printer-status refresh runs the utility library's print-setting check after storing
    // the status items (edition A); edition B stores the same items without the check.
    virtual bool ChecksPrintSettingOnStatusRefresh() const = 0;
};

const CEditionPolicy& EditionA();
const CEditionPolicy& EditionB();

// The module's own edition: the one SetModuleEdition chose when the module loaded, else the
// one it is linked with.
const CEditionPolicy& ModuleEdition();
void SetModuleEdition(const CEditionPolicy& edition);

// The edition a module is linked with: defined by that module's edition source file; A for a
// program that defines none.
const CEditionPolicy& LinkedEdition();

}  // namespace kv::driverui
