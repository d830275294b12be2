#pragma once
// The rewrite passes of one statement for PostgreSQL, in the order
// TranslateStatement runs them. Internal to the driver.
#include <string>
#include <vector>

#include "platform/db/oracle_sql/passes.h"
#include "platform/db/postgres/translator.h"

namespace db::postgres {

using namespace db::oracle_sql;  // NOLINT: the passes use the shared names unqualified

// names.cpp: dotted chains, sequences, routines, sysdate, user, MINUS,
// DATE literals. Records the sequences a statement names.
Tokens ResolveNames(const Tokens& raw, const RoutineSet& routines, std::vector<std::string>& sequences);
void DateLiterals(Tokens& t);
// functions.cpp: nvl, nvl2, decode, CAST types; marks aggregates.
void RewriteFunctions(Tokens& t);
// expressions.cpp: `||` with Oracle's NULL handling; integer literals in
// a division become numeric.
void RewriteConcat(Tokens& t);
void DivisionIsReal(Tokens& t);
// for_update.cpp: drops OF and WAIT n (kept apart in the step).
void ForUpdate(Tokens& t, Step& step);
// expressions.cpp: a derived table without a name gets one (PostgreSQL 15
// requires it).
void AliasSubqueries(Tokens& t);
// expressions.cpp: :name -> $n, names by position.
std::vector<std::string> NumberBinds(Tokens& t);

// translator.cpp: a whole plain statement (also a block step).
Step TranslateStatement(Tokens raw, const RoutineSet& routines);
// block.cpp
Translation TranslateBlock(Tokens toks, const RoutineSet& routines);
Translation TranslateSetRole(const Tokens& toks);

// The PostgreSQL name of a routine the set holds ("KOVRA.PKG_KOVRA.GET_EMPRESA"
// -> kovra."pkg_kovra.get_empresa"; "KOVRA.SET_NLS" -> kovra.set_nls).
std::string RoutineName(const std::string& upper_name);

}  // namespace db::postgres
