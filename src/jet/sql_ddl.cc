/*
 * Applies a parsed design change by visiting the statement variant and calling the matching
 * FileState operation, passing the Database as the source for any error.
 */
#include "jet/sql_ddl.h"

#include "jet/dao_types.h"

namespace jet::sql {
namespace {

constexpr const char* kSource = dao_source::kDatabase;

struct Executor {
  FileState& file;
  void operator()(const AddColumnStatement& s) const { file.AddColumn(s.table, s.column, kSource); }
  void operator()(const DropColumnStatement& s) const {
    file.DeleteColumn(s.table, s.column, kSource);
  }
  void operator()(const CreateIndexStatement& s) const {
    file.CreateIndex(s.table, s.index, kSource);
  }
  void operator()(const DropIndexStatement& s) const {
    file.DeleteIndex(s.table, s.index, kSource);
  }
};

}  // namespace

void ExecuteDdl(FileState& file, const DdlStatement& statement) {
  std::visit(Executor{file}, statement);
}

}  // namespace jet::sql
