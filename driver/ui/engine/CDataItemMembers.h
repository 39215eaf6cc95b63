// CData's members for what lies around the settings: the driver-information file, module paths,
// printer data and registry items, the forwarders and printer-wide items, the region, the
// language module's questions and the device identification string.
// Included once, inside the public part of class CData (CData.h); not a header of its own.

    // Driver-information file, module paths, printer data and registry items (CDataItems.cpp) --
    // A value of the driver-information file (or of file); "ERROR_DEFAULT" when missing and no
    // fallback is given.
    Text GetDriverInfoString(const Text& section, const Text& key, const Text* fallback, const Text* file);
    int GetDriverInfoInt(const Text& section, const Text& key, int fallback, const Text* file);
    int GetDriverVersion(Text& version);
    // 1 when the whole locale id is one of the ids of the "AvoidClip" list.
    int IsAvoidClipLocale(const Text& locale);
    int ReadDriverInfoKeyPath(std::uint16_t key, Text& path);
    int GetOutputModuleDorvPath(Text& path) { return ReadDriverInfoKeyPath(12, path); }
    int GetMWModulePath(Text& path) { return ReadDriverInfoKeyPath(13, path); }
    int GetHalftoneEnginePath(Text& path) { return ReadDriverInfoKeyPath(14, path); }
    int GetOutputResourcePath(Text& path) { return ReadDriverInfoKeyPath(0, path); }
    int GetOutputResourceNumber(std::int32_t* number);
    int GetWatermarkDialogPath(Text& path) { return GetModulePathByKey(16, path); }
    int GetInkDisplayControlPath(Text& path) { return GetModulePathByKey(17, path); }
    int GetPrePrintUtilityPath(Text& path) { return GetModulePathByKey(18, path); }
    int GetUtilityProgramPath(Text& path) { return GetModulePathByKey(50, path); }
    int GetStatusMonitorModulePath(Text& path) { return GetModulePathByKey(53, path); }
    int GetModulePathByKey(std::uint16_t key, Text& path);
    void ReadResourceLanguage();
    int ReadStatusMonitorSetting(std::uint32_t* value);
    int GetPrinterAndDriverName(Text& printer, Text& driver);
    int GetPrinterDevMode(DriverDevMode* out);
    int SetPrinterDevMode(const DriverDevMode& devMode);
    // The temporary folder: registry item 114 when stored, else the user's temporary folder
    // (nothing is stored then); always 1.
    int GetTempFolder(Text& folder);
    int IsHjfkOptionSet();
    long SetHjfkOption(std::uint32_t value);
    long GetMessageDialogFlag(std::uint32_t* value);
    long SetMessageDialogFlag(std::uint32_t value);
    long GetPlatenInfo(std::uint32_t* value);
    long SetPlatenInfo(std::uint32_t value);
    int GetIwfInfo(std::uint8_t out[8]) { return GetInfoBlock(146, out); }
    int SetIwfInfo(const std::uint8_t block[8]) { return SetInfoBlock(146, block); }
    int GetHtInfo(std::uint8_t out[8]) { return GetInfoBlock(147, out); }
    int SetHtInfo(const std::uint8_t block[8]) { return SetInfoBlock(147, block); }
    // Makes the printer's registry key (the key of the printer items, "SOFTWARE\Norda\PRINTER\"
    // driver "\" printer with its backslashes as commas) when it is missing: scope 1 in the
    // 64-bit view, 2 in the 32-bit view, any other value in both. 1 when the key is there
    // afterwards in each view asked, else 0.
    int EnsurePrinterRegistryKey(int scope);
    std::uint32_t GetRtInfo();
    int SetRtInfo(std::uint32_t value);
    int GetDuplexUnitInfo();
    int GetDuplexUnitInfoAlias() { return GetDuplexUnitInfo(); }
    long SetDuplexUnitInfo(std::uint32_t value);
    std::uint32_t GetRegistryItem276();
    int GetDefaultAutoBinMedia();
    int IsDeviceVariantChanged();
    long WriteDeviceVariantBlock(const modeldata::CurrentDevice& block);
    int SelectDeviceVariant(std::uint16_t index);
    // Converts the printer's stored DEVMODE to the device variant of a 40-byte variant record; the
    // current-variant item INKINF is put back as it was on every path.
    int SwitchDeviceVariant(const std::uint8_t* variantRecord);

    // Forwarders and printer-wide items (CDataForwarders.cpp). Path operations: 1 with a path of
    // at most 260 characters, or 0 with an empty path when the key is missing.
    int GetDriverInfoFilePath(Text& path);
    int GetWatermarkFilePath(Text& path);      // through the language module when it answers
    int GetUIResModulePath(Text& path);        // the language module's "UIRESModuleI64", else the data file
    int GetUIResModuleName(Text& path);        // the data file's UI resource module
    int GetHelpFilePath(Text& path);           // the language module's "HelpFile", else the driver's
    int GetDriverHelpFilePath(Text& path);     // "HelpFile" or "HelpFileS" by the UI language
    int GetModelName(Text& name);
    int GetUIModulePath(Text& path, int bFullPath);
    int GetOutputModulePath(Text& path);
    int GetUtilityModulePath(Text& path);
    int GetPreviewModulePath(Text& path);
    std::uint16_t CreateTextWatermarkFile(std::uint8_t* record);
    // m_szPrinterName := at most 259 characters of the name.
    void SetPrinterName(const char16_t* pName);
    // CReg's item operations, unchanged arguments and results.
    long RegGetItem(std::uint16_t item, std::vector<std::uint8_t>& data);
    long RegSetItem(std::uint16_t item, const void* data, std::size_t size, modeldata::RegView view);
    long RegGetItemDword(std::uint16_t item, std::uint32_t& value);
    long RegSetItemDword(std::uint16_t item, std::uint32_t value, modeldata::RegView view = modeldata::RegView::Native);
    // A value of a key of the machine hive (selector 100); 2 for another selector.
    long RegQueryValue(const Text& key, const Text& value, int selector, std::vector<std::uint8_t>& data);
    long RegSetValue(const Text& key, const Text& value, int selector, modeldata::RegType type,
                     const std::uint8_t* data, std::size_t size);
    // Port keys by selector (tree: 5 to 11, 15, 16, 18, 19; key: 8 to 10) or a machine-hive key
    // (100); 2 for other selectors, a null path or before the registry is initialised.
    long RegDeleteKeyTree(const char16_t* pPath, int selector, modeldata::RegView views);
    long RegDeleteKey(const char16_t* pPath, int selector, modeldata::RegView views);
    int GetCcmKeyPath(char16_t* buffer, std::size_t size, const char16_t* pName);
    // Value "Flag" of the colour-calibration key of the name (machine hive).
    long GetCcmFlag(const char16_t* pName, std::vector<std::uint8_t>& data);
    // Item 119 has no entry in the item table: both report 2 (not found).
    long GetRegistryItem119(std::uint32_t* pValue);
    long SetRegistryItem119(std::uint32_t value);
    // Item 184 "DLGPOS" (16 bytes, user hive, both views); a missing value reads 16 zero bytes.
    long GetDialogPosition(std::uint8_t position[16]);
    long SetDialogPosition(const std::uint8_t position[16]);
    long GetRegistryItem259(std::uint32_t* pValue);
    long SetRegistryItem259(std::uint32_t value);
    // Item 277, else the default paper for the current source's mask.
    std::uint32_t GetRegistryItem277();
    // Items 276 and 277 name the current media type and the current paper (model papers first,
    // then user-defined papers; 0 for a paper in neither list).
    int IsAutoBinDefault();
    // Printer data of a printer: system codes; 2 for a null argument (for a string value, a null
    // name or data), 234 with *pNeeded when the buffer is short.
    long GetPrinterDataValue(PrinterHandle hPrinter, const char16_t* pName, std::uint32_t* pType, std::uint8_t* pData,
                             std::uint32_t size, std::uint32_t* pNeeded);
    long SetPrinterDataValue(PrinterHandle hPrinter, const char16_t* pName, std::uint32_t type, const std::uint8_t* pData,
                             std::uint32_t size);
    // The string value of "SOFTWARE\Norda\" + driver name + suffix (machine hive), cut at the
    // capacity; 1 found, 0 not.
    int ReadMakerKeyValueFromRegistry(const Text& suffix, const Text& valueName, char16_t* buffer, std::size_t capacity);
    // The system / Windows directory with a trailing backslash; 1.
    int GetSystemFolder(Text& folder);
    int GetWindowsFolder(Text& folder);
    // The restore-defaults command of the property sheets.
    int ResetToDefaults();

    // Region (CDataRegion.cpp): A 1, W 2, J 3, P 4, L and B 5 ---------------------------------------
    int GetRegion();
    // Region 1 or 5, answered once for the life of the object.
    int IsRegionAOrL();
    int IsRegionAOrLNow();
    int IsRegionWJP();
    // 1 when the printer's region id ("RID:" of the device string) is a piece of the "AOWSF" list
    // of section "Region Setting"; *found := whether the id was known (untouched for an empty
    // list). The list goes into buffer when one is given.
    int ReadRegionAowsf(int* found, char16_t* buffer, std::size_t capacity);
    // 1 when the printer's id is not in the list; without an id, unless the list is "1".
    int IsOutsideAowsfList();

    // Language (CDataLanguage.cpp): questions to the language module, HRESULTs (E_FAIL without a
    // language manager, E_INVALIDARG for a null output). Kinds 1 and 8 fill the caller's buffer
    // (*size bytes in, the answer's size out); 2, 3 and 5 are 16-bit (5 the module's current
    // language); the flag of kind 7 (the language may change in place) is 0 on any failure.
    long GetLanguageInformation1(void* buffer, std::uint32_t* size);
    long GetLanguageInformation2(std::uint16_t* out);
    long GetLanguageInformation3(std::uint16_t* out);
    long GetLanguageInformation5(std::uint16_t* out);
    std::uint32_t GetLanguageFlag7();
    long GetLanguageInformation8(void* buffer, std::uint32_t* size);
    // A value of the maker's key "SOFTWARE\\Norda\\" + driver name + keySuffix under
    // HKEY_LOCAL_MACHINE (view 1 the 64-bit view, 2 the 32-bit view, any other the default view),
    // as text into out (chars characters with the terminator, longer values cut). 1 when found;
    // an empty value, a missing one, one that is not a string or a null buffer gives 0. The
    // localised form asks the language manager first (information kind 3, the key and the value
    // name as the request), then the registry; the plain form reads the registry only.
    int ReadLocalizedMakerValue(const char16_t* keySuffix, const char16_t* valueName, char16_t* out, std::size_t chars,
                                int view);
    int ReadMakerValue(const char16_t* keySuffix, const char16_t* valueName, char16_t* out, std::size_t chars, int view);
    // Makes `value` (0x7FFF: the automatic choice) the UI language: way 1 re-initialises the
    // module for it, way 2 changes it in place; the DEVMODE's wUiLanguage follows (with the
    // watermark's language-dependent defaults). 0 when nothing changes.
    long ApplyLanguageSetting(std::uint16_t value, int way);
    // The printer events' forwards to the language manager (E_FAIL, or nothing, without one).
    long UpdateInstalledRegion(int always);
    long UpdateShortcuts(const int* skipKinds, int count);
    long RemoveShortcuts();
    long CreateLangInformation();
    // Removes the module's region information; when it did and the manager holds a printer,
    // printer data "ActiveRegionInfo" := 0.
    void ResetActiveRegionInfo();

    // Device identification string (CDataDeviceString.cpp).
    CQYMSBIDI* GetBidiAccess();
    // buffer null: *pCapacity := 260, 1. Else 1 when found in a cache or (live 1) from the printer.
    int GetDeviceString(char16_t* buffer, std::size_t* pCapacity, int live);
    void RefreshDeviceString();
    // Question 1: the duplex unit is absent ("FID:" DP N); question 2: the "RID:" value.
    int QueryCachedDeviceId(int question, char16_t* buffer, std::size_t capacity);
    int IsDuplexUnitAbsentByDeviceId();
