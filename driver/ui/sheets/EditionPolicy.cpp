#include "driver/ui/sheets/EditionPolicy.h"

#include <atomic>

namespace kv::driverui {

namespace {

class CEditionA final : public CEditionPolicy {
public:
    char Letter() const override { return 'A'; }
    bool ChecksLinkedDriverOnApply() const override { return true; }
    bool StartsPrintManagerForStatus() const override { return false; }
};

class CEditionB final : public CEditionPolicy {
public:
    char Letter() const override { return 'B'; }
    bool ChecksLinkedDriverOnApply() const override { return false; }
    bool StartsPrintManagerForStatus() const override { return true; }
};

std::atomic<const CEditionPolicy*> g_module{nullptr};

}  // namespace

const CEditionPolicy& EditionA() {
    static const CEditionA edition;
    return edition;
}

const CEditionPolicy& EditionB() {
    static const CEditionB edition;
    return edition;
}

const CEditionPolicy& ModuleEdition() {
    const CEditionPolicy* edition = g_module.load();
    return edition ? *edition : EditionA();
}

void SetModuleEdition(const CEditionPolicy& edition) { g_module.store(&edition); }

}  // namespace kv::driverui
