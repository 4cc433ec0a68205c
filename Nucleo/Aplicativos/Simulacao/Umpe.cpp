/*
 * Follows a set of synchronous machines through a simulation and judges from sign reversals of
 * weighted sums whether they hold together. reinicia fixes the reference angles, registra stores
 * the present sums as the basis of comparison, and avalia reads the machines again, forms new sums
 * and compares them with the last stored ones. The caller must therefore register before a step,
 * evaluate after it, and ask instavel() when the answer is false, since false also covers
 * undecided.
 */
#include "Nucleo/Aplicativos/Simulacao/Umpe.h"

#include "see/models/blcs.h"
#include "see/models/models.h"
#include "see/nvdevc.h"
#include "utils/global.h"

#include <cstring>
#include <stdexcept>
#include <utility>

namespace {

// The first output of block nome of g, null when there is no such block or it has no output.
VAROUT *PrimeiraSaida(GRP *g, const char *nome)
{
  BLC *b = g->findblc(nome);
  return b && b->nout() >= 1 ? b->out(1) : nullptr;
}

void Le(VAROUT *v, double &valor)
{
  if (v)
    valor = v->val();
}

int Sinal(double x)
{
  // The band from -1e-9 to 0 counts as zero, so a sum that goes from 0.3 to -1e-10 changes by -1
  // in inversoes, which is not a reversal.
  if (x > 0.0)
    return 1;
  if (x >= -1e-9)
    return 0;
  return -1;
}

} // namespace

MPE::MPE(std::vector<SHUNT *> maquinas_, std::vector<double> inercia_, std::vector<double> partacel_,
         std::vector<double> peso_, double inerciatotal_, unsigned maxavaliacoes_)
    : maquinas(std::move(maquinas_)), nmaq(static_cast<unsigned>(maquinas.size())),
      inercia(std::move(inercia_)), partacel(std::move(partacel_)), peso(std::move(peso_)),
      inerciatotal(inerciatotal_), maxavaliacoes(maxavaliacoes_)
{
  // nmaq comes from the member maquinas, which is declared before it and so is already filled. The
  // checks read the members because the arguments have been moved from.
  if (inercia.size() != nmaq || partacel.size() != nmaq || peso.size() != nmaq)
    throw std::invalid_argument("MPE: um peso por maquina");
  if (inerciatotal == 0.0)
    throw std::invalid_argument("MPE: inercia total nula");
}

void MPE::lemaquinas()
{
  // Zeros first: a machine without a matching group, or with an output missing, reads as 0 instead
  // of keeping its value from the previous step.
  delta.assign(nmaq, 0.0);
  omega.assign(nmaq, 0.0);
  pm.assign(nmaq, 0.0);
  pe.assign(nmaq, 0.0);
  for (unsigned i = 0; i < nmaq; ++i) {
    MODEL *m = maquinas[i]->model();
    GRP *g = nullptr;
    for (int k = 1; m && k <= m->maxgrp() && !g; ++k)
      if (GRP *s = m->grp(k); s && std::strstr(s->name(), "MaqSincr"))
        g = s;
    if (!g)
      continue;
    VARINP *entrada = g->findinp("Pm");
    if (std::strcmp(g->name(), "MaqSincr#ANATEM MD02") == 0 ||
        std::strcmp(g->name(), "MaqSincr#ANATEM MD03") == 0) {
      Le(g->findout("w"), omega[i]);
      Le(g->findout("delt"), delta[i]);
    } else {
      Le(PrimeiraSaida(g, "WMEC"), omega[i]);
      Le(PrimeiraSaida(g, "DELT"), delta[i]);
    }
    Le(PrimeiraSaida(g, "PELE"), pe[i]);
    Le(entrada ? entrada->ptrcnx : nullptr, pm[i]);
  }
}

void MPE::guardaleitura()
{
  serieDelta.push_back(delta);
  serieOmega.push_back(omega);
  seriePe.push_back(pe);
  seriePm.push_back(pm);
}

std::array<double, 3> MPE::centroinercia() const
{
  std::array<double, 3> c{0.0, 0.0, 0.0};
  for (unsigned i = 0; i < nmaq; ++i) {
    c[0] += inercia[i] * delta[i];
    c[1] += inercia[i] * omega[i];
    c[2] += peso[i] * (pm[i] - pe[i]);
  }
  // Angle and speed become averages; the power stays a plain weighted sum, because aceleracoes
  // does its own division by inerciatotal.
  c[0] /= inerciatotal;
  c[1] /= inerciatotal;
  return c;
}

std::vector<double> MPE::aceleracoes(const std::array<double, 3> &c) const
{
  std::vector<double> f(nmaq);
  for (unsigned i = 0; i < nmaq; ++i)
    f[i] = (pm[i] - pe[i]) - partacel[i] / inerciatotal * c[2];
  return f;
}

std::vector<double> MPE::calculaindicadores(const std::vector<double> &f,
                                            const std::array<double, 3> &c) const
{
  std::vector<double> s(3, 0.0);
  for (unsigned i = 0; i < nmaq; ++i) {
    const double dw = omega[i] - c[1], dd = delta[i] - c[0];
    // Without a rebuild there are no reference angles: the excursion is taken from zero.
    const double d0 = i < delta0.size() ? delta0[i] : 0.0;
    s[0] += dw * f[i] * peso[i];
    s[1] += dd * f[i] * peso[i];
    s[2] += dw * (dd - d0) * peso[i];
  }
  return s;
}

void MPE::reinicia()
{
  lemaquinas();
  guardaleitura();
  coi = centroinercia();
  // The reference angles must be set before the sums. With them fresh, dd - d0 is 0 for each
  // machine, so the third sum starts at zero, a sign that cannot reverse.
  delta0.resize(nmaq);
  for (unsigned i = 0; i < nmaq; ++i)
    delta0[i] = delta[i] - coi[0];
  pacel = aceleracoes(coi);
  criterio = calculaindicadores(pacel, coi);
}

void MPE::registra()
{
  serieTempo.push_back(temposimulacao);
  if (criterio.size() == 3) {
    historico.push_back(criterio);
    serieCoi.push_back(coi);
    seriePacel.push_back(pacel);
    return;
  }
  historico.emplace_back(3, 0.0);
  const std::vector<double> zeros(nmaq, 0.0);
  serieDelta.push_back(zeros);
  serieOmega.push_back(zeros);
  seriePe.push_back(zeros);
  seriePm.push_back(zeros);
  serieCoi.push_back({0.0, 0.0, 0.0});
  seriePacel.push_back(zeros);
}

bool MPE::avalia(bool ativo)
{
  lemaquinas();
  guardaleitura();
  coi = centroinercia();
  pacel = aceleracoes(coi);
  if (!ativo)
    return false;
  criterio = calculaindicadores(pacel, coi);
  // The count is tested before the verdict. With a limit of 3, the third active evaluation since
  // the last stable one sets the latch, even if its sums would have been stable.
  if (++contadoravaliacoes >= maxavaliacoes) {
    instavellimite = true;
    return false;
  }
  if (classifica() != 0)
    return false;
  contadoravaliacoes = 0;
  return true;
}

int MPE::classifica()
{
  if (historico.empty())
    return 2;
  // The third sum is looked at first, so its reversal wins when the second one reverses in the
  // same step.
  const std::vector<int> r = inversoes(historico.back(), criterio);
  if (r[2])
    return 0;
  if (r[1]) {
    instavelcriterio = true;
    return 1;
  }
  return 2;
}

std::vector<int> MPE::inversoes(const std::vector<double> &anterior, const std::vector<double> &atual)
{
  std::vector<int> r(anterior.size(), 0);
  for (std::size_t k = 0; k < anterior.size() && k < atual.size(); ++k) {
    const int d = Sinal(atual[k]) - Sinal(anterior[k]);
    r[k] = d == 2 || d == -2 ? 1 : 0;
  }
  return r;
}
