#!/usr/bin/env python3
"""Ranks the steps of a Ninja build by their time, from the build folder's .ninja_log.

    scripts/rank_build_steps.py build/cold [how many steps, default 30]

Prints the costliest steps, then the time of each target (object files grouped by the
CMakeFiles/<target>.dir folder they are built in), then the sum. The times are wall times
of each step, so on a busy machine they are longer than the CPU time the step took; they
still show where a build's time goes. Only the last run of each output counts.
"""
import collections
import os
import re
import sys


def read_log(folder):
    # A step with several outputs (a moc run, a custom command) has a line for each, all
    # with the same times and command hash: it counts once, under its first output.
    by_output = {}
    with open(os.path.join(folder, ".ninja_log")) as log:
        for line in log:
            if line.startswith("#"):
                continue
            fields = line.rstrip("\n").split("\t")
            if len(fields) < 5:
                continue
            by_output[fields[3]] = (int(fields[0]), int(fields[1]), fields[4])
    steps = {}
    seen = set()
    for output, (start, end, command) in by_output.items():
        if (start, end, command) in seen:
            continue
        seen.add((start, end, command))
        steps[output] = (end - start) / 1000.0
    return steps


def target_of(output):
    found = re.search(r"CMakeFiles/([^/]+)\.dir/", output)
    if found:
        return found.group(1)
    return "(links and other steps)"


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "."
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 30
    steps = read_log(folder)
    total = sum(steps.values())
    print(f"{'seconds':>8}  step")
    for output, seconds in sorted(steps.items(), key=lambda item: -item[1])[:count]:
        print(f"{seconds:8.1f}  {output}")
    by_target = collections.defaultdict(lambda: [0.0, 0.0, 0])
    for output, seconds in steps.items():
        entry = by_target[target_of(output)]
        entry[0] += seconds
        entry[1] = max(entry[1], seconds)
        entry[2] += 1
    print(f"\n{'seconds':>8} {'longest':>8} {'steps':>6}  target")
    for target, (seconds, longest, number) in sorted(by_target.items(), key=lambda item: -item[1][0]):
        print(f"{seconds:8.1f} {longest:8.1f} {number:6d}  {target}")
    print(f"\n{total:8.1f}  all {len(steps)} steps")


if __name__ == "__main__":
    main()
