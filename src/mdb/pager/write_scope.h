#pragma once
// One write operation on a database: every change it makes is pending in the
// pager until Commit; leaving the scope without Commit (an exception, an
// early return) discards them, so a failed operation changes nothing.
// Scopes nest: an operation made of others (a new table and its catalog
// rows) is one scope; the inner scopes leave commit and discard to the
// outermost one.

#include "mdb/pager/pager.h"

namespace mdb {

class WriteScope {
 public:
  explicit WriteScope(Pager& pager);
  WriteScope(const WriteScope&) = delete;
  WriteScope& operator=(const WriteScope&) = delete;
  ~WriteScope();

  void Commit();

 private:
  Pager& pager_;
  bool outermost_;
  bool done_ = false;
};

}  // namespace mdb
