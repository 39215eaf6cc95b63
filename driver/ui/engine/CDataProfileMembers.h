// CData's colour-profile members: the profile catalogue of the colour directory, and the ICM
// modes with their profile selection (current settings and favourites).
// Included once, inside the public part of class CData (CData.h); not a header of its own.

    // Colour-profile catalogue (CDataProfiles.cpp) ---------------------------------------------
    struct ProfileEntry {
        char16_t fileName[kProfileTextChars];
        char16_t description[kProfileTextChars];
        char16_t shortName[kProfileNameChars];
        std::uint32_t flags;
        std::uint32_t mediaIds[kProfileMediaIds];
        std::uint32_t dateTime[3];
    };
    // 0 failed (no profile, no memory), 3 built before, else built now: 1 with descriptions, 2 without.
    int EnsureProfileCatalogue(int withDescriptions);
    int GetInputProfileCount(int ensure);
    int GetOutputProfileCount(int ensure);
    int GetInputProfileName(int index, char16_t* buffer, std::size_t capacity, int ensure);
    int GetOutputProfileName(int index, char16_t* buffer, std::size_t capacity, int ensure);
    int GetInputProfileDescription(int index, char16_t* buffer, std::size_t capacity);
    int GetOutputProfileDescription(int index, char16_t* buffer, std::size_t capacity);
    // By file name (no case); 0 with an empty text when the name is not in the list.
    int GetInputProfileDescriptionByName(const Text& name, char16_t* buffer, std::size_t capacity);
    int GetOutputProfileDescriptionByName(const Text& name, char16_t* buffer, std::size_t capacity);
    int TestInputProfileFlags(int index, std::uint32_t mask);
    int TestOutputProfileFlags(int index, std::uint32_t mask);
    int SetInputProfileFlags(int index, std::uint32_t mask, int on, int ensure);
    int SetOutputProfileFlags(int index, std::uint32_t mask, int on, int ensure);
    int IsOutputProfileNameAt(int index, const Text& name);
    int FindInputProfile(const Text& name);   // index, 0 when not found
    int FindOutputProfile(const Text& name);
    int OutputProfileHasCurrentMedia(int index);
    int IsNewestOutputProfile(const Text& name, int requireSelectable);
    int IsSelectableOutputProfile(const Text& name);
    int CheckOutputProfileMediaMark(const Text& name);
    int GetSrgbProfileIndex(int* index);
    int GetAdobeRgbProfileIndex(int* index);
    int GetColorMatchProfileIndex(int* index);
    // A profile file name into the short name the DEVMODE stores, and back, in place.
    int ToStoredProfileName(Text& name);
    int ResolveProfileFileName(Text& name);

    // ICM modes and profile selection (CDataIcm.cpp); sets 1..3, names are file names -----------
    // A select that finds its mode already chosen returns the mode and changes nothing.
    int SelectHostIcm(int withDescriptions);
    int SelectDriverIcmBasic(int withDescriptions);
    int SelectDriverIcmAdvanced(int withDescriptions);
    int GetInputProfile(int set, char16_t* buffer, std::size_t capacity);
    int GetOutputProfile(int set, char16_t* buffer, std::size_t capacity);
    void SetInputProfile(int set, const Text& name);   // set 1 under driver ICM basic: all three
    void SetOutputProfile(int set, const Text& name);
    // Stores an output profile; the media's own profile sets the set's intent to 2 (contrast).
    void ApplyOutputProfile(int set, const Text& name);
    int GetInputProfile1(char16_t* b, std::size_t n) { return GetInputProfile(1, b, n); }
    int GetInputProfile2(char16_t* b, std::size_t n) { return GetInputProfile(2, b, n); }
    int GetInputProfile3(char16_t* b, std::size_t n) { return GetInputProfile(3, b, n); }
    int GetOutputProfile1(char16_t* b, std::size_t n) { return GetOutputProfile(1, b, n); }
    int GetOutputProfile2(char16_t* b, std::size_t n) { return GetOutputProfile(2, b, n); }
    int GetOutputProfile3(char16_t* b, std::size_t n) { return GetOutputProfile(3, b, n); }
    void SetInputProfile1(const Text& name) { SetInputProfile(1, name); }
    void SetInputProfile2(const Text& name) { SetInputProfile(2, name); }
    void SetInputProfile3(const Text& name) { SetInputProfile(3, name); }
    void SetOutputProfile1(const Text& name) { SetOutputProfile(1, name); }
    void SetOutputProfile2(const Text& name) { SetOutputProfile(2, name); }
    void SetOutputProfile3(const Text& name) { SetOutputProfile(3, name); }
    void ApplyOutputProfile1(const Text& name) { ApplyOutputProfile(1, name); }
    void ApplyOutputProfile2(const Text& name) { ApplyOutputProfile(2, name); }
    void ApplyOutputProfile3(const Text& name) { ApplyOutputProfile(3, name); }
    // Favourite forms over favourite index f's stored settings (0 when f names no favourite). The
    // setters store the favourite; the intent-aware one sets only that set's intent to 2.
    int GetFavoriteInputProfile(int f, int set, char16_t* buffer, std::size_t capacity);
    int GetFavoriteOutputProfile(int f, int set, char16_t* buffer, std::size_t capacity);
    int SetFavoriteInputProfile(int f, int set, const Text& name);
    int SetFavoriteOutputProfile(int f, int set, const Text& name);
    int ApplyFavoriteOutputProfile(int f, int set, const Text& name);
    int GetFavoriteInputProfile1(int f, char16_t* b, std::size_t n) { return GetFavoriteInputProfile(f, 1, b, n); }
    int GetFavoriteInputProfile2(int f, char16_t* b, std::size_t n) { return GetFavoriteInputProfile(f, 2, b, n); }
    int GetFavoriteInputProfile3(int f, char16_t* b, std::size_t n) { return GetFavoriteInputProfile(f, 3, b, n); }
    int GetFavoriteOutputProfile1(int f, char16_t* b, std::size_t n) { return GetFavoriteOutputProfile(f, 1, b, n); }
    int GetFavoriteOutputProfile2(int f, char16_t* b, std::size_t n) { return GetFavoriteOutputProfile(f, 2, b, n); }
    int GetFavoriteOutputProfile3(int f, char16_t* b, std::size_t n) { return GetFavoriteOutputProfile(f, 3, b, n); }
    int SetFavoriteInputProfile1(int f, const Text& name) { return SetFavoriteInputProfile(f, 1, name); }
    int SetFavoriteInputProfile2(int f, const Text& name) { return SetFavoriteInputProfile(f, 2, name); }
    int SetFavoriteInputProfile3(int f, const Text& name) { return SetFavoriteInputProfile(f, 3, name); }
    int SetFavoriteOutputProfile1(int f, const Text& name) { return SetFavoriteOutputProfile(f, 1, name); }
    int SetFavoriteOutputProfile2(int f, const Text& name) { return SetFavoriteOutputProfile(f, 2, name); }
    int SetFavoriteOutputProfile3(int f, const Text& name) { return SetFavoriteOutputProfile(f, 3, name); }
    int ApplyFavoriteOutputProfile1(int f, const Text& name) { return ApplyFavoriteOutputProfile(f, 1, name); }
    int ApplyFavoriteOutputProfile2(int f, const Text& name) { return ApplyFavoriteOutputProfile(f, 2, name); }
    int ApplyFavoriteOutputProfile3(int f, const Text& name) { return ApplyFavoriteOutputProfile(f, 3, name); }
    // AreProfilesInvalid on favourite f's settings; 0 when it has no ICM mode or is no favourite.
    int AreFavoriteProfilesInvalid(int f);
    int GetDefaultInputProfile(char16_t* buffer, std::size_t capacity);
    int GetReasonableOutputProfileName(char16_t* buffer, std::size_t capacity);
    int IsReasonableOutputProfile(const Text& name);
    void GetEffectiveInputProfile(char16_t* buffer, std::size_t capacity);
    int GetEffectiveOutputProfile(char16_t* buffer, std::size_t capacity);
    std::uint32_t GetIntent1OrDefault() const;
    void RepairInputProfiles();
    void ApplyReasonableOutputProfiles(int withDescriptions);
    int NeedsOutputProfile(std::uint32_t setBit, int withDescriptions);
    int IsInputProfileSelectable(const Text& name, int any);
    int IsOutputProfileSelectable(const Text& name, int any, int follow);
    int AreProfilesInvalid();
    int HasPlainOutputProfile();
    // The output profile file (colour directory path) for a media. buffer null: *pSize := the
    // path's ANSI length + 1. Else the path when that length is below *pSize.
    int GetOutputProfileForMedia(std::uint32_t mediaId, char16_t* buffer, std::uint32_t* pSize);
    // The 'LUTI' value of the first enabled set's output profile that has one; 99 none.
    int CheckProfileLutiTags();
    // The output profile file name for the current media (ZULProfiles "<id>_<a>_<b>_Output",
    // else "StandardICCProfile"; a custom media asks the custom-media store); empty when none.
    void GetReasonableOutputProfile(char16_t* buffer, std::size_t capacity);
    // The same for an explicit media and media-table record, as a colour-directory path; *pOwn 1
    // when the media has an entry of its own, 0 for the standard profile.
    void GetReasonableOutputProfileforYOT(int* pOwn, char16_t* buffer, std::size_t capacity, std::uint32_t mediaId,
                                          std::uint16_t record);
