// CData's paper-source members: the source, media and printed-paper queries, the queries by bin
// id and the paper-source chain.
// Included once, inside the public part of class CData (CData.h); not a header of its own.

    // Source, media and printed-paper queries (CDataSourceQueries.cpp) ---------------------------
    // The source of dmDefaultSource is a roll and the user paper (flag 0x20000) / the media record
    // (flag 0x80000) is a roll paper.
    int IsRollUserPaper(std::uint16_t user);
    int IsRollMedia(std::uint16_t record);
    std::uint16_t FindAlternativeForCurrentSource();
    int IsMediaListFlag128(std::uint16_t entry);
    int IsSpecialMediaWithState4();
    int IsMediaModeFlag100();
    int IsSpecialQualityMode();
    // The current paper (wPaperCode when fitting, else the paper of wPaperIndex): a model paper's
    // index with 1, a user-defined paper's with 0, neither 0 with 1.
    int GetCurrentPaperIndex(std::uint16_t* out);
    int IsSpecialFeedPaper();
    // The user-defined size as the size of the custom-size paper (the model data in memory).
    void StoreUserPaperSize();
    int MediaListAllowsSourceIndex(std::uint16_t entry, int sourceIndex);
    int IsDuplexKind3();
    // Kinds 1 and 2: the first media type whose second flag word lacks the kind's bit and has 4 /
    // 8; other kinds the first media type; 0 when none.
    std::uint32_t GetDuplexDefaultMediaId(int kind);
    // The source standing in for source index (0xFFFF the current one) by the model's class
    // exclusions (capability E 64: class 64; E 0x10000: class 0x20000): the first source of the
    // same roll state without the excluded class and with the wanted one; else the index. 0xFFFF
    // for an index outside the table.
    std::uint16_t FindMatchingSourceVariant(int index);
    int IsModeFlag436Bit32() const { return TestBits(Bits::ModeFlags436, 32); }
    void SetModeFlag436Bit32(int on) { SetBits(Bits::ModeFlags436, 32, on); }
    void SetMessageDialogFlagsBit8(int on) { SetBits(Bits::MessageDialogFlags, 8, on); }
    int SaveUserSettings();

    // Paper-source queries by bin id (CDataSources.cpp) -------------------------------------------
    int IsRollSourceId(int id);
    int IsSourceCap4000(int id);
    int IsRollSourceIdEx(int id);
    int IsSheetSource4000(int id);
    int IsRollSource4000(int id);
    int IsSource4000(int id);
    int IsSourceClass1(int id);
    std::uint16_t GetCurrentSourceIndex();
    std::uint16_t GetCurrentSourceIndex2() { return GetCurrentSourceIndex(); }
    int HasManualFeed();
    int HasCompatibleRollSource(std::uint16_t index);
    // The class family: the current source for dmDefaultSource, else the first with the id; 0 none.
    int SourceHasClass16(int id);
    int SourceHasClass4(int id);
    int SourceHasClass2(int id);
    int SourceHasClass1(int id);
    int SourceHasClass64(int id);
    int SourceHasClass8(int id);
    int SourceHasCap4000(int id);
    int SourceHasCap40000(int id);
    int SourceHasCap400000(int id);
    // The current media, source and papers of wPaperCode allow the duplex kind.
    int CurrentAllowsDuplexKind(int kind);
    int IsDuplexKind1Available();
    int IsDuplexKind2Available();

    // The paper-source chain (CDataSourceChain.cpp) ------------------------------------------------
    // dmDefaultSource := binId, then the chain; a bin id no source has selects the default source.
    void SetDefaultSource(int binId, int onChange = 1);
    // wSourceIndex := index when it differs, then the chain; an index past the table: the default.
    void SetSourceIndex(int index, int onChange = 1);
    // The default source of the current media entry (its word 0x28), 0 when that names none.
    std::uint16_t GetDefaultSourceIndex();
    // kind 11 bin id set (previous: the old bin id), 15 index set (previous: the old index).
    void ValidateSourceChange(int kind, int previous, int onChange);
    void ApplySourceCapabilities();
    void ApplySourceOptions(int same);
    void ApplySourceFollowUp(int onChange);
    void CheckSourceLayoutSupport(int onChange);
    void ApplyRollSourceSettings(int onChange);
    int HasSameSourceCapabilities(int source);
    void UpdatePaperStateFlag();
    // The printed paper's default trim mode (its trim word's low four bits minus 1; 0 none).
    int GetPaperDefaultTrimMode();
    void ApplyDefaultTrimMode();
    void ResetModelDefaults();
    // The one-page-per-sheet reset of papers and sources that allow no multi-page layout.
    void ResetLayoutForPaper();
    int IsLayoutResetNeeded();
