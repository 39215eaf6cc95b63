// A stand-in for the Windows print-ticket service on the client side: it loads a driver's
// configuration module by path, creates its print-ticket provider through DllGetClassObject,
// binds it to a queue and makes the PT-style calls on XML text. Wine's prntvpt never asks a
// driver's provider, so tools and tests reach the provider through this layer.
//
// Tickets from the caller are parsed by MSXML 6.0 with external resolution off and checked
// before the provider sees them: malformed XML, a document type declaration (Wine's MSXML does
// not honour ProhibitDTD) or a root other than a framework PrintTicket give E_PRINTTICKET_FORMAT
// and the provider is not called. Memory the provider returns is freed as the print system frees
// it (CoTaskMemFree, SysFreeString). Windows builds only.
#pragma once

#ifdef _WIN32
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

struct IPrintTicketProvider;
struct IXMLDOMDocument2;

namespace kv::layers {

class PtService {
public:
    PtService() = default;
    ~PtService();
    PtService(const PtService&) = delete;
    PtService& operator=(const PtService&) = delete;

    // Loads the module, creates the provider and binds it to the queue (version 1); the HRESULT
    // of the first step that fails.
    HRESULT Open(const std::wstring& modulePath, const std::wstring& queue);
    void Close();
    int ProviderCalls() const { return providerCalls_; }  // operations handed to the provider

    HRESULT Capabilities(const std::wstring* ticketXml, std::wstring& capabilitiesXml);
    HRESULT ToDevMode(const std::wstring& ticketXml, const std::vector<std::uint8_t>& devModeIn,
                      std::vector<std::uint8_t>& devModeOut);
    // The queue's own DEVMODE (GetPrinterW level 2), empty when it has none.
    std::vector<std::uint8_t> QueueDevMode() const;
    HRESULT ToTicket(const std::vector<std::uint8_t>& devMode, std::wstring& ticketXml);
    HRESULT Validate(std::wstring& ticketXml);
    // The delta merged over the base by root names (TicketMerge.h), then validated by the
    // provider; either text that is no framework PrintTicket is E_PRINTTICKET_FORMAT and the
    // provider is not called. The merged, validated ticket in `resultXml`.
    HRESULT MergeAndValidate(const std::wstring& baseXml, const std::wstring& deltaXml, std::wstring& resultXml);

    // A ticket as the service parses it: S_OK with the document, or E_PRINTTICKET_FORMAT.
    static HRESULT ParseTicket(const std::wstring& xml, IXMLDOMDocument2** doc);

private:
    HMODULE module_ = nullptr;
    HANDLE printer_ = nullptr;
    IPrintTicketProvider* provider_ = nullptr;
    int providerCalls_ = 0;
    bool comInitialised_ = false;
};

}  // namespace kv::layers
#endif
