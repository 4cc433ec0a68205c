/*
 * Walks the node-breaker graph outward from a generator and records the nodes, switches, series
 * device and bus-bar sections it meets. SetGerador stores the generator and Atualiza repeats the
 * walk in IdentificaTopologia, which asks ProximoRamo for the next branch and, once there is a
 * generator, leaves through fim, where the sections are derived from the nodes found.
 */
#include "Nucleo/Ferramentas/Quelvar/Uquelvar_topologia.h"

#include "see/nvdevc.h"
#include "see/nvdevcs.h"
#include "see/nvgrafo.h"
#include "utils/verifica.h"

namespace quelvar {

RAMO *ProximoRamo(NO *no, RAMO *anterior)
{
  if (!no)
    return nullptr;
  for (int i = 1; i <= no->maxramo(); ++i)
    if (RAMO *r = no->ramo(i); r != anterior)
      return r;
  return nullptr;
}

InfoGerador::InfoGerador(GERADOR *gerador)
{
  if (gerador)
    SetGerador(gerador);
}

void InfoGerador::SetGerador(GERADOR *gerador)
{
  VERIFICA(gerador);
  gerador_ = gerador;
  Atualiza();
}

void InfoGerador::Atualiza() { IdentificaTopologia(); }

void InfoGerador::IdentificaTopologia()
{
  // Cleared before the generator test, so a new walk cannot mix in pointers from the previous one.
  ponto1_ = ponto2_ = ponto3_ = ponto4_ = nullptr;
  transformador_ = nullptr;
  disjuntorBT_ = disjuntorAT_ = nullptr;
  barramentoBT_ = barramentoAT_ = nullptr;
  if (!gerador_)
    return;

  // Stops at the first missing branch or unconnected far end; what was found stays.
  auto fim = [this] {
    barramentoBT_ = ponto1_ && ponto1_->barmto() ? ponto1_->barmto() : ponto2_ ? ponto2_->barmto() : nullptr;
    barramentoAT_ = ponto3_ && ponto3_->barmto() ? ponto3_->barmto() : ponto4_ ? ponto4_->barmto() : nullptr;
  };

  ponto1_ = gerador_->no();
  RAMO *r1 = ProximoRamo(ponto1_, nullptr);
  NO *n = r1 ? r1->nooposto(ponto1_) : nullptr;
  if (!n)
    return fim();
  if (LOGICO *dj = r1->logico()) {
    disjuntorBT_ = dj;
    ponto2_ = n;
  } else {
    transformador_ = r1->serie();
    ponto3_ = n;
    ponto2_ = ponto1_;
  }

  RAMO *r2 = ProximoRamo(n, r1);
  NO *m = r2 ? r2->nooposto(n) : nullptr;
  if (!m)
    return fim();
  if (LOGICO *dj = r2->logico()) {
    disjuntorAT_ = dj;
    ponto4_ = m;
  } else {
    transformador_ = r2->serie();
    ponto3_ = m;
  }
  n = m;

  // Tried when the second branch was no switch; passing r2 keeps the walk from turning back.
  if (!disjuntorAT_)
    if (RAMO *r3 = ProximoRamo(n, r2))
      if (LOGICO *dj = r3->logico())
        if (NO *far = r3->nooposto(n)) {
          // Set as a pair, so a switch whose far end is unconnected is not recorded.
          disjuntorAT_ = dj;
          ponto4_ = far;
        }
  fim();
}

} // namespace quelvar
