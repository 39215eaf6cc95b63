// Resource ids of the USB device-change watcher.
#pragma once

#define IDD_HOLLINS_DIALOG 102
#define IDR_HOLLINS_TRAY_MENU 130
#define IDC_HOLLINS_START 1004
#define ID_HOLLINS_ENABLE_REPLACE 32775
#define IDD_HOLLINS_ABOUTBOX 100
#define IDS_HOLLINS_ABOUTBOX 101
#define IDC_HOLLINS_ABOUT_VERSION 1000
// The about entry of the system menu (a system command id: the low four bits stay clear).
#define IDM_HOLLINS_ABOUTBOX 0x0010
