// CData's media and colour members: gamma and colour context, media, colour mode and quality
// resolution, the setting items and their repair chains, the colour defaults, the mode-entry
// searches and the favourites with their selection checks.
// Included once, inside the public part of class CData (CData.h); not a header of its own.

    // Gamma and colour context (CDataGamma.cpp); source 0 the current settings, 1 a favourite.
    struct GammaChoiceState {
        std::uint32_t value;
        std::uint32_t enabled;
    };
    int GetColorContext(std::uint16_t* mediaIndex, int* colorSetting, int* colorManagement, int* colorMode, int* fixed,
                        int source, int favorite);
    std::uint16_t GetDefaultGamma(int* fixed, int source, int favorite);
    int GetGammaChoices(std::uint32_t* count, const std::uint16_t** values, int* isFiveList, int source, int favorite);
    int GetGammaChoiceStates(std::uint32_t* count, GammaChoiceState* states);
    std::uint16_t GetGamma(int keepStored, int source, int favorite);
    int IsGammaModeAvailable(int source, int favorite);
    // The current gamma := the default of the current settings when the offered list holds it.
    void SelectDefaultGamma();

    // Media, colour mode and quality resolution (CDataMedia.cpp) -------------------------------
    // Arguments of -1 keep the current value. With pRecordOut null the result is written into the
    // settings; else nothing is written and the chosen media-table record is returned through it.
    int ResolveMediaQuality(std::int32_t mediaId, int level, int qualityId, int colorMode, int qualityMode,
                            int modeValue, std::uint16_t* pRecordOut);
    int SelectMedia(std::int32_t mediaId, int colorMode);
    int SelectMediaQuality(int qualityId);
    int GetMediaQualityList(int qualityId);
    int IsQualityAvailable(int qualityId);
    int GetQualityLevelFlags(std::uint32_t mediaId, int colorMode);
    // The distinct quality ids of the media's visible records allowing the colour mode, in table
    // order; pOut (when not null) must hold as many entries as the media table has records.
    int GetQualityListForMedia(std::uint32_t mediaId, int colorMode, std::uint32_t* pOut);
    int ValidateMediaQuality();
    std::uint16_t FindMediaListIndex(std::uint32_t mediaId);
    std::uint16_t GetMediaListIndexOfRecord(std::uint16_t i);
    void SelectMediaRecord(std::uint16_t i);
    // Media-table records and media-list entries.
    std::uint16_t MediaRecordCount();
    std::uint16_t AllMediaCount();                              // model and custom media
    int IsMediaRecordVisible(std::uint16_t i);
    int MediaRecordAllowsColor(std::uint16_t i, int colorMode);
    int GetMediaRecordQualityId(std::uint16_t i, int colorMode);
    int GetMediaRecordLevel(std::uint16_t i);
    int GetMediaRecordKind(std::uint16_t i, int colorMode);
    int GetMediaRecordModeId(std::uint16_t i);
    int GetMediaRecordModeValue(std::uint16_t i);
    std::uint32_t GetMediaRecordMediaId(std::uint16_t i);
    std::uint32_t BaseMediaIdOf(std::uint32_t mediaId);
    int GetMediaDefaultQuality(std::uint32_t mediaId, int colorMode);
    // 1 when the media cannot print the colour mode (way 1: no mode entry of that media and colour).
    int IsColorUnavailableForMedia(std::uint32_t mediaId, int colorMode, int way);
    int MediaAllowsSource(std::uint16_t record, int sourceId);
    int MediaAllowsSourceIndex(std::uint16_t record, int sourceIndex);
    int ModeEntryCount();
    // dmICMMethod: a request for 3 stores 1 while bit 0x4000 of dwStateFlags456 is set.
    void SetIcmMethod(std::uint32_t v) override {
        CDevMode::SetIcmMethod(v == 3 && TestBits(Bits::State456, 0x4000) ? 1u : v);
    }
    void SetIcmOverride(int on);

    // Setting items and their repair chains (CDataSettingItems.cpp) ----------------------------
    void SetSettingItem(std::uint16_t id, std::int16_t value);
    void SetQualityMode(std::uint16_t v);
    void SetColor(int v);
    // Replaces the print-mode block keeping the media option bytes the model marks, then the
    // media-index check.
    void SetPrintModeBlock(const void* block);
    void ClearModeFlags368() { Priv().wModeFlags368 = 0; }
    // Copies a 128-byte block over the print-mode block, keeping the media option bytes whose
    // keep bit is set in model capability word C.
    void CopyPrintModeKeepingOptions(const void* block);
    void CheckMediaIndex();
    // Media, colour and quality items.
    void ChangeColorOrMedia(int kind, std::int16_t v);
    void SelectModeEntryByLevel(int v, int kind);
    void SelectModeEntryGroup2(int v, int kind);
    void SelectModeEntryGroup3(int v, int kind);
    void SelectModeEntryForColorMedia(int c, int m);
    void RestorePreviousColor();
    void ChangeColorForMediaRecord(int kind, int v);
    int SelectMediaForColor(int v);
    void ChangeMediaKeepingOptions(int kind, int v);
    void SetColorFromMediaEntry(int m);
    int FindMediaRecordForOptions(std::uint32_t mask, std::uint32_t wanted, int media, int definition, int modeValue,
                                  std::uint16_t defaultRecord);
    // The thirteen option words of the colour sub-block of the record serving the current colour.
    struct MediaColorOptions {
        std::uint16_t word[13];
    };
    int GetMediaColorOptions(MediaColorOptions* out);
    void RecalcDependentSettings() { RevalidateMediaSettings(1); }
    void RevalidateMediaSettings(int kind);
    void ApplyRecordOptionFlags();
    void ApplyQualityFlagRules(int kind);
    void ApplyQualityFlag4Rule(int setUp);
    void ApplyMediaQualityFlags();
    void ApplyQualityFlag8();
    void ApplyQualityFlag8FromOptions(const MediaColorOptions& o);
    void ApplyColorSubMode(const MediaColorOptions& o);
    void CheckColorManagementForMedia(const MediaColorOptions& o);
    void RefreshColorSubMode();
    void SetMediaOption14(int v);
    void SetMediaOption15(int v);
    void SetMediaOption16(int v);
    void SetMediaOption17(int v);
    void SyncIcmMethodAndMediaType();
    // The group of a mode entry (1, 2, 3; 0 outside the first three groups) and the media-list
    // index of the record it prints with.
    int GetModeEntryGroup(std::uint16_t e);
    std::uint16_t GetModeEntryMediaTypeIndex(std::uint16_t e);
    std::uint16_t GetMediaIndexForColor(int colorMode);      // record serving the colour, current media
    int GetModeEntryRecordQuality(std::uint16_t e);

    // Colour defaults and resolution (CDataColor.cpp) ------------------------------------------
    std::uint16_t GetDefaultColorMode();
    void ApplyDefaultColorMode();
    void ApplyModeEntryColorDefaults();
    void ReapplyDefaultColorManagementMode();
    void SetColorManagementMode(int mode);
    void SelectIcmMode();
    void vValidate_ColCtrlICM();
    void SetDefaultColCtrlICMForStep2();
    void ClearIcmMode() { SetIcmMode(0); SetIcmMethod(3); }
    int IsColorModeAutomaticGroup() const { const int m = GetColorControlMode(); return m == 4 || m == 5 || m == 7; }
    void UpdateResolution();
    void UpdatePageLayout();
    int FixScaleForFit() { return 0; }
    int GetMediaResolution(std::uint32_t* x, std::uint32_t* y);

    // Mode-entry searches (CDataModeEntries.cpp) --------------------------------------------------
    int IsModeEntryHidden(std::uint16_t e);
    std::uint16_t FindFirstModeEntry80();       // 0 when none
    int ModeEntryAllowsSource(std::uint16_t e, int sourceId);
    int SourceAllowsModeEntry(int sourceId, std::uint16_t e) { return ModeEntryAllowsSource(e, sourceId); }
    int UserPaperAllowsSource(std::uint16_t u, int sourceId);
    // The first entry of the first two groups with that mode word for the current media type and
    // colour; -1 none. FindModeEntryForSettings uses wModeWord328.
    int FindModeEntryForValue(int word);
    int FindModeEntryForSettings() { return FindModeEntryForValue(GetModeWord328()); }
    // 0 when the settings' entry allows the source; else 2 for bins 256 and 257, 4 for 259, 0.
    int CheckModeSource(int sourceId);
    // Visible entries after and before an entry within the current media and colour.
    void CountModeNeighbours(int* up, int* down, int index);
    // A visible entry the source allows within the kind's window (15: the neighbours), upward from
    // the entry first; 1 and *index when found.
    int FindNearbyModeEntry(int kind, std::uint16_t* index, int sourceId);
    void ApplyModeEntry(std::uint16_t e) { CopyModeEntry(e); }
    // wOption326 (low 15 bits) 15: the entry's code.
    void ApplyModeEntryOption(std::uint16_t e);
    // From the entry of wOption326's kind (2: of the settings, only for favourite states 0, 1, 4)
    // to the nearby entry the source allows; 1 when one was applied.
    int SelectNearbyModeEntry(int sourceId);
    int SelectNearbyModeEntry2(int sourceId);

    // Favourites and selection checks (CDataFavorites.cpp) -----------------------------------------
    // The favourite with that id, -1 none.
    int FindFavoriteById(std::uint32_t id);
    // The name of the favourite dwFavoriteId names; 0 when there is none.
    int GetCurrentFavoriteName(char16_t* name, std::size_t chars);
    // A favourite's settings that no longer match the current ones mark them changed (state 5).
    void CheckCurrentFavorite();
    // Takes the settings of a 2064-byte favourite record (its DEVMODE at 0, id at 0x808, quality
    // mode at 0x80C), keeping the state bits no favourite changes; 0 when its DEVMODE is not this
    // driver's (nothing changes).
    int ApplyFavoriteRecord(const std::uint8_t* record);
    // Applies favourite `index` of the favourites file; 0 for an index outside the list.
    int ApplyFavorite(int index);
    // The mode entry of the group of `kind` (0, 1, 4, 6) equal to the print-mode block.
    int FindModeEntryOfKind(int kind, std::uint16_t* index);
    // Result bits of failed checks: 1 mode entry, 2 favourite, 4 model paper, 8 user paper,
    // 0x10 media type, 0x20 media, 0x40 printed paper, 0x80 document paper. Records of 8 and
    // 11 16-bit fields.
    std::uint32_t CheckSelectionByIndex(const std::uint16_t* selection);
    std::uint32_t CheckSelection(const std::uint16_t* selection);
    // Deletes user-defined paper `code`, turning the favourites that use it into custom-size (or,
    // on a roll, model-paper) favourites and renumbering the others; 1 when the paper existed.
    int DeleteUserPaper(int code);
    void RepairFavoritesForDeletedPaper(int code);
    // Brings the favourites that use user-defined paper `code` to its changed size and sources.
    void SyncUserPaperSelection(int code);
