/*
 * Formats numbers by a text mask and reads them strictly from text. FormatFloat splits the mask
 * into a Padrao, then rounds and lays out decimal digits held as characters. TextoParaReal and
 * EhNumero share the reader Le but differ on blank text: the first gives 0, the second says it is
 * no number.
 */
#include "Nucleo/Plataforma/Numeros.h"

#include <charconv>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <algorithm>

ErroConversao::ErroConversao(const QString &texto)
    : std::runtime_error(("'" + texto + "' não é um valor numérico válido").toStdString())
{
}

namespace {

struct Padrao
{
  std::string prefixo, sufixo;
  int minInteiros = 0;
  int minDecimais = 0;
  int maxDecimais = 0;
  char separador = 0;
};

bool Marcador(char c) { return c == '0' || c == '#'; }

// The mask runs from the first to the last of '0', '#' and '.'. For example "#,##0.00 kV" gives
// the suffix " kV", one compulsory integer digit, exactly two decimals and ',' as separator.
Padrao LePadrao(const char *texto)
{
  Padrao p;
  std::string s = texto ? texto : "";
  size_t ini = s.find_first_of("0#.");
  // Without markers the number is still printed, rounded to an integer, after the text: a null
  // mask turns 12.6 into "13".
  if (ini == std::string::npos) {
    p.prefixo = s;
    return p;
  }
  size_t fim = s.find_last_of("0#.");
  p.prefixo = s.substr(0, ini);
  p.sufixo = s.substr(fim + 1);
  std::string corpo = s.substr(ini, fim - ini + 1);
  size_t ponto = corpo.find('.');
  std::string inteira = corpo.substr(0, ponto);
  for (size_t i = 0; i < inteira.size(); ++i) {
    char c = inteira[i];
    if (c == '0')
      ++p.minInteiros;
    else if ((c == ',' || c == ' ') && i > 0 && Marcador(inteira[i - 1]))
      p.separador = c;
  }
  if (ponto != std::string::npos) {
    for (char c : corpo.substr(ponto + 1)) {
      if (c == '0') {
        ++p.minDecimais;
        ++p.maxDecimais;
      } else if (c == '#') {
        ++p.maxDecimais;
      }
    }
  }
  return p;
}

} // namespace

QString FormatFloat(const char *padrao, double valor)
{
  // NaN and infinities leave out the mask's prefix and suffix.
  if (std::isnan(valor))
    return "NAN";
  if (std::isinf(valor))
    return valor > 0 ? "INF" : "-INF";
  Padrao p = LePadrao(padrao);

  // 15 significant digits; the decimal mark sits after `pontos` of them.
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.14e", std::fabs(valor));
  std::string d;
  d += buf[0];
  d.append(buf + 2, 14);
  // 1234.5 prints with exponent +03, so pontos is 4; 0.05 has exponent -02, so pontos is -1.
  int pontos = std::atoi(std::strchr(buf, 'e') + 1) + 1;
  if (valor == 0)
    pontos = 1;

  // Number of digits kept. When it is negative the value is under a tenth of the last decimal
  // place and rounds to zero. At 0 the first digit alone decides: 0.05 with one decimal keeps no
  // digits, carries a '1' and becomes 0.1.
  int corte = pontos + p.maxDecimais;
  if (corte < 0) {
    d.clear();
  } else if (corte < static_cast<int>(d.size())) {
    bool sobe = d[corte] >= '5';
    d.resize(corte);
    int i = corte - 1;
    for (; sobe && i >= 0; --i) {
      if (d[i] == '9') {
        d[i] = '0';
      } else {
        ++d[i];
        sobe = false;
      }
    }
    // A carry past the first digit adds an integer place: 9.96 with one decimal goes from "99" to
    // "100" and prints 10.0.
    if (sobe) {
      d.insert(d.begin(), '1');
      ++pontos;
    }
  }
  auto digito = [&](int i) { return i >= 0 && i < static_cast<int>(d.size()) ? d[i] : '0'; };

  std::string inteira;
  for (int i = 0; i < pontos; ++i)
    inteira += digito(i);
  // Zero's own digit is dropped too, leaving minInteiros to decide on a leading 0: 0.5 gives ".50"
  // under "#.00" and "0.50" under "0.00".
  size_t nz = inteira.find_first_not_of('0');
  inteira = nz == std::string::npos ? "" : inteira.substr(nz);
  if (static_cast<int>(inteira.size()) < p.minInteiros)
    inteira.insert(0, p.minInteiros - inteira.size(), '0');
  std::string decimais;
  for (int i = 0; i < p.maxDecimais; ++i)
    decimais += digito(pontos + i);
  while (static_cast<int>(decimais.size()) > p.minDecimais && decimais.back() == '0')
    decimais.pop_back();

  // Tested after rounding, so -0.001 with two decimals shows no minus, and before the separators
  // go in, which would count as non-zero characters.
  bool nulo = (inteira + decimais).find_first_not_of('0') == std::string::npos;
  if (p.separador)
    for (int i = static_cast<int>(inteira.size()) - 3; i > 0; i -= 3)
      inteira.insert(i, 1, p.separador);
  std::string r = p.prefixo;
  if (valor < 0 && !nulo)
    r += '-';
  r += inteira;
  if (!decimais.empty())
    r += '.' + decimais;
  r += p.sufixo;
  return QString::fromStdString(r);
}

namespace {

bool Le(const QString &texto, double &valor)
{
  std::string s = texto.trimmed().toStdString();
  valor = 0;
  if (s.empty())
    return true;
  size_t i = 0;
  bool negativo = false;
  if (s[0] == '+' || s[0] == '-') {
    negativo = s[0] == '-';
    i = 1;
  }
  // Only the forms this reader promises: digits, one '.', an exponent.
  size_t digitos = 0, j = i;
  // from_chars alone would accept "inf" and "nan" and stop quietly at trailing text, so the whole
  // form is checked first.
  while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j])))
    ++j, ++digitos;
  if (j < s.size() && s[j] == '.')
    for (++j; j < s.size() && std::isdigit(static_cast<unsigned char>(s[j])); ++j)
      ++digitos;
  if (digitos == 0)
    return false;
  if (j < s.size() && (s[j] == 'e' || s[j] == 'E')) {
    size_t k = j + 1;
    if (k < s.size() && (s[k] == '+' || s[k] == '-'))
      ++k;
    size_t exp = k;
    while (k < s.size() && std::isdigit(static_cast<unsigned char>(s[k])))
      ++k;
    if (k == exp)
      return false;
    j = k;
  }
  if (j != s.size())
    return false;
  // from_chars takes no leading '+', so the sign is cut off here and applied at the end.
  std::string corpo = s.substr(i);
  if (corpo[0] == '.')
    corpo.insert(0, 1, '0');
  auto r = std::from_chars(corpo.data(), corpo.data() + corpo.size(), valor);
  // Both extremes give this same error, so the exponent's sign tells them apart: 1e-400 reads as
  // 0, 1e400 is refused.
  if (r.ec == std::errc::result_out_of_range) {
    // Too small for a double reads as 0; too large is no number.
    size_t e = corpo.find_first_of("eE");
    if (e == std::string::npos || corpo.find('-', e) == std::string::npos)
      return false;
    valor = 0;
  } else if (r.ec != std::errc() || !std::isfinite(valor)) {
    return false;
  }
  if (negativo)
    valor = -valor;
  return true;
}

} // namespace

double TextoParaReal(const QString &texto)
{
  double v;
  if (!Le(texto, v))
    throw ErroConversao(texto);
  return v;
}

bool EhNumero(const QString &texto)
{
  double v;
  return !texto.trimmed().isEmpty() && Le(texto, v);
}
