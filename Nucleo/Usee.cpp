/*
 * Answers questions about the network by walking it from an area down: substations, then nodes,
 * then the devices at each node, with sub-areas handled by recursion. Callers narrow the walk with
 * a predicate, and the whole-system variants simply start it at the root area. Lines and relays
 * are read from the lists their area or substation holds, not through the graph. The last part
 * fills a tree widget with the meters of each island. The numbered accessors of the model count
 * from 1, so the loops run up to and including the maximum.
 */
#include "Nucleo/Usee.h"

#include "Nucleo/Globais.h"
#include "Nucleo/Plataforma/Codificacao.h"
#include "Nucleo/Servicos.h"
#include "apps/events.h"
#include "see/devcpmd.h"
#include "see/models/grpnlin.h"
#include "see/models/models.h"
#include "see/nvdevc.h"
#include "see/nvdevcs.h"
#include "see/nvgrafo.h"
#include "see/nvilha.h"
#include "see/nvsee.h"

#include <QHash>
#include <QTreeWidget>

#include <algorithm>
#include <cstring>
#include <unordered_set>

namespace {

bool Aceita(const PredicadoDispositivo &aceita, DEVICE *d)
{
  // The empty test must come first: calling an empty std::function throws.
  return !aceita || aceita(d);
}

AREA *Raiz()
{
  // Null while no system is loaded; the filters and LinhasDaArea test for it, so the system-wide
  // queries then return empty vectors.
  return SistemaAtual ? SistemaAtual->area() : nullptr;
}

template <class F>
void ParaCadaSubArea(AREA *area, F f)
{
  // An area's containers are of mixed kinds; the cast picks out the sub-areas and skips the rest.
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
  // A branch between two nodes of the same area is met once from each node, and this set keeps the
  // first meeting. It is local to the call, so each recursive call for a sub-area starts with a
  // fresh one.
  std::unordered_set<DEVICE *> vistos;
  for (int s = 1; s <= area->maxsubest(); ++s) {
    GRAFO *grafo = area->subest(s)->grafo();
    for (int n = 1; grafo && n <= grafo->maxno(); ++n) {
      NO *no = grafo->no(n);
      for (int k = 1; k <= no->maxramo(); ++k) {
        DEVICE *d = no->ramo(k)->device();
        // The insertion comes last, so only accepted devices enter the set; a refused one is put
        // to the predicate again at its other end.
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
  // Reversing before a stable sort is what puts equal times in reverse list order. For A at 2 s, B
  // at 1 s and C at 2 s, the reversal gives C, B, A and the sort gives B, C, A.
  std::reverse(curvas.begin(), curvas.end());
  std::stable_sort(curvas.begin(), curvas.end(),
                   [](DISTURB *a, DISTURB *b) { return a->time() < b->time(); });
  return {curvas.begin(), curvas.end()};
}

std::vector<SHUNT *> Geradores()
{
  return FiltraShuntsSistema([](DEVICE *d) { return std::strcmp(d->type(), "GERADOR") == 0; });
}

namespace {

// One set serves the whole recursion, so a line listed by both an area and its sub-area is added
// only at the first visit.
void JuntaLinhas(AREA *area, std::vector<LT *> &linhas, std::unordered_set<LT *> &vistas)
{
  for (int i = 1; i <= area->maxlt(); ++i)
    if (LT *lt = area->lt(i); vistas.insert(lt).second)
      linhas.push_back(lt);
  ParaCadaSubArea(area, [&](AREA *sub) { JuntaLinhas(sub, linhas, vistas); });
}

} // namespace

void LinhasDaArea(AREA *area, std::vector<LT *> &linhas)
{
  if (!area)
    return;
  // Seeded with what the caller already has, so repeated calls on the same vector add no line
  // twice.
  std::unordered_set<LT *> vistas(linhas.begin(), linhas.end());
  JuntaLinhas(area, linhas, vistas);
}

std::vector<LT *> LinhasTransmissao()
{
  std::vector<LT *> r;
  LinhasDaArea(Raiz(), r);
  return r;
}

std::vector<LT *> LinhasDoDispositivo(SUBEST *subest)
{
  std::vector<LT *> r;
  if (!subest)
    return r;
  for (LT *lt : LinhasTransmissao())
    if (lt->subest01() == subest || lt->subest02() == subest)
      r.push_back(lt);
  return r;
}

std::vector<RELE *> RelesDoDispositivo(DEVICE *device)
{
  std::vector<RELE *> r;
  auto *subest = device ? dynamic_cast<SUBEST *>(device->container()) : nullptr;
  if (!subest)
    return r;
  auto *shunt = dynamic_cast<SHUNT *>(device);
  auto *serie = dynamic_cast<SERIE *>(device);
  for (int i = 1; i <= subest->maxrele(); ++i) {
    RELE *rele = subest->rele(i);
    // The casts leave at most the matching pointer set, and each node test is guarded by its own
    // pointer; a device that is neither shunt nor series is matched by mede alone.
    if (rele->mede(device) || (shunt && rele->medeno(shunt->no())) ||
        (serie && (rele->medeno(serie->no01()) || rele->medeno(serie->no02()))))
      r.push_back(rele);
  }
  return r;
}

// ---- The meters of each island ----------------------------------------------------------------

namespace {

bool ComAngulo(DEVICE *medidor)
{
  if (auto *v = dynamic_cast<VOLT *>(medidor))
    return v->angulo() != 0;
  if (auto *a = dynamic_cast<AMPR *>(medidor))
    return a->angulo() != 0;
  return false;
}

QString GrupoMedidor(DEVICE *medidor)
{
  const std::string tipo = medidor->type();
  if (tipo == "VOLT")
    return ComAngulo(medidor) ? "Tensão [Angulo]" : "Tensão [Modulo]";
  if (tipo == "AMPR")
    return ComAngulo(medidor) ? "Corrente [Angulo]" : "Corrente [Modulo]";
  if (tipo == "MW")
    return "Potência Ativa";
  if (tipo == "MVAR")
    return "Potência Reativa";
  if (tipo == "MVA")
    return "Potência Aparente";
  if (tipo == "STAT")
    return "Estado Lógico";
  if (tipo == "FREQ")
    return "Frequência";
  if (tipo == "EXPORT") {
    MODEL *m = medidor->model();
    // A signal meter is grouped by the name of its model's first output; without a model or an
    // output the group reads "Sinal []".
    const char *saida = m && m->nout() >= 1 ? m->out(1)->name() : "";
    return "Sinal [" + DoMotor(saida) + "]";
  }
  return DoMotor(tipo);
}

QTreeWidgetItem *NoIlhas(QTreeWidgetItem *pai, const QString &texto, int imagem)
{
  auto *no = new QTreeWidgetItem(pai);
  no->setText(0, texto);
  DefineImagemNo(no, imagem);
  return no;
}

void OrdenaRamo(QTreeWidgetItem *no)
{
  no->sortChildren(0, Qt::AscendingOrder);
  for (int i = 0; i < no->childCount(); ++i)
    OrdenaRamo(no->child(i));
}

} // namespace

void ArvoreSistemaIlhas(QTreeWidget *arvore)
{
  arvore->clear();
  arvore->setUpdatesEnabled(false);
  for (int i = 1; SistemaAtual && i <= SistemaAtual->maxilha(); ++i) {
    ILHA *ilha = SistemaAtual->ilha(i);
    // A skipped island still uses up its number: with meters only in islands 1 and 3, the tree
    // shows # 1 and # 3.
    if (ilha->maxmedidor() == 0)
      continue;
    auto *topo = new QTreeWidgetItem(arvore);
    topo->setText(0, "Ilha Elétrica # " + QString::number(i));
    DefineImagemNo(topo, ilha->maxgerador() != 0 ? 1 : 0);
    QHash<QString, QTreeWidgetItem *> grupos;
    for (int k = 1; k <= ilha->maxmedidor(); ++k) {
      DEVICE *medidor = ilha->medidor(k);
      const QString grupo = GrupoMedidor(medidor);
      // A reference to the hash slot, which starts as null for a new group; assigning through it
      // stores the group node, so the next meter of that quantity finds it.
      QTreeWidgetItem *&no = grupos[grupo];
      if (!no)
        no = NoIlhas(topo, grupo, 2);
      CONTAINER *c = medidor->container();
      QTreeWidgetItem *folha =
          NoIlhas(no, "[" + DoMotor(c ? c->name() : "") + "] " + DoMotor(medidor->name()), 2);
      folha->setData(0, Qt::UserRole, VarianteObjeto(medidor));
    }
    // Groups arise in the order their first meter is met, so sorting waits until the island is
    // complete. Only the levels below the island are sorted; the islands stay in list order.
    OrdenaRamo(topo);
    topo->setExpanded(true);
  }
  arvore->setUpdatesEnabled(true);
}
