#pragma once
// The library's own Portuguese text for an error the database drivers raise
// in Oracle's words ("ORA-01843: not a valid month"). The host's translation
// covers its own list of codes; everything else a driver can raise is read
// here, so no Oracle text in English ever reaches the user.
#include <string>

// The Portuguese message for the first ORA-/PLS- code in `raw`, with the
// detail the code's text names (a column, a constraint) where it helps. A
// code no table knows gives a general message naming it. Without a code:
// `raw` unchanged.
std::string MensagemDoBanco(const std::string& raw);

// True when `text` still holds an ORA-nnnnn or PLS-nnnnn code.
bool TemCodigoDoBanco(const std::string& text);
