#!/usr/bin/python3
"""Sums a company's ledger by account with python-dbf, outside our engine.

Usage: ledger_sums.py LEDGER.DBF YYYYMMDD [CASHBOOK.DBF]
Prints one line per account whose rows up to the date do not total zero:
the code, a blank and the total in paise. With the cash and bank book
table, each book's own account (book code + "BBB") is minus the sum of the
book's rows up to the date.
"""
import sys

import dbf

table = dbf.Table(sys.argv[1])
table.open(dbf.READ_ONLY)
last = sys.argv[2]
sums = {}
for row in table:
    if dbf.is_deleted(row):
        continue
    if row.date.strip() > last:
        continue
    code = row.f_mas.strip()
    sums[code] = sums.get(code, 0) + int(round(float(row.amt) * 100))
table.close()
if len(sys.argv) > 3:
    book = dbf.Table(sys.argv[3])
    book.open(dbf.READ_ONLY)
    for row in book:
        if dbf.is_deleted(row) or row.date.strip() > last:
            continue
        code = row.f_mbook.strip() + "BBB"
        sums[code] = sums.get(code, 0) - int(round(float(row.amt) * 100))
    book.close()
for code in sorted(sums):
    if sums[code] != 0:
        print(code, sums[code])
