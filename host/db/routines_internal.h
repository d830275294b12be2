#pragma once
// Shared pieces of the host routines' implementation.
#include <sqlite3.h>

#include <cstdint>
#include <string>

#include "host/db/host_state.h"

namespace hostdb {

// The state a routine was registered with.
ConnState& StateOf(sqlite3_context* ctx);

// Tax recomputation of one invoice (KOVRA_MAT.PKG_TRIBUTACAO_ENTRADA.
// GERA_TRIBUTACAO_ITEM); throws HostError with an Oracle-shaped text.
void GeraTributacaoItem(sqlite3* db, std::int64_t nota);

// Average cost of a material up to a date for a company; false when the
// company has no entry of it by then.
bool CustoMedio(sqlite3* db, std::int64_t material, const std::string& date,
                std::int64_t empresa, double& cost);

// Oracle-shaped error text turned into the user message; other texts
// unchanged.
std::string MensagemErro(const std::string& text);

// Rounds half away from zero to cents.
double Round2(double v);

}  // namespace hostdb
