// A model data file of the KV470 as the driver installs it (our own), for the template tests,
// the fuzz corpus and the benchmark.
#pragma once

inline const char kModelData[] = R"(; KV470 model data (status monitor)
[General]
Model=KV470
Version=1.00

[Install]
REGPATH = DRV, "HKEY_LOCAL_MACHINE\Software\Norda\Ulvex\Driver\KV470 Photo"
REGPATH = PRF, "HKEY_LOCAL_MACHINE\Software\Norda\Ulvex\Profile"
REGPATH = BAD, "HKEY_CURRENT_USER\Software\Norda"
REGPATH = NOQ, HKEY_LOCAL_MACHINE\Software\Norda\Unquoted
REGENTER = DRV, "InstallPath", DRIVERDIR
REGENTER = DRV, "Profile", DRIVERDIR+"\KV470.INI"
REGENTER = DRV, "BmpDll", SYSTEMDIR+"\spool\drivers\x64\3\Fennick.dll", BUILD64
REGENTER = DRV, "BmpDll", SYSTEMDIR+"\spool\drivers\w32x86\3\Fennick32.dll", BUILD32
REGENTER = DRV, "MapFileName", "KV470StmMap"
REGENTER = DRV, "ModelID", 0x1F
REGENTER = DRV, "Timer", 10
REGENTER = DRV, "Timer", 5, WIN2KLATER
REGENTER = DRV, "Interval", 3, WIN9X
REGENTER = DRV, "Quoted", "12"
REGENTER = DRV, "Comment", "a;b"
REGENTER = DRV, "Broken", DRIVERDIR+KV470.INI
REGENTER = DRV, "Twice", 1
REGENTER = DRV, "Other", 2
REGENTER = DRV, "Twice", 3, WINNT
REGENTER = PRF, "Name", "He said ""hi"""
REGENTER = , "NoTag", 1
REGENTER = DRV, "", 1

[Later]
REGENTER = DRV, "Late", 1
)";
