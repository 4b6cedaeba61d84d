#!/usr/bin/env python3
"""Writes the keyboard designer's sixteen template databases.

Usage: plankor_templates.py OUTDIR

OUTDIR/template<ID>.db for each structure and keyboard template resource id.
"""
import os
import sqlite3
import sys

import plankor_schema as schema


def new_database(path):
    if os.path.exists(path):
        os.remove(path)
    db = sqlite3.connect(path, isolation_level=None)
    db.execute('PRAGMA page_size = 1024')
    db.execute("PRAGMA encoding = 'UTF-8'")
    return db


def finish(db, version):
    db.execute('PRAGMA user_version = %d' % version)
    db.execute('VACUUM')
    db.close()


def write_structure(out, model):
    rid, _ = schema.STRUCTURE_TEMPLATES[model]
    db = new_database(os.path.join(out, 'template%d.db' % rid))
    db.execute(schema.STRUCTURE_TABLE)
    db.execute('BEGIN')
    db.executemany('INSERT INTO Tasti VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)', schema.structure_rows(model))
    db.execute('COMMIT')
    finish(db, schema.structure_version(model))


def write_keyboard(out, rid):
    _, long_form = schema.KEYBOARD_TEMPLATES[rid]
    db = new_database(os.path.join(out, 'template%d.db' % rid))
    db.execute(schema.KEYBOARD_TABLE_LONG if long_form else schema.KEYBOARD_TABLE)
    db.execute('BEGIN')
    for row in schema.keyboard_rows(rid):
        if long_form:
            db.execute("INSERT INTO Keyboard VALUES (?, ?, ?, ?, ?, '', 8, '', 0, 0, 0, 2, 1)", row)
        else:
            db.execute('INSERT INTO Keyboard VALUES (?, ?, ?, ?, ?)', row)
    db.execute('COMMIT')
    finish(db, schema.keyboard_version(rid))


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else '.'
    os.makedirs(out, exist_ok=True)
    for model in schema.STRUCTURE_TEMPLATES:
        write_structure(out, model)
    for rid in schema.KEYBOARD_TEMPLATES:
        write_keyboard(out, rid)


if __name__ == '__main__':
    main()
