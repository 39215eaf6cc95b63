// Resource ids of the automatic printer register's dialogs.
#pragma once

#define IDD_CALLOWAY_MESSAGE 102
#define IDD_CALLOWAY_ASK 131
#define IDD_CALLOWAY_EXECUTE 132
#define IDC_CALLOWAY_NO 1002
#define IDC_CALLOWAY_YES 1004
#define IDC_CALLOWAY_ASK_TEXT 1005
#define IDC_CALLOWAY_TEXT 1006
#define IDC_CALLOWAY_OK 1008
