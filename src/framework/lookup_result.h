#pragma once
// Small helpers of the lookup dialogs' Open: the end of every lookup and
// the value returned.
#include <functional>

#include "platform/db/dataset.h"

namespace framework {

// Runs `end` when the lookup leaves Open, on every path.
class LookupEnd {
 public:
  explicit LookupEnd(std::function<void()> end) : end_(std::move(end)) {}
  ~LookupEnd() { end_(); }
  LookupEnd(const LookupEnd&) = delete;
  LookupEnd& operator=(const LookupEnd&) = delete;

 private:
  std::function<void()> end_;
};

// Throws std::invalid_argument naming the position when `result_field`
// (from 1) is not a column of the open dataset.
void CheckResultField(const db::Dataset& dataset, int result_field);

// Value of column `result_field` (from 1) of the current record; null when
// the dataset has no record.
db::Variant CurrentValue(const db::Dataset& dataset, int result_field);

}  // namespace framework
