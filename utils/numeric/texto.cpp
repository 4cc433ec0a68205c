/*
 * Reads numbers and text from fixed-column lines and cleans strings: trimming, ASCII upper case,
 * substitution and conversion to UTF-8. The field readers share one path: campo cuts a view of the
 * line, then lenumero or lereal converts its leading number, with paraint clamping integers to
 * int. Text that does not start with a number gives 0 rather than an error. Routines taking a char
 * * edit the caller's buffer and pass null through. No state is kept between calls.
 */
#include "utils/numeric/texto.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>

const char *const TRIMPADRAO = "\t\n\v\f\r ";

// Looks for the first character of padrao only and answers its 1-based position, 0 meaning absent
// or a null argument: 'c' in "abc" gives 3.
int strachar(const char *texto, const char *padrao)
{
  if (!texto || !padrao || !*padrao)
    return 0;
  const char *p = std::strchr(texto, *padrao);
  return p ? (int)(p - texto) + 1 : 0;
}

char *strltrim(char *texto, const char *conj)
{
  if (!texto)
    return texto;
  if (!conj)
    conj = TRIMPADRAO;
  size_t k = std::strspn(texto, conj);
  // The ranges overlap, hence memmove; the extra byte carries the terminator along.
  if (k)
    std::memmove(texto, texto + k, std::strlen(texto + k) + 1);
  return texto;
}

char *strrtrim(char *texto, const char *conj)
{
  if (!texto)
    return texto;
  if (!conj)
    conj = TRIMPADRAO;
  size_t n = std::strlen(texto);
  while (n > 0 && std::strchr(conj, texto[n - 1]))
    texto[--n] = 0;
  return texto;
}

// The right end goes first, so the left trim has fewer bytes to move.
char *strtrim(char *texto, const char *conj) { return strltrim(strrtrim(texto, conj), conj); }

std::string &strtrim(std::string &texto, const char *conj)
{
  if (!conj)
    conj = TRIMPADRAO;
  size_t fim = texto.find_last_not_of(conj);
  // Nothing but characters of conj (or an empty text): the erasures below need a character to
  // keep.
  if (fim == std::string::npos) {
    texto.clear();
    return texto;
  }
  texto.erase(fim + 1);
  texto.erase(0, texto.find_first_not_of(conj));
  return texto;
}

std::string trimcopia(std::string_view texto, const char *conj)
{
  std::string s(texto);
  return strtrim(s, conj);
}

// Plain ASCII, whatever the locale: accented letters and UTF-8 bytes pass unchanged.
static inline char maiuscula(char c) { return (c >= 'a' && c <= 'z') ? (char)(c - 'a' + 'A') : c; }

char *strupper(char *texto)
{
  if (texto)
    for (char *p = texto; *p; ++p)
      *p = maiuscula(*p);
  return texto;
}

std::string &strupper(std::string &texto)
{
  for (char &c : texto)
    c = maiuscula(c);
  return texto;
}

// The field of width larg at column col: empty when the line is shorter than col.
static std::string_view campo(std::string_view linha, int col, int larg)
{
  size_t fimlinha = linha.find('\n');
  if (fimlinha == std::string_view::npos)
    fimlinha = linha.size();
  // A '\r' closing the line is dropped too, so CRLF text and text already cut at '\n' give the
  // same fields.
  if (fimlinha > 0 && linha[fimlinha - 1] == '\r')
    --fimlinha;
  linha = linha.substr(0, fimlinha);
  if (col < 1 || larg <= 0 || linha.size() < (size_t)col)
    return {};
  // col counts from 1 and substr clips the width at the line's end: column 4, width 5 of "ABCDE"
  // gives "DE".
  return linha.substr((size_t)col - 1, (size_t)larg);
}

static inline bool branco(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Skips blanks, takes one optional sign and stops at the first non-digit: " -12x" gives -12, and a
// text without digits gives 0.
long long lenumero(std::string_view t)
{
  size_t i = 0;
  while (i < t.size() && branco(t[i]))
    ++i;
  bool neg = false;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
    neg = t[i] == '-';
    ++i;
  }
  long long v = 0;
  for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i) {
    // Tested before multiplying, so that v * 10 + 9 still fits. Longer numbers saturate at
    // LLONG_MAX, whose negation is also representable.
    if (v > (LLONG_MAX - 9) / 10) {
      v = LLONG_MAX;
      while (i < t.size() && t[i] >= '0' && t[i] <= '9')
        ++i;
      break;
    }
    v = v * 10 + (t[i] - '0');
  }
  return neg ? -v : v;
}

double lereal(std::string_view t)
{
  size_t i = 0;
  while (i < t.size() && branco(t[i]))
    ++i;
  bool neg = false;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
    neg = t[i] == '-';
    ++i;
  }
  // from_chars takes no sign of its own here; a second sign is not a number
  if (i < t.size() && (t[i] == '+' || t[i] == '-'))
    return 0.0;
  double v = 0.0;
  // Converts the longest numeric prefix and ignores what follows, so "1.5kV" gives 1.5. The
  // decimal separator is a point in any locale.
  auto r = std::from_chars(t.data() + i, t.data() + t.size(), v, std::chars_format::general);
  if (r.ec == std::errc::invalid_argument)
    return 0.0;
  if (r.ec == std::errc::result_out_of_range) {
    // from_chars leaves v untouched: saturate like strtod
    std::string s(t.substr(i, (size_t)(r.ptr - t.data()) - i));
    // r.ptr marks the end of the matched number. The copy supplies the terminator strtod needs,
    // which a string_view does not promise.
    v = std::strtod(s.c_str(), nullptr);
  }
  return neg ? -v : v;
}

// Clamps instead of letting the cast wrap: 3000000000 becomes INT_MAX.
static int paraint(long long v)
{
  if (v > INT_MAX)
    return INT_MAX;
  if (v < INT_MIN)
    return INT_MIN;
  return (int)v;
}

int lecampoint(std::string_view linha, int col, int larg) { return paraint(lenumero(campo(linha, col, larg))); }
void lecampoint(std::string_view linha, int &var, int col, int larg) { var = lecampoint(linha, col, larg); }
int lecampoint2(std::string_view linha, int col, int larg) { return lecampoint(linha, col, larg); }
void lecampoint2(std::string_view linha, int &var, int col, int larg) { var = lecampoint(linha, col, larg); }

double lecamporeal(std::string_view linha, int col, int larg, int decimais)
{
  std::string_view c = campo(linha, col, larg);
  double v = lereal(c);
  // Without a written point the last decimais digits are the fraction: "12345" with decimais 2
  // gives 123.45, while "123.4" is kept as read.
  if (c.find('.') == std::string_view::npos)
    v *= std::pow(10.0, -decimais);
  return v;
}

void lecamporeal(std::string_view linha, double &var, int col, int larg, int decimais)
{
  var = lecamporeal(linha, col, larg, decimais);
}

// modo 1 drops every space, inner ones included, but no tabs; modo 2 trims both ends; other values
// return the field as it stands.
std::string lecampo(std::string_view linha, int col, int larg, int modo)
{
  std::string_view c = campo(linha, col, larg);
  std::string s;
  s.reserve(c.size());
  for (char ch : c)
    if (!(modo == 1 && ch == ' '))
      s += ch;
  if (modo == 2)
    strtrim(s);
  return s;
}

void lecampo(std::string_view linha, std::string &buf, int col, int larg, int modo)
{
  buf = lecampo(linha, col, larg, modo);
}

std::string strsubst(const char *texto, const char *padrao, const char *subst)
{
  if (!texto)
    return std::string();
  if (!padrao || !*padrao)
    return std::string(texto);
  if (!subst)
    subst = "";
  size_t lp = std::strlen(padrao);
  std::string r;
  const char *p = texto;
  while (const char *q = std::strstr(p, padrao)) {
    r.append(p, q);
    r += subst;
    // Resuming after the match keeps the inserted text from being searched again, so subst may
    // contain padrao. Matches do not overlap: "aaa" with "aa" replaced by "b" gives "ba".
    p = q + lp;
  }
  r += p;
  return r;
}

static bool utf8valido(std::string_view t)
{
  size_t i = 0, n = t.size();
  while (i < n) {
    unsigned char c = (unsigned char)t[i];
    // Number of continuation bytes the lead byte calls for; C0, C1 and anything above F4 cannot
    // start a sequence.
    int k;
    if (c < 0x80) {
      ++i;
      continue;
    } else if (c >= 0xC2 && c <= 0xDF)
      k = 1;
    else if (c >= 0xE0 && c <= 0xEF)
      k = 2;
    else if (c >= 0xF0 && c <= 0xF4)
      k = 3;
    else
      return false;
    // A sequence cut short by the end of the text is invalid; this also guards the reads of t[i +
    // 1] onwards.
    if (i + k >= n)
      return false;
    unsigned char c1 = (unsigned char)t[i + 1];
    // The second byte rules out overlong forms (E0, F0), surrogates (ED) and code points above
    // 10FFFF (F4).
    if ((c == 0xE0 && c1 < 0xA0) || (c == 0xED && c1 > 0x9F) || (c == 0xF0 && c1 < 0x90) ||
        (c == 0xF4 && c1 > 0x8F))
      return false;
    for (int j = 1; j <= k; ++j)
      if (((unsigned char)t[i + j] & 0xC0) != 0x80)
        return false;
    i += k + 1;
  }
  return true;
}

char32_t cp1252(unsigned char b)
{
  // Code points of 0x80..0x9F; undefined bytes map to themselves.
  static const char16_t faixa80[32] = {
      0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
      0x2039, 0x0152, 0x8D,   0x017D, 0x8F,   0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
      0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};
  return b >= 0x80 && b < 0xA0 ? faixa80[b - 0x80] : b;
}

std::string paraUtf8(std::string_view t)
{
  // Valid UTF-8, pure ASCII included, returns unchanged. A single bad sequence makes the whole
  // text be taken as Windows-1252, byte by byte.
  if (utf8valido(t))
    return std::string(t);
  std::string r;
  r.reserve(t.size() + t.size() / 4);
  for (char ch : t) {
    unsigned c = (unsigned char)ch;
    if (c < 0x80) {
      r += ch;
      continue;
    }
    unsigned cp = cp1252((unsigned char)c);
    // Two bytes hold 11 bits: E9 becomes C3 A9. The table's larger code points take three: 80 maps
    // to 20AC and becomes E2 82 AC.
    if (cp < 0x800) {
      r += (char)(0xC0 | (cp >> 6));
      r += (char)(0x80 | (cp & 0x3F));
    } else {
      r += (char)(0xE0 | (cp >> 12));
      r += (char)(0x80 | ((cp >> 6) & 0x3F));
      r += (char)(0x80 | (cp & 0x3F));
    }
  }
  return r;
}

// Tabs and line ends count as control characters too. The unsigned cast keeps bytes from 0x80 up
// out of the test, so UTF-8 text survives.
int trocacontrole(std::string &texto)
{
  int n = 0;
  for (char &c : texto)
    if ((unsigned char)c < 0x20 || c == 0x7F) {
      c = '_';
      ++n;
    }
  return n;
}

void semfimlinha(std::string &linha)
{
  // Removes the whole trailing run in any mix, so "a\r\n\n" becomes "a"; line ends inside the text
  // stay.
  while (!linha.empty() && (linha.back() == '\r' || linha.back() == '\n'))
    linha.pop_back();
}
