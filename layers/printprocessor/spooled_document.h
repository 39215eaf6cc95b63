// The spooler's print processor for the documents programs print through a device context:
// what Windows does with a spooled job on a queue of the KV470 driver, in its smallest sound form.
// The emulated platform's recording device context keeps each ended page's pixels and the
// DEVMODE in force with the queue's job; the print processor plays the document through the
// queue's installed driver: the job, page and module blocks the queue's configuration module
// makes of the document's DEVMODE (CreateMabelInfo, CreateStruct: the print area, the resolution,
// the media and colour mode, the halftone, pass-layout and table modules in the driver folder),
// each sheet fed band by band into the installed band output as the rendering module feeds it
// (layers/rendering/selby_harness.h), with the DEVMODE's pages per sheet laid out on the sheet as
// the print processor lays them out; the printer's stream goes through the spooler to the queue's
// port, which on an emulated KV470's queue is the emulated printer. Windows.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace kv::printprocessor {

// One page as the device context drew it: rows top first, 3 bytes a pixel (blue, green, red),
// each row padded to 4 bytes.
struct SpooledPage {
    std::int32_t width = 0, height = 0;
    std::vector<std::uint8_t> bgr;
    std::uint32_t Stride() const { return (static_cast<std::uint32_t>(width) * 3 + 3) & ~3u; }
};

struct SpooledDocument {
    std::wstring queue, name;
    DWORD job = 0;                       // the spooler job of the recording
    std::vector<std::uint8_t> devmode;   // the document's DEVMODE (its first page's), public and private part
    std::vector<SpooledPage> pages;
};

// The documents this process printed through recording device contexts, as the emulated
// platform keeps their pages (the last 64), in the order they began; a document's DEVMODE is the
// one in force at its first page.
std::vector<SpooledDocument> RecordedDocuments();
// The same of every process of the shared control folder (%KVPLATFORMEMU_DIR%): what a program a
// test started printed, by process, each process's documents in the order they began.
std::vector<SpooledDocument> SharedRecordedDocuments();

// What the play did.
struct PlayedDocument {
    DWORD portJob = 0;                               // the job written to the queue's port
    int sheets = 0;                                  // sheets printed
    int pagesPerSheet = 1;                           // the DEVMODE's layout: 1, 2 or 4
    std::int32_t sheetWidth = 0, sheetHeight = 0;    // the blocks' print area, device pixels
    std::int32_t resolutionX = 0, resolutionY = 0;   // the blocks' print resolution
    std::uint64_t bytes = 0;                         // the printer's bytes written to the port
};

// Plays the document on its queue as the print processor does (see above). Each page fills its
// cell of the sheet: alone, the whole print area; two or four per sheet, its half or quarter of
// the sheet (the halves one above the other along the paper), scaled to fit with its proportions
// kept and centred. False with `error` when the document has no pages or no DEVMODE of the
// driver's, is landscape (not played), the queue's driver lacks a module or an export, the blocks
// give no print area, band output refuses a sheet or the port refuses the job.
bool PlayDocument(const SpooledDocument& document, PlayedDocument* out, std::string* error);

}  // namespace kv::printprocessor
