#!/usr/bin/env python3
"""Writes tests/mdb/support/index_key_access_rows.h: for every index of the
given Access-written databases, its key columns and the values of its rows,
as mdbtools (Debian's independent .mdb reader) lists them. The key encoder's
test encodes these values and looks for the keys in the files' leaf pages.

- Indexes and their columns: mdb-schema's PostgreSQL output (index names as
  it makes them, "DESC" for descending columns), the plain indexes of the
  whole file first, then its primary keys; then the two indexes Jet keeps on
  MSysObjects (ParentIdName and Id), which mdb-schema does not list.
- Column types: mdb-schema's Access output.
- Values: mdb-export, in the order it lists the rows.
Indexes on Date/Time columns are left out (mdb-export prints seconds only).

usage: generate.py FILE.mdb... > tests/mdb/support/index_key_access_rows.h
"""
import csv
import io
import os
import re
import subprocess
import sys

HEADER = """#pragma once
// Rows of the Access-written test databases, as mdbtools lists them, with the
// definitions of their indexes: the values whose keys the test encodes and
// looks for in the files' leaf pages. Generated; do not edit by hand.
// Indexes on Date/Time columns are left out: mdbtools prints dates to the
// second only, and a Date key is the key of its Double.
// clang-format off
#include <optional>
#include <string>
#include <vector>

#include "mdb/keys/index_key.h"

namespace testsupport {

struct AccessIndexColumn {
  mdb::index_key::KeyColumnType type;
  bool ascending;
};

struct AccessIndexCase {
  const char* file;
  const char* table;
  const char* index;
  std::vector<AccessIndexColumn> columns;
  // One text per index column and row as mdbtools prints it, row after row;
  // nullptr for Null. Kept flat so that the table compiles quickly.
  std::vector<const char*> cells;

  std::vector<std::vector<std::optional<std::string>>> Rows() const {
    std::vector<std::vector<std::optional<std::string>>> rows;
    for (std::size_t at = 0; at + columns.size() <= cells.size(); at += columns.size()) {
      auto& row = rows.emplace_back();
      for (std::size_t c = 0; c < columns.size(); ++c) {
        if (cells[at + c]) row.emplace_back(cells[at + c]);
        else row.emplace_back(std::nullopt);
      }
    }
    return rows;
  }
};

inline std::vector<AccessIndexCase> AccessIndexCases() {
  using T = mdb::index_key::KeyColumnType;
  return {
"""

TYPES = {
    "Boolean": "kYesNo", "Byte": "kByte", "Integer": "kInteger", "Long Integer": "kLong",
    "Currency": "kCurrency", "Single": "kSingle", "Double": "kDouble", "DateTime": None,
    "Text": "kText", "Memo/Hyperlink": "kMemo", "Replication ID": "kGuid",
    "OLE": "kBinary", "Numeric": "kDecimal",
}
# Jet's own indexes of the catalog: (name, [(column, type)]).
CATALOG_INDEXES = [
    ("ParentIdName", [("ParentId", "kLong"), ("Name", "kText")]),
    ("Id", [("Id", "kLong")]),
]


def run(*command):
    return subprocess.run(command, check=True, capture_output=True).stdout.decode("utf-8", "surrogateescape")


def column_types(path, table):
    """Column name -> our key type (None for Date/Time), from the Access schema."""
    types = {}
    for line in run("mdb-schema", "-T", table, path, "access").splitlines():
        match = re.match(r"\t\[(.*)\]\t+([A-Za-z/ ]+?)(?: \(.*\))?(?: NOT NULL)?,? ?$", line)
        if match:
            types[match.group(1)] = TYPES[match.group(2)]
    return types


def indexes(path, tables):
    """(table, index name, [(column, ascending)]) in the order described above."""
    by_lower = {t.lower(): t for t in tables}
    plain, primary = [], []
    for line in run("mdb-schema", path, "postgres").splitlines():
        match = re.match(r'CREATE (?:UNIQUE )?INDEX "(.*)" ON "(.*)" \((.*)\);', line)
        if match:
            plain.append((by_lower[match.group(2)], match.group(1), match.group(3)))
            continue
        match = re.match(r'ALTER TABLE "(.*)" ADD CONSTRAINT "(.*)" PRIMARY KEY \((.*)\);', line)
        if match:
            primary.append((by_lower[match.group(1)], match.group(2), match.group(3)))
    result = []
    for table, name, columns in plain + primary:
        parts = []
        for column in columns.split(", "):
            match = re.match(r'"(.*)"( DESC)?$', column)
            parts.append((match.group(1), match.group(2) is None))
        result.append((table, name, parts))
    return result


def export(path, table):
    """Header and rows of mdb-export's CSV; None for an empty unquoted field (Null)."""
    text = run("mdb-export", path, table)
    rows = []
    for raw in csv.reader(io.StringIO(text, newline="")):
        rows.append(raw)
    # csv cannot tell "" from an empty field; mdb-export writes Null as an
    # empty field and never quotes an empty text.
    return rows[0], [[cell if cell != "" else None for cell in row] for row in rows[1:]]


def quote(cell):
    if cell is None:
        return "nullptr"
    out = ""
    for byte in cell.encode("utf-8", "surrogateescape"):
        if byte < 0x20 or byte >= 0x7F or chr(byte) in '"?\\':
            out += "\\%03o" % byte
        else:
            out += chr(byte)
    return '"' + out + '"'


def case(file_name, table, index, columns, types, header, rows):
    """The C++ text of one index: its columns and its rows' cells."""
    lower = {name.lower(): name for name in header}
    names = [lower[column.lower()] for column, _ in columns]
    kinds = ", ".join("{T::%s, %s}" % (types[name], "true" if ascending else "false")
                      for name, (_, ascending) in zip(names, columns))
    positions = [header.index(name) for name in names]
    lines = ['    {"%s", "%s", "%s",' % (file_name, table, index), "     {%s}," % kinds, "     {"]
    for row in rows:
        lines.append("      " + " ".join(quote(row[p]) + "," for p in positions))
    lines.append("     }},")
    return lines


def file_cases(path):
    file_name = os.path.basename(path)
    tables = run("mdb-tables", "-1", path).split("\n")
    tables = [t for t in tables if t]
    lines = []
    for table, index, columns in indexes(path, tables):
        types = column_types(path, table)
        header, rows = export(path, table)
        lower_types = {name.lower(): kind for name, kind in types.items()}
        if any(lower_types[column.lower()] is None for column, _ in columns):
            continue
        lines += case(file_name, table, index, columns, types, header, rows)
    header, rows = export(path, "MSysObjects")
    for index, columns in CATALOG_INDEXES:
        types = dict(columns)
        lines += case(file_name, "MSysObjects", index, [(c, True) for c, _ in columns], types,
                      header, rows)
    return lines


def main(paths):
    out = [HEADER.rstrip("\n")]
    for path in paths:
        out += file_cases(path)
    out += ["  };", "}", "", "}  // namespace testsupport", "// clang-format on"]
    sys.stdout.write("\n".join(out) + "\n")


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    main(sys.argv[1:])
