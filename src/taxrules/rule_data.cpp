/*
 * Builds the data objects behind the tax rule screens. For each tax it sets up a rule query with
 * cached updates and generated insert, modify and delete statements, a query for existing-rule
 * searches, and two in-memory records laid out by the rule schema. It also sets up the lookup
 * lists and a small table of DIFAL calculation forms. The constructor runs BuildRuleQuery for each
 * tax, then BuildLists, then BuildRecords. The per-tax members are reached through kMembros by tax
 * value, and all SQL is generated from the rule schema, so a schema column reaches the select, the
 * writes and the records together.
 */
#include "taxrules/rule_data.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "platform/db/field.h"
#include "platform/db/text.h"
#include "taxrules/rule_schema.h"

namespace taxrules {
namespace {

using db::FieldType;
constexpr FieldType N = FieldType::Float;
constexpr FieldType T = FieldType::String;
constexpr FieldType D = FieldType::DateTime;

// The members of each tax, by the order of kTaxes.
struct Membros {
  // Pointers to members, one per per-tax object, which let one loop treat all taxes alike.
  db::Query RuleData::*regras;
  db::UpdateSQL RuleData::*upd;
  db::Query RuleData::*existente;
  db::MemTable RuleData::*original;
  db::MemTable RuleData::*alteracao;
};
const Membros kMembros[] = {
    {&RuleData::Q_ICMS, &RuleData::Upd_ICMS, &RuleData::Q_RegraExistente_ICMS,
     &RuleData::MemOriginal_ICMS, &RuleData::MemAlteracao_ICMS},
    {&RuleData::Q_IPI, &RuleData::Upd_IPI, &RuleData::Q_RegraExistente_IPI,
     &RuleData::MemOriginal_IPI, &RuleData::MemAlteracao_IPI},
    {&RuleData::Q_PISCOFINS, &RuleData::Upd_PISCOFINS, &RuleData::Q_RegraExistente_PISCOFINS,
     &RuleData::MemOriginal_PISCOFINS, &RuleData::MemAlteracao_PISCOFINS},
};
// Indexes by the enum's integer value, so the Tax values must run 0, 1, 2 in kMembros' row order.
const Membros& De(Tax tax) { return kMembros[static_cast<int>(tax)]; }

std::string Lower(const char* name) { return db::AsciiLower(name); }

// Value written for a column: the same-named field, or the column's stored
// default when it is empty.
std::string WriteValue(const RuleColumn& c) {
  const std::string param = ":" + Lower(c.name);
  // A column FOO with write default 0 writes "nvl(:foo,0)"; without a default it writes ":foo".
  return c.write_default == nullptr ? param : "nvl(" + param + "," + c.write_default + ")";
}

// Rates show with two decimals wherever a record holds them.
bool IsRate(const std::string& base) {
  // A name counts as a rate if any tax's column of that name is one, so all taxes' records format
  // it alike.
  for (Tax tax : kTaxes)
    if (const RuleColumn* c = FindRuleColumn(tax, base); c != nullptr && c->rate) return true;
  return false;
}

void Def(db::MemTable& t, const std::string& base, const std::string& suffix, FieldType type,
         int size, const std::string& name = {}) {
  // The field takes base plus suffix unless a name is given; rates get the ",0.00" format.
  t.AddFieldDef(name.empty() ? base + suffix : name, type, size, IsRate(base) ? ",0.00" : "");
}

void Prepare(db::Query& q, const char* name) {
  q.SetName(name);
  q.SetDatabaseName("Data_Base");
}

}  // namespace

std::string RuleSelect(Tax tax) {
  // Every row starts with selecionado 0; BuildRuleQuery declares it as SELECIONADO.
  std::string sql = "select 0 selecionado";
  for (const RuleColumn& c : RuleColumns(tax)) {
    const std::string col = Lower(c.name);
    if (c.read_default != nullptr) {
      // The read default is applied with nvl and aliased back, so the field keeps the column's
      // name.
      sql += ", nvl(i." + col + "," + c.read_default + ") " + col;
    } else {
      sql += ", i." + col;
    }
  }
  // The joined columns in the query's order: computed from the rule's own,
  // or read from a joined table (named after it when the names differ).
  for (const RuleColumn& c : JoinedColumns(tax)) {
    if (c.computed != nullptr) {
      sql += "\n, " + ComputedColumn(tax, c.name, "i");
      continue;
    }
    if (c.joined_from == nullptr)
      throw std::logic_error(std::string("joined column without a source: ") + c.name);
    const std::string from = c.joined_from;
    const std::string col = Lower(c.name);
    sql += "\n, " + from;
    // The source's part after the first dot is compared with the column, and an alias is added
    // when they differ. With no dot, find gives npos, npos+1 wraps to 0, and the whole source is
    // compared.
    if (from.substr(from.find('.') + 1) != col) sql += " " + col;
  }
  // RuleJoinsSQL adds the joins that the joined sources read from.
  sql += std::string("\nfrom ") + Profile(tax).table + " i" + RuleJoinsSQL(tax, "i");
  // The grid's own order (its ranked columns, empty first), then the id: the
  // first record is the grid's first row and ties fall the same way on every
  // engine. The ranked texts are codes of capitals (UF, DIFAL form), which
  // every collation orders as the grid does.
  std::vector<std::pair<int, std::string>> ranked;
  for (const ColumnProfile& c : Profile(tax).columns) {
    if (c.sort_rank <= 0) continue;
    std::string expression;
    for (const RuleColumn& r : RuleColumns(tax)) {
      // The match ignores case; if several columns match, the last one wins.
      if (db::AsciiUpper(r.name) != db::AsciiUpper(c.field)) continue;
      const std::string col = Lower(r.name);
      // The sort uses the same nvl as the select, so rows sort by the value shown.
      expression = r.read_default != nullptr ? "nvl(i." + col + "," + r.read_default + ")" : "i." + col;
    }
    if (expression.empty())
      throw std::logic_error(std::string("sorted column not in the rule table: ") + c.field);
    ranked.emplace_back(c.sort_rank, expression);
  }
  // The stable sort keeps schema order among equal ranks.
  std::stable_sort(ranked.begin(), ranked.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  sql += "\norder by ";
  // With UF_ORIGEM ranked 1 and UF_DESTINO ranked 2, this gives "order by i.uf_origem nulls first,
  // i.uf_destino nulls first, i.<id>".
  for (const auto& r : ranked) sql += r.second + " nulls first, ";
  sql += "i." + Lower(Profile(tax).id_field);
  return sql;
}

WriteStatements RuleWrites(Tax tax) {
  const std::string table = Profile(tax).table;
  const std::string id = Lower(Profile(tax).id_field);
  std::string columns, values, sets;
  for (const RuleColumn& c : RuleColumns(tax)) {
    const std::string col = Lower(c.name);
    const std::string sep = columns.empty() ? "" : ", ";
    columns += sep + col;
    values += sep + WriteValue(c);
    sets += sep + col + " = " + WriteValue(c);
  }
  // Update and delete find the row by :old_<id>, the id as it was before the edit, which the
  // update object binds under the OLD_ prefix.
  return {"insert into " + table + " (" + columns + ")\nvalues (" + values + ")",
          "update " + table + " set " + sets + "\nwhere " + id + " = :old_" + id,
          "delete from " + table + " where " + id + " = :old_" + id};
}

namespace {

// The lookup lists and the configuration row, in the order the show step
// opens them.
struct ListDef {
  db::Query RuleData::*q;
  const char* name;
  std::string sql;
};
const std::vector<ListDef>& Lists() {
  // Built once on first call. BuildLists and ShowLists share this list, so the set and the open
  // order stay in one place.
  static const std::vector<ListDef> lists = {
      {&RuleData::Q_Config, "Q_Config",
       "select inicio_imposto_entrada_auto from kovra.config_kovra"},
      {&RuleData::Q_Natureza, "Q_Natureza",
       "select 0 ID, '' descricao from dual\n"
       "union select 1 ID, 'Distribuidor' descricao from dual\n"
       "union select 2 ID, 'Fabricante' descricao from dual\n"
       "union select 3 ID, 'Operador Logístico' descricao from dual\n"
       "union select 4 ID, 'Importador' descricao from dual"},
      {&RuleData::Q_Enquadramento, "Q_Enquadramento", ListaEnquadramentosSQL(Tax::ICMS, "''")},
      {&RuleData::Q_Enquadramento_PISCOFINS, "Q_Enquadramento_PISCOFINS",
       ListaEnquadramentosSQL(Tax::PISCOFINS, "''")},
      {&RuleData::Q_Uf, "Q_Uf",
       "select uf, nome from kovra_mat.estado\n"
       "union select '' uf, '' nome from dual\n"
       "order by 1"},
      {&RuleData::Q_NCM, "Q_NCM",
       "select codigo_ncm, id_classificacao_fiscal, substr(descricao,1,200) descricao\n"
       "from kovra_fis.classificacao_fiscal\n"
       "order by descricao"},
      {&RuleData::Q_CFOP, "Q_CFOP",
       "select nome, codigo_natureza_operacao from kovra_mat.natureza_operacao order by nome"},
      {&RuleData::Q_CST, "Q_CST",
       "select descricao, codigo_situacao_tributaria from kovra_fis.situacao_tributaria\n"
       "order by descricao"},
      {&RuleData::Q_CST_IPI, "Q_CST_IPI",
       "select codigo_situacao_ipi, descricao from kovra_fis.situacao_tributaria_ipi\n"
       "where operacao = 'E' order by descricao"},
      {&RuleData::Q_CST_PISCOFINS, "Q_CST_PISCOFINS",
       "select codigo_situacao_pis_cofins, descricao from kovra_fis.situacao_tributaria_pis_cofins\n"
       "where operacao = 'E' order by descricao"},
      {&RuleData::Q_BaseCredito, "Q_BaseCredito",
       "select codigo_credito, descricao from kovra_fis.base_credito_pis_cofins order by descricao"},
      {&RuleData::Q_TipoCredito, "Q_TipoCredito",
       "select codigo_credito, descricao from kovra_fis.tipo_credito_pis_cofins order by descricao"},
      {&RuleData::Q_FormatoST, "Q_FormatoST",
       "select 0 ordem, null ID, '' descricao from dual\n"
       "union select 1 ordem, 1 ID, 'ICMS Retido por ST' descricao from dual\n"
       "union select 2 ordem, 2 ID, 'ICMS/ST Apurado no Momento da Entrada no Estabelecimento' "
       "descricao from dual\n"
       "order by 1"},
  };
  return lists;
}

}  // namespace

// The order matters for reading: rule queries, then lists, then records, each needing only the
// schema.
RuleData::RuleData() {
  for (Tax tax : kTaxes) BuildRuleQuery(tax);
  BuildLists();
  BuildRecords();
}

RuleData::~RuleData() {
  // The rule queries' events point into the window that owns this.
  for (Tax tax : kTaxes) {
    db::Query& q = Regras(tax);
    // Clears all eleven events set by the owning window, including the AfterOpen installed by
    // BuildRuleQuery.
    q.OnNewRecord = q.AfterInsert = q.BeforeEdit = q.AfterEdit = q.BeforePost = q.AfterPost =
        q.AfterCancel = q.BeforeDelete = q.AfterDelete = q.AfterOpen = q.AfterScroll = nullptr;
  }
}

void RuleData::BuildRuleQuery(Tax tax) {
  const TaxProfile& profile = Profile(tax);
  db::Query& q = Regras(tax);
  Prepare(q, ("Q_" + std::string(profile.suffix)).c_str());
  q.SQL().SetText(RuleSelect(tax));
  // SELECIONADO goes first because RuleSelect selects it first. The rule columns and the joined
  // columns follow in the select's order.
  q.DeclareField("SELECIONADO", N);
  for (const auto* list : {&RuleColumns(tax), &JoinedColumns(tax)})
    for (const RuleColumn& c : *list) q.DeclareField(c.name, c.type, c.size);
  // Edits stay in the cache until they are applied through the update object's statements.
  q.SetCachedUpdates(true);
  db::UpdateSQL& upd = Upd(tax);
  const WriteStatements w = RuleWrites(tax);
  upd.InsertSQL.SetText(w.insert);
  upd.ModifySQL.SetText(w.modify);
  upd.DeleteSQL.SetText(w.remove);
  q.SetUpdateObject(&upd);
  std::vector<const char*> rates;
  for (const RuleColumn& c : RuleColumns(tax))
    if (c.rate) rates.push_back(c.name);
  // The rate names are captured by value. On every open, each rate field the dataset has gets two
  // decimals.
  q.AfterOpen = [rates](db::Dataset& ds) {
    for (const char* r : rates)
      if (db::Field* f = ds.FindField(r)) f->SetDisplayFormat("#,0.00");
  };
  // Only named here; AbreRegraExistente sets its SQL for each search.
  Prepare(RegraExistente(tax), ("Q_RegraExistente_" + std::string(profile.suffix)).c_str());
}

void RuleData::BuildLists() {
  for (const ListDef& l : Lists()) {
    Prepare(this->*l.q, l.name);
    (this->*l.q).SQL().SetText(l.sql);
  }
  // Declares the date and numeric types of the lists' value fields.
  Q_Config.DeclareField("INICIO_IMPOSTO_ENTRADA_AUTO", D);
  for (db::Query* q : {&Q_Natureza, &Q_Enquadramento, &Q_Enquadramento_PISCOFINS, &Q_FormatoST})
    q->DeclareField("ID", N);
  Q_FormatoST.DeclareField("ORDEM", N);
  Q_NCM.DeclareField("ID_CLASSIFICACAO_FISCAL", N);
  Q_CFOP.DeclareField("CODIGO_NATUREZA_OPERACAO", N);
  Q_BaseCredito.DeclareField("CODIGO_CREDITO", N);
  Q_TipoCredito.DeclareField("CODIGO_CREDITO", N);

  // Only the fields are defined here; ReabreFormaCalculoDIFAL fills the rows.
  QR_FomaCalculoDIFAL.SetName("QR_FomaCalculoDIFAL");
  QR_FomaCalculoDIFAL.AddFieldDef("CODIGO", T, 2);
  QR_FomaCalculoDIFAL.AddFieldDef("DESCRICAO", T, 55);
}

void RuleData::BuildRecords() {
  // The comparison and change records, as the rule schema lays them out.
  for (Tax tax : kTaxes) {
    const std::string suffix = Profile(tax).suffix;
    db::MemTable& original = MemOriginal(tax);
    original.SetName("MemOriginal_" + suffix);
    for (const RecordField& f : ComparisonRecord(tax))
      Def(original, f.column->name, "", f.column->type, f.column->size, f.name);
    db::MemTable& alteracao = MemAlteracao(tax);
    alteracao.SetName("MemAlteracao_" + suffix);
    for (const RuleColumn* c : ChangeRecord(tax)) Def(alteracao, c->name, "", c->type, c->size);
  }
  // The datasets are created only after every field is defined.
  for (db::MemTable* t : {&MemOriginal_ICMS, &MemOriginal_IPI, &MemOriginal_PISCOFINS,
                          &MemAlteracao_ICMS, &MemAlteracao_IPI, &MemAlteracao_PISCOFINS})
    t->CreateDataSet();
}

// Each accessor reads its member through the tax's kMembros row.
db::Query& RuleData::Regras(Tax tax) { return this->*De(tax).regras; }
db::UpdateSQL& RuleData::Upd(Tax tax) { return this->*De(tax).upd; }
db::Query& RuleData::RegraExistente(Tax tax) { return this->*De(tax).existente; }
db::MemTable& RuleData::MemOriginal(Tax tax) { return this->*De(tax).original; }
db::MemTable& RuleData::MemAlteracao(Tax tax) { return this->*De(tax).alteracao; }

std::vector<db::Dataset*> RuleData::ShowLists() {
  std::vector<db::Dataset*> out;
  // Returned in Lists() order, the order the show step opens them.
  for (const ListDef& l : Lists()) out.push_back(&(this->*l.q));
  return out;
}

db::Dataset* RuleData::ListByName(const std::string& name) {
  // The DIFAL table is not in Lists(), so it is checked first; nullptr when no name matches.
  if (name == QR_FomaCalculoDIFAL.Name()) return &QR_FomaCalculoDIFAL;
  for (db::Dataset* d : ShowLists())
    if (d->Name() == name) return d;
  return nullptr;
}

void RuleData::ReabreFormaCalculoDIFAL() {
  db::MemTable& t = QR_FomaCalculoDIFAL;
  // Closing and recreating the table starts it afresh, so repeated calls do not pile up rows.
  t.Close();
  t.CreateDataSet();
  const std::pair<const char*, const char*> rows[] = {{"U", "Base Única (Por Fora)"},
                                                      {"D", "Base Dupla (Por Dentro)"}};
  for (const auto& [codigo, descricao] : rows) {
    t.Append();
    t.FieldByName("CODIGO").SetAsString(codigo);
    t.FieldByName("DESCRICAO").SetAsString(descricao);
    t.Post();
  }
  // Leaves the table on its first row, code U.
  t.First();
}

std::string RuleData::DescricaoFormaCalculoDIFAL(const std::string& codigo) {
  db::MemTable& t = QR_FomaCalculoDIFAL;
  // An inactive table or an unknown code gives an empty string.
  if (!t.Active()) return {};
  for (int r = 0; r < t.RecordCount(); ++r)
    if (t.CellValue(r, 0).AsString() == codigo) return t.CellValue(r, 1).AsString();
  return {};
}

db::Variant RuleData::DataAtivacao() {
  // Opens the configuration on first use. An empty table gives a null variant; otherwise the first
  // row's date is returned.
  if (!Q_Config.Active()) Q_Config.Open();
  if (Q_Config.IsEmpty()) return {};
  Q_Config.First();
  return Q_Config.FieldByName("INICIO_IMPOSTO_ENTRADA_AUTO").Value();
}

}  // namespace taxrules
