/*
 * Keeps the module's chosen edition in an atomic pointer; while that is null, ModuleEdition falls
 * back to LinkedEdition.
 */
#include "driver/ui/sheets/EditionPolicy.h"

#include <atomic>

namespace kv::driverui {

namespace {

std::atomic<const CEditionPolicy*> g_module{nullptr};

}  // namespace

const CEditionPolicy& ModuleEdition() {
    const CEditionPolicy* edition = g_module.load();
    return edition ? *edition : LinkedEdition();
}

// Only the address is kept, so the edition must outlive its use.
void SetModuleEdition(const CEditionPolicy& edition) { g_module.store(&edition); }

}  // namespace kv::driverui
