// A small case built through the engine for the GUI tests: the current network while the
// fixture lives.
#ifndef TESTS_NUCLEO_REDE_H
#define TESTS_NUCLEO_REDE_H

#include "Nucleo/Globais.h"
#include "see/data/data.h"
#include "see/models/models.h"
#include "see/nvdevcs.h"
#include "see/nvgrafo.h"
#include "see/nvsee.h"

#include <memory>

struct RedeAtual
{
  std::unique_ptr<SEE> see{new SEE("Teste")};
  RedeAtual()
  {
    SistemaAtual = see.get();
    AplicativoAtivo.clear();
  }
  ~RedeAtual()
  {
    SistemaAtual = nullptr;
    AplicativoAtivo.clear();
  }
  AREA *raiz() { return see->area(); }
  SUBEST *subest(AREA *a, int id, const char *nome) { return a->addsubest(new SUBEST(id, nome)); }
  BARMTO *barra(SUBEST *s, int id, int modelo = 1)
  {
    return s->addbarmto(new BARMTO(id, ("B" + std::to_string(id)).c_str(), 13.8, modelo));
  }
  // A stored model definition of the device, tagged for a set, naming a model by id; without an
  // id an empty one (activating it leaves the device without model).
  VLXML *define(DEVICE *d, const char *tag, const char *id = nullptr)
  {
    VLXML *x = new VLXML("", d->data());
    x->settag(tag);
    if (!id)
      return x;
    x->setid(id);
    std::unique_ptr<MODEL> m(new MODEL(id, nullptr));
    m->settag(tag);
    x->setmodel(m.get(), 0);
    return x;
  }
};

#endif
