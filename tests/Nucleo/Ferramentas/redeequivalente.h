// Two small cases for the network equivalent, the current network while they live.
//
// RedeEquivalente is built with the library's models and solved by the load flow, its voltages
// copied to the busbar sections as the program does:
//
//   Sistema ─ Sul ─ SE4: B4 (load C4)            ┐ added first, so the first level is sorted
//           │     └ SE5: B5 (load C5)            │
//           └ Norte ─ Vale ─ SE2: B2 (load C2), B3 (generator G3), transformer T23 between them
//                   └ SE1: B1 and plain node 11 joined by breaker D1 (one bus of two nodes);
//                          reference G1 at 1, load C11 at 11
//   Lines: L12 (SE1 1 - SE2 2, in Norte), L14A and L14B (SE1 1 - SE4 4, circuits 1 and 2, in the
//   root area, of different reactances), L45 (SE4 4 - SE5 5, in Sul). Company CiaA owns G1, B1 and L12; CiaB owns the two
//   parallel lines, C4 and the substation SE5.
//
// SE2 exports its surplus over L12 into bus 1; bus 1 feeds bus 4 over the parallel lines.
//
// RedeManual holds hand-written line flows and no models, so every power is known exactly:
//
//   Sistema ─ Leste ─ SA: B1 (13.8 kV, phases), B2 (138 kV)
//                   └ SB: B3 (13.8 kV, phases), B4 (138 kV)
//   L13 (phases, SA 1 - SB 3), L24 (SA 2 - SB 4, CiaL), L42 (SB 4 - SA 2, circuit 2), LZ (SA 2 -
//   SB 4, circuit 3, no flow).
#ifndef TESTS_NUCLEO_FERRAMENTAS_REDEEQUIVALENTE_H
#define TESTS_NUCLEO_FERRAMENTAS_REDEEQUIVALENTE_H

#include "../rede.h"
#include "caso.h"

#include "Nucleo/Ferramentas/Uequivalente.h"
#include "apps/linearz/lflow.h"
#include "see/nvdevcs.h"

#include <QItemSelectionModel>
#include <QStringList>
#include <QTreeView>

#include <complex>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

struct RedeEquivalente
{
  std::unique_ptr<SEE> see{new SEE("Teste")};
  AREA *sul, *norte, *vale;
  SUBEST *se1, *se2, *se4, *se5;
  EMPRESA *ciaA, *ciaB;
  DEVICE *g1, *c11, *c2, *g3, *c4, *c5;
  LOGICO *d1;
  SERIE *t23;
  LT *l12, *l14a, *l14b, *l45;

  RedeEquivalente()
  {
    see->area()->setname("Sistema");
    sul = see->area()->addarea(new AREA(3, "Sul"));
    norte = see->area()->addarea(new AREA(1, "Norte"));
    vale = norte->addarea(new AREA(2, "Vale"));
    se2 = vale->addsubest(new SUBEST(2, "SE2"));
    se1 = norte->addsubest(new SUBEST(1, "SE1"));
    se4 = sul->addsubest(new SUBEST(4, "SE4"));
    se5 = sul->addsubest(new SUBEST(5, "SE5"));
    for (auto [s, id] : {std::pair{se1, 1}, {se2, 2}, {se2, 3}, {se4, 4}, {se5, 5}})
      s->addbarmto(new BARMTO(id, ("B" + std::to_string(id)).c_str(), 138.0, 1));
    d1 = se1->addlogico(new DISJNT("D1", 1, 1, 1), 1, 11);

    g1 = shunt(se1, new GERADOR("G1", 1, 1), 1, "GERADOR#Mdl:V0",
               {{"Vref", 1.02}, {"Aref", 0.0}, {"Qmn", -5.0}, {"Qmx", 5.0}}, -1);
    c11 = shunt(se1, new CARGA("C11", 1, 1), 11, "CARGA#pcte", {{"P", 0.3}, {"Q", 0.1}}, 1);
    c2 = shunt(se2, new CARGA("C2", 1, 1), 2, "CARGA#pcte", {{"P", 0.2}, {"Q", 0.05}}, 1);
    g3 = shunt(se2, new GERADOR("G3", 1, 1), 3, "GERADOR#Mdl:PQ", {{"P", 1.0}, {"Q", 0.2}, {"Vref", 1.0}}, -1);
    c4 = shunt(se4, new CARGA("C4", 1, 1), 4, "CARGA#pcte", {{"P", 0.9}, {"Q", 0.3}}, 1);
    c5 = shunt(se5, new CARGA("C5", 1, 1), 5, "CARGA#pcte", {{"P", 0.2}, {"Q", 0.05}}, 1);

    t23 = se2->addserie(new TRANSF("T23", 1, 138.0, 138.0, 1), 2, 3);
    casoteste::CASO::guarda(t23, "TRANSF#pi", {{"X", 0.05}});
    l12 = linha(norte, "L12", 1, se1, 1, se2, 2, 0.08);
    l14a = linha(see->area(), "L14A", 1, se1, 1, se4, 4, 0.08);
    l14b = linha(see->area(), "L14B", 2, se1, 1, se4, 4, 0.12);
    l45 = linha(sul, "L45", 1, se4, 4, se5, 5, 0.08);

    ciaA = see->addempresa(new EMPRESA(1, "CiaA"));
    ciaB = see->addempresa(new EMPRESA(2, "CiaB"));
    for (DEVICE *d : {g1, static_cast<DEVICE *>(se1->buscabarmto(1)), static_cast<DEVICE *>(l12)})
      ciaA->adddevice(d);
    for (DEVICE *d : {static_cast<DEVICE *>(l14a), static_cast<DEVICE *>(l14b), c4})
      ciaB->adddevice(d);
    ciaB->addcontainer(se5, nullptr);

    see->montatopologia(1);
    see->ativadata("LFLOW");
    LFLOWgen lf(see.get(), 2);
    lf.setparam(1, 1e-10);
    lf.setparam(2, 30);
    lf.setoption(0x100 | 0x40 | 0x10 | 8);
    EXPECT_EQ(lf.resolve(), LFLOWgen::CONVERGIU);
    for (SUBEST *s : {se1, se2, se4, se5})
      for (int i = 1; i <= s->maxbarra(); ++i)
        s->barra(i)->copiaestado();
    SistemaAtual = see.get();
    AplicativoAtivo = "LFLOW";
  }
  ~RedeEquivalente()
  {
    if (SistemaAtual == see.get())
      SistemaAtual = nullptr;
    AplicativoAtivo.clear();
  }

  BARRA *barra(SUBEST *s, int no) const { return s->buscano(no)->barra(); }

  static DEVICE *shunt(SUBEST *s, SHUNT *d, int no, const char *id, casoteste::Valores valores, double sinal)
  {
    s->addshunt(d, no);
    casoteste::CASO::estado(d, valores, sinal);
    casoteste::CASO::guarda(d, id, valores);
    return d;
  }
  static LT *linha(AREA *a, const char *nome, int cir, SUBEST *s1, int n1, SUBEST *s2, int n2, double x)
  {
    LT *l = a->addlt(new LT(nome, cir, 1), s1, n1, s2, n2);
    casoteste::CASO::guarda(l, "LT#Mdl:Distr", {{"R", 0.01}, {"X", x}, {"B", 0.02}});
    return l;
  }
};

struct RedeManual : RedeAtual
{
  AREA *leste;
  SUBEST *sa, *sb;
  EMPRESA *cia;
  LT *l13, *l24, *l42, *lz;

  RedeManual()
  {
    raiz()->setname("Sistema");
    leste = raiz()->addarea(new AREA(1, "Leste"));
    sa = subest(leste, 1, "SA");
    sb = subest(leste, 2, "SB");
    sa->addbarmto(new BARMTO(1, "B1", 13.8, 3));
    sa->addbarmto(new BARMTO(2, "B2", 138.0, 1));
    sb->addbarmto(new BARMTO(3, "B3", 13.8, 3));
    sb->addbarmto(new BARMTO(4, "B4", 138.0, 1));
    l13 = leste->addlt(new LT("L13", 1, 3), sa, 1, sb, 3);
    l24 = leste->addlt(new LT("L24", 1, 1), sa, 2, sb, 4);
    l42 = leste->addlt(new LT("L42", 2, 1), sb, 4, sa, 2);
    lz = leste->addlt(new LT("LZ", 3, 1), sa, 2, sb, 4);
    cia = see->addempresa(new EMPRESA(1, "CiaL"));
    cia->adddevice(l24);
    see->montatopologia(1);
    fluxo(l13, 1, {complex(0.3, 0.1), complex(0.2, 0.05), complex(0.25, -0.02)});
    fluxo(l24, 1, {complex(0.5, 0.1)});
    fluxo(l42, 2, {complex(-0.3, -0.05)});
  }

  // Powers entering the device at the terminal, per component.
  static void fluxo(SERIE *d, int t, std::initializer_list<complex> potencias)
  {
    STATEser *e = d->state();
    e->modo = 2;
    int k = 1;
    for (complex s : potencias)
      e->setpotinj(s, t, -1, k++);
  }
};

// The equivalent window's trees as the tests read them.
namespace arvoreeq
{

// The row of the object (an area or substation as CONTAINER *, a bus, a series device) in the
// tree's model; invalid when it is not shown.
inline QModelIndex Acha(QTreeView *v, const void *objeto, const QModelIndex &pai = {})
{
  const QAbstractItemModel *m = v->model();
  for (int i = 0; i < m->rowCount(pai); ++i) {
    const QModelIndex x = m->index(i, 0, pai);
    if (x.data(TwEQUIVALENTE::PapelObjeto).value<void *>() == objeto)
      return x;
    if (QModelIndex r = Acha(v, objeto, x); r.isValid())
      return r;
  }
  return {};
}

// Selects exactly these objects' rows.
inline void Seleciona(QTreeView *v, std::initializer_list<const void *> objetos)
{
  v->selectionModel()->clearSelection();
  for (const void *o : objetos) {
    const QModelIndex i = Acha(v, o);
    EXPECT_TRUE(i.isValid());
    v->selectionModel()->select(i, QItemSelectionModel::Select | QItemSelectionModel::Rows);
  }
}

// The rows of the tree's model depth first, two blanks per level; a boundary branch shows only
// "{ name }", its power left out.
using Textos = std::vector<std::string>;

inline Textos Linhas(QTreeView *v)
{
  Textos r;
  const QAbstractItemModel *m = v->model();
  std::function<void(const QModelIndex &, int)> desce = [&](const QModelIndex &pai, int nivel) {
    for (int i = 0; i < m->rowCount(pai); ++i) {
      const QModelIndex x = m->index(i, 0, pai);
      QString t = x.data().toString();
      if (x.data(TwEQUIVALENTE::PapelTipo).toInt() == TwEQUIVALENTE::NoFronteira)
        t = t.mid(t.indexOf('{'));
      r.push_back((QString(2 * nivel, ' ') + t).toStdString());
      desce(x, nivel + 1);
    }
  };
  desce({}, 0);
  return r;
}

// The texts of the selected rows.
inline Textos Selecionados(QTreeView *v)
{
  Textos r;
  for (const QModelIndex &i : v->selectionModel()->selectedRows())
    r.push_back(i.data().toString().toStdString());
  return r;
}

} // namespace arvoreeq

#endif
