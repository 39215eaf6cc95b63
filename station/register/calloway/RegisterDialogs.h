// The automatic printer register's dialogs, all without a parent and without a caption: the
// question (YES / NO, No after its time-out), the message (OK, closes after its time-out) and
// the progress dialog, which runs the replacement on a worker thread, closes itself when it
// ends and cannot be closed by the user.
#pragma once

#include "station/afx/afxwin.h"
#include "station/register/calloway/CallowayResource.h"

#include <atomic>
#include <string>

class IAutoExecute;

// The time-out timer of the question and message dialogs, and the progress dialog's timer that
// puts it on top again.
constexpr UINT_PTR kCallowayTimeOutTimer = 1025;
constexpr UINT_PTR kCallowayTopMostTimer = 1;
constexpr UINT kCallowayTopMostPeriodMs = 5000;
// Dialog-result numbers of the answers.
constexpr int kCallowayAnswerYes = IDYES;
constexpr int kCallowayAnswerNo = IDNO;
// The progress dialog's result without an executor.
constexpr int kCallowayNoExecuter = -14;

class CAskDlg : public CDialogEx {
public:
    CAskDlg() : CDialogEx(IDD_CALLOWAY_ASK) {}
    void SetMessage(const std::wstring& text);
    void SetTimeOut(int seconds);
    int Answer() const { return m_nAnswer; }

protected:
    BOOL OnInitDialog() override;
    void OnCancel() override;
    void OnYes();
    void OnNo();
    void OnTimer(UINT_PTR id);
    DECLARE_MESSAGE_MAP()

private:
    std::wstring m_strMessage;
    int m_nTimeOut = 600;
    int m_nAnswer = kCallowayAnswerNo;
};

class CMessageDlg : public CDialogEx {
public:
    CMessageDlg() : CDialogEx(IDD_CALLOWAY_MESSAGE) {}
    void SetMessage(const std::wstring& text);
    void SetTimeOut(int seconds);

protected:
    BOOL OnInitDialog() override;
    void OnOk();
    void OnTimer(UINT_PTR id);
    DECLARE_MESSAGE_MAP()

private:
    std::wstring m_strMessage;
    int m_nTimeOut = 600;
};

class CExecuteDlg : public CDialogEx {
public:
    CExecuteDlg() : CDialogEx(IDD_CALLOWAY_EXECUTE) {}
    // Keeps the executor (not owned) and takes its progress text.
    void SetExecuter(IAutoExecute* executer);
    // The executor's PreExecute, or -14 without one.
    int PreExecute();
    int GetResult() const;

protected:
    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    void OnOK() override {}
    void OnCancel() override {}
    void OnTimer(UINT_PTR id);
    void OnClose();
    void OnSysCommand(UINT id, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    // The worker thread: the replacement, then the close message.
    void Execute();

    IAutoExecute* m_pExecuter = nullptr;
    std::wstring m_strMessage;
    std::atomic<int> m_nResult{kCallowayNoExecuter};
};
