/*
 * Copies stored tax rules under a new value of one key attribute. ChaveDaCopia derives the copy's
 * key from the source rule and the dialog's choice. CopiaDeRegras adds the existing-rule search
 * (Busca::Copia) and Insercao, an insert built once per run from the tax's columns. Bloqueada
 * opens the query that JaCopiada and MostraQuemBloqueia then read. Insercao::Vincula fills one
 * parameter per column both for the insert and for Igual's comparison, so the "already copied"
 * check sees exactly the values an insert would write.
 */
#include "taxrules/rule_copying.h"

#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "data/U_Funcoes_Banco.h"
#include "platform/db/query.h"
#include "platform/db/text.h"
#include "taxrules/rule_schema.h"

namespace taxrules {

namespace {

// The copy's key: the source rule's, with the chosen destination's value.
RegraNova ChaveDaCopia(Tax tax, const db::Dataset& regra, const EscolhaCopia& e) {
  // LeRegraNova keeps a stored 0 of a key whose 0 is a value; the line below then drops a regime 0
  // anyway.
  RegraNova r = LeRegraNova(tax, regra);
  RuleKey& k = r.chave;
  // A regime of none (0) restricts nothing in a copy.
  if (k.enquadramento == 0) k.enquadramento.reset();
  // Every destination but the UFs is a number.
  const bool numero = e.destino != Destino::UFOrigem && e.destino != Destino::UFDestino &&
                      e.destino != Destino::Nenhum;
  // UF and Nenhum destinations never read this value; for the others the text is converted, so
  // "12" becomes 12.
  const std::int64_t valor = numero ? db::Variant(e.valor).AsInteger() : 0;
  const std::optional<std::int64_t> opcional =
      valor == 0 ? std::nullopt : std::optional<std::int64_t>(valor);
  switch (e.destino) {
    // The category takes the value as is, 0 included.
    case Destino::Categoria: k.categoria = valor; break;
    case Destino::UFOrigem: k.uf_origem = e.valor; break;
    case Destino::UFDestino: k.uf_destino = e.valor; break;
    case Destino::NCM:
      k.ncm = opcional;
      // The NCM code shown for the copy is the dialog's, matching the new classification id.
      r.codigo_ncm = e.codigo_ncm;
      break;
    case Destino::Natureza: k.natureza = opcional; break;
    case Destino::Enquadramento:
      // A chosen PIS/COFINS regime restricts, the general one (0) included.
      k.enquadramento = tax == Tax::PISCOFINS ? std::optional<std::int64_t>(valor) : opcional;
      break;
    case Destino::Fornecedor:
      k.fornecedor = opcional;
      // The new supplier's name and CGC replace the source's, so the review shows the destination
      // supplier.
      r.razao_social = e.razao_social;
      r.cgc = e.cgc;
      break;
    case Destino::Nenhum: break;
  }
  return r;
}

// ---- the insert ----

// The columns a copy writes: every column but the alteration stamp and the
// settings, which a new copy takes from the table's defaults.
std::vector<const RuleColumn*> Colunas(Tax tax) {
  std::vector<const RuleColumn*> out;
  for (const RuleColumn& c : RuleColumns(tax))
    if (c.role != Role::Alteration && c.role != Role::Setting)
      out.push_back(&c);
  return out;
}

}  // namespace

// The insert of one tax, prepared once per run and run once per copy.
class CopiaDeRegras::Insercao {
 public:
  // Builds the column list and the parameter list in the same order, each parameter being the
  // lowercased column name, for example :uf_origem. The current user is read once for the whole
  // run.
  explicit Insercao(Tax tax) : tax_(tax), colunas_(Colunas(tax)), usuario_(UsuarioAtual()) {
    std::string colunas, valores;
    for (const RuleColumn* c : colunas_) {
      const std::string nome = db::AsciiLower(c->name);
      colunas += (colunas.empty() ? "" : ", ") + nome;
      valores += (valores.empty() ? ":" : ", :") + nome;
    }
    q_.SetName("Q_InsereCopia");
    q_.SetDatabaseName("Data_Base");
    q_.SQL().SetText(std::string("insert into ") + Profile(tax).table + "\n(" + colunas +
                     ")\nvalues (" + valores + ")");
  }

  // Whether every key, period and value column of `existente` holds what
  // the copy of `fonte` with key `chave` would store.
  bool Igual(const db::Dataset& existente, const db::Dataset& fonte, const RuleKey& chave,
             const EscolhaCopia& e) {
    // Only key, start, end and value columns are compared. Each is bound into a scratch parameter
    // exactly as Executa would bind it. The id 0 and the empty time are passed only because
    // Vincula needs them; the Id and Creation columns that use them are skipped here.
    for (const RuleColumn* c : colunas_) {
      if (c->role != Role::Key && c->role != Role::Start && c->role != Role::End &&
          c->role != Role::Value)
        continue;
      db::Param p;
      Vincula(p, *c, fonte, chave, e, 0, db::DateTime());
      const db::Field* f = existente.FindField(c->name);
      // A stored dataset without the column counts as different.
      if (f == nullptr || !MesmoValor(f->Value(), p.value)) return false;
    }
    return true;
  }

  // Inserts the copy of `fonte` with key `chave`; returns the new id.
  double Executa(const db::Dataset& fonte, const RuleKey& chave, const EscolhaCopia& e) {
    // Each call takes one new sequence value before binding, even if ExecSQL then fails.
    const double id = ProximoSequencial(Profile(tax_).sequence);
    // The creation time comes from the server, not from the local clock.
    const db::DateTime agora = DataServidor();
    for (const RuleColumn* c : colunas_)
      Vincula(q_.ParamByName(db::AsciiLower(c->name)), *c, fonte, chave, e, id, agora);
    // No commit here; the insert joins the caller's transaction and savepoint.
    q_.ExecSQL();
    return id;
  }

 private:
  // Null equals null; numbers compare by value, texts trimmed.
  static bool MesmoValor(const db::Variant& a, const db::Variant& b) {
    // A null equals only another null.
    if (a.IsNull() || b.IsNull()) return a.IsNull() && b.IsNull();
    try {
      // A date on either side compares by the days value of both sides.
      if (a.date() != nullptr || b.date() != nullptr)
        return a.AsDateTime().days == b.AsDateTime().days;
      // Two non-texts, or a text and a number, compare as floats, so "5" equals 5.0. A conversion
      // that throws falls through to the text comparison.
      if (a.text() == nullptr && b.text() == nullptr) return a.AsFloat() == b.AsFloat();
      if (a.text() == nullptr || b.text() == nullptr) return a.AsFloat() == b.AsFloat();
    } catch (const std::exception&) {
      // compared as texts below
    }
    // Texts compare trimmed, so "SP " equals "SP".
    return db::Trim(a.AsString()) == db::Trim(b.AsString());
  }

  void Vincula(db::Param& p, const RuleColumn& coluna_regra, const db::Dataset& fonte,
               const RuleKey& chave, const EscolhaCopia& e, double id,
               const db::DateTime& agora) {
    const RuleColumn* c = &coluna_regra;
    {
      const char* nome = c->name;
      const std::string coluna(nome);
      switch (c->role) {
        // Igual passes 0 here, but it never compares the Id column.
        case Role::Id: p.SetFloat(id); break;
        case Role::Key:
          if (coluna == "SEQUENCIAL_CATEGORIA_ENTRADA") {
            // The category and the UFs come from the copy's key, so the destination's value is
            // written.
            p.SetInteger(chave.categoria);
          } else if (coluna == "UF_ORIGEM") {
            p.SetString(chave.uf_origem);
          } else if (coluna == "UF_DESTINO") {
            p.SetString(chave.uf_destino);
          } else if (coluna == "NATUREZA_ESTABELECIMENTO") {
            // Natureza and regime take the destination value only when they are the chosen
            // destination. Otherwise they take the source's stored field, 0 included, not the key
            // from ChaveDaCopia.
            Opcional(p, fonte, nome, e.destino == Destino::Natureza, e.valor);
          } else if (coluna == "ENQUADRAMENTO_ESTABELECIMENTO") {
            Opcional(p, fonte, nome, e.destino == Destino::Enquadramento, e.valor);
          } else if (coluna == "ID_CLASSIFICACAO_FISCAL") {
            // The NCM comes from the key; an absent NCM is written as null.
            Numero(p, chave.ncm);
          } else {
            // Any other key column is taken as the supplier.
            Numero(p, chave.fornecedor);
          }
          break;
        case Role::Start:
        case Role::End:
        case Role::Value: {
          const db::Field& f = fonte.FieldByName(nome);
          // Date fields keep their type, and a null date binds as a typed date null.
          if (f.DataType() == db::FieldType::DateTime) {
            if (f.IsNull()) p.SetNull(db::ParamType::DateTime);
            else p.SetDateTime(f.AsDateTime());
          } else if (c->zero_when_empty) {
            // These columns store 0 for an empty source value, never null.
            p.SetFloat(f.IsNull() ? 0.0 : f.AsFloat());
          } else if (f.IsNull()) {
            // A null is typed by as_text, so it matches the type a present value would bind with.
            p.SetNull(c->as_text ? db::ParamType::String : db::ParamType::Float);
          } else if (c->as_text) {
            p.SetString(f.AsString());
          } else {
            p.SetFloat(f.AsFloat());
          }
          break;
        }
        case Role::Creation:
          // Date creation columns take the server time; the others take the user read at
          // construction.
          if (c->type == db::FieldType::DateTime) p.SetDateTime(agora);
          else p.SetString(usuario_);
          break;
        case Role::Setting:
        // Colunas already leaves these roles out, so these cases only cover the switch.
        case Role::Alteration: break;
      }
    }
  }

  // A key number, empty when absent.
  static void Numero(db::Param& p, const std::optional<std::int64_t>& valor) {
    // Absent binds a typed float null; present binds the id as a double.
    if (!valor) p.SetNull(db::ParamType::Float);
    else p.SetFloat(static_cast<double>(*valor));
  }
  // The destination's value, else the source rule's own (empty stays empty).
  static void Opcional(db::Param& p, const db::Dataset& fonte, const char* campo, bool destino,
                       const std::string& chave) {
    const db::Field& f = fonte.FieldByName(campo);
    // The dialog's text is converted to an integer, so "3" becomes 3.
    if (destino) p.SetInteger(db::Variant(chave).AsInteger());
    else if (f.IsNull()) p.SetNull(db::ParamType::Integer);
    else p.SetInteger(f.AsInteger());
  }

  Tax tax_;
  std::vector<const RuleColumn*> colunas_;
  std::string usuario_;
  db::Query q_;
};


// The insert statement is prepared here, once for the run.
CopiaDeRegras::CopiaDeRegras(Tax tax, EscolhaCopia escolha)
    : tax_(tax), escolha_(std::move(escolha)), insercao_(std::make_unique<Insercao>(tax)) {}

CopiaDeRegras::~CopiaDeRegras() = default;

RegraNova CopiaDeRegras::Chave(const db::Dataset& fonte) const {
  return ChaveDaCopia(tax_, fonte, escolha_);
}

bool CopiaDeRegras::Bloqueada(db::Query& existente, const RegraNova& chave) const {
  AbreRegraExistente(existente, tax_, Busca::Copia, chave);
  // Busca::Copia reads up to two rows, which JaCopiada and MostraQuemBloqueia need.
  return !existente.IsEmpty();
}

bool CopiaDeRegras::JaCopiada(const db::Dataset& existente, const db::Dataset& fonte,
                              const RuleKey& chave) const {
  // Only a single blocking row can count as an earlier copy; with two, the other one still blocks.
  return existente.RecordCount() == 1 && insercao_->Igual(existente, fonte, chave, escolha_);
}

void CopiaDeRegras::MostraQuemBloqueia(db::Query& existente, const db::Dataset& fonte,
                                      const RuleKey& chave) const {
  // Only the first row is compared. If it is the earlier copy, Next moves to the second, which
  // blocks; otherwise the first row already shows the blocker.
  if (existente.RecordCount() > 1 && insercao_->Igual(existente, fonte, chave, escolha_))
    existente.Next();
}

double CopiaDeRegras::Insere(const db::Dataset& fonte, const RuleKey& chave) {
  return insercao_->Executa(fonte, chave, escolha_);
}

}  // namespace taxrules
