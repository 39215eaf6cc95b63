// The printer-driver interface of the driver configuration module: capabilities, document and
// device properties with their sheets, DEVMODE conversion, the colour profile, job attributes and
// printer upgrade. Every call builds one settings object for the printer it was given, merges the
// caller's DEVMODE where one was given, answers from it and destroys it before it returns.
#include <windows.h>
#include <winspool.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "driver/ui/engine/CData.h"
#include "driver/ui/engine/Win32EngineHost.h"
#include "driver/ui/sheets/CHHelp.h"
#include "driver/ui/sheets/CQYRes.h"
#include "driver/ui/sheets/MainPage.h"
#include "driver/ui/sheets/SheetState.h"
#include "driver/ui/sheets/VersionPage.h"
#include "driver/ui/system/DeviceIdSources.h"
#include "driver/ui/modeldata/Win32ModelHost.h"
#include "driver/ui/system/DevModeCopy.h"
#include "driver/ui/system/DriverModule.h"
#include "driver/ui/system/DriverUiInterface.h"
#include "driver/ui/system/EntrySettings.h"
#include "driver/ui/system/UsageCounter.h"
#include "platform/handles.h"
#include "platform/property_sheet_host.h"

using kv::driversystem::AttributeInfo1;
using kv::driversystem::AttributeInfo2;
using kv::driversystem::DocumentPropertyHeader;
using kv::driversystem::DevicePropertyHeader;
using kv::driversystem::DriverUpgradeInfo1;
using kv::driverui::CData;
using kv::driverui::DriverDevMode;
using kv::driverui::kDevModeSize;

namespace kv::driversystem {

namespace {

HINSTANCE g_module = nullptr;

using Settings = std::unique_ptr<CData>;

// What one open sheet keeps beside its work block: the sheet state of the pages and, for the
// device sheet, the version page's view of it.
struct SheetSession {
    driverui::CSheetState state;
    driverui::CDevicePageContext devicePage;
};

DevModeHeader DriverHeader() {
    return {driverui::kDmSpecVersion, driverui::kDmDriverVersion, driverui::kDmPublicSize, driverui::kDmDriverExtra};
}

// The sheet work block: one per open property sheet, on a heap of its own that is destroyed as a
// whole. The sheet state (the settings being edited, the resources and the pages' storage) is
// made when the sheet is initialised and edits a copy of the working DEVMODE, which the state's
// apply writes back here.
struct SheetWorkBlock {
    HANDLE heap;
    std::uint8_t printerProperty[88];   // "QYProperty", or 1312 and the paper-source count
    DriverDevMode devMode;              // the working DEVMODE
    HANDLE printer;
    SheetSession* sheetState;           // owned; null until the sheet is initialised
};

void DestroySheetWorkBlock(SheetWorkBlock* block) {
    if (!block) return;
    delete block->sheetState;  // CSheetState::Destroy runs with it
    HANDLE heap = block->heap;
    HeapDestroy(heap);
}

// kind 1: device sheet (the caller's DEVMODE is ignored); 2: document sheets.
SheetWorkBlock* CreateSheetWorkBlock(HANDLE printer, const DEVMODEW* caller, int kind) {
    HANDLE heap = HeapCreate(HEAP_NO_SERIALIZE, 8192, 0);
    if (!heap) return nullptr;
    auto* block = static_cast<SheetWorkBlock*>(HeapAlloc(heap, HEAP_ZERO_MEMORY, sizeof(SheetWorkBlock)));
    if (!block) {
        HeapDestroy(heap);
        return nullptr;
    }
    block->heap = heap;
    block->printer = printer;
    Settings data = MakeSettings(printer, nullptr, true);
    if (!data) {
        DestroySheetWorkBlock(block);
        return nullptr;
    }
    std::memcpy(&block->devMode, data->GetDevModeBlock(), kDevModeSize);
    DWORD type = 0, needed = 0;
    const DWORD rc = GetPrinterDataW(printer, const_cast<LPWSTR>(L"QYProperty"), &type, block->printerProperty,
                                     sizeof block->printerProperty, &needed);
    std::uint16_t version = 0;
    std::memcpy(&version, block->printerProperty, 2);
    if (rc != ERROR_SUCCESS || type != REG_BINARY || needed != sizeof block->printerProperty || version != 1312) {
        std::memset(block->printerProperty, 0, sizeof block->printerProperty);
        const std::uint32_t words[2] = {1312, data->SourceCount()};
        std::memcpy(block->printerProperty, words, sizeof words);
    }
    if (kind == 2 && caller) {
        if (!data->ImportDevMode(caller, static_cast<std::size_t>(caller->dmSize) + caller->dmDriverExtra)) {
            DestroySheetWorkBlock(block);
            return nullptr;
        }
        std::memcpy(&block->devMode, data->GetDevModeBlock(), kDevModeSize);
    }
    return block;
}

LONG DocumentPropertiesNoUI(DocumentPropertyHeader& header) {
    if (!header.pdmOut) return static_cast<LONG>(header.cbOut);
    SheetWorkBlock* block = CreateSheetWorkBlock(header.hPrinter, header.pdmIn, 2);
    if (!block) return -1;
    if (header.fMode & (DM_UPDATE | DM_COPY)) {
        if (header.pdmIn) {
            WriteDevModeHeader(header.pdmOut, CallerOutputHeader(ReadDevModeHeader(header.pdmIn), DriverHeader()));
            CopyDevModeForCaller(header.pdmOut, &block->devMode);
        } else {
            std::memcpy(header.pdmOut, &block->devMode, kDevModeSize);
        }
    }
    DestroySheetWorkBlock(block);
    return 1;
}

// Runs the common property-sheet library's sheet with the given sheet function; -1 when the
// library or its entry point is missing. The library comes through the property-sheet host seam
// ("compstui.dll" from the system directory) and is unloaded afterwards.
LONG RunCommonPropertySheet(HWND window, PFNPROPSHEETUI function, LPARAM parameter, DWORD* result) {
    platform::UniqueModule library = platform::LoadPropertySheetHost();
    if (!library) return -1;
    using SheetFn = LONG(APIENTRY*)(HWND, PFNPROPSHEETUI, LPARAM, LPDWORD);
    auto run = reinterpret_cast<SheetFn>(GetProcAddress(library.get(), "CommonPropertySheetUIW"));
    if (!run) return -1;
    return run(window, function, parameter, result);
}

// Makes the sheet state over the work block: its DEVMODE is the one the sheet hands back, the
// printer the block's; the settings and resources as the queue's driver names them. Null when
// the state cannot be made or initialised.
SheetSession* CreateSheetSession(SheetWorkBlock& block, int permissionFlag) {
    std::unique_ptr<SheetSession> session(new (std::nothrow) SheetSession);
    if (!session) return nullptr;
    session->state.context.devModeBuffer = &block.devMode;
    session->state.context.printer = block.printer;
    if (!session->state.Init(permissionFlag)) return nullptr;
    return session.release();
}

LONG DocumentPropertiesCommon(HWND window, HANDLE printer, LPWSTR device, PDEVMODEW out, PDEVMODEW in, DWORD mode);

// The help hook of the document sheets: every help display (a topic or context help) is counted
// for the printer of the sheet's settings.
void OnHelpClick(void* settings) { CountUsageEvent(static_cast<CData*>(settings), u"HelpClick"); }

}  // namespace

std::unique_ptr<CData> MakeSettings(HANDLE printer, const DEVMODEW* devMode, bool language) {
    std::unique_ptr<CData> data = driverui::CreateCData(modeldata::SystemModelHost(), TheDriverEngineHost(), nullptr,
                                                        printer, nullptr, nullptr, language ? 1 : 0);
    if (!data) return nullptr;
    if (devMode && !data->ImportDevMode(devMode, static_cast<std::size_t>(devMode->dmSize) + devMode->dmDriverExtra))
        return nullptr;
    return data;
}

void SetDriverModule(HINSTANCE module) { g_module = module; }
HINSTANCE DriverModule() { return g_module; }

}  // namespace kv::driversystem

using namespace kv::driversystem;
namespace driverui = kv::driverui;

extern "C" BOOL WINAPI DllInitialize(HINSTANCE module, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) SetDriverModule(module);
    return TRUE;
}

extern "C" LONG WINAPI DrvDocumentPropertySheets(PPROPSHEETUI_INFO info, LPARAM parameter);

namespace kv::driversystem {
namespace {

LONG DocumentPropertiesCommon(HWND window, HANDLE printer, LPWSTR device, PDEVMODEW out, PDEVMODEW in, DWORD mode) {
    DocumentPropertyHeader header{};
    header.cbSize = sizeof header;
    header.hPrinter = printer;
    header.pszPrinterName = device;
    header.pdmIn = in;
    header.pdmOut = out;
    header.fMode = mode;
    LONG result = static_cast<LONG>(mode);
    if (mode & DM_PROMPT) {
        DWORD sheetResult = 0;
        const LONG rc = RunCommonPropertySheet(window, reinterpret_cast<PFNPROPSHEETUI>(&DrvDocumentPropertySheets),
                                               reinterpret_cast<LPARAM>(&header), &sheetResult);
        // No library: no sheet, the mode value stands. A sheet that ran gives 1 for OK, else 0.
        if (rc >= 0) result = sheetResult == CPSUI_OK ? 1 : 0;
        else if (rc != -1) result = rc;
    } else {
        header.cbOut = kDevModeSize;
        result = DocumentPropertiesNoUI(header);
    }
    return result;
}

}  // namespace
}  // namespace kv::driversystem

extern "C" LONG WINAPI DrvDocumentProperties(HWND window, HANDLE printer, LPWSTR device, PDEVMODEW out, PDEVMODEW in,
                                             DWORD mode) {
    if (mode == 0 || !out) return static_cast<LONG>(kDevModeSize);
    const LONG rc = DocumentPropertiesCommon(window, printer, device, out, in, mode);
    if (rc > 0) return IDOK;
    if (rc == 0) return IDCANCEL;
    return rc;
}

extern "C" LONG WINAPI DrvAdvancedDocumentProperties(HWND window, HANDLE printer, LPWSTR device, PDEVMODEW out,
                                                     PDEVMODEW in) {
    if (!out) return static_cast<LONG>(kDevModeSize);
    return DocumentPropertiesCommon(window, printer, device, out, in, kDmAdvanced | DM_PROMPT | DM_COPY) > 0 ? 1 : 0;
}

extern "C" LONG WINAPI DrvDocumentPropertySheets(PPROPSHEETUI_INFO info, LPARAM parameter) {
    auto* header = reinterpret_cast<DocumentPropertyHeader*>(info ? info->lParamInit : parameter);
    if (!header) return -1;
    if (!info) {
        header->cbOut = kDevModeSize;
        return header->fMode == 0 ? static_cast<LONG>(kDevModeSize) : DocumentPropertiesNoUI(*header);
    }
    auto* block = reinterpret_cast<SheetWorkBlock*>(info->UserData);
    switch (info->Reason) {
    case PROPSHEETUI_REASON_INIT: {
        SheetWorkBlock* made = CreateSheetWorkBlock(header->hPrinter, header->pdmIn, 2);
        info->UserData = 0;
        if (!made) return -1;
        made->printer = header->hPrinter;
        made->sheetState = CreateSheetSession(*made, (header->fMode & kDmNoPermission) ? 0 : 1);
        info->UserData = reinterpret_cast<ULONG_PTR>(made);
        if (!made->sheetState) return -1;
        driverui::CSheetState& state = made->sheetState->state;
        if (state.help) state.help->SetDisplayHook(&OnHelpClick, state.settings);
        if (!state.resources->AddDocumentPropertyPage(info->hComPropSheet, info->pfnComPropSheet, &state, PSP_USEICONID,
                                                      driverui::MainPageDialogProc))
            return -1;
        state.resources->SetStartPage(0);
        // The start page a tool asked for through the DEVMODE's marker (taken over by Init).
        if (const int page = driverui::StartPageForMarker(state.startPageMarker)) {
            if (page == 3) state.startPageMarker = 0;
            state.resources->SetStartPage(page);
        }
        CountUsageEvent(state.settings, u"OpenDriverUI");
        return 1;
    }
    case PROPSHEETUI_REASON_GET_INFO_HEADER: {
        auto* infoHeader = reinterpret_cast<PPROPSHEETUI_INFO_HEADER>(parameter);
        if (!infoHeader) return -1;
        infoHeader->Flags = 0;
        infoHeader->pTitle = nullptr;
        infoHeader->hIcon = nullptr;
        infoHeader->hInst = DriverModule();
        return 1;
    }
    case PROPSHEETUI_REASON_DESTROY:
        DestroySheetWorkBlock(block);
        info->UserData = 0;
        return 1;
    case PROPSHEETUI_REASON_SET_RESULT: {
        auto* set = reinterpret_cast<PSETRESULT_INFO>(parameter);
        if (block && set && set->Result == CPSUI_OK && (header->fMode & (DM_UPDATE | DM_COPY)) && header->pdmOut) {
            PDEVMODEW out = header->pdmOut;
            if (header->cbOut != 0) {
                std::memcpy(out, &block->devMode, std::min<std::size_t>(header->cbOut, kDevModeSize));
            } else {
                const DevModeHeader own = ReadDevModeHeader(out);
                std::memcpy(out, &block->devMode,
                            std::min<std::size_t>(static_cast<std::size_t>(own.size) + own.driverExtra, kDevModeSize));
                DevModeHeader back = ReadDevModeHeader(out);
                back.size = own.size;
                back.driverExtra = own.driverExtra;
                WriteDevModeHeader(out, back);
            }
        }
        return 1;
    }
    default: return -1;
    }
}

extern "C" LONG WINAPI DrvDevicePropertySheets(PPROPSHEETUI_INFO info, LPARAM parameter) {
    if (!info) return -1;
    auto* header = reinterpret_cast<DevicePropertyHeader*>(info->lParamInit);
    if (!header) return -1;
    auto* block = reinterpret_cast<SheetWorkBlock*>(info->UserData);
    if (info->Reason == PROPSHEETUI_REASON_INIT) {
        SheetWorkBlock* made = CreateSheetWorkBlock(header->hPrinter, nullptr, 1);
        if (!made) {
            SetLastError(ERROR_INVALID_DATA);
            return -1;
        }
        made->sheetState = CreateSheetSession(*made, 0);
        if (!made->sheetState || !made->sheetState->state.resources) {
            DestroySheetWorkBlock(made);
            return -1;
        }
        SheetSession& session = *made->sheetState;
        session.devicePage = {session.state.settings, session.state.resources};
        if (!session.state.resources->AddDevicePropertyPage(info->hComPropSheet, info->pfnComPropSheet, &session.devicePage,
                                                            driverui::VersionPageDialogProc)) {
            DestroySheetWorkBlock(made);
            return -1;
        }
        info->Result = 0;
        info->UserData = reinterpret_cast<ULONG_PTR>(made);
        return 1;
    }
    switch (info->Reason) {
    case PROPSHEETUI_REASON_GET_INFO_HEADER: {
        auto* infoHeader = reinterpret_cast<PPROPSHEETUI_INFO_HEADER>(parameter);
        if (!infoHeader) return -1;
        infoHeader->Flags = 0;
        infoHeader->pTitle = header->pszPrinterName;
        infoHeader->hIcon = nullptr;
        infoHeader->hInst = DriverModule();
        return 1;
    }
    case PROPSHEETUI_REASON_DESTROY:
        if (!block) {
            SetLastError(ERROR_INVALID_DATA);
            return -1;
        }
        DestroySheetWorkBlock(block);
        info->UserData = 0;
        return 1;
    case PROPSHEETUI_REASON_SET_RESULT: {
        auto* set = reinterpret_cast<PSETRESULT_INFO>(parameter);
        if (!block) {
            SetLastError(ERROR_INVALID_DATA);
            return -1;
        }
        if (set) info->Result = static_cast<ULONG_PTR>(set->Result);
        return 1;
    }
    default: return -1;
    }
}

extern "C" BOOL WINAPI PrinterProperties(HWND window, HANDLE printer) {
    DevicePropertyHeader header{};
    header.cbSize = sizeof header;
    header.hPrinter = printer;
    DWORD permission = 1;
    if (SetPrinterDataW(printer, const_cast<LPWSTR>(L"QYPermission"), REG_DWORD, reinterpret_cast<BYTE*>(&permission),
                        sizeof permission) != ERROR_SUCCESS)
        header.Flags = kDpsNoPermission;  // the sheet opens read-only
    DWORD result = 1;
    RunCommonPropertySheet(window, reinterpret_cast<PFNPROPSHEETUI>(&DrvDevicePropertySheets),
                           reinterpret_cast<LPARAM>(&header), &result);
    return result != 0;
}

extern "C" DWORD WINAPI DrvDeviceCapabilities(HANDLE printer, PWSTR /*device*/, WORD index, PVOID output,
                                              PDEVMODEW devMode) {
    constexpr DWORD kFail = 0xFFFFFFFFu;
    // The indices that answer with names or lists from the user's language.
    static constexpr WORD kLanguageIndices[] = {DC_PAPERS, DC_PAPERSIZE, DC_BINS, DC_BINNAMES, DC_PAPERNAMES,
                                                DC_MEDIAREADY, DC_MEDIATYPENAMES, DC_MEDIATYPES};
    const bool language = std::find(std::begin(kLanguageIndices), std::end(kLanguageIndices), index) != std::end(kLanguageIndices);
    Settings data = MakeSettings(printer, devMode, language);
    if (!data) return kFail;
    const DriverDevMode& dm = *data->GetDevModeBlock();
    switch (index) {
    case DC_FIELDS: return dm.dmFields;
    case DC_MINEXTENT:
    case DC_MAXEXTENT: {
        std::int32_t extent[2] = {};
        const auto source = static_cast<std::uint16_t>(std::max<int>(0, data->GetSourceIndex()));
        const int ok = index == DC_MINEXTENT ? data->GetSourceMinExtent(source, extent, sizeof extent)
                                             : data->GetSourceMaxExtent(source, extent, sizeof extent);
        if (!ok) return kFail;
        if (index == DC_MAXEXTENT)
            for (auto& v : extent) v = std::min<std::int32_t>(v, 32767);
        return MAKELONG(static_cast<WORD>(extent[0]), static_cast<WORD>(extent[1]));
    }
    case DC_DUPLEX: return (dm.dmFields & DM_DUPLEX) && data->CheckOption265(0) == 1 ? 1 : 0;
    case DC_PAPERS:
    case DC_PAPERNAMES:
    case DC_PAPERSIZE: {
        const DWORD count = data->dwGet_Papers(nullptr);
        if (!output) return count ? count : kFail;
        if (index == DC_PAPERS) return data->dwGet_Papers(static_cast<std::uint16_t*>(output));
        if (index == DC_PAPERNAMES) return data->dwGet_PaperNames(static_cast<char16_t*>(output), nullptr);
        if (data->PaperCount() == 0) return kFail;
        // The engine writes into working memory of its own count; the caller's buffer was sized
        // by the count pass.
        std::vector<std::int32_t> sizes(2 * static_cast<std::size_t>(count) + 2);
        const DWORD written = std::min<DWORD>(count, data->dwGet_PaperSize(sizes.data()));
        std::memcpy(output, sizes.data(), written * 2 * sizeof(std::int32_t));
        return written;
    }
    case DC_BINS:
    case DC_BINNAMES: {
        const DWORD count = data->dwGet_Bins(nullptr, 1);
        if (!output) return count ? count : kFail;
        return index == DC_BINS ? data->dwGet_Bins(static_cast<std::uint16_t*>(output), 1)
                                : data->dwGet_BinNames(static_cast<char16_t*>(output), nullptr);
    }
    case DC_MEDIATYPES:
    case DC_MEDIATYPENAMES: {
        const DWORD count = data->dwGet_MediaTypes(nullptr);
        if (!output) return count ? count : kFail;
        return index == DC_MEDIATYPES ? data->dwGet_MediaTypes(static_cast<std::uint32_t*>(output))
                                      : data->dwGet_MediaTypeNames(static_cast<char16_t*>(output), nullptr);
    }
    case DC_MEDIAREADY:
        if (output) data->dwGet_MediaReady(static_cast<char16_t*>(output), nullptr);
        return 1;
    case DC_SIZE: return dm.dmSize;
    case DC_EXTRA: return dm.dmDriverExtra;
    case DC_VERSION: return dm.dmSpecVersion;
    case DC_DRIVER: return dm.dmDriverVersion;
    case DC_FILEDEPENDENCIES:
        if (output) *static_cast<wchar_t*>(output) = 0;
        return 0;
    case DC_TRUETYPE: return 0;
    case DC_ORIENTATION: return 270;
    case DC_COPIES: return 9999;
    case DC_BINADJUST: return 2;
    case DC_EMF_COMPLIANT: return 1;
    case DC_COLLATE: return (dm.dmFields & DM_COLLATE) ? 1 : 0;
    case DC_PERSONALITY:
        if (output) lstrcpynW(static_cast<wchar_t*>(output), L"DORVL2", 32);
        return 1;
    case DC_STAPLE: return 0;
    case DC_COLORDEVICE: return 1;
    default: return kFail;  // DC_ENUMRESOLUTIONS, DC_NUP, DC_PRINTERMEM and every unknown index
    }
}
