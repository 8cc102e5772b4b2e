#!/usr/bin/python3
"""Sums a company's ledger by account with python-dbf, outside our engine.

Usage: ledger_sums.py LEDGER.DBF YYYYMMDD
Prints one line per account whose rows up to the date do not total zero:
the code, a blank and the total in paise.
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
for code in sorted(sums):
    if sums[code] != 0:
        print(code, sums[code])
