#include "io/ioxml/iomodelfoto.h"

#include "io/ioxml/iomodelbuilt.h"
#include "see/models/grpio.h"
#include "see/models/models.h"

#include <cstring>

namespace
{

bool mesmobit(double a, double b)
{
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// Terminal and binding of an input block read from a device or a node; -1 and null for others.
int terminal(BLC *b, const void **ligacao, std::string *nome)
{
  *ligacao = nullptr;
  nome->clear();
  // Every input block's class name starts with 'i': the others are passed over without the casts.
  if (b->classe()[0] != 'i')
    return -1;
  if (auto *n = dynamic_cast<INPNO *>(b)) {
    *ligacao = n->no();
    return n->terminal();
  }
  if (auto *d = dynamic_cast<INPDEVC *>(b)) {
    *ligacao = d->device();
    if (auto *e = dynamic_cast<iMODEL *>(b)) {
      *nome = e->nomedevice();
      if (!*ligacao)
        *ligacao = e->var();
    }
    return d->terminal();
  }
  return -1;
}

// Plain models and the built-in classes keep nothing of their own that a use changes outside
// their parameters and blocks (a built-in model derives its hidden parameters from its data, and
// they are taken and put back as parameters too).
bool restauravel(const char *classe)
{
  if (std::strcmp(classe, "MODEL") == 0 || std::strcmp(classe, "GRP") == 0)
    return true;
  for (int i = 1; i <= nmodelosbuilt(); ++i)
    if (std::strcmp(classe, modelobuilt(i)->classe) == 0)
      return true;
  return false;
}

} // namespace

FOTOMODELO::FOTOMODELO(MODEL *m)
{
  toma(m);
}

void FOTOMODELO::toma(GRP *g)
{
  if (!restauravel(g->classe()))
    completa_ = false;
  grps_.push_back({g, g->maxparm(), g->maxblc(), g->maxgrp(), g->ngrpinp(), g->ngrpout(), g->tag() != nullptr,
                   g->tag() ? g->tag() : ""});
  for (int i = 1; i <= g->maxparm(); ++i) {
    PARM *p = g->parm(i);
    parms_.push_back({p, p->v, p->unid(), p->expr(), p->lista});
  }
  for (int i = 1; i <= g->ngrpinp(); ++i)
    portas_.emplace_back(g->grpinp(i)->name());
  for (int i = 1; i <= g->ngrpout(); ++i)
    portas_.emplace_back(g->grpout(i)->name());
  // The group's own outputs and inputs (its ports seen from outside), then its blocks'.
  for (int j = 0; j <= g->maxblc(); ++j) {
    BLC *b = j == 0 ? g : g->blc(j);
    if (j > 0 && ehgrupo(b))
      continue;
    BLCF f{b, b->nout(), b->ninp(), j == 0 ? 0 : b->maxparm(), -1, nullptr, {}};
    f.term = terminal(b, &f.ligacao, &f.nomeligacao);
    blcs_.push_back(std::move(f));
    for (int k = 1; k <= b->nout(); ++k)
      saidas_.emplace_back(b->out(k), b->out(k)->v);
    for (int k = 1; k <= b->ninp(); ++k)
      entradas_.emplace_back(b->inp(k), b->inp(k)->ptrcnx);
  }
  for (int k = 1; k <= g->maxgrp(); ++k)
    toma(g->grp(k));
}

bool FOTOMODELO::restaura()
{
  // The structure first: a model whose groups, blocks or parameters moved cannot be walked as taken.
  size_t ix = 0;
  for (const GRPF &f : grps_) {
    GRP *g = f.g;
    if (g->maxparm() != f.nparm || g->maxblc() != f.nblc || g->maxgrp() != f.ngrp || g->ngrpinp() != f.ninp ||
        g->ngrpout() != f.nout)
      return false;
    for (int i = 1; i <= f.nparm; ++i, ++ix)
      if (g->parm(i) != parms_[ix].p)
        return false;
  }
  for (const BLCF &f : blcs_)
    if (f.b->nout() != f.nout || f.b->ninp() != f.ninp || (f.nparm > 0 && f.b->maxparm() != f.nparm))
      return false;
  for (const PARMF &f : parms_) {
    PARM *p = f.p;
    if (p->expr() != f.expr)
      return false;
    if (p->unid() != f.unid)
      p->setunid(f.unid);
    p->lista = f.lista;
    if (!f.expr && !mesmobit(p->v, f.v))
      p->setval(f.v);
  }
  for (const GRPF &f : grps_)
    if (f.temtag && (!f.g->tag() || f.tag != f.g->tag()))
      f.g->settag(f.tag.c_str());
  for (auto &[s, v] : saidas_)
    s->v = v;
  for (const BLCF &f : blcs_)
    if (f.term >= 0) {
      auto *d = dynamic_cast<INPDEVC *>(f.b);
      if (d && d->terminal() != f.term && !d->device())
        d->guardaterm(f.term);
    }
  return confere();
}

bool FOTOMODELO::confere() const
{
  size_t ip = 0, is = 0, ie = 0;
  for (const GRPF &f : grps_) {
    GRP *g = f.g;
    if ((g->tag() != nullptr) != f.temtag || (f.temtag && f.tag != g->tag()))
      return false;
    for (int i = 1; i <= g->ngrpinp(); ++i)
      if (portas_[ip++] != g->grpinp(i)->name())
        return false;
    for (int i = 1; i <= g->ngrpout(); ++i)
      if (portas_[ip++] != g->grpout(i)->name())
        return false;
  }
  for (const PARMF &f : parms_)
    if (!mesmobit(f.p->v, f.v) || f.unid != f.p->unid() || f.p->lista != f.lista)
      return false;
  for (const BLCF &f : blcs_) {
    const void *ligacao;
    std::string nome;
    if (terminal(f.b, &ligacao, &nome) != f.term || ligacao != f.ligacao || nome != f.nomeligacao)
      return false;
    for (int k = 1; k <= f.nout; ++k, ++is)
      if (!mesmobit(f.b->out(k)->v, saidas_[is].second))
        return false;
    for (int k = 1; k <= f.ninp; ++k, ++ie)
      if (f.b->inp(k)->ptrcnx != entradas_[ie].second)
        return false;
  }
  return true;
}
