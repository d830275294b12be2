#pragma once
// What makes the three rule tabs differ: names, grid columns, which columns
// a state locks, where the focus goes after a choice. The editor has one
// implementation for the three taxes and reads what is tax-specific from
// here and, for the rule columns and their roles, from rule_schema.h.
#include <QString>
#include <string>
#include <string_view>
#include <vector>

#include "platform/widgets/banded_model.h"

namespace taxrules {

// Order of the tabs of pgImpostos.
enum class Tax { ICMS = 0, IPI = 1, PISCOFINS = 2 };
inline constexpr Tax kTaxes[] = {Tax::ICMS, Tax::IPI, Tax::PISCOFINS};

// When a key column is read-only (the column-editability table).
enum class Lock {
  None,          // editable in every state
  Always,        // never editable
  Editing,       // read-only while the rule is in edit or insert (selection)
  NotInserting,  // only a new rule may set it
  NotEditing,    // read-only in browse
};
// What a value typed or picked into a column must be, checked as the value
// is committed to the rule, whatever the path.
enum class ValueRule {
  Any,
  Percent,      // a finite number from 0 to 100 (rates, reductions)
  NonNegative,  // a finite number, 0 or more (margins)
  ListCode,     // a key of the column's drop-down list
};

struct ColumnProfile {
  const char* field;
  const char* caption;
  int band;
  widgets::EditorKind editor = widgets::EditorKind::Text;
  int sort_rank = 0;
  int width = 70;
  bool visible = true;
  bool focusable = true;
  Lock lock = Lock::None;
  const char* list = nullptr;  // drop-down: list component name
  const char* list_key = nullptr;
  std::vector<widgets::ListColumn> list_columns = {};
  bool list_header = true;
  bool list_sorted = false;  // the picker sorts its rows by description
  bool upper_case = false;
  const char* hint = nullptr;
  const char* display_format = nullptr;
  ValueRule rule = ValueRule::Any;
};

// A drop-down whose choice moves the focus on.
struct CloseUpMove {
  const char* from;  // field of the closed drop-down
  const char* to;    // field of the column focused next
};

// A field a rule cannot be saved without, with the caption its message
// names; a null field stands for the return-category test, run at that
// point of the order.
struct RequiredField {
  const char* field;
  const char* caption;
};

// The value a new rule starts with: `text` when set, else `number`.
struct FieldDefault {
  const char* field;
  double number = 0;
  const char* text = nullptr;
};

// The key attribute a copy replaces.
enum class Destino { Nenhum, Categoria, UFOrigem, UFDestino, NCM, Natureza, Enquadramento,
                     Fornecedor };

struct TaxProfile {
  Tax tax;
  const char* suffix;        // "ICMS": Q_ICMS, view_ICMS, b_add_ICMS ...
  const char* tab_name;      // ts_ICMS
  const char* tab_caption;
  const char* table;         // kovra_fis.parametro_imp_ent_icms
  const char* id_field;      // ID_PARAMETRO_IMP_ENT_ICMS
  const char* sequence;      // for ids drawn by statement
  std::vector<const char*> bands;  // band 0 is the fixed band
  std::vector<ColumnProfile> columns;
  bool alternating_rows;
  std::vector<const char*> reread_lists;    // fields whose list is re-read on drop-down
  std::vector<CloseUpMove> close_up_moves;
  const char* after_category;  // column focused after the category picker
  bool has_supplier;
  const char* after_supplier_picker;  // after the supplier picker
  const char* after_supplier_lookup;  // after leaving Fornecedor / CNPJ with a supplier found
  // ---- saving ----
  std::vector<FieldDefault> defaults;      // besides the creation stamp
  bool new_record_focus;                   // the new-record step focuses "Categoria"
  std::vector<RequiredField> required;     // in the order they are tested
  bool has_difal;  // DIFAL method description on the _NEW side; rate differential
  // ---- the copy dialog ----
  const char* copy_title;
  int copy_width, copy_height;
  std::vector<Destino> copy_destinations;  // top to bottom
  std::vector<Destino> copy_check_order;   // in which "Copiar" checks for an empty choice
};

// The establishment regimes a rule of `tax` names, as its stored code means
// them. ICMS: 1 Consumidor, 2 Simples Nacional. PIS/COFINS: 1 Pessoa
// Jurídica, 2 Pessoa Física, 3 Consumidor Final (the codes its rules were
// always described with). The picker, the copy dialog and every
// description read them from here.
struct RotuloEnquadramento {
  int codigo;
  const char* descricao;
};
const std::vector<RotuloEnquadramento>& Enquadramentos(Tax tax);
// Statement of the regime picker (ID, DESCRICAO), row 0 with description
// `vazio` ("''" or "null").
std::string ListaEnquadramentosSQL(Tax tax, const char* vazio);
// decode() of `coluna` into the regime's description, `vazio` otherwise.
std::string DescricaoEnquadramentoSQL(Tax tax, const std::string& coluna, const char* vazio);

const TaxProfile& Profile(Tax tax);
// The tax's name as users read it: "ICMS", "IPI", "PIS/COFINS".
std::string_view TaxName(Tax tax);
QString Named(const char* prefix, Tax tax);  // Named("b_add_", Tax::IPI) == "b_add_IPI"

}  // namespace taxrules
