#include "platform/handles.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace kv::platform;

// ---------------------------------------------------------------------------------------------
// Each kind's traits with the close function replaced by one that records what it closed.

template <class Base>
struct Counting {
    using Type = typename Base::Type;
    static Type Invalid() noexcept { return Base::Invalid(); }
    static bool IsValid(Type value) noexcept { return Base::IsValid(value); }
    static void Close(Type value) noexcept { closed.push_back(reinterpret_cast<uintptr_t>(value)); }
    static inline std::vector<uintptr_t> closed;
};

template <class Base>
class CountedOwner : public ::testing::Test {
protected:
    using Traits = Counting<Base>;
    using Owner = UniqueAny<Traits>;
    using Type = typename Traits::Type;
    void SetUp() override { Traits::closed.clear(); }
    static Type Fake(uintptr_t value) { return reinterpret_cast<Type>(value); }
    static std::vector<uintptr_t>& Closed() { return Traits::closed; }
};

using Kinds = ::testing::Types<KernelHandleTraits, RegKeyTraits, ModuleTraits, PrinterTraits, FindTraits,
                               ChangeNotificationTraits, PrinterChangeNotificationTraits, ViewTraits, DCTraits,
                               GdiTraits<HGDIOBJ>, GdiTraits<HBRUSH>, EventSourceTraits, EventLogTraits,
                               ServiceTraits, GlobalTraits, LocalTraits>;
TYPED_TEST_SUITE(CountedOwner, Kinds);

using Closes = std::vector<uintptr_t>;

TYPED_TEST(CountedOwner, ClosesOnceAtScopeExit) {
    {
        typename TestFixture::Owner owner(TestFixture::Fake(0x1010));
        EXPECT_TRUE(static_cast<bool>(owner));
        EXPECT_EQ(owner.get(), TestFixture::Fake(0x1010));
        EXPECT_EQ(TestFixture::Closed(), Closes{}) << "closed while still owned";
    }
    EXPECT_EQ(TestFixture::Closed(), Closes{0x1010});
}

TYPED_TEST(CountedOwner, ResetClosesTheOldHandleOnceAndOwnsTheNew) {
    {
        typename TestFixture::Owner owner(TestFixture::Fake(0x1010));
        owner.reset(TestFixture::Fake(0x2020));
        EXPECT_EQ(TestFixture::Closed(), Closes{0x1010});
        EXPECT_EQ(owner.get(), TestFixture::Fake(0x2020));
        owner.reset(TestFixture::Fake(0x2020));  // the same handle again: kept, not closed
        EXPECT_EQ(TestFixture::Closed(), Closes{0x1010});
        owner.reset();
        EXPECT_EQ(TestFixture::Closed(), (Closes{0x1010, 0x2020}));
        EXPECT_FALSE(static_cast<bool>(owner));
        EXPECT_EQ(owner.get(), TestFixture::Traits::Invalid());
        owner.reset();
    }
    EXPECT_EQ(TestFixture::Closed(), (Closes{0x1010, 0x2020})) << "an empty owner closed something";
}

TYPED_TEST(CountedOwner, ReleaseGivesTheHandleUpUnclosed) {
    typename TestFixture::Type raw{};
    {
        typename TestFixture::Owner owner(TestFixture::Fake(0x3030));
        raw = owner.release();
        EXPECT_FALSE(static_cast<bool>(owner));
    }
    EXPECT_EQ(raw, TestFixture::Fake(0x3030));
    EXPECT_EQ(TestFixture::Closed(), Closes{});
}

TYPED_TEST(CountedOwner, MovedHandleIsClosedOnceByItsLastOwner) {
    {
        typename TestFixture::Owner a(TestFixture::Fake(0x1010));
        typename TestFixture::Owner b(std::move(a));
        EXPECT_FALSE(static_cast<bool>(a));
        EXPECT_EQ(b.get(), TestFixture::Fake(0x1010));

        typename TestFixture::Owner c(TestFixture::Fake(0x2020));
        c = std::move(b);  // c's own handle is closed, b's moves in
        EXPECT_EQ(TestFixture::Closed(), Closes{0x2020});
        EXPECT_EQ(c.get(), TestFixture::Fake(0x1010));

        auto& alias = c;
        c = std::move(alias);  // self-move keeps the handle
        EXPECT_EQ(c.get(), TestFixture::Fake(0x1010));
        EXPECT_EQ(TestFixture::Closed(), Closes{0x2020});
    }
    EXPECT_EQ(TestFixture::Closed(), (Closes{0x2020, 0x1010}));
}

TYPED_TEST(CountedOwner, PutClosesWhatItHeldAndOwnsWhatTheCallFills) {
    {
        typename TestFixture::Owner owner(TestFixture::Fake(0x1010));
        typename TestFixture::Type* slot = owner.put();
        EXPECT_EQ(TestFixture::Closed(), Closes{0x1010});
        EXPECT_EQ(*slot, TestFixture::Traits::Invalid());
        *slot = TestFixture::Fake(0x4040);  // as an API's out-parameter would
        EXPECT_EQ(owner.get(), TestFixture::Fake(0x4040));
    }
    EXPECT_EQ(TestFixture::Closed(), (Closes{0x1010, 0x4040}));
}

TYPED_TEST(CountedOwner, SwapExchangesWithoutClosing) {
    {
        typename TestFixture::Owner a(TestFixture::Fake(0x1010));
        typename TestFixture::Owner b(TestFixture::Fake(0x2020));
        a.swap(b);
        EXPECT_EQ(a.get(), TestFixture::Fake(0x2020));
        EXPECT_EQ(b.get(), TestFixture::Fake(0x1010));
        EXPECT_EQ(TestFixture::Closed(), Closes{});
    }
    EXPECT_EQ(TestFixture::Closed(), (Closes{0x1010, 0x2020}));
}

// The values each kind's API returns on failure are never closed.
TEST(OwnerInvalidValues, FailureValuesOfEachKindAreNeverClosed) {
    const HANDLE invalid = INVALID_HANDLE_VALUE;
    struct Case {
        const char* kind;
        bool nullValid, invalidValueValid;
    };
    const Case cases[] = {
        {"kernel", KernelHandleTraits::IsValid(nullptr), KernelHandleTraits::IsValid(invalid)},
        {"find", FindTraits::IsValid(nullptr), FindTraits::IsValid(invalid)},
        {"change notification", ChangeNotificationTraits::IsValid(nullptr), ChangeNotificationTraits::IsValid(invalid)},
        {"printer change notification", PrinterChangeNotificationTraits::IsValid(nullptr),
         PrinterChangeNotificationTraits::IsValid(invalid)},
        {"registry key", RegKeyTraits::IsValid(nullptr), false},
        {"printer", PrinterTraits::IsValid(nullptr), false},
        {"view", ViewTraits::IsValid(nullptr), false},
        {"service", ServiceTraits::IsValid(nullptr), false},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(c.nullValid) << c.kind << ": null counted as a handle";
        EXPECT_FALSE(c.invalidValueValid) << c.kind << ": INVALID_HANDLE_VALUE counted as a handle";
    }

    Counting<KernelHandleTraits>::closed.clear();
    {
        UniqueAny<Counting<KernelHandleTraits>> failedCreateFile(invalid);
        UniqueAny<Counting<KernelHandleTraits>> failedCreateEvent(nullptr);
        EXPECT_FALSE(static_cast<bool>(failedCreateFile));
        EXPECT_FALSE(static_cast<bool>(failedCreateEvent));
    }
    EXPECT_EQ(Counting<KernelHandleTraits>::closed, Closes{});
    // An empty search owner holds what FindFirstFile returns on failure, so callers may compare.
    EXPECT_EQ(UniqueFind().get(), invalid);
}

// ---------------------------------------------------------------------------------------------
// Window DCs and COM pointers, counted.

struct CountingRelease {
    static void Release(HWND window, HDC dc) noexcept { released.emplace_back(window, dc); }
    static inline std::vector<std::pair<HWND, HDC>> released;
};
using CountedWindowDC = BasicWindowDC<CountingRelease>;

TEST(WindowDCOwner, ReleasesOnceWithItsWindow) {
    CountingRelease::released.clear();
    const HWND w1 = reinterpret_cast<HWND>(0x100), w2 = reinterpret_cast<HWND>(0x200);
    const HDC d1 = reinterpret_cast<HDC>(0x1010), d2 = reinterpret_cast<HDC>(0x2020), d3 = reinterpret_cast<HDC>(0x3030);
    using Released = std::vector<std::pair<HWND, HDC>>;
    {
        CountedWindowDC a(w1, d1);
        CountedWindowDC b(std::move(a));
        EXPECT_FALSE(static_cast<bool>(a));
        EXPECT_EQ(b.get(), d1);
        EXPECT_EQ(b.window(), w1);
        CountedWindowDC c(w2, d2);
        c = std::move(b);
        EXPECT_EQ(CountingRelease::released, (Released{{w2, d2}}));
        EXPECT_EQ(c.window(), w1);
        c.reset(w2, d3);
        EXPECT_EQ(CountingRelease::released, (Released{{w2, d2}, {w1, d1}}));
        CountedWindowDC d(w1, d1);
        EXPECT_EQ(d.release(), d1);
    }
    EXPECT_EQ(CountingRelease::released, (Released{{w2, d2}, {w1, d1}, {w2, d3}}));
}

class FakeUnknown : public IUnknown {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (IsEqualIID(iid, IID_IUnknown)) {
            *out = static_cast<IUnknown*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
    ULONG STDMETHODCALLTYPE Release() override {
        ++releases;
        return --refs;
    }
    ULONG refs = 1;
    int releases = 0;
};

TEST(ComPtrOwner, ReleasesEachReferenceOnce) {
    FakeUnknown object;
    {
        ComPtr<IUnknown> a(&object);  // takes over the creation reference
        ComPtr<IUnknown> b(a);
        EXPECT_EQ(object.refs, 2u);
        ComPtr<IUnknown> c(std::move(b));
        EXPECT_FALSE(static_cast<bool>(b));
        EXPECT_EQ(object.refs, 2u);
        c = a;
        EXPECT_EQ(object.refs, 2u) << "assigning the same object changed its count";
        c.reset();
        EXPECT_EQ(object.refs, 1u);
        ComPtr<IUnknown> d;
        ASSERT_EQ(a.QueryTo(IID_IUnknown, d), S_OK);
        EXPECT_EQ(object.refs, 2u);
        EXPECT_EQ(a.QueryTo(IID_IClassFactory, d), E_NOINTERFACE);
        EXPECT_FALSE(static_cast<bool>(d));
        EXPECT_EQ(object.refs, 1u);
        ASSERT_EQ(object.QueryInterface(IID_IUnknown, d.put_void()), S_OK);
        *d.put() = nullptr;
        EXPECT_EQ(object.refs, 1u) << "put released nothing";
    }
    EXPECT_EQ(object.refs, 0u);
    EXPECT_EQ(object.releases, 5);

    FakeUnknown kept;
    IUnknown* raw = nullptr;
    {
        ComPtr<IUnknown> owner(&kept);
        raw = owner.release();
    }
    EXPECT_EQ(raw, &kept);
    EXPECT_EQ(kept.refs, 1u);
    EXPECT_EQ(kept.releases, 0);
}

// ---------------------------------------------------------------------------------------------
// Real handles whose closing can be seen.

std::wstring UniqueName(const wchar_t* what) {
    return std::wstring(L"kv_handles_test_") + what + L"_" + std::to_wstring(GetCurrentProcessId());
}

std::wstring TempPath(const wchar_t* what) {
    wchar_t dir[MAX_PATH];
    GetTempPathW(MAX_PATH, dir);
    return dir + UniqueName(what);
}

bool MutexExists(const std::wstring& name) {
    UniqueHandle opened(OpenMutexW(SYNCHRONIZE, FALSE, name.c_str()));
    return static_cast<bool>(opened);
}

TEST(RealHandles, NamedMutexLivesExactlyAsLongAsItsOwners) {
    const std::wstring name = UniqueName(L"mutex");
    UniqueHandle moved;
    {
        UniqueHandle mutex(CreateMutexW(nullptr, FALSE, name.c_str()));
        ASSERT_TRUE(mutex) << GetLastError();
        EXPECT_TRUE(MutexExists(name));
        moved = std::move(mutex);
    }
    EXPECT_TRUE(MutexExists(name)) << "closed by the moved-from owner";
    moved.reset();
    EXPECT_FALSE(MutexExists(name)) << "still open after reset";

    {
        UniqueHandle mutex(CreateMutexW(nullptr, FALSE, name.c_str()));
        ASSERT_TRUE(mutex);
    }
    EXPECT_FALSE(MutexExists(name)) << "still open after scope exit";
}

TEST(RealHandles, FileCanBeDeletedOnceItsOwnerClosedIt) {
    const std::wstring path = TempPath(L"file.tmp");
    {
        UniqueHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
        ASSERT_TRUE(file) << GetLastError();
        EXPECT_FALSE(DeleteFileW(path.c_str())) << "deleted while open without delete sharing";
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    }
    EXPECT_TRUE(DeleteFileW(path.c_str())) << GetLastError();

    UniqueHandle missing(CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    EXPECT_FALSE(missing);
}

TEST(RealHandles, ViewStaysMappedUntilItsOwnerUnmapsIt) {
    UniqueView view;
    {
        UniqueHandle mapping(CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, nullptr));
        ASSERT_TRUE(mapping) << GetLastError();
        view.reset(MapViewOfFile(mapping.get(), FILE_MAP_WRITE, 0, 0, 0));
        ASSERT_TRUE(view) << GetLastError();
    }
    view.as<char>()[0] = 'k';  // the view outlives the mapping's handle
    void* address = view.get();
    MEMORY_BASIC_INFORMATION info{};
    ASSERT_NE(VirtualQuery(address, &info, sizeof(info)), 0u);
    EXPECT_EQ(info.State, static_cast<DWORD>(MEM_COMMIT));
    EXPECT_EQ(info.Type, static_cast<DWORD>(MEM_MAPPED));
    view.reset();
    ASSERT_NE(VirtualQuery(address, &info, sizeof(info)), 0u);
    EXPECT_EQ(info.State, static_cast<DWORD>(MEM_FREE)) << "view still mapped after reset";
}

TEST(RealHandles, RegistryKeyIsClosedOnReset) {
    UniqueHKey key;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, (L"Software\\" + UniqueName(L"key")).c_str(), 0, nullptr,
                              REG_OPTION_VOLATILE, KEY_ALL_ACCESS, nullptr, key.put(), nullptr),
              ERROR_SUCCESS);
    ASSERT_TRUE(key);
    const HKEY raw = key.get();
    DWORD subkeys = 0;
    EXPECT_EQ(RegQueryInfoKeyW(raw, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, nullptr, nullptr, nullptr,
                               nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, (L"Software\\" + UniqueName(L"key")).c_str()), ERROR_SUCCESS);
    key.reset();
    EXPECT_EQ(RegQueryInfoKeyW(raw, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, nullptr, nullptr, nullptr,
                               nullptr, nullptr),
              ERROR_INVALID_HANDLE)
        << "key still open after reset";
}

TEST(RealHandles, ModuleIsUnloadedWhenItsOwnerFreesIt) {
    const wchar_t* dll = L"mscms.dll";
    ASSERT_EQ(GetModuleHandleW(dll), nullptr) << "the test needs a DLL nothing else loads";
    {
        UniqueModule module(LoadLibraryW(dll));
        ASSERT_TRUE(module) << GetLastError();
        EXPECT_EQ(GetModuleHandleW(dll), module.get());
    }
    EXPECT_EQ(GetModuleHandleW(dll), nullptr) << "still loaded after scope exit";
}

TEST(RealHandles, SearchIsClosedOnScopeExit) {
    const std::wstring dir = TempPath(L"dir");
    ASSERT_TRUE(CreateDirectoryW(dir.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
    HANDLE raw = INVALID_HANDLE_VALUE;
    {
        WIN32_FIND_DATAW found;
        UniqueFind search(FindFirstFileW((dir + L"\\*").c_str(), &found));
        ASSERT_TRUE(search) << GetLastError();
        raw = search.get();
        EXPECT_TRUE(FindNextFileW(raw, &found));  // "." and ".."
    }
    WIN32_FIND_DATAW found;
    EXPECT_FALSE(FindNextFileW(raw, &found));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE)) << "search still open after scope exit";
    EXPECT_TRUE(RemoveDirectoryW(dir.c_str()));

    UniqueFind none(FindFirstFileW((dir + L"\\*").c_str(), &found));
    EXPECT_FALSE(none);
}

TEST(RealHandles, ChangeNotificationIsClosedOnScopeExit) {
    wchar_t dir[MAX_PATH];
    GetTempPathW(MAX_PATH, dir);
    HANDLE raw = nullptr;
    {
        UniqueChangeNotification watch(FindFirstChangeNotificationW(dir, FALSE, FILE_NOTIFY_CHANGE_FILE_NAME));
        ASSERT_TRUE(watch) << GetLastError();
        raw = watch.get();
        EXPECT_TRUE(FindNextChangeNotification(raw));
    }
    EXPECT_FALSE(FindNextChangeNotification(raw)) << "watch still open after scope exit";
}

TEST(RealHandles, MemoryDCAndGdiObjectsAreDeleted) {
    HDC rawDC = nullptr;
    HGDIOBJ rawBrush = nullptr, rawBitmap = nullptr;
    {
        UniqueDC dc(CreateCompatibleDC(nullptr));
        ASSERT_TRUE(dc);
        UniqueBrush brush(CreateSolidBrush(RGB(1, 2, 3)));
        UniqueBitmap bitmap(CreateCompatibleBitmap(dc.get(), 4, 4));
        ASSERT_TRUE(brush);
        ASSERT_TRUE(bitmap);
        rawDC = dc.get();
        rawBrush = brush.get();
        rawBitmap = bitmap.get();
        EXPECT_EQ(GetObjectType(rawDC), static_cast<DWORD>(OBJ_MEMDC));
        EXPECT_EQ(GetObjectType(rawBrush), static_cast<DWORD>(OBJ_BRUSH));
        EXPECT_EQ(GetObjectType(rawBitmap), static_cast<DWORD>(OBJ_BITMAP));
    }
    EXPECT_EQ(GetObjectType(rawDC), 0u) << "DC not deleted";
    EXPECT_EQ(GetObjectType(rawBrush), 0u) << "brush not deleted";
    EXPECT_EQ(GetObjectType(rawBitmap), 0u) << "bitmap not deleted";
}

TEST(RealHandles, SelectionIsUndoneBeforeItsObjectIsDeleted) {
    UniqueDC dc(CreateCompatibleDC(nullptr));
    ASSERT_TRUE(dc);
    HGDIOBJ original = GetCurrentObject(dc.get(), OBJ_BRUSH);
    HGDIOBJ rawBrush = nullptr;
    {
        UniqueBrush brush(CreateSolidBrush(RGB(4, 5, 6)));
        ASSERT_TRUE(brush);
        rawBrush = brush.get();
        SelectedObject selected(dc.get(), brush.get());
        ASSERT_TRUE(selected);
        EXPECT_EQ(selected.previous(), original);
        EXPECT_EQ(GetCurrentObject(dc.get(), OBJ_BRUSH), rawBrush);
    }
    EXPECT_EQ(GetCurrentObject(dc.get(), OBJ_BRUSH), original) << "the brush is still selected";
    EXPECT_EQ(GetObjectType(rawBrush), 0u) << "brush not deleted";

    SelectedObject none(dc.get(), nullptr);
    EXPECT_FALSE(none) << "selecting nothing is no selection to undo";
}

TEST(RealHandles, IconsAndMenusAreDestroyed) {
    HICON rawIcon = nullptr;
    HMENU rawMenu = nullptr;
    {
        UniqueIcon icon(CopyIcon(LoadIconW(nullptr, IDI_APPLICATION)));
        UniqueMenu menu(CreatePopupMenu());
        ASSERT_TRUE(icon);
        ASSERT_TRUE(menu);
        rawIcon = icon.get();
        rawMenu = menu.get();
        ICONINFO info{};
        ASSERT_TRUE(GetIconInfo(rawIcon, &info));
        DeleteObject(info.hbmColor);
        DeleteObject(info.hbmMask);
        EXPECT_TRUE(IsMenu(rawMenu));
    }
    EXPECT_FALSE(IsMenu(rawMenu)) << "menu not destroyed";
    EXPECT_FALSE(DestroyIcon(rawIcon)) << "icon not destroyed";
}

TEST(RealHandles, WindowDCIsReleasedOnce) {
    HDC raw = nullptr;
    {
        UniqueWindowDC screen = UniqueWindowDC::Get(nullptr);
        ASSERT_TRUE(screen);
        raw = screen.get();
        EXPECT_EQ(GetDeviceCaps(raw, TECHNOLOGY), DT_RASDISPLAY);
    }
    EXPECT_EQ(ReleaseDC(nullptr, raw), 0) << "the DC was still held after scope exit";
}

TEST(RealHandles, PrintServerHandleIsClosedOnce) {
    HANDLE raw = nullptr;
    {
        UniquePrinter server;
        ASSERT_TRUE(OpenPrinterW(nullptr, server.put(), nullptr)) << GetLastError();
        ASSERT_TRUE(server);
        raw = server.get();
    }
    EXPECT_FALSE(ClosePrinter(raw)) << "the handle was still open after scope exit";
}

TEST(RealHandles, ServiceManagerHandleIsClosedOnce) {
    SC_HANDLE raw = nullptr;
    {
        UniqueService manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
        ASSERT_TRUE(manager) << GetLastError();
        raw = manager.get();
    }
    EXPECT_FALSE(CloseServiceHandle(raw)) << "the handle was still open after scope exit";
}

TEST(RealHandles, GlobalAndLocalBlocksAreFreed) {
    HGLOBAL rawGlobal = nullptr;
    HLOCAL rawLocal = nullptr;
    {
        UniqueGlobal global(GlobalAlloc(GMEM_MOVEABLE, 64));
        UniqueLocal local(LocalAlloc(LMEM_MOVEABLE, 64));
        ASSERT_TRUE(global);
        ASSERT_TRUE(local);
        rawGlobal = global.get();
        rawLocal = local.get();
        EXPECT_EQ(GlobalSize(rawGlobal), 64u);
        EXPECT_EQ(LocalSize(rawLocal), 64u);
    }
    EXPECT_EQ(GlobalFlags(rawGlobal), static_cast<UINT>(GMEM_INVALID_HANDLE)) << "global block not freed";
    EXPECT_EQ(LocalFlags(rawLocal), static_cast<UINT>(LMEM_INVALID_HANDLE)) << "local block not freed";
}

// Wine's event log functions are stubs that hand out one fixed handle; they are only checked to
// open and close through their owners (the counted tests above pin the closing).
TEST(RealHandles, EventSourceAndEventLogOpenThroughTheirOwners) {
    UniqueEventSource source(RegisterEventSourceW(nullptr, L"KV470 handles test"));
    EXPECT_TRUE(source) << GetLastError();
    UniqueEventLog log(OpenEventLogW(nullptr, L"Application"));
    EXPECT_TRUE(log) << GetLastError();
}

}  // namespace
