// Resource ids of the child-dialog cases: a host dialog with a frame that a pane fills.
#pragma once

#define IDD_PANE_HOST 300
#define IDD_PANE 301

#define IDC_HOST_FRAME 3001
#define IDC_HOST_STATUS 3002
#define IDC_HOST_NEXT 3003
#define IDC_PANE_WIDTH 3101
#define IDC_PANE_ROLL 3102
#define IDC_PANE_APPLY 3103
