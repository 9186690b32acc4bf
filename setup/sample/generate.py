#!/usr/bin/env python3
"""Writes the sample river system as the data program's river data text files.

水城川 (MIZUKI) runs 20 km with sections every 200 m; 桜井川 (SAKURAI) joins it from the
left bank at 8.0 km and runs 6 km. Both meander, so the sections of a bend fan out and
the bend search finds expansion and contraction points. Present sections of the 2015 and
2023 surveys, planned sections of 2023, the levees, bed material at every section, the
structures the riverbed run takes (weir, piers, submerged bridge, drop structures), tree
groups, and of one flood its trace levels, the levels at a gauge and the discharge hydrographs
the riverbed run takes.

Run it from anywhere: python3 generate.py. It rewrites the files beside itself and prints
the normal and critical depth of a typical main river section at the design discharge.
"""
import datetime
import math
import os

HERE = os.path.dirname(os.path.abspath(__file__))

GRAVITY = 9.8
SURVEYS = (2015, 2023)
PLAN_YEAR = 2023


class River:
    def __init__(self, romaji, kanji, code, length, bed0, slope, half_channel, plain, plain_height,
                 crown_height, channel_n, plain_n, points_step):
        self.romaji, self.kanji, self.code = romaji, kanji, code
        self.length, self.bed0, self.slope = length, bed0, slope
        self.half_channel = half_channel  # half the low-water channel's bed width, m
        self.plain = plain                # flood plain width on each side, m
        self.plain_height = plain_height  # flood plain above the thalweg, m
        self.crown_height = crown_height  # levee crown above the thalweg, m
        self.channel_n, self.plain_n = channel_n, plain_n
        self.points_step = points_step    # spacing of the surveyed points, m
        self.drops = []                   # (km, step m): the bed is higher upstream
        self.centre = []                  # centre line (x, y) in km every `STEP_KM`

    def bed(self, km):
        z = self.bed0 + km * 1000.0 * self.slope
        for at, step in self.drops:
            if km > at + 1e-6:
                z += step
        return z


MAIN = River("MIZUKI", "水城川", 0, 20.0, 2.0, 1 / 1000, 40.0, 55.0, 3.0, 7.5, 0.030, 0.040, 1.0)
TRIB = River("SAKURAI", "桜井川", 1, 6.0, 10.0, 1 / 800, 20.0, 28.0, 2.5, 6.0, 0.032, 0.045, 1.0)
TRIB.drops = [(3.0, 1.0)]
CONFLUENCE_KM = 8.0

# Design discharges (m3/s): main river below and above the confluence, tributary.
Q_LOWER, Q_UPPER, Q_TRIB = 1500.0, 1100.0, 400.0

STEP_KM = 0.2
BANK_SLOPE = 2.0   # horizontal per vertical, low-water channel banks
LEVEE_SLOPE = 2.0  # horizontal per vertical, river side of the levee


def kms(river):
    return [round(i * STEP_KM, 3) for i in range(int(round(river.length / STEP_KM)) + 1)]


# --- plan of the rivers ------------------------------------------------------------------

def heading(river, s):
    """Direction of the centre line going upstream, radians from east."""
    if river is MAIN:
        return math.pi / 2 + 0.45 * math.sin(2 * math.pi * s / 5.0)
    return TRIB.start_heading + 0.30 * math.sin(2 * math.pi * s / 3.0)


def trace_centre(river, start):
    """Centre points every 10 m, integrated from the mouth."""
    x, y = start
    points = [(x, y)]
    ds = 0.01
    for i in range(int(round(river.length / ds))):
        t = heading(river, (i + 0.5) * ds)
        x, y = x + ds * math.cos(t), y + ds * math.sin(t)
        points.append((x, y))
    river.centre = points


def centre_at(river, km):
    return river.centre[int(round(km / 0.01))]


def curvature(river, km):
    """Signed curvature of the centre line (1/km); positive turns to the left going upstream."""
    h = 0.01
    return (heading(river, km + h) - heading(river, km - h)) / (2 * h)


def section_width(river):
    levee = (river.crown_height - river.plain_height) * LEVEE_SLOPE
    bank = river.plain_height * BANK_SLOPE
    return 2 * (levee + river.plain + bank + river.half_channel)


def piles(river, km):
    """Left and right bank piles (km): the left bank is on the left looking downstream."""
    x, y = centre_at(river, km)
    t = heading(river, km)
    # Looking downstream the direction is t + pi; its left is t + pi + pi/2.
    lx, ly = math.cos(t - math.pi / 2), math.sin(t - math.pi / 2)
    half = section_width(river) / 2000.0
    return x + half * lx, y + half * ly, x - half * lx, y - half * ly


trace_centre(MAIN, (0.0, 0.0))
_mx, _my = centre_at(MAIN, CONFLUENCE_KM)
_mt = heading(MAIN, CONFLUENCE_KM)
# The tributary leaves the main river's left bank at 60 degrees to its upstream direction.
TRIB.start_heading = _mt - math.pi / 3
_off = (section_width(MAIN) + section_width(TRIB)) / 2000.0 + 0.05
TRIB_START = (_mx + _off * math.cos(_mt - math.pi / 2), _my + _off * math.sin(_mt - math.pi / 2))
trace_centre(TRIB, TRIB_START)


# --- cross-sections ----------------------------------------------------------------------

def breakpoints(river, km, year, planned):
    """The section's outline (x from the left pile, z, code, n of the run to the next point)."""
    bed = river.bed(km)
    if year == SURVEYS[0]:
        bed += 0.25  # before the 2018 dredging
    half = river.half_channel + (5.0 if planned else 0.0)  # the plan widens the channel
    levee = (river.crown_height - river.plain_height) * LEVEE_SLOPE
    bank = river.plain_height * BANK_SLOPE
    width = section_width(river)
    plain_left = levee + river.plain + (river.half_channel - half)
    crown, plain = bed + river.crown_height, bed + river.plain_height
    return [(0.0, crown, 1, river.plain_n),
            (levee, plain + 0.2, 0, river.plain_n),
            (plain_left, plain, 2, river.channel_n),
            (plain_left + bank, bed, 0, river.channel_n),
            (width - plain_left - bank, bed, 0, river.channel_n),
            (width - plain_left, plain, 3, river.plain_n),
            (width - levee, plain + 0.2, 0, river.plain_n),
            (width, crown, 4, river.plain_n)]


def thalweg_shape(river, km, t):
    """Height above the thalweg across the channel bed (t from 0 at the left to 1 at the
    right): deepest towards the outer bank of a bend."""
    k = curvature(river, km) / 0.6  # about -1 .. 1
    deepest = 0.5 - 0.3 * max(-1.0, min(1.0, k))
    return 0.8 * min(1.0, ((t - deepest) / 0.6) ** 2)


def section_points(river, km, year, planned):
    outline = breakpoints(river, km, year, planned)
    low_start, low_end = outline[3][0], outline[4][0]
    points = []
    for (x0, z0, code, n), (x1, z1, _, _) in zip(outline, outline[1:]):
        count = max(1, int(round((x1 - x0) / river.points_step)))
        for i in range(count):
            x = x0 + (x1 - x0) * i / count
            z = z0 + (z1 - z0) * i / count
            if low_start <= x <= low_end:
                z += thalweg_shape(river, km, (x - low_start) / (low_end - low_start))
            # Small survey irregularities, the same for every run of the script.
            if code == 0 and i > 0:
                z += 0.04 * math.sin(17.0 * x + 31.0 * km + year)
            points.append((0 if i else code, x, z, n))
    last = outline[-1]
    points.append((last[2], last[0], last[1], last[3]))
    return points


def area_below(points, level):
    area = 0.0
    for (_, x0, z0, _), (_, x1, z1, _) in zip(points, points[1:]):
        d0, d1 = max(0.0, level - z0), max(0.0, level - z1)
        area += (d0 + d1) / 2 * (x1 - x0)
    return area


def discharge(points, level, slope):
    """Manning's discharge summed over the runs between points (each its own strip)."""
    q = 0.0
    for (_, x0, z0, n), (_, x1, z1, _) in zip(points, points[1:]):
        d0, d1 = max(0.0, level - z0), max(0.0, level - z1)
        a = (d0 + d1) / 2 * (x1 - x0)
        if a <= 0:
            continue
        wet = math.hypot(x1 - x0, z1 - z0) * (1.0 if d0 > 0 and d1 > 0 else 0.5)
        q += a / n * (a / wet) ** (2 / 3) * math.sqrt(slope)
    return q


def top_width(points, level):
    width = 0.0
    for (_, x0, z0, _), (_, x1, z1, _) in zip(points, points[1:]):
        if level > z0 and level > z1:
            width += x1 - x0
        elif level > min(z0, z1):
            width += (x1 - x0) * (level - min(z0, z1)) / abs(z1 - z0)
    return width


def solve(f, low, high):
    for _ in range(80):
        mid = (low + high) / 2
        if f(mid) > 0:
            high = mid
        else:
            low = mid
    return (low + high) / 2


def normal_level(points, q, slope):
    bottom = min(p[2] for p in points)
    return solve(lambda h: discharge(points, h, slope) - q, bottom + 0.01, bottom + 30)


def critical_level(points, q):
    """The level where the Froude number of the whole section is 1."""
    bottom = min(p[2] for p in points)
    return solve(lambda h: GRAVITY * area_below(points, h) ** 3 / max(top_width(points, h), 1e-6) - q * q,
                 bottom + 0.01, bottom + 30)


# --- fixed-column text ------------------------------------------------------------------

def r10(value):
    text = "%10.3f" % (round(value, 3) + 0.0)
    return "     0.000" if text.strip() == "-0.000" else text


def i10(value):
    return "%10d" % value


def name19(river):
    return river.romaji.ljust(19)[:19]


def head(river):
    return str(river.code) + name19(river)


def write(name, lines):
    with open(os.path.join(HERE, name), "w", encoding="cp932", newline="") as f:
        for line in lines:
            f.write(line + "\r\n")


def plan_high_water(river, km):
    return river.bed(km) + river.crown_height - 1.5


def section_record(river, km, year, planned):
    points = section_points(river, km, year, planned)
    bed = min(p[2] for p in points)
    crown = points[0][2]
    outline = breakpoints(river, km, year, planned)
    width = outline[-1][0]
    channel = outline[5][0] - outline[2][0]
    plain = outline[2][1]
    high = plan_high_water(river, km)
    lx, ly, rx, ry = piles(river, km)
    interval = 0.0 if km == 0 else STEP_KM * 1000
    lines = [head(river) + r10(km) + r10(interval) + r10(lx) + r10(ly) + r10(rx) + r10(ry) + i10(year)]
    slope = river.slope
    segment = "2-1".ljust(10)
    area = area_below(points, high)
    if planned:
        lines.append("      .000" + r10(high) + r10(crown - high) + r10(crown) + "      .000" + r10(5.0) + r10(5.0)
                     + r10(width) + r10(channel) + r10(bed) + r10(slope) + segment)
        lines.append(r10(1.5) + r10(1.5) + r10(plain) + r10(plain) + r10(outline[2][0]) + r10(width - outline[5][0])
                     + " " * 20)
        lines.append("      .000" + r10(area) + i10(len(points)))
    else:
        lines.append(r10(0.0) + r10(high) + r10(crown - high) + r10(crown) + r10(crown) + r10(5.0) + r10(5.0)
                     + r10(width) + r10(channel) + r10(bed) + r10(slope) + segment)
        lines.append(r10(crown - 5.0) + r10(crown - 5.0) + r10(plain) + r10(plain) + r10(outline[2][0])
                     + r10(width - outline[5][0]) + " " * 20)
        lines.append(" " * 10 + r10(area) + i10(len(points)) + " " * 50)
    for i in range(0, len(points), 4):
        lines.append("".join("%2d" % c + r10(x) + r10(z) + r10(n) for c, x, z, n in points[i:i + 4]))
    return lines


def sections_file(river, planned):
    lines = []
    for year in ((PLAN_YEAR,) if planned else SURVEYS):
        for km in kms(river):
            lines += section_record(river, km, year, planned)
    return lines


# --- the other kinds --------------------------------------------------------------------

def start_level():
    points = section_points(MAIN, 0.0, SURVEYS[1], True)
    return normal_level(points, Q_LOWER, MAIN.slope)


def confluence_level():
    """The main river's level where the tributary joins it: the tributary's start, so that
    read alone as a reach it has a level to start from, and read with the main river it
    starts where the main river stands."""
    points = section_points(MAIN, CONFLUENCE_KM, SURVEYS[1], True)
    return normal_level(points, Q_LOWER, MAIN.slope)


def flow_file(river):
    """Each river's first row carries the level its flow starts from."""
    if river is MAIN:
        rows = [(0.0, CONFLUENCE_KM, Q_LOWER, start_level()), (CONFLUENCE_KM, MAIN.length, Q_UPPER, 0.0)]
    else:
        rows = [(0.0, TRIB.length, Q_TRIB, confluence_level())]
    return [head(river) + r10(a) + r10(b) + r10(q) + r10(h) for a, b, q, h in rows]


def levee_file(river):
    """Plan levee ranges: a river-side berm on the left bank and a land-side berm on both."""
    lines = []
    ranges = [(0.0, CONFLUENCE_KM), (CONFLUENCE_KM, river.length)] if river is MAIN else [(0.0, river.length)]
    for start, end in ranges:
        crown = river.bed(end) + river.crown_height
        lines.append("0" + name19(river) + r10(start) + r10(end) + r10(river.channel_n) + r10(river.channel_n))
        faces = {1: [(2.0, crown - 2.5, 3.0)], 2: [(2.0, crown - 3.0, 5.0), (2.0, crown - 5.0, 3.0)],
                 3: [], 4: [(2.0, crown - 3.0, 5.0)]}
        for bank in (0, 1):
            front, back = faces[1 + 2 * bank], faces[2 + 2 * bank]
            lines.append(r10(river.plain_n) + r10(river.plain_n - 0.005) + r10(crown) + r10(1.5)
                         + i10(len(front)) + i10(len(back)))
            for berms in (front, back):
                for i in range(0, len(berms), 2):
                    lines.append("".join(r10(s) + r10(h) + r10(w) for s, h, w in berms[i:i + 2]))
    return lines


def bed_material_file(river):
    """A sample at every section: the riverbed run takes the grading of each section from it."""
    lines = []
    for i, km in enumerate(kms(river)):
        coarse = (1.6 if river is TRIB else 1.0) * (1.0 + 0.04 * km)  # coarser upstream
        grading = [0.2, 0.4, 0.8, 1.5, 3.0, 6.0, 11.0, 19.0, 35.0, 80.0]
        sizes = [d * coarse for d in grading]
        bank = i % 2
        lines.append(head(river) + r10(km) + i10(bank) + r10(40.0 + 10 * bank) + "".join(r10(d) for d in sizes)
                     + r10(sizes[4] * 1.6) + r10(sizes[5]) + r10(2.65))
    return lines


def structure(river, name, km, kind, items, count):
    raw = name.encode("cp932")
    name20 = (raw + b" " * 20)[:20].decode("cp932")
    return [head(river) + name20 + r10(km) + i10(kind),
            "".join(r10(v) for v in items) + i10(count)]


def structures_file(river):
    if river is MAIN:
        width = section_width(MAIN)
        piers, pier_width = 6, 2.5
        return (structure(MAIN, "水城大橋", 5.0, 2, [0.9, width, width - piers * pier_width, pier_width, 0, 0], piers)
                + structure(MAIN, "中原落差工", 11.0, 4, [0.5, 2 * MAIN.half_channel + 12.0, 0, 0, 0, 0], 0)
                + structure(MAIN, "水城頭首工", 14.0, 1, [MAIN.bed(14.0) + 1.5, 3.0, 0.3, 0.1,
                                                          2 * MAIN.half_channel + 12.0, 0], 0))
    return (structure(TRIB, "桜井潜水橋", 1.6, 3, [0.8, 1.2, 3.0, 0.8, 5.0, 2.0], 5)
            + structure(TRIB, "上郷落差工", 3.0, 4, [1.0, 2 * TRIB.half_channel + 8.0, 0, 0, 0, 0], 0))


def vegetation_file(river):
    """Tree groups on the flood plains: (km, bank, distance from it, width, length, height,
    height below branches, density, tree type)."""
    groups = {MAIN: [(2.4, 0, 15.0, 30.0, 200.0, 8.0, 2.5, 2, 3), (6.0, 1, 12.0, 25.0, 400.0, 5.0, 1.5, 1, 2),
                     (9.6, 0, 20.0, 20.0, 200.0, 10.0, 3.0, 2, 3), (12.4, 1, 18.0, 30.0, 600.0, 3.0, 1.0, 2, 1),
                     (16.8, 0, 14.0, 25.0, 400.0, 9.0, 2.5, 1, 3)],
              TRIB: [(1.0, 0, 10.0, 12.0, 200.0, 6.0, 2.0, 2, 2), (4.4, 1, 8.0, 15.0, 400.0, 8.0, 2.5, 1, 3)]}
    lines = []
    for year in SURVEYS:
        for km, bank, where, width, length, height, branches, density, tree in groups[river]:
            grown = 1.0 if year == SURVEYS[1] else 0.8
            lines.append(head(river) + r10(km) + i10(bank) + r10(where) + r10(width) + r10(length)
                         + r10(height * grown) + r10(branches) + i10(density) + i10(tree) + i10(year))
    return lines


FLOOD = (2019, 10, 12, 22, 0)  # the peak of the flood the traces and the hydrographs record


def flood_level(river, km):
    """The flood's trace at its peak, close to the normal level of the design discharge
    (10.90 m against 10.81 m at 4.0 km)."""
    return river.bed(km) + river.crown_height - 2.6


def trace_file(river):
    date = "%04d%02d%02d%02d%02d" % FLOOD
    lines = []
    for km in (kms(river)[5::10]):
        level = flood_level(river, km)
        lines.append(head(river) + r10(km) + r10(level + 0.05) + r10(level - 0.05) + date)
    return lines


# The flood's hydrograph: hourly values for ten days from two days before the peak, a tenth
# of the design discharge as base flow, rising to the design discharge at the peak and
# receding slowly. Ten days because the riverbed run takes one pass of the hydrograph as its
# year: a flood of two days moves the bed by a centimetre or two.
HYDRO_HOURS, RISE_HOURS, BASE_SHARE = 240, 48, 0.1
HYDRO_START = (datetime.datetime(*FLOOD) - datetime.timedelta(hours=RISE_HOURS)).timetuple()[:5]


def flood_discharge(design, hour):
    x = hour / RISE_HOURS
    return design * (BASE_SHARE + (1 - BASE_SHARE) * x ** 3 * math.exp(3 * (1 - x)))


def hydrograph(design):
    return [flood_discharge(design, t) for t in range(HYDRO_HOURS + 1)]


def stations(river):
    """(km, design discharge) of each reach of the flow distribution, at its upstream end:
    the riverbed run gives a station's discharges to the sections up to its distance mark."""
    if river is MAIN:
        return [(CONFLUENCE_KM, Q_LOWER), (MAIN.length, Q_UPPER)]
    return [(TRIB.length, Q_TRIB)]


def gauge_km(river):
    return 4.0 if river is MAIN else 2.0


def reach_discharge(river, km):
    return next(q for end, q in stations(river) if km <= end + 1e-9)


def rating_level(river, km, q):
    """The level of a discharge at a section: its normal level on the planned section."""
    return normal_level(section_points(river, km, PLAN_YEAR, True), q, river.slope)


def observed_record(river, km, kind, date, series, peak_level):
    lines = [head(river) + r10(km) + str(kind) + "%04d%02d%02d%02d%02d" % date + r10(peak_level) + r10(60.0)
             + i10(len(series))]
    for i in range(0, len(series), 10):
        lines.append("".join(r10(v) for v in series[i:i + 10]))
    return lines


def observed_file(river):
    """The gauge's hourly water levels (kind 1) at 4.0 km (main) or 2.0 km (tributary), and the
    discharge hydrograph (kind 2) of each reach at its upstream end, all of the same flood.
    The gauge's levels follow its section's rating of the discharge that passes it."""
    km = gauge_km(river)
    levels = [rating_level(river, km, q) for q in hydrograph(reach_discharge(river, km))]
    lines = observed_record(river, km, 1, FLOOD, levels, max(levels))
    for end, design in stations(river):
        lines += observed_record(river, end, 2, HYDRO_START, hydrograph(design), rating_level(river, end, design))
    return lines


KINDS = [  # (import kind number, file suffix, writer of one river)
    (1, "ryuryo", flow_file),
    (2, "k", lambda r: sections_file(r, True)),
    (3, "g", lambda r: sections_file(r, False)),
    (4, "teibou", levee_file),
    (5, "zairyo", bed_material_file),
    (6, "syokusei", vegetation_file),
    (7, "con", structures_file),
    (8, "konseki", trace_file),
    (9, "kansoku", observed_file),
]


def main():
    manifest = ["# The sample river system: what valmora-setup --sample imports, in this order.",
                "# river <romaji> <kanji> <main river> <downstream river or -> <junction km>",
                "river %s %s %s - 0" % (MAIN.romaji, MAIN.kanji, MAIN.kanji),
                "river %s %s %s %s %.1f" % (TRIB.romaji, TRIB.kanji, MAIN.kanji, MAIN.kanji, CONFLUENCE_KM),
                "# file <import kind> <file>"]
    for river in (MAIN, TRIB):
        for kind, suffix, make in KINDS:
            name = "%s.%s" % (river.romaji.lower(), suffix)
            write(name, make(river))
            manifest.append("file %d %s" % (kind, name))
    with open(os.path.join(HERE, "sample.lst"), "w", encoding="utf-8", newline="\n") as f:
        f.write("\n".join(manifest) + "\n")

    # The hand check of the design: a typical main river section below the confluence.
    points = section_points(MAIN, 4.0, SURVEYS[1], True)
    bed = min(p[2] for p in points)
    h_n = normal_level(points, Q_LOWER, MAIN.slope)
    h_c = critical_level(points, Q_LOWER)
    area = area_below(points, h_n)
    velocity = Q_LOWER / area
    depth = area / top_width(points, h_n)
    print("main river 4.0 km, plan 2023, Q = %.0f m3/s, slope 1/%.0f" % (Q_LOWER, 1 / MAIN.slope))
    print("  thalweg %.2f m, normal level %.2f m (depth %.2f m), critical level %.2f m (depth %.2f m)"
          % (bed, h_n, h_n - bed, h_c, h_c - bed))
    print("  area %.0f m2, mean velocity %.2f m/s, hydraulic depth %.2f m, Froude %.2f"
          % (area, velocity, depth, velocity / math.sqrt(GRAVITY * depth)))
    print("  crown %.2f m, start level at 0.0 km %.3f m, at the confluence %.3f m"
          % (points[0][2], start_level(), confluence_level()))
    # The friction velocity of the low-water channel that the riverbed run reports.
    c2 = max(i for i, p in enumerate(points) if p[0] == 2)
    c3 = max(i for i, p in enumerate(points) if p[0] == 3)
    channel = points[c2:c3 + 1]
    wet = sum(math.hypot(x1 - x0, z1 - z0) for (_, x0, z0, _), (_, x1, z1, _) in zip(channel, channel[1:]))
    radius = area_below(channel, h_n) / wet
    print("  low-water channel: hydraulic radius %.2f m, friction velocity sqrt(g R I) %.3f m/s"
          % (radius, math.sqrt(GRAVITY * radius * MAIN.slope)))
    print("flood of %d hours, peak %.0f / %.0f / %.0f m3/s after %d hours; gauge peak %.2f m (main), %.2f m (tributary)"
          % (HYDRO_HOURS, Q_LOWER, Q_UPPER, Q_TRIB, RISE_HOURS,
             rating_level(MAIN, gauge_km(MAIN), Q_LOWER), rating_level(TRIB, gauge_km(TRIB), Q_TRIB)))


if __name__ == "__main__":
    main()
