// The network's small objects in slots of their size (utils/lotes.h): each, deleted through its
// base, gives back the slot of its own size, which the next object of that size takes.
#include "rede.h"

#include "see/models/grpmath.h"
#include "see/state/state.h"
#include "utils/lotes.h"

template <class B, class T> void devolve(T *o)
{
  // Another slot of the size held, so that its blocks stay.
  void *vizinho = pegalote(sizeof(T));
  void *inteiro = dynamic_cast<void *>(o);
  B *base = o;
  delete base;
  void *s = pegalote(sizeof(T));
  EXPECT_EQ(s, inteiro) << sizeof(T) << " bytes";
  soltalote(s, sizeof(T));
  soltalote(vizinho, sizeof(T));
}

TEST(Lotes, CadaObjetoDevolveSeuSlot)
{
  devolve<VARS>(new VAROUT("o", nullptr));
  devolve<VARS>(new VARINP("i", nullptr));
  devolve<VARS>(new VARALG("a", 1, nullptr));
  devolve<BLC>(new GANHO("g"));
  devolve<BLC>(new MODEL("m", nullptr));
  devolve<STATE>(new STATEbar(nullptr, nullptr, 1));
  // Devices of more than one base: the slot is the whole object's.
  devolve<DEVICE>(new CARGA("c", 0, 1));
  devolve<DEVICE>(new LT("l", 0, 1));
  devolve<DEVICE>(new BARMTO(1, "b", 138.0, 1));
  devolve<NO>(new BARMTO(2, "b", 138.0, 1));
}
