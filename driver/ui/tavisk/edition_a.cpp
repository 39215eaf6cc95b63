// Edition A of the driver configuration module (Tavisk64 / Tavisk32).
#include "driver/ui/sheets/EditionPolicy.h"

const kv::driverui::CEditionPolicy& kv::driverui::LinkedEdition() { return EditionA(); }
