// CData's paper members: the paper and paper-source selection, the paper chains, the upkeep of
// user-defined papers and the printed paper's margins and page geometry.
// Included once, inside the public part of class CData (CData.h); not a header of its own.

    // Paper and paper-source selection (CDataPaper.cpp) ----------------------------------------
    std::uint16_t UserPaperCount();
    int FindPaperForMode(int kind, int code, std::uint16_t* index, int source);
    int FindUserPaperForMode(int kind, int code, std::uint16_t* index, int source);
    int FindPaperForCurrentSource(int kind, int code, std::uint16_t* index) { return FindPaperForMode(kind, code, index, GetSourceIndex()); }
    int FindUserPaperForCurrentSource(int kind, int code, std::uint16_t* index) { return FindUserPaperForMode(kind, code, index, GetSourceIndex()); }
    int IsUserPaperSelected() { return GetPaperIndex() >= PaperCount(); }
    std::uint16_t GetUserPaperIndex() { return IsUserPaperSelected() ? static_cast<std::uint16_t>(GetPaperIndex() - PaperCount()) : 0; }
    std::int16_t GetPaperCodeByIndex(int i);
    std::uint16_t FindPaperIndexByCode(int code);
    std::uint16_t FindCurrentPaper(int* kind);
    std::uint32_t GetSourceSelectionBit(int source);
    std::uint32_t GetSourceSelectionBitById(int id) { const int i = FindSourceById(id); return GetSourceSelectionBit(i < 0 ? 0 : i); }
    std::uint32_t GetCurrentSourceMask() const { return GetSourceIndex() >= 0 && GetSourceIndex() < 16 ? 1u << (2 * GetSourceIndex()) : 0; }
    int IsPaperAvailable(std::uint16_t i, std::uint32_t mask) { return IsPaperUsable(i, mask); }
    int IsPaperCode(int code, std::uint16_t i);
    int IsPaperForRegion(std::uint16_t i, int regions);
    int GetPaperGroupFlags(int code);
    int CheckSourceFlag800();
    int IsRollTrimAvailable();
    int IsSourceFlag400000Mode1();
    int HasSourceWithoutFlag800000();
    int CheckSourceFlag800000();
    void ApplyForeignPaperSize(const DriverDevMode& other);
    void SetUserPaperUnit(int unit);
    void ConvertUserPaperUnit(int unit);
    // The model's user-defined width list ("UserDefineWidth" of "ZULPaperInfo"), kept widths in
    // 0.1 mm within the limits; 1 when the list was read to its end.
    int ChooseUserDefinedWidth(int nDefault, std::int32_t* width);
    int GetPaperExtent(int code, std::int32_t extent[2]);
    // Width and length limits of user-defined papers on the current source, 0.1 mm.
    int GetUserPaperLimits(std::int32_t minimum[2], std::int32_t maximum[2]);
    // wMediaModeId := word 0x1E of the current media record when a record of dwMediaId has that
    // mode code (the synchronised state then shows hidden records), then the media re-validation; 1
    // when found.
    int SyncMediaModeFromTable();
    // Codes of the model papers, then the user-defined papers, available on the current source.
    std::uint32_t GetPaperCodesForSource(std::uint32_t* pCodes);

    // Paper chains (CDataPaperChain.cpp) ----------------------------------------------------------
    // kind 12 document paper code set, 13 paper index set, 14 output paper code set.
    void ValidatePaperChange(int kind);
    void SetPaperSize(std::int16_t code);
    void SetPaperCode(std::uint16_t code);
    void FindPaperIndexForSize();
    void UpdatePaperDimensions();
    // The public extent of a model paper of fixed size as UpdatePaperDimensions writes it for the
    // settings as they are; which extent fields dmFields names stays as it was.
    void SettlePublicPaperExtent();
    void UpdateOutputPaper();
    void SelectPaperForSource(std::uint32_t mask);
    void CheckPaperAvailable();
    // which 2: the output paper, else the document paper; 0.1 mm. 1.
    int GetPaperSizeInTenthMm(std::int32_t size[2], int which);
    std::uint32_t GetCurrentPaperCode();        // class of the document paper
    std::uint32_t GetCurrentPaperAttribute();   // class of the output paper, 0 none
    void CheckPaperFeatures();
    void ApplyOutputPaperCapabilities();
    // 2 fit to the output paper, 8 scale to a percentage, anything else neither.
    void SetPaperFlags(int mode);
    // The paper bit of a source for re-selecting the paper: 2s with capability 0x2000, else 2s + 1.
    std::uint32_t GetSourcePaperMask(int source);

    // User-defined paper upkeep and the merge's paper checks (CDataUserPaper.cpp) -------------------
    // The size range of the source whose bin id is dmDefaultSource, unit 1 (0.1 mm) or 2 (0.01
    // inch); 0 when no source has the id.
    int GetUserPaperLimitsForUnit(std::int32_t minimum[2], std::int32_t maximum[2], int unit);
    // A user-defined paper outside the source's size range gets its defaults.
    void CheckUserPaperLimit();
    // The region's paper for the source and its size as the user-defined size, in the unit of the
    // measurement system ("0" metric, "1" U.S.; any other value changes nothing).
    void ResetUserPaperDefaults();
    // Makes the paper a DEVMODE view names fit the current source (printed, else document paper).
    void MatchPaperToSource(const DriverDevMode& view);
    void ApplyPaperCapabilityResets(int code);

    // Printed-paper margins and page geometry (CDataMargins.cpp); margins m0..m3 in 1/360 inch --
    // The margin entry of the printed paper (kind 2, else the custom-size paper, else the last
    // model paper) for a trim mode (-1: the paper's first margin entry); 0 when it has none.
    int GetMarginsForTrimMode(std::int32_t margins[4], int trim);
    int GetMarginsForTrimModeInPixels(std::int32_t margins[4], int trim);
    // For wTrimMode on a roll source of a model with capability B 0x8000, else for trim mode 0.
    int GetCurrentMarginEntry(std::int32_t margins[4]);
    // The margin entry of wPaperCode (model paper kind 2, else user-defined paper kind 2).
    int GetPaperMargins(std::int32_t margins[4]);
    // Horizontal and vertical margin offsets of the layout word, device pixels.
    int GetLayoutMarginOffsets(std::int32_t pair[2]);
    // The feed adjustment of the layout word, page pixels (0, 0 with capability D 512).
    int GetFeedAdjustment(std::int32_t pair[2]);
    // The printable origin, device pixels: rcArea856 off a roll, computed on a roll.
    int GetPrintableOrigin(std::int32_t origin[2]);
    int ComputeRollPrintableOrigin(std::int32_t origin[2]);
    // Bit 512 of dwStateFlags460: the printable paper is longer than wide, the roll state bit 4 of
    // dwStateFlags468 is set and nLength (0.1 mm) reaches the printable length.
    void UpdateRollFlag512(std::int32_t nLength);
    // The printed paper (kind 0, model paper first) has a flag bit of the mask.
    int TestPrintedPaperFlags(std::uint32_t mask);
    // Largest (bMax) or smallest user-paper size of the source of dmDefaultSource, 0.1 mm; a paper
    // outside both lists gives the largest. 1.
    int GetSourceSizeLimits(int bMax, std::int32_t size[2]);
    // The media-mode record serving colour setting 1 / 0 / 2 of record i (0 when none).
    std::uint16_t GetMediaIndexForColor1(std::uint16_t i) { return MediaIndexForColorOf(i, 1); }
    std::uint16_t GetMediaIndexForColor0(std::uint16_t i) { return MediaIndexForColorOf(i, 0); }
    std::uint16_t GetMediaIndexForColor2(std::uint16_t i) { return MediaIndexForColorOf(i, 2); }
    // nCode when a mode entry of group kind 0 / 4 of dwMediaId has it as its media mode code, else
    // the first such entry's code (nCode when there is none).
    int ValidateModeValueGroup0(int code) { return ValidateModeValueGroup(0, code); }
    int ValidateModeValueGroup4(int code) { return ValidateModeValueGroup(4, code); }
    std::uint16_t GetMediaTypeStringIdOfMedia(std::uint16_t record);
    std::uint16_t GetCurrentMediaTypeStringId();
    std::uint16_t GetCurrentMediaWord4();
    // A mode entry below the mode-entry count is copied in, a higher index applies favourite
    // index - count.
    int ApplyModeEntryOrFavorite(int index);
    void SetIcmIntent2(std::uint32_t n) { SetProfileParam(2, n); }
    void SetIcmIntent3(std::uint32_t n) { SetProfileParam(3, n); }
    // With bit 0x800000 of *pFlags: dmICMMethod := 2 when the other settings use colour management
    // 1 with ICM mode 1, else 3.
    void SetIcmMethodFromOther(const CData& other, const std::uint32_t* pFlags);
    // The same from another DEVMODE's colour-management and ICM modes (the import's view).
    void SetIcmMethodFromDevMode(const DriverDevMode& other, const std::uint32_t* pFlags);
    // Step 13 of the merge of a caller's DEVMODE: its duplex, binding edge and margin.
    void MergeDuplex(const DriverDevMode& p, bool apiMerge);
