/*
 * Edits load and generator power in place and spreads a change of load over the generators.
 * Percorre and PercorreSubestacao walk the network, Seleciona turns a walk into a filtered list,
 * and ParaCadaParametro supplies the parameter names that Altera writes and Potencia sums. The
 * public functions combine these with a filter or a formula. In a balanced change, the load totals
 * and the generators' shares are read before the values they depend on are written.
 */
#include "Nucleo/Ferramentas/AlteracaoCarga.h"

#include "Nucleo/Globais.h"
#include "Nucleo/Plataforma/Codificacao.h"
#include "Nucleo/Ukavelmodels.h"
#include "see/models/models.h"
#include "see/nvdevc.h"
#include "see/nvgrafo.h"
#include "see/nvsee.h"
#include "utils/global.h"

#include <cmath>
#include <cstring>

namespace {

struct Parametro
{
  // The name is looked up in the model; ativa lets a callback choose between the P and Q amounts
  // without parsing that name.
  const char *nome;
  bool ativa;
};

// Names in the order they are changed.
const Parametro SEQUENCIA_POSITIVA[] = {{"P", true}, {"Q", false}};
const Parametro FASES[] = {{"Pa", true},   {"Pb", true},   {"Pc", true},   {"Qa", false},
                           {"Qb", false},  {"Qc", false},  {"Pab", true},  {"Pbc", true},
                           {"Pca", true},  {"Qab", false}, {"Qbc", false}, {"Qca", false}};

template <class F>
void ParaCadaParametro(MODEL *m, F f)
{
  if (!m)
    return;
  switch (m->model3ph()) {
  case 1:
    for (const Parametro &p : SEQUENCIA_POSITIVA)
      f(p);
    break;
  case 3:
    for (const Parametro &p : FASES)
      f(p);
    break;
  default:
    break;
  }
}

// Writes f(v) over every power parameter of the device's model.
template <class F>
void Altera(DEVICE *device, F novo)
{
  // A null device becomes a null model, for which ParaCadaParametro never calls the lambda, so m
  // can be used there unchecked.
  MODEL *m = device ? device->model() : nullptr;
  ParaCadaParametro(m, [&](const Parametro &p) {
    PARM *parm = m->findparm(p.nome);
    // An expression keeps its value, whatever the parameter's kind.
    if (!parm || parm->expr())
      return;
    const double v = parm->valor();
    const double x = novo(v, p.ativa);
    // An unchanged result is not written either, so a change of zero leaves the model untouched.
    if (!std::isfinite(x) || x == v)
      return;
    m->setvalor(p.nome, x, nullptr);
  });
}

double Potencia(DEVICE *device, bool ativa)
{
  MODEL *m = device ? device->model() : nullptr;
  const int rep = m ? m->model3ph() : 0;
  double soma = 0.0;
  ParaCadaParametro(m, [&](const Parametro &p) {
    if (p.ativa != ativa)
      return;
    if (PARM *parm = m->findparm(p.nome))
      soma += parm->valor();
  });
  // Three-phase example: Pa, Pb and Pc of 0.3 with the pair values at 0 sum to 0.9 and give 0.3.
  return rep == 3 ? soma / 3.0 : soma;
}

// The shunt devices of one substation's walk, each to f.
template <class F>
void PercorreSubestacao(SUBEST *subest, F f)
{
  GRAFO *g = subest ? subest->grafo() : nullptr;
  if (!g)
    return;
  // The engine's lists count from 1 up to and including their maximum.
  for (int n = 1; n <= g->maxno(); ++n) {
    NO *no = g->no(n);
    for (int k = 1; k <= no->maxgrnd(); ++k)
      if (SHUNT *sh = no->grnd(k)->shunt())
        f(sh);
  }
}

// The same for an area: its substations, then its sub-areas depth first.
template <class F>
void Percorre(AREA *area, F f)
{
  // Ends the recursion for a null area. f is passed by value and copied at each level, so a
  // callback must keep its results behind a reference, as the lambdas in this file do.
  if (!area)
    return;
  for (int s = 1; s <= area->maxsubest(); ++s)
    PercorreSubestacao(area->subest(s), f);
  for (int i = 1; i <= area->maxarea(); ++i)
    Percorre(area->area(i), f);
}

// The devices a walk meets that the filter selects, in walk order.
template <class W>
Dispositivos Seleciona(W percorre, const std::string &filtro)
{
  Dispositivos r;
  percorre([&](DEVICE *d) {
    if (SelecionadoPeloFiltro(d, filtro))
      r.push_back(d);
  });
  return r;
}

AREA *Raiz() { return SistemaAtual ? SistemaAtual->area() : nullptr; }

double Razao(double parte, double total)
{
  // Tested before dividing, so a system without load gives shares of 0 rather than infinity or
  // NaN. A part of 0.3 in a total of 1.5 gives 0.2.
  if (total == 0.0 || !std::isfinite(total))
    return 0.0;
  const double r = parte / total;
  return std::isfinite(r) ? r : 0.0;
}

bool SemTotal(double variacao, double total)
{
  // The test on total must match the one in Razao, since it reports the shares that were forced to
  // 0. A variation of 0 needs no share and is not reported.
  return variacao != 0.0 && (total == 0.0 || !std::isfinite(total));
}

} // namespace

bool SelecionadoPeloFiltro(DEVICE *device, const std::string &filtro)
{
  // device must not be null here; the walks pass on only shunts they have found.
  const char *tipo = device->type();
  if (filtro == FiltroTodos)
    return std::strcmp(tipo, "CARGA") == 0 || std::strcmp(tipo, "GERADOR") == 0;
  return filtro == tipo;
}

void AlterarCargaPercentual(DEVICE *device, double fracaoP, double fracaoQ)
{
  // Scales the present value: 0.8 with a fraction of 0.05 becomes 0.84, and a value of 0 stays 0.
  Altera(device, [&](double v, bool ativa) { return (1.0 + (ativa ? fracaoP : fracaoQ)) * v; });
}

void AlterarCargaAbsoluta(DEVICE *device, double incrementoP, double incrementoQ)
{
  Altera(device, [&](double v, bool ativa) { return v + (ativa ? incrementoP : incrementoQ); });
}

void AlterarCargaSubestacao(SUBEST *subest, double P, double Q, bool percentual,
                            const std::string &filtro)
{
  // P and Q are fractions when percentual is set and per-unit increments otherwise; the filter is
  // tested on each device just before its change.
  PercorreSubestacao(subest, [&](DEVICE *d) {
    if (!SelecionadoPeloFiltro(d, filtro))
      return;
    if (percentual)
      AlterarCargaPercentual(d, P, Q);
    else
      AlterarCargaAbsoluta(d, P, Q);
  });
}

void AlterarCargaArea(AREA *area, double P, double Q, bool percentual, const std::string &filtro)
{
  if (!area)
    return;
  for (int s = 1; s <= area->maxsubest(); ++s)
    AlterarCargaSubestacao(area->subest(s), P, Q, percentual, filtro);
  for (int i = 1; i <= area->maxarea(); ++i)
    AlterarCargaArea(area->area(i), P, Q, percentual, filtro);
}

void AlterarCargaGlobalPercentual(double fracaoP, double fracaoQ, const std::string &filtro)
{
  // Without a current case Raiz gives null and nothing changes.
  AlterarCargaArea(Raiz(), fracaoP, fracaoQ, true, filtro);
}

Redistribuicao AlterarCargaGlobalAbsoluta(double incrementoP, double incrementoQ)
{
  const Dispositivos cargas = ListaDispositivos("CARGA");
  double P = 0.0, Q = 0.0;
  // The totals must be taken before the loop below changes the loads, or the shares would refer to
  // the new load.
  SomaCargaSistema(P, Q);
  const double n = static_cast<double>(cargas.size());
  // With 10 loads and 0.02 each, the variation is 0.2; a positive-sequence generator supplying 0.3
  // of a load of 1.5 has share 0.2 and takes 0.04.
  Redistribuicao r = RedistribuirGeracao(n * incrementoP, n * incrementoQ, P, Q, false);
  for (DEVICE *d : cargas)
    AlterarCargaAbsoluta(d, incrementoP, incrementoQ);
  return r;
}

Redistribuicao RedistribuirGeracao(double variacaoP, double variacaoQ, double cargaP, double cargaQ,
                                   bool percentual)
{
  const Dispositivos geradores = ListaDispositivos("GERADOR");
  // All shares are computed before the loop writes to any generator, and entry i belongs to
  // geradores[i].
  const Participacoes part = ParticipacaoGeradores(geradores, cargaP, cargaQ);
  for (size_t i = 0; i < geradores.size(); ++i) {
    const double p = variacaoP * part.ativa[i], q = variacaoQ * part.reativa[i];
    if (percentual)
      AlterarCargaPercentual(geradores[i], p, q);
    else
      AlterarCargaAbsoluta(geradores[i], p, q);
  }
  Redistribuicao r;
  // With no generators both flags stay false, so Completa() returns true even though nothing was
  // spread.
  if (!geradores.empty()) {
    r.ativaNaoRedistribuida = SemTotal(variacaoP, cargaP);
    r.reativaNaoRedistribuida = SemTotal(variacaoQ, cargaQ);
  }
  return r;
}

void SomaCargaSistema(double &P, double &Q) { SomaCargaArea(Raiz(), P, Q); }

void SomaCargaArea(AREA *area, double &P, double &Q)
{
  Percorre(area, [&](DEVICE *d) {
    if (std::strcmp(d->type(), "CARGA") != 0)
      return;
    P += PotenciaAtivaPu(d);
    Q += PotenciaReativaPu(d);
  });
}

Participacoes ParticipacaoGeradores(const Dispositivos &geradores, double cargaP, double cargaQ)
{
  Participacoes r;
  r.ativa.reserve(geradores.size());
  r.reativa.reserve(geradores.size());
  for (DEVICE *g : geradores) {
    MODEL *m = g->model();
    PARM *p = m ? m->findparm("P") : nullptr;
    PARM *q = m ? m->findparm("Q") : nullptr;
    // An entry is pushed even without a model or parameter, which keeps both vectors aligned with
    // the generator list.
    r.ativa.push_back(p ? Razao(p->valor(), cargaP) : 0.0);
    r.reativa.push_back(q ? Razao(q->valor(), cargaQ) : 0.0);
  }
  return r;
}

Dispositivos ListaDispositivos(const std::string &filtro)
{
  return ListaDispositivosArea(Raiz(), filtro);
}

Dispositivos ListaDispositivosArea(AREA *area, const std::string &filtro)
{
  // The walk is wrapped in a generic lambda because Seleciona hands it a closure whose type cannot
  // be named.
  return Seleciona([&](auto f) { Percorre(area, f); }, filtro);
}

Dispositivos ListaDispositivosSubestacao(SUBEST *subest, const std::string &filtro)
{
  return Seleciona([&](auto f) { PercorreSubestacao(subest, f); }, filtro);
}

double PotenciaAtivaPu(DEVICE *device) { return Potencia(device, true); }
double PotenciaReativaPu(DEVICE *device) { return Potencia(device, false); }

QString DescricaoModelo(DEVICE *device)
{
  MODEL *m = device ? device->model() : nullptr;
  if (!m)
    return {};
  const QString id = DoMotor(m->name());
  // The caption needs the catalogue, the device type and the model id to be found in turn; if one
  // is missing, the id itself is returned.
  if (wKAVELMODELS)
    if (const DEVKAVEL *k = wKAVELMODELS->Procura(DoMotor(device->type())))
      if (const MDLKAVEL *e = k->PorId(id))
        return e->Descricao;
  return id;
}

// With MVAbase at 100, for example, 0.25 per unit gives 25 MW.
double PuParaMW(double valor) { return valor * MVAbase; }
