// The KV470 driver as the demo installs it for its queues, and the DEVMODE its settings module
// gives a caller.
#include "tools/demo/demo_steps.h"

#include "layers/driverinstall/driver_install.h"
#include "driver/ui/api/QRMYotApi.h"

#include <winspool.h>

#include <cstring>

namespace kvdemo {

namespace {

template <class F>
F Export(HMODULE module, const char* name)
{
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

}  // namespace

std::wstring DriverDataFolder()
{
    std::wstring path = L"Z:";
    for (const char* c = KV_DRIVERDATA_DIR; *c; ++c) path.push_back(*c == '/' ? L'\\' : static_cast<wchar_t>(*c));
    return path + L"\\";
}

Kv470Driver::Kv470Driver(const std::wstring& queue, const std::wstring& driver) : m_driver(driver)
{
    m_install = std::make_unique<kv::layers::DriverInstall>(queue, driver, DriverDataFolder(), ProgramFolder() + kConfigModule,
                                                            kDataFile, std::vector<std::wstring>{kModelFile});
    if (!m_install->Ok()) {
        m_error = "cannot install the KV470 driver for \"" + Narrow(queue) + "\": " + Narrow(m_install->Error());
        return;
    }
    m_folder = m_install->DriverFolder();
    if (!m_install->InstallSettingsApi(ProgramFolder() + kSettingsModule)) {
        m_error = "cannot put " + Narrow(kSettingsModule) + " beside the driver in " + Narrow(m_folder);
        return;
    }
    m_ok = true;
}

Kv470Driver::~Kv470Driver()
{
    const bool installed = m_install && m_install->Ok();
    m_install.reset();  // the queue, unless the emulator's queue took it away already
    if (installed) DeletePrinterDriverW(nullptr, nullptr, const_cast<LPWSTR>(m_driver.c_str()));
}

std::string Kv470Driver::Describe() const
{
    return "the KV470 driver \"" + Narrow(m_driver) + "\" (configuration module " + Narrow(kConfigModule) + ", data set " +
           Narrow(kDataFile) + " and " + Narrow(kModelFile) + ", the driver's settings module " + Narrow(kSettingsModule) +
           " beside them in " + Narrow(m_folder) + ")";
}

bool DriverDevmode(const std::wstring& path, const std::wstring& queue, Bytes& devmode, std::string* error)
{
    devmode.clear();
    const kv::platform::UniqueModule module(LoadLibraryW(path.c_str()));
    if (!module) {
        *error = "cannot load " + Narrow(path) + " (error " + std::to_string(GetLastError()) + ")";
        return false;
    }
    if (GetProcAddress(module.get(), "YotStandInReset") != nullptr) {
        *error = Narrow(path) + " is the printer-information test double, not the driver's settings module";
        return false;
    }
    auto create = Export<PFN_YOT_CreateInstance>(module.get(), "YOT_CreateInstance");
    auto bind = Export<PFN_YOT_PrinterSpecifiesW>(module.get(), "YOT_PrinterSpecifiesW");
    auto get = Export<PFN_YOT_GetDevModeW>(module.get(), "YOT_GetDevModeW");
    auto dispose = Export<PFN_YOT_DisposeInstance>(module.get(), "YOT_DisposeInstance");
    if (!create || !bind || !get || !dispose) {
        *error = Narrow(path) + " lacks the settings API's instance functions";
        return false;
    }
    YotHandle h{};
    YOT_PRINTERTYPEW type{};
    uint32_t size = 0;
    int32_t r = create(&h, kYotInterfaceVersion);
    if (r == 0) r = bind(&h, &type, queue.c_str());
    if (r == 0) r = get(&h, nullptr, &size);
    if (r == 0) {
        devmode.assign(size, 0);
        r = get(&h, devmode.data(), &size);
    }
    dispose(&h);
    if (r != 0 || devmode.size() != kYotDevmodeSize) {
        *error = "the driver's settings module gives no DEVMODE of \"" + Narrow(queue) + "\" (result " + std::to_string(r) +
                 ", " + std::to_string(devmode.size()) + " bytes)";
        devmode.clear();
        return false;
    }
    return true;
}

std::string DescribeDevmode(const Bytes& devmode)
{
    if (devmode.size() < sizeof(DEVMODEW)) return "no DEVMODE";
    DEVMODEW dm;
    std::memcpy(&dm, devmode.data(), sizeof dm);
    const std::string paper = dm.dmPaperSize == DMPAPER_A4 ? "A4" : "paper " + std::to_string(dm.dmPaperSize);
    return paper + " (" + std::to_string(dm.dmPaperWidth) + " x " + std::to_string(dm.dmPaperLength) + " tenths of a mm), media " +
           std::to_string(dm.dmMediaType) + ", " + std::to_string(devmode.size()) + " bytes";
}

}  // namespace kvdemo
