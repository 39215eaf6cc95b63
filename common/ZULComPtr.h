// The station's COM helpers: its name for the owning COM pointer, the exception that carries a
// failing HRESULT, and owners of a BSTR and a VARIANT.
#pragma once

#ifdef _WIN32
#include <windows.h>
#include <unknwn.h>

#include "platform/handles.h"

#include <utility>

// The suite's one owning COM pointer (get, reset, release, put, put_void; copies AddRef).
template <class T>
using ZULComPtr = kv::platform::ComPtr<T>;

// Raised by the XML layer when a DOM call fails; carries the HRESULT.
class ZULComError {
public:
    explicit ZULComError(HRESULT hr) : m_hr(hr) {}
    HRESULT Error() const { return m_hr; }

private:
    HRESULT m_hr;
};

// A BSTR that frees itself.
class ZULBstr {
public:
    ZULBstr() = default;
    explicit ZULBstr(const wchar_t* text) : m_b(SysAllocString(text ? text : L"")) {}
    ZULBstr(const ZULBstr&) = delete;
    ZULBstr& operator=(const ZULBstr&) = delete;
    ~ZULBstr() { SysFreeString(m_b); }
    BSTR Get() const { return m_b; }
    BSTR* Out() {
        SysFreeString(m_b);
        m_b = nullptr;
        return &m_b;
    }
    const wchar_t* c_str() const { return m_b ? m_b : L""; }

private:
    BSTR m_b = nullptr;
};

// A VARIANT that clears itself.
class ZULVariant {
public:
    ZULVariant() { VariantInit(&m_v); }
    ZULVariant(const ZULVariant&) = delete;
    ZULVariant& operator=(const ZULVariant&) = delete;
    ~ZULVariant() { VariantClear(&m_v); }
    VARIANT* Out() {
        VariantClear(&m_v);
        return &m_v;
    }
    VARIANT& Get() { return m_v; }

private:
    VARIANT m_v;
};
#endif
