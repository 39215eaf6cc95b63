/*
 * Binds a settings-API instance to a printer, exchanges DEVMODEs with it, writes the settings to
 * the driver and answers the custom function of the function tables. A binding runs from a printer
 * name through Bind to Initialise, which opens the printer, makes the wrapper and then fills the
 * printer-type, range and settings records in that order; a failure on the way ends in Release.
 * The DEVMODE and write operations need that binding and get YOTERROR_NOTREADY from Worker without
 * it. They act on the wrapper first and refresh the records from it afterwards, so the records
 * follow the wrapper.
 */
#include "driver/ui/api/YotInstance.h"

#include <cstring>
#include <vector>

#include "driver/ui/api/DevModeForms.h"
#include "driver/ui/modeldata/ModelDataLayout.h"
#include "platform/clock.h"

namespace kv::driverui {

void FillFunctionTables(YotFunctionTable& wide, YotFunctionTable& ansi, bool userPages);

namespace {

// The wrapper's codes as a binding step reports them: 4 stays, every other failure is 10.
std::int32_t AsPrinterFailure(std::int32_t rc) {
    // Out of memory keeps its own code so that callers can tell it from a printer problem;
    // YOTERROR_LISTCUT or YOTERROR_INVALIDARG would be flattened to YOTERROR_PRINTER, so callers
    // that must pass those on test for them first.
    return rc == 0 || rc == YOTERROR_OUTOFMEMORY ? rc : YOTERROR_PRINTER;
}

// A caller's name read within its buffer (the callers' buffers hold 512 characters).
constexpr std::size_t kNameChars = 512;

}  // namespace

// Only the version and the extension bits derived from it are stored here; no printer is opened,
// and an invalid version is reported by Worker on the first call.
YotInstance::YotInstance(IYotHost& host, std::int32_t version)
    : m_host(host), m_lVersion(YotStoredVersion(version)), m_dwExtRequested(YotRequestedExtensions(version)) {
    // CustomFunction is static and finds its instance through this pointer. The tables therefore
    // hold good only as long as the instance lives, and copying an instance is deleted.
    m_WideTable.userData = this;
    m_AnsiTable.userData = this;
    m_WideTable.customFunction = &YotInstance::CustomFunction;
    m_AnsiTable.customFunction = &YotInstance::CustomFunction;
}

YotInstance::~YotInstance() {
    // An exception leaving a destructor would end the process, so a failing Release is swallowed.
    try {
        Release();
    } catch (...) {
    }
}

// Safe to repeat, since every step leaves its member empty or null. The wrapper was bound with the
// printer handle, so it goes before the handle is closed. The records and the requested name stay;
// clearing m_pBound is what makes the next Bind start anew.
void YotInstance::Release() {
    ReleaseTableData();
    DropSavedState();
    m_ExtSlots.clear();
    m_ExtRanges.clear();
    m_pWrapper.reset();
    if (m_hPrinter) m_host.ClosePrinterHandle(m_hPrinter);
    m_hPrinter = nullptr;
    m_pBound = nullptr;
}

// Binding ----------------------------------------------------------------------------------------

std::int32_t YotInstance::PrinterSpecifiesW(YOT_PRINTERTYPEW* out, const char16_t* name) {
    return Worker(false, [&]() -> std::int32_t {
        m_bWideBinding = 1;
        std::u16string text;
        // The scan stops at the terminator or after 512 characters, so an unterminated buffer is
        // not read past its end. A null name leaves the text empty, which asks for the default
        // printer.
        if (name)
            for (std::size_t i = 0; i < kNameChars && name[i] != 0; ++i) text.push_back(name[i]);
        const std::int32_t rc = Bind(text);
        if (rc != 0) return rc;
        // The record is copied only after a successful binding; with a null `out` the binding
        // still takes place.
        if (out) std::memcpy(out, &m_PrinterType, sizeof m_PrinterType);
        return YOTERROR_NOERROR;
    });
}

std::int32_t YotInstance::PrinterSpecifiesA(YOT_PRINTERTYPE* out, const char* name) {
    return Worker(false, [&]() -> std::int32_t {
        m_bWideBinding = 0;
        std::string ansi;
        if (name)
            for (std::size_t i = 0; i < kNameChars && name[i] != 0; ++i) ansi.push_back(name[i]);
        std::u16string text;
        // A name that cannot be converted becomes empty and so selects the default printer instead
        // of failing.
        if (!AnsiToWideText(ansi, text)) text.clear();
        if (text.size() >= kNameChars) text.resize(kNameChars - 1);
        const std::int32_t rc = Bind(text);
        if (rc != 0) return rc;
        // The conversion is given the ANSI table, because m_PrinterType itself points to the wide
        // one.
        if (out) PrinterTypeToAnsi(m_PrinterType, &m_AnsiTable, *out);
        return YOTERROR_NOERROR;
    });
}

// Decides whether the present binding can serve the request. An empty name, now or at the last
// binding, forces a new one because the default printer may have changed meanwhile; so does a
// request for the installation defaults.
bool YotInstance::NeedsNewBinding(const std::u16string& name) {
    if (!m_pBound || (m_dwExtRequested & YOT_EXF_RESETDEFAULTS) || name.empty() || m_strRequestedName.empty() ||
        name != m_strRequestedName)
        return true;
    // The model variant of the kept printer must still be the one bound.
    try {
        // A temporary wrapper on the printer handle already held reads the identity, leaving
        // m_pWrapper and its settings untouched. Any failure or exception here counts as a need to
        // bind again.
        CDataWrapperForYot probe(m_host);
        if (probe.Bind(nullptr, nullptr, m_hPrinter, false) != 0) return true;
        std::uint32_t identity = 0;
        if (probe.GetModelIdentity(identity) != 0) return true;
        return identity != m_dwModelIdentity;
    } catch (...) {
        return true;
    }
}

std::int32_t YotInstance::Bind(const std::u16string& name) {
    // When the binding is kept, the current settings survive the call and the caller gets the
    // existing printer-type record.
    if (!NeedsNewBinding(name)) return YOTERROR_NOERROR;
    Release();
    // Marked as bound before the work is done; both failure paths below call Release, which clears
    // the mark, so no half-made binding is left. The previous binding is already gone by then and
    // is not restored.
    m_pBound = this;
    std::int32_t rc;
    try {
        rc = Initialise(name);
    } catch (...) {
        Release();
        throw;
    }
    if (rc != 0) Release();
    return rc;
}

std::int32_t YotInstance::Initialise(const std::u16string& name) {
    // 1. Fresh records and flags.
    m_PrinterType = YOT_PRINTERTYPEW{};
    std::memset(&m_Settings, 0, sizeof m_Settings);
    std::memset(&m_Range, 0, sizeof m_Range);
    // Slots start at -1, except two that keep the zero of the memset: item 3's slot, converted
    // from its item number, and the slot with raw index 17.
    for (int k = 0; k < YOT_SETTINGS_SLOTS; ++k)
        if (k != YotSettingsSlot(3) && k != 17) m_Settings.stItem[k].lValue = -1;
    m_bKeepChangeMarks = false;
    m_bRollOptionGiven = false;
    m_bUseExtended = false;
    m_bResetDefaults = 0;
    m_bMap4To8 = 0;
    m_bMap6To9 = 0;
    m_dwExtRequested = YotRequestedExtensions(m_lVersion);
    // 2. The printer: the one named, else the default printer's name before its first comma.
    m_strRequestedName = name;
    std::u16string printer = name;
    if (printer.empty()) {
        std::u16string entry;
        if (m_host.ReadDefaultPrinterEntry(entry) == 0) return YOTERROR_PRINTER;
        // Without a comma find gives npos and substr keeps the whole entry. The limit below counts
        // the terminator: 259 characters pass, 260 give YOTERROR_BUFFER.
        printer = entry.substr(0, entry.find(u','));
        if (printer.size() + 1 > 260) return YOTERROR_BUFFER;
    }
    m_strPrinterName = printer;
    // 3. Three tries to open it, 200 ms apart (the wait follows the third failure too).
    for (int attempt = 0; attempt < kYotOpenTries && !m_hPrinter; ++attempt) {
        // The handle goes straight into the member so that Release closes it if a later step
        // fails. A printer that never opens holds the caller for about 600 ms.
        m_hPrinter = m_host.OpenPrinterByName(printer);
        if (!m_hPrinter) platform::SleepMs(kYotOpenRetryMs);
    }
    if (!m_hPrinter) return YOTERROR_PRINTER;
    // 4. The settings wrapper, from the installation defaults when asked (else as the printer has it).
    const bool reset = (m_dwExtRequested & YOT_EXF_RESETDEFAULTS) != 0;
    m_pWrapper = std::make_unique<CDataWrapperForYot>(m_host);
    m_pWrapper->m_bExtendedMediaNumbering = (m_dwExtRequested & YOT_EXF_EXTENDEDMEDIA) != 0;
    std::int32_t rc = m_pWrapper->Bind(nullptr, nullptr, m_hPrinter, reset);
    // If the installation defaults cannot be had, the binding falls back to the printer's own
    // settings. m_bResetDefaults then stays 0, and FillPrinterType passes that on when it works
    // out the granted extensions.
    if (rc != 0 && reset) {
        m_pWrapper->Release();
        rc = m_pWrapper->Bind(nullptr, nullptr, m_hPrinter, false);
    } else if (rc == 0 && reset) {
        m_bResetDefaults = 1;
    }
    if (rc != 0) return AsPrinterFailure(rc);
    // 5. The model identity the next binding compares.
    m_dwModelIdentity = 0;
    if ((rc = m_pWrapper->GetModelIdentity(m_dwModelIdentity)) != 0) return AsPrinterFailure(rc);
    // 6. The printer-type record.
    if ((rc = FillPrinterType()) != 0) return rc;
    // 7. The range record from the model's lists, then the current values.
    rc = BuildAllRanges();
    // A cut list does not stop the binding; the result is then that of Refresh.
    if (rc != 0 && rc != YOTERROR_LISTCUT) return rc;
    return Refresh(RefreshMode::Plain);
}

std::int32_t YotInstance::FillPrinterType() {
    CData* data = m_pWrapper->Data();
    if (!data) return YOTERROR_PRINTER;
    YOT_PRINTERTYPEW& t = m_PrinterType;
    t.lNordaParam = YOT_NORDA_EXTENSION_FULL;
    // The model header's bytes 0x80 to 0x85.
    std::vector<std::uint8_t> file;
    if (!data->ReadModelDataFile(file) || file.size() < modeldata::file_header::kDatOffset + 4) return YOTERROR_PRINTER;
    const std::size_t dat = modeldata::LoadU32(&file[modeldata::file_header::kDatOffset]);
    // The first test must come before the subtraction, which is unsigned: with a file of 1000
    // bytes and an offset of 1200 the difference would wrap to a huge number and pass.
    if (dat > file.size() || file.size() - dat < modeldata::kDatHeaderSize) return YOTERROR_PRINTER;
    const std::uint8_t* header = &file[dat];
    if (header[0x81] != 1 && header[0x81] != 2) return YOTERROR_PRINTER;
    t.lModelKind = header[0x81];
    t.lModelClass = header[0x82] != 0 ? 2 : 1;
    // Low byte first: 0xD8 and 0x07 give 0x07D8, that is 2008. A stored year of 0 is reported as
    // 2005.
    const std::uint16_t year = static_cast<std::uint16_t>(header[0x84] | (header[0x85] << 8));
    t.lModelYear = year != 0 ? year : 2005;
    t.lHeaderFlag = header[0x80] == 1 ? 1 : 0;
    // Paper sources with flag 0x400 in their flag word (capability word 2).
    std::uint32_t sources = 0;
    if (!data->GetSourceCount(&sources)) return YOTERROR_PRINTER;
    for (std::uint32_t i = 0; i < sources && !t.lHasSourceFlag400; ++i)
        if (data->TestSourceCaps2(static_cast<std::uint16_t>(i), 0x400)) t.lHasSourceFlag400 = 1;
    std::int32_t rc = m_pWrapper->HasPaperDefinitions(t.lHasPaperDefinitions);
    if (rc != 0) return AsPrinterFailure(rc);
    std::int32_t caps = 0;
    if ((rc = m_pWrapper->GetModelCapabilities(caps)) != 0) return AsPrinterFailure(rc);
    // Bit 0 is withheld from callers, so 7 is reported as 6. HasDuplexFeature reads bit 0x02 from
    // this field, so it gives a true answer only once this line has run.
    t.lCapabilities = caps & ~1;
    // The granted extension set; item 50 is not read from the printer by this instance.
    const std::uint32_t granted = YotGrantedExtensions(m_dwExtRequested, false, m_bResetDefaults != 0);
    t.m_dwExtFunctions = static_cast<std::int32_t>(granted);
    t.YOT_EXFUNCPTR_PRINTERSPECIFIES = (granted & YOT_EXF_PRINTERSPECIFIES) ? &m_WideTable : nullptr;
    FillFunctionTables(m_WideTable, m_AnsiTable, (granted & YOT_EXF_USERDEFINED_PAGE) != 0);
    return YOTERROR_NOERROR;
}

// DEVMODE exchange -------------------------------------------------------------------------------

std::int32_t YotInstance::GetDevModeW(void* buffer, std::int32_t* size) {
    return Worker(true, [&]() -> std::int32_t {
        if (!size) return YOTERROR_INVALIDARG;
        const std::int32_t rc = m_pWrapper->GetDevModeW(buffer, *size, true);
        // YOTERROR_INVALIDARG is passed on by hand because AsPrinterFailure would turn it into
        // YOTERROR_PRINTER.
        return rc == YOTERROR_INVALIDARG ? rc : AsPrinterFailure(rc);
    });
}

std::int32_t YotInstance::GetDevModeA(void* buffer, std::int32_t* size) {
    return Worker(true, [&]() -> std::int32_t {
        if (!size) return YOTERROR_INVALIDARG;
        const std::int32_t rc = m_pWrapper->GetDevModeA(buffer, *size, true);
        return rc == YOTERROR_INVALIDARG ? rc : AsPrinterFailure(rc);
    });
}

std::int32_t YotInstance::SetDevModeW(const void* devMode) {
    return Worker(true, [&]() { return SetDevModeCore(false, devMode, true, true, true); });
}

std::int32_t YotInstance::SetDevModeA(const void* devMode) {
    return Worker(true, [&]() { return SetDevModeCore(true, devMode, true, true, true); });
}

std::int32_t YotInstance::SetDevModeCore(bool ansi, const void* devMode, bool refresh, bool check, bool forceList) {
    // The wrapper checks and takes the DEVMODE; a refusal leaves the settings as they were.
    std::int32_t rc = ansi ? m_pWrapper->SetDevModeA(devMode, check) : m_pWrapper->SetDevModeW(devMode, check);
    if (rc != 0) return AsPrinterFailure(rc);
    // The paper list of user-defined pages (a cut list counts as success), then the records.
    const std::int32_t list = RefreshPaperList(!refresh && forceList);
    if (list != 0 && list != YOTERROR_LISTCUT) return list;
    if (refresh && (rc = Refresh(RefreshMode::DropMissing)) != 0) return rc;
    // Returns the list's code, so the caller can see YOTERROR_LISTCUT although the DEVMODE was
    // taken and the records refreshed.
    return list;
}

std::int32_t YotInstance::WriteToDriver() {
    // Counts attempts: a write that fails is included.
    ++m_nDriverWrites;
    const std::int32_t rc = AsPrinterFailure(m_pWrapper->ReloadDevMode());
    return rc != 0 ? rc : Refresh(RefreshMode::AfterReread);
}

std::int32_t YotInstance::SetToDriver() {
    // With the saved state open both states reach the driver; the current one ends in front.
    return Worker(true, [&]() -> std::int32_t {
        const std::int32_t r = WriteToDriver();
        // Any other failure of the first write does not stop the second state from being written;
        // its code is kept in `r` and wins over later ones at the end.
        if (!HasDuplexFeature() || r == YOTERROR_OUTOFMEMORY || !IsSavedStateActive()) return r;
        m_bCommitting = true;
        std::int32_t step = ExchangeStates();
        if (step == 0) {
            const std::int32_t write = WriteToDriver();
            // Exchanged back even when the write failed, or the saved state would be left in front
            // as the current one.
            const std::int32_t back = ExchangeStates();
            step = write != 0 ? write : back;
        }
        m_bCommitting = false;
        return r != 0 ? r : step;
    });
}

// Custom function ----------------------------------------------------------------------------------

std::int32_t YOT_API YotInstance::CustomFunction(std::int32_t functionId, std::int32_t subId, std::int32_t valueSize,
                                                 void* value, std::int32_t outputSize, void* output, void* userData) {
    // Being static, this uses YotWorker directly and so has no version or binding check; cases
    // that need the wrapper test for it themselves.
    return YotWorker([&]() -> std::int32_t {
        auto* self = static_cast<YotInstance*>(userData);
        if (!self) return YOTERROR_INVALIDARG;
        // A call either sets (four bytes in, nothing out) or queries (nothing in, four bytes out).
        // Any mixture is refused before the function number is looked at, so even an unknown
        // function gives YOTERROR_INVALIDARG then.
        const bool setting = valueSize == 4 && value && outputSize == 0 && !output;
        const bool query = valueSize == 0 && !value && outputSize == 4 && output;
        if (!setting && !query) return YOTERROR_INVALIDARG;
        std::int32_t v = 0;
        if (setting) std::memcpy(&v, value, 4);
        auto answer = [&](std::int32_t o) {
            std::memcpy(output, &o, 4);
            return YOTERROR_NOERROR;
        };
        switch (functionId) {
        case 1: {  // whether a table item can be used through the item entries
            if (!query) return YOTERROR_INVALIDARG;
            const std::int32_t unknown = 2;
            // The answer 2 is written ahead of the checks, so the output is filled even when the
            // item is refused, skipped or has no extended form.
            std::memcpy(output, &unknown, 4);
            const std::int32_t item = MapTableItem(subId, false, self->HasDuplexFeature());
            if (item < 0 || (item >= 22 && item <= 27) || item == 90 || item == 230) return YOTERROR_INVALIDARG;
            if (self->Skipped(item)) return YOTERROR_NOERROR;
            return self->IsOfferedExtended(item) ? answer(1) : YOTERROR_NOERROR;
        }
        case 2:  // which functions are offered
            if (!query) return YOTERROR_INVALIDARG;
            return answer(subId == 1 || subId == 2 || subId == 3 || subId == 5 ? 1 : 2);
        case YOTEX_CUSTOM_FUNCID_CUSTOMPRINT: {
            if (!setting || subId != YOTEX_CUSTOM_FUNCSUBID_GRAYADJUST || (v != 1 && v != 2))
                return YOTERROR_INVALIDARG;
            if (!self->m_pWrapper) return YOTERROR_NOTREADY;
            // 1 sets the bit and 2 clears it. Without data the call changes nothing and still
            // succeeds.
            if (CData* data = self->m_pWrapper->Data()) data->SetBits(CDevMode::Bits::State460, 0x200000, v == 1);
            return YOTERROR_NOERROR;
        }
        case YOTEX_CUSTOM_FUNCID_REVERSEORDERPRINT: {
            if (!self->m_pWrapper) return YOTERROR_NOTREADY;
            CData* data = self->m_pWrapper->Data();
            // `subId` is tested as bits, 0x2 for setting and 0x4 for querying; with 6 the shape of
            // the call decides which one runs.
            if ((subId & 0x2) && setting) {
                if (v != 1 && v != 2) return YOTERROR_INVALIDARG;
                // Here 2 means the bit is on, the reverse of the gray adjustment above. It is
                // written only when the state really changes.
                if (data && (data->TestBits(CDevMode::Bits::State456, 0x80) != 0) != (v == 2))
                    data->SetBits(CDevMode::Bits::State456, 0x80, v == 2);
                return YOTERROR_NOERROR;
            }
            if ((subId & 0x4) && query) return answer(data && data->TestBits(CDevMode::Bits::State456, 0x80) ? 2 : 1);
            return YOTERROR_INVALIDARG;
        }
        default:
            return YOTERROR_NOTSUPPORTED;
        }
    });
}

}  // namespace kv::driverui
