#include "see/models/solver.h"

#include "see/models/blcs.h"
#include "see/models/edicoes.h"
#include "see/models/models.h"
#include "see/models/servmdl.h"
#include "see/state/state.h"
#include "utils/global.h"
#include "utils/numeric/excecao.h"
#include "utils/verifica.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <type_traits>
#include <unordered_map>

namespace
{

enum { OP_NUM, OP_SIM, OP_NEG, OP_ADD, OP_SUB, OP_MUL, OP_DIV, OP_FN };
// A binary operator whose right operand is a number (..N) or a symbol (..S), taken in place of
// being pushed and popped: the same operation on the same values, one dispatch fewer.
enum { OP_ADDN = OP_FN + 1, OP_SUBN, OP_MULN, OP_DIVN, OP_ADDS, OP_SUBS, OP_MULS, OP_DIVS };
// Both operands numbers or symbols: pushes "a op b" (..NN, ..NS, ..SN, ..SS for the kinds of a
// and b), in the order add, subtract, multiply, divide within each pair of kinds.
enum { OP_PAR = OP_DIVS + 1, OP_PARFIM = OP_PAR + 16 };

// The function table, in the order names are tried.
enum {
  F_SQRT,
  F_SQR,
  F_LOG,
  F_LOG10,
  F_EXP,
  F_ABS,
  F_SIN,
  F_COS,
  F_TAN,
  F_SINH,
  F_COSH,
  F_TANH,
  F_ASIN,
  F_ACOS,
  F_ATAN,
  F_CEIL,
  F_FLOOR,
  F_POW,
  F_FMOD,
  F_HYPOT,
  F_SIGN,
  F_MIN,
  F_MAX,
  F_AND,
  F_OR,
  F_EQ,
  F_NE,
  F_GT,
  F_GE,
  F_LT,
  F_LE,
  F_ATAN2,
  F_IF,
  F_N
};

struct FUNCAO {
  const char *nome;
  int nargs;
};

const FUNCAO funcoes[F_N] = {
    {"sqrt", 1}, {"sqr", 1},  {"log", 1},   {"log10", 1}, {"exp", 1},  {"abs", 1},   {"sin", 1},
    {"cos", 1},  {"tan", 1},  {"sinh", 1},  {"cosh", 1},  {"tanh", 1}, {"asin", 1},  {"acos", 1},
    {"atan", 1}, {"ceil", 1}, {"floor", 1}, {"pow", 2},   {"fmod", 2}, {"hypot", 2}, {"sign", 2},
    {"min", 2},  {"max", 2},  {"and", 2},   {"or", 2},    {"eq", 2},   {"ne", 2},    {"gt", 2},
    {"ge", 2},   {"lt", 2},   {"le", 2},    {"atan2", 2}, {"if", 3},
};

int achafuncao(const std::string &nome)
{
  for (int i = 0; i < F_N; ++i)
    if (nome == funcoes[i].nome)
      return i;
  return -1;
}

// The derivatives' absolute step and its four points' moves, and the five-point central
// difference of the values there.
constexpr double HDERIV = 0.00074;
constexpr double PASSOSDERIV[4] = {2 * HDERIV, HDERIV, -HDERIV, -2 * HDERIV};
inline double cincopontos(const double *f)
{
  return (-f[0] + 8.0 * f[1] - 8.0 * f[2] + f[3]) / (12.0 * HDERIV);
}

// Whether n doubles hold the same bits (memcmp's answer, without a call for a text's few symbols).
inline bool mesmosbits(const double *a, const double *b, size_t n)
{
  std::uint64_t dif = 0;
  for (size_t k = 0; k < n; ++k) {
    std::uint64_t x, y;
    std::memcpy(&x, a + k, sizeof x);
    std::memcpy(&y, b + k, sizeof y);
    dif |= x ^ y;
  }
  return dif == 0;
}

// The table's functions but sin and cos, each as its expression of a (a[0], a[1], a[2] the
// arguments): calcula's cases, and the compiled forms' passes that take a function inline.
#define VZ_FUNCOES(X)                                                                                  \
  X(F_SQRT, std::sqrt(a[0]))                                                                           \
  X(F_SQR, a[0] * a[0])                                                                                \
  X(F_LOG, std::log(a[0]))                                                                             \
  X(F_LOG10, std::log10(a[0]))                                                                         \
  X(F_EXP, std::exp(a[0]))                                                                             \
  X(F_ABS, std::fabs(a[0]))                                                                            \
  X(F_TAN, std::tan(a[0]))                                                                             \
  X(F_SINH, std::sinh(a[0]))                                                                           \
  X(F_COSH, std::cosh(a[0]))                                                                           \
  X(F_TANH, std::tanh(a[0]))                                                                           \
  X(F_ASIN, std::asin(a[0]))                                                                           \
  X(F_ACOS, std::acos(a[0]))                                                                           \
  X(F_ATAN, std::atan(a[0]))                                                                           \
  X(F_CEIL, std::ceil(a[0]))                                                                           \
  X(F_FLOOR, std::floor(a[0]))                                                                         \
  X(F_POW, std::pow(a[0], a[1]))                                                                       \
  X(F_FMOD, std::fmod(a[0], a[1]))                                                                     \
  X(F_HYPOT, std::hypot(a[0], a[1]))                                                                   \
  X(F_SIGN, a[1] >= 0.0 ? std::fabs(a[0]) : -std::fabs(a[0]))                                          \
  X(F_MIN, a[0] < a[1] ? a[0] : a[1])                                                                  \
  X(F_MAX, a[0] > a[1] ? a[0] : a[1])                                                                  \
  X(F_AND, (a[0] != 0.0 && a[1] != 0.0) ? 1.0 : 0.0)                                                   \
  X(F_OR, (a[0] != 0.0 || a[1] != 0.0) ? 1.0 : 0.0)                                                    \
  X(F_EQ, a[0] == a[1] ? 1.0 : 0.0)                                                                    \
  X(F_NE, a[0] != a[1] ? 1.0 : 0.0)                                                                    \
  X(F_GT, a[0] > a[1] ? 1.0 : 0.0)                                                                     \
  X(F_GE, a[0] >= a[1] ? 1.0 : 0.0)                                                                    \
  X(F_LT, a[0] < a[1] ? 1.0 : 0.0)                                                                     \
  X(F_LE, a[0] <= a[1] ? 1.0 : 0.0)                                                                    \
  X(F_ATAN2, (a[0] == 0.0 && a[1] == 0.0) ? 0.0 : std::atan2(a[0], a[1]))                              \
  X(F_IF, std::fabs(a[0]) > 0.0001 ? a[1] : a[2])

double calcula(int f, const double *a)
{
  switch (f) {
  case F_SIN:
    return std::sin(a[0]);
  case F_COS:
    return std::cos(a[0]);
#define VZ_CASO(F, e)                                                                                  \
  case F:                                                                                              \
    return e;
    VZ_FUNCOES(VZ_CASO)
#undef VZ_CASO
  }
  VERIFICA(false);
  return 0.0;
}

// Function f of the table at a. sin and cos come from a small table per thread, by the argument's
// bits, when they were taken there lately: a machine's Park transforms read one rotor angle in
// several blocks and their derivatives at the same four points. A function of the bits alone
// gives the same value.
struct VISTO {
  std::uint64_t x;
  int f; // the function plus one; 0 empty
  double r;
};
thread_local VISTO vistos[128] = {};

// sin (F_SIN) or cos (F_COS) of a through the table.
[[gnu::always_inline]] inline double senocosseno(int f, double a)
{
  std::uint64_t x;
  std::memcpy(&x, &a, sizeof x);
  VISTO &e = vistos[((x + (std::uint64_t)f) * 0x9E3779B97F4A7C15ull) >> 57];
  if (e.f == f + 1 && e.x == x)
    return e.r;
  const double r = f == F_SIN ? std::sin(a) : std::cos(a);
  e = VISTO{x, f + 1, r};
  return r;
}

double aplica(int f, const double *a)
{
  if (f != F_SIN && f != F_COS)
    return calcula(f, a);
  return senocosseno(f, a[0]);
}

// aplica with the function's case chosen in place: the functions of a few operations without a
// call, the others' library call made directly.
[[gnu::always_inline]] inline double aplicaem(int f, const double *a)
{
  switch (f) {
  case F_SIN:
    return senocosseno(F_SIN, a[0]);
  case F_COS:
    return senocosseno(F_COS, a[0]);
#define VZ_CASO(F, e)                                                                                  \
  case F:                                                                                              \
    return e;
    VZ_FUNCOES(VZ_CASO)
#undef VZ_CASO
  default:
    return calcula(f, a);
  }
}

// Device quantities: code = 2 * quantity + part (0 real, 1 imaginary).
enum {
  Q_VPOS,
  Q_IPOS,
  Q_STOT,
  Q_VA,
  Q_VB,
  Q_VC,
  Q_IA,
  Q_IB,
  Q_IC,
  Q_VNEG,
  Q_VZER,
  Q_INEG,
  Q_IZER,
  Q_SA,
  Q_SB,
  Q_SC
};

// Code of a quantity name (without brackets and terminal); -1 when it names none. The series
// device has no "Ptot"/"Qtot".
int grandeza(const std::string &n, bool serie)
{
  static const struct {
    const char *nome;
    int q;
  } fasores[] = {{"V", Q_VPOS},  {"I", Q_IPOS},  {"Va", Q_VA},   {"Vb", Q_VB},   {"Vc", Q_VC},
                 {"Ia", Q_IA},   {"Ib", Q_IB},   {"Ic", Q_IC},   {"Vp", Q_VPOS}, {"Vn", Q_VNEG},
                 {"Vz", Q_VZER}, {"Ip", Q_IPOS}, {"In", Q_INEG}, {"Iz", Q_IZER}};
  static const struct {
    const char *nome;
    int q, parte;
  } potencias[] = {{"P", Q_STOT, 0},    {"Q", Q_STOT, 1},   {"Pa", Q_SA, 0}, {"Qa", Q_SA, 1},
                   {"Pb", Q_SB, 0},     {"Qb", Q_SB, 1},    {"Pc", Q_SC, 0}, {"Qc", Q_SC, 1},
                   {"Ptot", Q_STOT, 0}, {"Qtot", Q_STOT, 1}};
  for (const auto &p : potencias)
    if (n == p.nome)
      return (serie && n.size() == 4) ? -1 : 2 * p.q + p.parte;
  if (n.size() < 3)
    return -1;
  std::string suf = n.substr(n.size() - 2), base = n.substr(0, n.size() - 2);
  int parte = suf == "re" ? 0 : (suf == "im" ? 1 : -1);
  if (parte < 0)
    return -1;
  for (const auto &f : fasores)
    if (base == f.nome)
      return 2 * f.q + parte;
  return -1;
}

complex lesht(const STATEsht *s, int q)
{
  const int u = 1000;
  switch (q) {
  case Q_VPOS:
    return s->tensaopos(u);
  case Q_IPOS:
    return s->correntepos(u);
  case Q_STOT:
    return s->potenciatotal(u);
  case Q_VA:
    return s->tensaoA(u);
  case Q_VB:
    return s->tensaoB(u);
  case Q_VC:
    return s->tensaoC(u);
  case Q_IA:
    return s->correnteA(u);
  case Q_IB:
    return s->correnteB(u);
  case Q_IC:
    return s->correnteC(u);
  case Q_VNEG:
    return s->tensaoneg(u);
  case Q_VZER:
    return s->tensaozer(u);
  case Q_INEG:
    return s->correnteneg(u);
  case Q_IZER:
    return s->correntezer(u);
  case Q_SA:
    return s->potenciaA(u);
  case Q_SB:
    return s->potenciaB(u);
  case Q_SC:
    return s->potenciaC(u);
  }
  VERIFICA(false);
  return 0.0;
}

complex leser(const STATEser *s, int q, int t)
{
  const int u = 1000;
  switch (q) {
  case Q_VPOS:
    return s->tensaopos(t, u);
  case Q_IPOS:
    return s->correntepos(t, u);
  case Q_STOT:
    return s->potenciatotal(t, u);
  case Q_VA:
    return s->tensaoA(t, u);
  case Q_VB:
    return s->tensaoB(t, u);
  case Q_VC:
    return s->tensaoC(t, u);
  case Q_IA:
    return s->correnteA(t, u);
  case Q_IB:
    return s->correnteB(t, u);
  case Q_IC:
    return s->correnteC(t, u);
  case Q_VNEG:
    return s->tensaoneg(t, u);
  case Q_VZER:
    return s->tensaozer(t, u);
  case Q_INEG:
    return s->correnteneg(t, u);
  case Q_IZER:
    return s->correntezer(t, u);
  case Q_SA:
    return s->potenciaA(t, u);
  case Q_SB:
    return s->potenciaB(t, u);
  case Q_SC:
    return s->potenciaC(t, u);
  }
  VERIFICA(false);
  return 0.0;
}

inline bool espaco(char c)
{
  return c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

inline bool digito(char c)
{
  return c >= '0' && c <= '9';
}

// Characters that end a name.
inline bool separa(char c)
{
  return c == '\0' || std::strchr("+-*/(),", c) != nullptr || espaco(c);
}

// Small buffers on the stack for the common sizes, on the heap beyond them; left uninitialised,
// as every use writes before it reads.
template <class T, int N> class Buffer
{
public:
  explicit Buffer(int n)
  {
    if (n > N) {
      ext_.resize((size_t)n);
      p_ = ext_.data();
    }
  }
  T *get() { return p_; }
  T &operator[](int i) { return p_[i]; }

private:
  T loc_[N];
  std::vector<T> ext_;
  T *p_ = loc_;
};

} // namespace

// ---------------------------------------------------------------------------------------------
// Compilation: recursive descent emitting postfix code.

class Compilador
{
public:
  Compilador(EXPRESSAO &e) : e_(e), t_(e.texto_) {}

  bool compila(int *codigo, std::string *trecho)
  {
    try {
      brancos();
      if (p_ >= t_.size()) {
        numero(0.0);
      } else {
        expressao(0);
        brancos();
        if (p_ < t_.size())
          falha(2, p_);
      }
    } catch (const Falha &f) {
      *codigo = f.codigo;
      *trecho = f.trecho;
      return false;
    }
    return true;
  }

private:
  struct Falha {
    int codigo;
    std::string trecho;
  };

  [[noreturn]] void falha(int codigo, size_t pos)
  {
    // The text from the fault on; at the end of the text, its last character.
    if (pos >= t_.size())
      pos = t_.empty() ? 0 : t_.size() - 1;
    throw Falha{codigo, t_.substr(pos)};
  }
  [[noreturn]] void falha(int codigo, const std::string &trecho) { throw Falha{codigo, trecho}; }

  void brancos()
  {
    while (p_ < t_.size() && espaco(t_[p_]))
      ++p_;
  }
  char atual()
  {
    brancos();
    return p_ < t_.size() ? t_[p_] : '\0';
  }

  void emite(int op, int arg, int delta)
  {
    e_.cod_.push_back({(std::uint8_t)op, (std::int32_t)arg, 0, 0});
    pilha_ += delta;
    if (pilha_ > e_.maxpilha_)
      e_.maxpilha_ = pilha_;
  }
  void numero(double v)
  {
    e_.nums_.push_back(v);
    emite(OP_NUM, (int)e_.nums_.size() - 1, 1);
  }
  void simbolo(const std::string &nome)
  {
    for (size_t i = 0; i < e_.simb_.size(); ++i)
      if (e_.simb_[i].nome == nome) {
        emite(OP_SIM, (int)i, 1);
        return;
      }
    EXPRESSAO::SIMBOLO s;
    s.nome = nome;
    s.tipo = EXPRESSAO::S_NOME;
    if (nome == "{pi}")
      s.tipo = EXPRESSAO::S_PI;
    else if (nome == "{MVAbase}")
      s.tipo = EXPRESSAO::S_MVA;
    else if (nome == "{Hzbase}")
      s.tipo = EXPRESSAO::S_HZ;
    else if (nome[0] == '%')
      s.tipo = EXPRESSAO::S_VAR;
    else if (nome[0] == '[') {
      s.tipo = EXPRESSAO::S_COLCH;
      std::string dentro = nome.substr(1, nome.size() - 2);
      s.qsht = grandeza(dentro, false);
      char ult = dentro.empty() ? '\0' : dentro.back();
      if (ult == '1' || ult == '2') {
        s.qser = grandeza(dentro.substr(0, dentro.size() - 1), true);
        s.term = ult - '0';
      }
      size_t a = 0, b = dentro.size();
      while (a < b && (espaco(dentro[a]) || dentro[a] == ' '))
        ++a;
      while (b > a && (espaco(dentro[b - 1]) || dentro[b - 1] == ' '))
        --b;
      s.porta = dentro.substr(a, b - a);
    }
    e_.simb_.push_back(std::move(s));
    emite(OP_SIM, (int)e_.simb_.size() - 1, 1);
  }

  void aninha(int nivel)
  {
    if (nivel > LIMANINHA)
      throw Falha{4, t_};
  }

  void expressao(int nivel)
  {
    aninha(nivel);
    termo(nivel);
    for (;;) {
      char c = atual();
      if (c != '+' && c != '-')
        return;
      ++p_;
      termo(nivel);
      emite(c == '+' ? OP_ADD : OP_SUB, 0, -1);
    }
  }

  void termo(int nivel)
  {
    unario(nivel);
    for (;;) {
      char c = atual();
      if (c != '*' && c != '/')
        return;
      ++p_;
      size_t ini = p_;
      unario(nivel);
      if (c == '*') {
        emite(OP_MUL, 0, -1);
      } else {
        e_.divisores_.push_back(t_.substr(ini, p_ - ini));
        emite(OP_DIV, (int)e_.divisores_.size() - 1, -1);
      }
    }
  }

  void unario(int nivel)
  {
    char c = atual();
    if (c == '+' || c == '-') {
      aninha(nivel + 1);
      ++p_;
      unario(nivel + 1);
      if (c == '-')
        emite(OP_NEG, 0, 0);
      return;
    }
    fator(nivel);
  }

  void fator(int nivel)
  {
    char c = atual();
    if (c == '(') {
      size_t abre = p_++;
      if (atual() == ')') {
        ++p_;
        numero(0.0);
        return;
      }
      expressao(nivel + 1);
      fecha(abre);
      return;
    }
    if (digito(c) || (c == '.' && p_ + 1 < t_.size() && digito(t_[p_ + 1]))) {
      lenumero();
      return;
    }
    if (c == '[') {
      size_t ini = p_;
      while (p_ < t_.size() && t_[p_] != ']') {
        if (std::strchr("+-*/(),", t_[p_]))
          falha(2, ini);
        ++p_;
      }
      if (p_ >= t_.size())
        falha(2, ini);
      ++p_;
      simbolo(t_.substr(ini, p_ - ini));
      return;
    }
    size_t ini = p_;
    while (p_ < t_.size() && !separa(t_[p_]))
      ++p_;
    if (p_ == ini)
      falha(2, p_); // an operand is missing
    std::string nome = t_.substr(ini, p_ - ini);
    if (atual() != '(') {
      simbolo(nome);
      return;
    }
    int f = achafuncao(nome);
    if (f < 0)
      falha(2, nome);
    size_t abre = p_++;
    int n = 0;
    if (atual() == ')') {
      ++p_;
    } else {
      for (;;) {
        expressao(nivel + 1);
        ++n;
        if (atual() != ',')
          break;
        ++p_;
      }
      fecha(abre);
    }
    if (n != funcoes[f].nargs)
      falha(2, nome + t_.substr(abre, p_ - abre));
    emite(OP_FN, f, 1 - n);
  }

  void fecha(size_t abre)
  {
    if (atual() != ')') {
      if (p_ >= t_.size())
        falha(2, abre); // never closed
      falha(2, p_);
    }
    ++p_;
  }

  void lenumero()
  {
    size_t ini = p_;
    while (p_ < t_.size() && digito(t_[p_]))
      ++p_;
    if (p_ < t_.size() && t_[p_] == '.') {
      ++p_;
      while (p_ < t_.size() && digito(t_[p_]))
        ++p_;
    }
    if (p_ < t_.size() && (t_[p_] == 'e' || t_[p_] == 'E')) {
      size_t q = p_ + 1;
      if (q < t_.size() && (t_[q] == '+' || t_[q] == '-'))
        ++q;
      if (q < t_.size() && digito(t_[q])) {
        while (q < t_.size() && digito(t_[q]))
          ++q;
        p_ = q;
      }
    }
    double v = 0.0;
    auto r = std::from_chars(t_.data() + ini, t_.data() + p_, v);
    if (r.ec == std::errc::result_out_of_range) {
      // Beyond the range of a double: the limit it tends to.
      bool negexp = false;
      for (size_t i = ini; i < p_; ++i)
        if ((t_[i] == 'e' || t_[i] == 'E') && i + 1 < p_ && t_[i + 1] == '-')
          negexp = true;
      v = negexp ? 0.0 : std::numeric_limits<double>::infinity();
    } else if (r.ec != std::errc()) {
      falha(2, ini);
    }
    numero(v);
  }

  EXPRESSAO &e_;
  const std::string &t_;
  size_t p_ = 0;
  int pilha_ = 0;
};

namespace
{

// Compiled texts: the code is a function of the text alone, and a model library gives every
// device the same few hundred texts. Only successful compilations are kept (a failed one is
// compiled again to report its fault); past the bound new texts are compiled every time. Models
// may be read on several threads at once, hence the lock.
struct COMPILADAS {
  std::mutex trava;
  std::unordered_map<std::string, EXPRESSAO> porTexto;
};

COMPILADAS &compiladas()
{
  static COMPILADAS c;
  return c;
}

constexpr size_t MAXCOMPILADAS = 16384;

} // namespace

bool EXPRESSAO::compila(const std::string &texto, int *codigo, std::string *trecho)
{
  COMPILADAS &c = compiladas();
  {
    std::lock_guard<std::mutex> l(c.trava);
    auto it = c.porTexto.find(texto);
    if (it != c.porTexto.end()) {
      *this = it->second;
      return true;
    }
  }
  if (!compilanovo(texto, codigo, trecho))
    return false;
  std::lock_guard<std::mutex> l(c.trava);
  if (c.porTexto.size() < MAXCOMPILADAS)
    c.porTexto.emplace(texto, *this);
  return true;
}

bool EXPRESSAO::compilanovo(const std::string &texto, int *codigo, std::string *trecho)
{
  texto_ = texto;
  cod_.clear();
  nums_.clear();
  simb_.clear();
  divisores_.clear();
  maxpilha_ = 0;
  ok_ = false;
  Compilador c(*this);
  int cod = 0;
  std::string tr;
  if (!c.compila(&cod, &tr)) {
    if (codigo)
      *codigo = cod;
    if (trecho)
      *trecho = tr;
    return false;
  }
  funde();
  ok_ = true;
  return true;
}

void EXPRESSAO::funde()
{
  std::vector<INSTR> f;
  f.reserve(cod_.size());
  auto operando = [](const INSTR &x) { return x.op == OP_NUM || x.op == OP_SIM; };
  auto binario = [](const INSTR &x) { return x.op >= OP_ADD && x.op <= OP_DIV; };
  for (size_t i = 0; i < cod_.size(); ++i) {
    const INSTR &a = cod_[i];
    if (operando(a) && i + 2 < cod_.size() && operando(cod_[i + 1]) && binario(cod_[i + 2])) {
      const INSTR &b = cod_[i + 1], &o = cod_[i + 2];
      const int tipos = (a.op == OP_SIM ? 2 : 0) + (b.op == OP_SIM ? 1 : 0);
      f.push_back({(std::uint8_t)(OP_PAR + 4 * tipos + (o.op - OP_ADD)), a.arg, b.arg, o.arg});
      i += 2;
      continue;
    }
    if (operando(a) && i + 1 < cod_.size() && binario(cod_[i + 1])) {
      const int base = a.op == OP_NUM ? OP_ADDN : OP_ADDS;
      f.push_back({(std::uint8_t)(base + (cod_[i + 1].op - OP_ADD)), a.arg, cod_[i + 1].arg, 0});
      ++i;
      continue;
    }
    f.push_back(a);
  }
  cod_.swap(f);
}

double EXPRESSAO::executa(const double *valores, std::string *divzero) const
{
  int d = -1;
  double v = executa(valores, &d);
  if (d >= 0 && divzero)
    *divzero = divisores_[(size_t)d];
  return v;
}

double EXPRESSAO::executa(const double *valores, int *divisor) const
{
  VERIFICA(ok_);
  Buffer<double, 32> buf(maxpilha_ + 1);
  double *s = buf.get();
  const double *nums = nums_.data();
  int n = 0;
  for (const INSTR &i : cod_) {
    switch (i.op) {
    case OP_NUM:
      s[n++] = nums[i.arg];
      break;
    case OP_SIM:
      s[n++] = valores[i.arg];
      break;
    case OP_NEG:
      s[n - 1] = -s[n - 1];
      break;
    case OP_ADD:
      --n;
      s[n - 1] += s[n];
      break;
    case OP_SUB:
      --n;
      s[n - 1] -= s[n];
      break;
    case OP_MUL:
      --n;
      s[n - 1] *= s[n];
      break;
    case OP_DIV:
      --n;
      if (s[n] == 0.0) {
        if (divisor)
          *divisor = i.arg;
        return std::numeric_limits<double>::quiet_NaN();
      }
      s[n - 1] /= s[n];
      break;
    case OP_FN: {
      int k = funcoes[i.arg].nargs;
      n -= k;
      s[n] = aplica(i.arg, s + n);
      ++n;
      break;
    }
    case OP_ADDN:
      s[n - 1] += nums[i.arg];
      break;
    case OP_SUBN:
      s[n - 1] -= nums[i.arg];
      break;
    case OP_MULN:
      s[n - 1] *= nums[i.arg];
      break;
    case OP_DIVN:
      if (nums[i.arg] == 0.0) {
        if (divisor)
          *divisor = i.arg2;
        return std::numeric_limits<double>::quiet_NaN();
      }
      s[n - 1] /= nums[i.arg];
      break;
    case OP_ADDS:
      s[n - 1] += valores[i.arg];
      break;
    case OP_SUBS:
      s[n - 1] -= valores[i.arg];
      break;
    case OP_MULS:
      s[n - 1] *= valores[i.arg];
      break;
    case OP_DIVS:
      if (valores[i.arg] == 0.0) {
        if (divisor)
          *divisor = i.arg2;
        return std::numeric_limits<double>::quiet_NaN();
      }
      s[n - 1] /= valores[i.arg];
      break;
    case OP_PAR + 0:
      s[n++] = nums[i.arg] + nums[i.arg2];
      break;
    case OP_PAR + 1:
      s[n++] = nums[i.arg] - nums[i.arg2];
      break;
    case OP_PAR + 2:
      s[n++] = nums[i.arg] * nums[i.arg2];
      break;
    case OP_PAR + 3:
      if (nums[i.arg2] == 0.0) {
        if (divisor)
          *divisor = i.arg3;
        return std::numeric_limits<double>::quiet_NaN();
      }
      s[n++] = nums[i.arg] / nums[i.arg2];
      break;
    case OP_PAR + 4:
      s[n++] = nums[i.arg] + valores[i.arg2];
      break;
    case OP_PAR + 5:
      s[n++] = nums[i.arg] - valores[i.arg2];
      break;
    case OP_PAR + 6:
      s[n++] = nums[i.arg] * valores[i.arg2];
      break;
    case OP_PAR + 7:
      if (valores[i.arg2] == 0.0) {
        if (divisor)
          *divisor = i.arg3;
        return std::numeric_limits<double>::quiet_NaN();
      }
      s[n++] = nums[i.arg] / valores[i.arg2];
      break;
    case OP_PAR + 8:
      s[n++] = valores[i.arg] + nums[i.arg2];
      break;
    case OP_PAR + 9:
      s[n++] = valores[i.arg] - nums[i.arg2];
      break;
    case OP_PAR + 10:
      s[n++] = valores[i.arg] * nums[i.arg2];
      break;
    case OP_PAR + 11:
      if (nums[i.arg2] == 0.0) {
        if (divisor)
          *divisor = i.arg3;
        return std::numeric_limits<double>::quiet_NaN();
      }
      s[n++] = valores[i.arg] / nums[i.arg2];
      break;
    case OP_PAR + 12:
      s[n++] = valores[i.arg] + valores[i.arg2];
      break;
    case OP_PAR + 13:
      s[n++] = valores[i.arg] - valores[i.arg2];
      break;
    case OP_PAR + 14:
      s[n++] = valores[i.arg] * valores[i.arg2];
      break;
    case OP_PAR + 15:
      if (valores[i.arg2] == 0.0) {
        if (divisor)
          *divisor = i.arg3;
        return std::numeric_limits<double>::quiet_NaN();
      }
      s[n++] = valores[i.arg] / valores[i.arg2];
      break;
    }
  }
  VERIFICA(n == 1);
  return s[0];
}

double EXPRESSAO::funcao(int f, const double *args)
{
  return aplica(f, args);
}

void EXPRESSAO::tresenderecos(std::vector<PASSO> &passos, OPERANDO &resultado, int &ntemps) const
{
  VERIFICA(ok_);
  passos.clear();
  ntemps = 0;
  std::vector<OPERANDO> pilha;
  auto numero = [&](int k) { return OPERANDO{OPERANDO::NUMERO, 0, nums_[(size_t)k]}; };
  auto simbolo = [](int k) { return OPERANDO{OPERANDO::SIMBOLO, k, 0.0}; };
  // The step's value lands at depth d of the stack: temporary d.
  auto poe = [&](PASSO p, int d) {
    p.destino = d;
    ntemps = std::max(ntemps, d + 1);
    passos.push_back(p);
    if ((int)pilha.size() <= d)
      pilha.resize((size_t)d + 1);
    pilha[(size_t)d] = OPERANDO{OPERANDO::TEMPORARIO, d, 0.0};
  };
  auto binario = [&](int k, const OPERANDO &a, const OPERANDO &b, int d) {
    PASSO p;
    p.op = (PASSO::TIPO)(PASSO::ADD + k);
    p.nargs = 2;
    p.arg[0] = a;
    p.arg[1] = b;
    poe(p, d);
  };
  for (const INSTR &i : cod_) {
    const int op = i.op;
    const int n = (int)pilha.size();
    if (op == OP_NUM) {
      pilha.push_back(numero(i.arg));
    } else if (op == OP_SIM) {
      pilha.push_back(simbolo(i.arg));
    } else if (op == OP_NEG) {
      PASSO p;
      p.arg[0] = pilha.back();
      poe(p, n - 1);
    } else if (op >= OP_ADD && op <= OP_DIV) {
      const OPERANDO b = pilha.back();
      pilha.pop_back();
      binario(op - OP_ADD, pilha.back(), b, n - 2);
    } else if (op == OP_FN) {
      const int k = funcoes[i.arg].nargs;
      PASSO p;
      p.op = PASSO::FN;
      p.funcao = i.arg;
      p.nargs = k;
      for (int a = 0; a < k; ++a)
        p.arg[a] = pilha[(size_t)(n - k + a)];
      pilha.resize((size_t)(n - k));
      poe(p, n - k);
    } else if (op >= OP_ADDN && op <= OP_DIVN) {
      binario(op - OP_ADDN, pilha.back(), numero(i.arg), n - 1);
    } else if (op >= OP_ADDS && op <= OP_DIVS) {
      binario(op - OP_ADDS, pilha.back(), simbolo(i.arg), n - 1);
    } else {
      const int x = op - OP_PAR, tipos = x / 4;
      binario(x % 4, tipos & 2 ? simbolo(i.arg) : numero(i.arg), tipos & 1 ? simbolo(i.arg2) : numero(i.arg2),
              n);
    }
  }
  VERIFICA(pilha.size() == 1);
  resultado = pilha[0];
}

namespace
{

// r = a op b in each of four lanes (op 0..3: + - * /); false on a zero divisor in any lane. r may
// be a's or b's storage.
inline bool opera4(int op, const double *a, const double *b, double *r)
{
  double t[4];
  switch (op) {
  case 0:
    for (int j = 0; j < 4; ++j)
      t[j] = a[j] + b[j];
    break;
  case 1:
    for (int j = 0; j < 4; ++j)
      t[j] = a[j] - b[j];
    break;
  case 2:
    for (int j = 0; j < 4; ++j)
      t[j] = a[j] * b[j];
    break;
  default:
    if (b[0] == 0.0 || b[1] == 0.0 || b[2] == 0.0 || b[3] == 0.0)
      return false;
    for (int j = 0; j < 4; ++j)
      t[j] = a[j] / b[j];
    break;
  }
  std::memcpy(r, t, sizeof t);
  return true;
}

} // namespace

bool EXPRESSAO::executa4(const double *valores, const unsigned char *varia, const double *passos,
                         double *f) const
{
  VERIFICA(ok_);
  // Every value in four lanes (the same in each where nothing varied reaches it), and whether it
  // varies: a function of values that do not vary is called once.
  const int ns = (int)simb_.size(), nn = (int)nums_.size();
  Buffer<double, 64> sv(4 * ns), nv(4 * nn);
  for (int k = 0; k < ns; ++k)
    for (int j = 0; j < 4; ++j)
      sv[4 * k + j] = varia[k] ? valores[k] + passos[j] : valores[k];
  for (int k = 0; k < nn; ++k)
    for (int j = 0; j < 4; ++j)
      nv[4 * k + j] = nums_[(size_t)k];
  Buffer<double, 128> buf(4 * (maxpilha_ + 1));
  Buffer<unsigned char, 32> vb(maxpilha_ + 1);
  double *s = buf.get();
  unsigned char *m = vb.get();
  const double *sim = sv.get(), *num = nv.get();
  int n = 0;
  for (const INSTR &i : cod_) {
    const int op = i.op;
    if (op == OP_NUM) {
      std::memcpy(s + 4 * n, num + 4 * i.arg, 4 * sizeof(double));
      m[n++] = 0;
    } else if (op == OP_SIM) {
      std::memcpy(s + 4 * n, sim + 4 * i.arg, 4 * sizeof(double));
      m[n++] = varia[i.arg];
    } else if (op == OP_NEG) {
      double *x = s + 4 * (n - 1);
      for (int j = 0; j < 4; ++j)
        x[j] = -x[j];
    } else if (op >= OP_ADD && op <= OP_DIV) {
      --n;
      if (!opera4(op - OP_ADD, s + 4 * (n - 1), s + 4 * n, s + 4 * (n - 1)))
        return false;
      m[n - 1] |= m[n];
    } else if (op == OP_FN) {
      const int k = funcoes[i.arg].nargs;
      n -= k;
      unsigned char v = 0;
      for (int a = 0; a < k; ++a)
        v |= m[n + a];
      double r[4], arg[3];
      for (int j = 0; j < (v ? 4 : 1); ++j) {
        for (int a = 0; a < k; ++a)
          arg[a] = s[4 * (n + a) + j];
        r[j] = aplica(i.arg, arg);
      }
      if (!v)
        r[1] = r[2] = r[3] = r[0];
      std::memcpy(s + 4 * n, r, sizeof r);
      m[n++] = v;
    } else if (op >= OP_ADDN && op <= OP_DIVN) {
      if (!opera4(op - OP_ADDN, s + 4 * (n - 1), num + 4 * i.arg, s + 4 * (n - 1)))
        return false;
    } else if (op >= OP_ADDS && op <= OP_DIVS) {
      if (!opera4(op - OP_ADDS, s + 4 * (n - 1), sim + 4 * i.arg, s + 4 * (n - 1)))
        return false;
      m[n - 1] |= varia[i.arg];
    } else {
      const int x = op - OP_PAR, tipos = x / 4;
      const double *a = tipos & 2 ? sim + 4 * i.arg : num + 4 * i.arg;
      const double *b = tipos & 1 ? sim + 4 * i.arg2 : num + 4 * i.arg2;
      if (!opera4(x % 4, a, b, s + 4 * n))
        return false;
      m[n++] = (tipos & 2 ? varia[i.arg] : 0) | (tipos & 1 ? varia[i.arg2] : 0);
    }
  }
  VERIFICA(n == 1);
  std::memcpy(f, s, 4 * sizeof(double));
  return true;
}

// ---------------------------------------------------------------------------------------------
// Evaluators

static std::string semespacos(const char *texto, int first, int last)
{
  std::string s;
  if (!texto)
    return s;
  int n = (int)std::strlen(texto);
  int a = first < 1 ? 0 : first - 1;
  int b = (last < 0 || last > n) ? n : last;
  for (int i = a; i < b; ++i)
    if (texto[i] != ' ')
      s += texto[i];
  return s;
}

SOLVER::SOLVER(const char *texto, int first, int last)
    : proprio_(std::make_unique<EXPRESSAO>()), prog_(proprio_.get())
{
  proprio_->compila(semespacos(texto, first, last), nullptr, nullptr);
}

SOLVER::SOLVER(const EXPRESSAO &prog) : prog_(&prog) {}

SOLVER::~SOLVER() = default;

const char *SOLVER::texto() const
{
  return prog_->texto().c_str();
}

int SOLVER::length() const
{
  return (int)prog_->texto().size();
}

const EXPRESSAO *SOLVER::programa()
{
  if (!prog_->compilada()) {
    // Compiled again only to name the fault in the error.
    EXPRESSAO e;
    int cod = 2;
    std::string trecho;
    e.compila(prog_->texto(), &cod, &trecho);
    erroexpr(cod, contexto(), trecho.c_str(), texto());
  }
  return prog_;
}

void SOLVER::resolve(double *valores)
{
  const std::vector<EXPRESSAO::SIMBOLO> &s = prog_->simbolos();
  for (size_t k = 0; k < s.size(); ++k)
    valores[k] = simbolo(s[k], (int)k);
}

double SOLVER::executa(const double *valores)
{
  int div = -1;
  double v = prog_->executa(valores, &div);
  if (div >= 0)
    errodivisao(div);
  return v;
}

void SOLVER::errodivisao(int divisor)
{
  erroexpr(3, contexto(), prog_->divisor(divisor).c_str(), texto());
}

double SOLVER::valor()
{
  const EXPRESSAO *p = programa();
  Buffer<double, 16> val(p->nsimbolos());
  resolve(val.get());
  return executa(val.get());
}

double SOLVER::simbolo(const EXPRESSAO::SIMBOLO &s, int)
{
  return constanteprocesso(s.tipo);
}

double SOLVER::constanteprocesso(int tipo)
{
  switch (tipo) {
  case EXPRESSAO::S_PI:
    return 3.141592653589793;
  case EXPRESSAO::S_MVA:
    return MVAbase;
  case EXPRESSAO::S_HZ:
    return Hzbase;
  default:
    return 0.0;
  }
}

GRPSOLVER::GRPSOLVER(GRP *model, const char *texto, int first, int last)
    : SOLVER(texto, first, last), model(model)
{
}

GRPSOLVER::GRPSOLVER(GRP *model, const EXPRESSAO &prog) : SOLVER(prog), model(model) {}

double GRPSOLVER::simbolo(const EXPRESSAO::SIMBOLO &s, int k)
{
  if (s.tipo == EXPRESSAO::S_PI || s.tipo == EXPRESSAO::S_MVA || s.tipo == EXPRESSAO::S_HZ)
    return SOLVER::simbolo(s, k);
  if (!model)
    return 0.0;
  const char *nome = s.nome.c_str();
  if (s.tipo == EXPRESSAO::S_NOME) {
    PARM *p = model->parm(nome);
    if (!p)
      p = model->findparm(nome);
    if (p)
      return p->valor();
  } else if (s.tipo == EXPRESSAO::S_VAR) {
    if (VARMDL *v = model->var(nome + 1))
      return v->val();
  } else if (s.tipo == EXPRESSAO::S_COLCH) {
    if (s.qsht >= 0 || s.qser >= 0) {
      MODEL *top = dynamic_cast<MODEL *>(model->root());
      DEVICE *dev = top ? top->device() : nullptr;
      VISTADEVICE *vd = vistadevice();
      if (dev && vd) {
        const char *g = grupodevice(dev);
        STATE *st = nullptr;
        if (s.qsht >= 0 && std::strcmp(g, "SHUNT") == 0 && (st = vd->state(dev)))
          if (const STATEsht *sh = dynamic_cast<const STATEsht *>(st)) {
            complex c = lesht(sh, s.qsht / 2);
            return s.qsht % 2 ? c.imag() : c.real();
          }
        if (s.qser >= 0 && std::strcmp(g, "SERIE") == 0 && (st = vd->state(dev)))
          if (const STATEser *se = dynamic_cast<const STATEser *>(st)) {
            complex c = leser(se, s.qser / 2, s.term);
            return s.qser % 2 ? c.imag() : c.real();
          }
      }
    }
    if (GRPOUT *po = model->grpout(s.porta.c_str()))
      return po->fora ? po->fora->val() : 0.0;
    if (GRPINP *pi = model->grpinp(s.porta.c_str()))
      return pi->calc(0);
  }
  erroexpr(1, model, nome, texto());
}

BLCSOLVER::BLCSOLVER(BLC *block, const char *texto, int first, int last)
    : GRPSOLVER(block ? block->owner : nullptr, texto, first, last), block(block)
{
}

BLCSOLVER::BLCSOLVER(BLC *block, const EXPRESSAO &prog, ENTRADASSIMB *memo)
    : GRPSOLVER(block ? block->owner : nullptr, prog), block(block), memo_(memo)
{
}

VARINP *BLCSOLVER::entrada(const EXPRESSAO::SIMBOLO &s, int k)
{
  if (!memo_ || k < 0)
    return block->inp(s.nome.c_str());
  if (memo_->versao != BLC::versaoentradas || memo_->dono != block) {
    memo_->limpa();
    memo_->versao = BLC::versaoentradas;
    memo_->dono = block;
  }
  const size_t i = (size_t)k;
  if (i >= memo_->ent.size()) {
    memo_->ent.resize(i + 1, nullptr);
    memo_->vista.resize(i + 1, 0);
  }
  if (!memo_->vista[i]) {
    memo_->ent[i] = block->inp(s.nome.c_str());
    memo_->vista[i] = 1;
  }
  return memo_->ent[i];
}

const ENTRADASSIMB::LIGACAO *BLCSOLVER::ligacoes(const EXPRESSAO *p)
{
  if (!memo_ || !block)
    return nullptr;
  const ENTRADASSIMB &m = *memo_;
  if (m.ligada && m.versao == BLC::versaoentradas && m.epoca == PARM::epocadependencias() &&
      m.dono == block && m.grupo == model)
    return m.liga.data();
  return religa(p);
}

const ENTRADASSIMB::LIGACAO *BLCSOLVER::religa(const EXPRESSAO *p)
{
  const unsigned long epoca = PARM::epocadependencias();
  ENTRADASSIMB &m = *memo_;
  // The look-ups of entrada and GRPSOLVER::simbolo, in their order, without reading any value.
  const std::vector<EXPRESSAO::SIMBOLO> &s = p->simbolos();
  m.limpa();
  m.liga.resize(s.size());
  for (size_t k = 0; k < s.size(); ++k) {
    ENTRADASSIMB::LIGACAO &l = m.liga[k];
    if (VARINP *inp = block->inp(s[k].nome.c_str())) {
      l.tipo = ENTRADASSIMB::L_INP;
      l.alvo = inp;
    } else if (s[k].tipo == EXPRESSAO::S_PI) {
      l.tipo = ENTRADASSIMB::L_PI;
    } else if (s[k].tipo == EXPRESSAO::S_MVA) {
      l.tipo = ENTRADASSIMB::L_MVA;
    } else if (s[k].tipo == EXPRESSAO::S_HZ) {
      l.tipo = ENTRADASSIMB::L_HZ;
    } else if (!model) {
      l.tipo = ENTRADASSIMB::L_ZERO;
    } else if (s[k].tipo == EXPRESSAO::S_NOME) {
      PARM *q = model->parm(s[k].nome.c_str());
      if (!q)
        q = model->findparm(s[k].nome.c_str());
      if (q) {
        l.tipo = ENTRADASSIMB::L_PARM;
        l.alvo = q;
      }
    }
  }
  m.ligada = true;
  m.versao = BLC::versaoentradas;
  m.epoca = epoca;
  m.dono = block;
  m.grupo = model;
  return m.liga.data();
}

// A bound symbol other than an input.
inline double BLCSOLVER::valorligado(const EXPRESSAO *p, const ENTRADASSIMB::LIGACAO &l, int k)
{
  switch (l.tipo) {
  case ENTRADASSIMB::L_PARM:
    return static_cast<PARM *>(l.alvo)->valor();
  case ENTRADASSIMB::L_PI:
  case ENTRADASSIMB::L_MVA:
  case ENTRADASSIMB::L_HZ:
    return SOLVER::simbolo(p->simbolos()[(size_t)k], k);
  case ENTRADASSIMB::L_ZERO:
    return 0.0;
  default:
    return GRPSOLVER::simbolo(p->simbolos()[(size_t)k], k);
  }
}

void BLCSOLVER::resolveligado(const EXPRESSAO *p, const ENTRADASSIMB::LIGACAO *l,
                              double *valores)
{
  const int n = p->nsimbolos();
  if (!entradas_ && !perturbado) {
    // A plain evaluation (no input named back, none perturbed): the same values by a shorter path.
    for (int k = 0; k < n; ++k)
      if (l[k].tipo == ENTRADASSIMB::L_INP) {
        VAROUT *o = static_cast<VARINP *>(l[k].alvo)->ptrcnx;
        valores[k] = o ? o->val() : 0.0;
      } else {
        valores[k] = valorligado(p, l[k], k);
      }
    return;
  }
  for (int k = 0; k < n; ++k) {
    if (l[k].tipo == ENTRADASSIMB::L_INP) {
      VARINP *inp = static_cast<VARINP *>(l[k].alvo);
      if (entradas_)
        entradas_[k] = inp;
      double v = inp->ptrcnx ? inp->ptrcnx->val() : 0.0;
      valores[k] = inp == perturbado ? v + perturbacao : v;
      continue;
    }
    valores[k] = valorligado(p, l[k], k);
    if (entradas_)
      entradas_[k] = nullptr;
  }
}

double BLCSOLVER::valor()
{
  const EXPRESSAO *p = programa();
  const ENTRADASSIMB::LIGACAO *l = ligacoes(p);
  if (!l)
    return SOLVER::valor();
  const int n = p->nsimbolos();
  Buffer<double, 16> val(n);
  resolveligado(p, l, val.get());
  ENTRADASSIMB &m = *memo_;
  const size_t bytes = sizeof(double) * (size_t)n;
  if (m.temultimo && (n == 0 || std::memcmp(m.ultimos.data(), val.get(), bytes) == 0))
    return m.ultimo;
  const double v = executa(val.get());
  m.ultimos.resize((size_t)n);
  if (n)
    std::memcpy(m.ultimos.data(), val.get(), bytes);
  m.ultimo = v;
  m.temultimo = true;
  ++m.escritas;
  return v;
}

double BLCSOLVER::simbolo(const EXPRESSAO::SIMBOLO &s, int k)
{
  if (!block)
    return SOLVER::simbolo(s, k);
  if (VARINP *inp = entrada(s, k)) {
    if (entradas_)
      entradas_[k] = inp;
    double v = inp->ptrcnx ? inp->ptrcnx->val() : 0.0;
    return inp == perturbado ? v + perturbacao : v;
  }
  return GRPSOLVER::simbolo(s, k);
}

double BLCSOLVER::derivada(VARINP *inp)
{
  double d = 0.0;
  derivadas(&inp, 1, &d);
  return d;
}

void BLCSOLVER::derivadas(VARINP *const *inps, int ni, double *d)
{
  const EXPRESSAO *p = programa();
  int n = p->nsimbolos();
  Buffer<double, 16> base(n), val(n);
  Buffer<VARINP *, 16> ent(n);
  for (int k = 0; k < n; ++k)
    ent[k] = nullptr;
  const ENTRADASSIMB::LIGACAO *l = ligacoes(p);
  entradas_ = ent.get();
  try {
    if (l)
      resolveligado(p, l, base.get());
    else
      resolve(base.get());
  } catch (...) {
    entradas_ = nullptr;
    throw;
  }
  entradas_ = nullptr;
  // Every input's derivative is taken at the same values: evaluating reads them and writes none.
  Buffer<unsigned char, 16> varia(n);
  for (int i = 0; i < ni; ++i) {
    VARINP *inp = inps[i];
    bool nomeia = false;
    for (int k = 0; k < n; ++k)
      nomeia = nomeia || (inp && ent[k] == inp);
    if (!nomeia) {
      d[i] = 0.0;
      continue;
    }
    // Under a kept resolution the symbols bound to the input are fixed, so the same values give
    // the same difference.
    ENTRADASSIMB *m = l ? memo_ : nullptr;
    const size_t bytes = sizeof(double) * (size_t)n;
    size_t slot = 0;
    if (m) {
      while (slot < m->dinp.size() && m->dinp[slot] != inp)
        ++slot;
      if (slot < m->dinp.size() &&
          std::memcmp(m->dbase.data() + slot * (size_t)n, base.get(), bytes) == 0) {
        d[i] = m->dval[slot];
        continue;
      }
    }
    // Every symbol bound to the input moves, so each of its occurrences sees the perturbation.
    const double *passos = PASSOSDERIV;
    double f[4];
    for (int k = 0; k < n; ++k)
      varia[k] = ent[k] == inp;
    if (!p->executa4(base.get(), varia.get(), passos, f))
      // A zero divisor at some point: each point in turn, the first raising the error.
      for (int j = 0; j < 4; ++j) {
        for (int k = 0; k < n; ++k)
          val[k] = ent[k] == inp ? base[k] + passos[j] : base[k];
        f[j] = executa(val.get());
      }
    d[i] = cincopontos(f);
    if (m) {
      if (slot == m->dinp.size()) {
        m->dinp.push_back(inp);
        m->dbase.resize(m->dbase.size() + (size_t)n);
        m->dval.push_back(0.0);
      }
      std::memcpy(m->dbase.data() + slot * (size_t)n, base.get(), bytes);
      m->dval[slot] = d[i];
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Compiled derivatives

struct DERIVEXPR::ARRANJOS {
  std::vector<LEITURA> leituras;
  std::vector<double> base;
  std::vector<OP> ops;
  std::vector<TOMADA> tomadas;
  std::vector<FAIXA> faixas;
  std::vector<std::uint16_t> ind;
  std::vector<OP> passos;
};

// The form's block: 64-byte aligned, so that it shares no line with another's.
static constexpr std::align_val_t ALINHAMENTODERIV{64};

void DERIVEXPR::LIBERA::operator()(unsigned char *p) const
{
  ::operator delete(p, ALINHAMENTODERIV);
}

namespace
{
// The bytes of n items of T in the form's block: each array from a multiple of 8.
template <class T> constexpr std::size_t ocupa(std::size_t n)
{
  return (n * sizeof(T) + 7) & ~std::size_t{7};
}

// v's items into the block d from offset o, o moved past them.
template <class T> T *copia(unsigned char *d, std::size_t &o, const std::vector<T> &v)
{
  static_assert(std::is_trivially_copyable_v<T> && alignof(T) <= 8);
  T *p = reinterpret_cast<T *>(d + o);
  std::uninitialized_copy(v.begin(), v.end(), p);
  o += ocupa<T>(v.size());
  return p;
}
} // namespace

// The arrays into one block, in the order a request reads them: the symbols' reads, the slots, the
// steps, the takings, the inputs' ranges, their lane indices and steps.
void DERIVEXPR::dispoe(ARRANJOS &a)
{
  std::size_t n = ocupa<LEITURA>(a.leituras.size()) + ocupa<double>(a.base.size()) + ocupa<OP>(a.ops.size()) +
                  ocupa<TOMADA>(a.tomadas.size()) + ocupa<FAIXA>(a.faixas.size()) +
                  ocupa<std::uint16_t>(a.ind.size()) + ocupa<OP>(a.passos.size());
  n = (n + 63) & ~std::size_t{63};
  dados_.reset(static_cast<unsigned char *>(::operator new(n, ALINHAMENTODERIV)));
  unsigned char *d = dados_.get();
  std::size_t o = 0;
  leituras_.p = copia(d, o, a.leituras);
  nleituras_ = (std::uint32_t)a.leituras.size();
  base_.p = copia(d, o, a.base);
  nslots_ = (int)a.base.size();
  ops_.p = copia(d, o, a.ops);
  tomadas_.p = copia(d, o, a.tomadas);
  faixas_.p = copia(d, o, a.faixas);
  ind_.p = copia(d, o, a.ind);
  passos_.p = copia(d, o, a.passos);
}

bool DERIVEXPR::compila(BLC *b, const EXPRESSAO *x, ENTRADASSIMB *memo)
{
  bloco_ = b;
  memo_ = memo;
  x_ = x;
  grupo_ = b ? b->owner : nullptr;
  entradas_ = BLC::versaoentradas;
  marca_ = entradas_ + BLC::versaoligacoes;
  epoca_ = PARM::epocadependencias();
  ok_ = false;
  algumafonte_ = false;
  ++lida_;
  semleitura_ = true;
  escrita_ = 0;
  completa_ = false;
  constantes_ = false;
  feitos_ = 0;
  semdivisao_ = 0;
  nops_ = 0;
  nlent_ = nlparm_ = 0;
  leituras_ = {};
  nleituras_ = 0;
  base_ = {};
  nslots_ = 0;
  ops_ = passos_ = {};
  tomadas_ = {};
  faixas_ = {};
  ind_ = {};
  dados_.reset();
  ARRANJOS ar;
  if (!b || !x || !x->compilada())
    return false;
  GRP *model = b->owner;
  // The look-ups of BLCSOLVER::religa, in its order.
  const std::vector<EXPRESSAO::SIMBOLO> &s = x->simbolos();
  nsimb_ = (int)s.size();
  nent_ = b->ninp();
  fontes_.assign(s.size(), FONTE{});
  for (size_t k = 0; k < s.size(); ++k) {
    FONTE &f = fontes_[k];
    if (VARINP *inp = b->inp(s[k].nome.c_str())) {
      f.tipo = F_INP;
      f.alvo = inp;
      for (int i = 1; i <= nent_ && f.entrada < 0; ++i)
        if (b->inp(i) == inp)
          f.entrada = i - 1;
      if (f.entrada < 0)
        return false;
    } else if (s[k].tipo == EXPRESSAO::S_PI || s[k].tipo == EXPRESSAO::S_MVA || s[k].tipo == EXPRESSAO::S_HZ) {
      f.tipo = F_PROCESSO;
      f.processo = s[k].tipo;
    } else if (!model) {
      f.tipo = F_ZERO;
    } else if (s[k].tipo == EXPRESSAO::S_NOME) {
      PARM *q = model->parm(s[k].nome.c_str());
      if (!q)
        q = model->findparm(s[k].nome.c_str());
      if (!q)
        return false;
      f.tipo = F_PARM;
      f.alvo = q;
    } else {
      return false;
    }
  }
  for (const std::uint8_t tipo : {F_INP, F_PARM, F_PROCESSO})
    for (int k = 0; k < nsimb_; ++k) {
      const FONTE &f = fontes_[(size_t)k];
      if (f.tipo == tipo) {
        ar.leituras.push_back({k, tipo == F_PROCESSO ? f.processo : 0, tipo == F_PROCESSO ? nullptr : f.alvo});
        nlent_ += tipo == F_INP;
        nlparm_ += tipo == F_PARM;
      }
    }
  geracao_ = 1;
  valorfeito_ = 0;
  ar.tomadas.assign((size_t)nent_, TOMADA{});
  std::vector<EXPRESSAO::PASSO> passos;
  EXPRESSAO::OPERANDO res;
  int ntemps = 0;
  x->tresenderecos(passos, res, ntemps);
  // Numbers first, one slot per occurrence, then the steps: the slots of step i are prim + i.
  ar.base.assign((size_t)nsimb_, 0.0);
  std::vector<int> numero(passos.size() * 3 + 1, -1);
  for (size_t i = 0; i < passos.size(); ++i)
    for (int a = 0; a < passos[i].nargs; ++a)
      if (passos[i].arg[a].tipo == EXPRESSAO::OPERANDO::NUMERO) {
        numero[3 * i + (size_t)a] = (int)ar.base.size();
        ar.base.push_back(passos[i].arg[a].n);
      }
  if (res.tipo == EXPRESSAO::OPERANDO::NUMERO) {
    numero.back() = (int)ar.base.size();
    ar.base.push_back(res.n);
  }
  const int prim = (int)ar.base.size();
  // Lane indices are 16 bits: a text of more slots is left to the block's evaluator.
  if ((size_t)prim + passos.size() > MAXSLOTS)
    return false;
  // Each temporary read is the slot of the step that last wrote it.
  std::vector<int> temp((size_t)ntemps, -1);
  auto slotde = [&](const EXPRESSAO::OPERANDO &o, size_t n) {
    switch (o.tipo) {
    case EXPRESSAO::OPERANDO::SIMBOLO:
      return o.i;
    case EXPRESSAO::OPERANDO::NUMERO:
      return numero[n];
    default:
      return temp[(size_t)o.i];
    }
  };
  std::vector<OP> ops;
  ops.reserve(passos.size());
  for (size_t i = 0; i < passos.size(); ++i) {
    const EXPRESSAO::PASSO &p = passos[i];
    OP o{(std::uint8_t)p.op, (std::uint8_t)(p.op == EXPRESSAO::PASSO::FN ? p.funcao : 0),
         (std::uint16_t)(prim + (int)i), (std::uint16_t)slotde(p.arg[0], 3 * i)};
    o.b = p.nargs > 1 ? (std::uint16_t)slotde(p.arg[1], 3 * i + 1) : o.a;
    o.c = p.nargs > 2 ? (std::uint16_t)slotde(p.arg[2], 3 * i + 2) : o.a;
    ops.push_back(o);
    temp[(size_t)p.destino] = o.r;
  }
  resultado_ = slotde(res, numero.size() - 1);
  // The steps no input reaches first, each group in its order: they stand while the parameters
  // and constants they read keep their bits.
  {
    std::vector<unsigned char> mexe(ar.base.size() + ops.size(), 0);
    for (int k = 0; k < nsimb_; ++k)
      mexe[(size_t)k] = fontes_[(size_t)k].tipo == F_INP;
    for (OP &o : ops)
      mexe[(size_t)o.r] = mexe[(size_t)o.a] | mexe[(size_t)o.b] | mexe[(size_t)o.c];
    nconst_ = (int)(std::stable_partition(ops.begin(), ops.end(), [&](const OP &o) { return !mexe[(size_t)o.r]; }) -
                    ops.begin());
  }
  ar.ops = std::move(ops);
  ar.base.resize((size_t)prim + ar.ops.size(), 0.0);
  // By input: its symbols, the unmoved slots its reached steps (and the result) read, the steps
  // it does not reach (as positions in ops) and, copied, the steps it reaches, in ops's order.
  ar.faixas.assign((size_t)nent_, FAIXA{});
  std::vector<unsigned char> v(ar.base.size()), lido(ar.base.size()), lidoantes(ar.base.size());
  for (int i = 0; i < nent_; ++i) {
    FAIXA &fx = ar.faixas[(size_t)i];
    std::fill(v.begin(), v.end(), 0);
    fx.simb = (std::uint32_t)ar.ind.size();
    for (int k = 0; k < nsimb_; ++k)
      if (fontes_[(size_t)k].tipo == F_INP && fontes_[(size_t)k].entrada == i) {
        ar.ind.push_back((std::uint16_t)(4 * k));
        v[(size_t)k] = 1;
      }
    fx.passo = (std::uint32_t)ar.passos.size();
    bool divide = false;
    for (const OP &o : ar.ops)
      if (v[o.a] | v[o.b] | v[o.c]) {
        v[o.r] = 1;
        ar.passos.push_back(o);
        divide = divide || o.tipo == EXPRESSAO::PASSO::DIV;
      }
    ar.passos.push_back(OP{FIM, 0, 0, 0});
    if (!divide && i < 32)
      semdivisao_ |= std::uint32_t{1} << i;
    // The input alone (avaliauma): every unmoved slot its reached steps (or the result) read, at all
    // four points, and the steps it does not reach at the unmoved point.
    std::fill(lido.begin(), lido.end(), 0);
    fx.largo = (std::uint32_t)ar.ind.size();
    auto le = [&](int k) {
      if (!v[(size_t)k] && !lido[(size_t)k]) {
        lido[(size_t)k] = 1;
        ar.ind.push_back((std::uint16_t)(4 * k));
      }
    };
    for (const OP &o : ar.ops)
      if (v[o.r]) {
        le(o.a);
        le(o.b);
        le(o.c);
      }
    le(resultado_);
    fx.fixo = fx.fixoc = (std::uint32_t)ar.ind.size();
    for (size_t j = 0; j < ar.ops.size(); ++j)
      if (!v[ar.ops[j].r]) {
        ar.ind.push_back((std::uint16_t)j);
        // Those that read no input come first.
        if ((int)j < nconst_)
          fx.fixoc = (std::uint32_t)ar.ind.size();
      }
    fx.fim = (std::uint32_t)ar.ind.size();
    // Those the previous input's pass did not spread (right after it, the others stand).
    fx.novo = fx.fim;
    if (i > 0)
      for (std::uint32_t k = fx.largo; k < fx.fixo; ++k)
        if (const std::uint16_t L = ar.ind[k]; !lidoantes[L / 4u])
          ar.ind.push_back(L);
    fx.fimnovo = (std::uint32_t)ar.ind.size();
    lido.swap(lidoantes);
  }
  // The steps' operands as lane indices (4 per slot): one address form for the unmoved point (em)
  // and the four points.
  for (std::vector<OP> *l : {&ar.ops, &ar.passos})
    for (OP &o : *l) {
      o.r = (std::uint16_t)(4 * o.r);
      o.a = (std::uint16_t)(4 * o.a);
      o.b = (std::uint16_t)(4 * o.b);
      o.c = (std::uint16_t)(4 * o.c);
    }
  nops_ = (int)ar.ops.size();
  ar.ops.push_back(OP{FIM, 0, 0, 0});
  dispoe(ar);
  tomafontes();
  ok_ = true;
  return true;
}

// The inputs' sources into the inputs' reads and the takings, as the connections are now.
void DERIVEXPR::tomafontes()
{
  LEITURA *l = leituras_.data();
  for (int j = 0; j < nlent_; ++j)
    l[j].alvo = static_cast<VARINP *>(fontes_[(size_t)l[j].k].alvo)->ptrcnx;
  TOMADA *t = tomadas_.data();
  for (int i = 0; i < nent_; ++i)
    t[i].comfonte = false;
  for (const FONTE &f : fontes_)
    if (f.tipo == F_INP)
      t[f.entrada].comfonte = static_cast<VARINP *>(f.alvo)->ptrcnx != nullptr;
  VARINP *const *ent = bloco_->inps();
  algumafonte_ = false;
  for (int i = 0; i < nent_ && !algumafonte_; ++i)
    algumafonte_ = ent[i]->ptrcnx != nullptr;
}

// The four points' values of every slot, one scratch per thread: each evaluation sets what it reads.
[[gnu::always_inline]] static inline double *pistas(size_t nslots)
{
  thread_local std::vector<double> p;
  if (p.size() < 4 * nslots)
    p.resize(4 * nslots);
  return p.data();
}

namespace
{
// Two lanes of doubles: the four points' adds, products, quotients and negations two at a time.
// Each lane is the scalar operation on its own operands (IEEE, no contraction), so the bits are
// those of the scalar code.
typedef double Par __attribute__((vector_size(16)));

[[gnu::always_inline]] inline Par lepar(const double *p)
{
  Par v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

[[gnu::always_inline]] inline void poepar(double *p, Par v)
{
  std::memcpy(p, &v, sizeof v);
}
} // namespace

// One step over four points at once: executa's operation on each. False on a zero divisor. r is
// another slot than A, B and C (each step writes its own).
[[gnu::always_inline]] static inline bool passo4(std::uint8_t tipo, std::uint8_t f, const double *A,
                                                 const double *B, const double *C, double *r)
{
  switch (tipo) {
  case EXPRESSAO::PASSO::NEG:
    poepar(r, -lepar(A));
    poepar(r + 2, -lepar(A + 2));
    break;
  case EXPRESSAO::PASSO::ADD:
    poepar(r, lepar(A) + lepar(B));
    poepar(r + 2, lepar(A + 2) + lepar(B + 2));
    break;
  case EXPRESSAO::PASSO::SUB:
    poepar(r, lepar(A) - lepar(B));
    poepar(r + 2, lepar(A + 2) - lepar(B + 2));
    break;
  case EXPRESSAO::PASSO::MUL:
    poepar(r, lepar(A) * lepar(B));
    poepar(r + 2, lepar(A + 2) * lepar(B + 2));
    break;
  case EXPRESSAO::PASSO::DIV:
    if (B[0] == 0.0 || B[1] == 0.0 || B[2] == 0.0 || B[3] == 0.0)
      return false;
    poepar(r, lepar(A) / lepar(B));
    poepar(r + 2, lepar(A + 2) / lepar(B + 2));
    break;
  case EXPRESSAO::PASSO::FN:
    // aplica at each point, its case of the table chosen once.
    switch (f) {
    case F_SIN:
      for (int j = 0; j < 4; ++j)
        r[j] = senocosseno(F_SIN, A[j]);
      break;
    case F_COS:
      for (int j = 0; j < 4; ++j)
        r[j] = senocosseno(F_COS, A[j]);
      break;
#define VZ_QUATRO(F, e)                                                                                \
  case F:                                                                                              \
    for (int j = 0; j < 4; ++j) {                                                                      \
      const double a[3] = {A[j], B[j], C[j]};                                                          \
      r[j] = e;                                                                                        \
    }                                                                                                  \
    break;
      VZ_FUNCOES(VZ_QUATRO)
#undef VZ_QUATRO
    default:
      for (int j = 0; j < 4; ++j) {
        const double arg[3] = {A[j], B[j], C[j]};
        r[j] = calcula(f, arg);
      }
    }
    break;
  default: // no other kind is compiled (no range check in the dispatch)
    __builtin_unreachable();
  }
  return true;
}

// Four points all at v.
[[gnu::always_inline]] static inline void espalha(double *l, double v)
{
  const Par x = {v, v};
  poepar(l, x);
  poepar(l + 2, x);
}

// The slot of lane index L (4 per slot) at the unmoved point: an address of base and L alone.
[[gnu::always_inline]] static inline double &em(double *b, std::uint32_t L)
{
  return *reinterpret_cast<double *>(reinterpret_cast<char *>(b) + (std::size_t)L * 2);
}

[[gnu::always_inline]] static inline double em(const double *b, std::uint32_t L)
{
  return *reinterpret_cast<const double *>(reinterpret_cast<const char *>(b) + (std::size_t)L * 2);
}

// One step at one point (operands as lane indices); false on a zero divisor.
[[gnu::always_inline]] static inline bool passo1(std::uint8_t tipo, std::uint8_t f, double *b,
                                                 std::uint32_t a, std::uint32_t bb, std::uint32_t c,
                                                 std::uint32_t r)
{
  double y;
  switch (tipo) {
  case EXPRESSAO::PASSO::NEG:
    y = -em(b, a);
    break;
  case EXPRESSAO::PASSO::ADD:
    y = em(b, a) + em(b, bb);
    break;
  case EXPRESSAO::PASSO::SUB:
    y = em(b, a) - em(b, bb);
    break;
  case EXPRESSAO::PASSO::MUL:
    y = em(b, a) * em(b, bb);
    break;
  case EXPRESSAO::PASSO::DIV:
    if (em(b, bb) == 0.0)
      return false;
    y = em(b, a) / em(b, bb);
    break;
  case EXPRESSAO::PASSO::FN: {
    const double arg[3] = {em(b, a), em(b, bb), em(b, c)};
    y = aplicaem(f, arg);
    break;
  }
  default:
    __builtin_unreachable();
  }
  em(b, r) = y;
  return true;
}

// True when the block's symbols still resolve to what they were bound to (the look-ups of compila,
// in its order): the steps and the inputs' lists stand.
bool DERIVEXPR::ligacaovale() const
{
  GRP *model = bloco_->owner;
  const std::vector<EXPRESSAO::SIMBOLO> &s = x_->simbolos();
  if (bloco_->ninp() != nent_ || (int)s.size() != nsimb_)
    return false;
  for (int k = 0; k < nsimb_; ++k) {
    const FONTE &f = fontes_[(size_t)k];
    const EXPRESSAO::SIMBOLO &y = s[(size_t)k];
    if (VARINP *inp = bloco_->inp(y.nome.c_str())) {
      if (f.tipo != F_INP || f.alvo != inp || bloco_->inp(f.entrada + 1) != inp)
        return false;
    } else if (y.tipo == EXPRESSAO::S_PI || y.tipo == EXPRESSAO::S_MVA || y.tipo == EXPRESSAO::S_HZ) {
      if (f.tipo != F_PROCESSO || f.processo != y.tipo)
        return false;
    } else if (!model) {
      if (f.tipo != F_ZERO)
        return false;
    } else if (y.tipo == EXPRESSAO::S_NOME) {
      PARM *q = model->parm(y.nome.c_str());
      if (!q)
        q = model->findparm(y.nome.c_str());
      if (!q || f.tipo != F_PARM || f.alvo != q)
        return false;
    } else {
      return false;
    }
  }
  return true;
}

inline bool DERIVEXPR::atualiza(const EXPRESSAO *x)
{
  if (x != x_ || (bloco_ && bloco_->owner != grupo_))
    compila(bloco_, x, memo_);
  else if (marca_ != BLC::versaoentradas + BLC::versaoligacoes || epoca_ != PARM::epocadependencias())
    confere();
  return ok_;
}

// The binding and the sources checked again after a count moved (x_ is the text asked).
void DERIVEXPR::confere()
{
  if (entradas_ != BLC::versaoentradas || epoca_ != PARM::epocadependencias()) {
    // Inputs added, removed or renamed anywhere, parameters' names or expressions: bound again
    // only when this block's symbols now resolve otherwise.
    if (!ok_ || !ligacaovale()) {
      compila(bloco_, x_, memo_);
      return;
    }
    entradas_ = BLC::versaoentradas;
    epoca_ = PARM::epocadependencias();
  }
  // Connections made or broken anywhere (a switching): the sources again.
  if (ok_)
    tomafontes();
  marca_ = BLC::versaoentradas + BLC::versaoligacoes;
}

inline bool DERIVEXPR::memovalido() const
{
  return memo_ && memo_->ligada && memo_->versao == BLC::versaoentradas &&
         memo_->epoca == epoca_ && memo_->dono == bloco_ && memo_->grupo == grupo_;
}

// Bits that moved when slot k takes v.
[[gnu::always_inline]] static inline std::uint64_t poe(double *b, int k, double v)
{
  std::uint64_t novo, velho;
  std::memcpy(&novo, &v, sizeof novo);
  std::memcpy(&velho, b + k, sizeof velho);
  b[k] = v;
  return novo ^ velho;
}

namespace
{
std::atomic<bool> lidasaceitas{true};

// o's value as val() gives it: its own but for a port's, which reads its outside source.
[[gnu::always_inline]] inline double valorde(VAROUT *o)
{
  return o->e(TV_GRPINP) ? o->val() : o->v;
}

// Whether the symbols must be read for a request that brings the read lida.
inline bool leituranova(std::uint64_t lida, std::uint64_t ultima)
{
  return lida == 0 || lida != ultima || !lidasaceitas.load(std::memory_order_relaxed);
}
} // namespace

void DERIVEXPR::aceitalidas(bool sim)
{
  lidasaceitas.store(sim, std::memory_order_relaxed);
}

inline void DERIVEXPR::lesimbolos()
{
  const bool primeira = semleitura_;
  ++lida_;
  semleitura_ = false;
  double *b = base_.data();
  // The bits that moved, of the inputs and of the other symbols.
  std::uint64_t mudou = 0, mudouconst = 0;
  const LEITURA *l = leituras_.data(), *fe = l + nlent_, *fp = fe + nlparm_, *fim = l + nleituras_;
  for (; l < fe; ++l) {
    VAROUT *o = static_cast<VAROUT *>(l->alvo);
    mudou |= poe(b, l->k, o ? valorde(o) : 0.0);
  }
  // The parameters' slots hold their bits while no write of one was counted since they were read
  // (the first read after a binding reads them). A reference's writes move no count: a form
  // reading one reads them all at every read.
  if (const unsigned long edicoes = EDICOES::atual(); primeira || edicoes != edicoes_) {
    bool referencia = false;
    for (; l < fp; ++l) {
      PARM *p = static_cast<PARM *>(l->alvo);
      referencia |= p->e(TV_REF);
      mudouconst |= poe(b, l->k, p->valor());
    }
    edicoes_ = referencia ? 0 : edicoes;
  }
  // The process constants are plain globals, written without a count: read always.
  for (l = fp; l < fim; ++l)
    mudouconst |= poe(b, l->k, SOLVER::constanteprocesso(l->processo));
  mudou |= mudouconst;
  // What was taken at the unmoved point was taken at other values.
  if (mudou != 0) {
    ++geracao_;
    feitos_ = 0;
  }
  completa_ = completa_ && mudou == 0;
  constantes_ = constantes_ && mudouconst == 0;
}

// A run of steps jumps from each step to the code of the next one's kind (labels as values, a GNU
// extension: one indirect jump a step, no count), to the FIM that ends it. The tables of labels
// are in the order of EXPRESSAO::PASSO::TIPO, then FIM.
static_assert(EXPRESSAO::PASSO::NEG == 0 && EXPRESSAO::PASSO::ADD == 1 && EXPRESSAO::PASSO::SUB == 2 &&
              EXPRESSAO::PASSO::MUL == 3 && EXPRESSAO::PASSO::DIV == 4 && EXPRESSAO::PASSO::FN == 5);
#define VZ_DERIVTIPOS(X) X(NEG) X(ADD) X(SUB) X(MUL) X(DIV) X(FN)

// Every step at the unmoved point, unless they stand at the symbols' values now. False on a zero
// divisor (the steps then partly written).
bool DERIVEXPR::passotodos()
{
  if (completa_)
    return true;
  double *b = base_.data();
  const OP *o = ops_.data(), *fim = o + nops_;
  const std::size_t j0 = constantes_ ? (std::size_t)nconst_ : 0;
  o += j0;
  if (feitos_ == 0) {
#define VZ_ROTULO1(T) &&um_##T,
    static const void *const salto[] = {VZ_DERIVTIPOS(VZ_ROTULO1) &&um_FIM};
    static_assert(std::size(salto) == FIM + 1);
    goto *salto[o->tipo];
    // Each kind's step: passo1 of that kind.
#define VZ_PASSO1(T)                                                                                   \
  um_##T:                                                                                              \
    if (!passo1(EXPRESSAO::PASSO::T, o->f, b, o->a, o->b, o->c, o->r))                                 \
      return false;                                                                                    \
    goto *salto[(++o)->tipo];
    VZ_DERIVTIPOS(VZ_PASSO1)
#undef VZ_PASSO1
#undef VZ_ROTULO1
  um_FIM:;
  } else {
    // Some taken already at these values (avaliauma): the same operations on the same bits. Bit
    // 0 of m is the step's (none past the first 64).
    for (std::uint64_t m = j0 < 64 ? feitos_ >> j0 : 0; o < fim; ++o, m >>= 1)
      if (!(m & 1u) && !passo1(o->tipo, o->f, b, o->a, o->b, o->c, o->r))
        return false;
  }
  completa_ = constantes_ = true;
  return true;
}

// Input i's pass over the four points, d its derivative: its symbols moved, the unmoved slots its
// steps read spread, the steps it reaches. base_ holds every slot those read. In the function's
// body (avaliauma's, avalia's), with its table of labels (VZ_SALTO4) and l (the four points'
// scratch), b and I; a zero divisor returns false.
#define VZ_ROTULO4(T) &&quatro_##T,
#define VZ_SALTO4                                                                                      \
  static const void *const salto[] = {VZ_DERIVTIPOS(VZ_ROTULO4) &&quatro_FIM};                      \
  static_assert(std::size(salto) == FIM + 1)
#define VZ_PASSO4(T)                                                                                   \
  quatro_##T:                                                                                          \
  if (!passo4(EXPRESSAO::PASSO::T, o->f, l + o->a, l + o->b, l + o->c, l + o->r))                      \
    return false;                                                                                      \
  goto *salto[(++o)->tipo];
#define VZ_PISTA4(i, d, seguida)                                                                       \
  {                                                                                                    \
    const FAIXA &fx = faixas_[(size_t)(i)];                                                            \
    /* Right after input i - 1's pass at the same unmoved point, the slots it spread hold their */     \
    /* four points still (it writes no other lanes of theirs): only the others are spread. */          \
    const bool seguida_ = (seguida);                                                                   \
    const std::uint32_t largo = seguida_ ? fx.novo : fx.largo, fimlargo = seguida_ ? fx.fimnovo : fx.fixo; \
    for (const std::uint16_t *q = I + fx.simb, *fim = I + fx.largo; q < fim; ++q) {                    \
      const std::uint32_t L = *q;                                                                      \
      const double v = em(b, L);                                                                       \
      const Par x = {v, v};                                                                            \
      poepar(l + L, x + lepar(PASSOSDERIV));                                                           \
      poepar(l + L + 2, x + lepar(PASSOSDERIV + 2));                                                   \
    }                                                                                                  \
    for (const std::uint16_t *q = I + largo, *fim = I + fimlargo; q < fim; ++q) {                      \
      const std::uint32_t L = *q;                                                                      \
      espalha(l + L, em(b, L));                                                                        \
    }                                                                                                  \
    const OP *o = passos_.data() + fx.passo;                                                           \
    goto *salto[o->tipo];                                                                              \
    VZ_DERIVTIPOS(VZ_PASSO4)                                                                           \
  quatro_FIM:                                                                                          \
    d = cincopontos(l + 4 * resultado_);                                                               \
  }

bool DERIVEXPR::avaliauma(const EXPRESSAO *x, int i, double *d, std::uint64_t lida)
{
  if (!atualiza(x) || i < 0 || i >= nent_)
    return false;
  const FAIXA &fx = faixas_[(size_t)i];
  if (fx.simb == fx.largo) {
    *d = 0.0;
    return true;
  }
  // The block's evaluator binds its kept resolution before it keeps a derivative; without it,
  // the block.
  if (!memovalido())
    return false;
  if (leituranova(lida, this->lida()))
    lesimbolos();
  if (tomadas_[(size_t)i].feita == geracao_) {
    *d = tomadas_[(size_t)i].d;
    return true;
  }
  // The steps the input does not reach at the unmoved point, unless every step stands there (a
  // value or every input's derivatives taken at these values); those that read no input while the
  // parameters stand (they come first).
  if (!completa_) {
    double *b = base_.data();
    const std::uint16_t *I = ind_.data();
    for (std::uint32_t k = constantes_ ? fx.fixoc : fx.fixo; k < fx.fim; ++k) {
      const std::size_t j = I[k];
      if (feito(j))
        continue;
      const OP &o = ops_[j];
      if (!passo1(o.tipo, o.f, b, o.a, o.b, o.c, o.r))
        return false;
      marca(j);
    }
    constantes_ = true;
  }
  double *const l = pistas((size_t)nslots_);
  const double *const b = base_.data();
  const std::uint16_t *const I = ind_.data();
  VZ_SALTO4;
  VZ_PISTA4(i, *d, false)
  toma(i, *d);
  return true;
}

bool DERIVEXPR::valor(const EXPRESSAO *x, double *f, std::uint64_t lida)
{
  if (!atualiza(x) || !memovalido())
    return false;
  if (leituranova(lida, this->lida()))
    lesimbolos();
  if (valorfeito_ == geracao_) {
    *f = valor_;
    return true;
  }
  ENTRADASSIMB &m = *memo_;
  const size_t bytes = sizeof(double) * (size_t)nsimb_;
  // A kept result this form left (no write since) was taken at the symbols' bits of an earlier
  // generation: only another writer's is compared.
  if (m.escritas != escrita_ && m.temultimo && m.ultimos.size() == (size_t)nsimb_ &&
      mesmosbits(m.ultimos.data(), base_.data(), (size_t)nsimb_)) {
    *f = valor_ = m.ultimo;
    valorfeito_ = geracao_;
    return true;
  }
  if (!passotodos())
    return false;
  const double *b = base_.data();
  *f = b[resultado_];
  m.ultimos.resize((size_t)nsimb_);
  if (nsimb_)
    std::memcpy(m.ultimos.data(), b, bytes);
  m.ultimo = *f;
  m.temultimo = true;
  escrita_ = ++m.escritas;
  valor_ = *f;
  valorfeito_ = geracao_;
  return true;
}

bool DERIVEXPR::dispensavel(const EXPRESSAO *x, int i)
{
  return atualiza(x) && i >= 0 && i < 32 && (semdivisao_ >> i & 1u) && memovalido();
}

bool DERIVEXPR::avalia(const EXPRESSAO *x, double *c, const int *linhas)
{
  if (!atualiza(x))
    return false;
  // Inputs without a source have no derivative; none: nothing is read.
  if (!algumafonte_) {
    for (int i = 0; i < nent_; ++i)
      c[i] = 0.0;
    return true;
  }
  lesimbolos();
  // Every step at the unmoved point: what an input's move does not reach is read from here.
  if (!passotodos())
    return false;
  // Each input's pass sets the four points of every slot it reads, so one scratch per thread
  // serves every block.
  double *const l = pistas((size_t)nslots_);
  const double *const b = base_.data();
  const std::uint16_t *const I = ind_.data();
  VZ_SALTO4;
  int anterior = -2; // the input of the last pass
  for (int i = 0; i < nent_; ++i) {
    if (!tomadas_[(size_t)i].comfonte || (linhas && linhas[i] < 0 && i < 32 && (semdivisao_ >> i & 1u))) {
      c[i] = 0.0;
      continue;
    }
    if (tomadas_[(size_t)i].feita == geracao_) {
      c[i] = tomadas_[(size_t)i].d;
      continue;
    }
    VZ_PISTA4(i, c[i], anterior == i - 1)
    anterior = i;
    toma(i, c[i]);
  }
  return true;
}
#undef VZ_PISTA4
#undef VZ_PASSO4
#undef VZ_SALTO4
#undef VZ_ROTULO4
#undef VZ_DERIVTIPOS
#undef VZ_FUNCOES

// ---------------------------------------------------------------------------------------------

bool ocorre(const char *texto, const char *nome)
{
  if (!texto || !nome || !*nome)
    return false;
  size_t n = std::strlen(nome);
  for (const char *p = std::strstr(texto, nome); p; p = std::strstr(p + 1, nome)) {
    const char *a = p;
    while (a > texto && (a[-1] == ' ' || espaco(a[-1])))
      --a;
    bool antes = a == texto || std::strchr("+-*/(,", a[-1]) != nullptr;
    const char *d = p + n;
    while (*d == ' ' || espaco(*d))
      ++d;
    bool depois = *d == '\0' || std::strchr(")*+,-/", *d) != nullptr;
    if (antes && depois)
      return true;
  }
  return false;
}

void erroexpr(int codigo, GRP *model, const char *simbolo, const char *texto)
{
  static const char *const msgs[] = {
      "",
      "Falha ao avaliar simbolo em expressao [DAZe-SOLVER]:\nSimbolo: \"",
      "Erro de sintaxe em expressao [DAZe-SOLVER]:\nTrecho: \"",
      "Divisao por zero em expressao [DAZe-SOLVER]:\nDivisor: \"",
      "Aninhamento excessivo em expressao [DAZe-SOLVER]:\nTrecho: \"",
  };
  VERIFICA(1 <= codigo && codigo <= 4);
  std::string s = msgs[codigo];
  s += simbolo ? simbolo : "";
  s += "\" Expressao: \"";
  s += texto ? texto : "";
  s += "\"\n";
  MODEL::descreve(dynamic_cast<MODEL *>(model), &s);
  throw EXCEPTION(s);
}

namespace
{
std::atomic<unsigned long> ultimamontagem{0};
thread_local unsigned long montagematual = 0;
} // namespace

MONTAGEMDP::MONTAGEMDP() : MONTAGEMDP(ultimamontagem.fetch_add(1, std::memory_order_relaxed) + 1) {}

MONTAGEMDP::MONTAGEMDP(unsigned long n) : n_(n), antes_(montagematual)
{
  montagematual = n;
}

MONTAGEMDP::~MONTAGEMDP()
{
  montagematual = antes_;
}

unsigned long MONTAGEMDP::atual()
{
  return montagematual;
}
