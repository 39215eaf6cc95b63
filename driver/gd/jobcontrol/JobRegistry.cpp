/*
 * Binds the three entry points of the registry-service module as one set and, separately, reads
 * the printer's PMFlag value. The entry pointers are valid only while the module is held, so Bind
 * and Unbind change both together. ReadPMFlag calls the system registry functions directly, so it
 * needs no earlier Bind, and leaves the decision to JcPMFlagDecision.
 */
#include "driver/gd/jobcontrol/JobRegistry.h"

#include <optional>
#include <vector>

#include "driver/gd/jobcontrol/ModuleKeys.h"

namespace kv::jobcontrol {

bool JcRegModule::Bind(const std::u16string& driverInfoPath)
{
    // Dropping the old binding first means a failed rebind leaves the object unbound.
    Unbind();
    std::u16string path;
    if (GetModuleFilePath(kModuleRegService, driverInfoPath, &path, SystemProfileReader()) == 0) return false;
    kv::platform::UniqueModule module(LoadLibraryW(reinterpret_cast<const wchar_t*>(path.c_str())));
    if (!module) return false;
    auto entry = [&](int ordinal) { return GetProcAddress(module.get(), MAKEINTRESOURCEA(ordinal)); };
    auto* o = reinterpret_cast<JcRegOpenFn>(reinterpret_cast<void*>(entry(4)));
    auto* c = reinterpret_cast<JcRegCloseFn>(reinterpret_cast<void*>(entry(7)));
    auto* q = reinterpret_cast<JcRegQueryFn>(reinterpret_cast<void*>(entry(11)));
    if (o == nullptr || c == nullptr || q == nullptr) return false;   // the module is unloaded again
    open = o, close = c, query = q;
    m_module = std::move(module);
    return true;
}

void JcRegModule::Unbind()
{
    open = nullptr, close = nullptr, query = nullptr;
    m_module.reset();
}

std::int32_t ReadPMFlag(const CJobCon* job)
{
    if (job == nullptr) return 1;
    const char16_t* key = job->m_block.m_szPrinterKey;
    // The key may fill all 32 characters without a terminating zero.
    std::size_t n = 0;
    while (n < 32 && key[n] != 0) ++n;
    // Stays empty when no value is read, which keeps a missing value distinct from a zero byte.
    std::optional<std::uint8_t> first;
    const std::wstring name = L"SOFTWARE\\Norda\\PRINTER\\" + std::wstring(key, key + n);
    if (name.size() >= 260) return 1;   // the key's name does not fit
    if (!(job->m_words.m_dwRunFlags & kRunPoster)) {
        kv::platform::UniqueHKey hkey;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, name.c_str(), 0, KEY_READ, hkey.put()) == ERROR_SUCCESS) {
            DWORD type = 0, size = 0;
            // The first query gets only the size; if the value grows before the second, that one
            // fails and `first` stays empty. A DWORD of 0x4 is stored low byte first, giving 0x04.
            if (RegQueryValueExW(hkey.get(), L"PMFlag", nullptr, &type, nullptr, &size) == ERROR_SUCCESS && size > 0) {
                std::vector<BYTE> data(size, 0);
                if (RegQueryValueExW(hkey.get(), L"PMFlag", nullptr, &type, data.data(), &size) == ERROR_SUCCESS && size > 0)
                    first = data[0];
            }
        }
    }
    return JcPMFlagDecision(*job, first);
}

}  // namespace kv::jobcontrol
