#!/usr/bin/env python3
"""Writes the database files of earlier schema versions, for the upgrade tests.

Each file is written by the schema scripts of an earlier commit, taken from the git history, in
the order and with the stamp that commit's program used, and then gets a few rows in every table.
Run from the repository's root: python3 tests/data/upgrade/makefixtures.py [NAME ...]
(only the files named, or all of them).
"""
import os
import sqlite3
import subprocess
import sys

# name -> (commit, schema version it was stamped with)
FIXTURES = {
    # The first release: none of the later indexes, the first person usage view.
    "v1-first.ddb": ("9154b63", 1),
    # The calendar's indexes were there, the mail import's were not: a step half done before.
    "v1-calendar.ddb": ("672105b", 1),
    # The last schema that carried version 1.
    "v1-last.ddb": ("1632aab", 1),
    # The last schema that carried version 2.
    "v2-last.ddb": ("d5cedb0", 2),
}
SCRIPTS = ["tables", "classification", "views", "viewcolumns", "triggers", "lookups"]
APPLICATION_ID = 0x564C4D52
HERE = os.path.dirname(os.path.abspath(__file__))


def script(commit, name):
    return subprocess.run(["git", "show", f"{commit}:data/sql/{name}.sql"], check=True,
                          capture_output=True, text=True).stdout


def value(table, column, declared, row):
    declared = declared.upper()
    if declared.startswith("INTEGER") or declared == "BOOLEAN":
        return row
    if declared in ("REAL", "DATE"):
        return 45000 + row + 0.25
    if declared == "BLOB":
        return bytes([row])
    return f"{table} {column} {row}"


def fill(db):
    tables = [r[0] for r in db.execute(
        "SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%' "
        "ORDER BY name")]
    for table in tables:
        if table == "VelmoraViewColumns":
            continue  # the program's own rows, written anew by every upgrade
        columns = db.execute(f"PRAGMA table_info({table})").fetchall()
        have = db.execute(f"SELECT count(*) FROM {table}").fetchone()[0]
        for row in range(1, 4 - min(have, 2)):
            names, values = [], []
            for _, column, declared, _, _, pk in columns:
                if pk and declared.upper().startswith("INTEGER"):
                    continue  # the key comes from the table
                names.append(column)
                values.append(value(table, column, declared, row + have))
            db.execute(f"INSERT INTO {table} ({', '.join(names)}) VALUES "
                       f"({', '.join('?' * len(values))})", values)


def main():
    for name, (commit, version) in FIXTURES.items():
        if sys.argv[1:] and name not in sys.argv[1:]:
            continue
        path = os.path.join(HERE, name)
        if os.path.exists(path):
            os.remove(path)
        db = sqlite3.connect(path, isolation_level=None)
        db.execute("PRAGMA page_size = 512")
        # One transaction, as the program wrote it (executescript would commit on its own).
        db.executescript("BEGIN IMMEDIATE;\n" + "\n".join(script(commit, s) for s in SCRIPTS) +
                         f"\n;PRAGMA application_id = {APPLICATION_ID};"
                         f" PRAGMA user_version = {version};")
        fill(db)
        # The person usage view sums the jobs of one person and task: several such jobs, a
        # person with two tasks, and a job whose task is gone.
        for person, task, est, act in [(1, 1, 2, 1.5), (1, 1, 3, 0), (1, 2, 4, 4), (2, 1, 1, 1),
                                       (2, 99, 5, 2.5)]:
            db.execute("INSERT INTO PersonJob (PersonKey, TaskKey, EstJobHours, JobHours, "
                       "DateFrom, DateTo) VALUES (?, ?, ?, ?, 45001, 45002)",
                       (person, task, est, act))
        db.execute("COMMIT")
        db.execute("VACUUM")
        db.close()
        print(name, os.path.getsize(path))


if __name__ == "__main__":
    main()
