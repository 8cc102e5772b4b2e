#!/usr/bin/python3
"""Checks with python-dbf, outside our engine, that every posting balances.

Usage: posting_groups.py LEDGER.DBF CASHBOOK.DBF
A posting's rows are the ledger rows of one source key: the row's `pstunq`
when it has one (an automatic cash-book row's ledger twin, a separately
posted add/less), else its `unq`. Together with the cash-book rows of that
`pstunq` they sum to zero. Prints the number of keys, then one line per key
that does not balance: the key in quotes and the difference in paise.
"""
import sys

import dbf


def paise(value):
    return int(round(float(value) * 100))


groups = {}
ledger = dbf.Table(sys.argv[1])
ledger.open(dbf.READ_ONLY)
for row in ledger:
    if dbf.is_deleted(row):
        continue
    key = row.pstunq.strip() or row.unq.strip()
    groups[key] = groups.get(key, 0) + paise(row.amt)
ledger.close()

cash = dbf.Table(sys.argv[2])
cash.open(dbf.READ_ONLY)
for row in cash:
    if dbf.is_deleted(row):
        continue
    key = row.pstunq.strip()
    if key:
        groups[key] = groups.get(key, 0) - paise(row.amt)
cash.close()

print(len(groups))
for key in sorted(groups):
    if groups[key] != 0:
        print('"%s" %d' % (key, groups[key]))
