#include "station/maintenance/gray/GrayResources.h"

#include <shlwapi.h>

#include <algorithm>
#include <memory>
#include <cstdio>
#include <gdiplus.h>

using kv::platform::UniqueFind;
using kv::platform::UniqueModule;

namespace IO::Private {

HRESULT STDMETHODCALLTYPE MemoryStream::QueryInterface(REFIID iid, void** object) {
    if (object == nullptr) return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_ISequentialStream) || IsEqualIID(iid, IID_IStream)) {
        *object = static_cast<IStream*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE MemoryStream::AddRef() { return ++m_refs; }

ULONG STDMETHODCALLTYPE MemoryStream::Release() {
    const ULONG left = --m_refs;
    if (left == 0) delete this;  // a COM object ends with its last reference
    return left;
}

HRESULT STDMETHODCALLTYPE MemoryStream::Read(void* buffer, ULONG count, ULONG* read) {
    std::uint32_t n = 0;
    const HRESULT hr = m_range.Read(buffer, count, &n);
    if (read != nullptr) *read = n;
    return hr;
}

HRESULT STDMETHODCALLTYPE MemoryStream::Seek(LARGE_INTEGER offset, DWORD origin, ULARGE_INTEGER* newPosition) {
    std::uint64_t pos = 0;
    const HRESULT hr = m_range.Seek(offset.QuadPart, origin, &pos);
    if (SUCCEEDED(hr) && newPosition != nullptr) newPosition->QuadPart = pos;
    return hr;
}

HRESULT STDMETHODCALLTYPE MemoryStream::Stat(STATSTG* stat, DWORD) {
    if (stat == nullptr) return STG_E_INVALIDPOINTER;
    stat->pwcsName = nullptr;
    stat->type = STGTY_LOCKBYTES;  // 3
    stat->cbSize.QuadPart = m_range.Size();
    stat->grfMode = STGM_SHARE_DENY_WRITE;  // 0x20
    stat->grfLocksSupported = 0;
    stat->clsid = CLSID_NULL;
    stat->grfStateBits = 0;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE MemoryStream::Clone(IStream** clone) {
    if (clone == nullptr) return STG_E_INVALIDPOINTER;
    *clone = new MemoryStream(m_range.Start(), m_range.Size());
    return S_OK;
}

}  // namespace IO::Private

int CGrayResourceLoader::LoadModules(const std::wstring& pattern) {
    if (pattern.empty()) return 0;
    const std::size_t slash = pattern.find_last_of(L"\\/");
    const std::wstring folder = slash == std::wstring::npos ? L"" : pattern.substr(0, slash + 1);
    std::vector<std::wstring> paths;
    WIN32_FIND_DATAW found;
    UniqueFind find(FindFirstFileW(pattern.c_str(), &found));
    if (find) {
        do {
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) paths.push_back(folder + found.cFileName);
        } while (FindNextFileW(find.get(), &found));
    }
    std::sort(paths.begin(), paths.end());
    paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
    int loaded = 0;
    for (const auto& path : paths) {
        // Only the resources are needed: the module's code is never mapped to run.
        UniqueModule module(LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE));
        if (!module) continue;
        m_modules.push_back(std::move(module));
        ++loaded;
    }
    return loaded;
}

IStream* CGrayResourceLoader::OpenStream(const std::wstring& name) const {
    for (auto it = m_modules.rbegin(); it != m_modules.rend(); ++it) {
        HRSRC info = FindResourceW(it->get(), name.c_str(), MAKEINTRESOURCEW(10));  // RT_RCDATA
        if (info == nullptr) continue;
        HGLOBAL data = LoadResource(it->get(), info);
        const void* bytes = data ? LockResource(data) : nullptr;
        if (bytes == nullptr) continue;
        return new IO::Private::MemoryStream(bytes, SizeofResource(it->get(), info));
    }
    const std::wstring path = m_baseFolder.empty() ? name : m_baseFolder + L"\\" + name;
    IStream* stream = nullptr;
    if (FAILED(SHCreateStreamOnFileEx(path.c_str(), STGM_READ | STGM_SHARE_DENY_WRITE, FILE_ATTRIBUTE_NORMAL, FALSE,
                                      nullptr, &stream)))
        return nullptr;
    return stream;
}

namespace {

struct StreamReleaser {
    void operator()(IStream* s) const { s->Release(); }
};

class GdiplusSession {
public:
    GdiplusSession() {
        Gdiplus::GdiplusStartupInput input;
        m_ok = Gdiplus::GdiplusStartup(&m_token, &input, nullptr) == Gdiplus::Ok;
    }
    ~GdiplusSession() {
        if (m_ok) Gdiplus::GdiplusShutdown(m_token);
    }
    bool Ok() const { return m_ok; }

private:
    ULONG_PTR m_token = 0;
    bool m_ok = false;
};

}  // namespace

bool LoadResourceImage(CRgbImage& image, const std::wstring& pattern, const std::wstring& name) {
    GdiplusSession gdiplus;
    CGrayResourceLoader loader;
    loader.LoadModules(pattern);
    std::unique_ptr<IStream, StreamReleaser> stream(loader.OpenStream(name));
    if (!stream || !gdiplus.Ok()) return false;
    image.ReleaseAll();
    LARGE_INTEGER skip;
    skip.QuadPart = 18;  // the named data holds 18 bytes before the image file
    if (FAILED(stream->Seek(skip, STREAM_SEEK_CUR, nullptr))) return false;
    // The decoder may seek to the start of the stream it is given: it gets the image file alone,
    // on a stream of its own over the bytes behind the header.
    std::vector<std::uint8_t> file;
    {
        std::uint8_t chunk[65536];
        ULONG read = 0;
        while (SUCCEEDED(stream->Read(chunk, sizeof chunk, &read)) && read > 0) {
            if (file.size() + read > 0x7FFFFFFFu) return false;
            file.insert(file.end(), chunk, chunk + read);
        }
    }
    if (file.empty()) return false;
    std::unique_ptr<IStream, StreamReleaser> imageStream(new IO::Private::MemoryStream(file.data(), file.size()));
    Gdiplus::GpBitmap* bitmap = nullptr;
    if (Gdiplus::DllExports::GdipCreateBitmapFromStream(imageStream.get(), &bitmap) != Gdiplus::Ok || bitmap == nullptr)
        return false;
    UINT width = 0, height = 0;
    Gdiplus::DllExports::GdipGetImageWidth(bitmap, &width);
    Gdiplus::DllExports::GdipGetImageHeight(bitmap, &height);
    const long long bytes = CRgbImage::ByteCount(static_cast<int>(std::min<UINT>(width, 0x7FFFFFFF)),
                                                 static_cast<int>(std::min<UINT>(height, 0x7FFFFFFF)));
    bool ok = false;
    if (bytes > 0) {
        // Refused above when the byte count does not fit in 32 bits.
        std::vector<std::uint8_t> pixels(static_cast<std::size_t>(bytes));
        std::size_t at = 0;
        for (UINT y = 0; y < height; ++y)
            for (UINT x = 0; x < width; ++x) {
                Gdiplus::ARGB argb = 0xFF000000;
                if (Gdiplus::DllExports::GdipBitmapGetPixel(bitmap, static_cast<INT>(x), static_cast<INT>(y), &argb) != Gdiplus::Ok)
                    argb = 0xFF000000;  // opaque black
                pixels[at++] = static_cast<std::uint8_t>(argb >> 16);
                pixels[at++] = static_cast<std::uint8_t>(argb >> 8);
                pixels[at++] = static_cast<std::uint8_t>(argb);
            }
        ok = image.Adopt(static_cast<int>(width), static_cast<int>(height), std::move(pixels));
    }
    Gdiplus::DllExports::GdipDisposeImage(bitmap);
    return ok;
}
