#!/usr/bin/env python3
"""Writes citylist.txt, the cities a project's location can be picked from, and
countrycodes.txt, the two-letter code of each country it names.

The cities are the representative places of the time-zone database (Debian's tzdata:
zone.tab for the places and their coordinates, iso3166.tab for the country names), with
the standard UTC offset and the daylight-saving rule of dstrules.txt that each place
follows today. A place that changes its clocks by a rule dstrules.txt does not hold is
left out, so a picked city never carries a wrong rule.

Run it from anywhere; it writes beside itself:  python3 make_city_list.py
"""
import datetime
import os
import re
import unicodedata
import zoneinfo

HERE = os.path.dirname(os.path.abspath(__file__))
ZONEINFO = "/usr/share/zoneinfo"
YEARS = (2026, 2027, 2028)
MONTHS = ["Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"]
WEEKDAYS = ["Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"]

# Places the lists name that the time-zone database has no zone for.
EXTRA = [
    ("A Coruña", "Spain", 43.37135, -8.396),
]

# The state of each United States place, written after a comma as the list shows them.
US_STATES = {
    "New York": "New York", "Detroit": "Michigan", "Louisville": "Kentucky",
    "Monticello": "Kentucky", "Indianapolis": "Indiana", "Vincennes": "Indiana",
    "Winamac": "Indiana", "Marengo": "Indiana", "Petersburg": "Indiana", "Vevay": "Indiana",
    "Chicago": "Illinois", "Tell City": "Indiana", "Knox": "Indiana",
    "Menominee": "Michigan", "Center": "North Dakota", "New Salem": "North Dakota",
    "Beulah": "North Dakota", "Denver": "Colorado", "Boise": "Idaho", "Phoenix": "Arizona",
    "Los Angeles": "California", "Anchorage": "Alaska", "Juneau": "Alaska", "Sitka": "Alaska",
    "Metlakatla": "Alaska", "Yakutat": "Alaska", "Nome": "Alaska", "Adak": "Alaska",
    "Honolulu": "Hawaii",
}


def read_countries():
    names = {}
    with open(os.path.join(ZONEINFO, "iso3166.tab"), encoding="utf-8") as f:
        for line in f:
            if line.startswith("#") or not line.strip():
                continue
            code, name = line.rstrip("\n").split("\t")
            names[code] = name
    return names


def coordinate(text):
    """+DDMM, +DDMMSS, +DDDMM or +DDDMMSS as decimal degrees."""
    sign = -1 if text[0] == "-" else 1
    digits = text[1:]
    width = 2 if len(digits) in (4, 6) else 3
    degrees, minutes = int(digits[:width]), int(digits[width:width + 2])
    seconds = int(digits[width + 2:]) if len(digits) > width + 2 else 0
    return sign * (degrees + minutes / 60 + seconds / 3600)


def decimal_text(value):
    # The reader truncates degrees, minutes and seconds; a fifth of a second towards the
    # far side keeps a whole second from reading back as the one below it.
    nudge = 0.2 / 3600
    return f"{value + (nudge if value >= 0 else -nudge):.5f}"


def parse_rules():
    rules = {}
    with open(os.path.join(HERE, "dstrules.txt"), encoding="utf-8") as f:
        for line in f:
            fields = line.rstrip("\r\n").split("\t")
            if len(fields) != 7:
                continue
            rules[fields[0]] = (parse_transition(*fields[1:4]), parse_transition(*fields[4:7]))
    return rules


def parse_transition(month, day, time):
    base = 0
    if time.endswith("u"):
        base, time = 2, time[:-1]
    elif time.endswith("s"):
        base, time = 1, time[:-1]
    hours, minutes = time.split(":")
    if day.startswith("last"):
        weekday, on_or_after = WEEKDAYS.index(day[-3:]), 0
    else:
        weekday, on_or_after = WEEKDAYS.index(day[:3]), int(day[5:])
    return MONTHS.index(month) + 1, weekday, on_or_after, base, int(hours) * 60 + int(minutes)


def rule_instant(transition, year, standard, before):
    """The UTC instant of a transition, given the zone's standard offset and the offset in
    force just before it (both in minutes)."""
    month, weekday, on_or_after, base, minutes = transition
    if on_or_after == 0:
        day = datetime.date(year + month // 12, month % 12 + 1, 1) - datetime.timedelta(days=1)
        while (day.weekday() + 1) % 7 != weekday:
            day -= datetime.timedelta(days=1)
    else:
        day = datetime.date(year, month, on_or_after)
        while (day.weekday() + 1) % 7 != weekday:
            day += datetime.timedelta(days=1)
    local = datetime.datetime.combine(day, datetime.time()) + datetime.timedelta(minutes=minutes)
    offset = {0: before, 1: standard, 2: 0}[base]
    return local - datetime.timedelta(minutes=offset)


def transitions(zone, year):
    """(UTC instant, offset before, offset after) of each change of the zone's offset in the year."""
    found = []
    start = datetime.datetime(year, 1, 1, tzinfo=datetime.timezone.utc)
    step = datetime.timedelta(hours=1)
    previous = start.astimezone(zone).utcoffset()
    t = start
    while t.year == year:
        t += step
        current = t.astimezone(zone).utcoffset()
        if current != previous:
            # Narrow the hour down to the minute.
            low, high = t - step, t
            while high - low > datetime.timedelta(minutes=1):
                middle = low + (high - low) / 2
                if middle.astimezone(zone).utcoffset() == previous:
                    low = middle
                else:
                    high = middle
            found.append((high.replace(tzinfo=None), int(previous.total_seconds() // 60),
                          int(current.total_seconds() // 60)))
            previous = current
    return found


def zone_facts(name, rules, country):
    """(standard offset in minutes, rule name) of a zone, or None when it changes its clocks
    by no rule the table holds. Where several rules give the same dates, the one named
    after the country wins, then US and EU, then the table's order."""
    zone = zoneinfo.ZoneInfo(name)
    per_year = [transitions(zone, year) for year in YEARS]
    if not any(per_year):
        offset = datetime.datetime(YEARS[0], 6, 1, tzinfo=datetime.timezone.utc).astimezone(zone).utcoffset()
        return int(offset.total_seconds() // 60), ""
    offsets = {o for year in per_year for change in year for o in change[1:]}
    if len(offsets) != 2 or max(offsets) - min(offsets) != 60:
        return None
    standard = min(offsets)
    fitting = [rule for rule, (begin, end) in rules.items()
               if all(len(year) == 2 and matches(year, begin, end, standard, y)
                      for year, y in zip(per_year, YEARS))]
    for preferred in (country, "US", "EU"):
        if preferred in fitting:
            return standard, preferred
    return (standard, fitting[0]) if fitting else None


def matches(changes, begin, end, standard, year):
    expected = {(rule_instant(begin, year, standard, standard), standard, standard + 60),
                (rule_instant(end, year, standard, standard + 60), standard + 60, standard)}
    return expected == set(changes)


def sort_key(text):
    plain = "".join(c for c in unicodedata.normalize("NFKD", text) if not unicodedata.combining(c))
    return plain.casefold(), text


def main():
    countries = read_countries()
    rules = parse_rules()
    rows = []
    left_out = []
    with open(os.path.join(ZONEINFO, "zone.tab"), encoding="utf-8") as f:
        for line in f:
            if line.startswith("#"):
                continue
            code, coords, name = line.rstrip("\n").split("\t")[:3]
            facts = zone_facts(name, rules, countries[code])
            if facts is None:
                left_out.append(name)
                continue
            split = re.match(r"([+-]\d+)([+-]\d+)$", coords)
            city = name.rsplit("/", 1)[-1].replace("_", " ")
            if code == "US":
                city = f"{city}, {US_STATES[city]}"
            rows.append((city, countries[code], decimal_text(coordinate(split.group(1))),
                         decimal_text(coordinate(split.group(2))), *facts))
    for city, country, latitude, longitude in EXTRA:
        zone = {"Spain": "Europe/Madrid"}[country]
        rows.append((city, country, str(latitude), str(longitude),
                     *zone_facts(zone, rules, country)))
    rows.sort(key=lambda row: sort_key(row[0] + ", " + row[1]))
    with open(os.path.join(HERE, "citylist.txt"), "w", encoding="utf-8", newline="\n") as out:
        for city, country, latitude, longitude, offset, rule in rows:
            hours = f"{offset / 60:g}"
            out.write(f"{city}\t{country}\t{latitude}\t{longitude}\t{hours}\t{rule}\n")
    # The two-letter code of each country the list names, by which the program knows the
    # region of a project placed in one of its cities (how it writes dates there).
    codes = {name: code for code, name in countries.items()}
    with open(os.path.join(HERE, "countrycodes.txt"), "w", encoding="utf-8", newline="\n") as out:
        for country in sorted({row[1] for row in rows}):
            out.write(f"{country}\t{codes[country]}\n")
    print(f"{len(rows)} cities; left out (no rule of the table fits): {', '.join(left_out) or 'none'}")


if __name__ == "__main__":
    main()
