#include "see/models/programa.h"

#include "see/models/grpmath.h"
#include "see/models/grpnlin.h"
#include "see/models/models.h"
#include "see/models/solver.h"
#include "utils/global.h"

#include <algorithm>
#include <cstring>

namespace
{

bool igual(const char *a, const char *b)
{
  return std::strcmp(a, b) == 0;
}

// The output a port stands for: an input port's outside source, a group output's inside source,
// followed until an output of a block; null when a port is unconnected.
VAROUT *atras(VAROUT *o)
{
  for (int guarda = 0; o && guarda < 1000; ++guarda) {
    if (o->e(TV_GRPINP)) {
      o = static_cast<GRPINP *>(o)->fora->ptrcnx;
      continue;
    }
    BLC *b = o->partof;
    if (!b || !ehgrupo(b))
      return o;
    GRP *g = static_cast<GRP *>(b);
    VAROUT *dentro = nullptr;
    bool achou = false;
    for (int k = 1; k <= g->ngrpout() && !achou; ++k)
      if (g->grpout(k)->fora == o) {
        dentro = g->grpout(k)->ptrcnx;
        achou = true;
      }
    if (!achou)
      return o;
    o = dentro;
  }
  return o;
}

// Outputs the blocks never compute on request: model variables and parameters.
bool fonte(const VAROUT *o)
{
  return o->e(TV_MDL | TV_PARM);
}

} // namespace

PROGRAMA::PROGRAMA(MODEL *m)
{
  // Every output of every plain block, groups walked depth first.
  std::vector<GRP *> pilha{m};
  std::vector<VAROUT *> saidas;
  while (!pilha.empty()) {
    GRP *g = pilha.back();
    pilha.pop_back();
    for (int j = 1; j <= g->maxblc(); ++j) {
      BLC *b = g->blc(j);
      if (ehgrupo(b))
        continue;
      for (int k = 1; k <= b->nout(); ++k)
        saidas.push_back(b->out(k));
    }
    for (int k = g->maxgrp(); k >= 1; --k)
      pilha.push_back(g->grp(k));
  }
  for (VAROUT *o : saidas)
    if (valido_ && !fonte(o) && !compila(o))
      break;
  if (!valido_) {
    ops_.clear();
    calculadas_.clear();
  }
}

void PROGRAMA::recusa(const std::string &motivo)
{
  if (valido_)
    desconhecido_ = motivo;
  valido_ = false;
}

int PROGRAMA::slot(VAROUT *o)
{
  auto [it, novo] = slots_.emplace(o, (int)fontes_.size());
  if (novo)
    fontes_.push_back({F_VALOR, o});
  return it->second;
}

int PROGRAMA::constante(FONTE f, void *alvo)
{
  // The process constants have one slot each, keyed by their kind.
  const void *chave = alvo ? alvo : reinterpret_cast<const void *>(static_cast<uintptr_t>(f) + 1);
  auto [it, novo] = slots_.emplace(chave, (int)fontes_.size());
  if (novo)
    fontes_.push_back({f, alvo});
  return it->second;
}

int PROGRAMA::posicao(const VAROUT *o) const
{
  auto it = slots_.find(o);
  return it == slots_.end() ? -1 : it->second;
}

int PROGRAMA::entrada(BLC *b, int i)
{
  VAROUT *o = atras(b->inp(i)->ptrcnx);
  if (!o)
    return -1;
  if (!fonte(o) && !compila(o))
    return -1;
  return slot(o);
}

bool PROGRAMA::compila(VAROUT *o)
{
  int &e = estado_[o];
  if (e == 2)
    return true;
  if (e == 1) {
    recusa(std::string("laco em ") + o->name());
    return false;
  }
  e = 1;
  BLC *b = o->partof;
  bool ok;
  // Input blocks read the network or other devices: their outputs are sources.
  if (b && b->classe()[0] == 'i')
    ok = true;
  else
    ok = b && operacao(b, o);
  estado_[o] = 2;
  if (ok)
    slot(o);
  return ok && valido_;
}

bool PROGRAMA::operacao(BLC *b, VAROUT *o)
{
  const char *c = b->classe();
  OP op{O_SOMA, 0, (int)args_.size(), 0};
  std::vector<int> ent;
  auto junta = [&](int max) {
    const int n = std::min(max, b->ninp());
    for (int i = 1; i <= n; ++i)
      ent.push_back(entrada(b, i));
  };
  if (igual(c, "SOMAD") || igual(c, "MULT")) {
    op.tipo = igual(c, "SOMAD") ? O_SOMA : O_PRODUTO;
    junta(b->ninp());
    if (igual(c, "SOMAD"))
      for (int i = 1; i <= b->ninp(); ++i)
        ent.push_back(static_cast<SOMAD *>(b)->sinal(i));
  } else if (igual(c, "GANHO")) {
    op.tipo = O_GANHO;
    junta(1);
    ent.push_back(constante(F_GANHO, b));
  } else if (igual(c, "DIVS")) {
    op.tipo = O_DIVISAO;
    junta(2);
  } else if (igual(c, "MENOS")) {
    op.tipo = O_MENOS;
    junta(1);
  } else if (igual(c, "FCN")) {
    op.tipo = O_EXPRESSAO;
    FCN *f = static_cast<FCN *>(b);
    op.expr = f->compilada();
    if (op.expr)
      for (const EXPRESSAO::SIMBOLO &s : op.expr->simbolos()) {
        // As the block's evaluator resolves them: an input of the block, the process
        // constants, a parameter of its group or above, a model variable of its group.
        if (VARINP *inp = b->inp(s.nome.c_str())) {
          VAROUT *src = atras(inp->ptrcnx);
          if (!src)
            ent.push_back(constante(F_ZERO, nullptr));
          else if (!fonte(src) && !compila(src))
            return false;
          else
            ent.push_back(slot(src));
          continue;
        }
        GRP *g = b->owner;
        if (s.tipo == EXPRESSAO::S_PI)
          ent.push_back(constante(F_PI, nullptr));
        else if (s.tipo == EXPRESSAO::S_MVA)
          ent.push_back(constante(F_MVA, nullptr));
        else if (s.tipo == EXPRESSAO::S_HZ)
          ent.push_back(constante(F_HZ, nullptr));
        else if (!g)
          ent.push_back(constante(F_ZERO, nullptr));
        else if (s.tipo == EXPRESSAO::S_NOME) {
          PARM *p = g->parm(s.nome.c_str());
          if (!p)
            p = g->findparm(s.nome.c_str());
          ent.push_back(p ? constante(F_PARM, p) : constante(F_ZERO, nullptr));
        } else if (s.tipo == EXPRESSAO::S_VAR) {
          VARMDL *v = g->var(s.nome.c_str() + 1);
          ent.push_back(v ? slot(v) : constante(F_ZERO, nullptr));
        } else {
          recusa(std::string("FCN ") + b->name() + ": " + s.nome);
          return false;
        }
      }
  } else if (igual(c, "CTE")) {
    op.tipo = O_CONSTANTE;
    ent.push_back(constante(F_PARNLIN, &static_cast<CTE *>(b)->val));
  } else if (igual(c, "LIMIT") || igual(c, "DEADBAND")) {
    // The input, then the limits: inputs 2 and 3 when connected, else the block's constants; then
    // the block's switch.
    const bool lim = igual(c, "LIMIT");
    LIMIT *l = lim ? static_cast<LIMIT *>(b) : nullptr;
    DEADBAND *d = lim ? nullptr : static_cast<DEADBAND *>(b);
    op.tipo = lim ? O_LIMITE : O_BANDA;
    auto ligada = [&](int i) { return i <= b->ninp() && b->inp(i)->ptrcnx != nullptr; };
    ent.push_back(b->ninp() >= 1 ? entrada(b, 1) : -1);
    ent.push_back(ligada(2) ? entrada(b, 2) : constante(F_PARNLIN, lim ? &l->Lmin : &d->Umin));
    ent.push_back(ligada(3) ? entrada(b, 3) : constante(F_PARNLIN, lim ? &l->Lmax : &d->Umax));
    ent.push_back(constante(lim ? F_LIMON : F_BANDAON, b));
  } else if (igual(c, "SELECT")) {
    SELECT *se = static_cast<SELECT *>(b);
    op.tipo = O_SELECAO;
    for (int i = 1; i <= 3; ++i)
      ent.push_back(i <= b->ninp() ? entrada(b, i) : -1);
    ent.push_back(constante(F_PARNLIN, &se->threshold));
    ent.push_back(constante(F_COMPARA, b));
  } else {
    recusa(c);
    return false;
  }
  if (!valido_)
    return false;
  op.ini = (int)args_.size();
  op.n = (int)ent.size();
  args_.insert(args_.end(), ent.begin(), ent.end());
  op.saida = slot(o);
  ops_.push_back(op);
  calculadas_.push_back(o);
  return true;
}

void PROGRAMA::carrega(double *v) const
{
  for (size_t i = 0; i < fontes_.size(); ++i) {
    const SLOT &s = fontes_[i];
    switch (s.tipo) {
    case F_VALOR:
      v[i] = static_cast<VAROUT *>(s.alvo)->val();
      break;
    case F_PARM:
      v[i] = static_cast<PARM *>(s.alvo)->valor();
      break;
    case F_GANHO:
      v[i] = static_cast<GANHO *>(s.alvo)->K();
      break;
    case F_PI:
      v[i] = 3.141592653589793;
      break;
    case F_MVA:
      v[i] = MVAbase;
      break;
    case F_HZ:
      v[i] = Hzbase;
      break;
    case F_ZERO:
      v[i] = 0.0;
      break;
    case F_PARNLIN:
      v[i] = static_cast<PARNLIN *>(s.alvo)->v;
      break;
    case F_LIMON:
      v[i] = static_cast<LIMIT *>(s.alvo)->limon;
      break;
    case F_BANDAON:
      v[i] = static_cast<DEADBAND *>(s.alvo)->limon;
      break;
    case F_COMPARA:
      v[i] = static_cast<SELECT *>(s.alvo)->compara;
      break;
    }
  }
}

int PROGRAMA::executa(double *v) const
{
  const int *a = args_.data();
  double buf[64];
  std::vector<double> grande;
  for (size_t k = 0; k < ops_.size(); ++k) {
    const OP &op = ops_[k];
    const int *e = a + op.ini;
    auto x = [&](int i) { return e[i] < 0 ? 0.0 : v[e[i]]; };
    double y = 0.0;
    switch (op.tipo) {
    case O_SOMA: {
      const int n = op.n / 2;
      for (int i = 0; i < n; ++i)
        y += e[n + i] * x(i);
      break;
    }
    case O_PRODUTO:
      y = 1.0;
      for (int i = 0; i < op.n; ++i)
        y *= x(i);
      break;
    case O_GANHO:
      y = v[e[op.n - 1]] * (op.n > 1 ? x(0) : 0.0);
      break;
    case O_DIVISAO: {
      const double n = op.n > 0 ? x(0) : 0.0, d = op.n > 1 ? x(1) : 0.0;
      if (d == 0.0)
        return (int)k;
      y = n / d;
      break;
    }
    case O_MENOS:
      y = -(op.n > 0 ? x(0) : 0.0);
      break;
    case O_EXPRESSAO: {
      if (!op.expr)
        break;
      double *s = buf;
      if (op.n > 64) {
        grande.resize((size_t)op.n);
        s = grande.data();
      }
      for (int i = 0; i < op.n; ++i)
        s[i] = v[e[i]];
      int div = -1;
      y = op.expr->executa(s, &div);
      if (div >= 0)
        return (int)k;
      break;
    }
    case O_CONSTANTE:
      y = v[e[0]];
      break;
    case O_LIMITE: {
      // As the limiter's calc: the input unchanged while limits are off, crossed limits an error.
      const double u = x(0), lo = v[e[1]], hi = v[e[2]];
      if (v[e[3]] == 0.0)
        y = u;
      else if (lo > hi)
        return (int)k;
      else
        y = u > hi ? hi : u < lo ? lo : u;
      break;
    }
    case O_BANDA: {
      // As the dead band's calc: the middle of the band while the input is inside it.
      const double u = x(0), lo = v[e[1]], hi = v[e[2]];
      y = v[e[3]] == 0.0 || u > hi || u < lo ? u : (lo + hi) * 0.5;
      break;
    }
    case O_SELECAO: {
      // As the selector's calc: "sgn1" or "sgn2" by "slct" against the threshold; none (NaN
      // compared) keeps the output as it was.
      const double s = x(0), th = v[e[3]];
      const int compara = (int)v[e[4]];
      const int q = compara == 0   ? (s >= th  ? 2
                                      : s < th ? 3
                                               : 0)
                    : compara == 1 ? (s > th    ? 2
                                      : s <= th ? 3
                                                : 0)
                                   : (s != th ? 2 : 3);
      if (!q)
        continue;
      y = x(q - 1);
      break;
    }
    }
    v[op.saida] = y;
  }
  return -1;
}
