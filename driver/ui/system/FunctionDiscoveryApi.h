// The Function Discovery interfaces the WSD port lookup uses, declared with the platform's
// vtable layouts (IFunctionInstance derives from IServiceProvider) and identifiers, since the
// cross-compiler's header marks its layouts unverified. Windows builds.
#pragma once

#include <windows.h>
#include <ocidl.h>
#include <propsys.h>
#include <servprov.h>

namespace kv::driversystem::fundisc {

// {C72BE2EC-8E90-452C-B29A-AB8FF1C071FC}
inline constexpr CLSID kClsidFunctionDiscovery = {0xC72BE2EC, 0x8E90, 0x452C, {0xB2, 0x9A, 0xAB, 0x8F, 0xF1, 0xC0, 0x71, 0xFC}};
// {4DF99B70-E148-4432-B004-4C9EEB535A5E}
inline constexpr IID kIidFunctionDiscovery = {0x4DF99B70, 0xE148, 0x4432, {0xB0, 0x04, 0x4C, 0x9E, 0xEB, 0x53, 0x5A, 0x5E}};
// {33591C10-0BED-4F02-B0AB-1530D5533EE9}
inline constexpr IID kIidFunctionInstance = {0x33591C10, 0x0BED, 0x4F02, {0xB0, 0xAB, 0x15, 0x30, 0xD5, 0x53, 0x3E, 0xE9}};
// {F0A3D895-855C-42A2-948D-2F97D450ECB1}
inline constexpr IID kIidFunctionInstanceCollection = {0xF0A3D895, 0x855C, 0x42A2, {0x94, 0x8D, 0x2F, 0x97, 0xD4, 0x50, 0xEC, 0xB1}};
// {57CC6FD2-C09A-4289-BB72-25F04142058E}
inline constexpr IID kIidFunctionInstanceCollectionQuery = {0x57CC6FD2, 0xC09A, 0x4289, {0xBB, 0x72, 0x25, 0xF0, 0x41, 0x42, 0x05, 0x8E}};

// The device's name and its addresses (a vector of texts).
inline constexpr PROPERTYKEY kKeyFriendlyName = {{0xA45C254E, 0xDF1C, 0x4EFD, {0x80, 0x20, 0x67, 0xD1, 0x46, 0xA8, 0x50, 0xE0}}, 14};
inline constexpr PROPERTYKEY kKeyIpAddress = {{0x656A3BB3, 0xECC0, 0x43FD, {0x84, 0x77, 0x4A, 0xE0, 0x40, 0x4A, 0x96, 0xCD}}, 12297};

// The PnP provider's category.
inline constexpr wchar_t kCategoryPnp[] = L"Provider\\Microsoft.Base.PnP";

struct IFunctionInstance : public IServiceProvider {
    virtual HRESULT STDMETHODCALLTYPE GetID(WCHAR** identity) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetProviderInstanceID(WCHAR** identity) = 0;
    virtual HRESULT STDMETHODCALLTYPE OpenPropertyStore(DWORD access, IPropertyStore** store) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetCategory(WCHAR** category, WCHAR** subCategory) = 0;
};

struct IFunctionInstanceCollection : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetCount(DWORD* count) = 0;
    virtual HRESULT STDMETHODCALLTYPE Get(const WCHAR* identity, DWORD* index, IFunctionInstance** instance) = 0;
    virtual HRESULT STDMETHODCALLTYPE Item(DWORD index, IFunctionInstance** instance) = 0;
    virtual HRESULT STDMETHODCALLTYPE Add(IFunctionInstance* instance) = 0;
    virtual HRESULT STDMETHODCALLTYPE Remove(DWORD index, IFunctionInstance** instance) = 0;
    virtual HRESULT STDMETHODCALLTYPE Delete(DWORD index) = 0;
    virtual HRESULT STDMETHODCALLTYPE DeleteAll() = 0;
};

struct IFunctionInstanceCollectionQuery : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE AddQueryConstraint(const WCHAR* name, const WCHAR* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE AddPropertyConstraint(REFPROPERTYKEY key, const PROPVARIANT* value, int constraint) = 0;
    virtual HRESULT STDMETHODCALLTYPE Execute(IFunctionInstanceCollection** collection) = 0;
};

struct IFunctionDiscovery : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetInstanceCollection(const WCHAR* category, const WCHAR* subCategory, BOOL allSubCategories,
                                                            IFunctionInstanceCollection** collection) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetInstance(const WCHAR* identity, IFunctionInstance** instance) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateInstanceCollectionQuery(const WCHAR* category, const WCHAR* subCategory,
                                                                    BOOL allSubCategories, IUnknown* notification,
                                                                    DWORDLONG* context,
                                                                    IFunctionInstanceCollectionQuery** query) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateInstanceQuery(const WCHAR* identity, IUnknown* notification, DWORDLONG* context,
                                                          IUnknown** query) = 0;
    virtual HRESULT STDMETHODCALLTYPE AddInstance(int visibility, const WCHAR* category, const WCHAR* subCategory,
                                                  const WCHAR* categoryIdentity, IFunctionInstance** instance) = 0;
    virtual HRESULT STDMETHODCALLTYPE RemoveInstance(int visibility, const WCHAR* category, const WCHAR* subCategory,
                                                     const WCHAR* categoryIdentity) = 0;
};

}  // namespace kv::driversystem::fundisc
