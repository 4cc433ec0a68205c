// The device picker over the small case: what each filter lists, its icons and order, and what Ok
// accepts.
#include "Nucleo/Eventos/Utreedispositivos.h"
#include "Nucleo/Plataforma/Textos.h"
#include "Nucleo/Servicos.h"
#include "caso.h"
#include "roteiro.h"

#include <QPushButton>
#include <QTreeView>

#include <gtest/gtest.h>

namespace {

// Every node under `pai`, depth first, as "text/icon" with its children's lines indented.
void Linhas(const QAbstractItemModel *m, const QModelIndex &pai, int nivel, QStringList &saida)
{
  // Reads column 0 and goes one level down with `nivel` + 1, so a node at level 2 gets four
  // leading spaces, as in "    SE-1/0".
  for (int i = 0; i < m->rowCount(pai); ++i) {
    const QModelIndex x = m->index(i, 0, pai);
    saida << QString(2 * nivel, ' ') + x.data().toString() + "/" + x.data(PapelImagem).toString();
    Linhas(m, x, nivel + 1, saida);
  }
}

QStringList Arvore(const TwTREEDISPOSITIVOS &p)
{
  // The empty index is the model's invisible root, so its children come out at level 0 without
  // indentation.
  QStringList r;
  Linhas(p.TreeRede->model(), {}, 0, r);
  return r;
}

// An ASSERT returns from this helper alone: if the text is not in the tree, the failure is
// recorded and the calling test goes on with the previous selection.
void Seleciona(TwTREEDISPOSITIVOS &p, const QString &texto)
{
  const QModelIndex i = BuscaNaArvore(p.TreeRede->model(), {}, texto);
  ASSERT_TRUE(i.isValid()) << texto.toStdString();
  p.TreeRede->setCurrentIndex(i);
}


TEST(TwTREEDISPOSITIVOS, WhatEachFilterLists)
{
  CasoEventos c;
  // The filter is matched with its case: "NO" lists the nodes, while "no" leaves just the root and
  // "Norte". Substations with nothing to list still appear, as in the "RELE" row.
  const struct
  {
    const char *filtro;
    QStringList arvore;
  } casos[] = {
      {"NO",
       {"Sistema/1", "  Norte/1", "    SE-1/0", "      [12] BB-1/10", "      [20]/8", "      [7]/8",
        "    SE-2/0", "      [1] BB-3/10", "    SE-3/0", "      [5] BB-5/10", "      [6] BB-6/10"}},
      {"LT", {"Sistema/1", "  Norte/1", "    LT-1/11", "    LT-2/11"}},
      {"DISPOSITIVO",
       {"Sistema/1", "  Norte/1", "    SE-1/0", "      G1/3", "      M1/0", "      TR-1/9", "    SE-2/0",
        "    SE-3/0"}},
      {"DISJUNTOR", {"Sistema/1", "  Norte/1", "    SE-1/0", "      DJ-1/2", "    SE-2/0", "    SE-3/0"}},
      {"RELE", {"Sistema/1", "  Norte/1", "    SE-1/0", "    SE-2/0", "    SE-3/0"}},
      {"no", {"Sistema/1", "  Norte/1"}},
  };
  for (const auto &k : casos) {
    SCOPED_TRACE(k.filtro);
    TwTREEDISPOSITIVOS p(nullptr, k.filtro);
    EXPECT_EQ(Arvore(p), k.arvore);
    // The root is selected and open.
    EXPECT_EQ(p.TreeRede->currentIndex().data().toString(), "Sistema");
    EXPECT_TRUE(p.TreeRede->isExpanded(p.TreeRede->currentIndex()));
  }
}

TEST(TwTREEDISPOSITIVOS, DevicesAreFoundThroughTheBusesOfTheLastTopology)
{
  RedeAtual r;
  SUBEST *s = r.subest(r.raiz(), 1, "SE");
  r.barra(s, 1);
  s->addshunt(new GERADOR("G", 0, 1), 1);
  // Built before the topology, this tree has two lines, the root and the substation. The generator
  // adds the third in `depois`, a new picker made after montatopologia.
  TwTREEDISPOSITIVOS antes(nullptr, "DISPOSITIVO");
  EXPECT_EQ(Arvore(antes).size(), 2);
  r.see->montatopologia(1);
  TwTREEDISPOSITIVOS depois(nullptr, "DISPOSITIVO");
  EXPECT_EQ(Arvore(depois).size(), 3);
}

TEST(TwTREEDISPOSITIVOS, OkTakesOnlyANodeOfAKindTheEventsKnow)
{
  CasoEventos c;
  TwTREEDISPOSITIVOS p(nullptr, "DISPOSITIVO");
  p.show();
  const struct
  {
    const char *no; // null: nothing selected
    int caixa;      // the box expected, 0 none
  } casos[] = {{"Norte", 1120}, {"SE-1", 1120}, {"M1", 1120}, {nullptr, 1119}, {"G1", 0}};
  // The order matters: the four refused choices leave the dialog open for the next one, and "G1",
  // which closes it, has to come last.
  for (const auto &k : casos) {
    SCOPED_TRACE(k.no ? k.no : "(nada)");
    if (k.no)
      Seleciona(p, k.no);
    else
      p.TreeRede->selectionModel()->clear();
    // The expected box is announced before the click, because the click is what raises it.
    if (k.caixa)
      roteiro().EsperaCaixa(Resposta::Ok, Texto(k.caixa));
    p.BitBtnDeviceOK->click();
    // A refusal shows a box and keeps the dialog visible; an accepted node shows none and closes
    // it.
    EXPECT_EQ(p.isVisible(), k.caixa != 0);
  }
  EXPECT_EQ(p.result(), Resultado::Ok);
  EXPECT_EQ(p.Selecionado().device, c.g1);
}

TEST(TwTREEDISPOSITIVOS, NodesComeBackAsNodesAndBusBarsAsTheirNode)
{
  CasoEventos c;
  TwTREEDISPOSITIVOS p(nullptr, "NO");
  Seleciona(p, "[12] BB-1");
  // The bus bar is compared through its NO base, the type in which the picker hands back a choice
  // under this filter; `device` stays null.
  EXPECT_EQ(p.Selecionado().no, static_cast<NO *>(c.bb1));
  EXPECT_EQ(p.Selecionado().device, nullptr);
  Seleciona(p, "[7]");
  EXPECT_EQ(p.Selecionado().no, c.no7);
}

TEST(TwTREEDISPOSITIVOS, Foto)
{
  CasoEventos c;
  TwTREEDISPOSITIVOS p(nullptr, "NO");
  p.TreeRede->expandAll();
  Seleciona(p, "[12] BB-1");
  EXPECT_EQ(p.size(), QSize(294, 372));
  SalvaFoto(&p, "TwTREEDISPOSITIVOS");
}

} // namespace
