#include "apps/linearz/slinear.h"

#include "apps/linearz/paralelo.h"
#include "see/models/blcs.h"
#include "see/models/edicoes.h"
#include "see/models/grpbuiltcrg.h"
#include "see/models/grpio.h"
#include "see/models/models.h"
#include "see/nvdevc.h"
#include "see/nvdevcs.h"
#include "see/state/state.h"
#include "utils/global.h"
#include "utils/numeric/excecao.h"
#include "utils/values/monofas.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <typeinfo>
#include <unordered_set>

namespace
{
double angulo(complex V)
{
  return (V.real() == 0.0 && V.imag() == 0.0) ? 0.0 : std::atan2(V.imag(), V.real());
}
// What oSHUNT::inic writes on one component, taken from the program's values that devolve has
// just left in the inputs' sources instead of through the block's inputs; false when the block
// is of another kind or has more components.
bool injecaodoprograma(BLCOUT *s, const PROGRAMA &p, const double *v)
{
  const std::vector<int> &e = p.entradassaida();
  if (e.size() < 4 || typeid(*s) != typeid(oSHUNT) || s->nodes() != 1)
    return false;
  double x[4];
  for (size_t i = 0; i < 4; ++i)
    x[i] = e[i] >= 0 ? v[e[i]] : 0.0;
  static_cast<oSHUNT *>(s)->inicvalores(x);
  return true;
}

// A pair returned by a call, its parts held in registers of their own: left to pair them, the
// compiler takes such a pair through a stack slot written in halves and read back whole, a load
// that waits until every store before it has left the processor. The values are x's.
[[gnu::always_inline]] inline complex emregistros(complex x)
{
  double r = x.real(), i = x.imag();
#if defined(__x86_64__) || defined(__i386__)
  asm("" : "+x"(r), "+x"(i));
#endif
  return complex(r, i);
}

// x added into a sum's two parts, each in turn as += adds it.
[[gnu::always_inline]] inline void somapartes(double &sr, double &si, complex x)
{
  x = emregistros(x);
  sr += x.real();
  si += x.imag();
}

// Current mode, a one-component positive-sequence state at the bus voltage V: its admittance's
// current plus its injection (STATEsht::corrente with the voltage given) added into the sum's
// parts sr, si. False, nothing added, for another state.
[[gnu::always_inline]] inline bool correnteestado(STATEsht *st, const complex &V, double &sr, double &si)
{
  if (st->nodes() < 1 || st->model3ph() != MOD_SEQPOS)
    return false;
  const corr Y = emregistros(st->admt(1, 1)) * tens(V);
  const corr I = Y + emregistros(st->corrinj(1));
  sr += I.real();
  si += I.imag();
  return true;
}

// The same into S.
[[gnu::always_inline]] inline bool correnteestado(STATEsht *st, const complex &V, complex &S)
{
  double sr = S.real(), si = S.imag();
  if (!correnteestado(st, V, sr, si))
    return false;
  S = complex(sr, si);
  return true;
}

} // namespace

// What injecaodoprograma writes into the state, into a record whose device passed its checks.
bool SLINEAR::injecaoregistro(InjecaoPrograma &r, const PROGRAMA &p, const double *v)
{
  const std::vector<int> &e = p.entradassaida();
  if (e.size() < 4)
    return false;
  auto x = [&](int i) { return e[(size_t)i - 1] >= 0 ? v[e[(size_t)i - 1]] : 0.0; };
  r.S = complex(x(1), x(2));
  r.Y = complex(x(3), x(4));
  r.pendente = true;
  return true;
}

namespace
{
// The same for a series output block (oSERIE::inicvalores), which in power mode leaves its
// terminal-voltage blocks unevaluated: true when it wrote, with era false when the blocks are
// left pending now and were not before (the block is then to be listed).
bool seriedoprograma(BLCOUT *s, const PROGRAMA &p, const double *v, int stamp, bool &era)
{
  const std::vector<int> &e = p.entradassaida();
  if (e.size() != 10 || typeid(*s) != typeid(oSERIE))
    return false;
  double x[10];
  for (size_t i = 0; i < 10; ++i)
    x[i] = e[i] >= 0 ? v[e[i]] : 0.0;
  oSERIE *o = static_cast<oSERIE *>(s);
  const bool antes = o->pendente();
  if (!o->inicvalores(x, stamp))
    return false;
  era = antes || !o->pendente();
  return true;
}

} // namespace

SLINEAR::SLINEAR(SEE *see, int ordem, int modo) : LINEARZ(see, ordem, modo), sis_(nincognitas()) {}

SLINEAR::SLINEAR(ILHA *ilha, int ordem) : LINEARZ(ilha, ordem), sis_(nincognitas())
{
  fatorinicial_ = 0.0;
}

SLINEAR::~SLINEAR() = default;

bool SLINEAR::inicializa(int metodo, double passo)
{
  cronometro.inicia(11);
  const bool ok = numera(metodo, passo);
  if (ok) {
    sis_.redimensiona(nincognitas(), 2);
    // Nothing saved under the new numbering.
    std::vector<double>().swap(salvas_);
  }
  cronometro.para(11);
  return ok;
}

// ---- Mismatch -----------------------------------------------------------------------------------------

void SLINEAR::somabarra(BARRA *b, int n, complex *S, int stamp, bool shunts, bool mutuas, bool cronometra)
{
  const int modo = modelo();
  const int mb = b->model3ph();
  const bool diretos = (modo == 1 || modo == 2) && n == 1 && b->seq >= 1 && b->seq <= maxbarra() &&
                       barra(b->seq) == b && preparadiretos();
  if (diretos && diretabarra(b->seq)) {
    somaplana(b->seq, S, stamp, shunts, mutuas, cronometra);
    return;
  }
  if (shunts) {
    for (int j = 1; j <= b->maxshunt(); ++j) {
      SHUNT *s = b->shunt(j);
      // A direct one: summed from its formula (power mode) or read from its state (current mode).
      BUILTINSHT *carga = diretos ? cargadireta(b->seq, j) : nullptr;
      if (carga && modo == 2) {
        const complex V = b->state()->tensao(1);
        S[1] += carga->potencia(V.real(), V.imag());
        cargaspendentes_ = true;
        continue;
      }
      const int q = diretos ? posicaoshunt(b->seq, j) : -1;
      somashunt(s, carga ? nullptr : s->model(), q, n, S, stamp, cronometra);
    }
  }
  for (int j = 1; j <= b->maxserie(); ++j) {
    if (diretos)
      if (const Ramo *r = ramo(b->seq, j)) {
        S[1] += modo == 2 ? potenciadireta(*r) : correntedireta(*r);
        continue;
      }
    somaserie(b, b->serie(j), mb, n, S, stamp, mutuas, cronometra);
  }
}

void SLINEAR::somaplana(int i, complex *S, int stamp, bool shunts, bool mutuas, bool cronometra)
{
  const int modo = modelo();
  // S[1] held in two locals while the shunts' sums made here add into it, each term's parts in
  // turn as += adds them; written back around the calls that add into S themselves.
  double sr = S[1].real(), si = S[1].imag();
  if (shunts)
    for (unsigned p = primshunt(i); p < primshunt(i + 1); ++p) {
      BUILTINSHT *carga = cargaem(p);
      if (carga && modo == 2) {
        somapartes(sr, si, potenciacarga(p, tensaobarra(i)));
        // Set before a pass on both threads, which then only reads it.
        if (!cargaspendentes_)
          cargaspendentes_ = true;
        continue;
      }
      SHUNT *sh = shuntem(p);
      const complex V = tensaobarra(i);
      // A record's device lies on the bus (preparainjecoes): its object is not reached.
      const bool nabarra = injecaoprograma(p) || sh->barra() == barra(i);
      MODEL *m = carga ? nullptr : modeloshunt(p);
      // Without a model to update, in current mode: what somashunt sums from the state, here.
      if (!m && modo == 1 && nabarra && correnteestado(sh->state(), V, sr, si))
        continue;
      S[1] = complex(sr, si);
      somashunt(sh, m, (int)p, 1, S, stamp, cronometra, nabarra ? &V : nullptr);
      sr = S[1].real();
      si = S[1].imag();
    }
  S[1] = complex(sr, si);
  const unsigned fim = primserie(i + 1);
  for (unsigned p = primserie(i); p < fim; ++p) {
    // The direct entries summed in a run, up to a device that goes through its model.
    p = somadiretos(i, p, fim, S[1]);
    if (p == fim)
      break;
    BARRA *b = barra(i);
    somaserie(b, b->serie((int)(p - primserie(i)) + 1), MOD_SEQPOS, 1, S, stamp, mutuas, cronometra, (int)p);
  }
}

void SLINEAR::somashunt(SHUNT *s, MODEL *m, int q, int n, complex *S, int stamp, bool cronometra, const complex *V)
{
  const int modo = modelo();
  if (m) {
    if (cronometra)
      cronometro.inicia(5);
    GuardaProgramas *g = nullptr;
    if (q >= 0)
      if (const int v = vagashunt((unsigned)q); v >= 0)
        g = &gprogshunt_[(size_t)v];
    // The injection its program gives kept in the record, summed from there with the state's
    // arithmetic (STATEsht::potenciapos).
    InjecaoPrograma *ip = q >= 0 ? injecaoprograma((unsigned)q) : nullptr;
    const bool registro = ip && V && modo == 2;
    const bool kept = atualizamodelo(m, stamp, g, q, registro);
    if (cronometra)
      cronometro.para(5);
    if (kept) {
      const InjecaoPrograma &r = *ip;
      const complex U = *V;
      const complex I = r.Y * U;
      S[1] += complex(U * std::conj(I) + r.S);
      return;
    }
  }
  STATEsht *st = s->state();
  const int nd = st->nodes() < n ? st->nodes() : n;
  if (V && nd == 1 && st->model3ph() == MOD_SEQPOS) {
    if (modo == 2) {
      S[1] += complex(st->potenciapos(tens(*V)));
      return;
    }
    // corrente(1) with the bus voltage given: the admittance's current, then the injection.
    if (modo == 1 && correnteestado(st, *V, S[1]))
      return;
  }
  for (int c = 1; c <= nd; ++c)
    S[c] += modo == 2 ? complex(st->potencia(c)) : complex(st->corrente(c));
}

void SLINEAR::somaserie(BARRA *b, SERIE *s, int mb, int n, complex *S, int stamp, bool mutuas, bool cronometra, int q)
{
  const int modo = modelo();
  const int t = s->terminal(b);
  if (cronometra)
    cronometro.inicia(6);
  // A device updated ahead (seriesemduas) is not reached again.
  if (MODEL *m = s->model(); m && !(q >= 0 && serieadiantada((unsigned)q))) {
    GuardaProgramas *g = nullptr;
    if (q >= 0)
      if (const int v = vagaserie((unsigned)q); v >= 0)
        g = &gprogserie_[(size_t)v];
    const int km =
        q >= 0 && !resultadokm_.empty() && (size_t)q < kmserie_.size() ? std::abs(kmserie_[(size_t)q]) : 0;
    atualizamodelo(m, stamp, g, -1, false, km);
  }
  if (mutuas && std::strcmp(s->type(), "LT") == 0) {
    LT *lt = static_cast<LT *>(s);
    for (int k = 1; k <= lt->mutuas.n; ++k) {
      Acopla a = acoplamento(lt, k, false);
      if (!a.modelo)
        continue;
      if (auto *o = dynamic_cast<oMUTUA *>(a.modelo->saida))
        o->setcirc(a.circ);
      a.modelo->atualiza(stamp, 0);
    }
  }
  if (cronometra)
    cronometro.para(6);
  STATEser *st = s->state();
  const int md = st->model3ph();
  if (md == mb) {
    for (int c = 1; c <= n; ++c)
      S[c] += modo == 2 ? complex(st->potencia(t, c)) : complex(st->corrente(t, c));
  } else if (mb == MOD_SEQPOS && md == MOD_PHASES) {
    S[1] += modo == 2 ? complex(st->potenciatotal(t, 1000)) : complex(st->correntepos(t, 1000));
  } else if (modo == 1 && mb == MOD_SEQPNZ && md == MOD_SEQPOS) {
    S[1] += complex(st->correntepos(t, 1000));
  } else if (modo == 1 && mb == MOD_SEQPNZ && md == MOD_PHASES) {
    S[1] += complex(st->correntepos(t, 1000));
    S[2] += complex(st->correnteneg(t, 1000));
    S[3] += complex(st->correntezer(t, 1000));
  } else {
    throw EXCEPTION(std::string("REPRESENTACAO DO DISPOSITIVO INCOMPATIVEL COM A BARRA: ") + s->name());
  }
}

bool SLINEAR::atualizamodelo(MODEL *m, int stamp, GuardaProgramas *g, int q, bool registro, int km)
{
  // A record made with the device (preparainjecoes) stands for its checks; whatever else writes
  // the state comes after the injection it keeps.
  InjecaoPrograma *ip = q >= 0 ? injecaoprograma((unsigned)q) : nullptr;
  auto depois = [this, ip] {
    if (ip)
      escreveinjecao(*ip);
  };
  // The output block's update of a pass a flat program did, from the values it left.
  if (stamp != 0) {
    PROGRAMADO *p = nullptr;
    if (ip) {
      if ((size_t)ip->km <= regmdl_.size() && regmdl_[(size_t)ip->km - 1].pendente) {
        p = passemdl_[(size_t)ip->km];
        regmdl_[(size_t)ip->km - 1].pendente = false;
      }
    } else if (PROGRAMAS *pg = g ? programas(m, *g) : programas(m)) {
      p = pg->passe == passeprograma_ ? pg->pendente : nullptr;
      pg->pendente = nullptr;
    }
    if (p && (ip || m->saida->device())) {
      int feito = NAOADIANTADO;
      if (!saidaadiantada_.empty()) {
        if (auto it = saidaadiantada_.find(p); it != saidaadiantada_.end())
          feito = it->second;
      } else if (q >= 0 && !resultadokm_.empty() && (size_t)q < kmshunt_.size()) {
        feito = resultadokm_[(size_t)kmshunt_[(size_t)q]];
      } else if (km > 0 && (size_t)km < resultadokm_.size()) {
        feito = resultadokm_[(size_t)km];
      }
      if (feito == NAOADIANTADO)
        feito = p->p.executa(p->v.data(), stamp, true);
      if (feito == -1) {
        p->p.devolve(p->v.data(), stamp, true);
        if (registro && injecaoregistro(*ip, p->p, p->v.data()))
          return true;
        depois();
        bool era = true;
        if (injecaodoprograma(m->saida, p->p, p->v.data()))
          return false;
        // The series block's update then counts for the pass: its other terminal's bus does
        // not update it again.
        if (seriedoprograma(m->saida, p->p, p->v.data(), stamp, era)) {
          if (!era)
            anotaserie(static_cast<oSERIE *>(m->saida));
          return false;
        }
        m->saida->inic();
        return false;
      }
    }
  }
  depois();
  m->atualiza(stamp, 0);
  return false;
}

NAOFINITO SLINEAR::naofinito() const
{
  NAOFINITO r;
  if (resmax_ != HUGE_VAL)
    return r;
  if (tiporesiduo == 2) {
    r.modelo = modelores;
    r.var = varres;
    r.device = deviceres;
  } else {
    r.barra = barrares;
  }
  return r;
}

double SLINEAR::residuo(int k)
{
  retomanumeracao();
  retomaajustes();
  cronometro.inicia(4);
  sis_.b.zera();
  barrares = nullptr;
  deviceres = nullptr;
  modelores = nullptr;
  varres = nullptr;
  resmodelo = -1e-4;
  // The residuals read their inputs under one stamp for the pass instead of the variables' own
  // (0, with which every residual evaluates its whole upstream cone again): the values are the
  // same, each block output is computed once. A residual that moves its own
  // variable (a limited integrator held at its limit) starts a new stamp, so that nothing computed
  // from the old value is reused; so does a history update of a block with outputs other than
  // model variables, which its new history may change.
  int carimbores = BLC::novocarimbo();
  const int carimbopasse = carimbores;
  ++passeprograma_;
  if (k == 0)
    renovadas_ = 0;
  leitorestomados_ = 0;
  const bool comprogramas = carimbopasse_ && !recalculamodelos;
  // Row g of the right-hand side set to x: a stored row written in place (the vector's storage
  // stays where it is within the pass), one not stored through elem, which stores it.
  double *const linhas = sis_.b.guardado(1) ? &sis_.b.valor(1) - 1 : nullptr;
  auto poe = [&](unsigned g, double x) {
    if (linhas && sis_.b.guardado(g))
      linhas[g] = x;
    else
      sis_.b.elem(g) = x;
  };
  // Variable i of model m: its residual r into row g; the variable reached only when its residual
  // is the largest so far.
  auto guarda = [&](MODEL *m, int i, VARMDL *v, unsigned g, double r) {
    poe(g, r);
    if (tamanho(r) > resmodelo) {
      resmodelo = tamanho(r);
      deviceres = m->device();
      modelores = m;
      varres = v ? v : m->var(i);
    }
  };
  // The models do not move the bus voltages: the copy serves their programs and the bus pass.
  const bool tensoes = comprogramas && preparadiretos();
  // After preparadiretos, which may start a new generation.
  const unsigned long fixas = fixasprogramas();
  carregatensoes();
  // The injections' records for the model loop and the bus pass (which writes them on either
  // thread), made here.
  preparainjecoes();
  // A flat program does the pass when every unknown of the model has an equation.
  const int ip = k == 0 ? 0 : 1;
  prepararegistros();
  // The programs looked over once, where the first model's slot would look them over: while
  // nothing else is asked, a record whose slot answers under that generation with its pass found
  // gives the pass as the look-up would. The first model that asks ends it (what it asks may look
  // the programs over again).
  unsigned long geracao = comprogramas && modelos_.n > 0 && modelos_[1] ? geracaoprogramas() : 0;
  auto achaprograma = [&](int km) -> PROGRAMADO * {
    RegModelo &r = regmdl_[(size_t)km - 1];
    r.pendente = false;
    if (!comprogramas)
      return nullptr;
    MODEL *m = modelos_[km];
    if (geracao != 0 && r.g.m == m && r.g.geracao == geracao && r.achado[ip] && maxlivre() == 0)
      return r.g.p ? r.pr[ip] : nullptr;
    geracao = 0;
    PROGRAMAS *pg = programasregistro(r, m);
    if (!pg)
      return nullptr;
    // Only a model unknown of the free list is free: without one, no look-up.
    bool livre = false;
    for (int i = 1; maxlivre() > 0 && i <= r.nvars && !livre; ++i)
      livre = livreglobal(globalmdl((unsigned)(r.indbase + i)));
    if (livre)
      return nullptr;
    if (!r.achado[ip]) {
      PROGRAMADO *pr = programa(m, *pg, k == 0 ? PROGRAMA::HISTORIA : PROGRAMA::RESIDUOS);
      r.pr[ip] = pr;
      r.compart[ip] = pr && pr->p.compartilhavel();
      r.saidadev[ip] = pr && pr->p.rede() && m->saida->device();
      r.achado[ip] = true;
    }
    return r.pr[ip];
  };
  // With a second thread, the programs of the models that read nothing outside themselves run
  // first on both threads, each into its own array; everything they would write, the residuals
  // and the blocks' passes of the others follow below in the models' order, as without. A run
  // that raised is made again there, which raises the same.
  const bool emparalelo = paralelo() && comprogramas;
  int cortemodelos = 0; // the model pass's cut in adiantados_
  saidaskm_.clear();
  if (paralelo() && saidaskm_.capacity() < (size_t)modelos_.n)
    saidaskm_.reserve((size_t)modelos_.n);
  saidaadiantada_.clear();
  resultadokm_.clear();
  // Results of this pass only, whatever way it ends.
  struct Esquece {
    std::unordered_map<const PROGRAMADO *, int> &m;
    std::vector<int> &r;
    ~Esquece()
    {
      m.clear();
      r.clear();
    }
  } esquece{saidaadiantada_, resultadokm_};
  // Every model's program found first, so that the memory of the next one is asked for while one
  // runs.
  passemdl_.assign((size_t)modelos_.n + 2, nullptr);
  for (int km = 1; km <= modelos_.n; ++km)
    passemdl_[(size_t)km] = achaprograma(km);
  adiantado_.assign((size_t)modelos_.n + 2, NAOADIANTADO);
  devolvido_.assign((size_t)modelos_.n + 2, 0);
  if (emparalelo) {
    juntado_.assign((size_t)modelos_.n + 2, 0);
    if (maiorjunt_.size() < (size_t)modelos_.n + 2) {
      maiorjunt_.resize((size_t)modelos_.n + 2);
      saidajunt_.resize((size_t)modelos_.n + 2);
    }
    adiantados_.clear();
    if (adiantados_.capacity() < (size_t)modelos_.n)
      adiantados_.reserve((size_t)modelos_.n);
    leitores_.clear();
    resultadoleitor_.assign((size_t)modelos_.n + 2, NAOADIANTADO);
    // The history pass's stamp stays its first one up to a model whose pass may renew it (its
    // program's, or its blocks' without one): the readers after that one are left to the pass.
    int ultimoleitor = modelos_.n;
    if (k == 0)
      for (ultimoleitor = 1; ultimoleitor < modelos_.n; ++ultimoleitor)
        if (const PROGRAMADO *pr = passemdl_[(size_t)ultimoleitor]; !pr || pr->p.renova())
          break;
    for (int km = 1; km <= modelos_.n; ++km) {
      // From the model's record, whose slot the walk just took: the program's own fields are first
      // reached on its thread.
      RegModelo &r = regmdl_[(size_t)km - 1];
      if (passemdl_[(size_t)km] && r.compart[ip] && isoladoregistro(r, modelos_[km]))
        adiantados_.push_back(km);
      else if (km <= ultimoleitor && passemdl_[(size_t)km] && r.compart[ip] && leitoradiante(km))
        leitores_.push_back(km);
    }
    const int carimbo = carimbores;
    // Each model's voltage inputs read the copy of the bus voltages, as below.
    if (tensoes)
      preparatensoes(k == 0 ? 0 : 1);
    // The right-hand side's values, which a thread writes directly where every row it writes is
    // stored (elem would write the vector's own fields from both threads).
    double *const bv = nincognitas() > 0 && sis_.b.guardado(1) ? &sis_.b.valor(1) - 1 : nullptr;
    // Every row stored: no model's rows asked one by one.
    const bool todas = todasguardadas();
    const int nad = (int)adiantados_.size();
    // The history pass: who may read the models that renew the stamp.
    const bool renovaadiante = k == 0;
    if (renovaadiante)
      marcaleitores();
    cortemodelos = nad;
    emduas(nad, &fracres_, [this, carimbo, fixas, tensoes, k, ip, bv, todas, nad, renovaadiante](int i, int parte) {
      // The models that read others (leitoradiante) first on the second range's thread, in their
      // order, each into its own array; the pass takes a run in the model's turn when the stamp is
      // still this one, and writes it back there.
      if (parte == 1 && i == corteduas())
        for (size_t q = 0; q < leitores_.size(); ++q) {
          const int kl = leitores_[q];
          PROGRAMADO *pl = passemdl_[(size_t)kl];
          if (q + 1 < leitores_.size())
            passemdl_[(size_t)leitores_[q + 1]]->p.adianta(fixas);
          try {
            pl->p.carrega(pl->v.data(), fixas);
            PROGRAMA::TENSOES tp;
            const PROGRAMA::TENSOES *tv =
                tensoes ? tensoesprograma(kl, ip, *pl, regmdl_[(size_t)kl - 1].g.geracao, tp) : nullptr;
            resultadoleitor_[(size_t)kl] = pl->p.executa(pl->v.data(), carimbo, false, tv);
          } catch (...) {
            resultadoleitor_[(size_t)kl] = NAOADIANTADO;
          }
        }
      const int km = adiantados_[(size_t)i];
      PROGRAMADO *pr = passemdl_[(size_t)km];
      // The memory of the models this thread runs next asked for ahead, as the serial loop does:
      // records and arrays farther on, the next one's loaded values (within this thread's half:
      // reading them reads that program's mark of its last load).
      if (i + 2 * ADIANTEPROGRAMA < nad)
        buscaprograma(passemdl_[(size_t)adiantados_[(size_t)(i + 2 * ADIANTEPROGRAMA)]], false);
      if (i + ADIANTEPROGRAMA < nad)
        buscaprograma(passemdl_[(size_t)adiantados_[(size_t)(i + ADIANTEPROGRAMA)]], true);
      if (i + 1 < (parte == 0 ? corteduas() : nad))
        passemdl_[(size_t)adiantados_[(size_t)i + 1]]->p.adianta(fixas);
      try {
        pr->p.carrega(pr->v.data(), fixas);
        PROGRAMA::TENSOES tp;
        const PROGRAMA::TENSOES *tv =
            tensoes ? tensoesprograma(km, k == 0 ? 0 : 1, *pr, regmdl_[(size_t)km - 1].g.geracao, tp) : nullptr;
        const int r = pr->p.executa(pr->v.data(), carimbo, false, tv);
        adiantado_[(size_t)km] = r;
        // The write-back on this thread: a model run ahead reads nothing of another's. A pass
        // that renews the stamp writes back here only when no model before it may read its
        // blocks (else in turn), and stamps its outputs again in turn; one whose stamp another
        // model's history step renewed before it writes back again there.
        const bool renova = pr->p.renova();
        const bool junta = !renova || (renovaadiante && primeiroleitor_[(size_t)km] > km);
        if (r == -1 && junta) {
          pr->p.devolve(pr->v.data(), carimbo);
          devolvido_[(size_t)km] = carimbo;
        }
        // What the pass does in the model's turn, done here when written back: the output update
        // left pending, the residuals into their rows and the largest of them (the first met, as
        // the pass compares), so that the pass only compares that one (and renews the stamp
        // where the pass does).
        bool guardadas = bv != nullptr;
        for (int j = 1; guardadas && !todas && j <= regmdl_[(size_t)km - 1].nvars; ++j)
          guardadas = sis_.b.guardado(globalmdl((unsigned)(regmdl_[(size_t)km - 1].indbase + j)));
        if (r == -1 && junta && guardadas) {
          RegModelo &rg = regmdl_[(size_t)km - 1];
          if (pr->p.rede()) {
            if ((size_t)km < injkm_.size() && injkm_[(size_t)km]) {
              rg.pendente = true;
            } else {
              rg.g.p->pendente = pr;
              rg.g.p->passe = passeprograma_;
            }
          }
          double maior = -HUGE_VAL;
          int qual = 0;
          for (int j = 1; j <= rg.nvars; ++j) {
            const int q = pr->p.residuo(j);
            const double x = q < 0 ? 0.0 : pr->v[(size_t)q];
            bv[globalmdl((unsigned)(rg.indbase + j))] = x;
            if (tamanho(x) > maior) {
              maior = tamanho(x);
              qual = j;
            }
          }
          juntado_[(size_t)km] = renova ? -qual : qual;
          maiorjunt_[(size_t)km] = maior;
          saidajunt_[(size_t)km] = rg.saidadev[k == 0 ? 0 : 1];
        }
      } catch (...) {
        adiantado_[(size_t)km] = NAOADIANTADO;
      }
    });
    cortemodelos = corteduas();
  }
  // The outputs of a model whose turn renews the stamp are stamped under it after the loop, on
  // both threads, unless a model that may read them has its turn first (primeiroleitor_): the
  // pending ones are stamped then, in order. The stamps are those of the turns; a pass that raises
  // writes them on its way out.
  carimbados_.clear();
  int leitor = modelos_.n + 1;
  struct Carimbos {
    SLINEAR &s;
    void escreve()
    {
      for (const auto &[km, c] : s.carimbados_)
        s.passemdl_[(size_t)km]->p.carimba(c);
      s.carimbados_.clear();
    }
    ~Carimbos() { escreve(); }
  } carimbos{*this};
  const bool adiacarimbos = k == 0 && emparalelo && primeiroleitor_.size() == (size_t)modelos_.n + 2;
  for (int km = 1; km <= modelos_.n; ++km) {
    MODEL *m = modelos_[km];
    if (km >= leitor) {
      carimbos.escreve();
      leitor = modelos_.n + 1;
    }
    // A model whose turn its thread took: the stamp renewed where its pass renews it, its outputs
    // stamped under it (their values stand as its thread wrote them: nothing before it read
    // them), or written back again under a stamp renewed since; its largest residual compared,
    // its output update listed.
    if (emparalelo && juntado_[(size_t)km]) {
      int j = juntado_[(size_t)km];
      if (j < 0) {
        carimbores = BLC::novocarimbo();
        if (adiacarimbos) {
          carimbados_.emplace_back(km, carimbores);
          leitor = std::min(leitor, primeiroleitor_[(size_t)km]);
        } else {
          passemdl_[(size_t)km]->p.carimba(carimbores);
        }
        j = -j;
        ++renovadas_;
      } else if (devolvido_[(size_t)km] != carimbores) {
        PROGRAMADO *pr = passemdl_[(size_t)km];
        pr->p.devolve(pr->v.data(), carimbores);
      }
      const double maior = maiorjunt_[(size_t)km];
      if (maior > resmodelo) {
        resmodelo = maior;
        deviceres = m->device();
        modelores = m;
        varres = m->var(j);
      }
      if (saidajunt_[(size_t)km])
        saidaskm_.push_back(km);
      continue;
    }
    {
      if (comprogramas)
        adiantaprogramas(km);
      PROGRAMADO *pr = passemdl_[(size_t)km];
      if (PROGRAMADO *prox = passemdl_[(size_t)km + 1]; prox && adiantado_[(size_t)km + 1] == NAOADIANTADO)
        prox->p.adianta(fixas);
      if (pr) {
        const PROGRAMA &p = pr->p;
        double *v = pr->v.data();
        int feito = adiantado_[(size_t)km];
        // A model that reads others, run ahead under this stamp.
        if (feito == NAOADIANTADO && emparalelo && carimbores == carimbopasse) {
          feito = resultadoleitor_[(size_t)km];
          if (feito != NAOADIANTADO)
            ++leitorestomados_;
        }
        if (feito == NAOADIANTADO) {
          p.carrega(v, fixas);
          PROGRAMA::TENSOES tp;
          const PROGRAMA::TENSOES *tv =
              tensoes ? tensoesprograma(km, k == 0 ? 0 : 1, *pr, regmdl_[(size_t)km - 1].g.geracao, tp) : nullptr;
          feito = p.executa(v, carimbores, false, tv);
        }
        if (feito == -1) {
          if (p.renova())
            carimbores = BLC::novocarimbo();
          // Written back ahead under the same stamp, or again under the pass's present one.
          if (devolvido_[(size_t)km] != carimbores)
            p.devolve(v, carimbores);
          // Found by the walk: the model's record holds its programs' record and counts.
          RegModelo &r = regmdl_[(size_t)km - 1];
          if (p.rede()) {
            // A device whose injection the record keeps finds it through the model's record.
            if ((size_t)km < injkm_.size() && injkm_[(size_t)km]) {
              r.pendente = true;
            } else {
              r.g.p->pendente = pr;
              r.g.p->passe = passeprograma_;
            }
            if (emparalelo && r.saidadev[ip] && adiantado_[(size_t)km] != NAOADIANTADO)
              saidaskm_.push_back(km);
          }
          for (int i = 1; i <= r.nvars; ++i) {
            const int s = p.residuo(i);
            guarda(m, i, nullptr, globalmdl((unsigned)(r.indbase + i)), s < 0 ? 0.0 : v[s]);
          }
          continue;
        }
      }
    }
    for (int i = 1; i <= m->nvars(); ++i) {
      VARMDL *v = m->var(i);
      if (k == 0)
        historiapasse(v, carimbores);
      const unsigned g = globalmdl((unsigned)(m->indbase + i));
      double r;
      if (livreglobal(g))
        r = 0.0;
      else if (!carimbopasse_)
        r = v->res();
      else
        r = residuopasse(v, carimbores);
      guarda(m, i, v, g, r);
    }
  }
  if (!carimbados_.empty()) {
    // Each on the thread that ran its model in the pass above, where its outputs were written back.
    const int kmcorte = cortemodelos < (int)adiantados_.size() ? adiantados_[(size_t)cortemodelos] : modelos_.n + 1;
    const size_t meio = (size_t)(std::lower_bound(carimbados_.begin(), carimbados_.end(), kmcorte,
                                                  [](const std::pair<int, int> &a, int km) { return a.first < km; }) -
                                 carimbados_.begin());
    auto escreve = [this, meio](int parte) {
      for (size_t i = parte == 0 ? 0 : meio, fim = parte == 0 ? meio : carimbados_.size(); i < fim; ++i)
        passemdl_[(size_t)carimbados_[i].first]->p.carimba(carimbados_[i].second);
    };
    if (meio > 0 && meio < carimbados_.size()) {
      paralelo()->executa(escreve);
    } else {
      escreve(0);
      escreve(1);
    }
    carimbados_.clear();
  }
  resrede = -1e-4;
  carimbo_ = BLC::novocarimbo();
  // Nothing in the pass builds the direct entries again.
  const bool diretos = (modelo() == 1 || modelo() == 2) && preparadiretos();
  // With the buses summed on both threads, the output updates left pending run there too.
  const bool adiante = emparalelo && !saidaskm_.empty() && diretos && injecoesproprias();
  if (!saidaskm_.empty() && !adiante) {
    resultadosaida_.assign(saidaskm_.size(), NAOADIANTADO);
    const int carimbo = carimbo_;
    emduas((int)saidaskm_.size(), [this, carimbo](int i, int) {
      PROGRAMADO *pr = passemdl_[(size_t)saidaskm_[(size_t)i]];
      try {
        resultadosaida_[(size_t)i] = pr->p.executa(pr->v.data(), carimbo, true);
      } catch (...) {
        resultadosaida_[(size_t)i] = NAOADIANTADO;
      }
    });
    for (size_t i = 0; i < saidaskm_.size(); ++i)
      saidaadiantada_[passemdl_[(size_t)saidaskm_[i]]] = resultadosaida_[i];
  }
  complex S[4];
  barrasadiantadas_ = 0;
  barrasserie_ = 0;
  if (adiante)
    somabarrasemduas(carimbo_);
  // The largest network mismatch, in resrede and barrares as it grows (a pass that raises leaves
  // the largest up to there).
  MaiorBarra maior;
  auto mede = [&](complex s, BARRA *b, int i) {
    if (maior.mede(s, i)) {
      resrede = maior.valor;
      barrares = b;
    }
  };
  // Every bus summed ahead: nothing left to the pass.
  const int ultima = adiante && barrasadiantadas_ == maxbarra() ? 0 : maxbarra();
  for (int i = 1; i <= ultima; ++i) {
    // Its thread left the sum in the bus's rows and took its size.
    if (adiante && feitabar_[(size_t)i] == 1)
      continue;
    BARRA *b = barra(i);
    // A bus of the direct entries' flat lists is not reached itself.
    const bool plana = diretos && diretabarra(i);
    const int n = plana ? 1 : nosbarra(b);
    S[1] = S[2] = S[3] = 0.0;
    if (adiante && feitabar_[(size_t)i] == 2) {
      for (std::exception_ptr &e : errobar_)
        if (e)
          std::rethrow_exception(e);
    } else {
      if (plana && !adiante) {
        adianta(i + ADIANTE);
        adiantasaidas(i);
      }
      if (plana)
        somaplana(i, S, carimbo_, true, true, true);
      else
        somabarra(b, n, S, carimbo_, true, true, true);
    }
    const unsigned base = plana ? linhabarra(i) : baserede() + 2u * (unsigned)b->posicao;
    for (int c = 1; c <= n; ++c) {
      poe(base + 2u * (unsigned)c - 1u, S[c].imag());
      poe(base + 2u * (unsigned)c, S[c].real());
      mede(S[c], b, i);
    }
  }
  // The threads' largest sizes: the first bus in order holding the largest of all, as one
  // comparison over every bus in order gives.
  if (adiante) {
    const int antes = maior.barra;
    for (const MaiorBarra &mb : maiorbar_)
      maior.junta(mb);
    if (maior.barra != antes) {
      resrede = maior.valor;
      barrares = barra(maior.barra);
    }
  }
  tiporesiduo = resmodelo > resrede ? 2 : 1;
  resmax_ = resmodelo > resrede ? resmodelo : resrede;
  cronometro.para(4);
  return resmax_;
}

bool SLINEAR::barraisolada(int i) const
{
  if (!diretabarra(i))
    return false;
  for (unsigned k = shmbarra_[(size_t)i]; k < shmbarra_[(size_t)i + 1]; ++k) {
    const unsigned p = shmodelo_[k];
    const int km = kmshunt_[p];
    if (km <= 0 || modelos_[km] != modeloshunt(p) || !pendentekm_[(size_t)km])
      return false;
  }
  for (unsigned k = serbarra_[(size_t)i]; k < serbarra_[(size_t)i + 1]; ++k)
    if (!serieadiantada(seriesnd_[k]))
      return false;
  return true;
}

bool SLINEAR::serieadiantada(unsigned p) const
{
  if (resultadokm_.empty() || (size_t)p >= kmserie_.size() || kmserie_[(size_t)p] == 0)
    return false;
  const int km = kmserie_[(size_t)p];
  const int r = resultadokm_[(size_t)(km < 0 ? -km : km)];
  return r == -1 || (r == METADE && km > 0);
}

void SLINEAR::somabarrasemduas(int stamp)
{
  const int n = maxbarra();
  if (kmshuntdir_ != geracaodiretos() || kmshuntn_ != modelos_.n || kmshunt_.size() != nshuntsdiretos() ||
      kmserie_.size() != nseriesdiretos() || !marcaserie_.atual() || shmbarra_.size() != (size_t)n + 2) {
    std::unordered_map<const MODEL *, int> lista;
    for (int km = 1; km <= modelos_.n; ++km)
      lista.emplace(modelos_[km], km);
    kmshunt_.assign(nshuntsdiretos(), 0);
    for (unsigned p = 0; p < nshuntsdiretos(); ++p)
      if (auto it = lista.find(modeloshunt(p)); it != lista.end())
        kmshunt_[p] = it->second;
    shmbarra_.assign((size_t)n + 2, 0);
    serbarra_.assign((size_t)n + 2, 0);
    shmodelo_.clear();
    seriesnd_.clear();
    for (int i = 1; i <= n; ++i) {
      shmbarra_[(size_t)i] = (unsigned)shmodelo_.size();
      serbarra_[(size_t)i] = (unsigned)seriesnd_.size();
      for (unsigned p = primshunt(i); p < primshunt(i + 1); ++p)
        if (!cargaem(p) && modeloshunt(p))
          shmodelo_.push_back(p);
      for (unsigned p = primserie(i); p < primserie(i + 1); ++p)
        if (!ramoem(p))
          seriesnd_.push_back(p);
    }
    shmbarra_[(size_t)n + 1] = (unsigned)shmodelo_.size();
    serbarra_[(size_t)n + 1] = (unsigned)seriesnd_.size();
    listaseries(lista);
    kmshuntdir_ = geracaodiretos();
    kmshuntn_ = modelos_.n;
  }
  pendentekm_.assign((size_t)modelos_.n + 1, 0);
  for (int km : saidaskm_)
    pendentekm_[(size_t)km] = 1;
  resultadokm_.assign((size_t)modelos_.n + 1, NAOADIANTADO);
  feitabar_.assign((size_t)n + 1, 0);
  errobar_[0] = errobar_[1] = nullptr;
  maiorbar_[0] = maiorbar_[1] = MaiorBarra{};
  if (n < 2)
    return;
  // The pass sums every bus: in power mode each direct load it meets is pending afterwards.
  if (modelo() == 2 && !cargaspendentes_)
    for (unsigned p = 0; p < nshuntsdiretos() && !cargaspendentes_; ++p)
      cargaspendentes_ = cargaem(p) != nullptr;
  const int corte = std::clamp((int)std::lround(fracbar_ * n), 1, n - 1);
  double tempo[2] = {0.0, 0.0};
  int feitas[2] = {0, 0}, series[2] = {0, 0};
  // Each sum goes into its bus's rows as the pass writes them (both stored: the values written
  // directly, as elem would write the vector's own fields from both threads).
  double *const bv = sis_.b.guardado(1) ? &sis_.b.valor(1) - 1 : nullptr;
  if (!bv)
    return;
  // Every row stored: no bus's rows asked; a stored row stays so in the pass.
  const bool todas = todasguardadas();
  seriesemduas(stamp);
  // This frame is the calling thread's: each part reads what it needs of it once and writes its
  // counts there once, at its end (counts side by side here, written at every bus from both
  // threads, would pass their line between the processors at every bus).
  paralelo()->executa([&](int parte) {
    const auto t0 = std::chrono::steady_clock::now();
    double *const b = bv;
    const bool tudo = todas;
    const int st = stamp;
    const int fim = parte == 0 ? corte : n;
    int nfeitas = 0, nseries = 0;
    complex S[4];
    MaiorBarra mb;
    for (int i = parte == 0 ? 1 : corte + 1; i <= fim; ++i) {
      if (i + ADIANTE <= fim)
        adianta(i + ADIANTE);
      const unsigned base = linhabarra(i);
      if (!barraisolada(i) || (!tudo && (!sis_.b.guardado(base + 1u) || !sis_.b.guardado(base + 2u))))
        continue;
      // The output updates first, each into its model's array; a bus with one that did not end
      // in the values is left to the pass, which takes each result as it stands.
      bool saidas = true;
      for (unsigned k = shmbarra_[(size_t)i]; k < shmbarra_[(size_t)i + 1]; ++k)
        if (const int km = kmshunt_[shmodelo_[k]]) {
          PROGRAMADO *pr = passemdl_[(size_t)km];
          int r = NAOADIANTADO;
          try {
            r = pr->p.executa(pr->v.data(), st, true);
          } catch (...) {
          }
          resultadokm_[(size_t)km] = r;
          saidas = saidas && r == -1;
        }
      if (!saidas)
        continue;
      S[1] = 0.0;
      try {
        somaplana(i, S, st, true, true, false);
      } catch (...) {
        errobar_[parte] = std::current_exception();
        feitabar_[(size_t)i] = 2;
        break;
      }
      b[base + 1u] = S[1].imag();
      b[base + 2u] = S[1].real();
      feitabar_[(size_t)i] = 1;
      // The range's largest size, at its first bus, as the pass's comparison would find it.
      mb.mede(S[1], i);
      ++nfeitas;
      if (serbarra_[(size_t)i + 1] > serbarra_[(size_t)i])
        ++nseries;
    }
    maiorbar_[parte] = mb;
    feitas[parte] = nfeitas;
    series[parte] = nseries;
    tempo[parte] = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  });
  barrasadiantadas_ = feitas[0] + feitas[1];
  barrasserie_ = series[0] + series[1];
  equilibra(fracbar_, tempo, corte, n - corte);
}

void SLINEAR::listaseries(const std::unordered_map<const MODEL *, int> &lista)
{
  const int n = maxbarra();
  kmserie_.assign(nseriesdiretos(), 0);
  seriesadiante_.clear();
  marcaserie_.marca();
  auto nalista = [&](const BARRA *b) { return b && b->seq >= 1 && b->seq <= n && barra(b->seq) == b; };
  for (int i = 1; i <= n; ++i) {
    BARRA *b = barra(i);
    for (unsigned p = primserie(i); p < primserie(i + 1); ++p) {
      MODEL *m = modeloserie(p);
      auto it = m ? lista.find(m) : lista.end();
      if (it == lista.end() || ramoem(p))
        continue;
      SERIE *s = b->serie((int)(p - primserie(i)) + 1);
      const BARRA *b1 = s->barra01(), *b2 = s->barra02();
      const BARRA *outra = b1 == b ? b2 : b1;
      const int j = nalista(outra) ? outra->seq : 0;
      // The first of its buses in the pass's order, which lists it.
      const bool primeira = j == 0 || j > i;
      kmserie_[p] = primeira ? it->second : -it->second;
      BLCOUT *o = m->saida;
      // Its buses sum no coupling model, its update reaches no other model's blocks.
      if (!primeira || b1 == b2 || !diretabarra(i) || s->model() != m || !o || typeid(*o) != typeid(oSERIE) ||
          o->device() != s || (std::strcmp(s->type(), "LT") == 0 && static_cast<LT *>(s)->mutuas.n > 0) ||
          leoutro(m))
        continue;
      seriesadiante_.push_back({i, p, it->second, j > 0});
    }
  }
}

bool SLINEAR::leoutro(MODEL *m)
{
  std::vector<BLC *> pilha;
  std::unordered_set<const BLC *> vistos;
  // False when the source of e may be another model's.
  auto segue = [&](VARINP *e) {
    VAROUT *x = e ? e->ptrcnx : nullptr;
    BLC *b = x ? x->partof : nullptr;
    if (!b || dynamic_cast<VARMDL *>(x))
      return true;
    if (dynamic_cast<iMODEL *>(b) || ehgrupo(b) || dynamic_cast<GRPINP *>(x))
      return false;
    if (vistos.insert(b).second)
      pilha.push_back(b);
    return true;
  };
  BLC *o = m->saida;
  for (int i = 1; i <= o->ninp(); ++i)
    if (!segue(o->inp(i)))
      return true;
  while (!pilha.empty()) {
    BLC *b = pilha.back();
    pilha.pop_back();
    for (int i = 1; i <= b->ninp(); ++i)
      if (!segue(b->inp(i)))
        return true;
  }
  return false;
}

void SLINEAR::seriesemduas(int stamp)
{
  if (seriesadiante_.empty())
    return;
  anotadas_[0].clear();
  anotadas_[1].clear();
  // Each device's programs as the pass's first bus of it finds them, through its slot: what may
  // look them up anew stays on this thread.
  progserie_.resize(seriesadiante_.size());
  for (size_t k = 0; k < seriesadiante_.size(); ++k) {
    const SerieAdiante &a = seriesadiante_[k];
    const int v = vagaserie(a.p);
    progserie_[k] = v >= 0 ? programas(modelos_[a.km], gprogserie_[(size_t)v]) : nullptr;
  }
  // Cut by their own times: which thread updates a device changes nothing, each writes its own.
  emduas((int)seriesadiante_.size(), &fracserad_, [&](int i, int parte) {
    const SerieAdiante &e = seriesadiante_[(size_t)i];
    const int km = e.km;
    MODEL *m = modelos_[km];
    BLCOUT *o = m->saida;
    // What atualizamodelo does at the device's first bus: the update from the program's values
    // (a run that stopped or raised is left to that bus, which takes its result or runs it
    // again), then what it does at the other (the update through the blocks, under the same
    // stamp).
    PROGRAMAS *pg = progserie_[(size_t)i];
    PROGRAMADO *pr = pg && pg->passe == passeprograma_ ? pg->pendente : nullptr;
    if (!pr || !o->device())
      return;
    int feito = NAOADIANTADO;
    try {
      feito = pr->p.executa(pr->v.data(), stamp, true);
    } catch (...) {
    }
    resultadokm_[(size_t)km] = feito;
    if (feito != -1)
      return;
    pg->pendente = nullptr;
    try {
      pr->p.devolve(pr->v.data(), stamp, true);
      bool era = true;
      if (seriedoprograma(o, pr->p, pr->v.data(), stamp, era)) {
        if (!era)
          anotadas_[parte].push_back(static_cast<oSERIE *>(o));
      } else {
        o->inic();
      }
    } catch (...) {
      // The first bus does it again, raising there.
      pg->pendente = pr;
      resultadokm_[(size_t)km] = NAOADIANTADO;
      return;
    }
    try {
      if (e.duas)
        m->atualiza(stamp, 0);
    } catch (...) {
      // The first bus's part stands; the other bus updates it again in its turn, raising there.
      resultadokm_[(size_t)km] = METADE;
    }
  });
  for (const std::vector<oSERIE *> &a : anotadas_)
    for (oSERIE *o : a)
      anotaserie(o);
}

void SLINEAR::marcaleitores()
{
  const int n = modelos_.n;
  if (marcaleitores_.atual() && leitoreslista_ == adiantados_ && primeiroleitor_.size() == (size_t)n + 2)
    return;
  primeiroleitor_.assign((size_t)n + 2, n + 1);
  std::vector<char> listado((size_t)n + 2, 0);
  for (int km : adiantados_)
    listado[(size_t)km] = 1;
  std::unordered_map<const MODEL *, int> kms;
  for (int km = 1; km <= n; ++km)
    kms.emplace(modelos_[km], km);
  // From the first model outside the list whose reads are not all known, any model may be read.
  int todos = n + 1;
  std::vector<MODEL *> modelos;
  std::unordered_set<const MODEL *> vistos;
  std::vector<GRP *> pilha;
  for (int km = 1; km <= n && km < todos; ++km) {
    if (listado[(size_t)km])
      continue;
    // The model's reads, and those of every model outside the list its evaluation may reach.
    bool qualquer = false;
    modelos.assign(1, modelos_[km]);
    vistos.clear();
    vistos.insert(modelos_[km]);
    auto le = [&](MODEL *m) {
      if (!m) {
        qualquer = true;
        return;
      }
      const auto it = kms.find(m);
      if (it != kms.end() && listado[(size_t)it->second])
        primeiroleitor_[(size_t)it->second] = std::min(primeiroleitor_[(size_t)it->second], km);
      else if (vistos.insert(m).second)
        modelos.push_back(m);
    };
    while (!modelos.empty() && !qualquer) {
      MODEL *b = modelos.back();
      modelos.pop_back();
      pilha.assign(1, b);
      while (!pilha.empty() && !qualquer) {
        GRP *g = pilha.back();
        pilha.pop_back();
        for (int j = 1; j <= g->maxblc() && !qualquer; ++j) {
          BLC *x = g->blc(j);
          if (auto *im = dynamic_cast<iMODEL *>(x)) {
            // Bound when evaluated: its source is not known here.
            VAROUT *f = im->var()->ptrcnx;
            BLC *dono = f ? f->partof : nullptr;
            if (lefonte(im))
              le(dono ? dynamic_cast<MODEL *>(dono->root()) : nullptr);
          } else if (MODEL *d = injecaoalheia(x, b)) {
            le(d);
          }
        }
        for (int k = 1; k <= g->maxgrp(); ++k)
          pilha.push_back(g->grp(k));
      }
    }
    if (qualquer)
      todos = km;
  }
  for (int &x : primeiroleitor_)
    x = std::min(x, todos);
  leitoreslista_ = adiantados_;
  marcaleitores_.marca();
}

void SLINEAR::buscaprograma(const PROGRAMADO *r, bool valores)
{
  if (!r)
    return;
  if (!valores) {
    buscaadiante(&r->p);
    buscaadiante(&r->v);
    return;
  }
  const char *v = reinterpret_cast<const char *>(r->v.data());
  const size_t n = r->v.size() * sizeof(double);
  for (size_t o = 0; o < n; o += 64)
    buscaadiante(v + o);
}

unsigned long SLINEAR::fixasprogramas()
{
  const unsigned long g = geracaofixas();
  if (g == 0)
    return 0;
  if (g != fixasvistas_) {
    fixasvistas_ = g;
    edicoesfixas_ = EDICOES::atual();
  }
  return edicoesfixas_;
}

void SLINEAR::adiantaprogramas(int km) const
{
  // Those run ahead are not reached again.
  auto adiante = [this](int j) { return (size_t)j < adiantado_.size() && adiantado_[(size_t)j] != NAOADIANTADO; };
  if (const int j = km + 2 * ADIANTEPROGRAMA; j <= modelos_.n && !adiante(j))
    buscaprograma(passemdl_[(size_t)j], false);
  if (const int j = km + ADIANTEPROGRAMA; j <= modelos_.n && !adiante(j))
    buscaprograma(passemdl_[(size_t)j], true);
}

void SLINEAR::prepararegistros()
{
  if (marcaregmdl_.atual() && nregmdl_ == modelos_.n && regmdl_.size() == (size_t)modelos_.n)
    return;
  // Each entry is read again from its model at its first use.
  regmdl_.assign((size_t)modelos_.n, RegModelo{});
  marcaregmdl_.marca();
  nregmdl_ = modelos_.n;
}

SLINEAR::PROGRAMAS *SLINEAR::programasregistro(RegModelo &r, MODEL *m)
{
  if (r.g.m != m) {
    r.nvars = m->nvars();
    r.indbase = m->indbase;
  }
  const GuardaProgramas antes = r.g;
  PROGRAMAS *pg = programas(m, r.g);
  if (antes.m != r.g.m || antes.p != r.g.p || antes.geracao != r.g.geracao) {
    r.achado[0] = r.achado[1] = false;
    r.isolado = 0;
  }
  return pg;
}

bool SLINEAR::isolado(int km)
{
  MODEL *m = modelos_[km];
  // The records are made by the mismatch, and left to it (a pending output update stays).
  if (!marcaregmdl_.atual() || nregmdl_ != modelos_.n || regmdl_.size() != (size_t)modelos_.n)
    return isoladoagora(m, programas(m));
  RegModelo &r = regmdl_[(size_t)km - 1];
  PROGRAMAS *pg = programasregistro(r, m);
  // With the programs off (the slot left as it was) no model has any.
  if (!pg)
    return false;
  return isoladoregistro(r, m);
}

bool SLINEAR::lesonada(GRP *g, MODEL *m)
{
  for (int j = 1; j <= g->maxblc(); ++j) {
    BLC *b = g->blc(j);
    if (auto *im = dynamic_cast<iMODEL *>(b); (im && lefonte(im)) || injecaoalheia(b, m))
      return false;
  }
  for (int k = 1; k <= g->maxgrp(); ++k)
    if (!lesonada(g->grp(k), m))
      return false;
  return true;
}

bool SLINEAR::leitoradiante(int km)
{
  if (!marcaleitorok_.atual() || leitorok_.size() != (size_t)modelos_.n + 1) {
    leitorok_.assign((size_t)modelos_.n + 1, -1);
    marcaleitorok_.marca();
  }
  std::int8_t &r = leitorok_[(size_t)km];
  if (r < 0) {
    std::vector<BLC *> alheios;
    bool ok = pareado(km, alheios);
    for (size_t i = 0; ok && i < alheios.size(); ++i)
      ok = !listado(alheios[i]);
    // Or it reads nothing outside: each of its inputs of other models' outputs has neither a
    // source nor a device to find one (a remote control input with no bus named).
    r = ok || lesonada(modelos_[km], modelos_[km]) ? 1 : 0;
  }
  return r == 1;
}

bool SLINEAR::isoladoregistro(RegModelo &r, MODEL *m)
{
  const int modo = 2 * (modelo() + 1);
  if ((r.isolado & ~1) != modo) {
    // A record made anew while the split list stands takes the list's answer.
    const int l = isoladonalista((int)(&r - regmdl_.data()) + 1);
    r.isolado = (std::uint8_t)(modo | (l >= 0 ? l : isoladoagora(m, r.g.p) ? 1 : 0));
  }
  return (r.isolado & 1) != 0;
}

void SLINEAR::adiantasaidas(int i) const
{
  const int n = maxbarra();
  // A device whose injection the record keeps: neither its model's output block nor its
  // programs' record is reached, but the pass's program the walk found, then its values.
  auto registro = [this](unsigned p) -> const PROGRAMADO * {
    const int v = vagashunt(p);
    if (v < 0 || (size_t)v >= injprog_.size() || !injprog_[(size_t)v].km)
      return nullptr;
    const int km = injprog_[(size_t)v].km;
    return (size_t)km < passemdl_.size() ? passemdl_[(size_t)km] : nullptr;
  };
  auto comregistro = [this](unsigned p) {
    const int v = vagashunt(p);
    return v >= 0 && (size_t)v < injprog_.size() && injprog_[(size_t)v].km;
  };
  if (const int a = i + 2 * ADIANTE; a <= n && diretabarra(a)) {
    for (unsigned p = primshunt(a); p < primshunt(a + 1); ++p)
      if (const MODEL *m = cargaem(p) ? nullptr : modeloshunt(p)) {
        if (comregistro(p)) {
          if (const PROGRAMADO *r = registro(p)) {
            buscaadiante(&r->p);
            buscaadiante(&r->v);
          }
          continue;
        }
        buscaadiante(&m->saida);
        if (const int v = vagashunt(p); v >= 0)
          if (const PROGRAMAS *pg = gprogshunt_[(size_t)v].p)
            buscaadiante(&pg->pendente);
      }
    for (unsigned p = primserie(a); p < primserie(a + 1); ++p)
      if (const int v = vagaserie(p); v >= 0)
        if (const GuardaProgramas &g = gprogserie_[(size_t)v]; g.m) {
          buscaadiante(&g.m->saida);
          if (g.p)
            buscaadiante(&g.p->pendente);
        }
  }
  if (const int b = i + ADIANTE; b <= n && diretabarra(b)) {
    for (unsigned p = primshunt(b); p < primshunt(b + 1); ++p) {
      if (cargaem(p))
        continue;
      if (comregistro(p)) {
        if (const PROGRAMADO *r = registro(p))
          buscafaixa(r->v.data(), r->v.size() * sizeof(double));
        continue;
      }
      if (const MODEL *m = modeloshunt(p))
        if (const BLCOUT *o = m->saida)
          buscafaixa(o, sizeof(oSHUNT));
    }
    for (unsigned p = primserie(b); p < primserie(b + 1); ++p)
      if (const int v = vagaserie(p); v >= 0)
        if (const MODEL *m = gprogserie_[(size_t)v].m)
          if (const BLCOUT *o = m->saida)
            buscafaixa(o, sizeof(oSERIE));
  }
}

void SLINEAR::preparatensoes(int passe)
{
  std::vector<TensoesModelo> &v = tensmdl_[passe];
  if (tensdiretos_[passe] != geracaodiretos()) {
    for (TensoesModelo &tm : v) {
      tm.pr = nullptr;
      tm.posicao.reset();
    }
    tensdiretos_[passe] = geracaodiretos();
  }
  if (v.size() != (size_t)modelos_.n)
    v.resize((size_t)modelos_.n);
  if (barrasdir_ != geracaodiretos() || barras_.size() != (size_t)maxbarra() + 1) {
    barras_.assign((size_t)maxbarra() + 1, nullptr);
    for (int i = 1; i <= maxbarra(); ++i)
      barras_[(size_t)i] = barra(i);
    barrasdir_ = geracaodiretos();
  }
}

const PROGRAMA::TENSOES *SLINEAR::tensoesprograma(int km, int passe, const PROGRAMADO &pr, unsigned long geracao,
                                                  PROGRAMA::TENSOES &t)
{
  preparatensoes(passe);
  TensoesModelo &tm = tensmdl_[passe][(size_t)km - 1];
  if (tm.pr != &pr || tm.geracao != geracao) {
    tm.pr = &pr;
    tm.geracao = geracao;
    tm.posicao.reset();
    const int nd = pr.p.ndestinos();
    for (int i = 0; i < nd; ++i) {
      VAROUT *o = pr.p.entrada(i);
      BLC *b = o ? o->partof : nullptr;
      if (!b || std::strcmp(b->classe(), "iTENS") != 0)
        continue;
      auto *tb = static_cast<iTENS *>(b);
      const BARRA *bar = tb->barra();
      // A polar block's position negative (PROGRAMA::TENSOES).
      if (tb->model3ph() == MOD_SEQPOS && tb->nout() == 2 && barradireta(bar)) {
        if (!tm.posicao)
          tm.posicao = std::make_unique<int[]>((size_t)nd); // zeros
        tm.posicao[(size_t)i] = tb->formav() == 2 ? -bar->seq : bar->seq;
      }
    }
  }
  if (!tm.posicao)
    return nullptr;
  t.posicao = tm.posicao.get();
  t.barra = barras_.data();
  t.v = reinterpret_cast<const double *>(tensoesbarras());
  return &t;
}

double SLINEAR::residuoquad()
{
  retomanumeracao();
  retomaajustes();
  double soma = 0.0;
  for (MODEL *m : modelos_)
    for (int i = 1; i <= m->nvars(); ++i) {
      const unsigned g = globalmdl((unsigned)(m->indbase + i));
      const double r = livreglobal(g) ? 0.0 : m->var(i)->res();
      soma += r * r;
    }
  carregatensoes();
  complex S[4];
  for (int i = 1; i <= maxbarra(); ++i) {
    BARRA *b = barra(i);
    const int n = nosbarra(b);
    S[1] = S[2] = S[3] = 0.0;
    somabarra(b, n, S, 0, true, false, false);
    for (int c = 1; c <= n; ++c)
      soma += std::norm(S[c]);
  }
  return soma;
}

// ---- Correction ---------------------------------------------------------------------------------------

void SLINEAR::corrige(double f)
{
  corrigeconferindo(f, nullptr);
}

void SLINEAR::setcortes(double f, bool fixos)
{
  LINEARZ::setcortes(f, fixos);
  fracbar_ = fracres_ = fraccorr_ = fracserad_ = std::clamp(f, 0.05, 0.95);
}

int SLINEAR::corrigeconferindo(double f, const Chamada<bool(const BARRA *)> *confere)
{
  retomanumeracao();
  retomaajustes();
  const double *x = &sis_.x.valor(1) - 1;
  listavars();
  const size_t nv = varsmdl_.size();
  const int nb = maxbarra();
  const bool polar = coord() == 2;
  // What m->setvar(i, m->var(i)->val() - f * x[...]) does for every model in turn: unknowns
  // [de, ate) of the flat list.
  auto variaveis = [&](size_t de, size_t ate) {
    for (size_t k = de; k < ate; ++k) {
      if (k + ADIANTEVARS < ate) {
        buscaadiante(varsmdl_[k + ADIANTEVARS]);
        buscaadiante(&varsmdl_[k + ADIANTEVARS]->v);
      }
      VARMDL *v = varsmdl_[k];
      v->v = v->val() - f * x[globalmdl(posvars_[k])];
    }
  };
  // Buses de..ate; the first of them confere accepts once moved, 0 none.
  auto barras = [&](int de, int ate) {
    int achada = 0;
    for (int i = de; i <= ate; ++i) {
      if (i + ADIANTEBARRA <= ate)
        adiantabarra(i + ADIANTEBARRA);
      BARRA *b = barra(i);
      STATEbar *st = b->state();
      const unsigned base = baserede() + 2u * (unsigned)b->posicao;
      for (int c = 1; c <= nosbarra(b); ++c) {
        const double d1 = x[base + 2u * (unsigned)c - 1u], d2 = x[base + 2u * (unsigned)c];
        tens &V = st->tensao(c);
        if (polar) {
          const double mod = std::abs(complex(V)) - f * d1, ang = angulo(V) - f * d2;
          V = tens(mod * std::cos(ang), mod * std::sin(ang));
        } else {
          V = tens(V.real() - f * d1, V.imag() - f * d2);
        }
      }
      if (confere && !achada && (*confere)(b))
        achada = i;
    }
    return achada;
  };
  // Every unknown and bus is its own: split over both threads when the pass is long enough to pay
  // for the handoff, the first part taking the share fraccorr_ of the unknowns and of the buses.
  if (paralelo() && nv + (size_t)nb >= CORRIGEEMDUAS) {
    cronometro.inicia(8);
    const size_t cv = std::min(nv, (size_t)std::llround(fraccorr_ * (double)nv));
    const int cb = std::clamp((int)std::lround(fraccorr_ * nb), 0, nb);
    int achada[2] = {0, 0};
    double tempo[2] = {0.0, 0.0};
    paralelo()->executa([&](int parte) {
      const auto t0 = std::chrono::steady_clock::now();
      variaveis(parte == 0 ? 0 : cv, parte == 0 ? cv : nv);
      achada[parte] = barras(parte == 0 ? 1 : cb + 1, parte == 0 ? cb : nb);
      tempo[parte] = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    });
    cronometro.para(8);
    equilibra(fraccorr_, tempo, (int)cv + cb, (int)(nv - cv) + nb - cb);
    return achada[0] ? achada[0] : achada[1];
  }
  cronometro.inicia(9);
  variaveis(0, nv);
  cronometro.para(9);
  cronometro.inicia(8);
  const int achada = barras(1, nb);
  cronometro.para(8);
  return achada;
}

void SLINEAR::listavars()
{
  if (marcavars_.atual() && modelosvars_ == (size_t)modelos_.n && varsmdl_.size() == nmodelo_)
    return;
  varsmdl_.clear();
  posvars_.clear();
  for (MODEL *m : modelos_)
    for (int i = 1; i <= m->nvars(); ++i) {
      varsmdl_.push_back(m->var(i));
      posvars_.push_back((unsigned)(m->indbase + i));
    }
  marcavars_.marca();
  modelosvars_ = (size_t)modelos_.n;
}

// ---- Update -------------------------------------------------------------------------------------------

void SLINEAR::montafatora(double subst, bool vistas)
{
  cronometro.inicia(2);
  // After an assembly that failed the matrix is still here, not in the system.
  if (!sis_.A.nula())
    sis_.getmatriz(jac_);
  jacobiano();
  if (subst != 0.0) {
    const unsigned n = nincognitas();
    // The diagonals the assembly saw non-zero, among the first nv unknowns.
    const unsigned char *vista = diagvista_.data();
    const unsigned nv = vistas ? (unsigned)std::min<size_t>(diagvista_.size(), (size_t)n + 1) : 0u;
    for (unsigned k = 1; k <= n; ++k) {
      if (k < nv && vista[k]) {
        // A run of them skipped in one scan: the next one to look at is the first not seen.
        const void *z = std::memchr(vista + k, 0, nv - k);
        k = z ? (unsigned)(static_cast<const unsigned char *>(z) - vista) - 1u : nv - 1u;
        continue;
      }
      auto *d = jac_.diagonal(k);
      if (!d)
        jac_.elem(k, k) = subst;
      else if (d->val == 0.0)
        d->val = subst;
    }
  }
  sis_.setmatriz(jac_);
  cronometro.para(2);
  cronometro.inicia(3);
  sis_.fatora();
  cronometro.para(3);
}

void SLINEAR::atualiza(int reusa)
{
  if (reusa == 0 || sis_.A.nelem() == 0 || sis_.estado() != 1)
    montafatora(0.0);
  cronometro.inicia(7);
  sis_.resolve();
  cronometro.para(7);
  corrige(1.0);
}

// ---- Saved unknowns -----------------------------------------------------------------------------------

void SLINEAR::salvaincognitas()
{
  retomanumeracao();
  retomaajustes();
  salvas_.resize((size_t)nincognitas() + 1);
  for (MODEL *m : modelos_)
    for (int i = 1; i <= m->nvars(); ++i)
      salvas_[globalmdl((unsigned)(m->indbase + i))] = m->var(i)->val();
  const bool polar = coord() == 2;
  for (int i = 1; i <= maxbarra(); ++i) {
    BARRA *b = barra(i);
    const unsigned base = baserede() + 2u * (unsigned)b->posicao;
    for (int c = 1; c <= nosbarra(b); ++c) {
      const complex V = b->state()->tensao(c);
      salvas_[base + 2u * (unsigned)c - 1u] = polar ? std::abs(V) : V.real();
      salvas_[base + 2u * (unsigned)c] = polar ? angulo(V) : V.imag();
    }
  }
}

void SLINEAR::restauraincognitas()
{
  retomanumeracao();
  retomaajustes();
  // The voltage blocks the passes left, at the voltages they read.
  escrevetensoes();
  // Zeros where nothing was saved.
  if (salvas_.size() < (size_t)nincognitas() + 1)
    salvas_.resize((size_t)nincognitas() + 1);
  for (MODEL *m : modelos_)
    for (int i = 1; i <= m->nvars(); ++i)
      m->setvar(i, salvas_[globalmdl((unsigned)(m->indbase + i))]);
  const bool polar = coord() == 2;
  for (int i = 1; i <= maxbarra(); ++i) {
    BARRA *b = barra(i);
    const unsigned base = baserede() + 2u * (unsigned)b->posicao;
    for (int c = 1; c <= nosbarra(b); ++c) {
      const double u1 = salvas_[base + 2u * (unsigned)c - 1u], u2 = salvas_[base + 2u * (unsigned)c];
      b->state()->tensao(c) = polar ? tens(u1, u2, POLAR) : tens(u1, u2);
    }
  }
}

// ---- Optimal multiplier -------------------------------------------------------------------------------

double SLINEAR::fatorpasso()
{
  const unsigned n = nincognitas();
  a_.assign((size_t)n + 1, 0.0);
  c_.assign((size_t)n + 1, 0.0);
  for (unsigned i = 1; i <= n; ++i)
    a_[i] = sis_.b.valor(i);
  salvaincognitas();
  const bool polar = coord() == 2;
  const double *x = &sis_.x.valor(1) - 1;
  for (int i = 1; i <= maxbarra(); ++i) {
    BARRA *b = barra(i);
    const unsigned base = baserede() + 2u * (unsigned)b->posicao;
    for (int c = 1; c <= nosbarra(b); ++c) {
      const double u1 = x[base + 2u * (unsigned)c - 1u], u2 = x[base + 2u * (unsigned)c];
      b->state()->tensao(c) = polar ? tens(u1, u2, POLAR) : tens(u1, u2);
    }
  }
  carregatensoes();
  complex S[4];
  for (int i = 1; i <= maxbarra(); ++i) {
    BARRA *b = barra(i);
    const int nb = nosbarra(b);
    S[1] = S[2] = S[3] = 0.0;
    somabarra(b, nb, S, 0, false, false, false);
    const unsigned base = baserede() + 2u * (unsigned)b->posicao;
    for (int c = 1; c <= nb; ++c) {
      c_[base + 2u * (unsigned)c - 1u] = S[c].imag();
      c_[base + 2u * (unsigned)c] = S[c].real();
    }
  }
  restauraincognitas();
  return multiplicador(a_, c_, n);
}

double SLINEAR::multiplicador(const std::vector<double> &av, const std::vector<double> &cv, unsigned n)
{
  double g0 = 0.0, g1 = 0.0, g2 = 0.0, g3 = 0.0;
  for (unsigned i = 1; i <= n; ++i) {
    const double a = av[i], c = cv[i];
    g0 -= a * a;
    g1 += a * a + 2.0 * a * c;
    g2 -= 3.0 * a * c;
    g3 += 2.0 * c * c;
  }
  if (!std::isfinite(g1) || !std::isfinite(g2) || !std::isfinite(g3))
    return 1.0;
  return multiplicador(g0, g1, g2, g3);
}

double SLINEAR::multiplicador(double g0, double g1, double g2, double g3)
{
  if (g3 == 0.0)
    return 1.0;
  const double PI = 3.141592653589793;
  const double A = g2 / g3, B = g1 / g3, C = g0 / g3;
  const double p = B - A * A / 3.0;
  const double q = C - A * B / 3.0 + 2.0 * A * A * A / 27.0;
  const double D = q * q / 4.0 + p * p * p / 27.0;
  double r[3];
  int nr = 1;
  if (D < 0.0) {
    const double rho = std::sqrt(-D + q * q / 4.0);
    double arg = -q / (2.0 * rho);
    arg = arg > 1.0 ? 1.0 : arg < -1.0 ? -1.0 : arg;
    const double th = std::acos(arg);
    const double m = 2.0 * std::cbrt(rho);
    for (int k = 0; k < 3; ++k)
      r[k] = m * std::cos((th + 2.0 * k * PI) / 3.0) - A / 3.0;
    nr = 3;
  } else {
    const double s = std::sqrt(D);
    r[0] = std::cbrt(-q / 2.0 + s) + std::cbrt(-q / 2.0 - s) - A / 3.0;
    // The other two roots: mu^2 + (A + r1) mu + (B + r1 (A + r1)) = 0, which is the form
    // mu^2 + (A + r1) mu - C / r1 = 0 without the division (r1 may be 0).
    const double bq = A + r[0], cq = B + r[0] * (A + r[0]);
    const double D2 = bq * bq - 4.0 * cq;
    if (D2 >= 0.0) {
      r[1] = (std::sqrt(D2) - bq) / 2.0;
      r[2] = (-bq - std::sqrt(D2)) / 2.0;
      nr = 3;
    } else if (r[0] > 0.0) {
      return r[0];
    }
  }
  double melhor = r[0] > 0.0 ? std::fabs(1.0 - r[0]) : 9999.0;
  double res = 1.0;
  for (int k = 0; k < nr; ++k)
    if (r[k] > 0.0 && std::fabs(1.0 - r[k]) <= melhor) {
      melhor = std::fabs(1.0 - r[k]);
      res = r[k];
    }
  return res;
}
