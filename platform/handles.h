// Owners of Win32 handles: one move-only template over a kind's close function and invalid
// value, a named type per kind, and one owning COM pointer. A routine that opens something
// keeps it in one of these, so no exit path has to remember to close it.
//
//   UniqueHandle                kernel objects (CloseHandle); null and INVALID_HANDLE_VALUE
//                               are both "no handle", since Windows returns either on failure
//   UniqueHKey                  registry keys (RegCloseKey)
//   UniqueModule                modules loaded by LoadLibrary (FreeLibrary)
//   UniquePrinter               printer and print-server handles (ClosePrinter)
//   UniqueFind                  FindFirstFile searches (FindClose)
//   UniqueChangeNotification    FindFirstChangeNotification (FindCloseChangeNotification)
//   UniquePrinterChangeNotification  FindFirstPrinterChangeNotification
//                               (FindClosePrinterChangeNotification)
//   UniqueView                  views of a file mapping (UnmapViewOfFile)
//   UniqueDC                    DCs made by CreateDC/CreateCompatibleDC (DeleteDC)
//   UniqueWindowDC              DCs of a window from GetDC/GetWindowDC (ReleaseDC with the window)
//   UniqueGdi<T>                GDI objects (DeleteObject): UniqueBitmap, UniqueBrush,
//                               UniqueFont, UniquePen, UniqueRegion, UniqueGdiObject
//   UniqueEventSource           RegisterEventSource (DeregisterEventSource)
//   UniqueEventLog              OpenEventLog (CloseEventLog)
//   UniqueService               service-control-manager and service handles (CloseServiceHandle)
//   UniqueGlobal, UniqueLocal   GlobalAlloc and LocalAlloc blocks, and the blocks Windows
//                               returns for the caller to free with GlobalFree/LocalFree
//   UniqueHeap                  private heaps (HeapDestroy)
//   UniqueIcon, UniqueCursor    icons and cursors the caller made or loaded from a file
//                               (DestroyIcon, DestroyCursor); never a shared resource icon
//   UniqueMenu                  menus not attached to a window (DestroyMenu)
//   SelectedObject              a GDI object selected into a DC; puts the previous one back
//   ComPtr<T>                   COM interface pointers (Release)
//
// Every owner has:
//   get()       the handle, still owned
//   reset(h)    closes what it holds (if valid) and takes h (default: nothing)
//   release()   gives the handle up without closing it
//   put()       closes what it holds and returns the address of the empty slot, for an API
//               that fills an out-parameter (RegOpenKeyExW(..., key.put()))
//   explicit operator bool   whether a valid handle is held
// Owners move and never copy (ComPtr copies by AddRef).
#pragma once

#ifdef _WIN32
#include <windows.h>
#include <unknwn.h>
#include <winspool.h>

#include <utility>

namespace kv::platform {

// A move-only owner of one handle. Traits gives:
//   using Type = ...;                 the handle type
//   static Type Invalid();            the value an empty owner holds
//   static bool IsValid(Type);        whether a value is a handle to close
//   static void Close(Type);          closes a valid handle
template <class Traits>
class UniqueAny {
public:
    using Type = typename Traits::Type;

    UniqueAny() noexcept = default;
    // Takes over a handle the caller owns.
    explicit UniqueAny(Type value) noexcept : m_value(value) {}
    UniqueAny(const UniqueAny&) = delete;
    UniqueAny& operator=(const UniqueAny&) = delete;
    UniqueAny(UniqueAny&& other) noexcept : m_value(other.release()) {}
    UniqueAny& operator=(UniqueAny&& other) noexcept {
        if (this != &other) reset(other.release());
        return *this;
    }
    ~UniqueAny() { reset(); }

    Type get() const noexcept { return m_value; }
    explicit operator bool() const noexcept { return Traits::IsValid(m_value); }

    void reset(Type value = Traits::Invalid()) noexcept {
        Type old = std::exchange(m_value, value);
        if (Traits::IsValid(old) && old != value) Traits::Close(old);
    }
    [[nodiscard]] Type release() noexcept { return std::exchange(m_value, Traits::Invalid()); }
    Type* put() noexcept {
        reset();
        return &m_value;
    }
    void swap(UniqueAny& other) noexcept { std::swap(m_value, other.m_value); }

private:
    Type m_value = Traits::Invalid();
};

// Traits of a kind whose only invalid value is null.
template <class T, class Closer>
struct NullInvalidTraits {
    using Type = T;
    static Type Invalid() noexcept { return nullptr; }
    static bool IsValid(Type value) noexcept { return value != nullptr; }
    static void Close(Type value) noexcept { Closer::Close(value); }
};

namespace closers {
struct RegCloseKeyFn { static void Close(HKEY h) noexcept { ::RegCloseKey(h); } };
struct FreeLibraryFn { static void Close(HMODULE h) noexcept { ::FreeLibrary(h); } };
struct ClosePrinterFn { static void Close(HANDLE h) noexcept { ::ClosePrinter(h); } };
struct FindCloseFn { static void Close(HANDLE h) noexcept { ::FindClose(h); } };
struct FindCloseChangeNotificationFn { static void Close(HANDLE h) noexcept { ::FindCloseChangeNotification(h); } };
struct FindClosePrinterChangeNotificationFn {
    static void Close(HANDLE h) noexcept { ::FindClosePrinterChangeNotification(h); }
};
struct UnmapViewOfFileFn { static void Close(void* p) noexcept { ::UnmapViewOfFile(p); } };
struct DeleteDCFn { static void Close(HDC h) noexcept { ::DeleteDC(h); } };
struct DeleteObjectFn { static void Close(HGDIOBJ h) noexcept { ::DeleteObject(h); } };
struct DeregisterEventSourceFn { static void Close(HANDLE h) noexcept { ::DeregisterEventSource(h); } };
struct CloseEventLogFn { static void Close(HANDLE h) noexcept { ::CloseEventLog(h); } };
struct CloseServiceHandleFn { static void Close(SC_HANDLE h) noexcept { ::CloseServiceHandle(h); } };
struct GlobalFreeFn { static void Close(HGLOBAL h) noexcept { ::GlobalFree(h); } };
struct LocalFreeFn { static void Close(HLOCAL h) noexcept { ::LocalFree(h); } };
struct HeapDestroyFn { static void Close(HANDLE h) noexcept { ::HeapDestroy(h); } };
struct DestroyIconFn { static void Close(HICON h) noexcept { ::DestroyIcon(h); } };
struct DestroyCursorFn { static void Close(HCURSOR h) noexcept { ::DestroyCursor(h); } };
struct DestroyMenuFn { static void Close(HMENU h) noexcept { ::DestroyMenu(h); } };
}  // namespace closers

// Kernel handles: CreateFile, CreateToolhelp32Snapshot and a few others fail with
// INVALID_HANDLE_VALUE, the rest with null; an owner treats both as "no handle".
struct KernelHandleTraits {
    using Type = HANDLE;
    static Type Invalid() noexcept { return nullptr; }
    static bool IsValid(Type value) noexcept { return value != nullptr && value != INVALID_HANDLE_VALUE; }
    static void Close(Type value) noexcept { ::CloseHandle(value); }
};

// Search and change-notification handles fail with INVALID_HANDLE_VALUE only.
template <class Closer>
struct InvalidValueTraits {
    using Type = HANDLE;
    static Type Invalid() noexcept { return INVALID_HANDLE_VALUE; }
    static bool IsValid(Type value) noexcept { return value != INVALID_HANDLE_VALUE && value != nullptr; }
    static void Close(Type value) noexcept { Closer::Close(value); }
};

using RegKeyTraits = NullInvalidTraits<HKEY, closers::RegCloseKeyFn>;
using ModuleTraits = NullInvalidTraits<HMODULE, closers::FreeLibraryFn>;
using PrinterTraits = NullInvalidTraits<HANDLE, closers::ClosePrinterFn>;
using FindTraits = InvalidValueTraits<closers::FindCloseFn>;
using ChangeNotificationTraits = InvalidValueTraits<closers::FindCloseChangeNotificationFn>;
using PrinterChangeNotificationTraits = InvalidValueTraits<closers::FindClosePrinterChangeNotificationFn>;
using ViewTraits = NullInvalidTraits<void*, closers::UnmapViewOfFileFn>;
using DCTraits = NullInvalidTraits<HDC, closers::DeleteDCFn>;
template <class T>
using GdiTraits = NullInvalidTraits<T, closers::DeleteObjectFn>;
using EventSourceTraits = NullInvalidTraits<HANDLE, closers::DeregisterEventSourceFn>;
using EventLogTraits = NullInvalidTraits<HANDLE, closers::CloseEventLogFn>;
using ServiceTraits = NullInvalidTraits<SC_HANDLE, closers::CloseServiceHandleFn>;
using GlobalTraits = NullInvalidTraits<HGLOBAL, closers::GlobalFreeFn>;
using LocalTraits = NullInvalidTraits<HLOCAL, closers::LocalFreeFn>;
using HeapTraits = NullInvalidTraits<HANDLE, closers::HeapDestroyFn>;
using IconTraits = NullInvalidTraits<HICON, closers::DestroyIconFn>;
using CursorTraits = NullInvalidTraits<HCURSOR, closers::DestroyCursorFn>;
using MenuTraits = NullInvalidTraits<HMENU, closers::DestroyMenuFn>;

using UniqueHandle = UniqueAny<KernelHandleTraits>;
using UniqueHKey = UniqueAny<RegKeyTraits>;
using UniqueModule = UniqueAny<ModuleTraits>;
using UniquePrinter = UniqueAny<PrinterTraits>;
using UniqueFind = UniqueAny<FindTraits>;
using UniqueChangeNotification = UniqueAny<ChangeNotificationTraits>;
using UniquePrinterChangeNotification = UniqueAny<PrinterChangeNotificationTraits>;
using UniqueDC = UniqueAny<DCTraits>;
template <class T>
using UniqueGdi = UniqueAny<GdiTraits<T>>;
using UniqueGdiObject = UniqueGdi<HGDIOBJ>;
using UniqueBitmap = UniqueGdi<HBITMAP>;
using UniqueBrush = UniqueGdi<HBRUSH>;
using UniqueFont = UniqueGdi<HFONT>;
using UniquePen = UniqueGdi<HPEN>;
using UniqueRegion = UniqueGdi<HRGN>;
using UniqueEventSource = UniqueAny<EventSourceTraits>;
using UniqueEventLog = UniqueAny<EventLogTraits>;
using UniqueService = UniqueAny<ServiceTraits>;
using UniqueGlobal = UniqueAny<GlobalTraits>;
using UniqueLocal = UniqueAny<LocalTraits>;
using UniqueHeap = UniqueAny<HeapTraits>;
using UniqueIcon = UniqueAny<IconTraits>;
using UniqueCursor = UniqueAny<CursorTraits>;
using UniqueMenu = UniqueAny<MenuTraits>;

// A view of a file mapping, with the view's address typed for the caller.
class UniqueView : public UniqueAny<ViewTraits> {
public:
    using UniqueAny<ViewTraits>::UniqueAny;
    // MapViewOfFile gives a void*, and the mapping API's own views are often const.
    explicit UniqueView(const void* view) noexcept : UniqueAny(const_cast<void*>(view)) {}
    template <class T>
    T* as() const noexcept { return static_cast<T*>(get()); }
};

// A GDI object selected into a DC for the length of a scope: the object that was selected
// before is selected again on destruction (or on restore()). The object itself stays the
// caller's, usually in a UniqueGdi<T> declared before the guard.
class SelectedObject {
public:
    SelectedObject(HDC dc, HGDIOBJ object) noexcept
        : m_dc(dc), m_previous(dc != nullptr && object != nullptr ? ::SelectObject(dc, object) : nullptr) {}
    SelectedObject(const SelectedObject&) = delete;
    SelectedObject& operator=(const SelectedObject&) = delete;
    SelectedObject(SelectedObject&& other) noexcept
        : m_dc(std::exchange(other.m_dc, nullptr)), m_previous(std::exchange(other.m_previous, nullptr)) {}
    SelectedObject& operator=(SelectedObject&&) = delete;
    ~SelectedObject() { restore(); }

    // The object that was selected before (null when the selection failed).
    HGDIOBJ previous() const noexcept { return m_previous; }
    explicit operator bool() const noexcept { return m_previous != nullptr && m_previous != HGDI_ERROR; }
    void restore() noexcept {
        if (m_dc != nullptr && m_previous != nullptr && m_previous != HGDI_ERROR) ::SelectObject(m_dc, m_previous);
        m_previous = nullptr;
    }

private:
    HDC m_dc = nullptr;
    HGDIOBJ m_previous = nullptr;
};

// A DC of a window (GetDC, GetWindowDC, GetDCEx), given back with ReleaseDC and its window.
// Traits gives static void Release(HWND, HDC).
struct WindowDCTraits {
    static void Release(HWND window, HDC dc) noexcept { ::ReleaseDC(window, dc); }
};

template <class Traits>
class BasicWindowDC {
public:
    BasicWindowDC() noexcept = default;
    // Takes over a DC the caller got for the window (null window: the screen's DC).
    BasicWindowDC(HWND window, HDC dc) noexcept : m_window(window), m_dc(dc) {}
    BasicWindowDC(const BasicWindowDC&) = delete;
    BasicWindowDC& operator=(const BasicWindowDC&) = delete;
    BasicWindowDC(BasicWindowDC&& other) noexcept
        : m_window(std::exchange(other.m_window, nullptr)), m_dc(std::exchange(other.m_dc, nullptr)) {}
    BasicWindowDC& operator=(BasicWindowDC&& other) noexcept {
        if (this != &other) {
            HWND window = std::exchange(other.m_window, nullptr);
            reset(window, std::exchange(other.m_dc, nullptr));
        }
        return *this;
    }
    ~BasicWindowDC() { reset(); }

    // GetDC(window) / GetWindowDC(window), owned.
    static BasicWindowDC Get(HWND window) noexcept { return BasicWindowDC(window, ::GetDC(window)); }
    static BasicWindowDC GetWindow(HWND window) noexcept { return BasicWindowDC(window, ::GetWindowDC(window)); }

    HDC get() const noexcept { return m_dc; }
    HWND window() const noexcept { return m_window; }
    explicit operator bool() const noexcept { return m_dc != nullptr; }

    void reset(HWND window = nullptr, HDC dc = nullptr) noexcept {
        HWND oldWindow = std::exchange(m_window, window);
        HDC old = std::exchange(m_dc, dc);
        if (old != nullptr && old != dc) Traits::Release(oldWindow, old);
    }
    // Gives the DC up without releasing it; window() still names its window until the next reset.
    [[nodiscard]] HDC release() noexcept { return std::exchange(m_dc, nullptr); }

private:
    HWND m_window = nullptr;
    HDC m_dc = nullptr;
};

using UniqueWindowDC = BasicWindowDC<WindowDCTraits>;

// An owning COM interface pointer: Release on reset and destruction, AddRef on copy.
template <class T>
class ComPtr {
public:
    ComPtr() noexcept = default;
    ComPtr(std::nullptr_t) noexcept {}
    // Takes over a reference the caller owns.
    explicit ComPtr(T* owned) noexcept : m_p(owned) {}
    ComPtr(const ComPtr& other) noexcept : m_p(other.m_p) {
        if (m_p) m_p->AddRef();
    }
    ComPtr(ComPtr&& other) noexcept : m_p(std::exchange(other.m_p, nullptr)) {}
    ComPtr& operator=(const ComPtr& other) noexcept {
        if (other.m_p) other.m_p->AddRef();
        reset(other.m_p);
        return *this;
    }
    ComPtr& operator=(ComPtr&& other) noexcept {
        if (this != &other) reset(other.release());
        return *this;
    }
    ~ComPtr() { reset(); }

    T* get() const noexcept { return m_p; }
    T* operator->() const noexcept { return m_p; }
    explicit operator bool() const noexcept { return m_p != nullptr; }

    // Releases what it holds and takes over owned (a reference the caller owns).
    void reset(T* owned = nullptr) noexcept {
        T* old = std::exchange(m_p, owned);
        if (old) old->Release();
    }
    [[nodiscard]] T* release() noexcept { return std::exchange(m_p, nullptr); }
    T** put() noexcept {
        reset();
        return &m_p;
    }
    // For CoCreateInstance and QueryInterface.
    void** put_void() noexcept { return reinterpret_cast<void**>(put()); }

    // A new reference to the interface iid of the same object (S_OK, or the failure of
    // QueryInterface with out left empty).
    template <class U>
    HRESULT QueryTo(REFIID iid, ComPtr<U>& out) const noexcept {
        if (!m_p) {
            out.reset();
            return E_POINTER;
        }
        return m_p->QueryInterface(iid, out.put_void());
    }

    friend bool operator==(const ComPtr& a, const ComPtr& b) noexcept { return a.m_p == b.m_p; }
    friend bool operator!=(const ComPtr& a, const ComPtr& b) noexcept { return a.m_p != b.m_p; }

private:
    T* m_p = nullptr;
};

}  // namespace kv::platform
#endif
