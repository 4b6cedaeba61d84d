"""The keyboard designer's template databases: their tables, versions and rows.

One structure template (table Tasti) and one keyboard template (table Keyboard)
per keyboard model 0-8; models 1, 3 and 5 share one keyboard template.  This
module is the one place that knows the statements; plankor_templates.py writes
the files and the tests read the same facts back with the sqlite3 tool.
"""

STRUCTURE_TABLE = ("CREATE TABLE Tasti (Numero INTEGER PRIMARY KEY, Esistenza INTEGER, "
                   "Molteplicita INTEGER, Valore1 BLOB, Valore2 BLOB, Valore3 BLOB, "
                   "Valore4 BLOB, Valore5 BLOB, Derivata INTEGER)")

KEYBOARD_TABLE = ("CREATE TABLE Keyboard (Layer INTEGER, Row INTEGER, Col INTEGER, "
                  "IdCommand INTEGER, Parameter INTEGER, PRIMARY KEY(Layer, Row, Col))")

KEYBOARD_TABLE_LONG = ("CREATE TABLE Keyboard (Layer INTEGER, Row INTEGER, Col INTEGER, "
                       "IdCommand INTEGER, Parameter INTEGER, Label1 VARCHAR[28], "
                       "Font_Label1 INTEGER, Label2 VARCHAR[10], DLflag INTEGER, "
                       "DAflag INTEGER, Color INTEGER, Key_Type INTEGER, "
                       "Enable INTEGER default '0', PRIMARY KEY(Layer, Row, Col))")

# Structure templates: model -> (resource id, key count).  The touch model keeps
# five panels of 45 keys (key number = panel x 45 + key).
STRUCTURE_TEMPLATES = {
    0: (267, 35), 1: (268, 42), 2: (269, 70), 3: (289, 42), 4: (274, 60),
    5: (291, 42), 6: (293, 56), 7: (313, 225), 8: (345, 30),
}


def structure_version(model):
    return 1000 + model


def base_row(layer):
    return 192 if layer in (1, 3) else 128


def _plain(layers, rows, cols):
    """rows(layer) -> row codes; every row has the columns `cols`."""
    out = []
    for layer in layers:
        for row in rows(layer):
            for col in cols:
                out.append((layer, row, col, 0, 0))
    return out


def _display(layer_rows, display_cols, presets):
    """Keyboards with display: key rows B+1.. and the display row B."""
    def build():
        out = []
        for layer in range(4):
            b = base_row(layer)
            for row in range(b + 1, b + 1 + layer_rows):
                for col in range(64, 74):
                    out.append((layer, row, col, 0, 0))
            for col in display_cols:
                cmd, par = presets.get(col, (0, 0))
                out.append((layer, b, col, cmd, par))
        return out
    return build


def _keyboard_rows():
    every_128 = lambda n: (lambda layer: range(128, 128 + n))
    by_base = lambda n: (lambda layer: range(base_row(layer), base_row(layer) + n))
    model2 = {65: (4, 0)}
    model2.update({66 + i: (2, i) for i in range(6)})
    model4 = {66 + i: (2, i) for i in range(6)}
    return {
        270: lambda: _plain(range(4), every_128(7), range(64, 69)),
        271: lambda: _plain(range(4), every_128(7), range(64, 70)),
        272: _display(7, range(64, 72), model2),
        273: _display(6, range(66, 72), model4),
        292: lambda: _plain(range(4), every_128(8), range(64, 71)),
        312: lambda: _plain(range(8), by_base(9), range(64, 69)),
        344: lambda: _plain(range(4), by_base(5), range(64, 70)),
    }


_ROWS = _keyboard_rows()

# Keyboard templates: resource id -> (model code, long table form).
KEYBOARD_TEMPLATES = {
    270: (1, False), 271: (4, False), 272: (3, False), 273: (2, False),
    292: (5, False), 312: (9, True), 344: (8, False),
}

# The keyboard template of each model.
MODEL_KEYBOARD_TEMPLATE = {0: 270, 1: 271, 2: 272, 3: 271, 4: 273, 5: 271, 6: 292, 7: 312, 8: 344}


def keyboard_version(template_id):
    return (KEYBOARD_TEMPLATES[template_id][0] << 24) | 1


def keyboard_rows(template_id):
    return _ROWS[template_id]()


def structure_rows(model):
    keys = STRUCTURE_TEMPLATES[model][1]
    return [(n, 0, 1, 0, 0, 0, 0, 0, n) for n in range(1, keys + 1)]
