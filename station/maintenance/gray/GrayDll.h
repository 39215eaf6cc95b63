// The binding of the colour-correction library: loaded by full path, its six entry points
// resolved by name, each call wrapped so that a library that did not load or resolve gives
// -3000 without calling anything.
#pragma once

#include <map>
#include <string>

#include "station/colorcorrection/Fairholt.h"

#ifdef _WIN32
#include "platform/handles.h"
#endif

namespace ZULGray {

constexpr int kGrayDllNotUsable = -3000;

// The base of every library binding.
class TDllLoadLibrary {
public:
    TDllLoadLibrary(const TDllLoadLibrary&) = delete;
    TDllLoadLibrary& operator=(const TDllLoadLibrary&) = delete;
    virtual ~TDllLoadLibrary() = default;  // the module owner frees the library
    virtual bool LoadEntryPoints() = 0;

    bool IsUsable() const { return m_usable; }
    bool IsLoaded() const;

#ifndef _WIN32
    // Native builds have no loader: a "module" is a table of exports registered under a path.
    static void RegisterNativeModule(const std::wstring& path, std::map<std::string, void*> exports);
    static void UnregisterNativeModule(const std::wstring& path);
#endif

protected:
    explicit TDllLoadLibrary(const std::wstring& path);  // loads the library by path
    void* EntryPoint(const char* name) const;

    bool m_usable = false;

private:
#ifdef _WIN32
    kv::platform::UniqueModule m_module;
#else
    const std::map<std::string, void*>* m_module = nullptr;
#endif
};

class CDllGray : public TDllLoadLibrary {
public:
    explicit CDllGray(const std::wstring& libraryPath);
    bool LoadEntryPoints() override;

    int Init(const int* balance, const int* density, const int* gradation);
    int DoEnhance(int count, const unsigned char* src, unsigned char* dst);
    int Exit();
    int ColorBaseUpdate(int paperKind, const wchar_t* path);
    int GetParameter(int* balance, int* density, int* gradation, const wchar_t* path);
    int GetPaperKind(int* paperKind, const wchar_t* path);

private:
    GAVRIL_Init_t m_pfnInit = nullptr;
    GAVRIL_DoEnhance_t m_pfnDoEnhance = nullptr;
    GAVRIL_Exit_t m_pfnExit = nullptr;
    GAVRIL_ColorBaseUpdate_t m_pfnColorBaseUpdate = nullptr;
    GAVRIL_GetParameter_t m_pfnGetParameter = nullptr;
    GAVRIL_GetPaperKind_t m_pfnGetPaperKind = nullptr;
    GAVRIL_HANDLE m_hCorrection = nullptr;
};

// The engine's file names; an empty string means failure.
std::wstring GetGrayDllPath();   // module 6, the colour-correction library
std::wstring GetResDllPath();    // module 7, the gray-adjustment resource module (a pattern)
std::wstring GetCheckChartImagePath();
std::wstring GetSampleBaseImagePath();

}  // namespace ZULGray
