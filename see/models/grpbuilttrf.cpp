#include "see/models/grpbuilttrf.h"

#include "see/models/grpio.h"
#include "see/models/grpmath.h"
#include "utils/global.h"
#include "utils/values/monofas.h"
#include "utils/verifica.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace
{

const char *const IDS[9] = {"TRANSF3ph#pi:Yg-Yg", "TRANSF3ph#pi:Y-Y",  "TRANSF3ph#pi:D-D",
                            "TRANSF3ph#pi:Yg-D",  "TRANSF3ph#pi:D-Yg", "TRANSF3ph#pi:Y-D",
                            "TRANSF3ph#pi:D-Y",   "TRANSF3ph#pi:Yg-Y", "TRANSF3ph#pi:Y-Yg"};

// Derived parameters in creation order: entry (s, m, n) × (G, B) of the series matrix, then of
// the shunts at terminals 1 and 2, with the output-block inputs each entry feeds.
const char *const DERIV[18] = {"sGser", "sBser", "mGser", "mBser", "nGser", "nBser",
                               "sGsh1", "sBsh1", "mGsh1", "mBsh1", "nGsh1", "nBsh1",
                               "sGsh2", "sBsh2", "mGsh2", "mBsh2", "nGsh2", "nBsh2"};
const char *const POSICOES[3][3] = {{"aa", "bb", "cc"}, {"ab", "bc", "ca"}, {"ac", "ba", "cb"}};
const char *const MATRIZ[3] = {"ser", "1", "2"};

bool temdefas(int codigo)
{
  return codigo >= 3 && codigo <= 6;
}

// Nearest integer, halves away from zero; NaN stays NaN.
double arredonda(double x)
{
  return x >= 0.0 ? std::trunc(x + 0.5) : std::trunc(x - 0.5);
}

bool defasaceita(double d)
{
  return d == 30 || d == 90 || d == 150 || d == -30 || d == -90 || d == -150;
}

// Cosine of a whole number of degrees, exact at the multiples of 30 the connections use.
double cosgraus(int g)
{
  g = ((g % 360) + 360) % 360;
  static const double tab[12] = {1.0,  RAIZ3 / 2,  0.5,  0.0, -0.5, -RAIZ3 / 2,
                                 -1.0, -RAIZ3 / 2, -0.5, 0.0, 0.5,  RAIZ3 / 2};
  if (g % 30 == 0)
    return tab[g / 30];
  return std::cos(g * 3.14159265358979323846 / 180.0);
}

// The series impedance 1/y with the stand-in admittance for R = X = 0.
complex admtserie(double R, double X)
{
  return std::hypot(R, X) > 0.0 ? 1.0 / complex(R, X) : complex(1e9, 1e9);
}

} // namespace

const char *idtransf(int model, int codigo)
{
  if (model != MOD_PHASES)
    return "TRANSF#pi";
  VERIFICA(codigo >= 0 && codigo <= 8);
  return IDS[codigo];
}

CONEXAOTRF conexaotrf(int codigo, complex y, double t, int delta, complex zn1, complex zn2)
{
  // Zero-sequence path: series admittance and the admittances seen into each terminal with the
  // other one grounded.
  complex y0ser = 0.0, Y11z = 0.0, Y22z = 0.0;
  double t2 = t * t;
  if (codigo == 0) {
    complex y0 = 1.0 / (1.0 / y + 3.0 * zn2 + 3.0 * zn1 / t2);
    y0ser = y0 / t;
    Y11z = y0 / t2;
    Y22z = y0;
  } else if (codigo == 3) {
    Y11z = 1.0 / (t2 / y + 3.0 * zn1);
  } else if (codigo == 4) {
    Y22z = 1.0 / (1.0 / y + 3.0 * zn1);
  }
  complex k = y / t;
  CONEXAOTRF c;
  c.s = (y0ser + 2.0 * k * cosgraus(delta)) / 3.0;
  c.m = (y0ser + 2.0 * k * cosgraus(120 - delta)) / 3.0;
  c.n = (y0ser + 2.0 * k * cosgraus(120 + delta)) / 3.0;
  c.s1 = (Y11z + 2.0 * y / t2) / 3.0 - c.s;
  c.m1 = (Y11z - y / t2) / 3.0 - c.m;
  c.n1 = (Y11z - y / t2) / 3.0 - c.n;
  c.s2 = (Y22z + 2.0 * y) / 3.0 - c.s;
  // Terminal 2 sees the transpose of the series matrix when it is not symmetric.
  if (temdefas(codigo)) {
    c.m2 = (Y22z - y) / 3.0 - c.n;
    c.n2 = (Y22z - y) / 3.0 - c.m;
  } else {
    c.m2 = (Y22z - y) / 3.0 - c.m;
    c.n2 = (Y22z - y) / 3.0 - c.n;
  }

  // A small susceptance on each side whose zero-sequence path is open keeps its zero-sequence
  // block from being singular; with a delta the entry that carries it depends on the shift.
  const complex eps(0.0, 1e-6);
  auto poe = [&](char e, complex &s, complex &m, complex &n) { (e == 's' ? s : e == 'm' ? m : n) += eps; };
  static const int DEFAS[6] = {-30, 30, 90, -90, 150, -150};
  // Per connection 3..6: the entry at terminal 1 and at terminal 2 for each shift ('-': none).
  static const char *const LADO1[4] = {"------", "ssmnmn", "ssssss", "ssmnmn"};
  static const char *const LADO2[4] = {"ssnmss", "------", "ssnmss", "ssnmnm"};
  switch (codigo) {
  case 1:
  case 2:
  case 7:
  case 8:
    c.s1 += eps;
    c.s2 += eps;
    break;
  case 3:
  case 4:
  case 5:
  case 6:
    for (int i = 0; i < 6; ++i)
      if (DEFAS[i] == delta) {
        char e1 = LADO1[codigo - 3][i], e2 = LADO2[codigo - 3][i];
        if (e1 != '-')
          poe(e1, c.s1, c.m1, c.n1);
        if (e2 != '-')
          poe(e2, c.s2, c.m2, c.n2);
      }
    break;
  default:
    break;
  }
  return c;
}

namespace
{
// The positive-sequence transformer's parameters in creation order.
const BUILTIN::Parametro PARMSTRF[9] = {{"R", 0.0, "%", BUILTIN::DADO},
                                        {"X", 0.1, "%", BUILTIN::DADO},
                                        {"tap", 1.0, " ", BUILTIN::DADO},
                                        {"Gser", 0.0, nullptr, BUILTIN::DERIVADO},
                                        {"Bser", 0.0, nullptr, BUILTIN::DERIVADO},
                                        {"G1", 0.0, nullptr, BUILTIN::DERIVADO},
                                        {"B1", 0.0, nullptr, BUILTIN::DERIVADO},
                                        {"G2", 0.0, nullptr, BUILTIN::DERIVADO},
                                        {"B2", 0.0, nullptr, BUILTIN::DERIVADO}};
} // namespace

TRANSFpi::TRANSFpi(int model, int codigo)
    : BUILTIN("", new oSERIE("OUT", 1, 1, model, model == MOD_PHASES)),
      codigo_((signed char)(model == MOD_PHASES ? codigo : 0))
{
  VERIFICA(codigo_ >= 0 && codigo_ <= 8);
  if (model != MOD_PHASES) {
    compacta(PARMSTRF, 9, val_, ENTRADASSERIE);
    setname(idtransf(model, codigo_));
  } else {
    dado("R", 0.0, "%");
    dado("X", 0.1, "%");
    dado("tap", 1.0, " ");
    setname(idtransf(model, codigo_));
    if (codigo_ == 3 || codigo_ == 4) {
      dado("Rntr", 0.0, "%");
      dado("Xntr", 0.0, "%");
      dado("Defas", -30.0, "graus");
      neutro(codigo_ == 3 ? 1 : 2, "");
    } else if (codigo_ == 5 || codigo_ == 6) {
      dado("Defas", -30.0, "graus");
    } else if (codigo_ == 0) {
      dado("Rntr1", 0.0, "%");
      dado("Xntr1", 0.0, "%");
      dado("Rntr2", 0.0, "%");
      dado("Xntr2", 0.0, "%");
      neutro(1, "1");
      neutro(2, "2");
    }
    for (int i = 0; i < 18; ++i) {
      PARM *p = addparm(new PARM(DERIV[i], 0.0, 1), 0);
      p->lista = 0;
      p->modificavel = 0;
      // Entry e of matrix k, conductance or susceptance, feeds its three circulant positions.
      int k = i / 6, e = (i % 6) / 2;
      const char *gb = i % 2 ? "B" : "G";
      for (const char *ij : POSICOES[e]) {
        std::string in = std::string(gb) + MATRIZ[k] + ij;
        VARINP *v = saida->inp(in.c_str());
        VERIFICA(v);
        liga(p, v);
      }
    }
    if (temdefas(codigo_))
      static_cast<oSERIE *>(saida)->setflag(1);
  }
  parms.setcapacidade(parms.n());
  setvalor("tap", 1.0, nullptr);
}

TRANSFpi::~TRANSFpi() = default;

// Neutral current and voltage magnitudes of the grounded-wye winding at a terminal, from the
// zero-sequence voltage there.
void TRANSFpi::neutro(int term, const char *suf)
{
  std::string vntr = std::string("Vntr") + suf, intr = std::string("Intr") + suf;
  std::string vzer = std::string("Vzer") + suf;
  std::string rn = std::string("Rntr") + suf, xn = std::string("Xntr") + suf;
  addgrpout(vntr.c_str());
  addgrpout(intr.c_str());
  iTENS *e = new iTENS("", 2, term, MOD_SEQPNZ);
  e->out(5)->setname(vzer.c_str());
  addblc(e, 0);
  GANHO *g1 = new GANHO("", vzer.c_str(), intr.c_str());
  addblc(g1, 1);
  g1->setk(("3/sqrt(sqr(R+3*" + rn + ")+sqr(X+3*" + xn + "))").c_str());
  GANHO *g2 = new GANHO("", intr.c_str(), vntr.c_str());
  addblc(g2, 1);
  g2->setk(("sqrt(sqr(" + rn + ")+sqr(" + xn + "))").c_str());
}

VARMDL *TRANSFpi::setvalor(const char *nome, double x, const char *unid)
{
  PARM *p;
  int i;
  if (!destino(nome, unid, i, p))
    return nullptr;
  const char *pnome = p ? p->name() : nome;
  if (temdefas(codigo_) && std::strcmp(nome, "Defas") == 0 && !defasaceita(arredonda(x))) {
    if (notificamsg)
      avisa(("VALOR INVALIDO PARA DEFASAGEM ANGULAR DE TRANSFORMADOR: " + numero(x)).c_str());
    return nullptr;
  }
  // The values in force once this one is stored.
  double novo = p && p->expr() ? p->v : x;
  auto v = [&](const char *n) { return std::strcmp(n, pnome) == 0 ? novo : valor(n); };
  double t = v("tap"), R = v("R"), X = v("X");
  complex z = 1.0 / admtserie(R, X);
  bool zero = !(t > 0.0);
  auto neutro0 = [&](const char *suf) {
    std::string rn = std::string("Rntr") + suf, xn = std::string("Xntr") + suf;
    double r = v(rn.c_str()), xx = v(xn.c_str());
    // Neutral current gain 3/|Z + 3·Zn|.
    return R + 3.0 * r == 0.0 && X + 3.0 * xx == 0.0;
  };
  if (!zero && codigo_ == 0 && model3ph() == MOD_PHASES) {
    complex zn1(v("Rntr1"), v("Xntr1")), zn2(v("Rntr2"), v("Xntr2"));
    zero = z + 3.0 * zn2 + 3.0 * zn1 / (t * t) == 0.0 || neutro0("1") || neutro0("2");
  } else if (!zero && (codigo_ == 3 || codigo_ == 4)) {
    complex zn(v("Rntr"), v("Xntr"));
    zero = (codigo_ == 3 ? t * t * z : z) + 3.0 * zn == 0.0 || neutro0("");
  }
  if (zero) {
    avisainvalido(pnome, x);
    return nullptr;
  }
  if (i >= 0) {
    valores();
    val_[i] = x;
  } else
    GRP::setvalor(nome, x, unid);
  deriva();
  atualiza(0, 0);
  return nullptr;
}

void TRANSFpi::deriva()
{
  double R = valor("R"), X = valor("X"), t = valor("tap");
  complex y = admtserie(R, X);
  if (model3ph() != MOD_PHASES) {
    complex ys = y / t, y1 = y / (t * t) - y / t, y2 = y - y / t;
    // Gser, Bser, G1, B1, G2, B2 follow the data.
    poe(4, ys.real());
    poe(5, ys.imag());
    poe(6, y1.real());
    poe(7, y1.imag());
    poe(8, y2.real());
    poe(9, y2.imag());
    return;
  }
  int delta = 0;
  if (temdefas(codigo_)) {
    double d = arredonda(valor("Defas"));
    delta = defasaceita(d) ? (int)d : (codigo_ == 3 || codigo_ == 5) ? -30 : 30;
  }
  complex zn1 = 0.0, zn2 = 0.0;
  if (codigo_ == 3 || codigo_ == 4) {
    zn1 = complex(valor("Rntr"), valor("Xntr"));
  } else if (codigo_ == 0) {
    zn1 = complex(valor("Rntr1"), valor("Xntr1"));
    zn2 = complex(valor("Rntr2"), valor("Xntr2"));
  }
  CONEXAOTRF c = conexaotrf(codigo_, y, t, delta, zn1, zn2);
  const complex *e[9] = {&c.s, &c.m, &c.n, &c.s1, &c.m1, &c.n1, &c.s2, &c.m2, &c.n2};
  for (int i = 0; i < 9; ++i) {
    poe(DERIV[2 * i], e[i]->real());
    poe(DERIV[2 * i + 1], e[i]->imag());
  }
}

void TRANSFpi::atualiza(int stamp, int)
{
  if (saida)
    saida->atualiza(stamp);
}

double TRANSFpi::dpinj(List<dP *> &linhas, int terminal, int filtro)
{
  saida->setterm(terminal);
  return saida->injeta(linhas, filtro);
}

int TRANSFpi::inicializa()
{
  atualiza(0, 0);
  status_ = 0;
  return 0;
}
