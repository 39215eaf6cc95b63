#include "driver/ui/system/PrinterStatusItems.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <vector>

#include "driver/ui/system/JobBlockInputs.h"
#include "driver/ui/system/RegistryHelpers.h"
#include "driver/ui/system/StatusRefresh.h"

namespace kv::driversystem {

namespace {

using modeldata::RegView;

constexpr std::uint16_t kItemInkLevel = 134, kItemBinInfo = 131, kItemStacker = 128, kItemPagePosition = 129,
                        kItemOverTemperature = 130, kItemRemainingTime = 150, kItemHeadRecord = 116,
                        kItemPrinterStatus = 112, kItemPaperFlag = 110;

void PutDword(driverui::CData& d, std::uint16_t item, std::int32_t value) {
    d.Registry().SetItemDword(item, static_cast<std::uint32_t>(value), RegView::Both);
}

// A one-byte reply field as an item: -1 absent, else 1 when it holds the value, 0 otherwise.
std::int32_t ByteState(const modeldata::Field<std::uint8_t>& field, std::uint8_t value) {
    return !field.present ? -1 : field.value == value ? 1 : 0;
}

// Step 3 of the refresh: the items of a status that was read.
void StoreReadStatus(driverui::CData& d, const modeldata::CBidi& status, modeldata::InkRecord& ink,
                     PrePrintStatusRecord& prePrint) {
    const modeldata::StatusFields& f = status.Fields();
    if (d.HasCapability(0x10000000)) {
        std::uint32_t variant = 0;
        d.GetDeviceVariantFlags(&variant);
        PutDword(d, kItemInkLevel, static_cast<std::int32_t>(status.GetInkErrorFlags(variant)));
    }
    prePrint.waitFlag = static_cast<std::uint32_t>(GetStatusWaitFlag(status, d));
    status.GetInkLevels(ink);
    if (d.HasCapability5(0x4)) {
        std::int32_t bin = -1;
        if (f.paperPath.present) {
            const auto& p = f.paperPath.value;
            bin = p[0] == 3 && p[1] == 1 ? 1 : p[0] == 3 && p[1] == 2 ? 2 : 0;
        }
        PutDword(d, kItemBinInfo, bin);
    }
    if (d.HasCapability3(0x2)) PutDword(d, kItemStacker, ByteState(f.byte18, 2));
    if (d.HasCapability3(0x1002100)) PutDword(d, kItemPagePosition, ByteState(f.byte18, 5));
    if (d.HasCapability(0x1000)) PutDword(d, kItemOverTemperature, ByteState(f.byte1C, 1));
    // Items 146 and 147: the reply's lists 0x15 and 0x1B (their length byte, then the bytes) when
    // the reply has them with a non-zero length; the settings object keeps each only for a model
    // whose option word has bit 1 (146) or bit 2 (147).
    std::uint8_t record[8] = {};
    if (status.GetField15Bytes(record, sizeof record) && record[0] != 0) d.SetIwfInfo(record);
    if (status.GetBinStatBytes(record, sizeof record) && record[0] != 0) d.SetHtInfo(record);
    if (d.HasCapability3(0x4000)) PutDword(d, kItemRemainingTime, f.byte1D.present ? f.byte1D.value : 0);
}

}  // namespace

int RefreshPrinterStatusItems(driverui::CData& d, modeldata::InkRecord& ink, PrePrintStatusRecord& prePrint) {
    if (d.HasCapability(0x10000000)) PutDword(d, kItemInkLevel, -1);
    std::unique_ptr<modeldata::CBidi> status = CreateBidiStatus(d);
    if (!status) return 0;
    int read = 0;
    if (status->GetPrinterStatus() >= 1) {
        StoreReadStatus(d, *status, ink, prePrint);
        read = 1;
    }
    StoreStatusForEdition(*status, d);
    return read;
}

std::uint32_t UpdatePrePrintFlags(driverui::CData& d, const StatusMonitorSetting& stm) {
    jobblocks::PrePrintInputs in;
    ReadPrePrintInputs(d, &in);
    in.stmPresent = stm.present;
    in.stm = stm.value;
    return jobblocks::UpdatePrePrintFlags(d.GetPrePrintFlags(), in);
}

int RefreshPrinterStatusItemsFromBidi(driverui::CData& d, const StatusMonitorSetting& stm, modeldata::InkRecord& ink,
                                      PrePrintStatusRecord& prePrint, modeldata::CBidi& status, std::uint32_t& flags) {
    if (d.HasCapability(0x10000000)) PutDword(d, kItemInkLevel, -1);
    const int read = status.HasReply() || status.GetPrinterStatus() >= 1 ? 1 : 0;
    if (read) StoreReadStatus(d, status, ink, prePrint);
    StoreStatusForEdition(status, d);
    const std::uint32_t own = d.GetPrePrintFlags();
    flags = UpdatePrePrintFlags(d, stm);
    d.SetPrePrintFlags(own);
    if (read && prePrint.waitFlag) flags |= kPrePrintWaits;
    if (AnyCountedByte(status.Fields().list39)) flags |= kPrePrintField57;
    return read;
}

void RefreshPrePrintStatus(driverui::CData& d, const StatusMonitorSetting& stm) {
    if (stm.present && stm.value == 1) {
        ClearStatusItems(&d);
        return;
    }
    modeldata::InkRecord head{};
    const bool heads = d.HasModelFlag(0x100) != 0;
    if (!heads && !d.HasModelFlag(0x400) && !d.HasModelFlag(0x1000)) return;
    std::vector<std::uint8_t> stored;
    if (d.Registry().GetItem(kItemHeadRecord, stored) == 0 && stored.size() >= sizeof head) {
        std::memcpy(&head, stored.data(), sizeof head);
    } else {
        // Without a stored record: every colour's value 50 (the second row too for two-row heads).
        std::fill(std::begin(head.firstRow), std::end(head.firstRow), 50u);
        if (d.HasModelFlag(0x400000)) std::fill(std::begin(head.secondRow), std::end(head.secondRow), 50u);
    }
    if (heads) head.valid = 1;
    PrePrintStatusRecord prePrint{};
    if (!RefreshPrinterStatusItems(d, head, prePrint)) return;
    head.valid = 1;
    d.Registry().SetItem(kItemHeadRecord, &head, sizeof head, RegView::Both);
    if (d.HasModelFlag(0x1000)) {
        d.Registry().SetItem(kItemPrinterStatus, &prePrint, sizeof prePrint, RegView::Both);
        PutDword(d, kItemPaperFlag, 1);
    }
}

}  // namespace kv::driversystem
