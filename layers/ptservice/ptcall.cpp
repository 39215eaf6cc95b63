// ptcall: the print-ticket provider of a driver module called as the print system would.
//   ptcall --module PATH --printer QUEUE [--repeat N] caps [TICKET.xml]
//   ptcall --module PATH --printer QUEUE [--repeat N] to-devmode TICKET.xml
//   ptcall --module PATH --printer QUEUE [--repeat N] to-ticket
//   ptcall --module PATH --printer QUEUE [--repeat N] validate TICKET.xml
// Prints the HRESULT and the resulting XML (or the DEVMODE's size, orientation and copies);
// with --repeat the call runs N times and the time per call is printed. Exit code 0 on success.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "layers/ptservice/PtService.h"

namespace {

// Reads the whole file as raw bytes and turns them into UTF-16. `ok` tells only whether the file
// opened, so an empty file gives empty text with `ok` true.
std::wstring ReadUtf8File(const std::wstring& path, bool& ok) {
    std::ifstream in(path.c_str(), std::ios::binary);
    ok = static_cast<bool>(in);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A byte order mark left in place would become U+FEFF at the head of the text, in front of the
    // XML.
    if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) bytes.erase(0, 3);
    // The first call, with no buffer, only measures; the second fills exactly `n` units. Because
    // the byte length is passed explicitly, no terminating zero is counted or written.
    int n = MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::wstring text(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), text.data(), n);
    return text;
}

void PrintUtf8(const std::wstring& text) {
    int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fputc('\n', stdout);
}

int Usage() {
    std::fprintf(stderr,
                 "usage: ptcall --module PATH --printer QUEUE [--repeat N] caps [TICKET] | to-devmode TICKET | to-ticket | "
                 "validate TICKET\n");
    return 2;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    std::wstring module, printer, command, ticketPath;
    int repeat = 1;
    // An option takes the argument after it as its value. Of the bare arguments, the first is the
    // command and the second the ticket path; one more ends in the usage text.
    for (int i = 1; i < argc; ++i) {
        std::wstring a = argv[i];
        if (a == L"--module" && i + 1 < argc) module = argv[++i];
        else if (a == L"--printer" && i + 1 < argc) printer = argv[++i];
        else if (a == L"--repeat" && i + 1 < argc) repeat = _wtoi(argv[++i]);
        else if (command.empty()) command = a;
        else if (ticketPath.empty()) ticketPath = a;
        else return Usage();
    }
    // `_wtoi` gives 0 for text that is no number, so "--repeat x" is refused here along with zero
    // and negative counts.
    if (module.empty() || printer.empty() || command.empty() || repeat < 1) return Usage();
    std::wstring ticket;
    if (!ticketPath.empty()) {
        bool ok = false;
        ticket = ReadUtf8File(ticketPath, ok);
        if (!ok) {
            std::fprintf(stderr, "ptcall: cannot read %ls\n", ticketPath.c_str());
            return 2;
        }
    } else if (command == L"to-devmode" || command == L"validate") {
        return Usage();
    }
    kv::layers::PtService service;
    HRESULT hr = service.Open(module, printer);
    if (FAILED(hr)) {
        std::printf("open: 0x%08lX\n", static_cast<unsigned long>(hr));
        return 1;
    }
    LARGE_INTEGER freq, t0, t1;
    QueryPerformanceFrequency(&freq);
    QueryPerformanceCounter(&t0);
    std::wstring xml;
    std::vector<std::uint8_t> devMode;
    for (int i = 0; i < repeat; ++i) {
        // A null pointer, not an empty string, stands for "no ticket given".
        if (command == L"caps") hr = service.Capabilities(ticketPath.empty() ? nullptr : &ticket, xml);
        else if (command == L"to-devmode") hr = service.ToDevMode(ticket, service.QueueDevMode(), devMode);
        else if (command == L"to-ticket") hr = service.ToTicket(service.QueueDevMode(), xml);
        else if (command == L"validate") {
            // Validate writes its result into its argument, so each round must start again from
            // the ticket as read.
            xml = ticket;
            hr = service.Validate(xml);
        } else {
            // An unknown command is noticed only here, in the first round, after the module has
            // been opened.
            return Usage();
        }
    }
    QueryPerformanceCounter(&t1);
    // `hr` is that of the last round; earlier results are not kept.
    std::printf("%ls: 0x%08lX\n", command.c_str(), static_cast<unsigned long>(hr));
    // dmOrientation lies at byte 76 of a DEVMODEW and dmCopies at byte 86, both two bytes long, so
    // 86 + 2 = 88 bytes is the least that holds both.
    if (command == L"to-devmode" && devMode.size() >= 88) {
        short orientation = 0, copies = 0;
        std::memcpy(&orientation, devMode.data() + 76, 2);
        std::memcpy(&copies, devMode.data() + 86, 2);
        std::printf("DEVMODE %u bytes, orientation %d, copies %d\n", static_cast<unsigned>(devMode.size()), orientation, copies);
    } else if (!xml.empty()) {
        PrintUtf8(xml);
    }
    if (repeat > 1) {
        // Ticks over ticks per second give seconds, times 1000 milliseconds: 4,000,000 ticks at
        // 10,000,000 per second are 400 ms, or 20 ms per call for 20 calls. Fetching the queue's
        // DEVMODE inside the loop is part of the figure.
        double ms = 1000.0 * static_cast<double>(t1.QuadPart - t0.QuadPart) / static_cast<double>(freq.QuadPart);
        std::printf("%d calls, %.3f ms per call\n", repeat, ms / repeat);
    }
    // Success codes other than S_OK, such as S_PT_CONFLICT_RESOLVED, also exit with 0.
    return SUCCEEDED(hr) ? 0 : 1;
}
