// The common property-sheet host seam: the library whose CommonPropertySheetUIW shows a
// driver's property sheets. The system form is "compstui.dll" from the system directory; with
// the emulated platform loaded (emulated_forms.h) it is the host stand-in "KvCpsui.dll" from the
// emulated platform module's own folder, which records every call and shows the pages itself.
#pragma once

#ifdef _WIN32
#include "platform/handles.h"

namespace kv::platform {

// The host library, loaded for the caller; empty when it cannot be loaded.
UniqueModule LoadPropertySheetHost();

}  // namespace kv::platform
#endif
