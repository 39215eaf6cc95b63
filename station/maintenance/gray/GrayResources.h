// The gray-adjustment resource modules and the images inside them: the module set loaded from
// a file pattern (as image resources, never run), the read-only stream over a resource, and the
// decoding of a named image into an RGB image.
#pragma once

#include <windows.h>
#include <objidl.h>

#include <atomic>
#include <string>
#include <vector>

#include "platform/handles.h"
#include "station/maintenance/gray/MemoryStreamRange.h"
#include "station/maintenance/gray/RgbImage.h"

namespace IO::Private {

// The platform's stream interface over a read-only block of memory that outlives the stream.
class MemoryStream : public IStream {
public:
    MemoryStream(const void* start, std::uint64_t size) : m_range(static_cast<const std::uint8_t*>(start), size) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE Read(void* buffer, ULONG count, ULONG* read) override;
    HRESULT STDMETHODCALLTYPE Write(const void*, ULONG, ULONG*) override { return STG_E_ACCESSDENIED; }
    HRESULT STDMETHODCALLTYPE Seek(LARGE_INTEGER offset, DWORD origin, ULARGE_INTEGER* newPosition) override;
    HRESULT STDMETHODCALLTYPE SetSize(ULARGE_INTEGER) override { return STG_E_ACCESSDENIED; }
    HRESULT STDMETHODCALLTYPE CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*, ULARGE_INTEGER*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Commit(DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Revert() override { return STG_E_ACCESSDENIED; }
    HRESULT STDMETHODCALLTYPE LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Stat(STATSTG* stat, DWORD flags) override;
    HRESULT STDMETHODCALLTYPE Clone(IStream** clone) override;

private:
    virtual ~MemoryStream() = default;  // through Release only
    MemoryStreamRange m_range;
    std::atomic<ULONG> m_refs{1};
};

}  // namespace IO::Private

class CGrayResourceLoader {
public:
    CGrayResourceLoader() = default;
    CGrayResourceLoader(const CGrayResourceLoader&) = delete;
    CGrayResourceLoader& operator=(const CGrayResourceLoader&) = delete;
    ~CGrayResourceLoader() { UnloadModules(); }

    // Loads every module file matching the pattern, in ascending path order; the count loaded.
    int LoadModules(const std::wstring& pattern);
    // The raw-data resource of that name from the last-loaded module that has it, else the file
    // base folder \ name; the caller releases it. Null when neither exists.
    IStream* OpenStream(const std::wstring& name) const;
    void UnloadModules() { m_modules.clear(); }

    void SetBaseFolder(const std::wstring& folder) { m_baseFolder = folder.substr(0, MAX_PATH); }
    std::size_t ModuleCount() const { return m_modules.size(); }

private:
    std::wstring m_baseFolder;
    std::vector<kv::platform::UniqueModule> m_modules;
};

// Decodes the named image (18 bytes of header, then an image file) from the modules of the
// pattern into image; false with the image empty when it cannot be had.
bool LoadResourceImage(CRgbImage& image, const std::wstring& pattern, const std::wstring& name);
