# The maintenance tool's dialog templates: ids, kinds, texts and styles as the screens use them;
# the positions and sizes (dialog units) are our layout. make_wrenmoor_rc.py writes them into
# Wrenmoor.rc and the language module's script.
#
# A control: (kind, id, text, x, y, width, height). Kinds: "label", "value" (a label the dialog
# fills), "centre" (a centred label), "hidden" (a hidden static marking a place), "button",
# "default", "radio_first" (the first of a group of auto radio buttons), "radio", "combo" (drop-down list), "combo_sorted", "group", "line", "progress" (marquee bar).
# A dialog's 'style' is "main" (caption, system menu, minimise box), "screen" (caption, system
# menu) or "plain" (caption only: the operator cannot close it).

from wrenmoor_dialogs_printer import PRINTER_DIALOGS  # noqa: E402

MAIN = {
    'id': 101,
    'name': 'IDD_WRENMOOR',
    'caption': 'KV470 Printer Maintenance Tool [M0000]',
    'size': (250, 218),
    'icon': True,
    'style': 'main',
    'controls': [
        ('label', 1225, 'Printer Name', 10, 12, 70, 8),
        ('combo_sorted', 1026, '', 85, 10, 155, 120),
        ('label', 1226, 'Serial Number', 10, 30, 70, 8),
        ('value', 1120, '', 85, 30, 155, 8),
        ('label', 1291, 'FW', 10, 44, 70, 8),
        ('value', 1292, '', 85, 44, 155, 8),
        ('button', 1019, 'Head Maintenance', 45, 62, 160, 16),
        ('button', 1021, 'Paper Settings', 45, 82, 160, 16),
        ('button', 1023, 'Operation Condition Settings', 45, 102, 160, 16),
        ('button', 1001, 'Printer Adjustment', 45, 122, 160, 16),
        ('button', 1113, 'History', 45, 142, 160, 16),
        ('line', -1, '', 10, 163, 230, 1),
        ('button', 1114, 'Printer Management', 45, 170, 160, 16),
        ('value', 1116, '', 10, 200, 120, 8),
        ('default', 1205, 'Close', 180, 196, 60, 16),
    ],
}

PROGRESS = {
    'id': 150,
    'name': 'IDD_PROGRESS',
    'caption': 'Processing',
    'size': (241, 90),
    'style': 'plain',
    'controls': [
        ('centre', 1083, 'Processing', 10, 12, 221, 10),
        ('progress', 1081, '', 20, 30, 201, 12),
        ('value', 1126, '', 10, 52, 221, 30),
    ],
}

INK_ALERT = {
    'id': 181,
    'name': 'IDD_INK_ALERT',
    'caption': 'Dialog',
    'size': (309, 210),
    'style': 'plain',
    'controls': [
        ('hidden', 1284, '', 10, 10, 32, 32),
        ('label', 1285, 'Message1', 50, 10, 250, 40),
        ('label', 1286, 'Message2', 50, 54, 250, 50),
        ('label', 1287, 'Message3', 50, 108, 250, 40),
        ('label', 1288, 'Message4', 50, 152, 120, 30),
        ('label', 1289, 'Message5', 180, 152, 120, 30),
        ('button', 1001, 'Button1', 90, 188, 80, 16),
        ('button', 1003, 'Button2', 180, 188, 80, 16),
    ],
}

OPERATION_MENU = {
    'id': 136,
    'name': 'IDD_OPERATION_CONDITIONS',
    'caption': 'Operation Condition Settings [M3000]',
    'size': (200, 110),
    'style': 'screen',
    'controls': [
        ('button', 1038, 'Warning Buzzer', 30, 12, 140, 16),
        ('button', 1005, 'Power Saving', 30, 34, 140, 16),
        ('button', 1006, 'Periodic Nozzle Check', 30, 56, 140, 16),
        ('default', 1211, 'Back', 130, 88, 60, 16),
    ],
}

BUZZER = {
    'id': 143,
    'name': 'IDD_BUZZER',
    'caption': 'Warning Buzzer [M3100]',
    'size': (200, 90),
    'style': 'screen',
    'controls': [
        ('label', 1224, 'Warning Buzzer', 12, 14, 80, 8),
        ('radio_first', 1009, 'ON', 100, 12, 40, 12),
        ('radio', 1010, 'OFF', 145, 12, 40, 12),
        ('button', 1086, 'Set', 130, 40, 60, 16),
        ('default', 1210, 'Back', 130, 68, 60, 16),
    ],
}

POWER_SAVING = {
    'id': 139,
    'name': 'IDD_POWER_SAVING',
    'caption': 'Power Saving [M3200]',
    'size': (220, 90),
    'style': 'screen',
    'controls': [
        ('label', 1249, 'Time Before Switching to Sleep Mode', 12, 14, 130, 8),
        ('combo', 1042, '', 145, 12, 65, 100),
        ('button', 1088, 'Set', 150, 40, 60, 16),
        ('default', 1212, 'Back', 150, 68, 60, 16),
    ],
}

PERIODIC_CHECK = {
    'id': 177,
    'name': 'IDD_PERIODIC_NOZZLE_CHECK',
    'caption': 'Periodic Nozzle Check [M3300]',
    'size': (220, 104),
    'style': 'screen',
    'controls': [
        ('label', 1290, 'This function must be enabled. See manual for more details.', 12, 10, 196, 16),
        ('label', 1258, 'Periodic Nozzle Check', 12, 34, 90, 8),
        ('radio_first', 1264, 'ON', 110, 32, 40, 12),
        ('radio', 1266, 'OFF', 155, 32, 40, 12),
        ('button', 1260, 'Set', 150, 56, 60, 16),
        ('default', 1262, 'Back', 150, 80, 60, 16),
    ],
}

HEAD_MENU = {
    'id': 129,
    'name': 'IDD_HEAD_MAINTENANCE',
    'caption': 'Head Maintenance [M1000]',
    'size': (200, 110),
    'style': 'screen',
    'controls': [
        ('button', 1084, 'Diagnostic Cleaning', 30, 12, 140, 16),
        ('button', 1027, 'Forced Cleaning', 30, 34, 140, 16),
        ('button', 1028, 'Nozzle Check', 30, 56, 140, 16),
        ('default', 1206, 'Back', 130, 88, 60, 16),
    ],
}

DIAGNOSTIC_CLEANING = {
    'id': 151,
    'name': 'IDD_DIAGNOSTIC_CLEANING',
    'caption': 'Diagnostic Cleaning [M1100]',
    'size': (200, 80),
    'style': 'screen',
    'controls': [
        ('label', 1223, 'Diagnostic Cleaning', 12, 14, 110, 8),
        ('button', 1252, 'Execute', 130, 10, 60, 16),
        ('default', 1207, 'Back', 130, 56, 60, 16),
    ],
}

FORCED_CLEANING = {
    'id': 130,
    'name': 'IDD_FORCED_CLEANING',
    'caption': 'Forced Cleaning [M1200]',
    'size': (200, 96),
    'style': 'screen',
    'controls': [
        ('label', 1232, 'Cleaning Level', 12, 14, 70, 8),
        ('radio_first', 1029, 'Normal', 85, 12, 45, 12),
        ('radio', 1030, 'Power', 135, 12, 45, 12),
        ('button', 1031, 'Execute', 130, 40, 60, 16),
        ('default', 1208, 'Back', 130, 72, 60, 16),
    ],
}

NOZZLE_CHECK = {
    'id': 131,
    'name': 'IDD_NOZZLE_CHECK',
    'caption': 'Nozzle Check [M1300]',
    'size': (220, 104),
    'style': 'screen',
    'controls': [
        ('label', 1239, 'Checking Method', 12, 14, 70, 8),
        ('radio_first', 1032, 'Auto Nozzle Check', 85, 12, 120, 12),
        ('radio', 1033, 'Print Check Pattern', 85, 28, 120, 12),
        ('button', 1251, 'Execute', 150, 52, 60, 16),
        ('default', 1209, 'Back', 150, 80, 60, 16),
    ],
}

ADJUSTMENT_MENU = {
    'id': 162,
    'name': 'IDD_ADJUSTMENT',
    'caption': 'Printer Adjustment [M4000]',
    'size': (200, 110),
    'style': 'screen',
    'controls': [
        ('button', 1020, 'Print Head Alignment', 30, 12, 140, 16),
        ('button', 1278, 'Paper Feed Adjustment', 30, 34, 140, 16),
        ('button', 1022, 'Gray Adjustment', 30, 56, 140, 16),
        ('default', 1213, 'Back', 130, 88, 60, 16),
    ],
}

HEAD_ALIGNMENT = {
    'id': 132,
    'name': 'IDD_GAP',
    'caption': 'Print Head Alignment [M4100]',
    'size': (230, 136),
    'style': 'screen',
    'controls': [
        ('label', 1228, 'Paper Type', 12, 12, 60, 8),
        ('value', 1203, '', 75, 12, 145, 8),
        ('group', 1229, 'Adjustment Pattern', 8, 28, 214, 34),
        ('button', 1094, 'Print', 150, 40, 60, 16),
        ('group', 1230, 'Adjustment Number', 8, 68, 214, 38),
        ('combo', 1046, '', 20, 82, 60, 120),
        ('button', 1095, 'Set', 150, 80, 60, 16),
        ('default', 1214, 'Back', 162, 114, 60, 16),
    ],
    'items': {1046: ['6', '4', '2', '0', '-2', '-4', '-6']},
}

PAPER_FEED = {
    'id': 178,
    'name': 'IDD_PAPER_FEED',
    'caption': 'Paper Feed Adjustment [M4300]',
    'size': (230, 150),
    'style': 'screen',
    'controls': [
        ('label', 1268, 'Paper Type', 12, 12, 60, 8),
        ('value', 1270, '', 75, 12, 145, 8),
        ('label', 1269, 'Paper Witth', 12, 26, 60, 8),
        ('value', 1271, '', 75, 26, 40, 8),
        ('value', 1277, '[ mm ]', 118, 26, 40, 8),
        ('group', 1272, 'Adjustment Pattern', 8, 42, 214, 34),
        ('button', 1273, 'Print', 150, 54, 60, 16),
        ('group', 1274, 'Adjustment Number', 8, 82, 214, 38),
        ('combo', 1046, '', 20, 96, 60, 160),
        ('button', 1275, 'Set', 150, 94, 60, 16),
        ('default', 1276, 'Back', 162, 128, 60, 16),
    ],
    'items': {1046: ['16', '14', '12', '10', '8', '6', '4', '3', '2', '1', '0', '-1', '-2', '-3', '-4', '-6', '-8',
                     '-10', '-12', '-14', '-16']},
}

DIALOGS = [MAIN, PROGRESS, INK_ALERT, OPERATION_MENU, BUZZER, POWER_SAVING, PERIODIC_CHECK, HEAD_MENU,
           DIAGNOSTIC_CLEANING, FORCED_CLEANING, NOZZLE_CHECK, ADJUSTMENT_MENU, HEAD_ALIGNMENT, PAPER_FEED]
DIALOGS += PRINTER_DIALOGS

# Texts of the test language module (WrenmoorJPN.dll): our translations of a few texts, so that
# a test sees the module's resources in place of the program's.
JAPANESE = {
    'dialogs': {101: 'KV470 プリンターメンテナンスツール [M0000]'},
    'strings': {215: 'KV470 プリンターメンテナンスツール', 400: '選択したプリンターと通信できません。',
                315: '高速', 316: '標準', 317: '高画質'},
}
