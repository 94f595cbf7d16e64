#include "jet/query_runner.h"

#include "jet/sql_eval.h"

namespace jet {
namespace {

std::vector<mdb::RowPointer> Finish(const sql::BoundQuery& query, std::vector<sql::Match> matches) {
  sql::SortMatches(query.statement.order, matches);
  std::vector<mdb::RowPointer> out;
  out.reserve(matches.size());
  for (const sql::Match& m : matches) out.push_back(m.at);
  return out;
}

}  // namespace

std::vector<mdb::RowPointer> RunQuery(const sql::BoundQuery& query, TableSnapshot& snapshot) {
  if (query.never_matches) return {};
  if (query.equalities.empty()) return RunQueryByScan(query, snapshot);
  const sql::Expr* where = query.statement.where.get();
  std::vector<sql::Match> matches;
  for (mdb::RowPointer at : snapshot.Matching(query.equalities)) {
    const mdb::Row* row = snapshot.Find(at);
    if (row && sql::Passes(where, *row)) matches.push_back({at, row});
  }
  return Finish(query, std::move(matches));
}

std::vector<mdb::RowPointer> RunQueryByScan(const sql::BoundQuery& query,
                                            const TableSnapshot& snapshot) {
  const sql::Expr* where = query.statement.where.get();
  std::vector<sql::Match> matches;
  for (const auto& [at, row] : snapshot.rows()) {
    if (sql::Passes(where, row)) matches.push_back({at, &row});
  }
  return Finish(query, std::move(matches));
}

}  // namespace jet
