// The thin registry-item helpers of the driver's entry points and sheets over the settings
// object's registry access, the both-view key helpers of the printer and driver events, and the
// status items kept where no printer status is at hand. Plain C++.
#pragma once

#include <cstddef>
#include <cstdint>

#include "driver/ui/modeldata/CReg.h"

namespace kv::driverui {
class CData;
}

namespace kv::driversystem {

// 1 when the item was read (out holds at most *size bytes; *size becomes the bytes read or, for a
// too small buffer, the bytes needed), else 0. view 1 the 64-bit view, 2 the 32-bit view, any
// other the default view. The settings object must not be null.
int GetRegistryItem(driverui::CData* settings, std::uint16_t item, void* out, std::uint32_t* size, int view);
// 1 when the item was written with its own type and the caller's byte count, else 0 (also for a
// null settings object). view 1 or 2 writes that view, any other both views.
int SetRegistryItem(driverui::CData* settings, std::uint16_t item, const void* data, std::uint32_t size, int view);
// PLATENINF (121): 0 when missing or unreadable. RYX_PGPOS (129): -1 when missing or unreadable.
int GetRegistryItem121(driverui::CData* settings);
int GetRegistryItem129(driverui::CData* settings);
// QY_BININFO (131) and QY_INKLEVEL (134), 4 bytes in both views: 131 reports 1 whatever the write
// did, 134 the write's result (1 or 0).
int SetRegistryItem131(driverui::CData* settings, int value);
int SetRegistryItem134(driverui::CData* settings, int value);

// The ink-order address of the printer's driver: "INK_OrderURL" of the maker's key of the driver
// with the suffix " IO_URL", the localised read (the language module first) in the 32-bit view,
// then the 64-bit view, then the plain registry read in the same two views, stopping at the first
// non-empty value. out holds kInkOrderUrlChars characters (longer values are cut); 1 when found,
// else 0 with out empty. A null settings object or buffer gives 0.
constexpr std::size_t kInkOrderUrlChars = 260;
int GetInkOrderUrlItem(driverui::CData* settings, char16_t* out);

// Both-view key helpers: 1 only when every underlying call returned 0.
int CreatePortKeyBothViews(modeldata::CReg& reg, int selector, const modeldata::Text& path);
int DeleteKeyIfEmptyBothViews(modeldata::CReg& reg, const modeldata::Text& path);

// IKInfo (281) becomes the two bytes 00 00 in both views unless the stored value begins with a
// zero byte followed by a non-zero one.
void ResetInkInfoItem(modeldata::CReg& reg);
// Where no status object exists: BRSInfo (259) keeps only bit 0 when not negative (capability
// word B 0x200000), and the ink information is reset (capability word E 0x200).
void ClearStatusItems(driverui::CData* settings);

}  // namespace kv::driversystem
