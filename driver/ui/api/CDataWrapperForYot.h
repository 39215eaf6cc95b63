// CDataWrapperForYot: an API instance's hold on one printer's settings. It owns the settings
// object (CData) built for the printer and, optionally, for a DEVMODE handed over, and gives the
// API the DEVMODE in both character forms, replaces the DEVMODE by a caller's, and answers the
// driver name, the model identity and the model facts the printer-type record needs.
//
// Every operation returns an API result code: 0 success, 4 no memory, 5 invalid argument, 8 no
// settings object, 10 the settings object failed, 11 already bound, 100 other failure.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "driver/ui/api/YotHost.h"
#include "driver/ui/engine/CData.h"

namespace kv::driverui {

// The output colour profile of one paper definition of a media type.
struct PaperProfileEntry {
    Text strProfile;        // a path in the colour directory (custom media), or the profile chosen
    std::int32_t bFound = 0;   // 1 when a profile was found
    std::int32_t nSource = 2;  // 1 when a profile was found, else 2
    std::int32_t nValue2 = 0;  // the media record's value pair, second and first 16 bits
    std::int32_t nValue1 = 0;
};
struct PaperProfileEntryA {
    std::string strProfile;
    std::int32_t bFound = 0;
    std::int32_t nSource = 2;
    std::int32_t nValue2 = 0;
    std::int32_t nValue1 = 0;
};

class CDataWrapperForYot {
public:
    explicit CDataWrapperForYot(IYotHost& host) : m_host(host) {}
    virtual ~CDataWrapperForYot() { Release(); }
    CDataWrapperForYot(const CDataWrapperForYot&) = delete;
    CDataWrapperForYot& operator=(const CDataWrapperForYot&) = delete;

    // Builds the settings object for the printer and at most one DEVMODE (wide or ANSI); with
    // resetToDefaults the settings start from the driver's installation defaults.
    std::int32_t Bind(const void* devModeW, const void* devModeA, PrinterHandle hPrinter, bool resetToDefaults);
    std::int32_t Release();
    bool IsBound() const { return m_pData != nullptr; }

    // Size (bytes) and, with a buffer of at least that size, a copy of the current DEVMODE.
    // `size` in: the buffer's bytes (with a buffer); out: the DEVMODE's size.
    std::int32_t GetDevModeW(void* buffer, std::int32_t& size, bool refreshLanguage);
    std::int32_t GetDevModeA(void* buffer, std::int32_t& size, bool refreshLanguage);
    // Replaces the settings by a caller's DEVMODE (checked first: driver version, sizes, with
    // checkName the device name).
    std::int32_t SetDevModeW(const void* devMode, bool checkName);
    std::int32_t SetDevModeA(const void* devMode, bool checkName);
    std::int32_t CheckDevMode(const void* devModeW, const void* devModeA, bool checkName);
    std::int32_t DevModeToWide(void* buffer, std::int32_t& size, const void* devModeW, const void* devModeA);
    // Merges the current DEVMODE back into the settings object.
    std::int32_t ReloadDevMode();
    std::int32_t MergeDevModeW(const void* devMode);
    std::int32_t MergeDevModeA(const void* devMode);
    std::int32_t ApplyLanguage(std::uint16_t language);

    std::int32_t GetDriverNameW(std::u16string& text);
    std::int32_t GetDriverNameA(std::string& text);
    // The selected key bytes of the current device variant (at most four, lowest byte first).
    std::int32_t GetModelIdentity(std::uint32_t& identity);
    // found := 1 when a media of the model has media flag 0x800.
    std::int32_t HasPaperDefinitions(std::int32_t& found);
    // bits |= 1 for model capability query 2, 2 for query 3 (the duplex feature).
    std::int32_t GetModelCapabilities(std::int32_t& bits);
    // Sets (on) or clears the DEVMODE's guard marker (bit 0x80 of dwStateFlags460).
    std::int32_t SetDriverItem266(bool on);

    // Items of the API (CDataWrapperItems.cpp) ---------------------------------------------------
    // The value of an item now (or the model's default for it); extra: the second value of items
    // 17 and 22, which must be asked with twoValues. 11: no default, or an item this wrapper does
    // not read.
    std::int32_t GetItemValue(std::int32_t item, std::int32_t& value, std::int32_t& extra, bool deflt, bool twoValues);
    // The values an item may take: all the model offers, or (all false) those that fit now.
    // 11: an item whose choices this wrapper does not list (an empty list to the item engine).
    std::int32_t GetItemChoices(std::int32_t item, std::vector<std::int32_t>& list, std::int32_t& extra, bool all);
    // Applies one item value through the settings object's setters (their repair chains keep the
    // dependent settings valid), after checking it against the item's choices now. 5: a value not
    // allowed, or an item this wrapper does not set.
    std::int32_t SetItemValue(std::int32_t item, std::int32_t value, std::int32_t extra, bool twoValues);
    // A paper's size in 0.1 mm (code -1: the current dmPaperSize).
    std::int32_t GetPaperSize(std::int32_t code, std::int32_t& width, std::int32_t& height);
    // The flags of a paper source by bin id (2 with roll-paper options, capability 0x4000, else 1;
    // 4 and 8 the roll kinds; 0x400, 0x100, 0x200; see README.md, "Source flags and the roll bit")
    // and the bin id of its first compatible other source (left as it is when none).
    std::int32_t GetSourceFlags(std::int32_t binId, std::int32_t& flags, std::int32_t& alternative);
    // The flags of a paper code: 0x200, 0x400, 0x800 (user-definable size), 0x1000 (user paper), 0x100.
    std::int32_t GetPaperFlags(std::int32_t code, std::int32_t& flags);
    // The flags of a media id: 0x100 when the model's media type has media flag 0x10000000; 5
    // when the model has no media type of that id.
    std::int32_t GetMediaFlags(std::int32_t mediaId, std::int32_t& flags);

    // The page the driver's property sheet opens on next (dwStartPageMarker): 1 'QYBS', 2 'QYAD',
    // 3 'QYUT', 4 'QYAW'; other pages 5. ClearStartPage forgets it.
    std::int32_t SetStartPage(std::int32_t page);
    std::int32_t ClearStartPage();

    // Texts (CDataWrapperStrings.cpp) -------------------------------------------------------------
    // Finds the UI resource module of the printer's language (and the utility module that names
    // custom media); 10 when the driver names none.
    std::int32_t LoadUIResource();
    // The display text of a value: kind 1 source (bin id), 2 paper (code), 3 media (id), 4 quality
    // (quality value), 7 colour mode (1, 2, 4). A string the module lacks is an empty text.
    std::int32_t GetItemString(std::int32_t kind, std::int32_t value, Text& text);
    std::int32_t GetItemStringA(std::int32_t kind, std::int32_t value, std::string& text);
    // The driver's preset list file: the driver-information file's "ExportAPI" / "YOTPreset" with
    // the driver directory in front (at most 260 characters); 10 when the key is missing.
    std::int32_t GetPresetListPath(Text& path);
    // A string of the UI resource module in its wide form (false when it cannot be loaded).
    bool LoadUIString(std::uint32_t id, Text& text);
    // Switches the texts to a language of the language module: the one asked, else the first
    // of its primary language, else the module's default; then the UI resource module of that
    // language. changed: the language module's language was changed. 10 when a step of the
    // language module fails.
    std::int32_t SetUILanguage(std::int32_t language, bool& changed);
    // Kind 6: sub-kind 1 the driver version, 2 the disk revision of the driver-information file.
    std::int32_t GetVersionString(std::int32_t kind, std::int32_t subKind, Text& text);

    // User-defined papers (CDataWrapperStrings.cpp) -------------------------------------------------
    // Registers a named user paper (length, width in 0.1 mm; the width snapped to the model's list
    // of user widths) in the user-settings file; code: its paper code (-1 on failure). 5 no name,
    // 18 the name is a standard paper's or (without replace) a user paper's, 15 the list is full.
    std::int32_t AddUserPaper(const Text& name, const std::int32_t size[2], bool replace, std::int32_t& code);
    std::int32_t AddUserPaperA(const std::string& name, const std::int32_t size[2], bool replace, std::int32_t& code);
    // Among the papers of item 20: with user, the first user paper of that name (its code);
    // without, 18 when a model paper shows that name. 0 when nothing matches.
    std::int32_t FindPaperByName(const Text& name, bool user, std::int32_t& code);

    // The current source's user-size limits (width, length in 0.1 mm) when it can take a
    // user-defined size, else zero; 10 when the model cannot give them.
    std::int32_t GetUserPaperLimits(std::int32_t minimum[2], std::int32_t maximum[2]);
    // Paper code 256 with a user-defined size (length, width in 0.1 mm) within those limits (else 5).
    std::int32_t SetUserPaperSize(const std::int32_t size[2]);

    // Defaults of an instance made for a duplex mode (1 or 2): the source (the preferred one when
    // it qualifies) and the media with its byte of the model's media list; other modes 5.
    std::int32_t ChooseSourceForMode(std::int32_t mode, std::int32_t& binId, std::int32_t preferred);
    std::int32_t ChooseMediaForMode(std::int32_t mode, std::int32_t& mediaId, std::uint8_t& tableByte);

    // Page geometry (CDataWrapperGeometry.cpp) ---------------------------------------------------
    // Every pair height first, for the page as it is oriented.
    struct PageGeometry {
        std::int32_t physical[2];    // the whole page, pixels
        std::int32_t printable[2];   // the printable area, pixels
        std::int32_t logical[2];     // the application's pixels per inch
        std::int32_t paper[2];       // the paper, pixels
        std::int32_t resolution[2];  // the print's dots per inch
        std::int32_t origin[2];      // the printable area's offset (asMargins: the far margins)
        std::int32_t feed[2];        // the source's feed size, pixels
        std::int32_t feedAdjust[2];
    };
    std::int32_t GetPageGeometry(bool asMargins, PageGeometry& g);
    // The page as a user-defined size (length, width in 0.1 mm, the paper's own orientation)
    // within the current source's user sizes; 11 with deflt (no default); 6 when the extent
    // cannot be converted.
    std::int32_t GetClampedUserPaperSize(bool deflt, std::int32_t size[2]);

    // Quality scan (CDataWrapperQuality.cpp) ------------------------------------------------------
    // The extended quality number (1900 + the quality's name number, 2199, 2200, 2201) of the
    // last print-mode entry that fits the current settings and prints with that quality value;
    // 5 when none does.
    std::int32_t FindExtendedQualityNumber(std::int32_t quality, std::int32_t& number);
    // The quality values of the custom entries that fit the current settings, sorted, unique.
    std::int32_t GetCustomQualityValues(std::vector<std::int32_t>& list);

    // Colour profiles (CDataWrapperProfiles.cpp) -------------------------------------------------
    // One entry per media record of the media's base media that has paper definitions (media flag
    // 0x800), in table order. 13 when no media of the model has paper definitions.
    std::int32_t GetICCMediaProfileSub(std::int32_t mediaId, std::vector<PaperProfileEntry>& list);
    std::int32_t GetICCMediaProfileSubA(std::int32_t mediaId, std::vector<PaperProfileEntryA>& list);

    CData* Data() { return m_pData.get(); }
    PrinterHandle Printer() const { return m_hPrinter; }
    std::int32_t m_nLanguage = 0;
    bool m_bExtendedMediaNumbering = false;

private:
    std::int32_t ItemValue(std::int32_t item, std::int32_t& value, std::int32_t& extra, bool deflt);
    std::int32_t ItemChoices(std::int32_t item, std::vector<std::int32_t>& list, std::int32_t& extra, bool all);
    // Items 11 and 12: the value of the current colour management (or of the engine's default
    // pair: the colour-management and colour-control modes of the fitting mode entry), its
    // choices, and the setter.
    std::int32_t ColorManagementValue(bool deflt);
    std::int32_t ColorManagementChoices(std::int32_t item, std::vector<std::int32_t>& list, bool all);
    std::int32_t SetColorManagement(std::int32_t item, std::int32_t value);
    std::int32_t Item5Value();
    // The print-mode entries in table order (all: every entry; else those of the current media
    // type, colour mode and source): the quality values found, those of custom entries, and with
    // m_bScanExtended the extended number of the last entry printing with m_nScanTarget.
    std::int32_t ScanQualities(bool all);
    std::int32_t ApplyItem(std::int32_t item, std::int32_t value, std::int32_t extra);
    // The source setter: the source, then what follows from it (layout decision, media, trim,
    // roll options, duplex binding and paper flags).
    std::int32_t SetSource(std::int32_t binId);
    std::int32_t BindCore(const void* devModeW, const void* devModeA, PrinterHandle hPrinter, bool resetToDefaults);

    IYotHost& m_host;
    std::unique_ptr<CData> m_pData;
    PrinterHandle m_hPrinter = nullptr;
    std::vector<std::uint8_t> m_pDevMode;  // wide copy of the DEVMODE given at binding

    // The UI resource module (its path: the model host loads its strings as data) and the utility
    // module of the custom-media names; m_bUIResource once LoadUIResource has found them.
    bool m_bUIResource = false;
    Text m_strUIResource;
    Text m_strCustomMedia;

    // State of the quality scan.
    std::vector<std::int32_t> m_vScanQualities;  // quality values found
    std::vector<std::int32_t> m_vScanCustom;     // quality values found on custom entries
    std::int32_t m_nScanTarget = -1;             // the quality value whose extended number is wanted
    std::int32_t m_nScanFound = -1;              // its extended number, -1 none
    bool m_bScanExtended = false;                // the scan computes extended numbers
};

// The bytes a DEVMODE's header gives it: dmSize + dmDriverExtra (wide or ANSI alike).
std::size_t DevModeTotalSize(const void* devMode);

}  // namespace kv::driverui
