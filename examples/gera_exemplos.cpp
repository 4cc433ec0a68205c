// Writes the example cases of this folder through the engine:
//   gera_exemplos <folder with LIBMODELS.xml and LIBGRAPHS.xml> <output folder>
//
// duas-areas.fdx: areas "Norte" and "Sul", each owned by its company. Norte holds the plant (a
// 13.8 kV generator on its step-up transformer to 138 kV); a 138 kV line joins it to Sul, where
// a transformer feeds the 13.8 kV city bus. Loads at both Sul buses; a voltage meter on the
// city bus and an overcurrent relay on the line's Sul end.
#include "io/import/anarede.h"
#include "io/ioxml/iograph.h"
#include "io/ioxml/iomodel.h"
#include "io/ioxml/savexml.h"
#include "see/devcpmd.h"
#include "see/nvdevc.h"
#include "see/nvdevcs.h"
#include "see/nvsee.h"
#include "utils/global.h"
#include "utils/numeric/excecao.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace {

void calado(int, const char *, void *, const char *) {}

template <class R>
R *novo(List<R *> &lista)
{
  R *r = new R;
  lista.add(r);
  return r;
}

void area(ANAREDE &a, int numero, const char *nome)
{
  ANAREDE::DARE *r = novo(a.dare);
  r->numero = numero;
  r->nome = nome;
}

void grupo(ANAREDE &a, const char *nome, double kv)
{
  ANAREDE::DGBT *g = novo(a.dgbt);
  g->grupo = nome;
  g->tensao = kv;
}

ANAREDE::DBAR *barra(ANAREDE &a, int numero, const char *nome, const char *grupobase, int area)
{
  ANAREDE::DBAR *b = novo(a.dbar);
  b->numero = numero;
  b->nome = nome;
  b->grupobase = grupobase;
  b->area = area;
  b->tensao = 1.0;
  return b;
}

// r, x in pu; b the total charging in pu; a nonzero tap makes it a transformer.
void circuito(ANAREDE &a, int de, int para, double r, double x, double b, double tap)
{
  ANAREDE::DLIN *l = novo(a.dlin);
  l->de = de;
  l->para = para;
  l->circuito = 1;
  l->estado = 'L';
  l->proprietario = 'F';
  l->r = r;
  l->x = x;
  l->b = b;
  l->tap = tap;
}

SUBEST *subestacao(SEE &see, const char *nome)
{
  std::vector<AREA *> pilha{see.area()};
  while (!pilha.empty()) {
    AREA *a = pilha.back();
    pilha.pop_back();
    for (int i = 1; i <= a->maxsubest(); ++i)
      if (std::string(a->subest(i)->name()) == nome)
        return a->subest(i);
    for (int i = 1; i <= a->maxarea(); ++i)
      pilha.push_back(a->area(i));
  }
  throw EXCEPTION(std::string("subestacao ausente: ") + nome);
}

void duasareas(const std::string &arquivo)
{
  ANAREDE a;
  area(a, 1, "Norte");
  area(a, 2, "Sul");
  grupo(a, "A", 13.8);
  grupo(a, "B", 138.0);
  ANAREDE::DBAR *g = barra(a, 1, "USINA-13", "A", 1);
  g->tipo = 2;
  g->tensao = 1.02;
  g->qmin = -0.6;
  g->qmax = 0.6;
  barra(a, 2, "USINA-138", "B", 1);
  ANAREDE::DBAR *c138 = barra(a, 3, "CENTRO-138", "B", 2);
  c138->pcarga = 0.40;
  c138->qcarga = 0.12;
  ANAREDE::DBAR *c13 = barra(a, 4, "CENTRO-13", "A", 2);
  c13->pcarga = 0.30;
  c13->qcarga = 0.10;
  circuito(a, 1, 2, 0.0, 0.05, 0.0, 1.0);
  circuito(a, 2, 3, 0.01, 0.08, 0.10, 0.0);
  circuito(a, 3, 4, 0.0, 0.06, 0.0, 1.0);

  SEE see("Duas Areas");
  see.area()->setname("Area Base");
  a.converte(&see, 1, 1);

  // The substations took the names of their first bus.
  SUBEST *centro = subestacao(see, "CENTRO-138");
  BARMTO *cidade = nullptr;
  for (int i = 1; i <= centro->maxdevice(); ++i)
    if (auto *b = dynamic_cast<BARMTO *>(centro->device(i)); b && b->vnom() < 20.0)
      cidade = b;
  if (!cidade)
    throw EXCEPTION("barramento de 13.8 kV ausente");
  centro->addmedidorno(new VOLT("V-CENTRO-13", 1, 0), cidade->id());

  LT *linha = centro->maxlt() > 0 ? centro->lt(1) : nullptr;
  if (!linha)
    throw EXCEPTION("linha ausente");
  RELE *rele = centro->addrele(new RL51("51-CENTRO"), nullptr);
  centro->ligareledevice(rele, linha, linha->subest02() == centro ? 2 : 1, 1);
  if (EMPRESA *e = centro->owner())
    e->adddevice(rele);

  if (!savesee(arquivo.c_str(), &see, "KAVEL"))
    throw EXCEPTION("falha ao gravar " + arquivo);
}

} // namespace

int main(int argc, char **argv)
{
  if (argc != 3) {
    std::fprintf(stderr, "uso: %s <pasta LIBS> <pasta de saida>\n", argv[0]);
    return 2;
  }
  notificamsg = calado;
  const std::string libs = argv[1], saida = argv[2];
  try {
    if (openlibmodels((libs + "/LIBMODELS.xml").c_str()) != 0 ||
        openlibgraphs((libs + "/LIBGRAPHS.xml").c_str()) != 0)
      throw EXCEPTION("bibliotecas ausentes em " + libs);
    duasareas(saida + "/duas-areas.fdx");
  } catch (const EXCEPTION &e) {
    std::fprintf(stderr, "%s\n", e.msg());
    return 1;
  }
  return 0;
}
