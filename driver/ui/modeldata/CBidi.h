// CBidi: the printer's status for the driver, parsed into the fields of StatusReply.h, either
// live from the status module (GetPrinterStatus) or from the stored reply that the status-reader
// program leaves under the printer's registry key (RYX_STATUS, RYX_TIME, RYX_FLAG; UpdateStatus),
// which starts the status reader when the stored reply is missing, stale or failed. Plain C++
// over the host seam.
#pragma once

#include <cstdint>
#include <vector>

#include "driver/ui/modeldata/CFlnx.h"
#include "driver/ui/modeldata/StatusReply.h"

namespace kv::modeldata {

class CBidi {
public:
    CBidi(IModelHost& host, const Text& driver, const Text& printer, const InkLayoutBlock* layout);

    // 0 a fresh stored reply was parsed; 1 the status reader runs or was started, or nothing needs
    // doing; 2 the status reader cannot be started.
    int UpdateStatus();
    // The status reader's mode, RYX_FLAG: -1 when it never ran (no value, or one shorter than
    // four bytes), 0 started, 1 failed, 2 a reply is stored.
    int GetBsrMode();
    // The reply of the status module (status-monitor file kind 6), parsed: its length, or 0 when
    // the module cannot be found or gives no reply.
    int GetPrinterStatus();
    // Whether the status module's newer calls answered the last GetPrinterStatus, and the byte they
    // returned (the genuine-cartridge check: 1 a cartridge is flagged, 2 none).
    bool UsedNewerStatusCalls() const { return newerCalls_; }
    std::uint8_t GenuineCheck() const { return genuine_; }
    // Reads RYX_STATUS and parses it: 0 or -1.
    int ReadStoredReply();
    int ParseReply(const std::uint8_t* reply, std::size_t length);
    // kind 2: the status-reader program, 6: the status module. -1 failure, 1 the module had no
    // information, else the path is the driver directory and the file name: 2 when the module
    // answered 2, 3 when its value at 48 is 1, else 4.
    int GetStatusMonitorFile(int kind, Text& path);
    // Writes the argument file and starts the reader: 1 started, 0 not (RYX_FLAG is then 1).
    int RunStatusReader();

    const StatusFields& Fields() const { return fields_; }
    // A reply was read (live or stored) and kept.
    bool HasReply() const { return !reply_.empty(); }
    bool IsBinary() const { return binary_; }
    std::uint32_t GetInkErrorFlags(std::uint32_t mask) const { return InkErrorFlags(fields_, binary_, LayoutOrNull(), mask); }
    void GetInkLevels(InkRecord& record) const { FillInkLevels(fields_, LayoutOrNull(), record); }
    // The raw field 0x0F of a binary reply (code, length, payload) and its size; 1 when found.
    int GetInkInfoField(void* out, std::uint32_t* size) const;
    // The count byte and bytes of field 0x15 / 0x1B into a buffer of at least 8 bytes.
    int GetField15Bytes(std::uint8_t* out, std::size_t capacity) const { return CopyList(fields_.list15, out, capacity); }
    int GetBinStatBytes(std::uint8_t* out, std::size_t capacity) const { return CopyList(fields_.binStatus1B, out, capacity); }
    // What the printer-information dialog reads of the reply: the duplex unit and the channel.
    DuplexUnitRecord GetDuplexUnitRecord() const { return DuplexUnitOf(fields_); }
    ConnectionRecord GetConnectionRecord() const { return ConnectionOf(fields_); }

private:
    const InkLayoutBlock* LayoutOrNull() const { return hasLayout_ ? &layout_ : nullptr; }
    static int CopyList(const Field<std::vector<std::uint8_t>>& f, std::uint8_t* out, std::size_t capacity);
    bool IsStoredReplyFresh();
    void WriteReaderState(std::uint32_t state);

    IModelHost& host_;
    Text driver_, printer_;
    CFlnx flnx_;
    InkLayoutBlock layout_{};
    bool hasLayout_ = false;
    std::vector<std::uint8_t> reply_;
    StatusFields fields_;
    bool binary_ = false;
    bool newerCalls_ = false;
    std::uint8_t genuine_ = 0;
};

}  // namespace kv::modeldata
