# The gray adjustment's dialog templates: the menu (135), the adjustment frame (166) with its
# three panes (147 balance, 148 density, 149 gradation, child dialogs) and the two pattern-step
# dialogs (158, 160). Ids, kinds, texts and styles as the screens use them; positions and sizes
# (dialog units) are our layout. Kinds as in wrenmoor_dialogs.py, and: "check" (auto check box),
# "right" (a right-aligned label), "slider" (track bar), "edit" (number edit), "updown" (up-down
# control, set up by its screen), "graph" (a bordered static the screen draws). Style "child" is
# a pane shown inside another dialog.

GRAY_MENU = {
    'id': 135,
    'name': 'IDD_GRAY_MENU',
    'caption': 'Gray Adjustment [M4200]',
    'size': (291, 178),
    'style': 'screen',
    'controls': [
        ('label', 1231, 'Quality', 20, 16, 60, 8),
        ('combo', 1046, '', 90, 14, 180, 100),
        ('button', 1090, 'Color Balance', 70, 44, 150, 18),
        ('button', 1091, 'Density', 70, 70, 150, 18),
        ('button', 1092, 'Gradation', 70, 96, 150, 18),
        ('default', 1215, 'Back', 220, 152, 60, 16),
    ],
}

GRAY_BASE = {
    'id': 166,
    'name': 'IDD_GRAY_BASE',
    'caption': 'GRAY BASE [M42xx]',
    'size': (450, 315),
    'style': 'screen',
    'controls': [
        ('group', 1202, 'Confirm Settings', 6, 190, 438, 118),
        ('graph', 1130, '', 40, 200, 100, 100),
        ('right', 1201, 'Output', 6, 244, 32, 8),
        ('label', 1200, 'Input', 80, 300, 40, 8),
        ('check', 1127, 'Red', 160, 210, 60, 10),
        ('check', 1128, 'Green', 160, 226, 60, 10),
        ('check', 1129, 'Blue', 160, 242, 60, 10),
        ('label', 1199, 'Print Check Pattern', 260, 212, 100, 8),
        ('button', 1111, 'Print', 370, 208, 60, 16),
        ('default', 1198, 'Back', 370, 286, 60, 16),
    ],
}

BALANCE_PANE = {
    'id': 147,
    'name': 'IDD_GRAY_BALANCE',
    'caption': '',
    'size': (450, 187),
    'style': 'child',
    'controls': [
        ('group', 1174, 'Color Balance', 6, 4, 438, 178),
        ('group', 1157, 'Pattern Adjustment', 14, 18, 150, 130),
        ('label', 1158, 'Adjustment Pattern', 22, 36, 70, 8),
        ('button', 1161, 'Print', 96, 32, 60, 16),
        ('label', 1159, 'Direction', 22, 66, 60, 8),
        ('combo', 1101, '', 96, 64, 60, 120),
        ('label', 1160, 'Shift Value', 22, 92, 60, 8),
        ('combo', 1102, '', 96, 90, 60, 100),
        ('group', 1162, 'Manual Adjustment', 172, 18, 264, 130),
        ('label', 1163, 'Color Level', 180, 32, 60, 8),
        ('label', 1164, 'R : ', 180, 52, 16, 8),
        ('value', 1098, '255', 198, 52, 20, 8),
        ('label', 1165, 'G : ', 180, 82, 16, 8),
        ('value', 1099, '255', 198, 82, 20, 8),
        ('label', 1166, 'B : ', 180, 112, 16, 8),
        ('value', 1100, '255', 198, 112, 20, 8),
        ('label', 1167, 'Cyan', 222, 52, 32, 8),
        ('slider', 1097, '', 256, 48, 130, 18),
        ('label', 1170, 'Red', 390, 52, 40, 8),
        ('label', 1168, 'Magenta', 222, 82, 32, 8),
        ('slider', 1049, '', 256, 78, 130, 18),
        ('label', 1171, 'Green', 390, 82, 40, 8),
        ('label', 1169, 'Yellow', 222, 112, 32, 8),
        ('slider', 1050, '', 256, 108, 130, 18),
        ('label', 1172, 'Blue', 390, 112, 40, 8),
        ('button', 1196, 'Set', 300, 158, 60, 16),
        ('button', 1173, 'Clear', 370, 158, 60, 16),
    ],
}

DENSITY_PANE = {
    'id': 148,
    'name': 'IDD_GRAY_DENSITY',
    'caption': '',
    'size': (450, 186),
    'style': 'child',
    'controls': [
        ('group', 1148, 'Density', 6, 4, 438, 176),
        ('group', 1144, 'Pattern Adjustment', 14, 18, 150, 130),
        ('label', 1145, 'Adjustment Pattern', 22, 36, 70, 8),
        ('button', 1136, 'Print', 96, 32, 60, 16),
        ('label', 1146, 'Direction', 22, 66, 60, 8),
        ('combo', 148, '', 96, 64, 60, 100),
        ('label', 1147, 'Shift Value', 22, 92, 60, 8),
        ('combo', 1137, '', 96, 90, 60, 100),
        ('group', 1143, 'Manual Adjustment', 172, 18, 264, 130),
        ('label', 1142, 'Density', 180, 40, 40, 8),
        ('value', 1103, '0', 222, 40, 20, 8),
        ('slider', 1048, '', 200, 66, 220, 18),
        ('label', 1139, 'Light', 200, 90, 40, 8),
        ('centre', 1141, 'Standard', 290, 90, 40, 8),
        ('right', 1140, 'Dark', 380, 90, 40, 8),
        ('button', 1197, 'Set', 300, 158, 60, 16),
        ('button', 1138, 'Clear', 370, 158, 60, 16),
    ],
}


def _gradation_controls():
    out = [
        ('group', 1195, 'Gradation', 6, 4, 438, 178),
        ('group', 1175, 'Pattern Adjustment', 14, 16, 200, 136),
        ('label', 1176, 'Adjustment Pattern', 22, 32, 70, 8),
        ('button', 1177, 'Print', 140, 28, 60, 16),
        ('label', 1178, 'Brightness', 42, 56, 46, 8),
        ('label', 1179, 'Direction', 98, 56, 46, 8),
        ('label', 1180, 'Shift Value', 154, 56, 50, 8),
        ('group', 1187, 'Manual Adjustment', 222, 16, 214, 136),
        ('label', 1188, 'R', 262, 56, 30, 8),
        ('label', 1189, 'G', 314, 56, 30, 8),
        ('label', 1190, 'B', 366, 56, 30, 8),
    ]
    names = [(1181, 1191), (1182, 1192), (1183, 1193)]
    brightness = [(1104, 1045, 1184), (1105, 1055, 1185), (1054, 1056, 1186)]
    directions = [1106, 1047, 1053]
    shifts = [1057, 1058, 1059]
    outputs = [[(1060, 1069), (1061, 1070), (1062, 1071)], [(1063, 1072), (1064, 1073), (1065, 1074)],
               [(1066, 1075), (1067, 1076), (1068, 1077)]]
    for k in range(3):
        y = 72 + 26 * k
        out.append(('label', names[k][0], 'P%d:' % (k + 1), 22, y + 2, 18, 8))
        edit, updown, percent = brightness[k]
        out.append(('edit', edit, '', 42, y, 28, 12))
        out.append(('updown', updown, '', 70, y, 10, 12))
        out.append(('label', percent, '%', 82, y + 2, 10, 8))
        out.append(('combo', directions[k], '', 98, y, 50, 120))
        out.append(('combo', shifts[k], '', 154, y, 50, 100))
        out.append(('label', names[k][1], 'P%d:' % (k + 1), 230, y + 2, 18, 8))
        for c in range(3):
            edit, updown = outputs[k][c]
            out.append(('edit', edit, '', 252 + 52 * c, y, 30, 12))
            out.append(('updown', updown, '', 282 + 52 * c, y, 10, 12))
    out.append(('button', 1194, 'Set', 300, 160, 60, 16))
    out.append(('button', 1096, 'Clear', 370, 160, 60, 16))
    return out


GRADATION_PANE = {
    'id': 149,
    'name': 'IDD_GRAY_GRADATION',
    'caption': '',
    'size': (450, 187),
    'style': 'child',
    'controls': _gradation_controls(),
}

BALANCE_PRINT = {
    'id': 158,
    'name': 'IDD_GRAY_BALANCE_PRINT',
    'caption': 'Print Adjustment Pattern (Color Balance) [M4211]',
    'size': (285, 94),
    'style': 'screen',
    'controls': [
        ('label', 1149, 'Adjustment Pattern Shift Value', 20, 22, 130, 8),
        ('combo', 1150, '', 160, 20, 60, 100),
        ('default', 1256, 'Print', 140, 68, 60, 16),
        ('button', 1257, 'Cancel', 210, 68, 60, 16),
    ],
}

GRADATION_PRINT = {
    'id': 160,
    'name': 'IDD_GRAY_GRADATION_PRINT',
    'caption': 'Print Adjustment Pattern (Gradation) [M4231]',
    'size': (285, 120),
    'style': 'screen',
    'controls': [
        ('label', 1153, 'Adjustment Pattern Shift Value', 20, 12, 130, 8),
        ('label', 1154, 'P1', 40, 32, 20, 8),
        ('combo', 1046, '', 70, 30, 60, 100),
        ('label', 1155, 'P2', 40, 52, 20, 8),
        ('combo', 1047, '', 70, 50, 60, 100),
        ('label', 1156, 'P3', 40, 72, 20, 8),
        ('combo', 1053, '', 70, 70, 60, 100),
        ('default', 1151, 'Print', 140, 96, 60, 16),
        ('button', 1152, 'Cancel', 210, 96, 60, 16),
    ],
}

GRAY_DIALOGS = [GRAY_MENU, GRAY_BASE, BALANCE_PANE, DENSITY_PANE, GRADATION_PANE, BALANCE_PRINT, GRADATION_PRINT]
