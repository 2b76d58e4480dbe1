#!/usr/bin/env python3
"""Draws the include arrows between the top-level folders of the desktop application and
lists the ones that run back up against its floors.

The application's folders stand in floors, and a folder includes only the folders under
it (ARCHITECTURE.md): app on top, then helpers, widgets, canvas and property_models (one
floor), plan_tools, commands, models and tagging (one floor), and appengine at the bottom.
An arrow A -> B says that some file under A includes a header under B; it runs back up
when B's floor is not below A's. The program's entry point (main.cpp) counts as a file of
app. Tests are not counted: they may include any floor.

    scripts/folder_floors.py            the arrows and a summary
    scripts/folder_floors.py --files    also the include lines of each arrow that runs back up
    scripts/folder_floors.py --check    as --files, and fails when an arrow runs back up or
                                        a folder stands on no floor (the test command runs it)

Only the application's own headers count: an include that names no file under the
application's folder (a component's "appengine/usage_tracker.h", say) is not an arrow.
"""
import argparse
import collections
import os
import re
import sys

FLOORS = [['app'], ['helpers'], ['widgets'], ['canvas', 'property_models'], ['plan_tools'], ['commands'],
          ['models', 'tagging'], ['appengine']]
ENTRY_POINT_FLOOR = 'app'
NOT_COUNTED = {'tests'}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def folder_of(path):
    """The top-level folder of a path relative to the application's folder; a file at its
    top (the entry point) stands with the composition root."""
    parts = os.path.normpath(path).split(os.sep)
    return parts[0] if len(parts) > 1 else ENTRY_POINT_FLOOR


def arrows(root):
    """{(from, to): [(file, included header)]} over the application's sources."""
    found = collections.defaultdict(list)
    for folder, _, files in os.walk(root):
        here = os.path.relpath(folder, root)
        top = folder_of(os.path.join(here, 'x'))
        if top in NOT_COUNTED:
            continue
        for name in files:
            if not name.endswith(('.h', '.cpp')):
                continue
            source = os.path.join(folder, name)
            with open(source, encoding='utf-8', errors='replace') as text:
                includes = INCLUDE.findall(text.read())
            for header in includes:
                if os.path.exists(os.path.join(root, header)):
                    target = folder_of(header)
                elif os.path.exists(os.path.join(folder, header)):
                    target = folder_of(os.path.relpath(os.path.join(folder, header), root))
                else:
                    continue
                if target != top:
                    found[(top, target)].append((os.path.relpath(source, root), header))
    return found


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('--root', default=os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir,
                                                       'software', 'applications', 'ferrix'),
                        help="the application's folder")
    parser.add_argument('--files', action='store_true', help='list the include lines of the arrows that run back up')
    parser.add_argument('--check', action='store_true',
                        help='as --files, and exit 1 when an arrow runs back up or a folder stands on no floor')
    options = parser.parse_args()
    root = os.path.normpath(options.root)

    floor = {name: index for index, names in enumerate(FLOORS) for name in names}
    found = arrows(root)
    up = {arrow for arrow in found if arrow[0] in floor and arrow[1] in floor and floor[arrow[1]] <= floor[arrow[0]]}
    outside = {arrow for arrow in found if arrow[0] not in floor or arrow[1] not in floor}

    for arrow in sorted(found):
        mark = 'up' if arrow in up else ('?' if arrow in outside else '')
        print(f'{mark:>3} {arrow[0]} -> {arrow[1]} ({len(found[arrow])})')
        if (options.files or options.check) and arrow in up:
            for source, header in sorted(found[arrow]):
                print(f'        {source}: {header}')
    print(f'{len(found)} arrows, {len(up)} running back up, {len(outside)} from or to a folder of no floor (?)')
    if not found:
        print(f'no include between the folders of {root}: is it the application?')
        return 1
    return 1 if options.check and (up or outside) else 0


if __name__ == '__main__':
    sys.exit(main())
