/*
 * Output is built up in buf_ and written to out_ only by Flush, which EndRow calls once the buffer
 * passes 64 KiB and the destructor calls at the end. Every value first calls Separate, so a TAB
 * comes before each column except column 0, and each row ends with a newline.
 */
#include "host/erp-db/row_printer.h"

#include "platform/db/tsv.h"

namespace erpdb {

void RowPrinter::Flush() {
  if (!buf_.empty()) std::fwrite(buf_.data(), 1, buf_.size(), out_);
  buf_.clear();
  std::fflush(out_);
}

void RowPrinter::AppendEscaped(std::string_view text) { db::AppendTsvField(buf_, text); }

void RowPrinter::BeginColumns(const std::vector<db::ColumnDesc>& columns) {
  columns_ = columns.size();
  for (std::size_t i = 0; i < columns.size(); ++i) {
    Separate(static_cast<int>(i));
    AppendEscaped(columns[i].name);
  }
  // A statement with no columns prints no header line, and because columns_ stays 0, IsQuery
  // reports false and the caller prints a row count instead.
  if (columns_ > 0) buf_ += '\n';
}

void RowPrinter::Integer(int column, std::int64_t value) {
  Separate(column);
  buf_ += std::to_string(value);
}

void RowPrinter::Float(int column, double value) {
  Separate(column);
  buf_ += db::Variant::FormatNumber(value);
}

void RowPrinter::Text(int column, std::string_view value) {
  Separate(column);
  AppendEscaped(value);
}

void RowPrinter::Date(int column, db::DateTime value) {
  Separate(column);
  buf_ += value.ToCanonical();
}

void RowPrinter::EndRow() {
  buf_ += '\n';
  if (buf_.size() > (1u << 16)) Flush();
}

}  // namespace erpdb
