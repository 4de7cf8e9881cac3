#!/usr/bin/env python3
"""Reads an HDF5 file of `momentrix-cli tzu hdf5` back with h5py, as an analyst would, and checks
every value against the program's other exports of the same data file:

  - `tzu csv` holds every series at full precision (the shortest text of each 32-bit real), so each
    value dataset and its time must equal its CSV columns exactly, matched through the dataset's
    `title` attribute; every CSV series must be in the file and every value dataset in the CSV;
  - `tzu export` holds slot 1 rounded to its columns' decimals (its first four columns), so slot 1
    must agree with it to within that rounding, row for row.
The derived channels are compared with the CSV's derived columns, a blank (an empty field) with NaN.

Without the two exports only the layout is printed. Then prints the file's layout (attributes, groups, dataset types, shapes and storage) as JSON for
the calling test to check. Exit status 0 when every value agreed, 1 with the disagreements listed,
3 when h5py cannot be imported.

usage: hdf5_readback.py FILE.h5 [EXPORT.csv EXPORT.txt]
"""
import csv
import json
import sys

try:
    import h5py
    import numpy
except ImportError as error:  # the caller decides whether that is a skip or a failure
    print(f"cannot import h5py: {error}", file=sys.stderr)
    sys.exit(3)

TEXT_HEADER_LINES = 11
# Columns of the text export: width and decimals of time, torque, speed, power.
TEXT_COLUMNS = [(8, 3), (10, 1), (12, 1), (14, 1)]


def plain(value):
    if isinstance(value, bytes):
        return value.decode("utf-8")
    if isinstance(value, numpy.ndarray):
        return [plain(v) for v in value.tolist()]
    if isinstance(value, numpy.generic):
        return value.item()
    return value


def read_csv(path):
    """{title: (times, values)} of every series the CSV holds, as float32 arrays (NaN for a blank)."""
    with open(path, newline="", encoding="utf-8") as f:
        rows = list(csv.reader(f))
    if not rows:
        return {}
    header, body = rows[0], rows[1:]
    columns = list(zip(*body)) if body else [() for _ in header]

    def numbers(texts):
        return numpy.array([t if t != "" else "nan" for t in texts], dtype=numpy.float64).astype(numpy.float32)

    series = {}
    column = 0
    while column < len(header):
        times = columns[column]
        # A shorter series leaves its fields empty below its last point.
        count = times.index("") if "" in times else len(times)
        if header[column] == "Derived time":
            # The derived channels share one time column; a blank value is an empty field.
            for offset in (1, 2, 3):
                series[header[column + offset]] = (numbers(times[:count]), numbers(columns[column + offset][:count]))
            column += 4
            continue
        title = header[column + 1]
        if header[column] != title + " time":
            raise SystemExit(f"unexpected CSV header {header[column]!r} before {title!r}")
        series[title] = (numbers(times[:count]), numbers(columns[column + 1][:count]))
        column += 2
    return series


def read_text_export(path):
    """Slot 1's four fields of each row of the text table as an array (NaN where a row has "-")."""
    with open(path, encoding="cp1251", newline="\n") as f:
        lines = [line for line in f.read().split("\n")[TEXT_HEADER_LINES:] if line]
    # The test's values fit their fields, so a row splits on runs of spaces.
    text = " ".join(" ".join(line.split()[:len(TEXT_COLUMNS)]) for line in lines)
    fields = [("nan" if t == "-" else t) for t in text.split()]
    return numpy.array(fields, dtype=numpy.float64).reshape(len(lines), len(TEXT_COLUMNS))


def layout(f):
    out = {"attrs": {k: plain(v) for k, v in f.attrs.items()}, "groups": {}}
    for name, group in f.items():
        entry = {"attrs": {k: plain(v) for k, v in group.attrs.items()}, "datasets": {}, "groups": {}}
        for child_name, child in group.items():
            if isinstance(child, h5py.Dataset):
                entry["datasets"][child_name] = {
                    "attrs": {k: plain(v) for k, v in child.attrs.items()},
                    "dtype": child.dtype.str,
                    "shape": list(child.shape),
                    "chunks": list(child.chunks) if child.chunks else None,
                    "compression": child.compression,
                    "shuffle": bool(child.shuffle),
                    "finite": int(numpy.count_nonzero(numpy.isfinite(child[()]))),
                }
            else:
                entry["groups"][child_name] = {"attrs": {k: plain(v) for k, v in child.attrs.items()}}
        out["groups"][name] = entry
    return out


def main():
    if len(sys.argv) not in (2, 4):
        print(__doc__, file=sys.stderr)
        return 2
    h5_path = sys.argv[1]
    faults = []
    with h5py.File(h5_path, "r") as f:
        if len(sys.argv) == 4:
            compare(f, read_csv(sys.argv[2]), read_text_export(sys.argv[3]), faults)
        print(json.dumps(layout(f), ensure_ascii=False, sort_keys=True))
    for fault in faults[:20]:
        print(fault, file=sys.stderr)
    return 1 if faults else 0


def compare(f, csv_series, text_rows, faults):
    """Appends to `faults` every value of `f` that disagrees with the CSV or the text table."""
    matched = set()
    for group_name, group in f.items():
        for name, dataset in group.items():
            if not isinstance(dataset, h5py.Dataset) or "time" not in dataset.attrs:
                continue  # a time dataset, or a subgroup such as the sensor record
            where = f"{group_name}/{name}"
            title = plain(dataset.attrs["title"])
            if title not in csv_series:
                faults.append(f"{where}: title {title!r} is not a series of the CSV")
                continue
            matched.add(title)
            times, values = csv_series[title]
            got_values = dataset[()]
            got_times = group[plain(dataset.attrs["time"])][()]
            for label, got, want in (("values", got_values, values), ("times", got_times, times)):
                if got.dtype != numpy.float32:
                    faults.append(f"{where}: {label} are {got.dtype}, not float32")
                elif got.shape != want.shape:
                    faults.append(f"{where}: {len(got)} {label}, the CSV has {len(want)}")
                elif not numpy.array_equal(got, want, equal_nan=True):
                    first = int(numpy.nonzero((got != want) & ~(numpy.isnan(got) & numpy.isnan(want)))[0][0])
                    faults.append(f"{where}: {label}[{first}] is {got[first]!r}, the CSV has {want[first]!r}")
    for title in csv_series:
        if title not in matched:
            faults.append(f"the CSV series {title!r} is not in the file")

    if "slot1" in f:
        slot = f["slot1"]
        channels = [slot["time"][()], slot["torque"][()], slot["speed"][()], slot["power"][()]]
        count = min(len(c) for c in channels)
        # With several slots the table runs until the longest ends; slot 1's fields are "-" after its end.
        shown = int(numpy.count_nonzero(~numpy.isnan(text_rows[:, 0]))) if len(text_rows) else 0
        if count != shown:
            faults.append(f"slot1 gives {count} rows, the text export has {shown}")
        count = min(count, shown)
        for column, (_, decimals) in enumerate(TEXT_COLUMNS):
            got = channels[column][:count].astype(numpy.float64)
            want = text_rows[:count, column]
            # The text rounds to its decimals; a little more for the real's own rounding.
            bad = numpy.nonzero(numpy.abs(got - want) > 0.5 * 10.0 ** -decimals + 1e-6 * numpy.maximum(1.0, numpy.abs(got)))[0]
            if len(bad):
                i = int(bad[0])
                faults.append(f"slot1 row {i} column {column}: {got[i]!r} against the text's {want[i]!r}")
    elif len(text_rows):
        faults.append(f"no slot1 in the file, the text export has {len(text_rows)} rows")


if __name__ == "__main__":
    sys.exit(main())
