"""The strings of the status monitor's UI resource module (KV470STMUI.dll, KV470STMUIR.dll), by id.

Readable source: make_stm_ui.py writes the resource script from it. The texts are ours, written
for the KV470's tables in driver/statusmonitor/tables/fennick_tables.py: the notification items
of its monitor-setting table, the titles and messages of its working and communication states,
the polling period, the ink-purchase message texts and the colour
names of the status module's colour table (colour ids 0 to 15 and 99, strings 34100 + id).
"""

STRINGS = {
    # The notification items: their count, then the item texts (setting ids 1001 to 1011).
    1000: "8",
    1001: "Ink Low",
    1002: "Ink Out",
    1003: "Paper Out",
    1004: "Paper Jam",
    1005: "Maintenance Box Near Full",
    1006: "Maintenance Box Full",
    1007: "Cover Open",
    1008: "Printer Error",
    1009: "Communication Error",
    1010: "Service Required",
    1011: "Roll Paper Near End",
    # Status titles and messages of the status-information rows of the printer's working states
    # and of the communication states (status numbers 1, 11, 10, 128, 166, 16, 21, 22, 111).
    2002: "The printer cannot be reached. Check that it is turned on and connected.",
    2003: "The printer did not answer in time. Check the connection.",
    3003: "Printing is in progress.",
    3004: "It is ready to print.",
    3023: "The print head is being cleaned. Please wait.",
    3025: "The printer is not ready.",
    3049: "The printer is in power save mode. It wakes when a job arrives.",
    3071: "The printer is busy. Please wait.",
    3503: "Printing",
    3504: "Ready",
    3523: "Cleaning",
    3525: "Not Ready",
    3528: "Communication Error",
    3553: "Power Save",
    3575: "Busy",
    3606: "Communication Error",
    # The local polling period of the status window, in seconds.
    1340: "10",
    # The ink-purchase message (31080; 31088 for language 4), its mobile form and captions.
    31080: "Buy genuine ink cartridges online?\nThe purchase page opens in your web browser.",
    31088: "Buy genuine ink cartridges online?\nThe purchase page of your region opens in your web browser.",
    31089: "Send the ink purchase page to your mobile phone?",
    31090: "Online Ink Purchase Utility",
    31091: "Send to Mobile Phone",
    # Colour names (colour id: 34100 + id; 99: 34199).
    34100: "Black",
    34101: "Cyan",
    34102: "Magenta",
    34103: "Yellow",
    34104: "Light Cyan",
    34105: "Light Magenta",
    34106: "Light Black",
    34107: "Matte Black",
    34108: "Light Light Black",
    34109: "Red",
    34110: "Blue",
    34111: "Gloss Optimizer",
    34112: "Orange",
    34113: "Green",
    34114: "Violet",
    34115: "White",
    34199: "Other",
    # Cartridge names of the table module's cartridge tables (slot 0 to 5: the ink code follows).
    4150: "Yellow ",
    4151: "Light Cyan ",
    4152: "Cyan ",
    4153: "Light Magenta ",
    4154: "Black ",
    4155: "Magenta ",
    30665: "Yellow ",
    30666: "Light Cyan ",
    30667: "Cyan ",
    30668: "Light Magenta ",
    30669: "Black ",
    30670: "Magenta ",
    31398: "Cartridge",
    31400: "Yellow",
    31401: "Light Cyan",
    31402: "Cyan",
    31403: "Light Magenta",
    31404: "Black",
    31405: "Magenta",
    # The ink-set alert's extra message: ink set 1, ink set Q.
    30590: "The photo black ink set is installed. ",
    30591: "The matte black ink set is installed. ",
    # The pages of the trouble-shooting step resource 11010.
    11100: "Open the front cover and find the jammed paper.",
    11101: "Pull the paper out slowly with both hands.",
    11102: "Close the cover. The printer resumes the job.",
}
