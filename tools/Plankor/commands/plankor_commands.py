#!/usr/bin/env python3
"""Writes command databases for the keyboard designer.

Usage: plankor_commands.py OUTDIR

OUTDIR/Comandi_Standard.db (user_version 0x01010000, every keyboard but the touch one) and
OUTDIR/Comandi_Touch.db (0x05020000, the touch keyboard): the tables NormalRun and
Programming with the commands a key can carry, so that functions can be assigned without
a printer. Tests make their own variants with the same function.
"""
import os
import sqlite3
import sys

COLUMNS = ('Id INTEGER, OrderNr INTEGER, Description VARCHAR(22), Label VARCHAR(22), '
           'MinPar INTEGER, MaxPar INTEGER, Constr INTEGER')

# (Id, Description, Label, MinPar, MaxPar, Constr)
NORMAL_RUN = [
    (0, 'Nessuna funzione', '', 0, 0, 0),
    (1, 'Cifra', 'Cifra', 0, 9, 0),
    (2, 'Cursore', 'Cursore', 0, 0, 0),
    (4, 'Doppio zero', '00', 0, 0, 0),
    (5, 'Contanti', 'Contanti', 0, 0, 0),
    (11, 'Esc', 'ESC', 0, 0, 0),
    (13, 'Carattere', 'Car.', 48, 58, 0),
    (16, 'Lettera', 'Lett.', 32, 255, 0),
    (17, 'Simbolo', 'Simb.', 32, 255, 0),
    (18, 'Punto', '.', 0, 0, 0),
    (19, 'Virgola', ',', 0, 0, 0),
    (33, 'Tipo documento', 'Tipo Doc.', 0, 9, 0),
    (42, 'Cliente', 'Cliente', 0, 9999, 1),
    (43, 'Operatore', 'Oper.', 0, 99, 1),
    (44, 'Convenzione', 'Conven.', 0, 99, 1),
    (45, 'Reparto', 'Rep.', 0, 99, 1),
    (46, 'Plu', 'Plu', 0, 9999999999, 1),
    (47, 'Pagamento', 'Pagam.', 0, 20, 1),
    (48, 'Modificatore', 'Modif.', 0, 20, 1),
    (58, 'Subtotale', 'Sub TL', 0, 0, 0),
    (60, 'Nessuna somma', 'No Somma', 0, 0, 0),
    (70, 'Lista articoli', 'Lista', 1, 20, 2),
    (119, 'Rapporto venduto', 'Venduto', 0, 1, 0),
    (146, 'Visualizza SF', 'VIS SF', 1, 5, 0),
    (147, 'Visualizza DGFE', 'VIS DGFE', 1, 5, 0),
]
PROGRAMMING = [
    (0, 'Nessuna funzione', '', 0, 0, 0),
    (2, 'Cursore', 'Cursore', 0, 0, 0),
    (13, 'Carattere', 'Car.', 48, 58, 0),
    (16, 'Lettera', 'Lett.', 32, 255, 0),
    (17, 'Simbolo', 'Simb.', 32, 255, 0),
    (106, 'Rapporto fiscale', 'Rapp. Fisc.', 0, 1, 0),
    (107, 'Rapporto finanziario', 'Rapp. Fin.', 0, 1, 0),
    (123, 'Z fiscale', 'Z Fiscale', 0, 1, 0),
    (150, 'Calcolatrice', 'CALC', 0, 0, 0),
]
PANELS = [(138 + i, 'Pannello %d' % (i + 1), 'Pan %d' % (i + 1), 0, 0, 0) for i in range(5)]


def write(path, version, normal_run, programming):
    if os.path.exists(path):
        os.remove(path)
    db = sqlite3.connect(path, isolation_level=None)
    for table, rows in (('NormalRun', normal_run), ('Programming', programming)):
        db.execute('CREATE TABLE %s (%s)' % (table, COLUMNS))
        for order, row in enumerate(rows, start=1):
            db.execute('INSERT INTO %s VALUES (?, ?, ?, ?, ?, ?, ?)' % table,
                       (row[0], order, row[1], row[2], row[3], row[4], row[5]))
    db.execute('PRAGMA user_version = %d' % version)
    db.execute('VACUUM')
    db.close()


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    write(os.path.join(out, 'Comandi_Standard.db'), 0x01010000, NORMAL_RUN, PROGRAMMING)
    write(os.path.join(out, 'Comandi_Touch.db'), 0x05020000, NORMAL_RUN + PANELS, PROGRAMMING)


if __name__ == '__main__':
    main()
