"""A headless Chromium driven through its DevTools protocol on a pair of pipes (no network port,
no client library): open a page, collect what its console and network report, evaluate
expressions in it, take a screenshot of the whole page."""

from __future__ import annotations

import base64
import json
import os
import select
import shutil
import subprocess
import tempfile

# The events that count as an error of a page: an uncaught exception, console.error or
# console.assert, and a browser log entry of level error (a resource that failed to load).
_ERROR_CONSOLE_TYPES = {"error", "assert"}


def chromium() -> str | None:
    for name in ("chromium", "chromium-browser", "google-chrome"):
        path = shutil.which(name)
        if path:
            return path
    return None


class Browser:
    def __init__(self, executable: str, timeout: float = 60):
        self.profile = tempfile.TemporaryDirectory()
        commands_r, commands_w = os.pipe()
        replies_r, replies_w = os.pipe()

        def pipes_at_3_and_4():  # the protocol's fixed descriptors in the browser
            a, b = os.dup(commands_r), os.dup(replies_w)
            os.dup2(a, 3)
            os.dup2(b, 4)

        self.proc = subprocess.Popen(
            [executable, "--headless", "--no-sandbox", "--disable-gpu", "--remote-debugging-pipe",
             "--no-first-run", f"--user-data-dir={self.profile.name}", "about:blank"],
            preexec_fn=pipes_at_3_and_4, close_fds=False, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(commands_r)
        os.close(replies_w)
        self.out, self.inp = commands_w, replies_r
        self.timeout = timeout
        self.next_id = 0
        self.pending = b""
        self.events: list = []
        target = self.call("Target.createTarget", url="about:blank")["targetId"]
        self.session = self.call("Target.attachToTarget", targetId=target, flatten=True)["sessionId"]
        for domain in ("Runtime", "Log", "Page", "Network"):
            self.call(f"{domain}.enable", session=True)

    def _message(self) -> dict:
        while b"\0" not in self.pending:
            if not select.select([self.inp], [], [], self.timeout)[0]:
                raise TimeoutError(f"the browser said nothing for {self.timeout} s")
            chunk = os.read(self.inp, 1 << 16)
            if not chunk:
                raise RuntimeError("the browser closed its pipe")
            self.pending += chunk
        text, self.pending = self.pending.split(b"\0", 1)
        return json.loads(text)

    def call(self, method: str, session: bool = False, **params):
        self.next_id += 1
        m = {"id": self.next_id, "method": method, "params": params}
        if session:
            m["sessionId"] = self.session
        os.write(self.out, json.dumps(m).encode() + b"\0")
        while True:
            reply = self._message()
            if reply.get("id") == self.next_id:
                if "error" in reply:
                    raise RuntimeError(f"{method}: {reply['error']}")
                return reply["result"]
            self.events.append(reply)

    def _wait(self, method: str) -> None:
        for i, e in enumerate(self.events):
            if e.get("method") == method:
                del self.events[i]
                return
        while True:
            e = self._message()
            if e.get("method") == method:
                return
            self.events.append(e)

    def open(self, url: str) -> None:
        """Loads `url` and forgets the events of the pages before."""
        self.events.clear()
        self.call("Page.navigate", session=True, url=url)
        self._wait("Page.loadEventFired")

    def evaluate(self, expression: str):
        r = self.call("Runtime.evaluate", session=True, expression=expression, returnByValue=True)
        if "exceptionDetails" in r:
            raise RuntimeError(f"{expression}: {r['exceptionDetails']}")
        return r["result"].get("value")

    def errors(self) -> list:
        """The errors of the page since it was opened, as one line each."""
        self.evaluate("0")  # lets the events of the load arrive
        out = []
        for e in self.events:
            m, p = e.get("method"), e.get("params", {})
            if m == "Runtime.exceptionThrown":
                d = p["exceptionDetails"]
                out.append(f"exception: {d.get('exception', {}).get('description') or d.get('text')}")
            elif m == "Runtime.consoleAPICalled" and p.get("type") in _ERROR_CONSOLE_TYPES:
                out.append("console: " + " ".join(str(a.get("value", a.get("description"))) for a in p["args"]))
            elif m == "Log.entryAdded" and p["entry"]["level"] == "error":
                out.append(f"log: {p['entry']['text']} {p['entry'].get('url', '')}")
        return out

    def requests(self) -> list:
        """The URLs that the page asked for since it was opened."""
        return [e["params"]["request"]["url"] for e in self.events if e.get("method") == "Network.requestWillBeSent"]

    def screenshot(self, path, width: int = 1400) -> None:
        """The whole page, `width` pixels wide, as PNG."""
        self.call("Emulation.setDeviceMetricsOverride", session=True, width=width, height=900,
                  deviceScaleFactor=1, mobile=False)
        height = int(self.evaluate("document.documentElement.scrollHeight"))
        self.call("Emulation.setDeviceMetricsOverride", session=True, width=width, height=height,
                  deviceScaleFactor=1, mobile=False)
        shot = self.call("Page.captureScreenshot", session=True, format="png")
        with open(path, "wb") as f:
            f.write(base64.b64decode(shot["data"]))

    def close(self) -> None:
        try:
            self.call("Browser.close")
        except (RuntimeError, OSError):
            pass
        try:
            self.proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
        os.close(self.out)
        os.close(self.inp)
        self.profile.cleanup()
