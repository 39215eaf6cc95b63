/*
 * Opens ICC profiles by name and joins an input and an output profile into one colour transform
 * for each class of drawing whose flag is set. JcCreateColorTransforms takes the names from the
 * job block and passes them to JcCreateColorTransform, which opens both through OpenJobProfile. A
 * custom identifier is first turned into a file name by the UI module; that name and a plain one
 * both pass JcIsBareProfileName before OpenColorProfileByName joins them to the colour directory.
 * The profiles are closed once the transform has been made, so only the transforms are left for
 * JcDeleteColorTransforms.
 */
#include "driver/gd/jobcontrol/ColorProfiles.h"

#include <cwchar>

#ifdef _WIN32
#include "driver/gd/jobcontrol/JobContext.h"
#include "driver/gd/jobcontrol/ModuleKeys.h"
#include "platform/handles.h"
#endif

namespace kv::jobcontrol {

// `name` must not be null. The prefix comparison stops at the first difference, so a name shorter
// than four characters ends at its terminator. "ECFN12" is an identifier, "ECFN12.icm" a file
// name.
bool JcIsCustomProfileId(const char16_t* name)
{
    static constexpr char16_t kPrefix[] = u"ECFN";
    for (int i = 0; i < 4; ++i)
        if (name[i] != kPrefix[i]) return false;
    for (const char16_t* p = name; *p; ++p)
        if (*p == u'.') return false;
    return true;
}

bool JcIsBareProfileName(const char16_t* name)
{
    if (name == nullptr || name[0] == 0) return false;
    std::size_t length = 0;
    for (const char16_t* p = name; *p; ++p, ++length)
        if (*p == u'\\' || *p == u'/' || *p == u':' || *p < 0x20) return false;
    if (length == 1 && name[0] == u'.') return false;
    // Looks at adjacent pairs, so two dots are refused wherever they stand, as in "a..b"; a
    // one-character name has no pair.
    for (const char16_t* p = name; p[0] && p[1]; ++p)
        if (p[0] == u'.' && p[1] == u'.') return false;
    return true;
}

#ifdef _WIN32

namespace {

constexpr std::uint32_t kOutputIccLock = 0x2000000;

using DrvUiGetIccName = BOOL(WINAPI*)(void* devmode, HANDLE printer, wchar_t* buffer, DWORD size, const wchar_t* id);

HPROFILE OpenProfileFile(const wchar_t* path)
{
    PROFILE profile{};
    profile.dwType = PROFILE_FILENAME;
    profile.pProfileData = const_cast<wchar_t*>(path);
    // The size is in bytes and includes the terminator.
    profile.cbDataSize = static_cast<DWORD>((std::wcslen(path) + 1) * sizeof(wchar_t));
    return OpenColorProfileW(&profile, PROFILE_READ, FILE_SHARE_READ, OPEN_EXISTING);
}

}  // namespace

HPROFILE OpenColorProfileByName(const wchar_t* fileName)
{
    wchar_t directory[MAX_PATH];
    DWORD size = sizeof directory;
    if (!GetColorDirectoryW(nullptr, directory, &size)) return nullptr;
    wchar_t path[MAX_PATH];
    const int n = _snwprintf(path, MAX_PATH, L"%s\\%s", directory, fileName);
    // A negative count means the text was cut off, and MAX_PATH means no room was left for the
    // terminator.
    if (n < 0 || n >= MAX_PATH) return nullptr;
    path[MAX_PATH - 1] = 0;
    wchar_t longPath[MAX_PATH];
    const DWORD longLength = GetLongPathNameW(path, longPath, MAX_PATH);
    // GetLongPathNameW gives 0 on failure or the needed size when the buffer is too small; the
    // joined path is then used as it is.
    const wchar_t* use = (longLength > 0 && longLength < MAX_PATH) ? longPath : path;
    HPROFILE profile = OpenProfileFile(use);
    if (profile == nullptr) {
        // A client's security context may not reach the colour directory: once more as the
        // process itself, then the impersonation is put back.
        HANDLE token = nullptr;
        // TRUE checks the access to the token against the process and not against the impersonated
        // client. Without a thread token the call fails and the open is simply tried again.
        if (OpenThreadToken(GetCurrentThread(), TOKEN_QUERY | TOKEN_IMPERSONATE, TRUE, &token)) {
            kv::platform::UniqueHandle owned(token);
            if (RevertToSelf()) {
                profile = OpenProfileFile(use);
                SetThreadToken(nullptr, owned.get());
            }
        } else {
            profile = OpenProfileFile(use);
        }
    }
    if (profile == nullptr) return nullptr;
    BOOL valid = FALSE;
    if (!IsColorProfileValid(profile, &valid)) {
        CloseColorProfile(profile);
        return nullptr;
    }
    return profile;
}

HPROFILE OpenJobProfile(CJobCon* job, const char16_t* name)
{
    if (job == nullptr || name == nullptr) return nullptr;
    if (!JcIsCustomProfileId(name))
        return JcIsBareProfileName(name) ? OpenColorProfileByName(reinterpret_cast<const wchar_t*>(name)) : nullptr;
    std::u16string path;
    if (GetModuleFilePath(kModuleUi, std::u16string(job->m_block.m_szDriverInfoPath), &path, SystemProfileReader()) == 0)
        return nullptr;
    kv::platform::UniqueModule module(LoadLibraryW(reinterpret_cast<const wchar_t*>(path.c_str())));
    if (!module) return nullptr;
    auto* lookup = reinterpret_cast<DrvUiGetIccName>(reinterpret_cast<void*>(GetProcAddress(module.get(), "DRVUIGetICCName")));
    if (lookup == nullptr) return nullptr;
    auto* lock = static_cast<CRITICAL_SECTION*>(job->m_pIccLock);
    const bool serialise = (job->m_block.m_dwOutputFlags & kOutputIccLock) && lock != nullptr;
    wchar_t buffer[MAX_PATH] = {};
    if (serialise) EnterCriticalSection(lock);
    const BOOL found = lookup(job->m_pDevMode, job->m_block.m_hPrinter.value, buffer, MAX_PATH,
                              reinterpret_cast<const wchar_t*>(name));
    if (serialise) LeaveCriticalSection(lock);
    // The name is already in the local buffer, so the module can go before it is used.
    module.reset();
    buffer[MAX_PATH - 1] = 0;
    return found && JcIsBareProfileName(reinterpret_cast<const char16_t*>(buffer)) ? OpenColorProfileByName(buffer) : nullptr;
}

HTRANSFORM JcCreateColorTransform(CJobCon* job, const char16_t* input, const char16_t* output, std::uint32_t intent)
{
    if (input == nullptr || output == nullptr || input[0] == 0 || output[0] == 0) return nullptr;
    HPROFILE profiles[2] = {OpenJobProfile(job, input), nullptr};
    if (profiles[0] != nullptr) profiles[1] = OpenJobProfile(job, output);
    HTRANSFORM transform = nullptr;
    const std::int32_t icm = JcIcmIntent(intent);
    // An unknown intent code gives -1 and so no transform, though both profiles may be open by
    // then.
    if (profiles[0] != nullptr && profiles[1] != nullptr && icm >= 0) {
        DWORD intents[2] = {static_cast<DWORD>(icm), static_cast<DWORD>(icm)};
        transform = CreateMultiProfileTransform(profiles, 2, intents, 2, BEST_MODE | ENABLE_GAMUT_CHECKING, INDEX_DONT_CARE);
    }
    for (HPROFILE p : profiles)
        if (p != nullptr) CloseColorProfile(p);
    return transform;
}

// The slot of a class whose flag is clear is left as it was.
void JcCreateColorTransforms(CJobCon* job, void* transforms[3])
{
    const JCJobBlock& b = job->m_block;
    // Classes in the block's order (images, graphics, text) and their transform slots.
    struct Class {
        std::uint32_t flag;
        int names, slot;
    } classes[] = {{kIcmImages, 0, 0}, {kIcmGraphics, 1, 2}, {kIcmText, 2, 1}};
    for (const Class& c : classes) {
        if (!(b.m_dwICMFlags & c.flag)) continue;
        // The block's names have 16 characters and may fill them all; the 17th stays 0 as
        // terminator.
        char16_t in[17] = {}, out[17] = {};
        for (int i = 0; i < 16; ++i) in[i] = b.m_szInputProfile[c.names][i], out[i] = b.m_szOutputProfile[c.names][i];
        transforms[c.slot] = JcCreateColorTransform(job, in, out, b.m_dwIntent[c.names]);
    }
}

// Slots are cleared as they are deleted, so a second call does nothing.
std::int32_t JcDeleteColorTransforms(void* transforms[3])
{
    for (int i = 0; i < 3; ++i)
        if (transforms[i] != nullptr) DeleteColorTransform(static_cast<HTRANSFORM>(transforms[i])), transforms[i] = nullptr;
    return 1;
}

#endif

}  // namespace kv::jobcontrol
