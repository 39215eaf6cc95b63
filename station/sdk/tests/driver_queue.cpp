#include "layers/driverinstall/module_names.h"
#include "station/sdk/tests/driver_queue.h"

#include "driver/ui/api/QRMYotApi.h"

#include <winspool.h>

#include <cstring>

namespace sdktest {

const wchar_t* const kKv470ConfigModule = kv::layers::modules::kTavisk;
const wchar_t* const kKv470SettingsModule = kv::layers::modules::kQyset;

const wchar_t* const kKv470ResourceModule = L"Taviskres32.dll";
const wchar_t* const kKv470CommonUtility = L"Oakridge.dll";

namespace {

std::wstring DosPath(const char* unixPath)
{
    std::wstring p = L"Z:";
    for (const char* c = unixPath; *c; ++c) p.push_back(*c == '/' ? L'\\' : static_cast<wchar_t>(*c));
    return p;
}

template <class F>
F Export(HMODULE module, const char* name)
{
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

std::string Narrow(const std::wstring& w) { return std::string(w.begin(), w.end()); }

}  // namespace

std::wstring ProgramFolder()
{
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    const std::wstring path = self;
    return path.substr(0, path.find_last_of(L'\\') + 1);
}

const wchar_t* const kKv470StandardDriver = L"Quintara KV470";

Kv470DriverQueue::Kv470DriverQueue(bool install, const std::wstring& driverName, const std::wstring& queueName)
{
    if (!install) return;
    const std::wstring pid = std::to_wstring(GetCurrentProcessId());
    const std::wstring driver = driverName.empty() ? L"KV470 SDK print " + pid : driverName;
    const std::wstring queue = queueName.empty() ? L"KV470 Driver Q " + pid : queueName;
    m_install = std::make_unique<kv::layers::DriverInstall>(queue, driver,
                                                            DosPath(KV_DRIVERDATA_DIR), ProgramFolder() + kKv470ConfigModule,
                                                            L"TAV470.INI", std::vector<std::wstring>{L"TAV470.DAT"});
    if (!m_install->Ok()) return;
    m_settingsApi = m_install->InstallSettingsApi(ProgramFolder() + kKv470SettingsModule);
    if (!m_settingsApi) {
        const DWORD error = GetLastError();
        m_failure = kv::layers::InstallFailure(ProgramFolder() + kKv470SettingsModule, SettingsModulePath(), error);
        return;
    }
    // The modules the driver-information file names beside the driver that the settings API
    // reads from: the UI resource module (UIRESModuleI and its kin: the driver's texts) and the
    // common utility module (ZULCommonUtility: the media names of the custom-media lookup).
    for (const wchar_t* module : {kKv470ResourceModule, kKv470CommonUtility}) {
        if (!kv::layers::InstallFile(ProgramFolder() + module, m_install->DriverFolder() + module)) {
            const DWORD error = GetLastError();
            m_failure = kv::layers::InstallFailure(ProgramFolder() + module, m_install->DriverFolder() + module, error);
            return;
        }
    }
    m_resources = true;
}

Kv470DriverQueue::~Kv470DriverQueue()
{
    if (!m_install) return;
    const std::wstring driver = m_install->DriverName();
    const bool ok = m_install->Ok();
    m_install.reset();
    // A driver another program's queue still uses (the standard driver's name is shared) stays.
    if (ok) kv::layers::DeleteDriverUnlessInUse(driver);
}

std::string Kv470DriverQueue::Error() const
{
    if (!m_install) return "the driver is not installed";
    if (!m_install->Ok()) return Narrow(m_install->Error());
    if (!m_settingsApi) return "the settings module beside the driver: " + Narrow(m_failure);
    if (!m_resources) return "the UI resource module or the common utility module beside the driver: " + Narrow(m_failure);
    return "";
}

bool IsSettingsTap(HMODULE settingsModule)
{
    return settingsModule != nullptr && GetProcAddress(settingsModule, "SettingsTapReset") != nullptr;
}

std::vector<uint8_t> ModuleDevmode(HMODULE module, const std::wstring& queue, int32_t media)
{
    std::vector<uint8_t> out;
    auto create = Export<PFN_YOT_CreateInstance>(module, "YOT_CreateInstance");
    auto bind = Export<PFN_YOT_PrinterSpecifiesW>(module, "YOT_PrinterSpecifiesW");
    auto set = Export<PFN_YOT_SetDataW>(module, "YOT_SetDataW");
    auto get = Export<PFN_YOT_GetDevModeW>(module, "YOT_GetDevModeW");
    auto dispose = Export<PFN_YOT_DisposeInstance>(module, "YOT_DisposeInstance");
    if (!create || !bind || !set || !get || !dispose) return out;
    YotHandle h{};
    YOT_PRINTERTYPEW type{};
    if (create(&h, kYotInterfaceVersion) == 0 && bind(&h, &type, queue.c_str()) == 0) {
        bool applied = true;
        if (media != 0) {
            std::vector<uint8_t> settings(kYotSettingsSize, 0);
            std::vector<wchar_t> alert(kYotAlertChars, L'\0');
            const int32_t flag = 1;
            std::memcpy(&settings[YOT_SETTINGS_MEDIA_VALUE], &media, sizeof media);
            std::memcpy(&settings[YOT_SETTINGS_MEDIA_FLAG], &flag, sizeof flag);
            applied = set(&h, alert.data(), settings.data()) == 0;
        }
        uint32_t size = 0;
        if (applied && get(&h, nullptr, &size) == 0) {
            out.assign(size, 0);
            if (get(&h, out.data(), &size) != 0) out.clear();
        }
    }
    dispose(&h);
    return out;
}

}  // namespace sdktest
