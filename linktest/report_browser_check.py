"""Renders a campaign report in headless chromium and checks the page.

Usage: python3 report_browser_check.py CHROMIUM PAGE.html SUMMARY.json LOG.jsonl OUTDIR

Serves the page from a server on the loopback interface that logs every
request, starts the browser once, with every request to another host sent
to a closed loopback port, and takes the page's screenshot
(OUTDIR/report.png), its DOM (OUTDIR/report.dom.html), its network log and
its console.  Checks:
- every figure of the page's summary table equals the one of the summary
  document (`campaign --summary --json`), and its text is that figure as
  the table rounds it;
- each chart has one mark per call it shows, counted from the log;
- the page asked for nothing outside itself: the server saw only the
  page's own request (a relative address would have come there), the
  network log holds no request of the page's origin to anywhere else (an
  absolute one), and the text holds no address;
- the browser logged no console message.
Prints each problem and exits 1, or prints "ok".
"""
import html.parser
import http.server
import json
import math
import os
import subprocess
import sys
import threading


class Dom(html.parser.HTMLParser):
    """The summary cells and the marks of each figure."""

    def __init__(self):
        super().__init__()
        self.stack = []          # open elements: (tag, attrs)
        self.figure = None       # id of the figure we are in
        self.marks = {}          # figure id -> marks (class "m")
        self.segments = {}       # figure id -> sum of data-n
        self.row = None          # arm of the summary row we are in
        self.cell = None         # (key, value text) of the cell we are in
        self.cell_text = ""
        self.cells = {}          # (arm, key) -> (data-v, shown text)
        self.titles = 0          # marks with a <title>
        self.in_mark = False

    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        classes = (a.get("class") or "").split()
        if tag == "figure":
            self.figure = a.get("id")
        if self.figure and "m" in classes:
            self.marks[self.figure] = self.marks.get(self.figure, 0) + 1
            self.in_mark = True
        if self.figure and "seg" in classes:
            self.segments[self.figure] = self.segments.get(self.figure, 0) + int(a["data-n"])
        if tag == "title" and self.in_mark:
            self.titles += 1
        if tag == "tr" and "data-arm" in a:
            self.row = a["data-arm"]
        if tag == "td" and self.row is not None and "data-k" in a:
            self.cell = (a["data-k"], a["data-v"])
            self.cell_text = ""

    def handle_endtag(self, tag):
        if tag == "figure":
            self.figure = None
        if tag in ("circle", "polyline", "rect"):
            self.in_mark = False
        if tag == "tr":
            self.row = None
        if tag == "td" and self.cell:
            self.cells[(self.row, self.cell[0])] = (self.cell[1], self.cell_text)
            self.cell = None

    def handle_data(self, data):
        if self.cell:
            self.cell_text += data


def value_at(arm, key):
    v = arm
    for part in key.split("."):
        v = v.get(part) if isinstance(v, dict) else None
    return v


def shown(key, v):
    """The cell's text for the summary figure v, as the table rounds it."""
    if v is None:
        return "-"
    if key.endswith("_pct"):
        return "%.0f%%" % v
    if key.startswith("handshake_ms"):
        return "%.1f" % (v / 1000.0)
    if key.endswith("_rate.median") or key.endswith("_rate.p5"):
        return "{:,}".format(int(math.floor(v + 0.5)))
    if key.startswith("turnaround"):
        return "%.1f" % v
    return str(int(v))


def main(chromium, page, summary_path, log_path, outdir):
    problems = []
    text = open(page, encoding="utf-8").read()
    for outside in ("http", "://", "<script", "xmlns", "src=", "href=", "url(", "@import",
                    "<link", "<img", "<iframe", "<object", "<embed"):
        if outside in text.lower():
            problems.append("the page holds " + outside)

    body = text.encode("utf-8")
    asked = []

    class Page(http.server.BaseHTTPRequestHandler):
        def do_GET(self):
            asked.append(self.path)
            if self.path != "/page.html":
                self.send_error(404)
                return
            self.send_response(200)
            self.send_header("Content-Type", "text/html; charset=utf-8")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)

        def log_message(self, *args):
            pass

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Page)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    origin = "127.0.0.1:%d" % server.server_address[1]

    netlog = os.path.join(outdir, "net.json")
    shot = os.path.join(outdir, "report.png")
    profile = os.path.join(outdir, "profile")
    run = subprocess.run(
        [chromium, "--headless=new", "--no-sandbox", "--disable-gpu",
         "--user-data-dir=" + profile, "--no-first-run", "--disable-extensions",
         "--disable-background-networking", "--disable-component-update", "--disable-sync",
         "--disable-default-apps", "--proxy-server=127.0.0.1:9",
         "--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1",
         "--proxy-bypass-list=" + origin,
         "--enable-logging=stderr", "--v=0", "--log-net-log=" + netlog,
         "--window-size=1000,9000", "--screenshot=" + shot, "--dump-dom",
         "http" + "://" + origin + "/page.html"],
        capture_output=True, text=True, timeout=240)
    server.shutdown()
    # The browser's own request for an icon is not the page's.
    extra = [p for p in asked if p not in ("/page.html", "/favicon.ico")]
    if asked.count("/page.html") != 1 or extra:
        problems.append("the server was asked for %s" % asked)
    if run.returncode != 0:
        problems.append("chromium ended with %d: %s" % (run.returncode, run.stderr[-2000:]))
    with open(os.path.join(outdir, "report.dom.html"), "w", encoding="utf-8") as f:
        f.write(run.stdout)
    with open(os.path.join(outdir, "chromium.log"), "w", encoding="utf-8") as f:
        f.write(run.stderr)

    for line in run.stderr.splitlines():
        if ":CONSOLE" in line:
            problems.append("console: " + line)
    if not os.path.exists(shot) or open(shot, "rb").read(8) != b"\x89PNG\r\n\x1a\n":
        problems.append("no screenshot")
    try:
        events = json.load(open(netlog, encoding="utf-8")).get("events", [])
    except (OSError, ValueError) as e:
        events = []
        problems.append("no network log: %s" % e)
    for e in events:
        p = e.get("params") or {}
        url = p.get("url", "")
        if origin in str(p.get("initiator", "")) and url and \
                not url.endswith(origin + "/page.html") and not url.endswith("/favicon.ico"):
            problems.append("the page asked for " + url)

    dom = Dom()
    dom.feed(run.stdout)
    summary = json.load(open(summary_path, encoding="utf-8"))
    seen = set()
    for arm in summary["arms"]:
        for key in ("calls", "connected", "connected_pct", "measured", "measured_pct",
                    "handshake_ms.median", "handshake_ms.p95", "compressible_rate.median",
                    "compressible_rate.p5", "incompressible_rate.median",
                    "incompressible_rate.p5", "turnaround_ms.median", "retrains"):
            want = value_at(arm, key)
            got = dom.cells.get((arm["arm"], key))
            seen.add((arm["arm"], key))
            if got is None:
                problems.append("no cell %s %s" % (arm["arm"], key))
                continue
            if json.loads(got[0]) != want:
                problems.append("%s %s: page %s, summary %s" % (arm["arm"], key, got[0], want))
            if got[1] != shown(key, want):
                problems.append("%s %s: shown %r for %s" % (arm["arm"], key, got[1], want))
    if set(dom.cells) - seen:
        problems.append("cells the summary lacks: %s" % sorted(set(dom.cells) - seen))

    calls = [json.loads(l) for l in open(log_path, encoding="utf-8")][1:]
    measured = [c for c in calls if c["outcome"] == "measured"]
    want = {
        "handshake": sum(c["handshake_ms"] is not None for c in calls),
        "rate-compressible": sum(c["compressible"] is not None for c in measured),
        "rate-incompressible": sum(c["incompressible"] is not None for c in measured),
        "time-compressible": sum(c["compressible"] is not None for c in measured),
        "time-incompressible": sum(c["incompressible"] is not None for c in measured),
        "turnaround": sum(c["turnaround_ms"] is not None for c in calls),
        "records-compressible": sum(c["table"] is not None for c in calls),
        "records-incompressible": sum(c["table"] is not None for c in calls),
        "snr": sum(any("snr_db" in s["parsed"] for s in c["stats"]) for c in calls),
    }
    for figure, n in want.items():
        if dom.marks.get(figure, 0) != n:
            problems.append("%s: %d marks for %d calls" % (figure, dom.marks.get(figure, 0), n))
    if dom.segments.get("outcomes") != len(calls):
        problems.append("outcomes: %s calls in the columns, %d in the log" %
                        (dom.segments.get("outcomes"), len(calls)))
    if dom.titles != sum(dom.marks.values()):
        problems.append("%d marks, %d with a title" % (sum(dom.marks.values()), dom.titles))

    for p in problems:
        print(p)
    print("ok" if not problems else "%d problems" % len(problems))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:6]))
