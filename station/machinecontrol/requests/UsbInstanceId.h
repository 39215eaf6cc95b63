// The USB device instance id of a printer interface, "USB\VID_vvvv&PID_pppp\serial": the vendor
// id follows the first "_", the product id the next "_", and the serial string the next "\"
// after it. Plain C++: the id is outside input (the device list), fuzzed natively.
#pragma once

#include <cstdint>
#include <string>

// Splits an instance id. The ids are one to four hexadecimal digits (either case) right after
// their "_"; suffix is everything after the backslash (it may hold further backslashes). false,
// with the outputs untouched, for any other form.
bool MCParseUsbInstanceId(const std::wstring& instanceId, uint32_t& vendorId, uint32_t& productId,
                          std::wstring& suffix);

// The serial string of an instance id: its third backslash-separated component (the suffix up
// to a further backslash). false when the id has not the form above or the serial is empty.
bool MCUsbSerialOfInstanceId(const std::wstring& instanceId, uint32_t& vendorId, uint32_t& productId,
                             std::wstring& serial);
