// What the three adjustment panes share: their frame, and Enter on a focused push button taken
// as a click of that button (it never reaches the frame's default button).
#pragma once

#include "station/maintenance/ZULBaseDlg.h"

namespace ZULGray {

class CColorAdjust;
class CGrayAdjustBaseDlg;

class CGrayPaneDlg : public CZULBaseDlg {
public:
    CGrayPaneDlg(UINT templateId, CGrayAdjustBaseDlg* base) : CZULBaseDlg(templateId), m_pBase(base) {}
    BOOL PreTranslateMessage(MSG* msg) override;

protected:
    CColorAdjust* Model() const;
    // The text of item 0 of a shift list ("0" or "-"), keeping the selection.
    static void SetItem0Text(CComboBox& list, const CString& text);
    CGrayAdjustBaseDlg* m_pBase;
};

}  // namespace ZULGray
