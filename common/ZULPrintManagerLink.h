// What the maintenance tool and the print manager (Garroway) share to talk to each other: the
// print manager's window class, the file mapping in which the tool hands over a folder path, and
// the messages the print manager answers.
#pragma once

#include <windows.h>

// The print manager's main window, found by its class.
constexpr wchar_t kZULPrintManagerWindowClass[] = L"GarrowayWindowClassKV470";
// The folder-path mapping: 261 wide characters (a path and its terminating null). A session-local
// name (a name under the original "Twlst\" prefix cannot be created).
constexpr wchar_t kZULFolderCheckMappingName[] = L"Local\\2Q5389B1-U874-933b-3JRD-5392YI05N263KV470";
constexpr DWORD kZULFolderCheckMappingSize = 522;
// Nonzero when the print manager can create and remove a file in the mapping's folder.
constexpr UINT WM_ZUL_PM_CHECK_FOLDER = WM_USER + 20;
// The number of jobs waiting in the print manager's lists.
constexpr UINT WM_ZUL_PM_JOB_COUNT = WM_USER + 21;
// The print manager stops watching its current hot folder (answers 1).
constexpr UINT WM_ZUL_PM_HOTFOLDER_CHANGED = WM_USER + 22;
