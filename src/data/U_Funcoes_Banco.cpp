#include "data/U_Funcoes_Banco.h"

#include <stdexcept>

#include "platform/db/errors.h"
#include "platform/db/query.h"
#include "platform/db/text.h"
#include "platform/ui/interaction.h"

namespace data {

void CheckIdentifier(const std::string& name, const char* what) {
  if (!db::IsPlainIdentifier(name))
    throw std::invalid_argument(std::string("Invalid ") + what + " name: '" + name + "'");
}

namespace {

void UseDataBase(db::Query& q) { q.SetDatabaseName("Data_Base"); }

}  // namespace
}  // namespace data

std::string NomeEmpresa(double codigo_empresa) {
  if (codigo_empresa <= 0) return "<Todas>";
  db::Query q;
  data::UseDataBase(q);
  q.SQL().Add("select RAZAO_SOCIAL NOME from KOVRA_FIS.EMPRESA WHERE Codigo_Empresa=:empresa");
  q.ParamByName("empresa").SetFloat(codigo_empresa);
  q.Open();
  return q.IsEmpty() ? std::string() : db::AsciiUpper(q.FieldByName("NOME").AsString());
}

std::string UsuarioAtual() {
  db::Query q;
  data::UseDataBase(q);
  q.SQL().Add("select user \"USER\" from dual");
  q.Open();
  return q.FieldByName("USER").AsString();
}

db::Variant BuscaValorCampo(const std::string& tabela, const std::string& coluna,
                            const std::string& chave, const std::string& condicao,
                            const db::Variant& valor) {
  data::CheckIdentifier(tabela, "table");
  data::CheckIdentifier(coluna, "column");
  data::CheckIdentifier(chave, "key column");
  db::Query q;
  data::UseDataBase(q);
  q.SQL().Add("SELECT " + coluna + " FROM " + tabela + " WHERE " + chave + " = :1");
  // Callers pass conditions fixed in the program, never user input.
  if (!condicao.empty()) q.SQL().Add("AND (" + condicao + ")");
  // The key keeps its own type: a date compared as display text
  // ("dd/mm/yyyy hh:mm") would never equal a stored date. A null key
  // matches nothing.
  q.ParamByName("1").SetValue(valor);
  q.Open();
  if (q.IsEmpty()) return db::Variant();
  return q.Fields(0).Value();
}

db::Variant EmpresaAtual() {
  db::Query q;
  data::UseDataBase(q);
  q.SQL().Add("select KOVRA.PKG_KOVRA.Get_Empresa EMPRESA from dual");
  q.Open();
  return db::Variant(static_cast<std::int64_t>(
      static_cast<std::int32_t>(q.FieldByName("EMPRESA").AsInteger())));
}

double ProximoSequencial(const std::string& sequencia) {
  std::string name = sequencia;
  const auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
  while (!name.empty() && blank(name.front())) name.erase(name.begin());
  while (!name.empty() && blank(name.back())) name.pop_back();
  try {
    data::CheckIdentifier(name, "sequence");
    db::Query q;
    data::UseDataBase(q);
    q.SQL().Add("SELECT " + name + ".NEXTVAL SEQUENCIAL FROM DUAL");
    q.Open();
    return q.FieldByName("SEQUENCIAL").AsFloat();
  } catch (const db::DatabaseError& e) {
    // A database busy with another program's write is no missing sequence:
    // the user must be told to retry, not that the sequence is gone.
    if (e.code() == "ORA-00054") throw;
    throw db::DatabaseError("Sequence " + name + " não existe!");
  } catch (const std::exception&) {
    throw db::DatabaseError("Sequence " + name + " não existe!");
  }
}

db::DateTime DataServidor() {
  db::Query q;
  data::UseDataBase(q);
  q.SQL().Add("SELECT SYSDATE \"Data\" FROM DUAL");
  q.Open();
  const db::DateTime value = q.FieldByName("Data").AsDateTime();
  q.Close();
  return value;
}

bool RegistroAlterado(const db::Dataset* query) {
  if (!query || !query->Active()) return false;
  // A record being inserted into an empty query is still a record to lose.
  if (query->IsEmpty() && query->State() != db::DatasetState::Insert) return false;
  for (int i = 0; i < query->FieldCount(); ++i) {
    const db::Field& f = query->Fields(i);
    if (f.IsBlob()) {
      if (f.Modified()) return true;
      continue;
    }
    switch (query->State()) {
      case db::DatasetState::Edit:
        if (f.Value().AsString() != f.OldValue().AsString()) return true;
        break;
      case db::DatasetState::Insert:
        if (!f.IsNull()) return true;
        break;
      default:
        break;
    }
  }
  return false;
}

std::string PastaTemporaria() { return ui::TempFolder().toStdString(); }
