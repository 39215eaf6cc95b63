// The ICM part of the colour-correction dialog (`CIcmStep2UI`): the ICM mode (host, driver basic,
// driver advanced) and, for driver matching, the input profile, rendering intent and printer
// profile of images and, in the advanced form, of graphics and text; "Show all profiles" and the
// recommended printer profile's description. Every choice goes into the live settings. Windows
// only.
#pragma once

#ifdef _WIN32
#include <windows.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace kv::driverui {

class CData;
class CQYRes;
class CSheetState;

class CIcmStep2UI {
public:
    static constexpr int kRadio = 5064, kModeLabel = 5130, kMode = 5131, kShowAll = 5141;
    static constexpr int kDescriptionLabel = 5139, kDescription = 5140, kSeparator = 5150, kAdvancedGroup = 5142;
    // ICM flags of the settings.
    static constexpr std::uint32_t kFlagShowAll = 4;

    // One item: image (set 1), graphics (set 2), text (set 3).
    struct Item {
        int check, inputLabel, input, intentLabel, intent, outputLabel, output;
        std::uint32_t onFlag, standardFlag;
        int set;
        int bit;  // first of its three refresh-state bits
    };
    static const std::array<Item, 3>& Items();

    CIcmStep2UI(HWND dialog, CSheetState* state);
    // A command routed to the group; true when it changed the settings.
    bool Command(int id, int code);
    void Refresh();
    std::uint32_t RefreshState() const { return m_state; }

private:
    CData& Data();
    int FillInputList(const Item& item);
    int FillOutputList(const Item& item);
    void FillIntentList(const Item& item, int preset);
    void RefreshItem(const Item& item, bool active);
    bool OnEnable(const Item& item);
    bool OnInput(const Item& item);
    bool OnIntent(const Item& item);
    bool OnOutput(const Item& item);
    std::u16string InputOf(const Item& item);
    std::u16string OutputOf(const Item& item);
    int IntentOf(const Item& item);
    void SetIntent(const Item& item, int intent);
    std::wstring UiText(int id);

    HWND m_hWnd;
    CSheetState* m_pState;
    std::uint32_t m_state = 0;
};

}  // namespace kv::driverui
#endif
