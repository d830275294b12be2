#pragma once
// Coverage of the rule set by the posted items of a company and period, per
// tax: keys in use that no rule covers, keys two or more rules cover with
// the same specificity, items whose stored rule's validity no longer holds
// their entry day, and items whose stored rule is not the one that applies
// now. Counted, then listed; exported as CSV.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "taxrules/rule_explainer.h"

namespace taxrules {

enum class Cobertura {
  SemRegra,        // no rule applies to the key
  Ambigua,         // several rules apply with the same specificity
  ForaDaVigencia,  // the stored rule's validity excludes the entry day
  Divergente,      // the stored rule is not the one that applies now
};
inline constexpr Cobertura kCoberturas[] = {Cobertura::SemRegra, Cobertura::Ambigua,
                                            Cobertura::ForaDaVigencia, Cobertura::Divergente};
const char* NomeCobertura(Cobertura c);

struct LinhaCobertura {
  Tax tax = Tax::ICMS;
  Cobertura tipo = Cobertura::SemRegra;
  ChaveItem chave;  // for a key: the first item's day
  std::string codigo_ncm;  // of chave.ncm
  int itens = 1;    // items of the key (keys) or 1 (items)
  std::int64_t item = 0, nota = 0;  // items only (0 for keys)
  std::string documento;
  std::optional<std::int64_t> gravada;
  std::vector<std::int64_t> agora;  // the rules that apply now (winners)
};

struct RelatorioCobertura {
  int itens = 0;  // items read
  std::vector<LinhaCobertura> linhas;  // by tax, kind, then key or item
  int Conta(Tax tax, Cobertura tipo) const;
  // Items per category by state: [0] covered in every tax, else [1 + the
  // first of kCoberturas the item meets in some tax].
  std::map<std::int64_t, std::array<int, 5>> por_categoria;
};

struct FiltroCobertura {
  std::int64_t empresa = 0;
  db::DateTime de, ate;  // entry days, both included
};

// Reads the company's items of the period and judges each against the rules
// of now. `progresso(feitos, total)` is called now and then; returning false
// cancels (the report then holds what was done).
RelatorioCobertura CalculaCobertura(const FiltroCobertura& filtro,
                                    const std::function<bool(int, int)>& progresso = {});

// The report as CSV (";"-separated, a header line, one line per report line).
std::string CoberturaCsv(const RelatorioCobertura& relatorio);

// The reprocessing of the report's items whose stored rule is out of its
// validity or is not the rule of now: per item, the taxes whose line lists
// it (ICMS, IPI, PIS/COFINS). Which rule each takes is the host's choice
// when it is written, not the report's: rules may have changed since.
struct ReprocessoCobertura {
  std::map<std::int64_t, std::array<bool, 3>> itens;
};
ReprocessoCobertura ItensParaReprocessar(const RelatorioCobertura& relatorio);

}  // namespace taxrules
