// Fuzz target: driver-data blocks from outside. A valid KV470 block is laid under the input: the
// first bytes give the DEVMODE offset, the work handle, the ends of the two names and the
// commands to run; the rest overwrites the DEVMODE's private part. Open, the commands, close:
// no fault, a second close finds nothing, and the work handle is clear after it.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "driver/ui/api/QyddCommands.h"
#include "driver/ui/api/tests/MemoryYotHost.h"

using namespace kv::driverui;

// A broken promise: which one, then the fault.
[[noreturn]] static void Fail(int line) {
    std::fprintf(stderr, "qydd_block_fuzz: check at line %d\n", line);
    std::abort();
}

// The host every input starts from, its driver-information file already read (a copy keeps what
// the host has parsed), and the printer's DEVMODE as the module makes it.
const test::MemoryYotHost& BaseHost() {
    static const test::MemoryYotHost base = [] {
        test::MemoryYotHost h;
        h.world.Make();
        return h;
    }();
    return base;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::vector<std::uint8_t> devMode = [] {
        test::MemoryYotHost h = BaseHost();
        auto d = h.world.Make();
        const auto* b = reinterpret_cast<const std::uint8_t*>(d->GetDevModeBlock());
        return std::vector<std::uint8_t>(b, b + kDevModeSize);
    }();
    // One host for every input, put back after each: what the commands wrote (printer data, the
    // stored DEVMODE, registry values) and what the host records of its calls (the registry
    // service's call list grows by a printer's key per command) would otherwise carry over, so
    // that inputs would not replay alike, the process would grow by kilobytes an input and the
    // fuzzer's leak check (run after any input that ends with more blocks than it began with)
    // would scan the whole heap after most inputs.
    static test::MemoryYotHost host = BaseHost();
    struct PutBack {
        ~PutBack() { host = BaseHost(); }
    } putBack;
    if (size < 16) return 0;
    // The block: header, DEVMODE and room for an offset that points past the usual place.
    constexpr std::size_t kHeader = QYDD_WORK_HEADER;
    std::vector<std::uint64_t> storage((kHeader + kDevModeSize + 4096) / 8, 0);
    auto* block = reinterpret_cast<std::uint8_t*>(storage.data());
    std::int16_t offset = static_cast<std::int16_t>(kHeader);
    switch (data[0] % 4) {
    case 0: break;
    case 1: offset = static_cast<std::int16_t>(data[1] | (data[2] << 8)); break;  // anything, negative too
    case 2: offset = static_cast<std::int16_t>(kHeader + (data[1] % 64)); break;   // off its alignment
    case 3: offset = static_cast<std::int16_t>(200 + data[1] * 4); break;          // a short header
    }
    if (offset > static_cast<std::int16_t>(kHeader + 2048)) offset = static_cast<std::int16_t>(kHeader);
    std::memcpy(block + QYDD_DEVMODE_OFFSET, &offset, 2);
    std::memset(block + QYDD_DRIVER, 'K', QYDD_DRIVER_BYTES);
    std::memset(block + QYDD_PRINTER, 'K', QYDD_PRINTER_BYTES);
    if (data[3] & 1) std::strcpy(reinterpret_cast<char*>(block + QYDD_DRIVER), "KV470");
    if (data[3] & 2) std::strcpy(reinterpret_cast<char*>(block + QYDD_PRINTER), "KV470");
    if (offset >= 0) {
        std::memcpy(block + offset, devMode.data(), kDevModeSize);
        // The private part (and sometimes the header words) from the input.
        const std::size_t from = (data[3] & 4) ? 64 : 220;
        const std::size_t n = std::min<std::size_t>(size - 16, kDevModeSize - from);
        std::memcpy(block + offset + from, data + 16, n);
    }
    // A DEVMODE laid over the header (a small offset) may have changed the offset itself.
    // (The caller's block always holds the DEVMODE its offset names: keep it within the buffer.)
    std::memcpy(&offset, block + QYDD_DEVMODE_OFFSET, 2);
    if (offset > static_cast<std::int16_t>(kHeader + 2048)) {
        offset = static_cast<std::int16_t>(kHeader + 2048);
        std::memcpy(block + QYDD_DEVMODE_OFFSET, &offset, 2);
    }
    const bool open = data[4] & 1;
    if (open && QyddOpen(block) != 0 && offset >= 0) Fail(__LINE__);
    const bool forge = !open && (data[4] & 2);
    if (forge) {  // a work handle the module never gave
        const std::uint64_t forged = 0x1000 + data[5];
        std::memcpy(block + QYDD_WORK, &forged, 8);
    }
    static const std::int32_t kIds[] = {10, 20, 30, 40, 50, 60, 70, 201, 203, 212, 213, 218, 223, 230, 236, 1024, 11};
    alignas(8) std::uint8_t record[64] = {};
    // A list record lies at the start of a buffer as large as the largest record, since a command
    // that takes another record reads its whole size (a caller's record is as large as its kind).
    union {
        QYDD_LIST list;
        std::uint8_t bytes[64];
    } listArea{};
    QYDD_LIST& list = listArea.list;
    std::vector<std::uint32_t> items(64);
    for (std::size_t i = 6; i + 2 < 16; i += 3) {
        const std::int32_t id = kIds[data[i] % std::size(kIds)];
        const auto op = static_cast<QyddOperation>(data[i + 1] % 3);
        // A number travels in the argument only where the command takes one (a set of copies,
        // orientation, source and the like); everywhere else the argument is an address.
        const bool takesValue = op == QyddOperation::Set && (id == 10 || id == 20 || id == 40 || id == 201 ||
                                                             id == 212 || id == 218);
        std::intptr_t arg = takesValue ? data[i + 2] : 0;
        // Each command gets a fresh record: what one command wrote back is no caller's pointer.
        std::memset(record, 0, sizeof record);
        // A list record only where the command's range is a list (a caller's record is the one
        // its command takes: the pointers inside it are the caller's).
        const bool takesList = op == QyddOperation::GetRange && (id == 40 || id == 60 || id == 201 || id == 236);
        int form = takesValue ? 0 : 1 + data[i + 1] / 3 % 3;
        if (form == 2 && !takesList) form = 1;
        switch (form) {
        case 0: break;                                          // a value
        case 1: arg = reinterpret_cast<std::intptr_t>(record); break;  // a record
        case 2:
            list = QYDD_LIST{static_cast<std::int16_t>(data[i + 2] % 65), 0, (data[i + 2] & 1) ? items.data() : nullptr};
            arg = reinterpret_cast<std::intptr_t>(&list);
            break;
        case 3: arg = 0; break;                                 // a null record
        }
        const std::int32_t rc = QyddRun(host, block, id, arg, op);
        if (rc > 0) Fail(__LINE__);
        QyddGetCmdLevel(id);
    }
    QYDD_DRIVINFO info;
    if (QyddGetDrivInfo(block, &info) != 0 && info.szDriver[31] != 0) Fail(__LINE__);
    QyddClose(host, block);
    // (A DEVMODE laid over the header may have left any bytes in the work slot: only a handle
    // the module gave is cleared.)
    if (open && offset >= static_cast<std::int16_t>(kHeader) && !forge) {
        std::uint64_t h = 1;
        std::memcpy(&h, block + QYDD_WORK, 8);
        if (h != 0) Fail(__LINE__);
    }
    if (QyddClose(host, block) != 0) Fail(__LINE__);
    if (host.openHandles != 0) Fail(__LINE__);
    return 0;
}
