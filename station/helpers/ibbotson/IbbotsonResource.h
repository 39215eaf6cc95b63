// Resource ids of the firmware updater.
#pragma once

#define IDD_IBBOTSON_DIALOG 102
#define IDC_IBBOTSON_TITLE 1000
#define IDC_IBBOTSON_TEXT 1001
#define IDC_IBBOTSON_PROGRESS 1002
// Texts: title, explanation and failure heading per language (130 to 168).
#define IDS_IBBOTSON_TITLE 130
#define IDS_IBBOTSON_TEXT 132
#define IDS_IBBOTSON_FAILED 134
