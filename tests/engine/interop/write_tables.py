"""Writes test tables with python-dbf, an implementation we did not write.

usage: write_tables.py FOLDER
Creates db3.dbf (dBase III, .dbt memo), fp.dbf (FoxPro, .fpt memo),
vfp.dbf (Visual FoxPro, .fpt memo) and cp.dbf (FoxPro in Windows-1252), each
with one deleted row, types.dbf (Visual FoxPro types we only read: I Y T B G),
and for each an expectation file NAME.tsv: one line per record,
"deleted<TAB>field=value<TAB>...", values in canonical text.
"""
import datetime
import sys

import dbf

ROWS = [
    ("A001", "Caf\u00e9 Noir", 12.5, 7, datetime.date(2024, 2, 29), True, "first memo\r\nsecond line"),
    ("B002", "Plain", -0.25, -3, None, False, ""),
    ("C003", "Deleted row", 99999.99, 0, datetime.date(1999, 12, 31), True, "gone " * 40),
    ("D004", "Last", 1.01, 12345, datetime.date(2000, 1, 1), False, "x" * 700),
]
SPEC = "code C(6); name C(12); amt N(10,2); qty N(6,0); day D; paid L; note M"


def canonical(value, decimals=0):
    if value is None:
        return ""
    if isinstance(value, bytes):
        value = value.decode("latin-1")
    if isinstance(value, bool):
        return "T" if value else "F"
    if isinstance(value, (datetime.date,)):
        return value.strftime("%Y%m%d")
    if isinstance(value, (int, float)) or type(value).__name__ == "Decimal":
        return f"{float(value):.{decimals}f}"
    text = str(value).rstrip(" ")
    return text.replace("\\", "\\\\").replace("\t", "\\t").replace("\r", "\\r").replace("\n", "\\n")


TYPE_SPEC = "i I; y Y; t T; b B; g G"
TYPE_ROWS = [
    (42, 12.5, datetime.datetime(2024, 2, 29, 13, 45, 10), 3.25, b"general bytes"),
    (-7, -0.5, None, -1e10, None),
    (0, 922337203685.4775, datetime.datetime(1899, 12, 31, 0, 0, 0), 0.0, b""),
]
DECIMALS = {"amt": 2, "qty": 0, "i": 0, "y": 4, "b": 4}


def write(folder, name, dbf_type, codepage, spec=SPEC, rows=ROWS, deleted=2):
    path = f"{folder}/{name}.dbf"
    table = dbf.Table(path, spec, dbf_type=dbf_type, codepage=codepage)
    table.open(mode=dbf.READ_WRITE)
    for row in rows:
        table.append(row)
    dbf.delete(table[deleted])
    table.close()
    table.open(mode=dbf.READ_ONLY)
    decimals = DECIMALS
    with open(f"{folder}/{name}.tsv", "w", encoding="utf-8") as out:
        for record in table:
            parts = ["*" if dbf.is_deleted(record) else " "]
            for field in table.field_names:
                parts.append(f"{field.upper()}={canonical(record[field], decimals.get(field, 0))}")
            out.write("\t".join(parts) + "\n")
    table.close()


def main():
    folder = sys.argv[1]
    write(folder, "db3", "db3", "cp1252")
    write(folder, "fp", "fp", "utf8")
    write(folder, "vfp", "vfp", "utf8")
    write(folder, "cp", "fp", "cp1252")
    write(folder, "types", "vfp", "utf8", TYPE_SPEC, TYPE_ROWS, 1)


if __name__ == "__main__":
    main()
