#!/usr/bin/env python3
"""Which sources of a Windows build may take <windows.h> in their precompiled header.

Arguments: the listing of the sources (written by kv_windows_pch in cmake/kv.cmake: one line per
C++ source, `target<TAB>source`), the project root, the compiler's -M output for the
precompiled headers (whose identifiers a macro defined before <windows.h> must not be), and its
-dM -E output for them and for their standard headers alone (the difference: the macros of
<windows.h>, which no code before <windows.h> may use).
Output (stdout): each target with a source that may, its name on a line, followed by a line
`target<TAB>source` for each of its sources that may not (the target either compiles those
without the header or keeps its own), and `target<TAB>source<TAB>later` for each that may only
behind the standard headers: it includes another system header before <windows.h>. A library's
header is <windows.h> alone, so only a source whose first system header is <windows.h> takes it
unchanged (the order of the C headers decides details such as whether the C library's inline
wrappers, snprintf and the like, are static); a test's comes after GoogleTest's and the standard
headers, which every test source already had in front.

A precompiled header comes in front of a source's own text, so <windows.h> there must change
nothing the source sees: the source must include <windows.h> itself, directly or through our
headers, and must not prepare that include. The scan follows the #include lines of
the source and of our headers (the project root is the include folder) and counts an include
only outside preprocessor conditions, or within an include guard or `#ifdef _WIN32` (true in
these builds); an include under any other condition does not count. A source may not when it:
  - never reaches <windows.h> that way;
  - uses a name before it does that <windows.h> defines as a macro (`FreeModule`, `ERROR`:
    its text would change), in code or in a condition;
  - defines a macro before it does whose name the precompiled headers use (WIN32_LEAN_AND_MEAN,
    NOGDI, STRICT ... change what <windows.h> declares), beyond include guards, or defines a
    reserved name (`_USE_MATH_DEFINES`) anywhere; a definition under a condition known false in
    these builds (`#ifndef _WIN32`) does not count;
  - includes <winsock2.h>, <ws2tcpip.h> or <initguid.h> anywhere (the first two must come before
    <windows.h>; after <initguid.h> the GUIDs that <windows.h> declares become definitions).
A source that does not exist yet (generated) may not either.
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
DIRECTIVE = re.compile(r'^\s*#\s*(\w+)\s*(.*)$')
WINDOWS = 'windows.h'
REFUSED = {'winsock2.h', 'ws2tcpip.h', 'initguid.h', 'winsock.h'}
SOURCE_SUFFIXES = ('.cpp', '.cc', '.cxx')
TRUE_CONDITIONS = {'ifdef _WIN32', 'if defined(_WIN32)', 'if defined _WIN32'}
FALSE_CONDITIONS = {'ifndef _WIN32', 'if !defined(_WIN32)', 'if !defined _WIN32'}


IDENTIFIER = re.compile(r'[A-Za-z_][A-Za-z0-9_]*')
CODE = re.compile(r'//[^\n]*|/\*.*?\*/|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'', re.S)


def code_only(text):
    """The text without comments and literals (each replaced by a space, its newlines kept)."""
    return CODE.sub(lambda m: ' ' + '\n' * m.group(0).count('\n'), text)


class Scan:
    def __init__(self, root):
        self.root = root
        self.memo = {}

    def resolve(self, name, here, quoted):
        candidates = [os.path.join(here, name)] if quoted else []
        candidates.append(os.path.join(self.root, name))
        for c in candidates:
            if os.path.isfile(c):
                return os.path.normpath(c)
        return None

    def file(self, path, stack=()):
        """(reaches windows.h, macros defined before it does, every macro defined, includes a
        refused header, identifiers used before it does, every identifier used, includes another
        system header before it does)"""
        if path in self.memo:
            return self.memo[path]
        if path in stack:
            return (False, set(), set(), False, set(), set(), False)
        reaches = refused = system_before = False
        before, every = set(), set()
        used_before, used = set(), set()
        try:
            text = open(path, encoding='utf-8', errors='replace').read()
        except OSError:
            return (False, set(), set(), True, set(), set(), True)
        # The lines without comments and literals, and as they stand (for an include's name).
        raw = text.splitlines()
        lines = code_only(text).splitlines()
        # Each open condition: True or False where it is known in these builds, None where not.
        # An include counts only under known-true conditions; a definition counts unless a
        # condition is known false.
        conditions = []
        guard = None
        pending_guard = None
        first_condition = True
        for number, line in enumerate(lines):
            m = DIRECTIVE.match(line)
            if (not m or m.group(1) != 'include') and False not in conditions:
                words = set(IDENTIFIER.findall(line))
                used |= words
                if not reaches:
                    used_before |= words
            if not m:
                continue
            word, rest = m.group(1), ' '.join(m.group(2).split())
            if pending_guard is not None:
                # `#ifndef X` first in a header is its include guard only when `#define X` follows.
                if word == 'define' and rest.split(' ')[0] == pending_guard:
                    guard = pending_guard
                    conditions[-1] = True
                pending_guard = None
            if word in ('if', 'ifdef', 'ifndef'):
                text = f'{word} {rest}'
                counts = True if text in TRUE_CONDITIONS else False if text in FALSE_CONDITIONS else None
                if first_condition and word == 'ifndef' and not path.endswith(SOURCE_SUFFIXES):
                    pending_guard = rest
                first_condition = False
                conditions.append(counts)
            elif word == 'else':
                if conditions and conditions[-1] is not None:
                    conditions[-1] = not conditions[-1]
            elif word == 'elif':
                if conditions:
                    conditions[-1] = False if conditions[-1] else None
            elif word == 'endif':
                if conditions:
                    conditions.pop()
            elif word in ('define', 'undef'):
                name = re.split(r'[(\s]', rest, 1)[0]
                if name and name != guard and False not in conditions:
                    every.add(name)
                    if not reaches:
                        before.add(name)
            elif word == 'include':
                inc = INCLUDE.match(raw[number]) if number < len(raw) else None
                if not inc:
                    continue
                quoted, name = inc.group(1) == '"', inc.group(2)
                base = name.lower().split('/')[-1]
                if base in REFUSED:
                    refused = True
                if not all(c is True for c in conditions):
                    continue
                if base == WINDOWS and not quoted:
                    reaches = True
                    continue
                if not quoted and not reaches:
                    system_before = True
                target = self.resolve(name, os.path.dirname(path), quoted)
                if target is None:
                    continue
                r, b, e, x, ub, u, sb = self.file(target, stack + (path,))
                refused = refused or x
                every |= e
                used |= u
                if not reaches:
                    before |= b if r else e
                    used_before |= ub if r else u
                    system_before = system_before or sb
                if r:
                    reaches = True
        result = (reaches, before, every, refused, used_before, used, system_before)
        self.memo[path] = result
        return result


def identifiers(depfile):
    """Every identifier of the headers a precompiled header holds (a compiler's -M output)."""
    text = open(depfile, encoding='utf-8', errors='replace').read().replace('\\\n', ' ')
    found = set()
    for item in text.split()[1:]:
        if item.endswith(':') or not os.path.isfile(item):
            continue
        found.update(re.findall(r'[A-Za-z_][A-Za-z0-9_]*',
                                open(item, encoding='utf-8', errors='replace').read()))
    return found


def macros(listing):
    """The names of the macros in a compiler's -dM -E output."""
    found = set()
    for line in open(listing, encoding='utf-8', errors='replace'):
        m = re.match(r'#define ([A-Za-z_][A-Za-z0-9_]*)', line)
        if m:
            found.add(m.group(1))
    return found


def usable(result, names, windows_macros):
    """Whether <windows.h> and the other precompiled headers in front of a source change
    nothing it sees."""
    reaches, before, every, refused, used_before, _, _ = result
    if not reaches or refused:
        return False
    # A macro defined before <windows.h> that the headers use changes what they declare; a
    # reserved name (`_USE_MATH_DEFINES`, `_WIN32_WINNT`) may change a standard header's too;
    # and a name that <windows.h> makes a macro (`FreeModule`, `ERROR`) would be replaced where
    # the source used it before including <windows.h>.
    return (not (before & names) and not any(n.startswith('_') for n in every)
            and not (used_before & windows_macros))


def main():
    listing, root, depfile, all_macros, standard_macros = sys.argv[1:6]
    scan = Scan(root)
    names = identifiers(depfile)
    windows_macros = macros(all_macros) - macros(standard_macros)
    sources = {}
    for line in open(listing, encoding='utf-8'):
        line = line.rstrip('\n')
        if line:
            target, source = line.split('\t', 1)
            verdict = 'no'
            if os.path.isfile(source):
                result = scan.file(os.path.normpath(source))
                if usable(result, names, windows_macros):
                    verdict = 'later' if result[6] else 'first'
            sources.setdefault(target, []).append((source, verdict))
    for target in sorted(sources):
        if any(verdict != 'no' for _, verdict in sources[target]):
            print(target)
            for source, verdict in sources[target]:
                if verdict == 'no':
                    print(f'{target}\t{source}')
                elif verdict == 'later':
                    print(f'{target}\t{source}\tlater')


if __name__ == '__main__':
    main()
