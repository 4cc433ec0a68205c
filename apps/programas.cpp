// The flat programs of the models an analysis evaluates (see/models/programa.h).
#include "apps/apps.h"
#include "see/models/grpio.h"
#include "see/models/models.h"
#include "see/nvdevc.h"
#include "see/nvdevcs.h"
#include "see/nvilha.h"
#include "see/nvsee.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <typeinfo>
#include <vector>

namespace
{
// Whether anything but the output block's update runs when a model is updated: blocks of ports or
// messages anywhere in it.
bool atualizasosaida(MODEL *m)
{
  if (m->portas().n() > 0 || m->msgs().n() > 0)
    return false;
  for (int k = 1; k <= m->maxgrp(); ++k)
    if (auto *s = dynamic_cast<MODEL *>(m->grp(k)); s && !atualizasosaida(s))
      return false;
  return true;
}

// Whether the model's residual passes end with its output block's update: a one-terminal block
// that nothing but the output block's update runs.
bool redeprograma(MODEL *m)
{
  return m->saida &&
         (std::strcmp(m->saida->classe(), "oSHUNT") == 0 || std::strcmp(m->saida->classe(), "oSERIE") == 0) &&
         atualizasosaida(m);
}

// Calls f on every external input of the model and its groups.
template <class F> void externos(GRP *g, F &&f)
{
  for (int j = 1; j <= g->maxblc(); ++j)
    if (auto *im = dynamic_cast<iMODEL *>(g->blc(j)))
      f(im);
  for (int k = 1; k <= g->maxgrp(); ++k)
    externos(g->grp(k), f);
}
} // namespace

std::atomic<unsigned long> APPS::feitos_{0};
std::atomic<unsigned long> APPS::conferencias_{0};
bool APPS::conferenciaparcial_ = true;

void APPS::setconferenciaparcial(bool sim)
{
  conferenciaparcial_ = sim;
}

APPS::PROGRAMADO::PROGRAMADO(PROGRAMA &&programa) : p(std::move(programa))
{
  v.assign((size_t)p.nvalores(), 0.0);
}

void APPS::setprogramas(bool sim)
{
  comprogramas_ = sim;
  programas_.clear();
  compartilhados_.clear();
  ++geracaoprogramas_;
}

bool APPS::mantemprogramas(MODEL *m, PROGRAMAS &pg) const
{
  if (pg.serie != m->serie() || lidos_.count(m) || pg.rede != redeprograma(m))
    return false;
  std::optional<PROGRAMA::ESTRUTURA> e;
  for (int p = 0; p < PROGRAMA::NPASSES; ++p) {
    if (!pg.feito[p])
      continue;
    if (!pg.passes[p]) {
      if (p != PROGRAMA::ATUALIZACAO || pg.rede)
        return false;
      continue;
    }
    if (!e)
      e.emplace(m);
    if (!pg.passes[p]->p.mesmaligacao(m, *e))
      return false;
  }
  return true;
}

void APPS::reiniciaprogramas(PROGRAMAS &pg)
{
  for (auto &r : pg.passes)
    if (r) {
      r->p.reinicia();
      std::fill(r->v.begin(), r->v.end(), 0.0);
    }
  pg.pendente = nullptr;
  pg.passe = 0;
}

void APPS::conferemarcaprogramas()
{
  if (marcasvalem())
    return;
  const unsigned long marca[3] = {DEVICE::versaorede, BLC::versaoligacoes, PARM::epocadependencias()};
  std::vector<const BLC *> trocados;
  const bool sotrocas = sotrocasdesde(marcaprogramas_[0], marcaprogramas_[1], marcaprogramas_[2], trocados);
  std::memcpy(marcaprogramas_, marca, sizeof marca);
  if (sotrocas)
    conferetrocas(trocados);
  else
    conferetudo();
  // Whatever stands starts over as new: what a run leaves in the arrays and records between runs.
  // The shared programs go (one may hold a deleted object's address), and the callers' slots look
  // every model up again.
  for (auto &[m, pg] : programas_)
    if (pg)
      reiniciaprogramas(*pg);
  compartilhados_.clear();
  ++geracaoprogramas_;
}

void APPS::conferetudo()
{
  conferencias_.fetch_add(1, std::memory_order_relaxed);
  // The models of the analysis's devices, and those whose blocks an external input of any of them
  // reads, active or not (it may become active without anything here moving). One not bound yet
  // reads nothing; binding it moves the connections, and this is found again.
  std::vector<MODEL *> vivos;
  lidos_.clear();
  auto le = [&](MODEL *d) {
    if (!d)
      return;
    vivos.push_back(d);
    externos(d, [&](iMODEL *im) {
      if (VAROUT *o = im->var()->ptrcnx; o && o->partof)
        lidos_.insert(static_cast<const MODEL *>(o->partof->root()));
    });
  };
  dispositivos([&](DEVICE *d) { le(d->model()); });
  // A program stands when its model is the very one it was made for (an address found on a device
  // and its serial: a model deleted is never reached), that model still takes programs with the
  // same output update, and its structure as it stands binds every pass made to the same program
  // at the same addresses: what a compilation now would give. Everything else is made again.
  std::unordered_map<const MODEL *, std::unique_ptr<PROGRAMAS>> mantidos;
  for (MODEL *m : vivos) {
    auto it = programas_.find(m);
    if (it != programas_.end() && it->second && mantemprogramas(m, *it->second))
      mantidos.emplace(m, std::move(it->second));
  }
  programas_.swap(mantidos);
}

void APPS::conferetrocas(const std::vector<const BLC *> &trocados)
{
  // Only unknowns were swapped since the last look-over: the models, their serials and the models
  // other models' inputs read (each swap moves readers within one block) stand, and so does every
  // binding that reaches no swapped block. A model whose blocks were swapped, or one reading any of
  // their blocks, gets the full look-over's check; its entry goes unless its programs stand.
  std::vector<const MODEL *> tocados;
  tocadospor(trocados, tocados);
  for (const MODEL *c : tocados) {
    auto it = programas_.find(c);
    if (it == programas_.end())
      continue;
    auto *m = const_cast<MODEL *>(c);
    if (!it->second || !mantemprogramas(m, *it->second))
      programas_.erase(it);
  }
}

unsigned long APPS::geracaoprogramas()
{
  if (!comprogramas_)
    return 0;
  conferemarcaprogramas();
  return geracaoprogramas_;
}

APPS::PROGRAMAS *APPS::programasdaguarda(MODEL *m, GuardaProgramas &g)
{
  if (!comprogramas_ || !m)
    return nullptr;
  conferemarcaprogramas();
  if (g.m != m || g.geracao != geracaoprogramas_) {
    g.p = programas(m);
    g.m = m;
    g.geracao = geracaoprogramas_;
  }
  return g.p;
}

APPS::PROGRAMAS *APPS::programas(MODEL *m)
{
  if (!comprogramas_ || !m)
    return nullptr;
  conferemarcaprogramas();
  auto it = programas_.find(m);
  if (it == programas_.end()) {
    std::unique_ptr<PROGRAMAS> p;
    // Built-in models update and evaluate themselves in their own ways.
    if (!lidos_.count(m) && typeid(*m) == typeid(MODEL)) {
      p = std::make_unique<PROGRAMAS>();
      p->rede = redeprograma(m);
      p->serie = m->serie();
    }
    it = programas_.emplace(m, std::move(p)).first;
  }
  return it->second.get();
}

APPS::PROGRAMADO *APPS::programa(MODEL *m, PROGRAMAS &pg, PROGRAMA::PASSE p)
{
  if (!pg.feito[p]) {
    pg.feito[p] = true;
    if (p != PROGRAMA::ATUALIZACAO || pg.rede) {
      const PROGRAMA::ESTRUTURA e(m);
      std::string chave;
      if (!e.assinatura.empty()) {
        chave = e.assinatura;
        chave += static_cast<char>(p);
        chave += static_cast<char>(pg.rede);
        auto it = compartilhados_.find(chave);
        if (it != compartilhados_.end())
          if (PROGRAMA ligado(it->second, m, e); ligado.mesmocodigo(it->second))
            pg.passes[p] = std::make_unique<PROGRAMADO>(std::move(ligado));
      }
      feitos_.fetch_add(1, std::memory_order_relaxed);
      if (!pg.passes[p]) {
        PROGRAMA novo(m, p, pg.rede, &e);
        if (!chave.empty() && (novo.compartilhavel() || (!novo.valido() && !novo.assinatura().empty())))
          compartilhados_.emplace(std::move(chave), novo);
        pg.passes[p] = std::make_unique<PROGRAMADO>(std::move(novo));
      }
    }
  }
  PROGRAMADO *r = pg.passes[p].get();
  return r && r->p.valido() && r->p.nvars() == m->nvars() ? r : nullptr;
}
