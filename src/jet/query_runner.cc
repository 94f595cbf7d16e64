#include "jet/query_runner.h"

#include <deque>

#include "jet/sql_eval.h"

namespace jet {
namespace {

// The rows of one query, unpacked for the condition. Rows that pass are kept
// only for ORDER BY, which compares their values; the next row reuses a
// failed row's storage.
class Candidates {
 public:
  explicit Candidates(const sql::BoundQuery& query)
      : where_(query.statement.where.get()), keep_(!query.statement.order.empty()) {}

  void Offer(mdb::RowPointer at, const PackedRow& packed) {
    if (rows_.empty()) rows_.emplace_back();
    mdb::Row& row = rows_.back();
    packed.UnpackInto(row);
    if (!sql::Passes(where_, row)) return;
    matches_.push_back({at, keep_ ? &row : nullptr});
    if (keep_) rows_.emplace_back();
  }

  std::vector<mdb::RowPointer> Finish(const sql::BoundQuery& query) {
    sql::SortMatches(query.statement.order, matches_);
    std::vector<mdb::RowPointer> out;
    out.reserve(matches_.size());
    for (const sql::Match& m : matches_) out.push_back(m.at);
    return out;
  }

 private:
  const sql::Expr* where_;
  bool keep_;
  std::deque<mdb::Row> rows_;  // stable addresses for the matches
  std::vector<sql::Match> matches_;
};

}  // namespace

std::vector<mdb::RowPointer> RunQuery(const sql::BoundQuery& query, TableSnapshot& snapshot) {
  if (query.never_matches) return {};
  if (query.equalities.empty()) return RunQueryByScan(query, snapshot);
  Candidates candidates(query);
  for (mdb::RowPointer at : snapshot.Matching(query.equalities)) {
    if (const PackedRow* row = snapshot.Find(at)) candidates.Offer(at, *row);
  }
  return candidates.Finish(query);
}

std::vector<mdb::RowPointer> RunQueryByScan(const sql::BoundQuery& query,
                                            const TableSnapshot& snapshot) {
  Candidates candidates(query);
  for (const auto& [at, row] : snapshot.rows()) candidates.Offer(at, row);
  return candidates.Finish(query);
}

}  // namespace jet
