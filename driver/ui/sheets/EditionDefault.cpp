// The edition of a program that links the sheets without choosing one (the tests): A. A module
// that defines LinkedEdition itself (Tavisk's and Taviskex's edition files) never takes this
// file from the library, so edition B's module holds nothing of edition A.
#include "driver/ui/sheets/EditionPolicy.h"

const kv::driverui::CEditionPolicy& kv::driverui::LinkedEdition() { return EditionA(); }
