#!/usr/bin/env python3
"""vtme-render --gallery's pages in a real browser: Debian's headless chromium,
driven over the DevTools protocol on a pipe (no network, no port).

Usage: gallery_browser.py VTME_RENDER

- every one of the 494 cells of a map of every tile and of a map of values
  without a tile names itself under a pointer moved to its middle, as this
  test builds the text from --text and its own table of names, and is framed;
- the picture on the page, cut from a screenshot, equals the PNG pixel for
  pixel at scale 1 and 2;
- hostile map names show as themselves and run nothing, also with the
  page's Content-Security-Policy bypassed (escaping alone holds);
- with scripting off, the accessibility tree still holds every cell's name;
- the index lists every map in order, its links lead to the pages, and a
  rejected map is listed with its message.

Exits 77 (skipped) only when chromium is not installed.
"""

import base64
import fcntl
import json
import os
import queue
import shutil
import struct
import subprocess
import sys
import tempfile
import threading
import time
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.realpath(__file__)), "..", "support"))
from tilenames import cell_name  # noqa: E402  (the names, written out apart from the program)

COLS, ROWS, TILE = 26, 19, 32
FAILURES = []


def check(ok, what):
    if not ok:
        FAILURES.append(what)
        print("FAIL: " + what, flush=True)
    return ok


def write_map(path, values):
    with open(path, "wb") as f:
        f.write(b"".join(b" %d  \r\n" % v for v in values))


def read_png(data):
    """Pixels of an 8-bit PNG (RGB, RGBA or palette) as rows of RGB tuples."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    pos, idat, palette = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            width, height, depth, color, _, _, interlace = struct.unpack(">IIBBBBB", body)
            assert depth == 8 and interlace == 0 and color in (2, 3, 6), "unexpected PNG form"
        elif kind == b"PLTE":
            palette = [tuple(body[i:i + 3]) for i in range(0, len(body), 3)]
        elif kind == b"IDAT":
            idat += body
    channels = {2: 3, 3: 1, 6: 4}[color]
    stride = width * channels
    raw = zlib.decompress(idat)
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = previous[i]
            c = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        previous = line
        if color == 3:
            rows.append([palette[i] for i in line])
        else:
            rows.append([tuple(line[i:i + 3]) for i in range(0, stride, channels)])
    return width, height, rows


class Browser:
    """Chromium with --remote-debugging-pipe: JSON messages ending in NUL on
    fds 3 (to it) and 4 (from it)."""

    def __init__(self, profile):
        exe = shutil.which("chromium")
        to_r, self.to_w = os.pipe()
        self.from_r, from_w = os.pipe()
        args = [exe, "--headless", "--disable-gpu", "--no-first-run", "--no-default-browser-check",
                "--disable-background-networking", "--disable-component-update", "--disable-sync",
                "--disable-quic", "--disable-extensions", "--mute-audio", "--hide-scrollbars",
                "--force-device-scale-factor=1", "--window-size=1800,1400",
                "--disable-gpu-vsync", "--disable-frame-rate-limit",
                "--user-data-dir=" + profile, "--remote-debugging-pipe"]
        if hasattr(os, "geteuid") and os.geteuid() == 0:
            args.append("--no-sandbox")  # chromium will not start as root without it
        args.append("about:blank")

        # Out of the way first, so that neither dup2 below overwrites the other.
        high_r = fcntl.fcntl(to_r, fcntl.F_DUPFD, 10)
        high_w = fcntl.fcntl(from_w, fcntl.F_DUPFD, 10)
        os.close(to_r)
        os.close(from_w)

        def pipes():
            os.dup2(high_r, 3)
            os.dup2(high_w, 4)

        self.process = subprocess.Popen(args, preexec_fn=pipes, close_fds=False,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(high_r)
        os.close(high_w)
        self.next_id = 0
        self.replies = {}
        self.events = queue.Queue()
        self.lock = threading.Condition()
        threading.Thread(target=self._read, daemon=True).start()
        self.session = None

    def _read(self):
        pending = b""
        while True:
            chunk = os.read(self.from_r, 1 << 20)
            if not chunk:
                with self.lock:
                    self.replies[None] = "closed"
                    self.lock.notify_all()
                return
            pending += chunk
            while b"\0" in pending:
                message, pending = pending.split(b"\0", 1)
                data = json.loads(message)
                if "id" in data:
                    with self.lock:
                        self.replies[data["id"]] = data
                        self.lock.notify_all()
                else:
                    self.events.put(data)

    def send(self, method, params=None, browser=False):
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params or {}}
        if self.session and not browser:
            message["sessionId"] = self.session
        os.write(self.to_w, json.dumps(message).encode() + b"\0")
        deadline = time.monotonic() + 20
        with self.lock:
            while self.next_id not in self.replies:
                if None in self.replies or time.monotonic() > deadline:
                    raise RuntimeError("no answer from chromium to " + method)
                self.lock.wait(1)
            reply = self.replies.pop(self.next_id)
        if "error" in reply:
            raise RuntimeError(method + ": " + json.dumps(reply["error"]))
        return reply.get("result", {})

    def new_page(self, scripting=True, bypass_csp=False):
        if self.session:
            self.send("Target.closeTarget", {"targetId": self.target}, browser=True)
            self.session = None
        self.target = self.send("Target.createTarget", {"url": "about:blank"})["targetId"]
        self.session = self.send("Target.attachToTarget",
                                 {"targetId": self.target, "flatten": True})["sessionId"]
        for domain in ("Page", "Runtime", "Log"):
            self.send(domain + ".enable")
        self.send("Emulation.setDeviceMetricsOverride",
                  {"width": 1800, "height": 1400, "deviceScaleFactor": 1, "mobile": False})
        self.send("Emulation.setScriptExecutionDisabled", {"value": not scripting})
        self.send("Page.setBypassCSP", {"enabled": bypass_csp})

    def drain(self):
        """Events so far: dialogs are answered, the rest returned."""
        seen = []
        while True:
            try:
                event = self.events.get_nowait()
            except queue.Empty:
                return seen
            if event.get("method") == "Page.javascriptDialogOpening":
                self.send("Page.handleJavaScriptDialog", {"accept": True})
            seen.append(event)

    def open(self, url):
        self.drain()
        self.send("Page.navigate", {"url": url})
        deadline = time.monotonic() + 20
        events = []
        while time.monotonic() < deadline:
            try:
                event = self.events.get(timeout=1)
            except queue.Empty:
                continue
            if event.get("method") == "Page.javascriptDialogOpening":
                self.send("Page.handleJavaScriptDialog", {"accept": True})
            events.append(event)
            if event.get("method") == "Page.loadEventFired":
                return events
        raise RuntimeError("page did not load: " + url)

    def value(self, expression):
        result = self.send("Runtime.evaluate", {"expression": expression, "returnByValue": True})
        if "exceptionDetails" in result:
            raise RuntimeError(expression + ": " + json.dumps(result["exceptionDetails"]))
        return result["result"].get("value")

    def close(self):
        try:
            self.send("Browser.close", browser=True)
        except RuntimeError:
            pass
        try:
            self.process.wait(10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()


def csp_troubles(events):
    return [e["params"]["entry"]["text"] for e in events
            if e.get("method") == "Log.entryAdded"
            and "Content Security Policy" in e["params"]["entry"].get("text", "")]


def dialogs(events):
    return [e for e in events if e.get("method") == "Page.javascriptDialogOpening"]


def url_of(path):
    return "file://" + "".join(ch if ch.isalnum() or ch in "/-._~" else "%%%02X" % ord(ch)
                               for ch in path)


def map_values(render, path):
    out = subprocess.run([render, "--text", path], capture_output=True, check=True).stdout
    rows = [[int(v) for v in line.split()] for line in out.decode().splitlines()]
    assert len(rows) == ROWS and all(len(r) == COLS for r in rows)
    return rows


def check_hover(browser, page, rows, scale, label):
    """The pointer to the middle of each cell: the text shown and the frame."""
    events = browser.open(url_of(page))
    check(not csp_troubles(events), label + ": no CSP refusal on a good page: %s"
          % csp_troubles(events))
    box = browser.value("(function(){var i=document.getElementById('map');"
                        "var b=i.getBoundingClientRect();return [b.left,b.top,b.width,b.height,"
                        "i.complete,i.naturalWidth,i.naturalHeight];})()")
    left, top, width, height, complete, natural_w, natural_h = box
    check(complete and natural_w == 832 * scale and natural_h == 608 * scale,
          label + ": the picture loads at its size: %s" % box)
    check(width == 832 * scale and height == 608 * scale, label + ": shown at its pixel size")
    size = TILE * scale
    wrong = 0
    for r, c in ((r, c) for r in range(ROWS) for c in range(COLS)):
        if wrong > 5:
            break  # enough said, and fast
        x, y = left + c * size + size / 2, top + r * size + size / 2
        browser.send("Input.dispatchMouseEvent", {"type": "mouseMoved", "x": x, "y": y})
        text, frame = browser.value(
            "(function(){var f=document.getElementById('frame').getBoundingClientRect();"
            "return [document.getElementById('cell').textContent,"
            "document.getElementById('frame').hidden?null:[f.left,f.top,f.width,f.height]];})()")
        value = rows[r][c]
        want = "column %d, row %d: %s (%d)" % (c, r, cell_name(value), value)
        want_frame = [left + c * size, top + r * size, size, size]
        if text != want or frame != want_frame:
            wrong += 1
            if wrong <= 5:
                check(False, "%s: cell %d,%d shows %r framed %s, not %r framed %s"
                      % (label, c, r, text, frame, want, want_frame))
    check(wrong == 0, "%s: %s of 494 cells named or framed wrongly"
          % (label, wrong if wrong <= 5 else "more than 5"))
    # A mouseover alone (the pointer coming in, no move yet) names the cell too.
    c, r = 7, 11
    text = browser.value(
        "(function(){var b=document.getElementById('map').getBoundingClientRect();"
        "document.getElementById('map').dispatchEvent(new MouseEvent('mouseover',"
        "{clientX:b.left+%d,clientY:b.top+%d}));"
        "return document.getElementById('cell').textContent;})()"
        % (c * size + size // 2, r * size + size // 2))
    check(text == "column %d, row %d: %s (%d)" % (c, r, cell_name(rows[r][c]), rows[r][c]),
          label + ": a mouseover names the cell: %r" % text)
    # Off the picture the frame goes.
    browser.send("Input.dispatchMouseEvent", {"type": "mouseMoved", "x": 1, "y": 1})
    check(browser.value("document.getElementById('frame').hidden") is True,
          label + ": the frame goes when the pointer leaves the picture")


def check_screenshot(browser, page, png, label, density=1):
    """The picture cut from a screenshot against the PNG; at a density of 2
    (a zoomed page, a dense screen) each PNG pixel must be a 2 x 2 block."""
    browser.send("Emulation.setDeviceMetricsOverride",
                 {"width": 1800, "height": 1400, "deviceScaleFactor": density, "mobile": False})
    browser.open(url_of(page))
    browser.send("Input.dispatchMouseEvent", {"type": "mouseMoved", "x": 1, "y": 1})
    box = browser.value("(function(){var b=document.getElementById('map')"
                        ".getBoundingClientRect();return [b.left,b.top,b.width,b.height];})()")
    shot = browser.send("Page.captureScreenshot", {
        "format": "png",
        "clip": {"x": box[0], "y": box[1], "width": box[2], "height": box[3], "scale": 1}})
    got = read_png(base64.b64decode(shot["data"]))
    with open(png, "rb") as f:
        want = read_png(f.read())
    if density != 1:
        want = (want[0] * density, want[1] * density,
                [[p for p in row for _ in range(density)] for row in want[2] for _ in range(density)])
    check(got[:2] == want[:2], label + ": screenshot size %s, picture %s" % (got[:2], want[:2]))
    if got[:2] == want[:2]:
        bad = sum(1 for a, b in zip(got[2], want[2]) for p, q in zip(a, b) if p != q)
        check(bad == 0, label + ": %d pixels of the screenshot differ from the PNG" % bad)


def ax_cells(browser):
    """Names of the table's cells, row and column headers as a screen reader gets them."""
    nodes = browser.send("Accessibility.getFullAXTree")["nodes"]
    by_id = {node["nodeId"]: node for node in nodes}
    found = {"cell": [], "columnheader": [], "rowheader": [], "image": []}
    # In document order: depth first from the root.
    stack = [nodes[0]["nodeId"]]
    while stack:
        node = by_id.get(stack.pop())
        if node is None:
            continue
        role = node.get("role", {}).get("value")
        if role in found and not node.get("ignored"):
            found[role].append(node.get("name", {}).get("value"))
        stack.extend(reversed(node.get("childIds", [])))
    return found


def check_table(browser, page, rows, scripting, label):
    browser.new_page(scripting=scripting)
    browser.open(url_of(page))
    found = ax_cells(browser)
    # The empty corner above the row headers, then the map row by row.
    want = [""] + [cell_name(rows[r][c]) for r in range(ROWS) for c in range(COLS)]
    check(found["cell"] == want, label + ": the table's cells as read: %d cells, first %s"
          % (len(found["cell"]), found["cell"][:3]))
    check(found["columnheader"] == ["Column %d" % c for c in range(COLS)],
          label + ": column headers %s" % found["columnheader"][:3])
    check(found["rowheader"] == ["Row %d" % r for r in range(ROWS)],
          label + ": row headers %s" % found["rowheader"][:3])
    check(len(found["image"]) == 1, label + ": the picture is there: %s" % found["image"])
    shown = browser.value("document.getElementById('cell').textContent")
    check((shown != "") == scripting, label + ": the script ran only with scripting on")
    hidden = browser.value("(function(){var b=document.getElementById('cells').parentNode"
                           ".getBoundingClientRect();return b.width<=1&&b.height<=1;})()")
    check(hidden, label + ": the table takes no room on screen")


def main():
    if len(sys.argv) != 2:
        print("usage: gallery_browser.py VTME_RENDER")
        return 2
    render = os.path.abspath(sys.argv[1])
    if shutil.which("chromium") is None:
        print("SKIP: chromium is not installed (apt-get install chromium)")
        return 77
    started = time.monotonic()
    work = tempfile.mkdtemp(prefix="vtme-gallery-")
    try:
        maps = os.path.join(work, "maps")
        os.mkdir(maps)
        every = [i % 19 for i in range(COLS * ROWS)]
        untiled = [(i * 7) % 19 for i in range(COLS * ROWS)]
        for i, v in enumerate((-1, 19, 255, 2147483647, -2147483648, 100, -19)):
            untiled[i * 37 + 3] = v
        untiled[3] = 255  # "column 3, row 0: No tile (value 255) (255)"
        write_map(os.path.join(maps, "every tile.map"), every)
        write_map(os.path.join(maps, "untiled.map"), untiled)
        with open(os.path.join(maps, "broken.map"), "wb") as f:
            f.write(b" 1  \r\n abc  \r\n")
        hostile = ["<img src=x onerror=alert(1)>", "a\"b'c&d",
                   "<svg onload=\"document.title='ran'\">", "javascript:alert(1)", "50% #1?"]
        for name in hostile:
            write_map(os.path.join(maps, name + ".map"), every)
        order = ["every tile", "broken", "untiled"] + hostile
        inputs = [os.path.join(maps, n + ".map") for n in order]

        browser = Browser(os.path.join(work, "profile"))
        try:
            for scale in (1, 2):
                out = os.path.join(work, "gallery%d" % scale)
                run = subprocess.run([render, "--gallery", out, "--grid", "--scale", str(scale)]
                                     + inputs, capture_output=True)
                check(run.returncode == 1, "a rejected map makes exit status 1: %d %s"
                      % (run.returncode, run.stderr))
                message = run.stderr.decode().strip()
                check(message.endswith("broken.map:2: 'abc' is not a valid integer value."),
                      "the rejected map's message is printed: " + message)
                browser.new_page()
                for name in ("every tile", "untiled"):
                    page = os.path.join(out, name + ".html")
                    label = "%s at scale %d" % (name, scale)
                    rows = map_values(render, os.path.join(maps, name + ".map"))
                    if scale == 1 or name == "untiled":
                        check_hover(browser, page, rows, scale, label)
                    check_screenshot(browser, page, os.path.join(out, name + ".png"), label)
                if scale == 1:
                    check_screenshot(browser, os.path.join(out, "every tile.html"),
                                     os.path.join(out, "every tile.png"), "density 2", 2)
                if scale == 1:
                    rows = map_values(render, os.path.join(maps, "untiled.map"))
                    check_table(browser, os.path.join(out, "untiled.html"), rows, False,
                                "scripting off")
                    check_table(browser, os.path.join(out, "untiled.html"), rows, True,
                                "scripting on")
                    check_index(browser, out, order, message)
                    check_hostile(browser, out, hostile)
        finally:
            browser.close()
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print("browser checks took %.1f s" % (time.monotonic() - started))
    if FAILURES:
        print("%d checks failed" % len(FAILURES))
        return 1
    print("all checks passed")
    return 0


def check_index(browser, out, order, message):
    browser.new_page()
    index = os.path.join(out, "index.html")
    events = browser.open(url_of(index))
    check(not csp_troubles(events), "index: no CSP refusal: %s" % csp_troubles(events))
    check(browser.value("!!document.querySelector('meta[http-equiv=\"Content-Security-Policy\"]"
                        "[content*=\"default-src \\'none\\'\"]')"), "index: the CSP <meta>")
    items = browser.value(
        "Array.from(document.querySelectorAll('#maps > li')).map(function(li){"
        "var a=li.querySelector('a'),i=li.querySelector('img');"
        "return [li.querySelector('.name').textContent,li.className,a?a.href:null,"
        "i?i.complete&&i.naturalWidth>0:null,li.textContent];})")
    check([i[0] for i in items] == order, "index: the maps in order: %s" % [i[0] for i in items])
    for name, kind, href, loaded, text in items:
        if name == "broken":
            check(kind == "rejected" and href is None, "index: the broken map has no link")
            check(message.split("vtme-render: ", 1)[-1] in text,
                  "index: the rejected map shows its message: " + text)
            continue
        check(loaded is True, "index: the picture of %r shows" % name)
        check(href == url_of(os.path.join(out, name + ".html")),
              "index: the link of %r is %s" % (name, href))
    # Each link leads to its map's page.
    for name, kind, href, _, _ in items:
        if href:
            browser.open(href)
            check(browser.value("document.title") == name,
                  "index: the link of %r opens its page" % name)


def check_hostile(browser, out, hostile):
    for bypass in (False, True):
        browser.new_page(bypass_csp=bypass)
        how = " (CSP bypassed)" if bypass else ""
        pages = [("index.html", "Maps")] + [(n + ".html", n) for n in hostile]
        for page, title in pages:
            events = browser.open(url_of(os.path.join(out, page)))
            time.sleep(0.05)
            events += browser.drain()
            check(not dialogs(events), "%r%s: no dialog opened" % (page, how))
            check(browser.value("document.title") == title,
                  "%r%s: the title is %r, unchanged" % (page, how, title))
            check(browser.value("document.querySelectorAll('svg').length") == 0,
                  "%r%s: no planted element" % (page, how))
            check(browser.value("document.querySelector('meta[http-equiv="
                                "\"Content-Security-Policy\"]') !== null"),
                  "%r%s: the CSP <meta> is there" % (page, how))
            if page != "index.html":
                check(browser.value("document.querySelector('h1').textContent") == title,
                      "%r%s: the heading shows the name" % (page, how))
                check(browser.value("document.querySelectorAll('img').length") == 1,
                      "%r%s: one picture only" % (page, how))
            else:
                names = browser.value("Array.from(document.querySelectorAll('.name'))"
                                      ".map(function(e){return e.textContent;})")
                check(all(n in names for n in hostile), "index%s: the names shown: %s"
                      % (how, names))


if __name__ == "__main__":
    sys.exit(main())
