#include "platform/property_sheet_host.h"

#include "platform/emulated_forms.h"

namespace kv::platform {

UniqueModule LoadPropertySheetHost() { return UniqueModule(CurrentForms().LoadPropertySheetHost()); }

}  // namespace kv::platform
