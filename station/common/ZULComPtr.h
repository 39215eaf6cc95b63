// A small owning pointer for COM interfaces, and the exception that carries a failing HRESULT.
#pragma once

#ifdef _WIN32
#include <windows.h>
#include <unknwn.h>

#include <utility>

template <class T>
class ZULComPtr {
public:
    ZULComPtr() = default;
    // Takes over a reference the caller already owns.
    explicit ZULComPtr(T* owned) : m_p(owned) {}
    ZULComPtr(const ZULComPtr& other) : m_p(other.m_p) {
        if (m_p) m_p->AddRef();
    }
    ZULComPtr(ZULComPtr&& other) noexcept : m_p(std::exchange(other.m_p, nullptr)) {}
    ZULComPtr& operator=(ZULComPtr other) noexcept {
        std::swap(m_p, other.m_p);
        return *this;
    }
    ~ZULComPtr() { Release(); }

    void Release() {
        if (m_p) m_p->Release();
        m_p = nullptr;
    }
    // Gives up ownership without releasing.
    T* Detach() { return std::exchange(m_p, nullptr); }
    void Attach(T* owned) {
        Release();
        m_p = owned;
    }
    // Address for an out parameter; releases what was held first.
    T** Out() {
        Release();
        return &m_p;
    }
    T* Get() const { return m_p; }
    T* operator->() const { return m_p; }
    explicit operator bool() const { return m_p != nullptr; }

private:
    T* m_p = nullptr;
};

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
