#include "mdb/pager/write_scope.h"

namespace mdb {

WriteScope::WriteScope(Pager& pager) : pager_(pager), outermost_(pager.open_scopes_ == 0) {
  // Changes left pending outside any scope belong to no operation.
  if (outermost_) pager_.Discard();
  ++pager_.open_scopes_;
}

WriteScope::~WriteScope() {
  --pager_.open_scopes_;
  if (outermost_ && !done_) pager_.Discard();
}

void WriteScope::Commit() {
  if (outermost_) pager_.Commit();
  done_ = true;
}

}  // namespace mdb
