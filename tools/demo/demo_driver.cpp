// The KV470 driver as the demo installs it for its queues, and the DEVMODE its settings module
// gives a caller.
#include "tools/demo/demo_steps.h"

#include "layers/driverinstall/driver_install.h"
#include "driver/ui/api/QRMYotApi.h"
#include "driver/ui/api/YotRecords.h"
#include "platform/system_library.h"

#include <shlobj.h>
#include <winspool.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace kvdemo {

namespace {

// Goes through void* because the export's real signature differs from FARPROC. A missing export
// gives null; with F as void* the call is a plain presence test.
template <class F>
F Export(HMODULE module, const char* name)
{
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

}  // namespace

// Turns the build's Unix path into one on Wine's drive Z: "/a/b" becomes "Z:\a\b\". Characters are
// widened one by one, so the path has to be plain ASCII. The closing backslash lets callers append
// a file name directly.
std::wstring DriverDataFolder()
{
    std::wstring path = L"Z:";
    for (const char* c = KV_DRIVERDATA_DIR; *c; ++c) path.push_back(*c == '/' ? L'\\' : static_cast<wchar_t>(*c));
    return path + L"\\";
}

// Band output, the modules it loads and the driver-side utility library, as the driver's install
// puts them beside the configuration module (the driver-information file names them).
#ifdef _WIN64
const wchar_t* const kPrintModules[] = {L"Oakridge.dll", L"Selby.dll", L"Pembury.dll", L"Radwell.dll", L"Thornbury.dll"};
#else
const wchar_t* const kPrintModules[] = {L"Oakridge.dll", L"Selby32.dll", L"Pembury32.dll", L"Radwell32.dll",
                                        L"Thornbury32.dll"};
#endif

const wchar_t* const kResourceModule = L"Taviskres32.dll";

// Installs in dependency order: the driver and queue come first, because the driver folder that
// receives the other modules is known only afterwards. A failure sets m_error and returns with
// m_ok still false instead of throwing, so the object is fully constructed and its destructor
// still removes whatever was installed.
Kv470Driver::Kv470Driver(const std::wstring& queue, const std::wstring& driver) : m_driver(driver)
{
    m_install = std::make_unique<kv::layers::DriverInstall>(queue, driver, DriverDataFolder(), ProgramFolder() + kConfigModule,
                                                            kDataFile,
                                                            // the driver package's files, as its installer copies them
                                                            std::vector<std::wstring>{kModelFile, L"TAV470P.TXT", L"TAV470E.DAT",
                                                                                      L"KV470STD.ICC"});
    if (!m_install->Ok()) {
        m_error = "cannot install the KV470 driver for \"" + Narrow(queue) + "\": " + Narrow(m_install->Error());
        return;
    }
    m_folder = m_install->DriverFolder();
    if (!m_install->InstallSettingsApi(ProgramFolder() + kSettingsModule)) {
        m_error = "cannot put " + Narrow(kSettingsModule) + " beside the driver in " + Narrow(m_folder);
        return;
    }
    // The UI resource module the driver-information file names: the driver's texts, the media
    // names of the settings module among them.
    if (!kv::layers::InstallFile(ProgramFolder() + kResourceModule, m_folder + kResourceModule)) {
        m_error = "cannot put " + Narrow(kResourceModule) + " beside the driver in " + Narrow(m_folder);
        return;
    }
    for (const wchar_t* module : kPrintModules)
        if (!kv::layers::InstallFile(ProgramFolder() + module, m_folder + module)) {
            m_error = "cannot put " + Narrow(module) + " beside the driver in " + Narrow(m_folder) + " (error " +
                      std::to_string(GetLastError()) + ")";
            return;
        }
    m_ok = true;
}

// The queue has to go before the driver, since Windows refuses to delete a printer driver that a
// queue still uses.
Kv470Driver::~Kv470Driver()
{
    // Read before the reset, which destroys the object that knows the answer. Without a successful
    // install there is no driver of ours to delete.
    const bool installed = m_install && m_install->Ok();
    m_install.reset();  // the queue, unless the emulator's queue took it away already
    if (installed) DeletePrinterDriverW(nullptr, nullptr, const_cast<LPWSTR>(m_driver.c_str()));
}

std::string Kv470Driver::Describe() const
{
    std::string modules;
    for (const wchar_t* module : kPrintModules) modules += (modules.empty() ? "" : ", ") + Narrow(module);
    return "the KV470 driver \"" + Narrow(m_driver) + "\" (configuration module " + Narrow(kConfigModule) + ", data set " +
           Narrow(kDataFile) + " and " + Narrow(kModelFile) + ", the driver's settings module " + Narrow(kSettingsModule) +
           " and " + modules + " beside them in " + Narrow(m_folder) + ")";
}

namespace {

// The shell's library is bound at the first folder asked for: a program that links these steps
// and never installs the driver (kvchain on the builder's blocks) does not load it, nor the
// window and drawing libraries it brings.
kv::platform::SystemLibrary g_shell32{L"shell32.dll"};
// A named array, because a string literal cannot be a template argument.
constexpr char kSHGetFolderPathW[] = "SHGetFolderPathW";

// Any result but S_OK gives an empty string, which InstallSuiteFiles reports as a missing folder.
std::wstring ShellFolderPath(int csidl)
{
    using GetFolderPath = kv::platform::BoundFunction<decltype(&::SHGetFolderPathW), g_shell32, kSHGetFolderPathW,
                                                      kv::platform::BindFailure::HResult>;
    wchar_t path[MAX_PATH] = {};
    return GetFolderPath::Call(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path) == S_OK ? path : L"";
}

// The writer of the job's information block; band output writes through the module block's.
int KV_BANDOUT_CALL NoWriter(void*, const std::uint8_t*, std::uint32_t) { return 1; }

// Copies one file from the kvdemo-install folder beside the program, replacing an existing target
// and making its folder when needed.
bool CopyInstallSource(const wchar_t* name, const std::wstring& target, std::string* error)
{
    const std::wstring source = ProgramFolder() + L"kvdemo-install\\" + name;
    std::ifstream in(std::filesystem::path(source), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A source that is absent, unreadable or empty ends here alike, because each leaves no bytes.
    if (bytes.empty()) {
        *error = "the installation source " + Narrow(source) + " is missing";
        return false;
    }
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(target).parent_path(), ec);
    std::ofstream out(std::filesystem::path(target), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A failed open also leaves the stream in a failed state, so this test covers a target folder
    // that could not be made, whose error code is ignored above.
    if (!out) {
        *error = "cannot write " + Narrow(target);
        return false;
    }
    return true;
}

}  // namespace

// Puts both files where the installed suite would have them. The second is copied only after the
// first succeeded, and a failure leaves the first in place. The print-mode file matters to
// DriverJobBlocks: MakeBlocks takes media 0 in the printer block as the sign that it was not
// found.
bool InstallSuiteFiles(const Say& say, std::string* error)
{
    const std::wstring programs = ShellFolderPath(CSIDL_PROGRAM_FILESX86);
    const std::wstring common = ShellFolderPath(CSIDL_COMMON_APPDATA);
    if (programs.empty() || common.empty()) {
        *error = "the prefix has no program-files or common application-data folder";
        return false;
    }
    const std::wstring modules = programs + L"\\Quintara\\KV470\\ZULModules.xml";
    const std::wstring printModes = common + L"\\Quintara\\KV470\\PrintMode.xml";
    if (!CopyInstallSource(L"ZULModules.xml", modules, error) || !CopyInstallSource(L"PrintMode.xml", printModes, error))
        return false;
    say("the suite's module list " + Narrow(modules) + " and the data set's print-mode definition file " +
        Narrow(printModes) + " installed");
    return true;
}

DriverJobBlocks::~DriverJobBlocks() { Release(); }

// Undoes Load and MakeBlocks in reverse. The blocks go first, because destroying each one needs
// m_info; m_info goes next, and the module last, because the destroy functions live in it. Null
// members are skipped, so a half-made set is released too, and a second call returns at once.
void DriverJobBlocks::Release()
{
    if (!m_module) return;
    using DestroyStructFn = void*(WINAPI*)(int, void*, MabelInfo*);
    using DestroyMabelInfoFn = int(WINAPI*)(MabelInfo*);
    // Load insists on the create exports but not on these two, so both pointers are tested before
    // use.
    auto destroyStruct = Export<DestroyStructFn>(m_module.get(), "DestroyStruct");
    auto destroy = Export<DestroyMabelInfoFn>(m_module.get(), "DestroyMabelInfo");
    if (destroyStruct && m_info) {
        // The first argument is the block's kind and must match the one given to CreateStruct: 0
        // page, 1 printer, 2 modules.
        if (m_page) destroyStruct(0, m_page, m_info);
        if (m_printer) destroyStruct(1, m_printer, m_info);
        if (m_modules) destroyStruct(2, m_modules, m_info);
    }
    if (destroy && m_info) destroy(m_info);
    m_page = nullptr;
    m_printer = nullptr;
    m_modules = nullptr;
    m_info = nullptr;
    m_module.reset();
}

// Releases earlier blocks first, so an object can be used for several jobs. Both Make overloads
// call this before they replace m_devMode, so the old blocks are gone before the buffer they were
// made from changes. m_path is kept for MakeBlocks' messages.
bool DriverJobBlocks::Load(const Kv470Driver& driver, std::string* error)
{
    Release();
    m_path = driver.Folder() + Kv470Driver::kConfigModule;
    // The full path picks the copy in the driver's folder, not the one beside the program.
    m_module.reset(LoadLibraryW(m_path.c_str()));
    if (!m_module) {
        *error = "cannot load the queue's configuration module " + Narrow(m_path) + " (error " +
                 std::to_string(GetLastError()) + ")";
        return false;
    }
    // Checked here once, so Make and MakeBlocks can call these three without testing the pointers
    // again.
    if (!Export<void*>(m_module.get(), "DrvDocumentProperties") || !Export<void*>(m_module.get(), "CreateMabelInfo") ||
        !Export<void*>(m_module.get(), "CreateStruct")) {
        *error = Narrow(m_path) + " lacks the document-properties or exchange-block exports";
        return false;
    }
    return true;
}

// Builds the job's DEVMODE in three calls to the driver: one for the size, one for the queue's
// default, and one that merges the changed copy. The blocks are then made from the merged result.
bool DriverJobBlocks::Make(const Kv470Driver& driver, const std::wstring& queue, short dmColor, std::string* error,
                           unsigned long dmMediaType)
{
    if (!Load(driver, error)) return false;
    using DocumentPropertiesFn = LONG(WINAPI*)(HWND, HANDLE, LPWSTR, PDEVMODEW, PDEVMODEW, DWORD);
    auto props = Export<DocumentPropertiesFn>(m_module.get(), "DrvDocumentProperties");
    kv::platform::UniquePrinter printer;
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ACCESS_USE};
    if (!OpenPrinterW(const_cast<LPWSTR>(queue.c_str()), printer.put(), &defaults)) {
        *error = "cannot open the queue \"" + Narrow(queue) + "\" (error " + std::to_string(GetLastError()) + ")";
        return false;
    }
    // The queue's default DEVMODE, then the colour asked for merged as an application's.
    const LONG size = props(nullptr, printer.get(), nullptr, nullptr, nullptr, 0);
    if (size <= 0) {
        *error = "the driver gives no DEVMODE size for \"" + Narrow(queue) + "\"";
        return false;
    }
    // Sized by the driver's answer rather than sizeof(DEVMODEW), because a driver keeps private
    // data behind the public part.
    Bytes defaultMode(static_cast<size_t>(size), 0);
    m_devMode.assign(static_cast<size_t>(size), 0);
    if (props(nullptr, printer.get(), nullptr, reinterpret_cast<PDEVMODEW>(defaultMode.data()), nullptr, DM_OUT_BUFFER) !=
        IDOK) {
        *error = "the driver gives no default DEVMODE for \"" + Narrow(queue) + "\"";
        return false;
    }
    auto* asked = reinterpret_cast<DEVMODEW*>(defaultMode.data());
    asked->dmColor = dmColor;
    // A DEVMODE member counts only when its dmFields bit is set; without it the driver may
    // disregard the colour.
    asked->dmFields |= DM_COLOR;
    // 0 means no media was asked for and leaves the queue's own in force.
    if (dmMediaType != 0) {
        asked->dmMediaType = dmMediaType;
        asked->dmFields |= DM_MEDIATYPE;
    }
    // With both flags the driver reads asked, merges it with its settings and writes the complete
    // result to m_devMode, so the two buffers must be separate.
    if (props(nullptr, printer.get(), nullptr, reinterpret_cast<PDEVMODEW>(m_devMode.data()), asked,
              DM_IN_BUFFER | DM_OUT_BUFFER) != IDOK) {
        *error = "the driver refuses the DEVMODE in colour " + std::to_string(dmColor);
        return false;
    }
    return MakeBlocks(queue, error);
}

// Takes a finished DEVMODE, such as one from DriverDevmode, and goes straight to the blocks
// without having the driver merge it.
bool DriverJobBlocks::Make(const Kv470Driver& driver, const std::wstring& queue, const Bytes& devmode,
                           std::string* error)
{
    if (!Load(driver, error)) return false;
    m_devMode = devmode;
    return MakeBlocks(queue, error);
}

// Expects a loaded module and a filled m_devMode. On failure the blocks already made stay in the
// members until the next Release, which the destructor and Load both call.
bool DriverJobBlocks::MakeBlocks(const std::wstring& queue, std::string* error)
{
    using CreateMabelInfoFn = MabelInfo*(WINAPI*)(const MabelRequest*);
    using CreateStructFn = void*(WINAPI*)(int, MabelInfo*, void*, void*);
    auto create = Export<CreateMabelInfoFn>(m_module.get(), "CreateMabelInfo");
    auto createStruct = Export<CreateStructFn>(m_module.get(), "CreateStruct");
    // The request holds pointers into m_devMode and queue, not copies, so both must stay unchanged
    // during the call below.
    const MabelRequest request{m_devMode.data(), nullptr, L"kvdemo", L"kvdemo page", &NoWriter, queue.c_str()};
    m_info = create(&request);
    if (!m_info) {
        *error = "CreateMabelInfo of " + Narrow(m_path) + " gives no job for \"" + Narrow(queue) + "\"";
        return false;
    }
    m_printer = static_cast<PRTSTRUCT*>(createStruct(1, m_info, nullptr, nullptr));
    m_page = static_cast<HTSTRUCT*>(createStruct(0, m_info, nullptr, nullptr));
    m_modules = static_cast<OUTMODSTRUCT*>(createStruct(2, m_info, nullptr, nullptr));
    // A module block that lists no resource is treated like a refused one.
    if (!m_printer || !m_page || !m_modules || m_modules->resourceCount < 1) {
        *error = "CreateStruct of " + Narrow(m_path) + " refused a block (printer, page or module block)";
        return false;
    }
    if (m_printer->mediaType == 0) {
        *error = "the driver's printer block names media 0: its print-mode definition file was not found";
        return false;
    }
    return true;
}

// Asks the driver's settings module for the queue's DEVMODE through an instance: create, bind to
// the queue, set the quality if wanted, get, dispose. A quality of 0 leaves the queue's own
// setting. On failure devmode is empty and error says why.
bool DriverDevmode(const std::wstring& path, const std::wstring& queue, Bytes& devmode, std::string* error, int quality)
{
    devmode.clear();
    const kv::platform::UniqueModule module(LoadLibraryW(path.c_str()));
    if (!module) {
        *error = "cannot load " + Narrow(path) + " (error " + std::to_string(GetLastError()) + ")";
        return false;
    }
    // An export used as the mark of the tap. Such a module is turned away, so that the DEVMODE
    // comes from the driver itself.
    if (GetProcAddress(module.get(), "SettingsTapReset") != nullptr) {
        *error = Narrow(path) + " is the settings-API tap, not the driver's settings module";
        return false;
    }
    auto create = Export<PFN_YOT_CreateInstance>(module.get(), "YOT_CreateInstance");
    auto bind = Export<PFN_YOT_PrinterSpecifiesW>(module.get(), "YOT_PrinterSpecifiesW");
    auto get = Export<PFN_YOT_GetDevModeW>(module.get(), "YOT_GetDevModeW");
    auto dispose = Export<PFN_YOT_DisposeInstance>(module.get(), "YOT_DisposeInstance");
    if (!create || !bind || !get || !dispose) {
        *error = Narrow(path) + " lacks the settings API's instance functions";
        return false;
    }
    YotHandle h{};
    YOT_PRINTERTYPEW type{};
    uint32_t size = 0;
    // r keeps the first nonzero result. Each later step runs only while it is 0, and the message
    // below reports it.
    int32_t r = create(&h, kYotInterfaceVersion);
    if (r == 0) r = bind(&h, &type, queue.c_str());
    if (r == 0 && quality != 0) {
        // The quality (settings item 10) set as an application sets it; the others stay the queue's.
        auto set = Export<PFN_YOT_SetDataW>(module.get(), "YOT_SetDataW");
        auto settings = std::make_unique<YotSettingsW>();
        for (YotItem& slot : settings->stItem) slot.lValue = -1;
        // Item numbers are not array positions, so the slot is looked up. Only this one gets its
        // set flag; the rest keep -1 and a clear flag.
        YotItem& item = settings->stItem[kv::driverui::YotSettingsSlot(10)];
        item.lValue = quality;
        item.lSetFlag = 1;
        std::vector<wchar_t> alert(kYotAlertChars, L'\0');
        // The setter is looked up only when a quality is asked for, so a module without it still
        // serves calls with quality 0; otherwise its absence counts as result -1.
        r = set ? set(&h, alert.data(), settings.get()) : -1;
    }
    // With no buffer the call only reports the size; the second call fills a buffer of that size.
    if (r == 0) r = get(&h, nullptr, &size);
    if (r == 0) {
        devmode.assign(size, 0);
        r = get(&h, devmode.data(), &size);
    }
    // Nothing returns between the create call and here, so the instance is disposed of whichever
    // step failed.
    dispose(&h);
    if (r != 0 || devmode.size() != kYotDevmodeSize) {
        *error = "the driver's settings module gives no DEVMODE of \"" + Narrow(queue) + "\" (result " + std::to_string(r) +
                 ", " + std::to_string(devmode.size()) + " bytes)";
        // Cleared only now, because the message above still needs the size.
        devmode.clear();
        return false;
    }
    return true;
}

std::string DescribeDevmode(const Bytes& devmode)
{
    if (devmode.size() < sizeof(DEVMODEW)) return "no DEVMODE";
    DEVMODEW dm;
    // Copied out because a byte buffer promises no alignment for DEVMODEW. Only the public part is
    // taken; the size printed below includes the driver's private data.
    std::memcpy(&dm, devmode.data(), sizeof dm);
    const std::string paper = dm.dmPaperSize == DMPAPER_A4 ? "A4" : "paper " + std::to_string(dm.dmPaperSize);
    // In these units an A4 sheet is 2100 x 2970.
    return paper + " (" + std::to_string(dm.dmPaperWidth) + " x " + std::to_string(dm.dmPaperLength) + " tenths of a mm), media " +
           std::to_string(dm.dmMediaType) + ", " + std::to_string(devmode.size()) + " bytes";
}

}  // namespace kvdemo
