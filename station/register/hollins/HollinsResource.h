// Resource ids of the USB device-change watcher.
#pragma once

#define IDD_HOLLINS_DIALOG 102
#define IDR_HOLLINS_TRAY_MENU 130
#define IDC_HOLLINS_START 1004
#define ID_HOLLINS_ENABLE_REPLACE 32775
