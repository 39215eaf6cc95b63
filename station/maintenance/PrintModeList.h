// The print qualities that a paper allows, from the print-mode definition file and the installed
// paper definitions (a custom paper takes its base paper's qualities).
#pragma once

#include <cstdint>
#include <vector>

// Appends the print-quality ids of the paper type (driver id) to the list; false (logged, the
// list untouched) when the paper is unknown or has no qualities.
bool GetPrintModeList(int32_t paperType, std::vector<int32_t>& list);
