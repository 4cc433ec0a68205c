#include "Nucleo/Usee.h"

#include "Nucleo/Globais.h"
#include "apps/events.h"
#include "see/models/grpnlin.h"
#include "see/models/models.h"
#include "see/nvdevc.h"
#include "see/nvdevcs.h"
#include "see/nvgrafo.h"
#include "see/nvsee.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

namespace {

bool Aceita(const PredicadoDispositivo &aceita, DEVICE *d)
{
  return !aceita || aceita(d);
}

AREA *Raiz()
{
  return SistemaAtual ? SistemaAtual->area() : nullptr;
}

template <class F>
void ParaCadaSubArea(AREA *area, F f)
{
  for (int i = 1; i <= area->maxcontainer(); ++i)
    if (auto *sub = dynamic_cast<AREA *>(area->container(i)))
      f(sub);
}

bool ModeloComLimitador(MODEL *m)
{
  if (!m)
    return false;
  for (int j = 1; j <= m->maxgrp(); ++j) {
    GRP *g = m->grp(j);
    for (int i = 1; i <= g->maxblc(); ++i)
      if (dynamic_cast<LIMIT *>(g->blc(i)))
        return true;
  }
  return false;
}

} // namespace

std::vector<SHUNT *> FiltraShunts(AREA *area, const PredicadoDispositivo &aceita)
{
  std::vector<SHUNT *> r;
  if (!area)
    return r;
  for (int s = 1; s <= area->maxsubest(); ++s) {
    GRAFO *grafo = area->subest(s)->grafo();
    for (int n = 1; grafo && n <= grafo->maxno(); ++n) {
      NO *no = grafo->no(n);
      for (int k = 1; k <= no->maxgrnd(); ++k)
        if (SHUNT *d = no->grnd(k)->shunt(); d && Aceita(aceita, d))
          r.push_back(d);
    }
  }
  ParaCadaSubArea(area, [&](AREA *sub) {
    std::vector<SHUNT *> mais = FiltraShunts(sub, aceita);
    r.insert(r.end(), mais.begin(), mais.end());
  });
  return r;
}

std::vector<DEVICE *> FiltraSeries(AREA *area, const PredicadoDispositivo &aceita)
{
  std::vector<DEVICE *> r;
  if (!area)
    return r;
  std::unordered_set<DEVICE *> vistos;
  for (int s = 1; s <= area->maxsubest(); ++s) {
    GRAFO *grafo = area->subest(s)->grafo();
    for (int n = 1; grafo && n <= grafo->maxno(); ++n) {
      NO *no = grafo->no(n);
      for (int k = 1; k <= no->maxramo(); ++k) {
        DEVICE *d = no->ramo(k)->device();
        if (d && Aceita(aceita, d) && vistos.insert(d).second)
          r.push_back(d);
      }
    }
  }
  ParaCadaSubArea(area, [&](AREA *sub) {
    std::vector<DEVICE *> mais = FiltraSeries(sub, aceita);
    r.insert(r.end(), mais.begin(), mais.end());
  });
  return r;
}

std::vector<SHUNT *> FiltraShuntsSistema(const PredicadoDispositivo &aceita)
{
  return FiltraShunts(Raiz(), aceita);
}

std::vector<DEVICE *> FiltraSeriesSistema(const PredicadoDispositivo &aceita)
{
  return FiltraSeries(Raiz(), aceita);
}

std::vector<SHUNT *> GeradoresComLimitador()
{
  return FiltraShuntsSistema(
      [](DEVICE *d) { return dynamic_cast<GERADOR *>(d) && ModeloComLimitador(d->model()); });
}

std::vector<SERIE *> Oltcs()
{
  std::vector<SERIE *> r;
  for (DEVICE *d : FiltraSeriesSistema([](DEVICE *d) { return std::strcmp(d->type(), "OLTC") == 0; }))
    if (auto *s = dynamic_cast<SERIE *>(d))
      r.push_back(s);
  return r;
}

std::deque<DISTURB *> CurvasAPartirDe(EVENTS *eventos, double t)
{
  std::vector<DISTURB *> curvas;
  if (eventos)
    for (DISTURB *e : eventos->lista)
      if (dynamic_cast<CVPR *>(e) && e->time() >= t)
        curvas.push_back(e);
  std::reverse(curvas.begin(), curvas.end());
  std::stable_sort(curvas.begin(), curvas.end(),
                   [](DISTURB *a, DISTURB *b) { return a->time() < b->time(); });
  return {curvas.begin(), curvas.end()};
}
