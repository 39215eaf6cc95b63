"""The KV470's standard output profile, KV470STD.ICC (the driver-information file's
"StandardICCProfile"): the profile every KV470 media falls back to, as the data set gives no media
an output profile of its own (no "ZULProfiles" section). make_profile.py writes it from this table.

The driver's colour tables are fitted so that the printer reproduces the sRGB colour of every RGB
value it is sent (the emulated KV470's chart prints at a mean CIEDE2000 of about 1; docs/data.md),
so the profile describes the printer's RGB as sRGB on a paper white taken as the D50 reference:
the device-to-PCS tables are sRGB into CIELAB (D50, Bradford-adapted primaries), the PCS-to-device
tables the inverse clipped into the device's cube, and the gamut table marks every CIELAB colour
whose inverse leaves the cube.
"""

FILE = 'KV470STD.ICC'
DESCRIPTION = 'KV470 Standard'
COPYRIGHT = 'No copyright, use freely'
# The profile's creation date and time (year, month, day, hour, minute, second): fixed, so that
# every build writes the same bytes.
CREATED = (2026, 1, 5, 9, 0, 0)

# The drivers whose queues the profile serves (the private tag 'drvn'): the KV470's driver and
# its edition B, by the names the driver package installs them under.
DRIVER_NAMES = ['Quintara KV470', 'Quintara KV470 EX']

# The PCS white (D50) and the device's colour model: the sRGB primaries adapted to D50 (rows X, Y
# and Z, columns red, green and blue; the generator scales each row so that the device's white is
# D50 exactly), and the sRGB transfer curve.
D50 = (0.9642, 1.0, 0.8249)
RGB_TO_XYZ_D50 = (
    (0.4360747, 0.3850649, 0.1430804),
    (0.2225045, 0.7168786, 0.0606169),
    (0.0139322, 0.0971045, 0.7141733),
)
TRANSFER = 'sRGB'   # 12.92 x below 0.04045 / 12.92, else ((v + 0.055) / 1.055) ^ 2.4

# Grid points per axis of the tables: device to PCS (RGB), PCS to device and gamut (CIELAB).
GRID_TO_PCS = 17
GRID_FROM_PCS = 33
GRID_GAMUT = 17
# How far outside the cube (in linear device units) a colour may lie and still count as in gamut:
# the rounding of the table entries.
GAMUT_TOLERANCE = 0.002
