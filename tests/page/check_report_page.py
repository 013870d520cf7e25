#!/usr/bin/env python3
"""Loads the overview page of the hostile records in headless Chromium and checks what the
browser made of it: no script element, no element that a record's text created, every text
from a record shown as text, and the counts the page shows equal to those of the JSON output.

check_report_page.py <hostile_report_page> <Arbeitsverzeichnis>
Exit code 77 (skipped) when Chromium is missing."""

import json
import os
import shutil
import subprocess
import sys
from html.parser import HTMLParser

SKIPPED = 77
# The elements the page is made of; anything else came from a record's text.
PAGE_ELEMENTS = {"html", "head", "meta", "title", "style", "body", "h1", "h2", "h3", "p",
                 "section", "div", "span", "table", "thead", "tbody", "tr", "th", "td", "bdi"}
STATES = ["aktuell", "ausstehend", "nicht angeschlossen", "Problem", "ohne Meldung"]
NO_FOLDER = "(kein Verzeichnis)"


class Page(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.elements = []
        self.open = []
        self.faults = []
        self.folders = []  # {"folder": text, "counts": {state: n}, "pairs": n}
        self.text = []
        self._count_state = None
        self._in_h2 = False
        self._h2 = []

    def handle_starttag(self, tag, attrs):
        attributes = dict(attrs)
        self.elements.append(tag)
        if tag not in PAGE_ELEMENTS:
            self.faults.append("element <%s> that the page does not make" % tag)
        if "bdi" in self.open:
            self.faults.append("element <%s> inside a record's text" % tag)
        for name in attributes:
            if name.startswith("on") or name in ("src", "href"):
                self.faults.append("attribute %s on <%s>" % (name, tag))
        classes = (attributes.get("class") or "").split()
        if tag == "section" and "folder" in classes:
            self.folders.append({"folder": None, "counts": {}, "pairs": 0})
        if tag == "h2":
            self._in_h2 = True
            self._h2 = []
        if tag == "td" and "count" in classes:
            self._count_state = attributes.get("data-state")
        if tag == "tr" and "pair" in classes and self.folders:
            self.folders[-1]["pairs"] += 1
        if tag not in ("meta",):
            self.open.append(tag)

    def handle_endtag(self, tag):
        if tag == "h2":
            self._in_h2 = False
            self.folders[-1]["folder"] = "".join(self._h2)
        if tag in self.open:
            while self.open and self.open.pop() != tag:
                pass

    def handle_data(self, data):
        self.text.append(data)
        if self._in_h2:
            self._h2.append(data)
        if self._count_state is not None:
            self.folders[-1]["counts"][self._count_state] = int(data.strip())
            self._count_state = None


def main():
    program, work = sys.argv[1], sys.argv[2]
    chromium = shutil.which("chromium") or shutil.which("chromium-browser")
    if chromium is None:
        print("Chromium fehlt (scripts/install-deps.sh installiert es): Prüfung übersprungen")
        return SKIPPED
    os.makedirs(work, exist_ok=True)
    made = subprocess.run([program, work], capture_output=True, text=True)
    if made.returncode != 0:
        print("hostile_report_page endete mit %d: %s" % (made.returncode, made.stderr))
        return 1
    with open(os.path.join(work, "hostile.json"), encoding="utf-8") as file:
        overview = json.load(file)
    page_path = os.path.abspath(os.path.join(work, "hostile.html"))
    profile = os.path.join(work, "chromium-profile")
    dumped = subprocess.run(
        [chromium, "--headless", "--no-sandbox", "--disable-gpu", "--user-data-dir=" + profile,
         "--dump-dom", "file://" + page_path],
        capture_output=True, text=True, timeout=300)
    if dumped.returncode != 0 or "<html" not in dumped.stdout:
        print("Chromium lieferte kein DOM (%d): %s" % (dumped.returncode, dumped.stderr[-2000:]))
        return 1
    page = Page()
    page.feed(dumped.stdout)
    faults = list(page.faults)
    if "script" in page.elements:
        faults.append("a script element")
    text = "".join(page.text)
    for shown in ["<script>alert(1)</script>", "<img src=x onerror=alert(1)>",
                  "Datei \"a\" & 'b' </td></tr></table>"]:
        if shown not in text:
            faults.append("record text not shown as text: %r" % shown)
    if len(page.folders) != len(overview["folders"]):
        faults.append("%d folders on the page, %d in the JSON" %
                      (len(page.folders), len(overview["folders"])))
    for shown, expected in zip(page.folders, overview["folders"]):
        name = expected["folder"] if expected["folder"] is not None else NO_FOLDER
        if shown["folder"] != name:
            faults.append("folder %r on the page, %r in the JSON" % (shown["folder"], name))
        if shown["counts"] != expected["counts"]:
            faults.append("counts of %r: page %r, JSON %r" % (name, shown["counts"],
                                                               expected["counts"]))
    attention = [pair for pair in overview["pairs"]
                 if pair["state"] not in ("aktuell", "nicht angeschlossen")]
    rows = sum(folder["pairs"] for folder in page.folders)
    if rows != len(attention):
        faults.append("%d rows of pairs on the page, %d pairs need attention" %
                      (rows, len(attention)))
    if sum(sum(folder["counts"].values()) for folder in page.folders) != len(overview["pairs"]):
        faults.append("the page counts other pairs than the JSON holds")
    for fault in faults:
        print("FEHLER:", fault)
    if not faults:
        print("Seite geprüft: %d Verzeichnisse, %d Paare, %d zur Aufmerksamkeit" %
              (len(page.folders), len(overview["pairs"]), len(attention)))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
