// Fuzz target: the application-interface data files that other programs leave in the common
// application-data folder. The input is the text of one .DAT file (the first byte picks which one
// and the caller's buffer size); every getter reads it with that buffer and the size protocol
// must hold.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "driver/ui/modeldata/kit/MemoryModelHost.h"
#include "driver/ui/system/CQYAppIFFile.h"

using namespace kv::driversystem;
using kv::modeldata::test::MemoryModelHost;

namespace {

// The size protocol: 0 with a terminated text within the buffer, 234 with the size needed.
void Check(long rc, const char16_t* out, std::uint32_t capacity, std::uint32_t size) {
    if (rc == 0) {
        if (size == 0 || size > capacity) std::abort();
        for (std::uint32_t i = 0; i + 1 < size; ++i)
            if (out[i] == 0) std::abort();  // the text is as long as reported
        if (out[size - 1] != 0) std::abort();
    } else if (rc == 234) {
        if (size <= capacity && out) std::abort();
    } else if (rc != 1 && rc != 2 && rc != 87) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    static const char16_t* const kFiles[] = {u"KV470\\RIDOZER.DAT", u"KV470\\PreInstall.DAT", u"KV470\\CLBASE.DAT",
                                             u"RPANEL.DAT", u"Lab\\CCM.DAT"};
    MemoryModelHost host;
    const Text path = u"C:\\ProgramData\\Norda\\" + Text(kFiles[data[0] % 5]);
    host.files[path] = std::vector<std::uint8_t>(data + 1, data + size);
    const std::uint32_t capacity = static_cast<std::uint32_t>(data[0] >> 3) * 9;  // 0 to 279 characters
    CQYAppIFFile file(host, u"KV470");
    char16_t out[280];
    int value = 0;
    std::uint32_t n = capacity;
    {
        const long rc = file.GetSolverKeyFile(data[0] & 0x10 ? 3 : 1, u"KeyFile", out, &n);
        Check(rc, out, capacity, n);
    }
    n = capacity;
    {
        const long rc = file.GetCalibrationFileName(u"a", u"b", u"CalFN", out, &n);
        Check(rc, out, capacity, n);
    }
    n = capacity;
    {
        const long rc = file.GetRemotePanelValue(u"Norda RemotePanel", u"EXE", out, &n);
        Check(rc, out, capacity, n);
    }
    n = capacity;
    {
        const long rc = file.GetCCMFilePath(u"Lab", capacity ? out : nullptr, &n);
        Check(rc, out, capacity, n);
    }
    file.GetCCMFlag(u"Lab", &value);
    file.GetPreInstallDefaultPrinter(u"PreInstall", u"DefaultPrinter", &value);
    file.GetCalibrationFlag(u"a", u"b", u"Flag", &value);
    if (file.SetPreInstallDefaultPrinter(u"PreInstall", u"DefaultPrinter", value) == 0) {
        int back = 0;
        if (file.GetPreInstallDefaultPrinter(u"PreInstall", u"DefaultPrinter", &back) != 0 || back != value) std::abort();
    }
    return 0;
}
