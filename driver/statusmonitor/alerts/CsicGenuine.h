// The genuineness of a status reply that a caller already holds (the status getter's genuine
// flag, PrGetGenuineCartridge): the logo flags of the reply, or, for models before model year
// 12 whose reply has none, the format-II check of the chips.
#pragma once

#include "driver/statusmonitor/alerts/CsicCartridgeInfo.h"

#include <windows.h>

#include <cstdint>

// Fills the 20 results (1: the cartridge is marked as not genuine). False when the reply gives
// no status object (the results are then all 0).
bool CsicReplyLogoResults(const wchar_t* printer, uint32_t channelKind, uint16_t channelMode, const uint8_t* reply,
                          int32_t length, int32_t results[kCsicCartridgeMax]);

// The genuine flag of the results: 1 when one of the model's cartridges is marked, else 2.
BYTE CsicGenuineFlag(const int32_t results[kCsicCartridgeMax]);

// Bit i set for every marked cartridge i of the model.
uint32_t CsicGenuineMask(const int32_t results[kCsicCartridgeMax]);

// The model's ink count, at most 20 (0 without tables).
int32_t CsicInkCount();
