// Which balloon text a control of a page or dialog shows: a string id by the dialog's template
// and the control (some chosen by a setting), or for the eight ink controls 2131-2138 a text of
// the ink's description and its name. Plain C++; the settings' answers come in BalloonContext.
#pragma once

#include <cstdint>
#include <string>

namespace kv::driverui {

inline constexpr int kFirstInkControl = 2131, kLastInkControl = 2138;
inline constexpr std::size_t kInkBalloonChars = 80;  // the composed text, terminator included

// The settings' answers that some texts depend on.
struct BalloonContext {
    bool colourWindowShown = false;   // 900/2114: the colour-correction window is shown
    bool rollSource = false;          // the current paper source has capability 0x4000
    int layoutMode = 0;               // CData::GetLayoutMode (template 5850)
    bool capability100000 = false;    // CCfgDat::HasCapability2(0x100000) (template 6050)
    int modelCount6400 = 0;           // the model data's count for controls 6480-6484
};

// The string id of a control's text, 0 for a template or control not listed.
int GetBalloonTextId(int templateId, int controlId, const BalloonContext& context);
// Ink code 1-15: kind code + 1; any other code: kind 0.
int InkCodeToKind(int code);
// The ink key of a kind ("BK", "CY", ...), "" for none.
std::string GetInkKey(int kind);
// The string id of a kind's description, 0 for none (kind 8 and unknown kinds).
int InkDescriptionId(int kind);
// "<description> <name>" within 80 characters (cut, with the debug hook, when longer); a name
// under 2 characters counts as none; a missing part leaves the other alone.
std::wstring ComposeInkBalloonText(const std::wstring& description, const std::wstring& name);

}  // namespace kv::driverui
