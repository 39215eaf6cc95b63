#include "driver/ui/modeldata/CBidi.h"

#include <algorithm>
#include <cstring>

namespace kv::modeldata {

CBidi::CBidi(IModelHost& host, const Text& driver, const Text& printer, const InkLayoutBlock* layout)
    : host_(host), driver_(driver), printer_(printer), flnx_(host) {
    flnx_.Init(printer, driver);
    if (layout) {
        layout_ = *layout;
        hasLayout_ = true;
    }
    ParseReply(nullptr, 0);
}

int CBidi::ParseReply(const std::uint8_t* reply, std::size_t length) {
    return ParseStatusReply(reply, length, LayoutOrNull(), fields_, binary_);
}

int CBidi::GetPrinterStatus() {
    newerCalls_ = false;
    genuine_ = 0;
    Text module;
    const int found = GetStatusMonitorFile(6, module);
    if (found != 3 && found != 4) return 0;
    std::vector<std::uint8_t> reply;
    const int length = host_.GetLiveStatusReply(module, printer_, reply, newerCalls_, genuine_);
    if (length <= 0 || reply.size() < static_cast<std::size_t>(length)) return 0;
    reply.resize(static_cast<std::size_t>(length));
    reply_ = std::move(reply);
    ParseReply(reply_.data(), reply_.size());
    return length;
}

int CBidi::ReadStoredReply() {
    if (flnx_.Registry().GetItem(kItemStatusReply, reply_) != 0) {
        reply_.clear();
        return ParseReply(nullptr, 0);
    }
    return ParseReply(reply_.data(), reply_.size());
}

int CBidi::GetStatusMonitorFile(int kind, Text& path) {
    Text module, directory, reader, status;
    std::uint32_t value48 = 0;
    if (!flnx_.GetStatusInfoModulePath(module) || !flnx_.GetDriverDirectory(directory)) return -1;
    const int answer = host_.QueryStatusMonitorInfo(module, printer_, driver_, reader, status, value48);
    if (answer == -1) return -1;
    if (answer == 0) return 1;
    const Text& name = kind == 2 ? reader : status;
    if (name.empty() || directory.size() + name.size() > kMaxPathChars) return -1;
    path = directory + name;
    if (answer == 2) return 2;
    return value48 == 1 ? 3 : 4;
}

bool CBidi::IsStoredReplyFresh() {
    std::vector<std::uint8_t> time;
    if (flnx_.Registry().GetItem(kItemStatusTime, time) != 0 || time.size() < 16) return false;
    Text module;
    const int found = GetStatusMonitorFile(6, module);
    if (found != 3 && found != 4) return false;
    std::uint16_t stored[8], now[8];
    for (int i = 0; i < 8; ++i) stored[i] = LoadU16(&time[2 * i]);
    host_.LocalTime(now);
    return ::kv::modeldata::IsStoredReplyFresh(stored, now);
}

void CBidi::WriteReaderState(std::uint32_t state) {
    std::uint8_t bytes[4];
    StoreU32(bytes, state);
    flnx_.Registry().SetItem(kItemStatusFlag, bytes, 4, RegView::Both);
}

int CBidi::RunStatusReader() {
    WriteReaderState(0);
    Text temp, reader;
    bool started = false;
    if (host_.CreateTempFile(u"eik", temp)) {
        const Text arguments = StatusReaderArguments(printer_, driver_);
        std::vector<std::uint8_t> bytes;
        for (char16_t c : arguments) {
            bytes.push_back(static_cast<std::uint8_t>(c));
            bytes.push_back(static_cast<std::uint8_t>(c >> 8));
        }
        const int found = GetStatusMonitorFile(2, reader);
        const Text commandLine = u" /FU \"" + temp + u"\"";
        started = host_.WriteFileReplacing(temp, bytes.data(), bytes.size()) && (found == 3 || found == 4) &&
                  commandLine.size() < 260 && host_.StartHiddenProgram(reader, commandLine);
        if (!started) host_.RemoveFile(temp);
    }
    if (!started) WriteReaderState(1);
    return started ? 1 : 0;
}

int CBidi::GetBsrMode() {
    std::uint32_t state = 0xFFFFFFFFu;
    if (flnx_.Registry().GetItemDword(kItemStatusFlag, state) != 0) state = 0xFFFFFFFFu;
    return static_cast<int>(state);
}

int CBidi::UpdateStatus() {
    const auto state = static_cast<std::uint32_t>(GetBsrMode());
    const auto start = [&] { return RunStatusReader() ? 1 : 2; };
    if (state == 0xFFFFFFFFu || !IsStoredReplyFresh()) return start();
    if (state == 2) {
        ReadStoredReply();
        return 0;
    }
    if (state == 1) return start();
    return 1;  // the reader is still running
}

int CBidi::GetInkInfoField(void* out, std::uint32_t* size) const {
    if (!binary_ || !fields_.inkField0F.present) return 0;
    const auto& raw = fields_.inkField0F.value;
    if (size) *size = static_cast<std::uint32_t>(raw.size());
    if (out) std::memcpy(out, raw.data(), raw.size());
    return 1;
}

int CBidi::CopyList(const Field<std::vector<std::uint8_t>>& f, std::uint8_t* out, std::size_t capacity) {
    if (!out || capacity < 8) return 0;
    std::memset(out, 0, 8);
    if (!f.present) return 0;
    const std::size_t n = std::min(f.value.size(), capacity - 1);
    out[0] = static_cast<std::uint8_t>(f.value.size());
    if (n > 0) std::memcpy(out + 1, f.value.data(), n);  // an empty list has no bytes to copy
    return 1;
}

}  // namespace kv::modeldata
