#pragma once
// Reading a table through mdbtools' mdb-export (run as a process on a real
// file) and comparing its CSV with the engine's values, value by value; only
// the formatting of numbers, dates and identifiers is normalised.
//
// Cases where mdbtools is wrong and the engine is kept correct:
// - A zero-length text or memo: mdb-export prints it as Null.
// - Dates before 1900-01-01: mdb-export prints "1900-01-00 00:00:00" (its
//   calendar starts in 1900); compared only when the date is from 1900 on.
// - Jet 3 text with bytes Windows-1252 leaves undefined (0x81, 0x8D, 0x8F,
//   0x90, 0x9D): mdb-export prints '?', the engine keeps U+0081 ... U+009D so
//   that the text converts back to the same bytes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "mdb/base/numeric_codec.h"
#include "mdb/database.h"
#include "support/run_on_file.h"
#include "support/temp_folder.h"

namespace mdbtest {

inline constexpr const char* kNullMark = "@@NULL@@";

struct CsvField {
  std::string text;
  bool quoted = false;
};
using CsvRow = std::vector<CsvField>;

// CSV as mdb-export writes it: quotes doubled inside quoted fields, line
// breaks allowed inside them.
inline std::vector<CsvRow> ParseCsv(const std::string& text) {
  std::vector<CsvRow> rows;
  CsvRow row;
  CsvField field;
  bool in_quotes = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (in_quotes) {
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        field.text += '"';
        ++i;
      } else if (c == '"') {
        in_quotes = false;
      } else {
        field.text += c;
      }
    } else if (c == '"') {
      in_quotes = true;
      field.quoted = true;
    } else if (c == ',') {
      row.push_back(std::move(field));
      field = {};
    } else if (c == '\n') {
      row.push_back(std::move(field));
      field = {};
      rows.push_back(std::move(row));
      row = {};
    } else {
      field.text += c;
    }
  }
  if (!row.empty() || !field.text.empty()) {
    row.push_back(std::move(field));
    rows.push_back(std::move(row));
  }
  return rows;
}

inline bool MdbExportAvailable() {
  return testsupport::FindInPath("mdb-export").has_value();
}

inline std::string RunMdbExport(const std::filesystem::path& file, const std::string& table) {
  const auto run = testsupport::RunOnFile(
      "mdb-export",
      {"-D", "%Y-%m-%d %H:%M:%S", "-T", "%Y-%m-%d %H:%M:%S", "-b", "hex", "-0", kNullMark}, file,
      {table});
  EXPECT_TRUE(run) << "mdb-export was not found";
  if (!run) return "";
  EXPECT_EQ(run->status, 0) << run->errors;
  return run->output;
}

inline std::string Hex(const std::vector<std::byte>& bytes) {
  std::string out;
  char buffer[3];
  for (std::byte b : bytes) {
    std::snprintf(buffer, sizeof buffer, "%02X", std::to_integer<unsigned>(b));
    out += buffer;
  }
  return out;
}

// mdb-export -b hex writes a Jet 3 Replication ID as the hex of its text.
inline std::string UnhexIfNeeded(const std::string& s) {
  if (s.empty() || s[0] == '{' || s.size() % 2 != 0) return s;
  std::string out;
  for (std::size_t i = 0; i < s.size(); i += 2) {
    out += static_cast<char>(std::strtol(s.substr(i, 2).c_str(), nullptr, 16));
  }
  return out;
}

inline std::string WithoutDashes(std::string s) {
  s.erase(std::remove(s.begin(), s.end(), '-'), s.end());
  return s;
}

// mdb-export writes '?' for characters its code-page conversion lacks.
inline bool SameText(const std::string& ours, const std::string& theirs) {
  if (ours == theirs) return true;
  std::string mapped;
  for (std::size_t i = 0; i < ours.size(); ++i) {
    auto c = static_cast<unsigned char>(ours[i]);
    if (c == 0xC2 && i + 1 < ours.size() && static_cast<unsigned char>(ours[i + 1]) >= 0x80 &&
        static_cast<unsigned char>(ours[i + 1]) < 0xA0) {
      mapped += '?';
      ++i;
    } else {
      mapped += ours[i];
    }
  }
  return mapped == theirs;
}

inline bool SameNumber(double ours, const std::string& theirs, double tolerance) {
  char* end = nullptr;
  double value = std::strtod(theirs.c_str(), &end);
  if (end == theirs.c_str()) return false;
  return std::fabs(value - ours) <= tolerance * std::max(1.0, std::fabs(ours));
}

// Why ours and theirs differ, or empty when they agree.
inline std::string Compare(const mdb::Value& ours, const CsvField& theirs) {
  bool their_null = !theirs.quoted && theirs.text == kNullMark;
  if (mdb::IsNull(ours)) return their_null ? "" : "expected Null";
  // mdb-export prints a zero-length text or memo as Null.
  const auto* text = std::get_if<mdb::Text>(&ours);
  const auto* memo = std::get_if<mdb::Memo>(&ours);
  if (their_null && ((text && text->utf8.empty()) || (memo && memo->utf8.empty()))) return "";
  if (their_null) return "mdbtools has Null";
  const std::string& t = theirs.text;
  auto fail = [&](const std::string& ours_text) {
    return "ours " + ours_text + " vs mdbtools " + t;
  };
  if (auto* b = std::get_if<bool>(&ours))
    return (t == (*b ? "1" : "0")) ? "" : fail(*b ? "1" : "0");
  if (auto* v = std::get_if<std::uint8_t>(&ours))
    return t == std::to_string(*v) ? "" : fail(std::to_string(*v));
  if (auto* v = std::get_if<std::int16_t>(&ours))
    return t == std::to_string(*v) ? "" : fail(std::to_string(*v));
  if (auto* v = std::get_if<std::int32_t>(&ours))
    return t == std::to_string(*v) ? "" : fail(std::to_string(*v));
  if (auto* v = std::get_if<float>(&ours)) {
    return SameNumber(*v, t, 1e-6) ? "" : fail(std::to_string(*v));
  }
  if (auto* v = std::get_if<double>(&ours)) {
    return SameNumber(*v, t, 1e-12) ? "" : fail(std::to_string(*v));
  }
  if (auto* v = std::get_if<mdb::Currency>(&ours)) {
    std::string s = mdb::CurrencyToString(*v);
    return SameNumber(static_cast<double>(v->scaled) / 10000.0, t, 1e-15) ? "" : fail(s);
  }
  if (auto* v = std::get_if<mdb::Decimal>(&ours)) {
    std::string s = mdb::DecimalToString(*v);
    return SameNumber(std::strtod(s.c_str(), nullptr), t, 1e-15) ? "" : fail(s);
  }
  if (auto* v = std::get_if<mdb::Date>(&ours)) {
    mdb::DateParts p = mdb::SplitOleDate(v->ole);
    if (p.year < 1900) return "";  // mdbtools cannot print these (see above)
    std::string iso = mdb::DateToIso8601(mdb::Date{std::floor(v->ole * 86400.0 + 0.5) / 86400.0});
    iso = iso.substr(0, 19);
    iso[10] = ' ';
    return iso == t ? "" : fail(iso);
  }
  if (auto* v = std::get_if<mdb::Text>(&ours)) return SameText(v->utf8, t) ? "" : fail(v->utf8);
  if (auto* v = std::get_if<mdb::Memo>(&ours)) return SameText(v->utf8, t) ? "" : fail(v->utf8);
  if (auto* v = std::get_if<mdb::Binary>(&ours))
    return Hex(v->bytes) == t ? "" : fail(Hex(v->bytes));
  if (auto* v = std::get_if<mdb::Ole>(&ours)) return Hex(v->bytes) == t ? "" : fail(Hex(v->bytes));
  if (auto* v = std::get_if<mdb::Guid>(&ours)) {
    std::string s = mdb::GuidToString(*v);
    return WithoutDashes(s) == WithoutDashes(UnhexIfNeeded(t)) ? "" : fail(s);
  }
  return "unhandled value type";
}

inline std::string CompareRow(const mdb::Row& ours, const CsvRow& theirs,
                              const mdb::TableDefinition& def) {
  if (ours.size() != theirs.size()) {
    return "column count " + std::to_string(ours.size()) + " vs " + std::to_string(theirs.size());
  }
  for (std::size_t c = 0; c < ours.size(); ++c) {
    std::string why = Compare(ours[c], theirs[c]);
    if (!why.empty()) return "column " + def.columns[c].name + ": " + why;
  }
  return "";
}

// A table of a database image as mdb-export reads it (header line first),
// through a temporary file.
inline std::vector<CsvRow> ExportTable(const std::string& image, const std::string& table) {
  const testsupport::TempFolder folder("orlix-mdb-export");
  const auto path = folder / "image.mdb";
  std::ofstream(path, std::ios::binary)
      .write(image.data(), static_cast<std::streamsize>(image.size()));
  return ParseCsv(RunMdbExport(path, table));
}

}  // namespace mdbtest
