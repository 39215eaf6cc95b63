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

PRINTER_DIALOGS = [PAPER_SETTINGS]
