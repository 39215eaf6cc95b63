// The spool-folder settings screen (179): the spooler's default spool folder (changed by the
// admin-operations program, elevated) and the print manager's hot folder (changed here, after the
// print manager confirmed the folder), both refused while any queue holds jobs.
#pragma once

#include "station/maintenance/ZULBaseDlg.h"

#include <string>

// Whether an old hot folder may be deleted: its last component is the model's sub-folder
// "_KV470_", it is no drive root, and neither it nor its parent is a reparse point.
bool IsDeletableHotFolder(const std::wstring& folder);

class CSpoolFolderDlg : public CZULBaseDlg {
public:
    CSpoolFolderDlg();
    int m_nApplied = 0;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnBnClickedSelectSpoolFolder();
    void OnBnClickedSelectHotFolder();
    void OnBnClickedButtonSpoolFolderAction();
    DECLARE_MESSAGE_MAP()

private:
    LRESULT CheckFolderAccessByPrintManager(const CString& folder);
    bool IsEmptyAllSpool();
    bool ChangeHotFolder(const CString& newHotFolder);
    bool SelectFolder(CString& path, UINT labelId, const CString& initial);
    void Show(UINT textId);

    CString m_strSpoolFolder;
    CString m_strHotFolder;  // as shown: without the model sub-folder
    CString m_strStoredSpoolFolder;
    CString m_strStoredHotFolder;
    int m_nNoDelete = 0;
};
