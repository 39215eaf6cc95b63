# The KV470 driver's status-monitor environment: our own data, in readable form. The generator
# (make_stm_environment.py) writes from it the four files a driver package carries for the
# status monitor:
#   KV470STM.INF  the set-up program's INF ("/IU:"): driver, model, language monitor, the
#                 registry template of the driver key, the start-up module
#   KV470STM.VIF  the driver-information file: the driver data file and the model name
#   KV470STM.DAT  the driver data file: the registry template the status monitor reads its
#                 driver key from (section "Install"), with the tray menu's Menu key, one
#                 driver key for each edition's driver
#   KV470STM.INI  the model profile: the table module, the status module, the UI resource
#                 module per language
# Values are written as the readers take them: a text in double quotes, a number bare,
# DRIVERDIR (the driver's folder) joined with "+".

# The name the KV470 driver is installed under: the driver key is named after it, and the
# driver's own driver-information file (TAV470.INI) names this data set's model data file.
DRIVER = "Quintara KV470"
# Edition B's driver (the hot-folder queue's driver, driver-information file TAV470EX.INI), which
# names the same model data file: the template gives it a driver key of its own with the same
# values.
DRIVER_EX = "Quintara KV470 EX"
MODEL = "KV470"
BASE = "KV470STM"

DRIVER_KEY = "HKEY_LOCAL_MACHINE\\Software\\Norda\\Ulvex\\Driver\\" + DRIVER
DRIVER_EX_KEY = "HKEY_LOCAL_MACHINE\\Software\\Norda\\Ulvex\\Driver\\" + DRIVER_EX
PROFILE_KEY = "HKEY_LOCAL_MACHINE\\Software\\Norda\\Ulvex\\Profile"

# A value: ("text", s), ("number", n), ("folder", file) = DRIVERDIR + "\" + file, ("folder", "")
# = DRIVERDIR alone. Tags (system conditions) follow the value: BUILD64 for a 64-bit system,
# BUILD32 for a 32-bit one (the INF's lines get "ALL" before them, as the set-up program needs a
# system tag to write a tagged value).
DRIVER_VALUES = [
    ("InstallPath", ("folder", ""), []),
    ("ModelID", ("text", MODEL), []),
    ("RYXAPI32", ("text", "KV470RYX.dll"), []),
    ("RYXAPI_VERSION", ("number", 7), []),
    ("Profile", ("folder", BASE + ".INI"), []),
    ("StatusWindowExe", ("folder", "Marlisk.exe"), ["BUILD64"]),
    ("StatusWindowExe", ("folder", "Marlisk32.exe"), ["BUILD32"]),
    ("TrayIconExe", ("folder", "Quenby.exe"), ["BUILD64"]),
    ("TrayIconExe", ("folder", "Quenby32.exe"), ["BUILD32"]),
    ("MapFileName", ("text", "KV470StmMap"), []),
    ("Timer", ("number", 10), []),
    ("STMSRV_NAME", ("text", "KV470STMSRV.EXE"), []),
]

# The tray menu's extension items (ids 920-998 of the UI resource module) and the separators
# before the first and third shown item.
MENU_SEPARATORS = "1,3"
MENU_ITEMS = [
    ("920", ("folder", "KV470UTY.DLL /U1")),
    ("921", ("folder", "KV470ORD.EXE /DP")),
    ("926", ("folder", "KV470UTY.DLL /U2")),
    ("929", ("text", "%sKVDRVUPD.EXE /DRVUPDATE /P1")),
]

# The set-up program's INF: its own entries, then the template of the driver key (slot REG0).
INF_INSTALL = [
    ("DRVNAME", [("text", DRIVER)]),
    ("ModelID", [("bare", MODEL)]),
    ("LANGUAGEMON4", [("text", "KV470LM.DLL"), ("text", "KV470 Language Monitor")]),
]
INF_KICK_MODULES = [
    # key, program, parameters, start-up text, uninstall text
    ("KickModule01", ("folder", "KV470KICK.EXE"), "/S", "/START", "/STOP"),
]
REGISTRY_BASE = 1

# The driver-information file.
VIF = [
    ("SADatI", BASE + ".DAT"),
    ("ModelNameI", MODEL),
]

# The model profile: the model section and the languages.
PROFILE = [
    # INKCOLORNUM: the inks of the status reply the status window shows (the KV470's six);
    # MaintenanceTankNum and MAINTENANCEBOX1: its one maintenance box and the box's name;
    # GetStrFromYot: the loaded paper is named by the driver's data set (the printer's media
    # number through the driver's utility library to its driver media, named by the settings).
    (MODEL, [("BmpDll", "Fennick.dll"), ("PrnDll", "Tellvane.dll"), ("EnableGetStatusErr", "0"),
             ("INKCOLORNUM", "6"), ("MaintenanceTankNum", "1"), ("MAINTENANCEBOX1", "Maintenance box"),
             ("GetStrFromYot", "1")]),
    ("Language", [("ENG", "9,1")]),
    ("ENG", [("ResDll", "KV470STMUI.dll")]),
]

# The profile's module keys whose files the x86 driver ships under their 32-bit names.
X86_PROFILE_KEYS = ("BmpDll", "PrnDll")
X86_MODULE_NAMES = {"Fennick.dll": "Fennick32.dll", "Tellvane.dll": "Tellvane32.dll"}

# The profile's cartridge information entries (section "CSIC"; the status monitor reads them
# from the model profile): one row per KV470 ink, blacks first. A row: family ("BLACK" or
# "COLOR"), code 1, code 2, the name shown for the cartridge. The codes are the pair a chip
# answers in its "IC1:" and "IC2:" fields (as the emulated KV470's chips answer them: IC1
# 3412 to 3912 in slot order Y, LC, C, LM, BK, M, IC2 0000). Each family is numbered from 00
# in the order below, and that number picks the colour text (30780 + n for blacks: Photo
# Black; 30800 + n for colours: Cyan, Magenta, Yellow, Light Cyan, Light Magenta), so the
# colours keep that order. The generator writes each entry as "code 1,code 2,name" with every
# character as two hexadecimal digits; a name holds no comma, and "@" stands for the mark text.
CSIC_ENTRIES = [
    ("BLACK", 0x3812, 0x0000, "KV470 Photo Black"),
    ("COLOR", 0x3612, 0x0000, "KV470 Cyan"),
    ("COLOR", 0x3912, 0x0000, "KV470 Magenta"),
    ("COLOR", 0x3412, 0x0000, "KV470 Yellow"),
    ("COLOR", 0x3512, 0x0000, "KV470 Light Cyan"),
    ("COLOR", 0x3712, 0x0000, "KV470 Light Magenta"),
]
