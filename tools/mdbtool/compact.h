#pragma once
// `mdbtool compact`: a database rewritten into a fresh file, as Access's
// Compact & Repair does: the same Jet version, code page and sort order,
// every local table with its columns, indexes, rows and autonumber counter,
// and nothing of the pages that deleted rows and objects left free or that
// no object owns any more. The result dumps as the original does (layout
// aside: pages, column numbers and offsets) and checks clean.
//
// What the engine cannot write is not kept: relationships (foreign-key
// indexes), queries, linked tables, and the database and object properties
// beyond those a new database and its tables get.

#include <string>
#include <vector>

#include "platform/env.h"

namespace mdbtool {

// The objects of the database at `path` that a compact would not keep, one
// description each ("query 'Q1'", "relationship 'T1T2' of table 'T2'").
std::vector<std::string> NotKeptByCompact(platform::Env& env, const std::string& path);

// Rewrites the database at `path` into `out`; with `out` empty, over `path`
// itself, in one step (a synced temporary file renamed over it), and only
// when nothing would be lost (5 otherwise, naming what). An `out` that
// exists is refused with 3204. The new database is read back and compared
// with the original before it is put into place: any difference is a
// failure (5) that leaves both files as they were.
void CompactDatabase(platform::Env& env, const std::string& path, const std::string& out);

}  // namespace mdbtool
