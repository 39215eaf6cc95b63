// The zip reader on any bytes: never reads outside them, and whatever it accepts is written back
// and read again to the same entries.
#include "layers/archiver/ZipArchive.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto read = kv::archiver::ReadZip(data, size);
    if (!read.ok) return 0;
    for (const auto& e : read.entries) {
        if (kv::archiver::SafeRelativePath(e.name).empty()) abort();
    }
    auto again = kv::archiver::ReadZip(nullptr, 0);
    std::vector<uint8_t> bytes = kv::archiver::WriteZip(read.entries);
    again = kv::archiver::ReadZip(bytes.data(), bytes.size());
    if (!again.ok || again.entries.size() != read.entries.size()) abort();
    for (size_t i = 0; i < read.entries.size(); ++i) {
        if (again.entries[i].name != read.entries[i].name || again.entries[i].data != read.entries[i].data) abort();
    }
    return 0;
}
