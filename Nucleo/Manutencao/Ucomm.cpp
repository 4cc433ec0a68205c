/*
 * Gathers remote units by walking the network's containers, and traces blocks and inputs through
 * the nesting of models to the device. The area query calls itself for sub-areas and joins the
 * lists of the smaller queries. A null argument gives an empty result or null.
 */
#include "Nucleo/Manutencao/Ucomm.h"

#include "Nucleo/Plataforma/Codificacao.h"
#include "see/devcpmd.h"
#include "see/models/grpio.h"
#include "see/models/models.h"
#include "see/nvsee.h"

#include <cstring>

namespace {

void Acrescenta(std::vector<RTU *> &r, const std::vector<RTU *> &mais)
{
  r.insert(r.end(), mais.begin(), mais.end());
}

// The cast also ends the recursion: a null group, or one that is not a model, adds nothing and its
// own sub-groups are not visited.
void AcrescentaBlocos(std::vector<iMODEL *> &r, GRP *grupo)
{
  auto *m = dynamic_cast<MODEL *>(grupo);
  if (!m)
    return;
  for (BLCINP *e : m->entradas)
    if (auto *im = dynamic_cast<iMODEL *>(e))
      r.push_back(im);
  for (int i = 1; i <= m->maxgrp(); ++i)
    AcrescentaBlocos(r, m->grp(i));
}

} // namespace

std::vector<RTU *> UTRs(SEE *see)
{
  return see ? UTRsDaArea(see->area()) : std::vector<RTU *>();
}

std::vector<RTU *> UTRsDaArea(AREA *area)
{
  std::vector<RTU *> r;
  if (!area)
    return r;
  // The network's lists count from 1, so the last index is included.
  for (int i = 1; i <= area->maxcosee(); ++i)
    Acrescenta(r, UTRsDaCentral(area->cosee(i)));
  for (int i = 1; i <= area->maxsubest(); ++i)
    Acrescenta(r, UTRsDaSubestacao(area->subest(i)));
  for (int i = 1; i <= area->maxarea(); ++i)
    Acrescenta(r, UTRsDaArea(area->area(i)));
  return r;
}

std::vector<RTU *> UTRsDaCentral(COSEE *centro)
{
  std::vector<RTU *> r;
  if (centro)
    for (int i = 1; i <= centro->maxscada(); ++i)
      r.push_back(centro->scada(i));
  return r;
}

std::vector<RTU *> UTRsDaSubestacao(SUBEST *subest)
{
  std::vector<RTU *> r;
  if (subest)
    for (int i = 1; i <= subest->maxrtu(); ++i)
      r.push_back(subest->rtu(i));
  return r;
}

DEVICE *DispositivoDoModelo(MODEL *model)
{
  if (!model)
    return nullptr;
  // Climbs to the group without an owner, since the device is asked of that one: for C inside B
  // inside A, A answers.
  GRP *g = model;
  while (g->owner)
    g = g->owner;
  auto *topo = dynamic_cast<MODEL *>(g);
  return topo ? topo->device() : nullptr;
}

DEVICE *DispositivoDaVariavel(VARINP *var)
{
  if (!var)
    return nullptr;
  BLC *b = var->partof;
  // An input without a block is placed by the output it is connected to; with neither, there is no
  // device to find.
  if (!b && var->ptrcnx)
    b = var->ptrcnx->partof;
  if (!b)
    return nullptr;
  // A port's variables belong to the group itself.
  if (b->ehgrp() && !b->owner)
    return DispositivoDoModelo(dynamic_cast<MODEL *>(b));
  // An ordinary block, or a group inside another, is looked up through its owner. Without an owner
  // the cast gives null, and so does the result.
  return DispositivoDoModelo(dynamic_cast<MODEL *>(b->owner));
}

std::vector<iMODEL *> BlocosIMODEL(MODEL *model)
{
  std::vector<iMODEL *> r;
  AcrescentaBlocos(r, model);
  return r;
}

std::vector<iMODEL *> BlocosIMODELDoDispositivo(DEVICE *device)
{
  if (!device || !device->model())
    return {};
  const char *g = device->group();
  if (std::strcmp(g, "SHUNT") != 0 && std::strcmp(g, "SERIE") != 0 && std::strcmp(g, "RELE") != 0)
    return {};
  return BlocosIMODEL(device->model());
}

QString TextoBlocoIMODEL(BLC *bloco)
{
  if (!bloco)
    return {};
  // An unnamed block whose first output is X1 reads "==> X1"; one without outputs gives its empty
  // name.
  if (*bloco->name() || bloco->nout() < 1)
    return DoMotor(bloco->name());
  return QStringLiteral("==> ") + DoMotor(bloco->out(1)->name());
}
