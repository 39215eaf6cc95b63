"""Source tables of the KV470 driver data set: the model data file, the synthetic test models and
the driver-information file. Our own data, written for this driver (make_driverdata.py
serialises them); not the printer maker's.

Units: paper sizes in 1/360 inch, paper-source limits in 0.1 mm, margins in 1/360 inch.

The KV470 is a large-format photo printer: a roll (24 in and 36 in rolls) that prints bordered or
borderless, and a manual sheet feed that prints with margins; three photo media on two halftone
media rows and three print modes.

  source   id    name                        prints                       takes
  0        257   Roll Paper                  borderless (0x400000)        every paper up to 36 in wide
  1        256   Roll Paper                  with margins (0x20000)       every paper up to 36 in wide
  2        4     Manual Feed (Sheet)         with margins (0x20000)       sheets up to 24 x 36 in

The two roll sources are twins of one feed kind (capability word 2 bit 0x2): the roll's borderless
choice switches between them. The papers are the ISO A and JIS B sizes, the North American sizes
and two panoramic sizes up to the widest roll, and the user-defined size within the sources'
limits; papers wider than the sheet feed's 24 in are the rolls' only. Each roll's width is the
width of a paper (Arch D 24 x 36 in, Arch E 36 x 48 in), so a borderless user-defined size as wide
as the roll prints to its right edge (the job blocks' user-paper width rule takes the right edge
only at the widths of the model's papers). Paper codes are those of
the print-ticket provider's paper-size table (Print Schema names), so each paper has its name.
The generator checks that papers, sources, trims, media and roll widths agree with each other.

  driver media number   name                   halftone media (Thornbury)   band output media   firmware
  700                   Premium Glossy         18 (PGLOSSY)                 1                   0
  701                   Premium Semigloss      18 (PGLOSSY)                 2                   1
  702                   Fine Art Matte         23 (PMATTE)                  3                   50

The driver media numbers are those the print-job SDK gives the printer's paper kinds (kind 0 is
700, 1 is 701, 50 is 702, 80-95 are 720-735), so a job's DEVMODE names the loaded paper as the
SDK does.

  quality  resolution   print-mode record
  1 Speed  720 x 360    64
  2 Normal 720 x 720    80
  3 Fine   1440 x 720   112

The print-mode definition file PrintMode.xml (the driver-side utility library's ConvertID units:
1 system, 2 driver, 3 band output / halftone module, 4 firmware) maps the driver media to the band
output media 1-3 and the firmware ids below, and the qualities to their resolutions' records.
A media type's value at 0x12 is its ink set (0 photo black, 12 matte black), at 0x13 its halftone
media row.

In a media-quality record the colour-mode sub-blocks carry band output's colour mode at 0x00 and
0x04 (3, six planes, for colour settings 1 and 2; 0, black alone, for the grayscale setting 0), the
quality's kind at 0x08 (3, 1, 2: the settings interface's recommended qualities "High Speed",
"Standard", "High Image Quality"), the resolution (horizontal, vertical) at 0x0C and 0x0E and the
quality id at 0x3C; the record's value at 0x00 is its mode id (the quality), 0x04 its paper
definition (the quality's level 1-3), 0x08 its media word (the print resolution, horizontal in
the low half) and 0x18 its media flags (0x4000: two bits per dot). The quality's print-mode record
is its halftone id in PrintMode.xml. (The synthetic models keep the print-mode record at 0x00.)

Mode entries: one for every media, colour setting (0, 1, 2) and quality, in that order. An entry
names at 0x02 the quality level and at 0x06 the mode id of the record it prints with, at 0x60 the
sources it is offered on (its media's availability bits) and at 0x6C flag 0x80 its media's
default print mode (colour, Normal); the generator refuses entries that contradict the media,
media-quality, paper-definition or source records. A media type's word 0x28 is the source its
print modes start on (the roll), its bytes 0x2C and 0x2D its default quality for colour setting 1
and for the others. A new queue starts on the first media's default print mode, on the roll.
Media 702 (matte) is printed with matte black, the others with photo black (the ink sets of the
halftone rows: 0PK, 12MK).
"""

# The x86 driver's band output and the modules it loads are the x86 builds of their own file
# names; the x86 data set's driver-information file names them under these keys.
# Job control reads the UI module and the registry service under their one keys `UIModuleI64` and
# `Vantry0164` in both builds (as the status monitor reads the registry service), so the x86 file
# names the x86 modules there.
# The rendering module (`IMMDModule64`, read under that one key in both builds too) is the x86
# build's own file as well.
X86_MODULE_KEYS = ('OutputModuleI', 'HalftoneEngineModule', 'MWModule', 'OutPutResource', 'UIModuleI64', 'Vantry0164',
                   'IMMDModule64')
X86_MODULE_NAMES = {'Selby.dll': 'Selby32.dll', 'Pembury.dll': 'Pembury32.dll', 'Radwell.dll': 'Radwell32.dll',
                    'Thornbury.dll': 'Thornbury32.dll', 'Tavisk64.dll': 'Tavisk32.dll',
                    'Taviskex64.dll': 'Taviskex32.dll', 'Vantry64.dll': 'Vantry32.dll',
                    'Tavimmd64.dll': 'Tavimmd32.dll'}

# Edition B's driver (the hot-folder queue) ships the same driver-information file naming its own
# configuration module as the UI module: job control binds that module's DEVMODE writer.
EDITION_B_INFO_FILE = 'TAV470EX.INI'
EDITION_B_MODULES = {'Tavisk64.dll': 'Taviskex64.dll'}
EDITION_B_KEYS = ('UIModuleI', 'UIModuleI64')

# Firmware media ids (unit 4) of the three media: the paper kind the printer reports for each.
FIRMWARE_MEDIA = {700: 0, 701: 1, 702: 50}

MEDIA = [
    # number, name text number (string 1100 + n), thornbury media, band output media, ink set,
    # availability bits (two per source: borderless roll 0-1, roll 2-3, sheet feed 4-5), flags at 0x08
    {'number': 700, 'name': 0, 'thornbury': 18, 'band': 1, 'ink_set': 0, 'avail': 0x3F, 'flags8': 0x400000},
    {'number': 701, 'name': 1, 'thornbury': 18, 'band': 2, 'ink_set': 0, 'avail': 0x3F, 'flags8': 0x400000},
    {'number': 702, 'name': 2, 'thornbury': 23, 'band': 3, 'ink_set': 12, 'avail': 0x3F, 'flags8': 0},
]

# The source a media's print modes start on (media word 0x28, a source id): the roll, so that a new
# queue prints on the roll's default paper.
MEDIA_DEFAULT_SOURCE = 257

# The colour-management modes every media-quality record of the KV470 allows besides the colour
# controls (option word 4 of its colour sub-blocks): 0x100 "no colour adjustment", which the
# print manager asks for on every job (the settings interface's colour management 2).
COLOUR_MANAGEMENT_MODES = 0x100

# The colour controls a mode entry gives the settings when it is chosen (entry words 0x12 and
# 0x16): colour-control mode 1 (sRGB) at gamma 1.5, those of a new queue.
MODE_CONTROL_MODE = 1
MODE_GAMMA = 150

# The colour controls every media-quality record of the KV470 offers, in each colour sub-block
# (the same for the three colour settings, so a colour change keeps the mode):
# - the colour-control modes (sub-block word 0x1C, bit m for mode m) of a photo printer:
#   1 sRGB, 10 Adobe RGB, 2 Vivid and 4 Photo-realistic, each printed through the calibrated
#   tables; the automatic modes (0, 5) and the model modes without a name (11, 14) are not the
#   KV470's;
# - the mode the colour controls start on (word 0x10, under colour management 0): sRGB, as a new
#   queue starts; under the other colour-management modes the records name none (0);
# - the default gamma (words 0x40-0x4D, by mode code; the word at 0x4A is the common one of the
#   modes without a word of their own), which the settings engine takes as the context's default
#   on a model with capability word E bit 0x80, as the KV470 has (MODEL['caps']). Every word is
#   filled, not only those of the offered modes: the colour-management modes other than the
#   colour controls set a colour-control mode the records do not offer (No Color Adjustment 3,
#   colour setting 2's colour management 7 the records' start mode 0), and a missing word would
#   leave their default at the base value 2.2 of capability word E bit 0x100 (a word of 0, read
#   for mode 11 or 14, would be a gamma of 0).
#   Colour and grayscale (sub-blocks 0x38 and 0x98): 1.5, the gamma the colour tables are
#   calibrated at. Colour setting 2, grayscale printed as a colour job (sub-block 0xF8): 2.2, the
#   default the settings engine gives that colour setting on every model, which its jobs keep;
# - the modes whose gamma the user may choose (word 0x4E): every mode offered, so 1.5, 1.8 and
#   2.2 are offered with 1.5 the default.
COLOUR_CONTROL_MODES = (1, 10, 2, 4)
COLOUR_CONTROL_DEFAULT = 1
MEDIA_GAMMA = 150
MEDIA_GAMMA_GRAY_AS_COLOUR = 220

# What the job-parameter builder hands band output from a media-quality record: the colour mode of
# the colour sub-blocks (six planes) and of the grayscale sub-block (black alone), and media flag
# 0x4000, which gives two bits per dot.
BAND_COLOUR_MODE = 3
BAND_GRAY_MODE = 0
MEDIA_FLAG_TWO_BITS = 0x4000

QUALITIES = [
    # quality, resolution, print-mode record, quality level (the level of its paper definition,
    # which its mode entries carry at 0x02), kind (the sub-blocks' word 0x08: 3 "High Speed",
    # 1 "Standard", 2 "High Image Quality", the settings interface's recommended qualities, which
    # its presets count their quality priorities in). The level names the quality the same way
    # (the main page's list: level 1 "Standard", 2 "High Image Quality", 3 "High Speed"), so a
    # quality's level is its kind.
    {'quality': 1, 'res': (720, 360), 'printmode': 64, 'level': 3, 'kind': 3},
    {'quality': 2, 'res': (720, 720), 'printmode': 80, 'level': 1, 'kind': 1},
    {'quality': 3, 'res': (1440, 720), 'printmode': 112, 'level': 2, 'kind': 2},
]

# The colour settings of the mode entries (word 0x0C): 0 grayscale, 1 colour, 2 grayscale printed as
# a colour job. Every media has an entry for each colour setting and quality.
COLOUR_SETTINGS = (0, 1, 2)

# The default print mode of a media (mode-entry flag 0x80 at 0x6C): colour, the middle quality.
DEFAULT_COLOUR_SETTING = 1
DEFAULT_QUALITY = 2

MM = 360 / 25.4

def size360(w_mm, h_mm):
    return (round(w_mm * MM), round(h_mm * MM))

def inch360(w_in, h_in):
    return (round(w_in * 360), round(h_in * 360))

# Availability words: two bits per source (bit 2s the printed paper, bit 2s + 1 the document
# paper on source s; the sources in SOURCES order).
ROLLS = 0x0F        # the borderless roll and the roll
ALL = 0x3F          # the rolls and the sheet feed

# Paper capability 0x400 with borderless class 1 (byte 0x2F): the paper prints borderless on a
# borderless source and with margins on the others (the source decides).
BORDERLESS_TOO = {'caps': 0x400, 'bclass': 1}

PAPERS = [
    # code (the provider's paper-size table), size (1/360 inch), availability, capabilities,
    # borderless class, margin sets (first, second, borderless expansion), class (2 user-defined)
    dict(code=9, size=size360(210, 297), avail=ALL, trim=(1, 0, 0), **BORDERLESS_TOO),        # A4
    dict(code=8, size=size360(297, 420), avail=ALL, trim=(1, 0, 0), **BORDERLESS_TOO),        # A3
    dict(code=1, size=inch360(8.5, 11), avail=ALL, trim=(1, 0, 0), **BORDERLESS_TOO),         # Letter
    dict(code=262, size=inch360(11, 17), avail=ALL, trim=(1, 0, 0), **BORDERLESS_TOO),        # Tabloid 11 x 17
    dict(code=258, size=size360(329, 483), avail=ALL, trim=(1, 0, 0), **BORDERLESS_TOO),      # A3+ (13 x 19 in)
    dict(code=257, size=size360(420, 594), avail=ALL, trim=(1, 0, 0), **BORDERLESS_TOO),      # A2
    dict(code=606, size=size360(594, 841), avail=ALL, trim=(1, 0, 0), **BORDERLESS_TOO),      # A1
    dict(code=605, size=size360(841, 1189), avail=ROLLS, trim=(1, 0, 0), **BORDERLESS_TOO),   # A0: rolls only
    dict(code=12, size=size360(257, 364), avail=ALL, trim=(1, 0, 0), **BORDERLESS_TOO),       # JIS B4
    dict(code=259, size=size360(364, 515), avail=ALL, trim=(1, 0, 0), **BORDERLESS_TOO),      # JIS B3
    dict(code=603, size=size360(515, 728), avail=ALL, trim=(1, 0, 0), **BORDERLESS_TOO),      # JIS B2
    dict(code=602, size=size360(728, 1030), avail=ROLLS, trim=(1, 0, 0), **BORDERLESS_TOO),   # JIS B1
    dict(code=5, size=inch360(8.5, 14), avail=ALL, trim=(1, 0, 0), **BORDERLESS_TOO),         # Legal
    dict(code=615, size=inch360(8, 10), avail=ALL, trim=(1, 0, 0), **BORDERLESS_TOO),         # 8 x 10 in
    dict(code=286, size=inch360(11, 14), avail=ALL, trim=(1, 0, 0), **BORDERLESS_TOO),        # 11 x 14 in
    dict(code=619, size=inch360(16, 20), avail=ALL, trim=(1, 0, 0), **BORDERLESS_TOO),        # 16 x 20 in
    dict(code=261, size=inch360(17, 22), avail=ALL, trim=(1, 0, 0), **BORDERLESS_TOO),        # 17 x 22 in (C)
    dict(code=622, size=inch360(17, 24), avail=ALL, trim=(1, 0, 0), **BORDERLESS_TOO),        # 17 x 24 in
    dict(code=611, size=inch360(22, 34), avail=ALL, trim=(1, 0, 0), **BORDERLESS_TOO),        # 22 x 34 in (D)
    dict(code=627, size=inch360(24, 36), avail=ALL, trim=(1, 0, 0), **BORDERLESS_TOO),        # 24 x 36 in (Arch D)
    dict(code=610, size=inch360(34, 44), avail=ROLLS, trim=(1, 0, 0), **BORDERLESS_TOO),      # 34 x 44 in (E): rolls only
    dict(code=628, size=inch360(36, 48), avail=ROLLS, trim=(1, 0, 0), **BORDERLESS_TOO),      # 36 x 48 in (Arch E): rolls only
    dict(code=270, size=size360(210, 594), avail=ALL, trim=(1, 0, 0), **BORDERLESS_TOO),      # panoramic 210 x 594 mm
    dict(code=470, size=inch360(17, 44), avail=ROLLS, trim=(1, 0, 0), **BORDERLESS_TOO),      # panoramic 17 x 44 in
    dict(code=256, size=(0, 0), avail=ALL, trim=(1, 0, 0), caps=0x400, bclass=1, **{'class': 2}),  # user-defined
]

TRIMS = [
    (0, 0, 0, 0),          # borderless
    (43, 43, 43, 43),      # 3 mm all round
]

# Source capabilities: 0x400000 a borderless source (the roll's borderless twin), 0x20000 a source
# that prints with margins only. Capability word 2: 0x20 the job-parameter builder gives band
# output mode bit 0x1 (the KV470's print modes are all of that kind); 0x2 the roll feed kind (the
# twins of one feed kind are the same paper path, bordered and borderless).
SOURCE_BORDERLESS = 0x400000
SOURCE_BORDERED = 0x20000
FEED_ROLL = 0x2

SOURCES = [
    # id, name index (string 1530 + n), caps, second flag word, largest and smallest paper (0.1 mm),
    # roll modes (the word at 0x06: bit 1 and bit 2 offer the settings interface's roll options 1
    # and 2; option 2, which the print manager asks for on the roll, also takes the paper's default
    # trim mode). The largest roll paper is the widest roll (36 in) by 18 m.
    {'id': 257, 'name': 0, 'caps': SOURCE_BORDERLESS, 'caps2': 0x20 | FEED_ROLL, 'max': (9144, 180000),
     'min': (1016, 1270), 'roll_modes': 0x3},                                                   # roll, borderless
    {'id': 256, 'name': 2, 'caps': SOURCE_BORDERED, 'caps2': 0x20 | FEED_ROLL, 'max': (9144, 180000),
     'min': (1016, 1270), 'roll_modes': 0x3},                                                   # roll
    {'id': 4, 'name': 1, 'caps': SOURCE_BORDERED, 'caps2': 0x20, 'max': (6096, 9144), 'min': (1016, 1270)},  # sheet feed
]

MODEL = {
    # The model value at 0x0C is also the option word: 0x1 the printer keeps an ink-weight string
    # (item 146, the halftone block's ink-weight string), 0x2 a printer ID (item 147, the printer
    # block's head information). Their lengths are the header bytes 0x4C and 0x4D: two ink
    # weights (as the emulated KV470's status reply lists them) and a one-byte printer ID (band
    # output takes a head record of at most one byte).
    'model_value': 0x470 | 0x1 | 0x2,
    'iwf_length': 2,
    'printer_id_length': 1,
    # The head's colours for the job-parameter builder: six inks (black, cyan, magenta, yellow,
    # light cyan, light magenta, as the emulated printer's head rows fire them), colour kind 6
    # (the colour-weight string's kind byte 3). The string is built for a model with flag 0x100
    # of capability word E (below).
    'color_count': 6,
    'color_kind': 6,
    # Media-option flags (header 0x44): bit 30, the printer's paper kind from the print-mode
    # file's firmware ids (band output's LB command), so the paper kind a job names is the one the
    # printer reports for the loaded paper (0, 1, 50).
    'media_option_flags': 0x40000000,
    # Capability words A, B, D and E (header 0x14-0x23). Word E: 0x100 six-colour heads (the job's
    # colour-weight string of color_count values, and the pre-print status refresh's head record,
    # item 116, whose values the string takes); 0x80 the default gamma is the media-quality
    # record's (MEDIA_GAMMA). Bit 0x100 alone would make 2.2 the default gamma (its base value);
    # with 0x80 and the records' words every road the KV470 offers keeps the default it had
    # without both: 1.5 in colour and grayscale under every colour management it offers, 2.2 in
    # colour setting 2. Only a context the settings engine cannot build (no gamma control is
    # shown for one) has the base value 2.2.
    'caps': (0x00000001, 0x00000000, 0x00000108, 0x10000000 | 0x100 | 0x80),
    'device_key': 0x00000004,         # key width 4 (byte 0)
    'flags28': 0,
    'value3e': 8,                     # user watermark capacity
    'favorites': 20,
    'user_papers': 10,
    'ink_key': bytes([0x00, 0x12, 0x01, 0x04]) + bytes(12),   # KV470 inks: K C M Y codes
    'key_mask': 0x0000000F,
    'lfp': [(1, 0x0016, 610), (2, 0x0018, 914)],   # roll widths 24" and 36" (value, flags, width mm)
    'ext_a': [(1, 2, 1, 1)],
    'ext_b': [(0, 0, 10, 10, 20, 20)],
}

# Driver-information file (our file names). x64 keys end in 64; the x86 build reads the partner.
DRIVER_INFO = {
    'User Mode Printer Driver Information': [
        ('CfgFileI', 'TAV470.DAT'),
        ('UcfFileI', 'TAV470.UCF'),
        ('OutPutResource', 'Thornbury.dll'),
        ('OutPutResouceNum', '1'),
        ('LangIDI', '1033'),
        ('UIModuleI', 'Tavisk64.dll'),
        ('UIModuleI64', 'Tavisk64.dll'),
        ('UIRESModuleI', 'Taviskres32.dll'),
        ('UIRES2ModuleI', 'Taviskres32.dll'),
        ('UIRESModuleI64', 'Taviskres32.dll'),
        ('UIRES2ModuleI64', 'Taviskres32.dll'),
        ('UIRESModuleCommon', 'Taviskimg32.dll'),
        ('UIRESModuleCommon64', 'Taviskimg64.dll'),
        ('UIRESPTModuleI', 'Taviskres32.dll'),
        ('UIRES2PTModuleI', 'Taviskres32.dll'),
        ('UIRESPTModuleI64', 'Taviskres32.dll'),
        ('UIRES2PTModuleI64', 'Taviskres32.dll'),
        ('HelpFile', 'TAV470E.CHM'),
        ('HelpFileS', 'TAV470E.CHM'),
        ('WatFileI', 'TAVWM.USER.DAT'),
        ('UlvexModuleI', 'Ulvex32.dll'),
        ('UlvexModuleI64', 'Ulvex64.dll'),
        ('OutputModuleI', 'Selby.dll'),
        ('HalftoneEngineModule', 'Pembury.dll'),
        ('MWModule', 'Radwell.dll'),
        ('PreviewUII', 'Tavwm.dll'),
        ('PreviewUI2I', 'Tavwm.dll'),
        ('RyxAPII', 'KV470RYX.dll'),
        ('RyxAPIX', '4'),
        ('ModelNameI', 'KV470'),
        ('UtilModuleI', 'Tavutil.exe'),
        ('UtilModuleIEXE', 'Tavutil.exe'),
        ('QYIBSRI', 'Tavbsr.exe'),
        ('StatusNCT', '30'),
        ('RyxRcvCTO', '60'),
        ('DevIDNCT', '10'),
        ('ZULCommonUtility', 'Oakridge.dll'),
        # The status monitor's model data file (its registry template of the driver key), which
        # the status monitor's data set writes (driver/statusmonitor/programs/data) and the
        # driver package carries beside this file.
        ('SADatI', 'KV470STM.DAT'),
        ('LMWModuleI', 'Tavlmw.dll'),
        ('JobConModule', 'Northcott.dll'),
        # The rendering module the driver package ships beside its configuration module (the
        # printer maker's, not built here), which job control binds by its ordinals.
        ('IMMDModule64', 'Tavimmd64.dll'),
        ('SplResourceModule64', 'Thornbury.dll'),
        ('DatFileI', 'TAV470.DAT'),
        ('TolvRES', 'TAV470E.DAT'),
        ('Vantry01', 'Vantry32.dll'),
        ('Vantry0164', 'Vantry64.dll'),
        ('StandardICCProfile', 'KV470STD.ICC'),
        ('ExeNameI', 'Stamp:Tavstamp.exe,Setup:Tavsetup.exe'),
        ('RyxPPrgSrvI', 'Tavpsrv.exe'),
        ('RyxPRyxAPISrvI', 'Tavasrv.exe'),
    ],
    'TaskScheduler': [('TASKCORE', 'Tavtask.exe')],
    # The printer's timers offered by the printer-information dialog (minutes; ours).
    'PowerOffInfo': [('Def', '60'), ('TimeVal', '30,60,120,180,240')],
    'SleepInfo': [('Sleep_Def', '15'), ('Sleep_TimeVal', '3,5,10,15,30,60')],
    'ExportAPI': [('YOTPreset', 'TAV470P.TXT')],
    'Region Setting': [('Region', 'W')],
    'InkInfo': [('BK', 'K1'), ('CY', 'C1'), ('MA', 'M1'), ('YE', 'Y1'), ('PK', 'PK1'), ('MK', 'MK1')],
    'VersionInformation': [('DriverName', 'KV470')],
    'KV470': [('DeviceName', 'KV470')],
    # Printer data that a queue gets when it is initialised: the bidirectional library that the
    # queue's programs load.
    'PrinterDriverData': [('RYXAPIB6Name', 'KV470RYX.dll')],
    # The language module's tables (our stand-in's format): two languages, each with its name,
    # region letter, help file and watermark file; other keys come from the main section.
    'LanguageModule': [('Languages', '1033,1031'), ('Default', '1033')],
    'LanguageModule.1033': [('Name', 'English'), ('Region', 'W'), ('HelpFile', 'TAV470E.CHM'),
                            ('WatFileI', 'TAVWM.USER.DAT')],
    'LanguageModule.1031': [('Name', 'Deutsch'), ('Region', 'B'), ('HelpFile', 'TAV470D.CHM'),
                            ('WatFileI', 'TAVWMD.USER.DAT')],
    # The program shortcuts of the driver, under the common programs folder (folder code 0x4000 +
    # 0x17); names between percent signs are the language module's strings or folder codes.
    'ShortcutInfo': [('ProfileItems', 'SC_UPDATE_NT,SC_STM_NT,SC_UTILITY'), ('ProfilePath', '%16407%\\%ProductFolder%')],
    'ShortcutInfo.Strings': [('ProductFolder', 'Norda KV470'), ('UtilityName', 'KV470 Utility')],
    'ShortcutInfo.Strings.1031': [('UtilityName', 'KV470 Dienstprogramm')],
    'SC_UPDATE_NT': [('SubDir', 'Tools'), ('Name', 'Driver Update'), ('AppName', '%40000%\\Tavutil.exe'), ('CmdLine', '/UPDATE')],
    'SC_STM_NT': [('SubDir', 'Tools'), ('Name', 'Status Monitor'), ('AppName', '%40000%\\Tavutil.exe'), ('CmdLine', '/STM')],
    'SC_UTILITY': [('SubDir', 'Tools'), ('Name', '%UtilityName%'), ('AppName', '%40000%\\Tavutil.exe'), ('CmdLine', '')],
}

# Texts of the UI resource module Taviskres32.dll (English), by string id. Media names are
# 1100 + the media type's name number, quality names 1400 + quality, source names 1530 + the
# source's name number, a paper's name is the string whose id is its paper code; the watermark
# texts are 16090 (count), 16091 (colour letters), 16020 + i (text), 16100 + i (display name) and
# 16120 + i (image file).
WATERMARKS = [
    # text, display name, image file, colour letter
    ('CONFIDENTIAL', 'Confidential', 'TAVWM00.BMP', 'R'),
    ('DRAFT', 'Draft', 'TAVWM01.BMP', 'B'),
    ('PROOF', 'Proof', 'TAVWM02.BMP', 'L'),
    ('SAMPLE', 'Sample', 'TAVWM03.BMP', 'Y'),
]

STRINGS = {
    1100: 'Premium Glossy Photo Paper',
    1101: 'Premium Semigloss Photo Paper',
    1102: 'Fine Art Matte Paper',
    1401: 'Speed',
    1402: 'Normal',
    1403: 'Fine',
    1530: 'Roll Paper',  # the borderless twin: the sheets add "(Borderless)" where they name it
    1531: 'Manual Feed (Sheet)',
    1532: 'Roll Paper',
    # Extended quality numbers (1900 + the quality's name number, 2199-2202): the quality names of
    # the settings interface.
    1901: 'Speed',
    1902: 'Normal',
    1903: 'Fine',
    2199: 'High Speed',
    2200: 'Standard',
    2201: 'High Image Quality',
    2202: 'Quality Options',
    # Colour-mode names of the settings interface.
    17018: 'Color',
    17019: 'Grayscale',
    17020: 'TBD',
    16090: str(len(WATERMARKS)),
    16091: ''.join(w[3] for w in WATERMARKS),
}
# Paper names (a paper's name is the string whose id is its code).
PAPER_NAMES = {
    9: 'A4 210 x 297 mm',
    8: 'A3 297 x 420 mm',
    1: 'Letter 8 1/2 x 11 in',
    262: 'Tabloid 11 x 17 in',
    258: 'A3+ 329 x 483 mm (13 x 19 in)',
    257: 'A2 420 x 594 mm',
    606: 'A1 594 x 841 mm',
    605: 'A0 841 x 1189 mm',
    12: 'B4 (JIS) 257 x 364 mm',
    259: 'B3 (JIS) 364 x 515 mm',
    603: 'B2 (JIS) 515 x 728 mm',
    602: 'B1 (JIS) 728 x 1030 mm',
    5: 'Legal 8 1/2 x 14 in',
    615: '8 x 10 in',
    286: '11 x 14 in',
    619: '16 x 20 in',
    261: 'US C 17 x 22 in',
    622: '17 x 24 in',
    611: 'US D 22 x 34 in',
    627: 'Arch D 24 x 36 in',
    610: 'US E 34 x 44 in',
    628: 'Arch E 36 x 48 in',
    270: 'Panoramic 210 x 594 mm',
    470: 'Panoramic 17 x 44 in',
    256: 'User Defined',
}
for _code, _name in PAPER_NAMES.items():
    STRINGS[_code] = _name
# Preset names of the settings interface (17210 + preset value), English.
PRESETS = ['Standard', 'Photo Glossy', 'Photo Semigloss', 'Fine Art Matte', 'Draft', 'Proof', 'Borderless Photo',
           'Poster', 'Gallery Print', 'Contact Sheet', 'Black and White', 'Sepia', 'Vivid', 'Custom']
for _i, _p in enumerate(PRESETS):
    STRINGS[17210 + _i] = _p
for _i, _w in enumerate(WATERMARKS):
    STRINGS[16020 + _i] = _w[0]
    STRINGS[16100 + _i] = _w[1]
    STRINGS[16120 + _i] = _w[2]


def _merge_strings(*tables):
    """One string table from several sources; an id given twice fails the build."""
    merged = {}
    for table in tables:
        for sid, text in table.items():
            if sid in merged:
                raise SystemExit('string %d is defined twice (%r and %r)' % (sid, merged[sid], text))
            merged[sid] = text
    return merged


import sheet_strings as _sheets  # noqa: E402  (the property sheets' texts)
STRINGS = _merge_strings(STRINGS, _sheets.STRINGS, _sheets.BALLOON_STRINGS, _sheets.PRINT_TICKET_STRINGS)
