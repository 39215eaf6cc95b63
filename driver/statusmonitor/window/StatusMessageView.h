// CStatusMessageView: the top of the status window: the printer picture 377, the status title
// 384 in a large font, the status message 212, the status picture 210 with its animation icon,
// the trouble-shoot button 215 with its icon 241, and the document name 307. Mode 1 (pop-up and
// progress forms) keeps the template's places; mode 2 (detail and zoom) raises the message to
// the top of the status picture and hides the document name.
#pragma once

#include "driver/statusmonitor/acquisition/StatusPicture.h"
#include "driver/statusmonitor/utilities/StmString.h"
#include "driver/statusmonitor/window/StatusView.h"
#include "driver/statusmonitor/window/StmControl.h"
#include "platform/handles.h"

#include <cstdint>

class CStatusMessageView : public CStatusView {
public:
    CStatusMessageView() = default;
    ~CStatusMessageView() override;

    bool Initialize(HWND dialog, HMODULE context, LPARAM extra) override;
    void Terminate() override;
    bool EnableWindow(bool enable) override;
    bool ShowWindow(bool show) override;
    void Move(int32_t x, int32_t y) override;
    bool SetViewStatus(CPrinterStatus* status, CProgressInfo* progress) override;

    // Modes 0 to 6; false for 7 and above.
    bool SetMode(int32_t mode);

    CStatusPicture m_Printer, m_Status;
    CStmControl m_Message, m_Title, m_TsIcon, m_TsButton, m_Document;
    CStmString m_strLastMessage;
    uint32_t m_dwTsType = 0;
    RECT m_rcMessage[2]{};  // mode 1, mode 2 (client coordinates)
    int32_t m_nLastIconId = 0;

private:
    void ApplyTsButton();
    kv::platform::UniqueFont m_hTitleFont;
    kv::platform::UniqueIcon m_hTsIcon;  // shown by 241 (STM_SETICON), which never destroys it
};
