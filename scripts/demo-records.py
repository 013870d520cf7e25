#!/usr/bin/python3
"""Writes a demo report folder: records of a few dozen workstations, as status --report
writes them, in every state of the overview, for two published folders."""
import datetime
import json
import os
import sys

FOLDERS = ["\\\\lanserver\\updates\\App\\", "\\\\filiale\\updates\\App\\"]
CONFIG = "DemoUpdate.ini"
INSTALLER = "DemoSetup.exe"


def status(folder, **changes):
    """The fields of status --json for a workstation connected to `folder` and current."""
    fields = {
        "installed": True,
        "localUpdateURL": folder,
        "updaterConfigFile": CONFIG,
        "configFilePresent": True,
        "installerFileName": INSTALLER,
        "installerPresent": True,
        "temporaryFiles": [],
        "installerCurrent": True,
        "configCurrent": True,
        "configFileUnreadable": None,
        "lockFileProblem": None,
        "temporaryFilesKept": [],
        "installerVersion": "2.5.0.17",
        "publishedInstallerVersion": "2.5.0.17",
        "installerSigner": "CN=Demosoft GmbH, O=Demosoft GmbH, C=DE",
        "publishedInstallerSignature": None,
        "folderWritableByUsers": False,
    }
    fields.update(changes)
    return fields


def from_internet():
    fields = status("")
    for name in list(fields)[3:]:
        fields[name] = None
    return fields


def not_installed():
    return {name: (False if name == "installed" else None) for name in status("")}


# (state the overview shows, how many, the status fields)
KINDS = [
    ("aktuell", 14, lambda folder: status(folder)),
    ("ausstehend", 6, lambda folder: status(folder, installerCurrent=False,
                                            installerVersion="2.4.3.2")),
    ("nicht angeschlossen", 3, lambda folder: from_internet()),
    ("nicht angeschlossen", 1, lambda folder: not_installed()),
    ("Problem", 2, lambda folder: status(folder, configFilePresent=False, configCurrent=None)),
    ("Problem", 1, lambda folder: status(folder, publishedInstallerSignature="invalid")),
    ("Problem", 1, lambda folder: status(folder, folderWritableByUsers=True)),
    ("Problem", 1, lambda folder: status(folder, temporaryFiles=["~tarnwick0c0ffee0.tmp"],
                                         temporaryFilesKept=[{"name": "~tarnwick0c0ffee0.tmp",
                                                              "reason": "Zugriff verweigert"}])),
    ("ohne Meldung", 4, lambda folder: status(folder)),
]

USERS = ["mueller", "schmidt", "schneider", "fischer", "weber", "meyer", "wagner", "becker",
         "schulz", "hoffmann", "koch", "richter", "klein", "wolf", "schroeder", "neumann",
         "schwarz", "zimmermann", "braun", "krueger", "hofmann", "hartmann", "lange", "schmitt",
         "werner", "krause", "meier", "lehmann", "schmid", "schulze", "maier", "koehler",
         "herrmann", "koenig", "walter", "mayer"]


def main(folder):
    os.makedirs(folder, exist_ok=True)
    now = datetime.datetime.now(datetime.timezone.utc).replace(microsecond=0)
    number = 0
    for state, count, make in KINDS:
        for _ in range(count):
            user = USERS[number % len(USERS)]
            computer = "PC-%04d" % (101 + number)
            age = datetime.timedelta(days=9 + number % 20) if state == "ohne Meldung" else \
                datetime.timedelta(minutes=7 * number + 3)
            record = make(FOLDERS[number % 3 // 2])
            record.update({
                "computer": computer,
                "user": "CONTOSO\\" + user,
                "reportedAt": (now - age).strftime("%Y-%m-%dT%H:%M:%SZ"),
                "tarnwickVersion": "1.0.0",
                "schema": 1,
            })
            text = json.dumps(record, ensure_ascii=False, separators=(",", ":")) + "\r\n"
            with open(os.path.join(folder, "%s@%s.json" % (user, computer)), "w",
                      encoding="utf-8", newline="") as file:
                file.write(text)
            number += 1


if __name__ == "__main__":
    main(sys.argv[1])
