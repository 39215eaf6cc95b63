#!/usr/bin/env python3
"""Writes ctest's cost data (the order it starts tests in) from a full run's recorded times.

ctest starts the tests of higher cost first. A test that holds a resource lock runs in a chain
with the others of its lock, one at a time: those chains set the wall time of a run, so every
locked test comes before every free one (the longest first within each group), and the free
tests fill the other slots around them.

    ctest --show-only=json-v1 | test-order.py tools/test-times.txt > CTestCostData.txt
"""
import json
import sys

LOCKED_FIRST = 100000.0


def main():
    times = {}
    with open(sys.argv[1]) as f:
        for line in f:
            fields = line.split()
            if len(fields) == 2 and not line.startswith('#'):
                times[fields[0]] = float(fields[1])
    tests = json.load(sys.stdin).get('tests', [])
    for test in tests:
        name = test['name']
        locked = any(p.get('name') == 'RESOURCE_LOCK' for p in test.get('properties', []))
        cost = times.get(name, 1.0) + (LOCKED_FIRST if locked else 0.0)
        print(f'{name} 1 {cost:.1f}')
    print('---')


if __name__ == '__main__':
    main()
