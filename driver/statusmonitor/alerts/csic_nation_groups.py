"""The nations of the cartridge warnings, grouped by what they select.

Readable source of the two nation tables of the warning chooser (g_dwCsicWrTypeGrp and
g_dwCsicWrTypeGrp2), expanded by make_csic_nations.py at build time. Each group gives the
(display type, timing type, help flag) of the first table, those of the second, and its nations
(Windows geographical location ids of class nation). Both tables list the same nations in the
order of the groups and end with the row of nation -1 (0, 0, 0), which stands for every other
nation.
"""

GROUPS = [
    ((1, 0, 0), (1, 0, 0), [39, 244, 12, 183]),
    ((2, 1, 0), (2, 1, 0), [11, 246, 66, 72, 99, 54, 51, 124, 46, 65, 225, 182, 192, 185, 18, 32, 249, 187, 26,
                            106, 166]),
    ((0, 0, 1), (5, 4, 1), [110, 68, 5, 3, 224, 4, 6, 7, 9, 8, 261, 117, 118, 121, 240, 241, 67, 70, 73, 71, 14,
                            164, 176, 89, 57, 197, 87, 49, 86, 100, 196, 59, 98, 136, 93, 88, 108, 129, 50, 43,
                            205, 233, 263, 214, 213, 62, 90, 264, 223, 221, 220, 217, 143, 212, 260, 208, 210,
                            269, 343, 216, 239, 75, 41, 234, 61, 94, 232, 235, 175, 254, 173, 334, 177, 17, 253,
                            184, 109, 77, 306, 81, 84, 35, 245, 38, 28, 29, 21, 191, 25, 19, 193, 331, 19618,
                            149, 156, 157, 163, 15126, 160, 162, 168, 152, 159, 125, 126, 140, 141, 148, 145,
                            142, 200, 147, 204, 146, 139, 198, 203, 242, 69, 209]),
    ((1, 2, 1), (1, 2, 1), [134]),
    ((3, 0, 1), (3, 0, 1), [154, 45]),
    ((1, 3, 1), (1, 3, 1), [151, 104, 237]),
    ((1, 1, 1), (2, 3, 1), [113, 111, 40, 215, 42, 227, 178, 190, 23, 201, 34, 37, 251, 167, 27, 165, 138,
                            7299303]),
    ((1, 0, 1), (1, 0, 1), [122]),
]

# The row that ends each table and answers for every nation not listed.
OTHER_NATIONS = (-1, 0, 0, 0)
