// The Windows print-ticket provider interface, declared from its public documentation (the
// mingw-w64 headers lack it), with the MSXML 6.0 class and interface ids the provider needs.
// Windows builds only. Include <initguid.h> before this header in exactly one file that defines
// the ids (PrintTicketServer.cpp).
#pragma once

#ifdef _WIN32
#include <windows.h>
#include <msxml2.h>
#include <ole2.h>

// Shim options of BindPrinter.
typedef enum tagSHIMOPTS {
    PTSHIM_DEFAULT = 0,
    PTSHIM_NOSNAPSHOT = 1,
} SHIMOPTS, *PSHIMOPTS;

// {579A5FD2-21A4-4D9B-B35E-7862C65690BC}: the class of this driver's provider.
DEFINE_GUID(CLSID_KvPrintTicketProvider, 0x579A5FD2, 0x21A4, 0x4D9B, 0xB3, 0x5E, 0x78, 0x62, 0xC6, 0x56, 0x90, 0xBC);
// {BB5116DB-0A23-4C3A-A6B6-89E5558DFB5D}
DEFINE_GUID(IID_IPrintTicketProvider, 0xBB5116DB, 0x0A23, 0x4C3A, 0xA6, 0xB6, 0x89, 0xE5, 0x55, 0x8D, 0xFB, 0x5D);
// {88D96A05-F192-11D4-A65F-0040963251E5}: MSXML 6.0 DOMDocument60.
DEFINE_GUID(CLSID_KvDOMDocument60, 0x88D96A05, 0xF192, 0x11D4, 0xA6, 0x5F, 0x00, 0x40, 0x96, 0x32, 0x51, 0xE5);
// {2933BF95-7B36-11D2-B20E-00C04F983E60}
DEFINE_GUID(IID_KvIXMLDOMDocument2, 0x2933BF95, 0x7B36, 0x11D2, 0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60);

struct IPrintTicketProvider : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetSupportedVersions(HANDLE hPrinter, INT* ppVersions[], INT* cVersions) = 0;
    virtual HRESULT STDMETHODCALLTYPE BindPrinter(HANDLE hPrinter, INT version, PSHIMOPTS pOptions, DWORD* pDevModeFlags,
                                                  INT* cNamespaces, BSTR** ppNamespaces) = 0;
    virtual HRESULT STDMETHODCALLTYPE QueryDeviceNamespace(BSTR* pDefaultNamespace) = 0;
    virtual HRESULT STDMETHODCALLTYPE ConvertPrintTicketToDevMode(IXMLDOMDocument2* pPrintTicket, ULONG cbDevmodeIn,
                                                                  PDEVMODEW pDevmodeIn, ULONG* pcbDevmodeOut,
                                                                  PDEVMODEW* ppDevmodeOut) = 0;
    virtual HRESULT STDMETHODCALLTYPE ConvertDevModeToPrintTicket(ULONG cbDevmode, PDEVMODEW pDevmode,
                                                                  IXMLDOMDocument2* pPrintTicket) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetPrintCapabilities(IXMLDOMDocument2* pPrintTicket,
                                                           IXMLDOMDocument2** ppCapabilities) = 0;
    virtual HRESULT STDMETHODCALLTYPE ValidatePrintTicket(IXMLDOMDocument2* pBaseTicket) = 0;
};

// The argument of DevQueryPrintEx (winddiui's DEVQUERYPRINT_INFO, which mingw-w64 lacks).
typedef struct _KV_DEVQUERYPRINT_INFO {
    WORD cbSize;
    WORD Level;
    HANDLE hPrinter;
    DEVMODEW* pDevMode;
    LPWSTR pszErrorStr;
    DWORD cchErrorStr;
    DWORD cchNeeded;
} KV_DEVQUERYPRINT_INFO, *PKV_DEVQUERYPRINT_INFO;

extern "C" {
HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID rclsid, REFIID riid, void** ppv);
HRESULT STDAPICALLTYPE DllCanUnloadNow();
BOOL WINAPI DevQueryPrintEx(PKV_DEVQUERYPRINT_INFO pDQPInfo);
}
#endif
