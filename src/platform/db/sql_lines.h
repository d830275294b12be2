#pragma once
// Statement text kept as a list of lines, as windows build and edit it.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace db {

class SqlLines {
 public:
  std::size_t Count() const { return lines_.size(); }
  bool Empty() const { return lines_.empty(); }
  const std::string& operator[](std::size_t i) const { return lines_.at(i); }
  const std::vector<std::string>& Lines() const { return lines_; }

  void Add(std::string line);
  void Insert(std::size_t index, std::string line);
  void Delete(std::size_t index);
  void Set(std::size_t index, std::string line);
  void Clear();
  void Assign(std::vector<std::string> lines);
  // Splits on line breaks ("\n", "\r\n").
  void SetText(std::string_view text);
  // Every line followed by a line break.
  std::string Text() const;
  // Index of the last line containing `part`, -1 when none.
  int LastIndexContaining(std::string_view part) const;

  // Called after every change (the owning query re-reads its parameters).
  void SetOnChange(std::function<void()> f) { on_change_ = std::move(f); }

 private:
  void Changed();
  std::vector<std::string> lines_;
  std::function<void()> on_change_;
};

// Names of the bind parameters of a statement (":name", ":1", ":"quoted""),
// in order of first appearance, each once (compared without case). String
// literals, quoted identifiers, comments, "::" and ":=" are skipped.
std::vector<std::string> ParamNames(std::string_view sql);

}  // namespace db
