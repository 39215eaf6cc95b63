// CRedEye: the job's binding of the red-eye module (module key 115). The module's functions are
// looked up by name at every call; a missing one counts as result 3. Calls in their order: load,
// initialise; per picture start, set image per piece, auto-remove, end; terminate, free. Plain
// C++ over a module loader (LoadLibraryW / GetProcAddress / FreeLibrary on Windows).
#pragma once

#include <cstdint>
#include <string>

#include "driver/gd/jobcontrol/JobControlRecords.h"
#include "driver/gd/jobcontrol/ModuleKeys.h"

namespace kv::jobcontrol {

// Loading and looking up a module.
class JcModuleLoader {
public:
    virtual ~JcModuleLoader() = default;
    virtual void* Load(const std::u16string& path) = 0;           // null on failure
    virtual void* Find(void* module, const char* name) = 0;       // null when missing
    virtual bool Free(void* module) = 0;
};

// The red-eye module's functions.
using RedEyeLoadDllFn = std::int32_t(JC_CALL*)(const char16_t* path);
using RedEyeJobFn = std::int32_t(JC_CALL*)(std::int32_t reserved);
using RedEyeFreeDllFn = std::int32_t(JC_CALL*)();
using RedEyeStartFn = std::int32_t(JC_CALL*)(void** handle, std::int32_t width, std::int32_t height, std::int32_t bits,
                                             std::int32_t kind);
using RedEyeSetImageFn = std::int32_t(JC_CALL*)(void* handle, std::int32_t x, std::int32_t y, std::int32_t width,
                                                std::int32_t height, std::int32_t stride, std::uint8_t* pixels);
using RedEyeAutoRemoveFn = std::int32_t(JC_CALL*)(void* handle);
using RedEyeEndFn = std::int32_t(JC_CALL*)(void** handle);

class CRedEye {
public:
    // Flags.
    static constexpr std::uint32_t kLoaded = 0x1, kInitialised = 0x2, kSkipImagePath = 0x4;

    explicit CRedEye(JcModuleLoader* loader) : m_loader(loader) {}
    ~CRedEye() { Unload(); }
    CRedEye(const CRedEye&) = delete;
    CRedEye& operator=(const CRedEye&) = delete;

    // Binds the module that the driver-information file names under key 115 for a job of
    // red-eye mode `mode`: 0 or an error (1 no path or mode 0, 3 the module cannot be found or
    // loaded, or the module's own nonzero result, after which it is unloaded).
    std::int32_t Load(const std::u16string& driverInfoPath, std::int16_t mode, const ProfileReader& reader);
    // 0, or 3 when the module cannot be freed.
    std::int32_t Unload();
    std::int32_t Start(void** handle, std::int32_t width, std::int32_t height);
    std::int32_t SetImage(void* handle, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                          std::int32_t stride, std::uint8_t* pixels);
    std::int32_t AutoRemove(void* handle);
    std::int32_t End(void** handle);

    void* m_hModule = nullptr;
    std::int16_t m_nMode = 0;
    std::uint32_t m_dwFlags = 0;

private:
    template <typename Fn>
    Fn Lookup(const char* name) const
    {
        return m_hModule ? reinterpret_cast<Fn>(m_loader->Find(m_hModule, name)) : nullptr;
    }
    JcModuleLoader* m_loader;
};

}  // namespace kv::jobcontrol
