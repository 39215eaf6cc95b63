// The trouble-shooting step dialog (template 103): walks the user through the pages of a step
// resource of the UI resource module, each a text (control 231) and a still or animated picture
// (control 230), with Back (232), Next (233), the extra button (234) and Close as each page's
// flags ask. Modal on the framework; ends with IDOK in every case.
#pragma once

#include "driver/statusmonitor/acquisition/StatusPicture.h"
#include "driver/statusmonitor/interface/StepResource.h"
#include "driver/statusmonitor/window/framework/StmDialog.h"

#include <windows.h>

#include <cstdint>
#include <vector>

constexpr int kTroubleShootTemplate = 103;

class CTroubleShootStepDlg : public CStmDialog {
public:
    CTroubleShootStepDlg() { m_nTemplateId = kTroubleShootTemplate; }
    ~CTroubleShootStepDlg() override = default;

    using CStmDialog::DoModal;
    // Keeps the step resource (found in the resource module) and runs the dialog.
    virtual INT_PTR DoModal(HRSRC stepResource);
    virtual void OnOK();
    virtual BOOL OnInitDialog();
    INT_PTR DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;
    void BindControls(HWND hwnd, WPARAM wParam, LPARAM lParam) override;

    int32_t CurrentPage() const { return m_nCurrent; }
    const CStatusPicture& Picture() const { return m_picture; }

private:
    void ShowPage(int32_t index);

    CStatusPicture m_picture;
    HWND m_hExtra = nullptr, m_hBack = nullptr, m_hNext = nullptr, m_hClose = nullptr;
    HRSRC m_hStep = nullptr;
    uint16_t m_nPages = 0;
    CStmString m_strTitle, m_strSecond;
    std::vector<StepPage> m_pages;
    int32_t m_nCurrent = 0;
};
