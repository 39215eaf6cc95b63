/*
 * Binds the red-eye module for a job and passes picture calls on to its functions. Load records in
 * m_dwFlags which preparation steps succeeded, and Unload reads those flags to undo just these, in
 * reverse order. The picture calls keep no state here and give kMissing when no module is bound or
 * the function is absent.
 */
#include "driver/gd/jobcontrol/RedEye.h"

namespace kv::jobcontrol {

constexpr std::int32_t kMissing = 3;

std::int32_t CRedEye::Load(const std::u16string& driverInfoPath, std::int16_t mode, const ProfileReader& reader)
{
    if (driverInfoPath.empty() || mode == 0) {
        Unload();
        return 1;
    }
    std::u16string path;
    if (m_hModule == nullptr) {
        if (GetModuleFilePath(kModuleRedEye, driverInfoPath, &path, reader) == 0) return kMissing;
        m_hModule = m_loader->Load(path);
        if (m_hModule == nullptr) return kMissing;
    }
    m_nMode = mode;
    std::int32_t result = 0;
    // Only mode 1 calls the module's own load function; other modes go straight to the job
    // initialisation.
    if (mode == 1 && !(m_dwFlags & kLoaded)) {
        auto fn = Lookup<RedEyeLoadDllFn>("DRVRedEye_LoadDLL");
        result = fn ? fn(path.c_str()) : kMissing;
        if (result == 0) m_dwFlags |= kLoaded;
    }
    if (result == 0 && !(m_dwFlags & kInitialised)) {
        auto fn = Lookup<RedEyeJobFn>("DRVRedEye_InitializeJob");
        result = fn ? fn(0) : kMissing;
        if (result == 0) m_dwFlags |= kInitialised;
    }
    // If loading succeeded but initialising gave 5, only kLoaded is set: Unload calls FreeDLL
    // without TerminateJob, and 5 is still returned.
    if (result != 0) Unload();
    return result;
}

std::int32_t CRedEye::Unload()
{
    if (m_hModule == nullptr) {
        m_dwFlags = 0;
        m_nMode = 0;
        return 0;
    }
    if (m_dwFlags & kInitialised)
        if (auto fn = Lookup<RedEyeJobFn>("DRVRedEye_TerminateJob")) fn(0);
    if (m_dwFlags & kLoaded)
        if (auto fn = Lookup<RedEyeFreeDllFn>("DRVRedEye_FreeDLL")) fn();
    // The module's functions must run before this. The handle is cleared even when freeing fails,
    // so the destructor does not try again.
    const bool freed = m_loader->Free(m_hModule);
    m_hModule = nullptr;
    m_nMode = 0;
    m_dwFlags = 0;
    return freed ? 0 : kMissing;
}

std::int32_t CRedEye::Start(void** handle, std::int32_t width, std::int32_t height)
{
    auto fn = Lookup<RedEyeStartFn>("DRVRedEye_Start");
    return fn ? fn(handle, width, height, 8, 1) : kMissing;
}

std::int32_t CRedEye::SetImage(void* handle, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                               std::int32_t stride, std::uint8_t* pixels)
{
    auto fn = Lookup<RedEyeSetImageFn>("DRVRedEye_SetImage");
    return fn ? fn(handle, x, y, width, height, stride, pixels) : kMissing;
}

std::int32_t CRedEye::AutoRemove(void* handle)
{
    auto fn = Lookup<RedEyeAutoRemoveFn>("DRVRedEye_AutoRemove");
    return fn ? fn(handle) : kMissing;
}

std::int32_t CRedEye::End(void** handle)
{
    auto fn = Lookup<RedEyeEndFn>("DRVRedEye_End");
    return fn ? fn(handle) : kMissing;
}

}  // namespace kv::jobcontrol
