// The printer-information dialog (template 6750): the printer's power-off and sleep timers, each
// a group with the choices of the driver-information file, the value stored in the driver's
// registry item and a Set button that sends the chosen value to the printer as a raw job; the
// duplex-unit group; the printer-ID group; the groups a model lacks removed and the dialog
// shrunk by their height. Windows builds only.
#pragma once

#ifdef _WIN32
#include "driver/ui/sheets/ComDlg.h"
#include "driver/ui/sheets/PrinterInfoValues.h"
#include "driver/ui/modeldata/CBidi.h"

#include <array>
#include <memory>
#include <vector>

namespace kv::driverui {

// One timer group (kind 0 power off, 1 sleep).
class CTimerSettingUI {
public:
    CTimerSettingUI(HWND dialog, CSheetState* state, int kind) : m_hDialog(dialog), m_pState(state), m_kind(TimerKindOf(kind)) {}
    virtual ~CTimerSettingUI() = default;
    // Reads the default and the choices, places the stored value, fills the list and the label;
    // false when the group has nothing to offer (it is then hidden).
    bool Init();
    void OnCommand(WORD id, WORD code);
    const TimerKind& Kind() const { return m_kind; }
    std::int32_t Value() const { return m_value; }
    std::int32_t PrinterValue() const { return m_printerValue; }
    const std::vector<TimerChoice>& Choices() const { return m_choices; }
    // Asks the printer for its value when it is unknown (timer 5, and after Set): only over a
    // reply whose connection takes remote commands (channel 4), through the installed status
    // module. With a value the label shows its choice text, the list selects it and the registry
    // item keeps it; without, the label shows the text for an unknown value.
    void AskPrinter();

private:
    void ShowLabel(int textId);
    void SendValue();
    void StoreValue(std::int32_t value);
    HWND m_hDialog;
    CSheetState* m_pState;
    TimerKind m_kind;
    std::wstring m_labelFormat;  // the label's own text: a format with one string placeholder
    std::int32_t m_default = 0;
    std::vector<TimerChoice> m_choices;
    std::int32_t m_value = 0;
    std::int32_t m_printerValue = -1;  // -1: unknown
};

class CPowerOffSettingUI : public CTimerSettingUI {
public:
    CPowerOffSettingUI(HWND dialog, CSheetState* state) : CTimerSettingUI(dialog, state, 0) {}
};
class CSleepTimerSettingUI : public CTimerSettingUI {
public:
    CSleepTimerSettingUI(HWND dialog, CSheetState* state) : CTimerSettingUI(dialog, state, 1) {}
};

// The duplex-unit group: fixed (checked, disabled) when the unit is built in.
class CPrinterInfDuplexUI {
public:
    CPrinterInfDuplexUI(HWND dialog, CSheetState* state);
    // Shows the box: a fixed unit stays checked and disabled; a reply that tells the unit's state
    // checks the box by it, stores it and disables the box; otherwise the box is enabled with its
    // checked state. Focus on a box being disabled moves to the next tab stop.
    void Refresh(const modeldata::CBidi* status);
    void OnClick();
    // Stores the box; without the unit, duplex printing through it is switched off. True when the
    // unit's state or the settings changed.
    bool Store();
    bool Fixed() const { return m_fixed; }
    bool Checked() const { return m_checked; }

private:
    HWND m_hDialog;
    CSheetState* m_pState;
    bool m_fixed = false;
    bool m_checked = false;
};

// The printer-ID group (shown only for a model with flag 2 of its second flag word): the ID kept
// in the driver's registry item 147 shown in the 3-character edit, the state 0 to 3 from the
// status reader's mode (3 once the setting sheet was printed) choosing which controls work, the
// setting sheet printed as a raw job, and the typed ID checked and stored on OK.
class CPrinterIDSettingUI {
public:
    // Makes the printer's registry key (both views) and limits the edit to 3 characters.
    CPrinterIDSettingUI(HWND dialog, CSheetState* state);
    // Shows the ID of the status reply read into `status` (its printer-ID field), else the stored
    // one, and sets the state from the status reader's mode (-1 without a status object).
    void Refresh(modeldata::CBidi* status);
    // Prints the setting sheet to the printer of the settings; once every step of the raw job
    // succeeded the ID can be typed. False when the job could not be printed (the state stays).
    bool PrintSettingSheet();
    // The ID text is valid; otherwise the range message is shown.
    bool CheckText();
    // Stores the record (1, the ID, six zeros); false when the text is invalid.
    bool Store();
    int State() const { return m_state; }

private:
    std::wstring IdText() const;
    HWND m_hDialog;
    CSheetState* m_pState;
    int m_state = 0;
};

class CPrinterInfoUI2 : public CComDlg {
public:
    static constexpr int kTemplate = 6750;
    static constexpr int kPowerOffGroup = 6751, kSleepGroup = 6766, kDuplexGroup = 6755, kDuplexBox = 6756;
    static constexpr int kPrinterIdGroup = 6757, kPrinterIdEdit = 6759, kSettingSheet = 6760, kPrinterIdState = 6762;
    static constexpr int kSpareGroup = 6770;
    static constexpr int kOk = 6763, kCancel = 6764, kHelp = 6765;
    static constexpr UINT_PTR kReaderTimer = 3;  // the status reader's wait
    static constexpr UINT_PTR kPrinterValueTimer = 5;  // the timers' values asked of the printer
    static constexpr UINT kPrinterValueWaitMs = 100;
    CPrinterInfoUI2() : CComDlg(kTemplate) {}
    ~CPrinterInfoUI2() override;
    void OnInitHook() override;
    void OnCommand(WORD id, WORD code);
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result);

    CTimerSettingUI* Timer(int kind) const { return m_timers[kind == 1 ? 1 : 0].get(); }
    CPrinterInfDuplexUI* Duplex() const { return m_duplex.get(); }
    CPrinterIDSettingUI* PrinterId() const { return m_printerId.get(); }

private:
    void Layout(const std::vector<int>& hiddenGroups);
    // Starts the status reader; when a reply is still to come, timer 3 waits for it.
    void StartStatusReader();
    void OnReaderTimer();
    // Reads the printer's status and refreshes the duplex and printer-ID groups from it.
    void RefreshFromStatus();
    std::array<std::unique_ptr<CTimerSettingUI>, 2> m_timers;
    std::uint64_t m_readerWaitStart = 0;
    std::uint32_t m_readerWaitMs = 0;
    std::unique_ptr<CPrinterInfDuplexUI> m_duplex;
    std::unique_ptr<CPrinterIDSettingUI> m_printerId;
};

INT_PTR CALLBACK PrinterInfoDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace kv::driverui
#endif
