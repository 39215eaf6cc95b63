# The maintenance tool's dialog templates of the printer's records: paper settings, history,
# printer management, spool folder, paper information, log collection and firmware update (the
# kinds and styles as in wrenmoor_dialogs.py; positions and sizes are our layout).

PAPER_SETTINGS = {
    'id': 133,
    'name': 'IDD_PAPER_SETTINGS',
    'caption': 'Paper Settings [M2000]',
    'size': (250, 130),
    'style': 'screen',
    'controls': [
        ('label', 1240, 'Paper Type', 12, 12, 60, 8),
        ('combo', 1034, '', 80, 10, 160, 120),
        ('label', 1241, 'Paper Width', 12, 32, 60, 8),
        ('value', 1122, '152', 80, 32, 40, 8),
        ('value', 1123, '[ mm ]', 124, 32, 40, 8),
        ('label', 1242, 'Paper Level', 12, 52, 60, 8),
        ('edit_number', 1036, '', 80, 50, 40, 12),
        ('spin', 1045, '', 120, 50, 10, 12),
        ('value', 1124, '[ m ]', 124, 52, 40, 8),
        ('value', 1125, '(Available Setting Range : 0-65 [m])', 80, 68, 160, 8),
        ('button', 1085, 'Set', 120, 86, 60, 16),
        ('default', 1204, 'Back', 180, 108, 60, 16),
    ],
}

HISTORY_MENU = {
    'id': 163,
    'name': 'IDD_RECORD',
    'caption': 'History [M5000]',
    'size': (200, 110),
    'style': 'screen',
    'controls': [
        ('button', 1006, 'Operation History', 30, 12, 140, 16),
        ('button', 1013, 'Collect Logs', 30, 34, 140, 16),
        ('hidden_button', 1007, 'Parts Replacement History', 30, 56, 140, 16),
        ('default', 1216, 'Back', 130, 88, 60, 16),
    ],
}

OPERATION_HISTORY = {
    'id': 138,
    'name': 'IDD_HISTORY',
    'caption': 'Operation History [M5100]',
    'size': (400, 290),
    'style': 'screen',
    'controls': [
        ('group', 1233, 'Error History', 6, 6, 388, 214),
        ('label', 1283, 'Error', 12, 18, 100, 8),
        ('report', 1017, '', 12, 28, 376, 100),
        ('label', 1234, 'Service Call Error', 12, 134, 100, 8),
        ('report', 1018, '', 12, 144, 250, 70),
        ('button', 1255, 'Save', 328, 198, 60, 16),
        ('group', 1235, 'Total Number of Copies', 6, 226, 388, 30),
        ('label', 1236, 'Total Number of Copies', 12, 240, 100, 8),
        ('value_right', 1131, '', 120, 240, 80, 8),
        ('label', 1237, '[ Copies ]', 206, 240, 60, 8),
        ('default', 1217, 'Back', 334, 266, 60, 16),
    ],
}

PARTS_HISTORY = {
    'id': 144,
    'name': 'IDD_PART_HISTORY',
    'caption': 'Parts Replacement History [M5300]',
    'size': (220, 70),
    'style': 'screen',
    'controls': [
        ('label', 1243, 'Cutter Unit', 12, 14, 70, 8),
        ('value', 1132, '', 90, 14, 120, 8),
        ('default', 1254, 'Back', 150, 46, 60, 16),
    ],
}

COLLECT_LOGS = {
    'id': 145,
    'name': 'IDD_LOG',
    'caption': 'Collect Logs [M5200]',
    'size': (275, 140),
    'style': 'screen',
    'controls': [
        ('label', 1238, 'Connect the printers, and then turn on the power. Click [Save] when ready.', 12, 20, 250, 24),
        ('button', 1003, 'Save', 107, 60, 60, 16),
        ('default', 1218, 'Back', 205, 116, 60, 16),
    ],
}

PRINTER_MANAGEMENT = {
    'id': 167,
    'name': 'IDD_PRINTER_MANAGEMENT',
    'caption': 'Printer Management [M9000]',
    'size': (230, 170),
    'style': 'screen',
    'controls': [
        ('button', 1025, 'Firmware Update', 45, 10, 140, 16),
        ('label', 1246, 'You need to restart the computer after performing the following operation.', 10, 34, 210, 18),
        ('button', 1133, 'Register/Delete Printer', 45, 56, 140, 16),
        ('button', 1024, 'Replace Printer', 45, 76, 140, 16),
        ('button', 1026, 'Spool Folder Settings', 45, 96, 140, 16),
        ('button', 1279, 'Update Paper Information', 45, 116, 140, 16),
        ('default', 1219, 'Back', 160, 146, 60, 16),
    ],
}

UPDATE_PAPER_INFORMATION = {
    'id': 180,
    'name': 'IDD_UPDATE_MEDIA_INFO',
    'caption': 'Update Paper Information [M9400]',
    'size': (275, 148),
    'style': 'screen',
    'controls': [
        ('button', 1001, 'Select Paper Type File', 20, 20, 120, 16),
        ('right', 1259, 'ID:', 150, 24, 20, 8),
        ('value', 1261, '', 174, 24, 90, 8),
        ('button', 1263, 'Execute', 20, 60, 120, 16),
        ('default', 1265, 'Back', 205, 124, 60, 16),
    ],
}

SPOOL_FOLDER = {
    'id': 179,
    'name': 'IDD_SPOOL_FOLDER',
    'caption': 'Spool Folder Settings [M9500]',
    'size': (275, 207),
    'style': 'screen',
    'controls': [
        ('label', 1267, 'Spool Folder', 12, 12, 200, 8),
        ('edit_readonly', 1012, '', 12, 24, 190, 12),
        ('button', 1280, 'Select Folder', 206, 22, 60, 16),
        ('label', 1268, 'Print Data Temporary Storage Folder', 12, 50, 200, 8),
        ('edit_readonly', 1013, '', 12, 62, 190, 12),
        ('button', 1283, 'Select Folder', 206, 60, 60, 16),
        ('button', 1281, 'Set', 140, 183, 60, 16),
        ('default', 1282, 'Back', 206, 183, 60, 16),
    ],
}

FIRMWARE_UPDATE = {
    'id': 165,
    'name': 'IDD_FIRMWARE_UPDATE',
    'caption': 'Firmware Update [M9100]',
    'size': (230, 100),
    'style': 'screen',
    'controls': [
        ('label', 1227, 'Connect all of the printers you want to use, and then turn on the power.\nClick [Update] when ready.',
         12, 12, 206, 36),
        ('button', 1001, 'Update', 85, 54, 60, 16),
        ('default', 1220, 'Back', 160, 78, 60, 16),
    ],
}

REGISTER_DELETE = {
    'id': 168,
    'name': 'IDD_PRINTER_ADD_REMOVE',
    'caption': 'Register/Delete Printer [M9200]',
    'size': (260, 110),
    'style': 'screen',
    'controls': [
        ('label', 1244, 'Connect all of the printers you want to use, and then turn on the power.\r\nPrinters that are not '
         'connected or that are turned off will not be registered to the target printer list.', 12, 10, 236, 40),
        ('label', 1245, 'Click [Execute] when ready.', 12, 54, 236, 8),
        ('button', 1253, 'Execute', 100, 66, 60, 16),
        ('default', 1219, 'Back', 190, 88, 60, 16),
    ],
}

REPLACE_PRINTER = {
    'id': 169,
    'name': 'IDD_PRINTER_REPLACE',
    'caption': 'Replace Printer [M9300]',
    'size': (260, 110),
    'style': 'screen',
    'controls': [
        ('label', 1247, 'Remove the malfunctioning printer, and then connect all printers, including new printers to be '
         'used from now on, and then turn them on.', 12, 10, 236, 40),
        ('label', -1, 'Click [Execute] when ready.', 12, 54, 236, 8),
        ('button', 1082, 'Execute', 100, 66, 60, 16),
        ('default', 1221, 'Back', 190, 88, 60, 16),
    ],
}

SELECT_REPLACE = {
    'id': 176,
    'name': 'IDD_SELECT_REPLACE',
    'caption': 'Select Printer for Replacement [M9310]',
    'size': (340, 160),
    'style': 'plain',
    'controls': [
        ('label', 1250, 'Multiple printers that need to be replaced have been detected. Select one printer to be '
         'replaced.', 10, 8, 320, 18),
        ('report_row', 1017, '', 10, 30, 320, 100),
        ('default', 1222, 'OK', 270, 138, 60, 16),
    ],
}

PRINTER_DIALOGS = [PAPER_SETTINGS, HISTORY_MENU, OPERATION_HISTORY, PARTS_HISTORY, COLLECT_LOGS, PRINTER_MANAGEMENT,
                   UPDATE_PAPER_INFORMATION, SPOOL_FOLDER, FIRMWARE_UPDATE, REGISTER_DELETE, REPLACE_PRINTER,
                   SELECT_REPLACE]
