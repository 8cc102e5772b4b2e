"""Writes old data folders of company TT with python-dbf, an implementation we
did not write: the tables an older installation left, in older layouts.

usage: make_corpus.py FOLDER
Makes FOLDER/<case>/ for every case below. `complete` holds the fourteen
tables the import reads (dBase III and FoxPro 2, code page 850, capital file
names, no GST fields, narrower names and cities, amounts N10.0, one deleted
row each, and in TTMAS.DBF an uncounted row and a zero tail left by a crash);
the other cases differ from it in one way each.
"""
import datetime
import os
import shutil
import struct
import sys

import dbf

CODE = "TT"
D = datetime.date

# stem: (layout, spec, rows). The first row of each table is written and then
# deleted, so a reader that shows deleted rows would bring it in.
TABLES = {
    "mstcat": ("db3", "code C(3); name C(25); strate N(5,2); cst N(5,2)", [
        ("T09", "DELETED CAT", 1, 0),
        ("T01", "vat 5%", 5, 2),          # the company's VAT 5% at its rate: name and CST rewritten
        ("T02", "VAT 5%", 12.5, 0),       # a name the company has at another rate: added
        ("F03", "EXEMPT GOODS", 0, 0),
    ]),
    "mtpt": ("db3", "code C(3); name C(30)", [
        ("009", "DELETED TPT"), ("001", "fast cargo"), ("002", "ROAD LINES"),
    ]),
    "magt": ("db3", "code C(6); name C(30); city C(15)", [
        ("000009", "DELETED AGENT", ""), ("000001", "SHAH AGENCY", "PUNE"),
    ]),
    "msch": ("db3", "code C(3); name C(40); anex C(1); schtype N(1,0); pschtype N(1,0); ord N(2,0)", [
        ("B09", "DELETED SCH", "", 0, 1, 0),
        ("B01", "OLD DEBTORS", "", 1, 1, 5),
        ("A01", "OLD BANK ACCOUNTS", "", 5, 2, 3),
    ]),
    "mas": ("fp", "code C(6); name C(25); f_msch C(3); add1 C(30); city C(15); pin C(10); disct C(10); "
                  "f_magt C(6); f_mtpt C(3); opbal N(10,0); remark M", [
        ("G00009", "GONE TRADERS", "B01", "X", "PUNE", "", "", "", "", 0, ""),
        ("R00001", "RAM TRADERS", "B01", "MG ROAD", "PUNE", "411002", "PUNE", "", "", 500, "old remark"),
        ("S00001", "SHYAM STORES", "B01", "STATION RD", "PUNE", "411001", "PUNE", "000001", "002", 1200, ""),
        ("S00002", "SHYAM STORES", "B01", "MAIN RD", "NASHIK", "422001", "NASHIK", "", "001", -300, ""),
        ("K00001", "KIRAN & CO", "B01", "MAIN RD", "Pune", "411003", "PUNE", "", "", 0, ""),
        ("C00001", "CAF\u00c9 CORNER", "B01", "FC ROAD", "PUNE", "", "", "", "", 0, ""),
        ("C01BBB", "CASH", "A01", "", "", "", "", "", "", 0, ""),
        ("B01BBB", "OLD BANK", "A01", "", "", "", "", "", "", 0, ""),
    ]),
    "mbook": ("db3", "code C(3); name C(30); city C(15); opbal N(10,0); f_msch C(3); bktype N(1,0); cscr N(1,0)", [
        ("C09", "DELETED BOOK", "", 0, "", 0, 0),
        ("C01", "CASH", "PUNE", 0, "A01", 0, 0),
        ("B01", "OLD BANK", "PUNE", 0, "A01", 1, 0),
    ]),
}
DOCUMENT = "unq C(6); date D; bn C(10); f_mas C(6); f_mbook C(3); amt N(10,0); note M"
LINE = "unq C(6); eunq C(9); f_mstcat C(3); amt N(10,0)"
TAX = "unq C(6); f_mstcat C(3); amt N(10,0)"
VOUCHER = "unq C(6); date D; amt N(10,0); f_mas C(6); f_mbook C(3); vn N(7,0); desa C(40)"
JOURNAL = "unq C(6); date D; amt N(10,0); f_mas C(6); desa C(40)"
for side in ("twsl", "tpur"):
    TABLES[side + "h"] = ("fp", DOCUMENT, [("000009", D(2023, 4, 1), "9", "", "", 0, ""),
                                          ("000001", D(2023, 5, 2), "1", "S00001", "S01", 1000, "")])
    TABLES[side + "l"] = ("db3", LINE, [("000009", "000000009", "", 0),
                                                                     ("000001", "000000001", "T01", 1000)])
    TABLES[side + "h2"] = ("db3", TAX, [("000009", "", 0), ("000001", "T01", 50)])
TABLES["tcbl"] = ("db3", VOUCHER, [("000009", D(2023, 4, 1), 0, "", "", 0, ""),
                                  ("000001", D(2023, 6, 1), 500, "S00001", "C01", 1, "RECEIVED")])
TABLES["tjll"] = ("db3", JOURNAL, [("000009", D(2023, 4, 1), 0, "", ""),
                                  ("000001", D(2023, 6, 2), 100, "S00001", "JOURNAL")])


def file_name(stem, small=False):
    name = CODE + stem.upper() + ".DBF"
    return name.lower() if small else name


def write_table(folder, stem, layout, spec, rows, codepage="cp850", small=False):
    path = os.path.join(folder, file_name(stem, small))
    table = dbf.Table(path, spec, dbf_type=layout, codepage=codepage)
    table.open(mode=dbf.READ_WRITE)
    for row in rows:
        table.append(row)
    dbf.delete(table[0])
    table.close()
    return path


def memo_of(path):
    for ext in (".FPT", ".fpt", ".DBT", ".dbt"):
        candidate = path[:-4] + ext
        if os.path.exists(candidate):
            return candidate
    return None


def write_folder(folder, tables=TABLES, skip=(), **kw):
    os.makedirs(folder, exist_ok=True)
    paths = {}
    for stem, (layout, spec, rows) in tables.items():
        if stem in skip:
            continue
        paths[stem] = write_table(folder, stem, layout, spec, rows, **kw)
    return paths


def crash_tail(path):
    """An uncounted row and a zero tail after the counted rows, as a seat
    killed during an append leaves them."""
    with open(path, "rb") as f:
        data = bytearray(f.read())
    header_length, record_length = struct.unpack_from("<HH", data, 8)
    count = struct.unpack_from("<I", data, 4)[0]
    end = header_length + count * record_length
    last = data[end - record_length:end]
    uncounted = bytearray(last)
    uncounted[1:13] = b"UNCOUNTED   "
    data = data[:end] + uncounted + bytes(4096)
    with open(path, "wb") as f:
        f.write(data)


def patch(path, offset, fmt, value):
    with open(path, "r+b") as f:
        f.seek(offset)
        f.write(struct.pack(fmt, value))


def replace_bytes(path, old, new):
    with open(path, "rb") as f:
        data = f.read()
    assert old in data, (path, old)
    with open(path, "wb") as f:
        f.write(data.replace(old, new, 1))


def with_table(stem, layout=None, spec=None, rows=None):
    tables = dict(TABLES)
    base = tables[stem]
    tables[stem] = (layout or base[0], spec or base[1], rows if rows is not None else base[2])
    return tables


def main(root):
    paths = write_folder(os.path.join(root, "complete"))
    crash_tail(paths["mas"])

    write_folder(os.path.join(root, "smallnames"), small=True)

    # No code-page mark and DOS 437 bytes: read in the installation's page.
    paths = write_folder(os.path.join(root, "nomark"), codepage="cp437")
    for path in paths.values():
        patch(path, 29, "B", 0)

    # Names longer than the company's, an amount beyond its N(14,2), a text
    # in a number field.
    wide_spec = TABLES["mas"][1].replace("name C(25)", "name C(40)").replace("opbal N(10,0)", "opbal N(18,2)")
    wide_rows = [list(r) for r in TABLES["mas"][2]]
    wide_rows[2][1] = "SHYAM STORES AND GENERAL SUPPLIERS."  # 35 characters
    wide_rows[3][9] = 123456789012345.5
    wide_rows[4][9] = 777
    paths = write_folder(os.path.join(root, "wide"), tables=with_table("mas", spec=wide_spec, rows=[tuple(r) for r in wide_rows]))
    replace_bytes(paths["mas"], b"            777.00", b"            12a.00")
    paths = write_folder(os.path.join(root, "cutonly"),
                         tables=with_table("mas", spec=TABLES["mas"][1].replace("name C(25)", "name C(40)"),
                                           rows=[tuple(r) for r in [list(TABLES["mas"][2][0]), list(TABLES["mas"][2][1]),
                                                                    ["S00001", "SHYAM STORES AND GENERAL SUPPLIERS.", "B01",
                                                                     "STATION RD", "PUNE", "", "", "", "", 0, ""]]]))

    write_folder(os.path.join(root, "missing"), skip=("mas",))

    paths = write_folder(os.path.join(root, "nomemo"))
    os.remove(memo_of(paths["mas"]))

    # Damaged: a count beyond the file, a header length reaching into the
    # first row, a file cut inside a row.
    paths = write_folder(os.path.join(root, "damaged_count"))
    patch(paths["mas"], 4, "<I", 50)
    paths = write_folder(os.path.join(root, "damaged_header"))
    with open(paths["mas"], "rb") as f:
        header_length, record_length = struct.unpack_from("<HH", f.read(12), 8)
    patch(paths["mas"], 8, "<H", header_length + record_length)
    paths = write_folder(os.path.join(root, "damaged_cut"))
    size = os.path.getsize(paths["mas"])
    with open(paths["mas"], "r+b") as f:
        f.truncate(size - 40)

    # Another program's layout: a key as a number, an address line missing.
    write_folder(os.path.join(root, "foreign_unq"),
                 tables=with_table("twslh", spec=DOCUMENT.replace("unq C(6)", "unq N(6,0)"),
                                   rows=[(9, D(2023, 4, 1), "9", "", "", 0, ""), (1, D(2023, 5, 2), "1", "S00001", "S01", 1000, "")]))
    spec = TABLES["mas"][1].replace(" add1 C(30);", "")
    rows = [tuple(v for i, v in enumerate(r) if i != 3) for r in TABLES["mas"][2]]
    write_folder(os.path.join(root, "foreign_add1"), tables=with_table("mas", spec=spec, rows=rows))

    # One new row in each master, for a company whose code space is full.
    write_folder(os.path.join(root, "full"))

    # `complete` without write permission.
    shutil.copytree(os.path.join(root, "complete"), os.path.join(root, "readonly"))
    for name in os.listdir(os.path.join(root, "readonly")):
        os.chmod(os.path.join(root, "readonly", name), 0o444)
    os.chmod(os.path.join(root, "readonly"), 0o555)


if __name__ == "__main__":
    main(sys.argv[1])
