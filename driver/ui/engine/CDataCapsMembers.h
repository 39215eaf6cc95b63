// CData's capability members: the small queries and masks of the settings API, the borderless
// masks, the device-capability lists, the utility command lines, the settings API's capability
// queries and colour masks, and the choices of the property sheets' borderless group.
// Included once, inside the public part of class CData (CData.h); not a header of its own.

    // Small queries and masks of the settings API (CDataQueries.cpp) -----------------------------
    // The printed paper's size, sorted w <= l: w < l < 2w.
    int IsPaperRatioBelowTwo();
    // The printed paper longer across than down for the orientation.
    int IsPaperLongerThanWide();
    int IsMediaListId(std::uint32_t id);          // model or custom media
    int MediaListAllowsSource(std::uint16_t entry, int sourceId);
    // 50 the media-list entry refuses the source, 51 the current media record does, else 0.
    int CheckMediaSource(std::uint16_t entry, int sourceId);
    // The kind of the first mode entry of the media as a bit (0 -> 1 .. 3 -> 8); 0 none.
    int GetModeKindBit(std::uint32_t mediaId);
    // The alternate of a code (pairs of codes; some only with capability word D 0x200).
    int MapAlternateCode(int code);
    static int MapCodeAlias(int code) { return code == 7 ? 259 : code == 256 ? 257 : code; }
    // Colour adjustments equal to the mode entry's defaults (grayscale: the first two); a
    // favourite's (0 when it cannot be read).
    int IsColorAdjustDefault();
    int IsFavoriteColorAdjustDefault(int favorite);
    // Colour balance (adjustments 4-6) of the current settings (source 0) or favourite i (1):
    // *valid 1 when it was compared, *result 1 when its sum is the default's; 0 only when the
    // favourite cannot be read.
    int IsColorBalanceDefault(int* result, int* valid, int source, int favorite);
    // The last compatible sheet, roll (0x400000) and other (0x40000) source of a source; -1 none.
    int FindCompatibleSources(int* sheet, int* roll, int* other, std::uint16_t source);
    // Bit 256 of dwStateFlags456, then the page layout and scale.
    void SetPrintableAreaFlag(int on);
    // Bit 512 of dwStateFlags456: set only for plain colour settings at their defaults.
    void UpdateAutoFlag512();
    // Poster steps the paper allows (-3 7, -2 3, -1 1) plus 8 for a ratio below two; 0 while the
    // layout must be reset or duplex is on.
    std::uint32_t GetLayoutStepMaskNow();
    // The current source's option word where the source and media have options, else 0.
    std::uint32_t GetSourceOptionMaskNow();
    // GetRollKindMaskAll without the roll bit where no compatible roll source can take the settings.
    std::uint32_t GetModeBits();

    // Borderless masks (CDataBorderless.cpp): bit 1 with margins, bit 2 without, bit 4 a source of
    // the borderless option classes (0x100, 0x200 of its capability bits 0xF00). All: what the
    // model offers; now: the current state (0 to 3) plus the current source's bit 4.
    std::uint32_t GetBorderlessMaskAll();
    std::uint32_t GetBorderlessStateNow();
    std::uint32_t GetBorderlessMaskNow();
    // The margin-entry number of model paper `paper` for a trim mode (1 to 4; any other: mode 0).
    int GetMarginEntryNumber(int trim, std::uint16_t paper, std::int32_t* entry);
    // The number of a model or user-defined paper for wTrimMode (with capability word A 0x8000),
    // else for trim mode 0.
    int GetMarginEntryIndex(std::int32_t* entry, std::uint16_t paper, int modelPaper);

    // Device-capability lists (CDataCaps.cpp); the first argument null: the count only. A null
    // resource module: the UI resource module of the driver-information file.
    static constexpr std::size_t kBinNameChars = 24;
    static constexpr std::size_t kPaperNameChars = 64;
    std::uint32_t dwGet_Bins(std::uint16_t* pIds, int bCurrentOnly);
    std::uint32_t dwGet_BinNames(char16_t* pNames, const char16_t* resourceModule);
    std::uint32_t dwGet_Papers(std::uint16_t* pCodes);
    std::uint32_t dwGet_PaperNames(char16_t* pNames, const char16_t* resourceModule);
    std::uint32_t dwGet_PaperSize(std::int32_t* pSizes);
    std::uint32_t dwGet_MediaTypes(std::uint32_t* pIds);
    std::uint32_t dwGet_MediaTypeNames(char16_t* pNames, const char16_t* resourceModule);
    std::uint32_t dwGet_MediaReady(char16_t* pName, const char16_t* resourceModule);
    int CanSourceTakeUserPaper(int id);
    // Cuts a terminated name so that it and its terminator take at most byteLimit bytes in the
    // system ANSI code page.
    void TruncateForAnsi(char16_t* text, std::size_t capacity, std::size_t byteLimit);

    // Utility command lines (CDataUtility.cpp). The result: -1 failure, 1 no program applies, 2 the
    // module answered 2, else 3 (status-monitor kind 1) or 4 (kind 2); a line built with 2..4.
    std::int16_t BuildUtilityCommandLine(char16_t* buffer, std::size_t capacity, std::uint16_t code,
                                         const std::uint32_t* jobId);
    int GetStatusMonitorProgram(char16_t* buffer, std::size_t capacity);
    // Registers utility 1 (the pre-print utility) or 2 (the print-time monitor) with the browser's
    // elevation policy; 1 registered or nothing to do, 0 failure.
    int RegisterElevationPolicy(int entry);

    // Capability queries of the settings API (CDataCapsApi.cpp); lists: null buffer, the count.
    std::uint32_t GetAllSourceIds(std::uint16_t* pIds);
    std::uint32_t GetUsableSourceIds(std::uint16_t* pIds);
    std::uint32_t GetAllPaperCodes(std::uint32_t* pCodes);
    std::uint32_t GetUsablePaperCodes(std::uint32_t* pCodes);
    std::uint32_t GetAllPaperCodesWithUser(std::uint32_t* pCodes);
    std::uint32_t GetUsablePaperCodesWithUser(std::uint32_t* pCodes);
    std::uint32_t GetAllMediaTypeIds(std::uint32_t* pIds);
    std::uint32_t GetUsableMediaTypeIds(std::uint32_t* pIds);
    std::uint32_t GetUsableMediaTypeIdsForColor(std::uint32_t* pIds, int nColor);
    std::uint32_t GetAvailableColorModes();
    std::uint32_t GetColorModesForSource();
    std::uint32_t GetRollKindMaskAll();
    std::uint32_t GetRollKindMaskNow();
    std::uint32_t GetAllowedLayoutBits() const;
    std::uint32_t GetPaperKindBits(int nCode);
    int HasPaperOfOtherKind();
    int GetSourceFeedKind(std::uint16_t iSource);
    int IsRollOptionSource();

    // Colour masks of the media-mode records (CDataCapsMasks.cpp): the colour-management word is
    // option word 4 of a colour sub-block, the colour-control word its allowed control modes.
    std::uint32_t GetAllMediaColorManagementBits();
    std::uint32_t GetMediaColorManagementBits();
    std::uint32_t GetMediaColorControlBits();
    // The colour-control modes of every media-mode record (all three colour sub-blocks), or-ed.
    std::uint32_t GetAllMediaColorControlBits();
    // The default colour-control mode that the record serving the current colour keeps for a
    // colour-management mode (0, 1, 2, 3, 6 or 7); 1 found, 0 none (output unchanged).
    int GetMediaDefaultControlMode(int management, std::uint16_t* mode);
    int IsSourceOptionChangeable();
    // The media option choices (the gloss option): 0 and *selected := 3 without model capability
    // word B 0x400; else the number of choices 0..3 that bits 1, 2, 4, 8 of the option word of
    // the serving record's sub-block name. *selected := the last present choice k asked for by
    // bit 0x10 << k of `request`, else the default (0, or the last present choice k whose bit
    // 0x10 << k the word itself sets); *word := the word's low byte.
    int GetMediaOptionChoices(std::uint32_t request, int* selected, std::uint32_t* word);
    // The choice bits (1, 2, 4, 8) of that option word of a media-mode record for colour mode 0,
    // 1 or 2 (the sheets' three gloss-option accessors, one per colour mode); 0 when the record
    // or its sub-block does not exist.
    int GetGlossOptionFlags(std::uint16_t record, int colourMode, std::uint32_t* flags);
    // The colour-management mode and colour-control mode (entry words 0x10, 0x12) of the mode
    // entry that fits the current settings; 1 found, 0 none (outputs unchanged).
    int FindModeEntryValues(std::uint16_t* pValue1, std::uint16_t* pValue2);
    // The borderless class byte of a model paper (0 and 3 both page edges, 1 without margins, 2
    // with margins); -1 for no paper.
    int GetPaperBorderlessClass(std::uint16_t paper);
    // The borderless class byte of the printed paper (wPaperCode, kind 0: the model paper first,
    // then the user-defined paper, whose record keeps the byte where a model paper has it); -1
    // for none.
    int GetPrintedPaperClass();
    // The printed paper has paper flag 0x400 and borderless class 0 or 3 (both page edges).
    int IsPrintedPaperBorderlessEither();
    // Duplex kinds 1-3 (other kinds are always allowed) and square papers.
    int PaperAllowsDuplexKind(std::uint16_t paper, int kind);
    int UserPaperAllowsDuplexKind(std::uint16_t user, int kind);
    int MediaAllowsDuplexKind(std::uint16_t media, int kind);

    // Choices of the property sheets' borderless group and paper list ----------------------------
    // The enlargement method of borderless printing is wRollOption: 0 "Auto Expand" (the page is
    // enlarged over the paper's edges by the expansion amount wTrimMode), 1 "Retain Size" (the
    // paper's trim rectangle, no expansion amount: IsSourceFlag400000Mode1, IsRollTrimAvailable).
    // The setter takes 0 or 1 (other values change nothing); a change re-validates page layout
    // and scale.
    int GetEnlargementMethod() const { return GetRollOption(); }
    void SetEnlargementMethod(int method);
    // The feed mode of roll paper (0 to 3; 3 for a paper cut to single sheets, 2 for the other
    // cut kinds), kept in wFeedMode, which DEVMODEs written before it existed hold as 0. The
    // setter takes 0 to 3 (other values change nothing); a change re-validates page layout and
    // scale. A stored value above 3 reads as 0 and is cleared when a DEVMODE is brought into
    // range (NormalizeDevModeValues).
    int GetFeedMode() const;
    void SetFeedMode(int mode);
    // Two-sided printing is chosen (dmDuplex 2 or 3).
    int IsDuplexSelected() const { return IsDuplexOn(); }
    // The model prints two-sided (duplex kind 2 or 3) and its duplex unit is built in (driver
    // registry item 265 holds 3).
    int IsDuplexStateFixed();
    // Two-sided printing is chosen on a built-in duplex unit, so nothing may switch it off (the
    // borderless box, which would print one-sided, is disabled).
    int IsDuplexLocked();
    int SourceAllowsDuplexKind(std::uint16_t source, int kind);
    int IsSquarePaper(int code);
    int HasDuplexFeature();
    // The optional duplex unit of item 265 (kind 0: any duplex kind): 1 when the printer has the
    // unit and the current paper source and paper allow a duplex kind.
    int IsDuplexUnitUsable(int kind);
    // The optional duplex unit kept in item 265: 0 without a duplex feature; with the model's
    // device-id test (capability E 0x80000) 1 unless the device id reports the unit absent; else
    // item 265 (written from capability E 32 when missing) is 1, or bForce is 1.
    int CheckOption265(int bForce);
