/*
 * With KV_DEMO_TICKETS defined, installs a KV470 driver and queue under names of its own and takes
 * the queue's configuration module through four print-ticket calls: capabilities, ticket to
 * DEVMODE, DEVMODE to ticket, and validation of a ticket that asks for too many copies. Figures
 * land in the caller's run record as each call succeeds, so a failed step leaves the earlier ones
 * filled in. The first failure ends the sequence with a message in *error.
 */
#include "tools/demo/demo_ticket.h"

#ifdef KV_DEMO_TICKETS

#include <windows.h>
#include <prntvpt.h>
#include <winspool.h>

#include <cstdio>
#include <cstring>

#include "layers/driverinstall/driver_install.h"
#include "layers/ptservice/PtService.h"

namespace kvdemo {

namespace {

#ifdef _WIN64
constexpr const wchar_t* kConfigModule = L"Tavisk64.dll";
#else
constexpr const wchar_t* kConfigModule = L"Tavisk32.dll";
#endif

// Maps a Unix path onto Wine's Z: drive, so "/opt/data" becomes "Z:\opt\data". Each byte is
// widened by itself, so the path has to be plain ASCII.
std::wstring DosPath(const char* unixPath) {
    std::wstring p = L"Z:";
    for (const char* c = unixPath; *c; ++c) p.push_back(*c == '/' ? L'\\' : static_cast<wchar_t>(*c));
    return p;
}

// The body goes in unescaped and must be well-formed XML. It may use the four prefixes declared
// here; xsd is needed too, because xsi:type values refer to it.
std::wstring Ticket(const std::wstring& body) {
    return L"<psf:PrintTicket xmlns:psf=\"http://schemas.microsoft.com/windows/2003/08/printing/printschemaframework\" "
           L"xmlns:psk=\"http://schemas.microsoft.com/windows/2003/08/printing/printschemakeywords\" "
           L"xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" version=\"1\">" +
           body + L"</psf:PrintTicket>";
}

std::string Hex(long hr) {
    char b[16];
    std::snprintf(b, sizeof b, "0x%08lX", static_cast<unsigned long>(hr));
    return b;
}

}  // namespace

bool RunTicketStep(TicketRun& run, const Say& say, std::string* error) {
    say("[t] print-ticket provider");
    const std::wstring queue = L"KV470 Demo Tickets " + std::to_wstring(GetCurrentProcessId());
    kv::layers::DriverInstall install(queue, queue + L" Driver", DosPath(KV_DRIVERDATA_DIR), ProgramFolder() + kConfigModule,
                                      L"TAV470.INI", {L"TAV470.DAT", L"TAV470P.TXT", L"TAV470E.DAT", L"KV470STD.ICC"});
    if (!install.Ok()) {
        *error = "cannot install the KV470 driver for the provider: " + Narrow(install.Error());
        return false;
    }
    // Declared after the Ok check, so a failed install makes no delete call here, while every
    // later return does. Locals end in reverse order, so the service is destroyed before this
    // runs.
    struct DriverRemover {
        std::wstring driver;
        ~DriverRemover() { DeletePrinterDriverW(nullptr, nullptr, const_cast<LPWSTR>(driver.c_str())); }
    } remover{install.DriverName()};
    kv::layers::PtService service;
    HRESULT hr = service.Open(ProgramFolder() + kConfigModule, queue);
    if (FAILED(hr)) {
        *error = "cannot bind the provider: " + Hex(hr);
        return false;
    }
    std::wstring caps;
    hr = service.Capabilities(nullptr, caps);
    if (FAILED(hr)) {
        *error = "GetPrintCapabilities: " + Hex(hr);
        return false;
    }
    run.capabilityChars = caps.size();
    // Nested features count too, since this is a plain text search. The count adds to what the run
    // already holds.
    for (std::size_t at = caps.find(L"<psf:Feature "); at != std::wstring::npos; at = caps.find(L"<psf:Feature ", at + 1))
        ++run.capabilityFeatures;
    say("capabilities of \"" + Narrow(queue) + "\": " + std::to_string(run.capabilityChars) + " characters, " +
        std::to_string(run.capabilityFeatures) + " features");
    std::vector<std::uint8_t> dm;
    hr = service.ToDevMode(Ticket(L"<psf:Feature name=\"psk:PageOrientation\"><psf:Option name=\"psk:Landscape\"/></psf:Feature>"
                                  L"<psf:ParameterInit name=\"psk:JobCopiesAllDocuments\"><psf:Value xsi:type=\"xsd:integer\">3</psf:Value></psf:ParameterInit>"),
                           service.QueueDevMode(), dm);
    // The two fields read below end at byte 88 (86 + 2), so a shorter DEVMODE is refused before
    // the copies.
    if (FAILED(hr) || dm.size() < 88) {
        *error = "ConvertPrintTicketToDevMode: " + Hex(hr);
        return false;
    }
    std::memcpy(&run.orientation, dm.data() + 76, 2);
    std::memcpy(&run.copies, dm.data() + 86, 2);
    say("ticket (landscape, 3 copies) to DEVMODE: " + std::to_string(dm.size()) + " bytes, orientation " +
        std::to_string(run.orientation) + ", copies " + std::to_string(run.copies));
    std::wstring ticket;
    hr = service.ToTicket(service.QueueDevMode(), ticket);
    if (FAILED(hr)) {
        *error = "ConvertDevModeToPrintTicket: " + Hex(hr);
        return false;
    }
    say("queue DEVMODE to ticket: " + std::to_string(ticket.size()) + " characters");
    std::wstring conflict = Ticket(L"<psf:ParameterInit name=\"psk:JobCopiesAllDocuments\"><psf:Value xsi:type=\"xsd:integer\">40000</psf:Value></psf:ParameterInit>");
    run.validateResult = service.Validate(conflict);
    say("validation of 40000 copies: " + Hex(run.validateResult) +
        (conflict.find(L">9999<") != std::wstring::npos ? ", resolved to 9999" : ", not resolved"));
    // S_PT_CONFLICT_RESOLVED is itself a success code, so a FAILED test could not tell it from
    // S_OK.
    if (run.validateResult != S_PT_CONFLICT_RESOLVED) {
        *error = "ValidatePrintTicket did not resolve the conflict";
        return false;
    }
    return true;
}

}  // namespace kvdemo
#endif
