#pragma once
// Prints a result set as TAB-separated lines: a header of column names, then
// one line per row. Null is an empty field, numbers take their shortest exact
// form, dates the canonical 'YYYY-MM-DD HH:MM:SS'. Texts are escaped as
// every TAB-separated print of ours (platform/db/tsv.h).
#include <cstdio>
#include <string>

#include "platform/db/engine.h"

namespace erpdb {

class RowPrinter : public db::RowSink {
 public:
  explicit RowPrinter(std::FILE* out) : out_(out) {}
  ~RowPrinter() override { Flush(); }

  // True once the statement delivered a result set (even an empty one).
  bool IsQuery() const { return columns_ > 0; }
  void Flush();

  void BeginColumns(const std::vector<db::ColumnDesc>& columns) override;
  void BeginRow() override {}
  void Null(int column) override { Separate(column); }
  void Integer(int column, std::int64_t value) override;
  void Float(int column, double value) override;
  void Text(int column, std::string_view value) override;
  void Date(int column, db::DateTime value) override;
  void EndRow() override;

 private:
  void Separate(int column) {
    if (column > 0) buf_ += '\t';
  }
  void AppendEscaped(std::string_view text);

  std::FILE* out_;
  std::string buf_;
  std::size_t columns_ = 0;
};

}  // namespace erpdb
