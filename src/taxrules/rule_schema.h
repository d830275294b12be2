#pragma once
// The columns of each tax's rule table, once, with what each one is to the
// editor: its type, its part in the rule's key, what a copy and a new
// version write into it, how the comparison windows show it. The columns the
// rule queries join in or compute are listed beside them. Every per-tax
// column list of the editor (the rule query and its writes, the version and
// copy inserts, the key conditions, the fields the conflict review marks,
// the comparison rows) is read from here: adding a column to a tax's rules
// is one line below.
#include <string>
#include <vector>

#include "platform/db/field.h"
#include "taxrules/tax_table.h"

namespace taxrules {

// The column's part in the rule's identity.
enum class KeyRole {
  None,      // not a key
  Required,  // always given; matched by equality
  Optional,  // empty (null or 0) means "any value"; given, matched by equality
};

// What the column is to a copy and to a new version of a rule.
//
//   role        copy writes                        new version writes
//   Id          a new id from the tax's sequence   a new id from the tax's sequence
//   Key         the copy's key (destination's)     the changed rule's value
//   Start       the source rule's value            the start the user chose
//   End         the source rule's value            the changed rule's value
//   Value       the source rule's value            the changed rule's value
//   Setting     nothing (the table's default)      the changed rule's value
//   Creation    the current user / server time     the current user / server time
//   Alteration  nothing                            nothing
enum class Role { Id, Key, Start, End, Value, Setting, Creation, Alteration };

struct RuleColumn {
  const char* name;
  db::FieldType type;
  int size = 0;
  Role role = Role::Value;
  KeyRole key = KeyRole::None;
  bool zero_is_value = false;    // an optional key whose 0 is a value to the save checks
  bool zero_when_empty = false;  // copy and version write 0 for an empty number
  bool as_text = false;          // copy and version pass the value as text
  bool rate = false;             // shown as a rate ("#,0.00")
  const char* read_default = nullptr;   // the rule query reads nvl(column, this)
  const char* write_default = nullptr;  // the rule query's writes store nvl(:column, this)
  // The field of a posted invoice item that takes this value when the item
  // is reprocessed under the rule.
  const char* item_field = nullptr;
  // Comparison windows: the row's position (0: no row), caption, the field of
  // the new side when it is not the name + "_NEW", and whether the row
  // belongs to the ICMS DIFAL group.
  int review = 0;
  const char* caption = nullptr;
  const char* review_new = nullptr;
  bool difal = false;
  bool conflict_mark = false;  // marked on the new side when a duplicate is reviewed
  // A joined column computed from the rule's own columns: the expression,
  // "@" standing for the rule table's alias.
  const char* computed = nullptr;
  // A joined column read from a table the rule query joins: "alias.column",
  // the alias one of RuleJoinsSQL's.
  const char* joined_from = nullptr;
  // The in-memory records (ComparisonRecord, ChangeRecord): the field's
  // place in each (0: none). A table column that is not a setting is in
  // both, after the placed fields when it has no place; a joined column is
  // where it has a place only. In the comparison record the plain fields of
  // the placed columns come first, then their _NEW fields, then their _LOC
  // fields (audit columns: plain only); a column with `sides` instead has
  // the fields of those suffixes ("" the plain one) together at its place.
  int record = 0;
  const char* sides = nullptr;
  int change = 0;
};

// The table's columns, in table order.
const std::vector<RuleColumn>& RuleColumns(Tax tax);
// The columns the rule query joins in or computes, in the query's order
// (role Value; key, copy and version do not concern them).
const std::vector<RuleColumn>& JoinedColumns(Tax tax);
// The expression of computed joined column `column` for the rule table
// aliased `alias`, followed by " <column name>" (std::logic_error when the
// column is not computed).
std::string ComputedColumn(Tax tax, const std::string& column, const std::string& alias);
// The joins of the rule query of `tax` over its table aliased `alias`: the
// category first (always: a rule of a missing category is not listed), then
// each table one of the tax's joined columns reads from, in a fixed order.
std::string RuleJoinsSQL(Tax tax, const std::string& alias);
// The table column (or joined column) named `name`; nullptr when none.
const RuleColumn* FindRuleColumn(Tax tax, const std::string& name);

// The table's columns of one role / key role, in table order.
std::vector<const RuleColumn*> ColumnsWithRole(Tax tax, Role role);
std::vector<const RuleColumn*> KeyColumns(Tax tax);

// Rows of the comparison windows: table and joined columns with a review
// position, in that order.
std::vector<const RuleColumn*> ReviewColumns(Tax tax);

// A field of an in-memory record: its name, the column it holds a side of
// and the side ("", "_NEW" or "_LOC").
struct RecordField {
  std::string name;
  const RuleColumn* column;
  std::string side;
};
// The comparison record: the stored rule (plain), the rule being stored
// (_NEW) and a located one (_LOC), field by field in the order above.
std::vector<RecordField> ComparisonRecord(Tax tax);
// The change record: the values of a changed rule, in order, with the
// fields it holds besides the rule's (ChangeRecordOnly).
std::vector<const RuleColumn*> ChangeRecord(Tax tax);
// The name of the field of column `c` on side `side` ("_NEW", "_LOC") of
// the comparison record.
std::string SideField(const RuleColumn& c, const std::string& side);

// The _NEW fields a duplicate review marks, joined by commas.
std::string ConflictMarkedFields(Tax tax);

// Where a posted item's NCM comes from, for every search that compares the
// NCM of a rule key with items: the item's own material, joined as `alias`.
std::string ItemMaterialJoin(const std::string& item_alias, const std::string& alias);

}  // namespace taxrules
