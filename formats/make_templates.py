#!/usr/bin/env python3
"""Writes the print templates of this folder (Office Open XML workbooks).

Every template has the data sheet "hdata", which the system fills (named
cells, the item grid from row 52, the tax summary grid from row 64 in
columns R to W), and the printed sheet "sheet1", which shows them through
formulas. Run it again after changing a layout:  python3 make_templates.py

company/  templates copied into an installation under the company code
          (company/INVG.xlsx becomes formats/DTINVG.xlsx for company DT)
common/   templates copied under their own names
"""
import os
import zipfile
from xml.sax.saxutils import escape

HERE = os.path.dirname(os.path.abspath(__file__))

# Every named cell the invoice fill may write, in the order of the data
# sheet's rows (column Y; the label in column X: columns the grids never use).
# The last seven are the first vehicle of a vehicle invoice in layout variant 7.
NAMES = [
    "compnm", "compad1", "comptin", "GSTIN", "itit", "itype", "ewaybn", "VEHNo",
    "pname", "padd1", "padd2", "PCITY", "PDISCT", "PTIN", "pgsTIN", "PPHONE", "FNAME",
    "PREF1", "PREF2", "PREF3", "PREF4", "PDLNO", "ORIGDUP", "CSCR", "CASHREC", "BN",
    "DATE", "DUD", "GRNO", "GRDT", "ORDNO", "ORDDT", "PSNO", "PSDT", "REMARK", "REMARKB",
    "TPT", "AGTNAME", "JOBNO", "VEHICLE", "HYPO1", "HYPO2", "CASES", "AMT", "DISCOUNT",
    "SCHEME", "ADD", "PACKING", "ADDAFTVAT", "LESSAFTVAT", "FREIGHT", "VAT", "CESS",
    "ROFF", "NET", "AWORD", "DESC1", "DESC2", "BATCH", "RSN", "COLOR", "BATTERYNO", "ICNO",
    # What a tax invoice shows besides: the company's city and state, the
    # buyer's state, the place of supply and whether tax is under reverse charge.
    "COMPCITY", "CSTATE", "CSTCODE", "PSTATE", "PSTCODE", "POS", "RCM",
]

# Item grid rows the printed sheet can show; the print run hides those the
# document does not fill (the name ITEMROWS tells it which rows they are),
# so a long invoice runs onto further pages under the repeated heading.
ITEM_FIRST, ITEM_ROWS = 52, 200
TAX_FIRST, TAX_ROWS = 64, 5         # tax summary rows shown

# Styles (cellXfs index): 0 plain, 1 title, 2 bold, 3 boxed text,
# 4 boxed amount, 5 boxed bold heading, 6 amount, 7 bold amount, 8 wrapped,
# 9 boxed text to the right (quantity texts).
STYLES = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">
<fonts count="3"><font><sz val="9"/><name val="Arial"/></font><font><b/><sz val="14"/><name val="Arial"/></font><font><b/><sz val="9"/><name val="Arial"/></font></fonts>
<fills count="2"><fill><patternFill patternType="none"/></fill><fill><patternFill patternType="gray125"/></fill></fills>
<borders count="2"><border><left/><right/><top/><bottom/><diagonal/></border><border><left style="thin"><color auto="1"/></left><right style="thin"><color auto="1"/></right><top style="thin"><color auto="1"/></top><bottom style="thin"><color auto="1"/></bottom><diagonal/></border></borders>
<cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs>
<cellXfs count="10">
<xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/>
<xf numFmtId="0" fontId="1" fillId="0" borderId="0" xfId="0" applyFont="1" applyAlignment="1"><alignment horizontal="center"/></xf>
<xf numFmtId="0" fontId="2" fillId="0" borderId="0" xfId="0" applyFont="1"/>
<xf numFmtId="0" fontId="0" fillId="0" borderId="1" xfId="0" applyBorder="1"/>
<xf numFmtId="4" fontId="0" fillId="0" borderId="1" xfId="0" applyNumberFormat="1" applyBorder="1"/>
<xf numFmtId="0" fontId="2" fillId="0" borderId="1" xfId="0" applyFont="1" applyBorder="1" applyAlignment="1"><alignment horizontal="center"/></xf>
<xf numFmtId="4" fontId="0" fillId="0" borderId="0" xfId="0" applyNumberFormat="1"/>
<xf numFmtId="4" fontId="2" fillId="0" borderId="1" xfId="0" applyNumberFormat="1" applyFont="1" applyBorder="1"/>
<xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0" applyAlignment="1"><alignment wrapText="1" vertical="top"/></xf>
<xf numFmtId="0" fontId="0" fillId="0" borderId="1" xfId="0" applyBorder="1" applyAlignment="1"><alignment horizontal="right"/></xf>
</cellXfs>
<cellStyles count="1"><cellStyle name="Normal" xfId="0" builtinId="0"/></cellStyles>
</styleSheet>"""


def col_name(n):
    s = ""
    while n:
        n, r = divmod(n - 1, 26)
        s = chr(65 + r) + s
    return s


def col_number(letters):
    n = 0
    for ch in letters:
        n = n * 26 + ord(ch) - 64
    return n


class Sheet:
    def __init__(self):
        self.rows = {}
        self.merges = []
        self.heights = {}  # row: height in points, for rows of a larger font

    def text(self, ref, value, style=0):
        self._put(ref, f'<c r="{ref}" s="{style}" t="inlineStr"><is><t>{escape(value)}</t></is></c>')

    def formula(self, ref, formula, style=0):
        self._put(ref, f'<c r="{ref}" s="{style}"><f>{escape(formula)}</f></c>')

    def blank(self, ref, style):
        self._put(ref, f'<c r="{ref}" s="{style}"/>')

    def _put(self, ref, xml):
        letters = "".join(ch for ch in ref if ch.isalpha())
        row = int("".join(ch for ch in ref if ch.isdigit()))
        self.rows.setdefault(row, {})[col_number(letters)] = xml

    def xml(self, cols="", extra_view="", setup=""):
        def row_tag(r):
            if r in self.heights:
                return f'<row r="{r}" ht="{self.heights[r]}" customHeight="1">'
            return f'<row r="{r}">'
        rows = "".join(
            row_tag(r) + "".join(cells[c] for c in sorted(cells)) + "</row>"
            for r, cells in sorted(self.rows.items()))
        merges = ""
        if self.merges:
            merges = f'<mergeCells count="{len(self.merges)}">' + "".join(
                f'<mergeCell ref="{m}"/>' for m in self.merges) + "</mergeCells>"
        return ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
                '<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" '
                'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">'
                + setup.split("|")[0] +
                f'<sheetViews><sheetView workbookViewId="0"{extra_view}/></sheetViews>'
                '<sheetFormatPr defaultRowHeight="12.75"/>' + cols +
                f'<sheetData>{rows}</sheetData>{merges}'
                '<pageMargins left="0.4" right="0.4" top="0.5" bottom="0.5" header="0.3" footer="0.3"/>'
                + (setup.split("|")[1] if "|" in setup else "") + '</worksheet>')


def data_sheet():
    s = Sheet()
    for i, name in enumerate(NAMES, start=1):
        s.text(f"X{i}", name)
    s.text("A51", "Sr")
    for letters, head in (("B", "Description"), ("C", "Tax"), ("D", "Qty"), ("E", "Rate"),
                          ("F", "Amount"), ("AE", "Tax %"), ("AM", "HSN")):
        s.text(f"{letters}51", head)
    for letters, head in (("R", "Category"), ("S", "Taxable"), ("T", "Tax"), ("U", "SGST"),
                          ("V", "CGST"), ("W", "IGST")):
        s.text(f"{letters}63", head)
    return s


def show(ref):
    """A formula that shows a data cell, blank while it is empty."""
    return f'IF(hdata!{ref}="","",hdata!{ref})'


HEAD_ROWS = 13       # rows 1-13 repeat at the top of every printed page
FIRST_LINE = HEAD_ROWS + 1


def show_amount(ref):
    """The same for an amount of the tax summary, blank while it is zero."""
    return f'IF(hdata!{ref}="","",IF(hdata!{ref}=0,"",hdata!{ref}))'


def printed_sheet(title, with_tax, number_label, number):
    """The printed sheet and the last row it prints."""
    s = Sheet()
    # Columns: A Sr, B description, C HSN, D quantity, E unit, F rate,
    # G tax %, H amount; I holds the IGST amount of the tax summary.
    s.formula("A1", "compnm&\"\"", 1)
    s.merges.append("A1:I1")
    s.formula("A2", "compad1&\"\"")
    s.merges.append("A2:I2")
    if with_tax:
        s.formula("A3", 'COMPCITY&IF(CSTATE="","",", State: "&CSTATE&" (Code "&CSTCODE&")")')
        s.formula("A4", '"GSTIN: "&GSTIN', 2)
    else:
        s.formula("A3", "COMPCITY&\"\"")
        s.formula("A4", "comptin&\"\"")
    s.merges += ["A3:I3", "A4:I4"]
    s.formula("A5", f'IF(itit="","{title}",itit)', 1)
    s.merges.append("A5:G5")
    s.formula("H5", "ORIGDUP&\"\"", 2)
    s.text("B6", "Bill To:", 2)
    s.formula("B7", "pname&\"\"", 2)
    s.formula("B8", "padd1&\"\"")
    s.formula("B9", "padd2&\"\"")
    s.formula("B10", "PCITY&\"\"")
    if with_tax:
        s.formula("B11", 'IF(PSTATE="","","State: "&PSTATE&" (Code "&PSTCODE&")")')
        s.formula("B12", '"GSTIN: "&pgsTIN')
    else:
        s.formula("B11", '"TIN: "&PTIN')
    labels = [(number_label, number), ("Date", "DATE"), ("Terms", "CSCR"), ("Due Date", "DUD"),
              ("E-way Bill", "ewaybn")]
    if with_tax:
        labels += [("Place of Supply", "POS"), ("Reverse Charge", "RCM")]
    for i, (label, name) in enumerate(labels):
        s.text(f"F{6 + i}", label, 2)
        shown = f"{name}&\"\""
        if name in ("DATE", "DUD"):
            # An empty date is written "  -  -    ": printed as nothing.
            shown = f'IF(SUBSTITUTE(SUBSTITUTE({name}," ",""),"-","")="","",{name})'
        s.formula(f"G{6 + i}", shown, 2 if i == 0 else 0)
        s.merges.append(f"G{6 + i}:I{6 + i}")
    heads = ["Sr", "Description of Goods", "HSN", "Qty", "Unit", "Rate", "Tax %", "Amount"]
    for i, head in enumerate(heads):
        s.text(f"{col_name(i + 1)}{HEAD_ROWS}", head, 5)
    for k in range(ITEM_ROWS):
        r, d = FIRST_LINE + k, ITEM_FIRST + k
        s.formula(f"A{r}", show(f"A{d}"), 3)
        s.formula(f"B{r}", show(f"B{d}"), 3)
        s.formula(f"C{r}", show(f"AM{d}"), 3)
        s.formula(f"D{r}", show(f"D{d}"), 9)
        s.formula(f"E{r}", show(f"J{d}"), 3)
        s.formula(f"F{r}", show(f"E{d}"), 4)
        s.formula(f"G{r}", show(f"AE{d}"), 4)
        s.formula(f"H{r}", show(f"F{d}"), 4)
    last_line = FIRST_LINE + ITEM_ROWS - 1
    r = last_line + 1
    # The gross is the sum of the amounts printed above it.
    s.text(f"F{r}", "Gross Amount", 2)
    s.formula(f"H{r}", f"SUM(H{FIRST_LINE}:H{last_line})", 7)
    totals = [("Discount", "DISCOUNT+SCHEME"), ("Added", "ADD"), ("Less", "FREIGHT"),
              ("GST" if with_tax else "VAT", "VAT")]
    if with_tax:
        totals.append(("Cess", "CESS"))
    totals.append(("Round Off", "ROFF"))
    for i, (label, formula) in enumerate(totals, start=1):
        s.formula(f"F{r + i}", f'IF({formula}=0,"","{label}")')
        s.formula(f"H{r + i}", f"IF({formula}=0,\"\",{formula})", 6)
    r += len(totals) + 1
    s.text(f"F{r}", "Net Amount", 2)
    s.formula(f"H{r}", "NET", 7)
    r += 1
    s.formula(f"A{r}", '"Rupees "&AWORD', 8)
    s.merges.append(f"A{r}:I{r}")
    r += 2
    # The tax summary, one row per category: on GST layouts the rate and
    # amount of each of CGST, SGST and IGST.
    if with_tax:
        heads = ["Tax Category", "Taxable", "CGST %", "CGST", "SGST %", "SGST", "IGST %", "IGST"]
        grid = ["R", "S", "AO", "V", "AN", "U", "AP", "W"]
    else:
        heads = ["Tax Category", "Taxable", "Tax"]
        grid = ["R", "S", "T"]
    for i, head in enumerate(heads):
        s.text(f"{col_name(i + 2)}{r}", head, 5)
    for k in range(TAX_ROWS):
        d = TAX_FIRST + k
        for i, letters in enumerate(grid):
            shown = show(f"{letters}{d}") if i == 0 else show_amount(f"{letters}{d}")
            s.formula(f"{col_name(i + 2)}{r + 1 + k}", shown, 3 if i == 0 else 4)
    r += TAX_ROWS + 2
    s.formula(f"A{r}", '"Remarks: "&REMARK&" "&REMARKB')
    s.merges.append(f"A{r}:I{r}")
    s.formula(f"F{r + 3}", '"For "&compnm', 2)
    s.text(f"F{r + 6}", "Authorised Signatory")
    widths = [5, 24, 10, 8, 11, 14, 11, 13, 12]
    cols = "<cols>" + "".join(
        f'<col min="{i}" max="{i}" width="{w}" customWidth="1"/>'
        for i, w in enumerate(widths, start=1)) + "</cols>"
    setup = ('<sheetPr><pageSetUpPr fitToPage="1"/></sheetPr>|'
             '<pageSetup paperSize="9" orientation="portrait" fitToWidth="1" fitToHeight="0"/>')
    return s.xml(cols, "", setup), r + 6


def workbook(path, title, with_tax, number_label="Invoice No.", number="BN"):
    printed, last_row = printed_sheet(title, with_tax, number_label, number)
    names = "".join(
        f'<definedName name="{n}">hdata!$Y${i}</definedName>' for i, n in enumerate(NAMES, start=1))
    names += (f'<definedName name="ITEMROWS">sheet1!${FIRST_LINE}:${FIRST_LINE + ITEM_ROWS - 1}'
              '</definedName>')
    names += (f'<definedName name="_xlnm.Print_Area" localSheetId="1">'
              f"sheet1!$A$1:$I${last_row}</definedName>")
    names += (f'<definedName name="_xlnm.Print_Titles" localSheetId="1">'
              f"sheet1!$1:${HEAD_ROWS}</definedName>")
    package(path, names, data_sheet().xml(), printed)


def package(path, names, data_xml, printed):
    """Writes a workbook of the data sheet "hdata" (hidden) and the printed sheet."""
    parts = {
        "[Content_Types].xml":
            '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
            '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
            '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
            '<Default Extension="xml" ContentType="application/xml"/>'
            '<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>'
            '<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>'
            '<Override PartName="/xl/worksheets/sheet2.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>'
            '<Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/>'
            '</Types>',
        "_rels/.rels":
            '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
            '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
            '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>'
            '</Relationships>',
        "xl/workbook.xml":
            '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
            '<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" '
            'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">'
            '<bookViews><workbookView activeTab="1"/></bookViews>'
            '<sheets><sheet name="hdata" sheetId="1" state="hidden" r:id="rId1"/>'
            '<sheet name="sheet1" sheetId="2" r:id="rId2"/></sheets>'
            f'<definedNames>{names}</definedNames><calcPr fullCalcOnLoad="1"/></workbook>',
        "xl/_rels/workbook.xml.rels":
            '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
            '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
            '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>'
            '<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet2.xml"/>'
            '<Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>'
            '</Relationships>',
        "xl/worksheets/sheet1.xml": data_xml,
        "xl/worksheets/sheet2.xml": printed,
        "xl/styles.xml": STYLES,
    }
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        for name, content in parts.items():
            info = zipfile.ZipInfo(name, date_time=(2024, 4, 1, 0, 0, 0))  # same bytes every run
            info.compress_type = zipfile.ZIP_DEFLATED
            z.writestr(info, content)


TEMPLATES = [
    ("company/INVG.xlsx", "TAX INVOICE", True),
    ("company/INV2G.xlsx", "TAX INVOICE", True),
    ("company/INV.xlsx", "RETAIL INVOICE", False),
    ("company/INV2.xlsx", "RETAIL INVOICE", False),
    ("company/INV3.xlsx", "RETAIL INVOICE", False),
    ("company/INVCH.xlsx", "CHALLAN / PROFORMA INVOICE", False),
    # A delivery challan's number is its header's psno (written as PSNO).
    ("company/CHALLAN.xlsx", "DELIVERY CHALLAN", False, "Challan No.", "TRIM(PSNO)"),
    ("common/inv.xlsx", "ISSUE VOUCHER", False, "Voucher No."),
    ("common/inv2.xlsx", "ISSUE VOUCHER", False, "Voucher No."),
]


# The named cells of a note to a party: the invoice's (but its pgsTIN: a
# workbook's names are one in any letter case, and the note's party GSTIN
# is PGSTIN), the sentence of the note (DES), the company's and the party's
# GSTIN (CGSTIN, PGSTIN), the row where the tax summary begins (TAXROW: 64,
# or lower down when the note's lines run past row 63) and the invoice the
# note is issued against (OINVNO, OINVDT).
NOTE_NAMES = [n for n in NAMES if n.upper() != "PGSTIN"] + [
    "DES", "CGSTIN", "PGSTIN", "TAXROW", "OINVNO", "OINVDT"]
assert len({n.upper() for n in NOTE_NAMES}) == len(NOTE_NAMES), "names differing only in case"


def note_sheet(with_tax):
    """The printed sheet of a note and the last row it prints."""
    s = Sheet()
    # Columns: A Sr, B particulars (with the serials of column u), C HSN,
    # D quantity, E unit, F rate, G "%" or "P" of a discount, H the scheme
    # (its rate with "%" or "/Pc"), I the scheme's amount, J amount.
    s.formula("A1", 'compnm&""', 1)
    s.formula("A2", 'compad1&""')
    if with_tax:
        s.formula("A3", 'COMPCITY&IF(CSTATE="","",", State: "&CSTATE&" (Code "&CSTCODE&")")')
        s.formula("A4", '"GSTIN: "&CGSTIN', 2)
    else:
        s.formula("A3", 'COMPCITY&""')
        s.formula("A4", 'comptin&""')
    s.formula("A5", 'itype&""', 1)
    s.heights[1] = s.heights[5] = 20
    s.merges += [f"A{r}:J{r}" for r in (1, 2, 3, 4)] + ["A5:H5"]
    s.formula("I5", 'ORIGDUP&""', 2)
    s.merges.append("I5:J5")
    s.text("B6", "To:", 2)
    s.formula("B7", 'pname&""', 2)
    s.formula("B8", 'padd1&""')
    s.formula("B9", 'padd2&""')
    s.formula("B10", 'PCITY&""')
    if with_tax:
        # An unregistered recipient is shown by name, address and state.
        s.formula("B11", '"GSTIN: "&IF(PGSTIN="","Unregistered",PGSTIN)')
        s.formula("B12", 'IF(PSTATE="","","State: "&PSTATE&" (Code "&PSTCODE&")")')
    else:
        s.formula("B11", '"TIN: "&PTIN')
    s.formula("F6", 'CSCR&""', 2)
    s.formula("H6", 'BN&""', 2)
    empty_date = 'IF(SUBSTITUTE(SUBSTITUTE({0}," ",""),"-","")="","",{0})'
    labels = [("Date", empty_date.format("DATE")), ("Transport", 'TPT&""')]
    if with_tax:
        labels.append(("Place of Supply", 'POS&""'))
    labels += [("Against Invoice", 'OINVNO&""'), ("Invoice Date", 'OINVDT&""')]
    for i, (label, shown) in enumerate(labels):
        s.text(f"F{7 + i}", label, 2)
        s.formula(f"H{7 + i}", shown)
    for r in range(6, 7 + len(labels)):
        s.merges += [f"F{r}:G{r}", f"H{r}:J{r}"]
    s.formula("A13", 'DES&""', 2)
    s.merges.append("A13:J13")
    heads = ["Sr", "Particulars", "HSN", "Qty", "Unit", "Rate", "%/P", "Sch.", "Sch. Amt", "Amount"]
    for i, head in enumerate(heads):
        s.text(f"{col_name(i + 1)}{NOTE_HEAD_ROWS}", head, 5)
    for k in range(ITEM_ROWS):
        r, d = NOTE_FIRST_LINE + k, ITEM_FIRST + k
        s.formula(f"A{r}", show(f"A{d}"), 3)
        s.formula(f"B{r}", f'TRIM(hdata!B{d}&" "&hdata!U{d})', 3)
        for letters, source, style in (("C", "AM", 3), ("D", "D", 9), ("E", "J", 3), ("F", "E", 4),
                                       ("G", "AE", 3), ("J", "F", 4)):
            s.formula(f"{letters}{r}", show(f"{source}{d}"), style)
        # The scheme of a line, blank while there is none: its rate with
        # what the rate is of (type 1 per cent, 3 per piece; 2 an amount).
        s.formula(f"H{r}", f'IF(N(hdata!R{d})=0,"",hdata!R{d}&IF(hdata!Q{d}=1,"%",IF(hdata!Q{d}=3,"/Pc","")))', 9)
        s.formula(f"I{r}", show_amount(f"S{d}"), 4)
    last_line = NOTE_FIRST_LINE + ITEM_ROWS - 1
    r = last_line + 1
    s.text(f"H{r}", "Gross Amount", 2)
    s.formula(f"J{r}", f"SUM(J{NOTE_FIRST_LINE}:J{last_line})", 7)
    totals = [("Discount", "DISCOUNT+SCHEME"), ("Added", "ADD"), ("Less", "FREIGHT"),
              ("GST" if with_tax else "VAT", "VAT"), ("Round Off", "ROFF")]
    for i, (label, formula) in enumerate(totals, start=1):
        s.formula(f"H{r + i}", f'IF({formula}=0,"","{label}")')
        s.formula(f"J{r + i}", f'IF({formula}=0,"",{formula})', 6)
    r += len(totals) + 1
    s.text(f"H{r}", "Net Amount", 2)
    s.formula(f"J{r}", "NET", 7)
    r += 1
    s.formula(f"A{r}", '"Rupees "&AWORD', 8)
    s.merges.append(f"A{r}:J{r}")
    r += 2
    # The tax summary begins at the row TAXROW names (64 unless the lines
    # ran past it).
    if with_tax:
        heads = ["Tax Category", "Taxable", "SGST", "CGST", "IGST"]
        grid = ["R", "S", "U", "V", "W"]
    else:
        heads = ["Tax Category", "Taxable", "Tax"]
        grid = ["R", "S", "T"]
    for i, head in enumerate(heads):
        s.text(f"{col_name(i + 2)}{r}", head, 5)
    for k in range(TAX_ROWS):
        for i, letters in enumerate(grid):
            cell = f"INDEX(hdata!${letters}:${letters},TAXROW+{k})"
            shown = (f'IF({cell}="","",{cell})' if i == 0
                     else f'IF({cell}="","",IF({cell}=0,"",{cell}))')
            s.formula(f"{col_name(i + 2)}{r + 1 + k}", shown, 3 if i == 0 else 4)
    r += TAX_ROWS + 2
    s.formula(f"A{r}", '"Remarks: "&REMARK&" "&REMARKB')
    s.merges.append(f"A{r}:J{r}")
    s.formula(f"G{r + 3}", '"For "&compnm', 2)
    s.text(f"G{r + 6}", "Authorised Signatory")
    widths = [5, 30, 10, 8, 8, 10, 8, 10, 10, 13]
    cols = "<cols>" + "".join(
        f'<col min="{i}" max="{i}" width="{w}" customWidth="1"/>'
        for i, w in enumerate(widths, start=1)) + "</cols>"
    setup = ('<sheetPr><pageSetUpPr fitToPage="1"/></sheetPr>|'
             '<pageSetup paperSize="9" orientation="portrait" fitToWidth="1" fitToHeight="0"/>')
    return s.xml(cols, "", setup), r + 6


# A note's head is a row longer than an invoice's (the place of supply and
# the invoice it is issued against): rows 1-14 repeat on every page.
NOTE_HEAD_ROWS = 14
NOTE_FIRST_LINE = NOTE_HEAD_ROWS + 1


def note_workbook(path, own_type, with_tax):
    """A note template; `own_type` is its document type (itype), which the
    fill keeps for returns and replaces for the other kinds."""
    printed, last_row = note_sheet(with_tax)
    data = data_sheet()
    for i, name in enumerate(NOTE_NAMES[len(NAMES):], start=len(NAMES) + 1):
        data.text(f"X{i}", name)
    data.text(f"Y{NOTE_NAMES.index('itype') + 1}", own_type)
    data.formula(f"Y{NOTE_NAMES.index('TAXROW') + 1}", str(TAX_FIRST))
    for letters, head in (("Q", "Sch.Type"), ("U", "Serials")):
        data.text(f"{letters}51", head)
    names = "".join(
        f'<definedName name="{n}">hdata!$Y${i}</definedName>' for i, n in enumerate(NOTE_NAMES, start=1))
    names += (f'<definedName name="ITEMROWS">sheet1!${NOTE_FIRST_LINE}:${NOTE_FIRST_LINE + ITEM_ROWS - 1}'
              '</definedName>')
    names += (f'<definedName name="_xlnm.Print_Area" localSheetId="1">'
              f"sheet1!$A$1:$J${last_row}</definedName>")
    names += (f'<definedName name="_xlnm.Print_Titles" localSheetId="1">'
              f"sheet1!$1:${NOTE_HEAD_ROWS}</definedName>")
    package(path, names, data.xml(), printed)


# Notes to parties (no company prefix): returns, discounts and the others,
# before GST and in the GST era.
NOTES = [
    ("common/CRNOTE.xlsx", "CREDIT NOTE (SALES RETURN)", False),
    ("common/CRNOTE2.xlsx", "CREDIT NOTE", False),
    ("common/DRNOTE.xlsx", "CREDIT / DEBIT NOTE", False),
    ("common/CRNOTEG.xlsx", "CREDIT NOTE (SALES RETURN)", True),
    ("common/CRNOTE2G.xlsx", "CREDIT NOTE", True),
    ("common/DRNOTEG.xlsx", "CREDIT / DEBIT NOTE", True),
]


# The named cells of a cash or bank voucher, in the order of the data
# sheet's rows (column B; the name in column A).
VOUCHER_NAMES = [
    "compname", "compadd1", "compadd2", "compCITY", "vn", "amt", "DATE", "disc", "intr",
    "inac1", "inac2", "inac3", "inac4", "pname", "padd1", "padd2", "PCITY",
    "inword1", "inword2", "inword3",
]


def voucher_sheet(title, party_label, number_label):
    """The printed face of a voucher, A5 landscape, showing the data sheet."""
    s = Sheet()
    s.formula("A1", 'compname&""', 1)
    s.formula("A2", 'compadd1&" "&compadd2')
    s.formula("A3", 'compCITY&""')
    s.text("A5", title, 1)
    for r in (1, 2, 3, 5):
        s.merges.append(f"A{r}:F{r}")
    s.text("A7", number_label, 2)
    s.formula("B7", 'IF(vn=0,"",vn)', 2)
    s.text("E7", "Date", 2)
    s.formula("F7", 'DATE&""', 2)
    s.text("A9", party_label, 2)
    s.formula("B9", 'pname&""', 2)
    s.formula("B10", 'padd1&" "&padd2')
    s.formula("B11", 'PCITY&""')
    s.text("A13", "Particulars", 5)
    s.text("F13", "Amount", 5)
    s.merges.append("A13:E13")
    for i in range(4):
        s.formula(f"A{14 + i}", f'inac{i + 1}&""', 3)
        s.merges.append(f"A{14 + i}:E{14 + i}")
        s.blank(f"F{14 + i}", 4)
    s.formula("F14", "amt", 4)
    s.formula("A18", 'IF(disc=0,"","Discount")')
    s.formula("F18", 'IF(disc=0,"",disc)', 6)
    s.formula("A19", 'IF(intr=0,"","Interest")')
    s.formula("F19", 'IF(intr=0,"",intr)', 6)
    s.text("A21", "Rupees", 2)
    for i in range(3):
        s.formula(f"B{21 + i}", f'inword{i + 1}&""')
        s.merges.append(f"B{21 + i}:F{21 + i}")
    s.formula("E26", '"For "&compname', 2)
    s.text("A28", "Receiver's Signature")
    s.text("E28", "Authorised Signatory")
    widths = [16, 14, 14, 14, 14, 16]
    cols = "<cols>" + "".join(
        f'<col min="{i}" max="{i}" width="{w}" customWidth="1"/>'
        for i, w in enumerate(widths, start=1)) + "</cols>"
    setup = ('<sheetPr><pageSetUpPr fitToPage="1"/></sheetPr>|'
             '<pageSetup paperSize="11" orientation="landscape" fitToWidth="1" fitToHeight="0"/>')
    return s.xml(cols, "", setup), 28


def voucher_workbook(path, title, party_label, number_label):
    printed, last_row = voucher_sheet(title, party_label, number_label)
    data = Sheet()
    for i, name in enumerate(VOUCHER_NAMES, start=1):
        data.text(f"A{i}", name)
    names = "".join(
        f'<definedName name="{n}">hdata!$B${i}</definedName>' for i, n in enumerate(VOUCHER_NAMES, start=1))
    names += (f'<definedName name="_xlnm.Print_Area" localSheetId="1">'
              f"sheet1!$A$1:$F${last_row}</definedName>")
    package(path, names, data.xml(), printed)


VOUCHERS = [
    ("common/Cash_receipt.xlsx", "CASH RECEIPT VOUCHER", "Received from", "Voucher No."),
    ("common/Cash_payment.xlsx", "CASH PAYMENT VOUCHER", "Paid to", "Voucher No."),
    ("common/Chq_receipt.xlsx", "BANK RECEIPT VOUCHER", "Received from", "Chq./DD No."),
    ("common/Chq_payment.xlsx", "BANK PAYMENT VOUCHER", "Paid to", "Chq./DD No."),
]

if __name__ == "__main__":
    for name, title, with_tax, *label in TEMPLATES:
        workbook(os.path.join(HERE, name), title, with_tax, *label)
        print(name)
    for name, own_type, with_tax in NOTES:
        note_workbook(os.path.join(HERE, name), own_type, with_tax)
        print(name)
    for name, title, party, number in VOUCHERS:
        voucher_workbook(os.path.join(HERE, name), title, party, number)
        print(name)
