// Edition B of the driver configuration module (Taviskex64 / Taviskex32).
#include "driver/ui/sheets/EditionPolicy.h"

const kv::driverui::CEditionPolicy& kv::driverui::LinkedEdition() { return EditionB(); }
