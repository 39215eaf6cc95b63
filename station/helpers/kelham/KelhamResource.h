// Resource ids of the print-manager watchdog.
#pragma once

#define IDD_KELHAM_DIALOG 102
#define IDS_KELHAM_RESTART_JPN 129
#define IDS_KELHAM_RESTART 130
