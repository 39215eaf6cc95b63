// The settings object of one entry-point call: built for the printer handle the call was given,
// with the caller's DEVMODE merged; null when either fails. Destroyed before the call returns.
#pragma once

#include <windows.h>

#include <memory>

#include "driver/ui/engine/CData.h"

namespace kv::driversystem {

std::unique_ptr<driverui::CData> MakeSettings(HANDLE printer, const DEVMODEW* devMode, bool language);

}  // namespace kv::driversystem
