"""Reads a table with python-dbf and prints it in canonical text.

usage: read_table.py TABLE.dbf
One line per record: "deleted<TAB>FIELD=value<TAB>...", as write_tables.py
writes its expectation files.
"""
import sys

import dbf

from write_tables import canonical


def main():
    table = dbf.Table(sys.argv[1])
    table.open(mode=dbf.READ_ONLY)
    decimals = {}
    for field in table.field_names:
        info = table.field_info(field)
        decimals[field] = info.decimal if hasattr(info, "decimal") else 0
    for record in table:
        parts = ["*" if dbf.is_deleted(record) else " "]
        for field in table.field_names:
            parts.append(f"{field.upper()}={canonical(record[field], decimals[field])}")
        sys.stdout.write("\t".join(parts) + "\n")
    table.close()


if __name__ == "__main__":
    main()
