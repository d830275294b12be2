// The linguistic sort of a Brazilian-Portuguese session for ORDER BY on
// text: letters compare by their base letter first (accents and case do not
// decide: abacate, Ácido, Bebida; Pará, Paraíba, Paraná), then by accent,
// then lower case before upper case, then byte by byte so that distinct
// texts never compare equal. Digits, spaces and signs keep their code
// order. No allocation: two passes over the UTF-8 bytes at most.
#include "platform/db/sqlite/collation.h"

#include <sqlite3.h>

#include <cstring>

#include "platform/db/sqlite/text_fold.h"

namespace db::sqlite {
namespace {

struct Weight {
  char32_t base;    // first level: the letter without accent, lower case
  unsigned accent;  // second level: 0 for none
  unsigned upper;   // third level: 1 for upper case
};

// Latin-1 letters with accents, by code point from U+00C0, lower-cased:
// the base letter (0 when the character is not such a letter).
constexpr char kLatin1Base[] =
    "aaaaaaaceeeeiiii"  // C0-CF  (C6 Æ counts as a)
    "dnooooo\0ouuuuy\0s"  // D0-DF  (D7 × and DE Þ are no letters)
    "aaaaaaaceeeeiiii"  // E0-EF
    "dnooooo\0ouuuuy\0y";  // F0-FF

Weight WeightOf(char32_t c) {
  if (c < 0x80) {
    if (c >= 'A' && c <= 'Z') return {c + 32, 0, 1};
    return {c, 0, 0};
  }
  if (c >= 0xC0 && c <= 0xFF) {
    const char base = kLatin1Base[c - 0xC0];
    if (base != 0) {
      const char32_t lower = LowerCp(c);
      const unsigned accent = lower >= 0xE0 ? static_cast<unsigned>(lower - 0xE0) + 1 : 1;
      return {static_cast<char32_t>(base), accent, lower != c ? 1u : 0u};
    }
  }
  const char32_t lower = LowerCp(c);
  return {lower, 0, lower != c ? 1u : 0u};
}

int Compare(std::string_view a, std::string_view b) {
  // First level; the accent and case differences seen on the way are kept
  // so that no second pass is needed when the first level decides.
  std::size_t i = 0, j = 0;
  int accent = 0, upper = 0;
  while (i < a.size() && j < b.size()) {
    const unsigned char ca = static_cast<unsigned char>(a[i]);
    const unsigned char cb = static_cast<unsigned char>(b[j]);
    Weight wa, wb;
    if ((ca | cb) < 0x80) {
      wa = {ca >= 'A' && ca <= 'Z' ? ca + 32u : ca, 0, ca >= 'A' && ca <= 'Z'};
      wb = {cb >= 'A' && cb <= 'Z' ? cb + 32u : cb, 0, cb >= 'A' && cb <= 'Z'};
      ++i;
      ++j;
    } else {
      wa = WeightOf(Utf8Decode(a, i));
      wb = WeightOf(Utf8Decode(b, j));
    }
    if (wa.base != wb.base) return wa.base < wb.base ? -1 : 1;
    if (accent == 0 && wa.accent != wb.accent) accent = wa.accent < wb.accent ? -1 : 1;
    if (upper == 0 && wa.upper != wb.upper) upper = wa.upper < wb.upper ? -1 : 1;
  }
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  if (accent != 0) return accent;
  if (upper != 0) return upper;
  const int raw = std::memcmp(a.data(), b.data(), std::min(a.size(), b.size()));
  if (raw != 0) return raw < 0 ? -1 : 1;
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

int Collate(void*, int na, const void* pa, int nb, const void* pb) {
  return Compare(std::string_view(static_cast<const char*>(pa), static_cast<std::size_t>(na)),
                 std::string_view(static_cast<const char*>(pb), static_cast<std::size_t>(nb)));
}

}  // namespace

int CompareLinguistic(std::string_view a, std::string_view b) { return Compare(a, b); }

bool InstallLinguisticSort(sqlite3* db) {
  return sqlite3_create_collation_v2(db, kLinguisticSort, SQLITE_UTF8, nullptr, Collate, nullptr) ==
         SQLITE_OK;
}

}  // namespace db::sqlite
