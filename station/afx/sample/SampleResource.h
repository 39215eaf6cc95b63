// Resource ids of the framework sample.
#pragma once

#define IDD_SAMPLE 100
#define IDD_MODELESS 101
#define IDS_LANGUAGE 1         // the language id of the module, in decimal ("0" in the program)
#define IDS_ASK 2
#define IDS_TITLE 3

#define IDC_NAME 1001
#define IDC_OPTION 1002
#define IDC_CHOICE 1003
#define IDC_LIST 1004
#define IDC_ADD 1005
#define IDC_WORKER 1006
#define IDC_STATUS 1007
#define IDC_ASK 1008
#define IDC_MODELESS 1009
#define IDC_TIMER 1010
#define IDC_BROWSE 1012
#define IDC_LEVEL 1013
#define IDC_SPIN 1014
#define IDC_COUNT 1015
#define IDC_PROGRESS 1016
#define IDC_MODELESS_TEXT 1101

#define IDM_TRAY_SHOW 40001
#define IDM_TRAY_OPTION 40002

// The modeless dialog's window class (its template's CLASS).
#define SAMPLE_MODELESS_CLASS L"KvAfxSampleModeless"
