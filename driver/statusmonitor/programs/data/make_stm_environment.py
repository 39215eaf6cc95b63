#!/usr/bin/env python3
"""Writes the KV470 driver's status-monitor files from kv470_environment.py (our own data).

    make_stm_environment.py OUTDIR [--arch x64|x86|native] [--package]

OUTDIR gets KV470STM.INF, KV470STM.VIF, KV470STM.DAT, KV470STM.INI (8-bit text, CR LF) and
kv470_environment.h: the same texts for tests, and every key line as the readers must take it
(section, key, values with their double quotes). The model profile names the status module and
its table module of the architecture (x86: their 32-bit files). With --package only the two
files the driver package carries beside its driver-information file: KV470STM.DAT and
KV470STM.INI."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import kv470_environment as env  # noqa: E402


def token(value):
    kind, data = value
    if kind == "text":
        return '"' + str(data).replace('"', '""') + '"'
    if kind == "number":
        return str(int(data))
    if kind == "bare":
        return str(data)
    if kind == "folder":
        return "DRIVERDIR" if data == "" else 'DRIVERDIR+"\\' + data + '"'
    raise ValueError("unknown value kind " + kind)


class Text:
    """A file's lines and its key lines as (section, key, values)."""

    def __init__(self, comment):
        self.lines = ["; " + comment]
        self.entries = []
        self.section = None

    def begin(self, section):
        self.lines.append("[" + section + "]")
        self.section = section

    def key(self, key, values):
        self.lines.append(key + " = " + ", ".join(values))
        self.entries.append((self.section, key, values))

    def plain(self, key, value):
        # A profile line (read with the profile functions: no blanks around "=").
        self.lines.append(key + "=" + value)
        self.entries.append((self.section, key, [value]))

    def text(self):
        return "".join(line + "\r\n" for line in self.lines)


def template(t, slot, key_path, menu_slot=None, setup=False):
    t.key("REGPATH", [slot, token(("text", key_path))])
    for name, value, tags in env.DRIVER_VALUES:
        # The set-up program writes a tagged value only where a system tag fits ("ALL": every
        # system); its build tags only exclude.
        if setup and tags:
            tags = ["ALL"] + tags
        t.key("REGENTER", [slot, token(("text", name)), token(value)] + tags)
    if menu_slot:
        t.key("REGPATH", [menu_slot, token(("text", key_path + "\\Menu"))])
        t.key("REGENTER", [menu_slot, token(("text", "Separators")), token(("text", env.MENU_SEPARATORS))])
        for item, value in env.MENU_ITEMS:
            t.key("REGENTER", [menu_slot, token(("text", item)), token(value)])


def inf():
    t = Text("KV470 status-monitor environment (set-up program)")
    t.begin("Install")
    for key, values in env.INF_INSTALL:
        t.key(key, [token(v) for v in values])
    template(t, "REG0", env.DRIVER_KEY, setup=True)
    for key, program, parameters, start, stop in env.INF_KICK_MODULES:
        t.key(key, [token(program), token(("text", parameters)), token(("text", start)), token(("text", stop))])
    t.begin(env.MODEL)
    t.plain("RegistryBaseSTM", str(env.REGISTRY_BASE))
    return t


def dat():
    t = Text("KV470 status-monitor data (registry template)")
    t.begin("Install")
    template(t, "DRV", env.DRIVER_KEY, "MNU")
    template(t, "DRVEX", env.DRIVER_EX_KEY, "MNUEX")
    t.key("REGPATH", ["PRF", token(("text", env.PROFILE_KEY))])
    t.key("REGENTER", ["PRF", token(("text", env.MODEL)), token(("folder", env.BASE + ".INI"))])
    return t


def vif():
    t = Text("KV470 driver information")
    t.begin("User Mode Printer Driver Information")
    for key, value in env.VIF:
        t.plain(key, value)
    return t


def csic_value(code1, code2, name):
    """A cartridge information entry as the reader takes it: "code 1,code 2,name", each
    character as two hexadecimal digits of its code."""
    if not (0 <= code1 <= 0xFFFF and 0 <= code2 <= 0xFFFF):
        raise ValueError("CSIC codes are 16-bit: %r" % ((code1, code2),))
    if "," in name or not name.isascii() or not name.isprintable():
        raise ValueError("CSIC name must be printable ASCII without a comma: %r" % name)
    text = "%d,%d,%s" % (code1, code2, name)
    value = "".join("%02X" % ord(c) for c in text)
    if len(value) > 259:  # the reader takes at most 259 characters
        raise ValueError("CSIC entry too long: %r" % name)
    return value


def profile(arch):
    t = Text("KV470 model profile")
    for section, keys in env.PROFILE:
        t.begin(section)
        for key, value in keys:
            if arch == "x86" and key in env.X86_PROFILE_KEYS:
                value = env.X86_MODULE_NAMES.get(value, value)
            t.plain(key, value)
    t.begin("CSIC")
    numbers = {}
    for family, code1, code2, name in env.CSIC_ENTRIES:
        if family not in ("BLACK", "COLOR"):
            raise ValueError("CSIC family must be BLACK or COLOR: %r" % family)
        n = numbers.get(family, 0)
        numbers[family] = n + 1
        t.plain("%s%02d" % (family, n), csic_value(code1, code2, name))
    return t


def c_string(text):
    out = []
    for line in text.split("\r\n")[:-1]:
        out.append('    "' + line.replace("\\", "\\\\").replace('"', '\\"') + '\\r\\n"')
    return "\n".join(out) if out else '    ""'


def header(files):
    lines = ["// Written by make_stm_environment.py from kv470_environment.py: do not edit.", "#pragma once", ""]
    lines.append('inline const char kStmEnvironmentDriver[] = "' + env.DRIVER + '";')
    lines.append('inline const char kStmEnvironmentDriverEx[] = "' + env.DRIVER_EX + '";')
    lines.append('inline const char kStmEnvironmentModel[] = "' + env.MODEL + '";')
    lines.append("")
    lines.append("struct StmEnvironmentEntry {")
    lines.append("    const char* file;     // the file's name")
    lines.append("    const char* section;")
    lines.append("    const char* key;")
    lines.append("    const char* values[8];  // as the readers take them, double quotes kept")
    lines.append("};")
    lines.append("")
    for name, t in files:
        ident = "kStmEnvironment" + name.split(".")[1].capitalize()
        lines.append("inline const char " + ident + "[] =")
        lines.append(c_string(t.text()) + ";")
        lines.append("")
    lines.append("inline const StmEnvironmentEntry kStmEnvironmentEntries[] = {")
    for name, t in files:
        for section, key, values in t.entries:
            quoted = ", ".join('"' + v.replace("\\", "\\\\").replace('"', '\\"') + '"' for v in values)
            lines.append('    {"' + name + '", "' + section + '", "' + key + '", {' + quoted + "}},")
    lines.append("};")
    return "\n".join(lines) + "\n"


def main():
    args = sys.argv[1:]
    package = "--package" in args
    args = [a for a in args if a != "--package"]
    arch = "x64"
    if len(args) == 3 and args[1] == "--arch" and args[2] in ("x64", "x86", "native"):
        arch = args[2]
        args = args[:1]
    if len(args) != 1:
        sys.exit(__doc__)
    out = args[0]
    os.makedirs(out, exist_ok=True)
    try:
        files = [(env.BASE + ".INF", inf()), (env.BASE + ".VIF", vif()), (env.BASE + ".DAT", dat()),
                 (env.BASE + ".INI", profile(arch))]
    except ValueError as error:
        sys.exit("make_stm_environment.py: " + str(error))
    if package:
        files = [f for f in files if f[0] in (env.BASE + ".DAT", env.BASE + ".INI")]
    for name, t in files:
        for section, key, values in t.entries:
            if len(values) > 8:
                sys.exit(name + ": more than eight values for " + key)
        with open(os.path.join(out, name), "wb") as f:
            f.write(t.text().encode("ascii"))
    if not package:
        with open(os.path.join(out, "kv470_environment.h"), "w", newline="\n") as f:
            f.write(header(files))


if __name__ == "__main__":
    main()
