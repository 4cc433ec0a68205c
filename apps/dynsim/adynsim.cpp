/*
 * Simulates the network's dynamics in time steps by alternating two solutions until both settle:
 * the bus voltages, from a nodal matrix factored in advance with the device currents as right-hand
 * side, and the model variables, one model at a time. Construction lists the models, writes the
 * integration settings into them and factors the matrix; each step then applies events, refactors
 * if the network moved, starts the models' histories and iterates. The factors serve every
 * iteration of a step and are rebuilt only after an event, a tap movement, a replaced model or a
 * topology change. The first value that is not finite is recorded in naofinito_ and ends the step
 * as diverged.
 */
#include "apps/dynsim/adynsim.h"

#include "apps/events.h"
#include "see/models/blcs.h"
#include "see/models/grpbuiltcrg.h"
#include "see/models/grpio.h"
#include "see/models/models.h"
#include "see/models/programa.h"
#include "see/nvdevc.h"
#include "see/nvdevcs.h"
#include "see/nvilha.h"
#include "see/nvsee.h"
#include "see/state/state.h"
#include "utils/global.h"
#include "utils/numeric/denso.h"
#include "utils/numeric/excecao.h"
#include "utils/values/monofas.h"

#include <cmath>
#include <cstring>
#include <unordered_set>

namespace
{
constexpr double PI = 3.141592653589793;

bool tipo(const DEVICE *d, const char *t) { return d && std::strcmp(d->type(), t) == 0; }

// The inertia weight 2·H·S of a generator (S in the system base).
double pesoinercia(const APPS::Inercia &g)
{
  // Dividing by MVAbase puts generators of different ratings on one scale. With H = 5, SBASE =
  // 200, MVAbase = 100 and UNIDS = 2 the weight is 2 · 5 · 2 · 2 = 40.
  return 2.0 * g.le(APPS::Inercia::H) * (g.le(APPS::Inercia::SBASE) / MVAbase) * g.le(APPS::Inercia::UNIDS);
}

// Runs a profiling slot for the lifetime of a scope, so an early return, a break or an exception
// still stops it. Scopes nest: the model slots 5 and 6 run inside slot 4, so their time is counted
// in both.
struct Faixa {
  APPS::timer &t;
  int k;
  Faixa(APPS::timer &t, int k) : t(t), k(k) { t.inicia(k); }
  ~Faixa() { t.para(k); }
};


} // namespace

// The order of the calls matters: ordena fixes the equation numbers before the matrix is built,
// inicializa fills modelos_, and the options then have models to write to. Status 3 stands until
// the first step sets another.
DYNSIMa::DYNSIMa(SEE *see, int ordem) : APPS(see, 4)
{
  ordena(ordem);
  inicializa(h_);
  for (int f : {1, 4, 0x200, 0x80, 0x20, 0x1000})
    setoption(f);
  setdelto(0);
  status_ = 3;
  ativailhas();
}

DYNSIMa::~DYNSIMa()
{
  // A listed model may have been deleted since the listing, so the list is pruned before any
  // pointer in it is followed.
  podamodelos(modelos_, series_);
  for (MODEL *m : modelos_)
    m->setintegr(0, 0.0);
  // Other analyses share these models, so they must learn that their integration settings were
  // overwritten.
  ajustou();
}

// Each bit of flags names one parameter that receives valor, so a call with several bits gives
// them all the same value.
void DYNSIMa::setparam(int flags, double valor)
{
  if (flags & 1)
    tol_ = valor;
  if (flags & 2)
    maxiter_ = (int)valor;
  if (flags & 8)
    setvc(valor);
  if (flags & 0x10)
    temposimulacao = valor;
  if (flags & 0x20)
    tfinal_ = valor;
  // A new step length has to reach the integration of every listed model as well as h_; hint_
  // keeps what was written, for reaplicaajustes to write again.
  if (flags & 0x40) {
    h_ = valor;
    hint_ = valor;
    for (MODEL *m : modelos_)
      m->setintegr(1, valor);
    ajustou();
    freqbarras(valor, 1);
  }
}

// Bits come in pairs of alternatives. The choices that live in the models are written at once and
// also kept as bits, so that reaplicaajustes can replay them. If both bits of a pair come
// together, 2 wins over 1 and 8 over 4, while 0x100, 0x80, 0x20 and 0x400 win in the pairs written
// to models.
void DYNSIMa::setoption(int flags)
{
  if (flags & 1)
    metiter_ = 1;
  if (flags & 2)
    metiter_ = 2;
  if (flags & 4)
    metmdl_ = 4;
  if (flags & 8)
    metmdl_ = 8;
  if (flags & 0x300) {
    for (MODEL *m : modelos_)
      m->setlimites((flags & 0x100) ? 0 : 1);
    oplim_ = flags & 0x300;
  }
  if (flags & 0xC0) {
    for (MODEL *m : modelos_)
      if (tipo(m->device(), "OLTC"))
        m->setvalor("CTAP", (flags & 0x80) ? 1.0 : 0.0, nullptr);
    optap_ = flags & 0xC0;
  }
  if (flags & 0x30) {
    for (MODEL *m : modelos_)
      m->setvalor("CREM", (flags & 0x20) ? -1.0 : 0.0, nullptr);
    oprem_ = flags & 0x30;
  }
  if (flags & 0xC00) {
    for (MODEL *m : modelos_)
      m->setmodoz((flags & 0x400) ? 0 : 1);
    opmodoz_ = flags & 0xC00;
  }
  // The mask covers exactly the four pairs written into models (0x30, 0xC0, 0x300, 0xC00); the
  // solution methods and the relay choice stay in this object and concern no other analysis.
  if (flags & 0xFF0)
    ajustou();
  if (flags & 0x1000)
    reles_ = 4096;
  if (flags & 0x2000)
    reles_ = 8192;
}

// ---- Initialisation ----------------------------------------------------------------------------------

void DYNSIMa::coleta(MODEL *m, double h, bool modo)
{
  if (!m)
    return;
  // A series device is reached from both its buses, and the set keeps its model from being listed
  // twice. Models without variables are not listed, as they have nothing to integrate, but are
  // still put in mode and updated below.
  if (m->nvars() > 0 && coletados_.insert(m).second) {
    modelos_.add(m);
    series_.push_back(m->serie());
    m->setintegr(1, h);
  }
  if (modo)
    m->setmodo(1);
  m->atualiza(0, 0);
}

// Rebuilds everything that rests on the network or its models. A passo of 0 means the current h_.
// Returns 0, with the old lists untouched, when no island is taken or a device lacks a model.
int DYNSIMa::inicializa(double passo)
{
  cronometro.inicia(11);
  if (!montailhas() || !verificamodelos()) {
    cronometro.para(11);
    return 0;
  }
  modelos_.clear();
  series_.clear();
  coletados_.clear();
  taps_.clear();
  valtaps_.clear();
  const double h = passo != 0.0 ? passo : h_;
  hint_ = h;
  // A tap changer is listed by both its buses; its taps are collected once.
  std::unordered_set<VAROUT *> vistos;
  // Bus devices go into interface mode 1, because the network solution takes them as current
  // injections; the island controls collected further down keep their own mode.
  for (int i = 1; i <= maxbarra(); ++i) {
    BARRA *b = barra(i);
    for (int j = 1; j <= b->maxshunt(); ++j)
      coleta(b->shunt(j)->model(), h, true);
    for (int j = 1; j <= b->maxserie(); ++j) {
      SERIE *s = b->serie(j);
      coleta(s->model(), h, true);
      if (tipo(s, "OLTC") && s->model())
        for (const char *n : {"tap", "tapa", "tapb", "tapc"})
          if (VAROUT *v = s->model()->findout(n); v && vistos.insert(v).second) {
            taps_.add(v);
            valtaps_.add(v->val());
          }
    }
  }
  for (int i = 1; i <= maxilha(); ++i)
    for (int j = 1; j <= ilha(i)->maxcco(); ++j)
      coleta(static_cast<DEVICE *>(ilha(i)->cco(j))->model(), h, false);
  marcamodelos();
  ajustou();
  // The first step's history reads the blocks' stored inputs: bring them to the present state.
  for (MODEL *m : modelos_)
    for (int k = 1; k <= m->nvars(); ++k)
      m->var(k)->res();
  cronometro.para(11);
  // Comes after the collection, since the matrix is assembled from models already in mode 1 and
  // updated, and after slot 11 stops, since assembly and factorisation have slots of their own.
  montasistema();
  freqbarras(h_, 1);
  return 1;
}

// Assembles and factors the nodal matrix for the present numbering. With no equations it returns
// before factoring, and solucaorede likewise returns at once.
void DYNSIMa::montasistema()
{
  const unsigned n = nequacoes();
  {
    Faixa f(cronometro, 2);
    sis_.redimensiona(n, 2);
    if (n == 0)
      return;
    sis_.setmatriz(montaybus());
    for (unsigned k = 1; k <= n; ++k) {
      // A node with nothing on its diagonal would make the matrix singular; a small conductance of
      // 1e-4 gives it a pivot.
      complex &d = sis_.A.elem(k, k);
      if (d == complex(0.0))
        d = complex(1e-4, 0.0);
    }
  }
  Faixa f(cronometro, 3);
  sis_.fatora();
  ++montagens_;
}

// The integration step comes from hint_, the value last written, and the options are replayed from
// their stored bits. With opmodoz_ never set, 0x800 is replayed, that is setmodoz(1).
void DYNSIMa::reaplicaajustes()
{
  APPS::reaplicaajustes();
  for (MODEL *m : modelos_)
    m->setintegr(1, hint_);
  retomamodo(1);
  setoption(oplim_ | optap_ | oprem_ | (opmodoz_ ? opmodoz_ : 0x800));
}

// ---- Network ---------------------------------------------------------------------------------------

void DYNSIMa::montafixos()
{
  marcafix_.marca();
  fixos_.clear();
  pfixo_.assign((size_t)maxbarra() + 2, 0);
  for (int i = 1; i <= maxbarra(); ++i) {
    BARRA *b = barra(i);
    pfixo_[(size_t)i] = (unsigned)fixos_.size();
    const bool um = nosbarra(b) == 1 && b->model3ph() == MOD_SEQPOS;
    for (int j = 1; j <= b->maxshunt(); ++j) {
      auto *c = um ? dynamic_cast<BUILTINSHT *>(b->shunt(j)->model()) : nullptr;
      // FIXO marks a model that the injection pass need not update: an active built-in shunt of
      // fixed admittance in mode 1, on a single-node positive-sequence bus.
      fixos_.push_back(c && c->ativo() && c->admitanciafixa() && c->modo() == 1 ? FIXO : 0);
    }
    for (int j = 1; j <= b->maxserie(); ++j) {
      SERIE *s = b->serie(j);
      const double *fontes[6];
      complex k;
      // The two flags are independent: FIXO skips the model's update, TRANSFERE skips its current.
      // A series device is classified per terminal, so its two ends may differ.
      fixos_.push_back((um && pifixo(s, s->terminal(b), 1, fontes) && !fontes[4] && !fontes[5] ? FIXO : 0) |
                       (transferencia(s, s->terminal(b), k) ? TRANSFERE : 0));
    }
  }
}

// Builds the right-hand side from the present voltages: each model is updated, then its current is
// read and subtracted from its bus's sum. The matrix is not touched.
void DYNSIMa::injecoes()
{
  Faixa f4(cronometro, 4);
  // The factors belong to this analysis's numbering.
  retomanumeracao();
  retomaajustes();
  sis_.b.zera();
  // One stamp serves the whole pass, so a series device met from both its buses is updated under
  // the same value each time.
  carimbo_ = BLC::novocarimbo();
  if (!marcafix_.atual())
    montafixos();
  for (int i = 1; i <= maxbarra(); ++i) {
    BARRA *b = barra(i);
    const int nb = nosbarra(b), mb = b->model3ph();
    complex I[4] = {0.0, 0.0, 0.0, 0.0};
    for (int j = 1; j <= b->maxshunt(); ++j) {
      SHUNT *sh = b->shunt(j);
      if (MODEL *m = sh->model(); m && !fixo(i, j)) {
        Faixa f(cronometro, 5);
        atualizamodelo(m);
      }
      // A shunt must share its bus's phase model; the one exception is a positive-sequence shunt
      // on a MOD_SEQPNZ bus.
      VERIFICA((sh->model3ph() == b->model3ph()) ||
               (sh->model3ph() == MOD_SEQPOS && b->model3ph() == MOD_SEQPNZ));
      const int nd = sh->state()->nodes() < nb ? sh->state()->nodes() : nb;
      for (int k = 1; k <= nd; ++k)
        I[k] -= complex(sh->state()->corrinj(k));
    }
    for (int j = 1; j <= b->maxserie(); ++j) {
      SERIE *se = b->serie(j);
      const int t = se->terminal(b);
      if (MODEL *m = se->model(); m && !fixo(i, b->maxshunt() + j)) {
        Faixa f(cronometro, 6);
        m->atualiza(carimbo_, 0);
      }
      // A transfer admittance held by the matrix already carries this current; subtracting it here
      // would count it twice.
      if (!transfere(i, b->maxshunt() + j))
        subtraiinjecao(I, mb, se->state(), t);
    }
    for (int k = 1; k <= nb; ++k) {
      // posicao is 0-based and the vector 1-based, so a bus with posicao 3 and three nodes fills
      // elements 4 to 6.
      sis_.b.elem((unsigned)b->posicao + (unsigned)k) = I[k];
      if (!naofinito_ && !(std::isfinite(I[k].real()) && std::isfinite(I[k].imag())))
        injecaonaofinita(i);
    }
  }
}

// Goes back over the bus's devices to name the first one whose own current is not finite, since
// the sum alone cannot tell. Series currents are recomputed one device at a time. If none is
// found, only the bus stays recorded.
void DYNSIMa::injecaonaofinita(int i)
{
  BARRA *b = barra(i);
  naofinito_.barra = b;
  auto finito = [](complex c) { return std::isfinite(c.real()) && std::isfinite(c.imag()); };
  for (int j = 1; j <= b->maxshunt(); ++j) {
    STATEsht *st = b->shunt(j)->state();
    for (int k = 1; k <= st->nodes(); ++k)
      if (!finito(complex(st->corrinj(k)))) {
        naofinito_.device = b->shunt(j);
        naofinito_.modelo = b->shunt(j)->model();
        return;
      }
  }
  for (int j = 1; j <= b->maxserie(); ++j) {
    SERIE *se = b->serie(j);
    complex I[4] = {0.0, 0.0, 0.0, 0.0};
    subtraiinjecao(I, b->model3ph(), se, se->terminal(b));
    for (int k = 1; k <= nosbarra(b); ++k)
      if (!finito(I[k])) {
        naofinito_.device = se;
        naofinito_.modelo = se->model();
        return;
      }
  }
}

// Gives the size of a variable's change and records the first one that is not finite; later ones
// are mostly consequences, so they do not replace it.
double DYNSIMa::mudanca(MODEL *m, int k, double d)
{
  const double t = tamanho(d);
  if (t == HUGE_VAL && !naofinito_) {
    naofinito_.modelo = m;
    naofinito_.var = m->var(k);
    naofinito_.device = m->device();
  }
  return t;
}

// Repeats injections and linear solution until the largest voltage change of a pass is within
// tol_, and returns that of the last pass. With metiter_ 2 it makes one pass and leaves the
// iterating to passo. Otherwise maxiter_ = 10 allows at most 11 passes, as the test follows the
// solution.
double DYNSIMa::solucaorede()
{
  double r = 0.0;
  if (nequacoes() == 0)
    return 0.0;
  for (int passes = 0;; ++passes) {
    r = 0.0;
    injecoes();
    {
      Faixa f(cronometro, 7);
      sis_.resolve();
    }
    Faixa f(cronometro, 8);
    for (int i = 1; i <= maxbarra(); ++i) {
      BARRA *b = barra(i);
      for (int k = 1; k <= nosbarra(b); ++k) {
        const complex x = sis_.x.valor((unsigned)b->posicao + (unsigned)k);
        tens &V = b->state()->tensao(k);
        const double d = tamanho(std::abs(complex(V) - x));
        V = tens(x.real(), x.imag());
        // The strict comparison keeps the first bus with the largest change, so once one is
        // infinite barramaior_ stays there for the record below.
        if (d > r) {
          r = d;
          barramaior_ = i;
        }
      }
    }
    if (r == HUGE_VAL && !naofinito_)
      naofinito_.barra = barra(barramaior_);
    if (metiter_ == 2 || r <= tol_ || r == HUGE_VAL || passes + 1 > maxiter_)
      break;
  }
  return r;
}

// ---- Models ----------------------------------------------------------------------------------------

void DYNSIMa::atualizamodelo(MODEL *m)
{
  if (!recalculamodelos)
    if (PROGRAMAS *pg = programas(m))
      if (PROGRAMADO *p = programa(m, *pg, PROGRAMA::ATUALIZACAO); p && m->saida->device()) {
        double *v = p->v.data();
        p->p.carrega(v);
        if (p->p.executa(v, carimbo_, true) == -1) {
          p->p.devolve(v, carimbo_, true);
          m->saida->inic();
          return;
        }
      }
  m->atualiza(carimbo_, 0);
}

// Runs a whole model pass as a program and raises r to its largest change. On false nothing has
// been written back, and the caller does the pass through the blocks.
bool DYNSIMa::recalculaprograma(MODEL *m, int a, double &r)
{
  if (recalculamodelos)
    return false;
  PROGRAMAS *pg = programas(m);
  PROGRAMADO *p = pg ? programa(m, *pg, a == 0 ? PROGRAMA::RECALCHIST : PROGRAMA::RECALCULO) : nullptr;
  if (!p)
    return false;
  double *v = p->v.data();
  p->p.carrega(v);
  if (p->p.executa(v, carimbo_) != -1)
    return false;
  p->p.devolve(v, carimbo_);
  // The changes in the order the blocks' pass finds them.
  const int n = m->nvars();
  // Algebraic variables come before differential ones, as in the block pass, so the same variable
  // is recorded first when several are not finite. At a = 0 only the differential ones count.
  for (int tipo : {TV_ALG, TV_DIF})
    for (int k = 1; k <= n; ++k)
      if (m->var(k)->e(tipo) && (a != 0 || tipo == TV_DIF))
        r = std::max(r, mudanca(m, k, v[p->p.mudanca(k)]));
  return true;
}

// Solves each model's variables against the present voltages, and returns the largest change met.
// Pass a = 0 opens the step: it is made once per model and, by substitution, covers only the
// differential variables, with their history.
double DYNSIMa::residuomodelos(int a)
{
  Faixa f9(cronometro, 9);
  retomaajustes();
  const double tolm = 10.0 * tol_;
  const int limite = maxiter_ / 2;
  double R = 0.0;
  for (MODEL *m : modelos_) {
    const int n = m->nvars();
    Mat<double> J;
    Vet<double> x;
    for (int p = 0;; ++p) {
      double r = 0.0;
      carimbo_ = BLC::novocarimbo();
      if (metmdl_ == 4) {
        if (!recalculaprograma(m, a, r)) {
          if (a != 0)
            for (int k = 1; k <= n; ++k)
              if (m->var(k)->e(TV_ALG))
                r = std::max(r, mudanca(m, k, recalculopasse(m->var(k), carimbo_, a == 0)));
          for (int k = 1; k <= n; ++k)
            if (m->var(k)->e(TV_DIF))
              r = std::max(r, mudanca(m, k, recalculopasse(m->var(k), carimbo_, a == 0)));
        }
      } else {
        // The other method is Newton's, on a small dense Jacobian per model: linhadp gives the
        // residual and its derivatives, of which only those with respect to the model's own
        // variables enter J.
        J.redimensiona(n, n);
        J.zera();
        x.redimensiona(n);
        dP linha(1);
        for (int k = 1; k <= n; ++k) {
          linha.limpa();
          const double res = m->var(k)->linhadp(&linha, a, 7);
          x(k) = res;
          r = std::max(r, mudanca(m, k, res));
          if (a != 0)
            for (dFdX *t : linha.mdl)
              if (int c = m->posvar(static_cast<VARMDL *>(t->var), 0))
                J(k, c) += t->coef;
        }
        if (a != 0) {
          for (int k = 1; k <= n; ++k)
            if (J(k, k) == 0.0)
              J(k, k) = 1e-4;
          // The correction is subtracted, as x holds the residuals; if the system cannot be
          // solved, the variables keep their values for this pass.
          if (J.resolve(x))
            for (int k = 1; k <= n; ++k)
              m->setvar(k, m->var(k)->val() - x(k));
        }
      }
      // R keeps the largest change of every inner pass, not just the last. A model that had to
      // move therefore reports it even after settling, and passo solves the network again with the
      // new values.
      R = std::max(R, r);
      if (metiter_ == 2 || a == 0 || r <= tolm || r == HUGE_VAL || p + 1 > limite)
        break;
    }
    if (R == HUGE_VAL)
      break;
  }
  return R;
}

// ---- Step ------------------------------------------------------------------------------------------

int DYNSIMa::passo(EVENTS *eventos, double t)
{
  Faixa f1(cronometro, 1);
  temposimulacao = t;
  int agiram = 0;
  if (eventos && eventos->lista.n > 0) {
    Faixa f(cronometro, 10);
    agiram = eventos->exec(t);
  }
  // A model replaced since the listing is gone: nothing reads the list (nor the taps) before the
  // analysis is built again, as after a switching.
  const bool trocados = !modelosatuais(modelos_, series_);
  if (trocados)
    podamodelos(modelos_, series_);
  // Before anything reads the models this step: their histories move on from their integration.
  retomaajustes();
  int mudancas = 0;
  // The taps belong to the listed models, so none is read once a model was replaced. A movement
  // above 1e-8 updates the tap changer's model before the matrix is assembled from it.
  for (int k = 1; k <= (trocados ? 0 : taps_.n); ++k) {
    const double v = taps_[k]->val();
    if (std::fabs(v - valtaps_[k]) > 1e-8) {
      valtaps_[k] = v;
      if (auto *raiz = dynamic_cast<MODEL *>(taps_[k]->partof ? taps_[k]->partof->root() : nullptr))
        raiz->atualiza(0, 0);
      ++mudancas;
    }
  }
  if (!topologiaok() || trocados) {
    // A step cannot go on with matrices that no longer describe the network.
    if (!inicializa(0.0)) {
      status_ = 1;
      throw EXCEPTION("FALHA NA REINICIALIZACAO APOS MUDANCA DE TOPOLOGIA");
    }
  } else if (agiram || mudancas) {
    montasistema();
  }
  iter_ = 0;
  naofinito_ = NAOFINITO();
  ultimo_ = residuomodelos(0);
  // A value that is not finite only spreads: the step has diverged where it arose.
  while (ultimo_ != HUGE_VAL) {
    const double d = solucaorede();
    ++iter_;
    // With voltages that are not finite the models are left alone, so the bad values do not spread
    // into their states.
    const double m = d == HUGE_VAL ? d : residuomodelos(iter_);
    ultimo_ = std::max(d, m);
    if (ultimo_ <= tol_ || iter_ > maxiter_)
      break;
  }
  if (ultimo_ == HUGE_VAL)
    status_ = 1;
  else
    status_ = (iter_ < maxiter_ && ultimo_ <= tol_) ? 0 : 2;
  if (status_ == 0) {
    {
      Faixa f(cronometro, 12);
      for (int i = 1; i <= maxilha(); ++i) {
        double sw = 0.0;
        for (const Inercia &g : inercias(i))
          sw += pesoinercia(g);
        // An island with no inertia has no speed of its own: it keeps its last frequency.
        if (sw != 0.0)
          setfreq(velocidadeilha(i) / (2.0 * PI * Hzbase), i);
      }
      freqbarras(h_, 0);
    }
    if (reles_ == 4096) {
      Faixa f(cronometro, 13);
      atualizareles();
    }
  }
  return status_;
}

// ---- Islands ---------------------------------------------------------------------------------------

double DYNSIMa::anguloref(int i)
{
  double sw = 0.0, s = 0.0;
  for (const Inercia &g : inercias(i)) {
    const double M = pesoinercia(g);
    sw += M;
    s += M * g.le(Inercia::DELT);
  }
  return s / (sw == 0.0 ? 1.0 : sw);
}

double DYNSIMa::velocidadeilha(int i)
{
  double sw = 0.0, s = 0.0;
  for (const Inercia &g : inercias(i)) {
    const double M = pesoinercia(g);
    sw += M;
    s += M * g.le(Inercia::W);
  }
  // The mean is per unit and leaves here in radians per second; passo divides by the same factor
  // to hand setfreq a per-unit value.
  return 2.0 * PI * Hzbase * s / (sw == 0.0 ? 1.0 : sw);
}

void DYNSIMa::setdelto(int i)
{
  if (i == 0) {
    for (int k = 1; k <= maxilha(); ++k)
      setdelto(k);
    return;
  }
  // The reference is taken once, before any write, so every generator of the island is measured
  // from the same angle.
  const double a = anguloref(i);
  for (const Inercia &g : inercias(i))
    g.m->setvalor("delto", g.le(Inercia::DELT) - a, nullptr);
}

// Returns the first island with a generator at least limite degrees from the inertia-weighted
// reference, or 0 when there is none.
int DYNSIMa::verificaangulo(double, double limite)
{
  for (int i = 1; i <= maxilha(); ++i) {
    const double ref = anguloref(i);
    double menor = ref, maior = ref;
    for (const Inercia &g : inercias(i)) {
      const double d = g.le(Inercia::DELT);
      menor = std::min(menor, d);
      maior = std::max(maior, d);
    }
    const double lim = limite * PI / 180.0;
    // The truncated quotient is nonzero once the deviation reaches the limit: at 180 degrees, 3.0
    // rad gives 0 and 3.2 rad gives 1.
    if ((int)(std::fabs(ref - menor) / lim) != 0 || (int)(std::fabs(ref - maior) / lim) != 0)
      return i;
  }
  return 0;
}
