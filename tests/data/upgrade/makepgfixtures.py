#!/usr/bin/env python3
"""Writes the PostgreSQL databases of earlier releases as SQL scripts, for the upgrade tests.

Each script is the schema exactly as an earlier commit's program wrote it into PostgreSQL
(postgresSchemaSql() of that commit, printed by a small program built from that commit's
data/pgschema.cpp, data/schema.cpp and core/pgdialect.cpp; its output is given as the argument
files), followed by the rows of v1-last.ddb (the tables are the same in every release).
Usage: python3 makepgfixtures.py NAME=SCHEMA.sql ...
"""
import os
import sqlite3
import sys

HERE = os.path.dirname(os.path.abspath(__file__))


def literal(value):
    if value is None:
        return "NULL"
    if isinstance(value, (int, float)):
        return repr(value)
    return "'" + str(value).replace("'", "''") + "'"


def rows_sql():
    db = sqlite3.connect(os.path.join(HERE, "v1-last.ddb"))
    out = []
    tables = [r[0] for r in db.execute(
        "SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%' "
        "AND name <> 'VelmoraViewColumns' ORDER BY name")]
    for table in tables:
        columns = [c[1] for c in db.execute(f"PRAGMA table_info({table})")]
        for row in db.execute(f"SELECT * FROM {table} ORDER BY rowid"):
            out.append(f"INSERT INTO {table} ({', '.join(columns)}) VALUES "
                       f"({', '.join(literal(v) for v in row)}) ON CONFLICT DO NOTHING;")
    # The keys written above are used: the sequences move past them, as a migration leaves them.
    for table, in db.execute("SELECT name FROM sqlite_sequence ORDER BY name"):
        key = [c[1] for c in db.execute(f"PRAGMA table_info({table})") if c[5]][0].lower()
        out.append(f"SELECT setval(pg_get_serial_sequence('{table.lower()}', '{key}'), "
                   f"(SELECT max({key}) FROM {table}));")
    return "\n".join(out) + "\n"


def main():
    rows = rows_sql()
    for arg in sys.argv[1:]:
        name, schema = arg.split("=", 1)
        with open(schema) as f:
            text = f.read()
        with open(os.path.join(HERE, name), "w") as f:
            f.write(text.rstrip() + "\n" + rows)
        print(name, os.path.getsize(os.path.join(HERE, name)))


if __name__ == "__main__":
    main()
