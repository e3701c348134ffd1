"""Checks a "tabview NAME /J" document against "tabview NAME /T" output.

Usage: python3 json_output_check.py DOC.json SUMMARY.txt
Parses the document with Python's json module and compares every figure
with the one the summary shows, to the digits shown.  Prints each problem
found and exits 1, or prints "ok".
"""
import json
import math
import re
import sys

NUMBER = r"\s*%?(-?[\d,]+(?:\.\d)?)"


def shown(text):
    return float(text.replace(",", ""))


def main(doc_path, summary_path):
    with open(doc_path, encoding="utf-8") as f:
        text = f.read()
    doc = json.loads(text)  # one document, nothing after it
    with open(summary_path, encoding="utf-8") as f:
        lines = f.read().split("\n")[:-1]
    summary, reports = lines[-5:], lines[:-5]
    problems = []

    def check(what, ok):
        if not ok:
            problems.append(what)

    def close(what, value, text):
        digits = len(text.split(".")[1]) if "." in text else 0
        check(f"{what}: {value} against {text}",
              isinstance(value, (int, float)) and
              abs(value - shown(text)) <= 0.5 * 10 ** -digits + 1e-9 * abs(value))

    check("header", doc["header"] == summary[0:3])
    check("unknown items", doc["unknown_items"] == reports[1::2])
    check("report headings", all(r == "Unknown vantor.tab item:" for r in reports[0::2]))
    m = re.fullmatch("1K recs:" + NUMBER + r"\s+Compr:" + NUMBER + ";" + NUMBER + ";" + NUMBER +
                     r"\s+un-cmp:" + NUMBER + ";" + NUMBER + ";" + NUMBER, summary[3])
    check("figures line " + summary[3], m is not None)
    if m:
        close("compressed count", doc["compressed"]["count"], m.group(1))
        for i, series in ((2, "compressed"), (5, "uncompressed")):
            for j, key in enumerate(("peak_rate", "mean_rate", "relative_spread")):
                close(series + " " + key, doc[series][key], m.group(i + j))
    for series in ("compressed", "uncompressed"):
        times = doc[series]["times"]
        check(series + " times", len(times) == doc[series]["count"] and
              all(isinstance(t, (int, float)) and math.isfinite(t) for t in times))
    check("records", isinstance(doc["records"], int) and doc["records"] >= 0)
    if summary[4].startswith("Jitter failed"):
        check("turnaround without a jitter measurement", doc["turnaround"] is None)
        check("jitter span", doc["jitter_span"] == 0)
    else:
        t = re.fullmatch(" Line turnaround time:" + NUMBER + " msec or up to" + NUMBER +
                         " chars at 14,400 baud", summary[4])
        check("turnaround line " + summary[4], t is not None and doc["turnaround"] is not None)
        if t and doc["turnaround"]:
            close("turnaround msec", doc["turnaround"]["msec"], t.group(1))
            close("turnaround chars", doc["turnaround"]["chars"], t.group(2))
    for p in problems:
        print(p)
    print("ok" if not problems else "")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
