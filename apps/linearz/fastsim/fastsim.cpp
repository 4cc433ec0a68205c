#include "apps/linearz/fastsim/fastsim.h"

#include "apps/events.h"
#include "see/models/blcs.h"
#include "see/models/grpdin.h"
#include "see/models/grpio.h"
#include "see/models/models.h"
#include "see/models/programa.h"
#include "see/nvdevc.h"
#include "see/nvdevcs.h"
#include "see/nvilha.h"
#include "see/nvsee.h"
#include "see/state/state.h"
#include "utils/global.h"
#include "utils/numeric/excecao.h"
#include "utils/numeric/sislin.h"
#include "utils/values/monofas.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{
constexpr double PI = 3.141592653589793;

bool tipo(const DEVICE *d, const char *t) { return d && std::strcmp(d->type(), t) == 0; }

double peso(MODEL *m) { return m->valor("Sbase") / MVAbase * m->valor("unids"); }

double w0() { return 2.0 * PI * Hzbase; }

// The inertia weight 2·H·S of a generator (S in the system base).
double pesoinercia(const APPS::Inercia &g)
{
  return 2.0 * g.le(APPS::Inercia::H) * (g.le(APPS::Inercia::SBASE) / MVAbase * g.le(APPS::Inercia::UNIDS));
}


// Faixa of a profiling slot.
struct Faixa {
  APPS::timer &t;
  int k;
  Faixa(APPS::timer &t, int k) : t(t), k(k) { t.inicia(k); }
  ~Faixa() { t.para(k); }
};
} // namespace

FASTSIM::FASTSIM(SEE *see, int ordem) : SLINEAR(see, ordem, 4)
{
  FASTSIM::setoption(1);
  FASTSIM::setoption(0x2000);
  FASTSIM::setoption(0x8000);
  LINEARZ::setoption(0x1000); // console trace off
  setreferencia(1);
  metodo_ = 0;
  status_ = 3;
  remonta_ = 0;
  suspende_ = 1;
  integrarotores();
  ativailhas();
}

FASTSIM::~FASTSIM() = default;

// ---- Settings -------------------------------------------------------------------------------------

void FASTSIM::setparam(int flags, double valor)
{
  if (flags & 1)
    tol_ = valor;
  if (flags & 2)
    maxiter_ = (int)valor;
  if (flags & 4)
    limtap_ = valor;
  if (flags & 8)
    setvc(valor);
  if (flags & 0x10)
    temposimulacao = valor;
  if (flags & 0x20)
    tfinal_ = valor;
  if (flags & 0x40) {
    h_ = valor;
    integrarotores();
  }
}

void FASTSIM::setoption(int flags)
{
  if (flags & 3)
    semreuso_ = (flags & 2) ? 1 : 0;
  else if (!(flags & 0xC))
    LINEARZ::setoption(flags);
  if (flags & 0x1000)
    reles_ = 4096;
  if (flags & 0x2000)
    reles_ = 8192;
}

// ---- Generators -----------------------------------------------------------------------------------

void FASTSIM::geradores(List<Gerador> &lista)
{
  lista.clear();
  for (MODEL *m : modelos_) {
    DEVICE *d = m->device();
    if (tipo(d, "GERADOR") && m->var("w"))
      lista.add(Gerador{m, dynamic_cast<SHUNT *>(d)});
  }
}

SHUNT *FASTSIM::candidato(int i, List<SHUNT *> &de, bool varre)
{
  ILHA *il = ilha(i);
  SHUNT *melhor = nullptr;
  double max = 0.0;
  auto olha = [&](SHUNT *s) {
    MODEL *m = s->model();
    if (!m)
      return;
    const double sb = m->valor("Sbase");
    if (sb > max) {
      max = sb;
      melhor = s;
    }
  };
  if (!varre) {
    for (SHUNT *s : de)
      if (s->barra() && s->barra()->ilha() == il)
        olha(s);
    return melhor;
  }
  for (int k = 1; k <= il->maxbarra(); ++k) {
    BARRA *b = il->barra(k);
    for (int j = 1; j <= b->maxshunt(); ++j) {
      SHUNT *s = b->shunt(j);
      if (tipo(s, "GERADOR") && s->model() && s->model()->var("w"))
        olha(s);
    }
  }
  return melhor;
}

int FASTSIM::setreferencia(int modo)
{
  retomanumeracao();
  retomaajustes();
  if (modo != modoref_) {
    modoref_ = modo;
    integrarotores();
  }
  if (modo == 2) {
    // One common-frequency unknown after the models' variables. A re-application without a
    // renumbering (a new step size) keeps the one already there.
    unsigned nvars = 0;
    for (MODEL *m : modelos_)
      if ((unsigned)(m->indbase + m->nvars()) > nvars)
        nvars = (unsigned)(m->indbase + m->nvars());
    if (nmodelo_ == nvars) {
      nmodelo_ += 1;
      const unsigned n = nincognitas();
      sis_.redimensiona(n, 2);
      jac_.redimensiona(n, n, 2);
    }
    extra_ = ordem() == 0 ? nmodelo_ : nmodelo_ + nrede_;
    // The island references pin one angle per island; an island without a candidate has no
    // machine angle to pin. Numbering and islands stay as they are until the next renumbering,
    // which selects again.
    selecionarefs();
    List<Gerador> gs;
    geradores(gs);
    comuns_.clear();
    for (const Gerador &g : gs)
      comuns_.add(Comum{g.m, indice(g.m->var("delt")), indice(g.m->var("w")), refgerador(g.s) == g.s});
    return 1;
  }
  if (modo != 1)
    return 0;
  return selecionarefs();
}

int FASTSIM::selecionarefs()
{
  List<SHUNT *> copia(refs_);
  for (int i = 1; i <= maxilha(); ++i) {
    SHUNT *g = nullptr;
    // The generator the user named holds its island whatever the ratings.
    if (refusuario_ && refusuario_->barra() && refusuario_->barra()->ilha() == ilha(i) &&
        refusuario_->model() && refusuario_->model()->var("w"))
      g = refusuario_;
    if (!g)
      g = candidato(i, copia, false);
    if (!g)
      g = candidato(i, copia, true);
    if (!g)
      return 0;
    refs_.add(g);
  }
  return 1;
}

int FASTSIM::setrefusuario(SHUNT *g)
{
  if (!g || !tipo(g, "GERADOR") || !g->model() || !g->model()->var("w") || !g->barra() ||
      !contem(g->barra()->ilha()))
    return 0;
  refusuario_ = g;
  refs_.insert(1, g);
  return 1;
}

SHUNT *FASTSIM::refgerador(SHUNT *g)
{
  if (!g || !g->barra())
    return nullptr;
  const ILHA *il = g->barra()->ilha();
  for (SHUNT *r : refs_)
    if (r->barra() && r->barra()->ilha() == il)
      return r;
  return nullptr;
}

double FASTSIM::anguloref(int i)
{
  double sw = 0.0, s = 0.0;
  for (const Inercia &g : inercias(i)) {
    const double W = pesoinercia(g);
    sw += W;
    s += W * g.le(Inercia::DELT);
  }
  return s / (sw == 0.0 ? 1.0 : sw);
}

void FASTSIM::somavelocidades(int i, double &sw, double &s)
{
  for (const Inercia &g : inercias(i)) {
    const double W = pesoinercia(g);
    sw += W;
    s += W * g.le(Inercia::W);
  }
}

double FASTSIM::velocidadeilha(int i)
{
  double sw = 0.0, s = 0.0;
  somavelocidades(i, sw, s);
  return w0() * s / (sw == 0.0 ? 1.0 : sw);
}

void FASTSIM::setdelto(int i)
{
  if (i == 0) {
    for (int k = 1; k <= maxilha(); ++k)
      setdelto(k);
    return;
  }
  const double a = anguloref(i);
  for (const Inercia &g : inercias(i))
    g.m->setvalor("delto", g.le(Inercia::DELT) - a, nullptr);
}

double FASTSIM::inerciacomum()
{
  double A = 0.0;
  for (const Comum &g : comuns_)
    A += 2.0 * g.m->valor("H") * peso(g.m);
  return A;
}

// The largest model mismatch again, after rows were cleared.
void FASTSIM::maiorresiduo()
{
  resmodelo = -1e-4;
  modelores = nullptr;
  deviceres = nullptr;
  varres = nullptr;
  for (MODEL *m : modelos_)
    for (int i = 1; i <= m->nvars(); ++i) {
      const double r = sis_.b.valor(globalmdl((unsigned)(m->indbase + i)));
      const double t = tamanho(r);
      if (t > resmodelo) {
        resmodelo = t;
        modelores = m;
        deviceres = m->device();
        varres = m->var(i);
      }
    }
  tiporesiduo = resmodelo > resrede ? 2 : 1;
  resmax_ = resmodelo > resrede ? resmodelo : resrede;
}

// ---- Step size and re-initialisation ----------------------------------------------------------------

namespace
{
// The speed integrator of a generator model, or null.
INTEGRD *integradorvelocidade(MODEL *m)
{
  VARMDL *v = m->var("w");
  return dynamic_cast<INTEGRD *>(v ? v->partof : nullptr);
}

// The trapezoidal step w = w_prev + h/2 (K u + acc), acc the acceleration the history carries. The
// blocks' own history refresh and the compiled programs leave the coefficients of a method other
// than 0 and 1 alone, so they hold until the next step sets them again.
void passorotor(INTEGRD *b, double acc)
{
  b->a = -1.0;
  b->b = b->K.v * b->h / 2.0;
  b->c = b->out(1)->v + b->h / 2.0 * acc;
}

// The speed's rate at the end of the last step.
double aceleracao(INTEGRD *b)
{
  VAROUT *u = b->inp(1)->ptrcnx;
  return b->K.v * (u ? u->val() : 0.0);
}
} // namespace

void FASTSIM::integrarotores()
{
  if (metodo_ != 0)
    return;
  retomanumeracao();
  List<Gerador> gs;
  geradores(gs);
  for (const Gerador &g : gs)
    if (INTEGRD *b = integradorvelocidade(g.m)) {
      if (modoref_ == 0) {
        b->setintegr(0, 0.0);
        continue;
      }
      b->setintegr(TRAPEZIOCOMUM, h_);
      passorotor(b, aceleracao(b));
    }
  ajustou();
}

void FASTSIM::historiarotores()
{
  if (metodo_ != 0 || modoref_ == 0)
    return;
  List<Gerador> gs;
  geradores(gs);
  for (const Gerador &g : gs)
    if (INTEGRD *b = integradorvelocidade(g.m); b && b->metodo == TRAPEZIOCOMUM)
      passorotor(b, aceleracao(b));
  for (int i = 1; i <= maxilha(); ++i) {
    double sw = 0.0, sa = 0.0;
    for (const Inercia &g : inercias(i))
      if (INTEGRD *b = integradorvelocidade(g.m); b && b->metodo == TRAPEZIOCOMUM) {
        const double W = pesoinercia(g);
        sw += W;
        sa += W * aceleracao(b);
      }
    if (sw == 0.0)
      continue;
    for (const Inercia &g : inercias(i))
      if (INTEGRD *b = integradorvelocidade(g.m); b && b->metodo == TRAPEZIOCOMUM)
        passorotor(b, sa / sw);
  }
}

void FASTSIM::reaplicaajustes()
{
  SLINEAR::reaplicaajustes();
  integrarotores();
}

double FASTSIM::fatorvelocidade(MODEL *m)
{
  INTEGRD *b = integradorvelocidade(m);
  return b && (b->metodo == 1 || b->metodo == TRAPEZIOCOMUM) ? b->h / 2.0 : 1.0;
}

rMatriz *FASTSIM::setpasso(double h)
{
  h_ = h;
  metodo_ = 1;
  setintegr(1, h);
  setreferencia(modoref_);
  return jacobiano();
}

rMatriz *FASTSIM::setpassozero(double h)
{
  h_ = h;
  metodo_ = 0;
  setintegr(0, 0.0);
  integrarotores();
  setreferencia(modoref_);
  return jacobiano();
}

int FASTSIM::reinicia()
{
  if (!inicializa(metodo_, h_))
    return 0;
  integrarotores();
  return setreferencia(modoref_) ? 1 : 0;
}

// A step cannot go on with a numbering that no longer matches the network.
void FASTSIM::renumera()
{
  if (!inicializa(metodo_, h_)) {
    status_ = 1;
    throw EXCEPTION("FALHA NA REINICIALIZACAO APOS MUDANCA DE TOPOLOGIA");
  }
  integrarotores();
  setreferencia(modoref_);
}

// ---- Newton pieces ---------------------------------------------------------------------------------

rMatriz *FASTSIM::jacobiano()
{
  LINEARZ::jacobiano();
  if (modoref_ == 2 && extra_ != 0) {
    // The common frequency e moves every "wo". Its equation holds the inertia-weighted mean of
    // w - wo at zero, and each island's reference keeps its angle: without the pin an island turns
    // freely, and a sum of accelerating powers would only repeat the speed rows.
    const double A = inerciacomum();
    const unsigned e = extra_;
    livreidx_[e] = 0;
    livres_.remove(nullptr);
    jac_.elem(e, e) = -1.0;
    for (const Comum &g : comuns_) {
      const double H = g.m->valor("H");
      if (g.w && A > 0.0)
        jac_.elem(e, (unsigned)g.w) += 2.0 * H * peso(g.m) / A;
      if (g.w && H != 0.0)
        jac_.elem((unsigned)g.w, e) += fatorvelocidade(g.m) * g.m->valor("D") / (2.0 * H);
      if (!g.d)
        continue;
      if (!g.fixo) {
        jac_.elem((unsigned)g.d, e) -= w0();
        continue;
      }
      for (auto *c = jac_.primlin((unsigned)g.d); c; c = jac_.proxlin(c))
        c->val = 0.0;
      jac_.elem((unsigned)g.d, (unsigned)g.d) = -1.0;
    }
  } else if (modoref_ == 0) {
    fixaangulos();
  } else if (modoref_ == 1) {
    for (SHUNT *r : refs_)
      if (r->model())
        if (int k = indice(r->model()->var("delt")))
          jac_.elem((unsigned)k, (unsigned)k) = -1.0;
    List<Gerador> gs;
    geradores(gs);
    for (const Gerador &g : gs) {
      SHUNT *r = refgerador(g.s);
      const int a = r && r->model() ? indice(r->model()->var("w")) : 0;
      if (a == 0)
        continue;
      if (int d = indice(g.m->var("delt")))
        jac_.elem((unsigned)d, (unsigned)a) -= w0();
      if (int w = indice(g.m->var("w")))
        jac_.elem((unsigned)w, (unsigned)a) += fatorvelocidade(g.m) * g.m->valor("D");
    }
  }
  // A derivative the blocks differentiate numerically leaves rounding noise where the exact value
  // is zero (a speed row without damping). Left as a pivot of the unpivoted factorisation it
  // swamps the rows below it; as a zero it gets the usual small diagonal.
  for (unsigned k = 1; k <= nincognitas(); ++k)
    if (auto *d = jac_.diagonal(k); d && d->val != 0.0 && std::fabs(d->val) < 1e-12)
      d->val = 0.0;
  return &jac_;
}

void FASTSIM::setcortes(double f, bool fixos)
{
  SLINEAR::setcortes(f, fixos);
  fracgiro_ = std::clamp(f, 0.05, 0.95);
}

void FASTSIM::fixaangulos()
{
  pinos_.clear();
  const unsigned n = nincognitas();
  const int ni = maxilha();
  // The turn: every voltage of an island by j V, every generator angle by 1; each unknown, and the
  // equation of the same index, tagged with its island. The turn leaves the model equations as they
  // are and turns the current mismatch of every bus with the voltages: its derivative along the turn
  // is j I, I the mismatch of the present right-hand side (after a load step, far from zero); power
  // mismatches do not turn.
  giro_.assign((size_t)n + 1, 0.0);
  ilhagiro_.assign((size_t)n + 1, 0);
  girado_.assign((size_t)n + 1, 0.0);
  const bool correntes = modelo() == 1 && sis_.b.N() >= n;
  std::vector<unsigned char> tem((size_t)ni + 1, 0);
  for (int i = 1; i <= ni; ++i) {
    ILHA *il = ilha(i);
    for (int k = 1; k <= il->maxbarra(); ++k) {
      BARRA *b = il->barra(k);
      const unsigned base = baserede() + 2u * (unsigned)b->posicao;
      for (int c = 1; c <= nosbarra(b); ++c) {
        const complex V = b->state()->tensao(c);
        const unsigned p = base + 2u * (unsigned)c;
        giro_[p - 1u] = -V.imag();
        giro_[p] = V.real();
        ilhagiro_[p - 1u] = ilhagiro_[p] = i;
        if (correntes) {
          // Rows p - 1 and p hold Im I and Re I; those of j I are Re I and -Im I.
          girado_[p - 1u] = sis_.b.valor(p);
          girado_[p] = -sis_.b.valor(p - 1u);
        }
      }
    }
  }
  if (!marcaangulos_.atual() || modelosangulos_ != modelos_.n) {
    angulos_.clear();
    List<Gerador> gs;
    geradores(gs);
    for (const Gerador &g : gs)
      if (int d = indice(g.m->var("delt")); d && g.s && g.s->barra())
        angulos_.emplace_back(d, g.s->barra());
    marcaangulos_.marca();
    modelosangulos_ = modelos_.n;
  }
  for (const auto &[d, b] : angulos_) {
    const int i = b->seq >= 1 && b->seq <= maxbarra() && barra(b->seq) == b
                      ? ilhagiro_[baserede() + 2u * (unsigned)b->posicao + 1u]
                      : 0;
    giro_[(size_t)d] = 1.0;
    ilhagiro_[(size_t)d] = i;
    tem[(size_t)i] = 1;
  }
  // Each row's turn on its own; the islands' largest of them, which no order changes (both start
  // at 0 and a NaN never enters), from each part of the rows and then of both.
  std::vector<double> maior((size_t)ni + 1, 0.0), escala((size_t)ni + 1, 0.0);
  std::vector<double> maior1, escala1;
  auto linhas = [&](unsigned de, unsigned ate, std::vector<double> &mx, std::vector<double> &es) {
    for (unsigned r = de; r <= ate; ++r) {
      const int i = ilhagiro_[r];
      if (i == 0)
        continue;
      double y = -girado_[r], t = std::fabs(girado_[r]);
      for (auto *c = jac_.primlin(r); c; c = jac_.proxlin(c)) {
        const double x = c->val * giro_[c->col];
        y += x;
        t += std::fabs(x);
      }
      mx[(size_t)i] = std::max(mx[(size_t)i], tamanho(y));
      es[(size_t)i] = std::max(es[(size_t)i], t);
    }
  };
  if (paralelo() && n >= GIROEMDUAS) {
    maior1.assign((size_t)ni + 1, 0.0);
    escala1.assign((size_t)ni + 1, 0.0);
    // The rows are not even (a bus's hold more elements than a model's): the cut moves toward
    // equal times at each range's mean cost per row, by halves.
    const unsigned corte = std::clamp((unsigned)std::lround(fracgiro_ * n), 1u, n - 1u);
    double tempo[2] = {0.0, 0.0};
    paralelo()->executa([&](int parte) {
      const auto t0 = std::chrono::steady_clock::now();
      if (parte == 0)
        linhas(1, corte, maior, escala);
      else
        linhas(corte + 1, n, maior1, escala1);
      tempo[parte] = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    });
    equilibra(fracgiro_, tempo, (int)corte, (int)(n - corte));
    for (size_t i = 1; i <= (size_t)ni; ++i) {
      maior[i] = std::max(maior[i], maior1[i]);
      escala[i] = std::max(escala[i], escala1[i]);
    }
  } else {
    linhas(1, n, maior, escala);
  }
  for (int i = 1; i <= ni; ++i) {
    if (!tem[(size_t)i] || !(maior[(size_t)i] <= 1e-9 * escala[(size_t)i]))
      continue;
    SHUNT *ref = nullptr;
    for (SHUNT *r : refs_)
      if (r->barra() && r->barra()->ilha() == ilha(i)) {
        ref = r;
        break;
      }
    MODEL *m = ref ? ref->model() : nullptr;
    const int d = m ? indice(m->var("delt")) : 0, w = m ? indice(m->var("w")) : 0;
    if (d == 0 || w == 0)
      continue;
    for (int k : {d, w})
      for (auto *c = jac_.primlin((unsigned)k); c; c = jac_.proxlin(c))
        c->val = 0.0;
    jac_.elem((unsigned)d, (unsigned)d) = -1.0;
    jac_.elem((unsigned)w, (unsigned)w) = 1.0;
    pinos_.push_back(Pino{(unsigned)d, (unsigned)w, m});
  }
}

double FASTSIM::residuo(int iteracao)
{
  const double r = SLINEAR::residuo(iteracao);
  if (modoref_ == 0 && !pinos_.empty()) {
    for (const Pino &p : pinos_)
      if (p.d <= nincognitas() && p.w <= nincognitas()) {
        sis_.b.elem(p.d) = 0.0;
        sis_.b.elem(p.w) = p.m->valor("w") - p.m->valor("wo");
      }
    maiorresiduo();
    return resmax_;
  }
  if (modoref_ != 2 || extra_ == 0)
    return r;
  // The pinned angles have no mismatch; the common frequency's is the weighted mean of w - wo.
  const double A = inerciacomum();
  double s = 0.0;
  bool fixou = false;
  for (const Comum &g : comuns_) {
    if (A > 0.0)
      s += 2.0 * g.m->valor("H") * peso(g.m) * (g.m->valor("w") - g.m->valor("wo")) / A;
    if (g.fixo && g.d) {
      sis_.b.elem((unsigned)g.d) = 0.0;
      fixou = true;
    }
  }
  sis_.b.elem(extra_) = s;
  if (fixou)
    maiorresiduo();
  if (tamanho(s) > resmax_)
    resmax_ = tamanho(s);
  return resmax_;
}

void FASTSIM::corrige(double fator)
{
  SLINEAR::corrige(fator);
  if (modoref_ == 2 && extra_ != 0) {
    const double dx = sis_.x.valor(extra_);
    for (const Comum &g : comuns_)
      g.m->setvalor("wo", g.m->valor("wo") - dx, nullptr);
  } else if (modoref_ == 1) {
    List<Gerador> gs;
    geradores(gs);
    for (const Gerador &g : gs)
      if (SHUNT *r = refgerador(g.s); r && r->model())
        g.m->setvalor("wo", r->model()->valor("w"), nullptr);
  }
}

void FASTSIM::atualiza(int reusa)
{
  // No island holds a state: nothing to solve, and an empty system cannot be factorised.
  if (nincognitas() == 0)
    return;
  const int optap = opcaotap();
  suspende_ = resmax_ > limtap_ ? 1 : 0;
  if (suspende_) {
    FASTSIM::setoption(0x40);
    // The right-hand side still holds the tap controls' mismatches, whose rows are now empty: a
    // held tap would jump by that mismatch over the small pivot put on its diagonal. Evaluate the
    // mismatch again without the tap control so the taps stay put in this update.
    if (optap != 0x40) {
      const double antes = resmax_;
      FASTSIM::residuo(iteracao_ > 0 ? iteracao_ : 1);
      resmax_ = antes;
    }
  }
  remonta_ = reusa ? 0 : 1;
  reusou_ = true;
  if (!reusa || sis_.A.nelem() == 0 || sis_.estado() != 1) {
    montafatora(1e-4);
    reusou_ = false;
  }
  cronometro.inicia(7);
  sis_.resolve();
  cronometro.para(7);
  const double fator = multotimo() ? (ultimofator_ = fatorpasso()) : 1.0;
  correcao_ = 0.0;
  const double *x = &sis_.x.valor(1);
  for (unsigned i = 0, n = nincognitas(); i < n; ++i)
    correcao_ = std::max(correcao_, tamanho(fator * x[i]));
  corrige(fator);
  if (optap)
    LINEARZ::setoption(optap);
}

// The base multiplier takes the network injections at the increments as the quadratic part of the
// mismatch, which holds for power injections only: with current injections that is the linear part,
// and the model rows get none, so the factor stays well below 1 and Newton converges linearly.
// Here the quadratic part is the whole mismatch at the full step: for f(x0 - mu dx) = a - mu a +
// mu^2 c, mu = 1 gives c = f(x0 - dx). For a quadratic mismatch this is the same c.
double FASTSIM::fatorpasso()
{
  const unsigned n = nincognitas();
  if (n == 0)
    return 1.0;
  fa_.resize((size_t)n + 1);
  fc_.resize((size_t)n + 1);
  for (unsigned i = 1; i <= n; ++i)
    fa_[i] = sis_.b.valor(i);
  // The trial step moves the speed references as the correction does; everything returns after.
  const int tipo = tiporesiduo;
  const double rmax = resmax_, rmod = resmodelo, rrede = resrede;
  BARRA *bres = barrares;
  DEVICE *dres = deviceres;
  MODEL *mres = modelores;
  VARMDL *vres = varres;
  geradores(gtmp_);
  wo_.resize((size_t)gtmp_.n + 1);
  for (int k = 1; k <= gtmp_.n; ++k)
    wo_[(size_t)k] = gtmp_[k].m->valor("wo");
  salvaincognitas();
  corrige(1.0);
  FASTSIM::residuo(iteracao_ > 0 ? iteracao_ : 1);
  for (unsigned i = 1; i <= n; ++i) {
    fc_[i] = sis_.b.valor(i);
    sis_.b.elem(i) = fa_[i];
  }
  restauraincognitas();
  for (int k = 1; k <= gtmp_.n; ++k)
    gtmp_[k].m->setvalor("wo", wo_[(size_t)k], nullptr);
  tiporesiduo = tipo;
  resmax_ = rmax;
  resmodelo = rmod;
  resrede = rrede;
  barrares = bres;
  deviceres = dres;
  modelores = mres;
  varres = vres;
  return multiplicador(fa_, fc_, n);
}

// ---- Step ------------------------------------------------------------------------------------------

void FASTSIM::tracecabecalho(double t)
{
  if (comtrace())
    std::printf("\n-------------------\n TEMPO: %g segs\n-------------------\n", t);
}

int FASTSIM::newton(int memoria, bool historia)
{
  iteracao_ = 0;
  status_ = 0;
  // The first mismatch of a step moves the dynamic blocks' history on, unless that was done.
  double r = residuo(historia ? 0 : 1);
  resinicial_ = r;
  // A mismatch that is not finite only spreads through the solution: the step has diverged where
  // it arose (naofinito).
  //
  // An update solved with an earlier factorisation converges only linearly: its mismatch may fall
  // within the tolerance while the unknowns still lie a step's change away from the solution, and
  // over many steps the machines' common speed drifts by as much. Such an update counts only when
  // its correction is within the tolerance as well; a fresh one converges quadratically and its
  // mismatch alone tells.
  bool convergiu = false;
  while (r != HUGE_VAL) {
    const bool reusa = iteracao_ <= 5 && memoria < 4 && resmax_ <= 0.5 && !semreuso_;
    atualiza(reusa ? 1 : 0);
    ++iteracao_;
    r = residuo(iteracao_);
    convergiu = r <= tol_ && (!reusou_ || correcao_ <= tol_);
    if (status_ == 1 || convergiu || iteracao_ > maxiter_)
      break;
  }
  if (r == HUGE_VAL)
    status_ = 1;
  if (comtrace())
    std::printf("  - No. de Iters: %d\n  - Residuo Max.: %g\n", iteracao_, r);
  if (status_ != 1)
    status_ = (iteracao_ < maxiter_ && convergiu) ? 0 : 2;
  return status_;
}

void FASTSIM::freqilhas(bool barras)
{
  for (int i = 1; i <= maxilha(); ++i) {
    ILHA *il = ilha(i);
    double sw = 0.0, s = 0.0;
    somavelocidades(i, sw, s);
    // An island with no inertia has no speed of its own: it keeps its last frequency.
    if (sw == 0.0)
      continue;
    const double fr = w0() * s / sw / w0();
    setfreq(fr, i);
    if (barras)
      for (int k = 1; k <= il->maxbarra(); ++k)
        il->barra(k)->state()->frequencia() = fr;
  }
}

int FASTSIM::passo(EVENTS *eventos, double t)
{
  Faixa f1(cronometro, 1);
  temposimulacao = t;
  tracecabecalho(t);
  if (eventos && eventos->lista.n > 0) {
    Faixa f(cronometro, 10);
    eventos->exec(t);
  }
  // A model replaced since the listing is gone: nothing reads the list before the analysis is
  // numbered again, as after a switching.
  const bool trocados = !modelosatuais();
  if (trocados)
    podamodelos();
  // Before anything reads the models this step: their histories move on from their integration.
  retomaajustes();
  int memoria = iteracao_;
  if (!topologiaok() || trocados) {
    renumera();
    memoria = 5;
  }
  historiarotores();
  if (newton(memoria) == 0) {
    {
      Faixa f(cronometro, 12);
      freqilhas(true);
    }
    if (reles_ == 4096) {
      Faixa f(cronometro, 13);
      atualizareles();
    }
  }
  return status_;
}

// ---- Initial network solution -----------------------------------------------------------------------

double FASTSIM::solucaoinicial(int maxit)
{
  const unsigned n = nequacoes();
  double maior = 2.0 * tol_;
  if (n == 0)
    return maior;
  // The assembly numbers the buses alone: the models' first unknowns come back here first.
  retomanumeracao();
  retomaajustes();
  cSisLin s(n);
  s.setmatriz(montaybus());
  for (unsigned k = 1; k <= n; ++k) {
    complex &d = s.A.elem(k, k);
    if (d == complex(0.0))
      d = complex(1e-4, 0.0);
  }
  s.fatora();
  carimbo_ = BLC::novocarimbo();
  for (MODEL *m : modelos_)
    for (int i = 1; i <= m->nvars(); ++i)
      if (m->var(i)->e(TV_DIF))
        recalculopasse(m->var(i), carimbo_, true);
  int cont = 0;
  while (maior > tol_) {
    if (++cont > maxit)
      break;
    maior = 0.0;
    s.b.zera();
    for (int i = 1; i <= maxbarra(); ++i) {
      BARRA *b = barra(i);
      const int nb = nosbarra(b);
      complex I[4] = {0.0, 0.0, 0.0, 0.0};
      for (int j = 1; j <= b->maxshunt(); ++j) {
        SHUNT *sh = b->shunt(j);
        if (MODEL *m = sh->model()) {
          m->setmodo(1);
          m->atualiza(0, 0);
        }
        VERIFICA((sh->model3ph() == b->model3ph()) ||
                 (sh->model3ph() == MOD_SEQPOS && b->model3ph() == MOD_SEQPNZ));
        const int nd = sh->state()->nodes() < nb ? sh->state()->nodes() : nb;
        for (int k = 1; k <= nd; ++k)
          I[k] -= complex(sh->state()->corrinj(k));
      }
      for (int j = 1; j <= b->maxserie(); ++j) {
        SERIE *se = b->serie(j);
        const int t = se->terminal(b);
        if (MODEL *m = se->model()) {
          m->setmodo(1);
          m->atualiza(0, 0);
        }
        STATEser *st = se->state();
        st->setterminal(t);
        subtraiinjecao(I, b->model3ph(), se, t);
      }
      for (int k = 1; k <= nb; ++k)
        s.b.elem((unsigned)b->posicao + (unsigned)k) = I[k];
    }
    s.resolve();
    for (int i = 1; i <= maxbarra(); ++i) {
      BARRA *b = barra(i);
      for (int k = 1; k <= nosbarra(b); ++k) {
        const complex x = s.x.valor((unsigned)b->posicao + (unsigned)k);
        b->state()->tensao(k) = tens(x.real(), x.imag());
      }
    }
    carimbo_ = BLC::novocarimbo();
    for (MODEL *m : modelos_) {
      for (int i = 1; i <= m->nvars(); ++i)
        if (m->var(i)->e(TV_ALG))
          recalculopasse(m->var(i), carimbo_, false);
      for (int i = 1; i <= m->nvars(); ++i)
        if (m->var(i)->e(TV_DIF)) {
          const double d = recalculopasse(m->var(i), carimbo_, false);
          if (d > maior)
            maior = d;
        }
    }
  }
  return maior;
}
