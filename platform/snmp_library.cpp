#include "platform/snmp_library.h"

#include "platform/emulated_forms.h"

namespace kv::platform {

UniqueModule LoadSnmpLibrary() { return UniqueModule(CurrentForms().LoadSnmpLibrary()); }

}  // namespace kv::platform
