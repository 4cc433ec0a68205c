// The network picker on a small network built through the engine: what each option lists, ticks
// and partial ticks, when OK is offered, the pre-selection and the four result lists.
#include "Nucleo/Config/Uselector.h"
#include "Nucleo/Servicos.h"
#include "Nucleo/Usee.h"
#include "roteiro.h"
#include "see/nvdevcs.h"
#include "tests/Nucleo/exemplo.h"
#include "tests/Nucleo/rede.h"

#include <QPushButton>
#include <QTreeView>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace {

using S = TwSELECTOR;

// Sistema > Norte > Usina (bus bars 1 and 2 joined by a transformer, a generator at 1, plain
// node 3 closed onto 2); Sistema > Sul > Centro (bus bar 1 with two loads, a three-phase bus bar
// 2 on its own), Isolada (a bus bar and a load, no generator), Nada (empty); Sistema > Vazia.
// The root area's line LT joins Usina 2 to Centro 1.
struct Rede : RedeAtual
{
  // Member initialisers run in declaration order once the base is built, so raiz() is ready here
  // and norte and sul already point at areas when the substations below use them. Moving a
  // substation above its area would pass subest an unset pointer.
  AREA *norte = raiz()->addarea(new AREA(2, "Norte"));
  AREA *sul = raiz()->addarea(new AREA(3, "Sul"));
  AREA *vazia = raiz()->addarea(new AREA(4, "Vazia"));
  SUBEST *usina = subest(norte, 1, "Usina");
  SUBEST *centro = subest(sul, 2, "Centro");
  SUBEST *isolada = subest(sul, 3, "Isolada");
  SUBEST *nada = subest(sul, 4, "Nada");
  SHUNT *g, *cargaA, *cargaB, *cargaIsolada;
  SERIE *tr;
  LT *lt;

  explicit Rede(bool monta = true)
  {
    raiz()->setname("Sistema");
    barra(usina, 1);
    barra(usina, 2);
    // Takes the next free number, 3 after bus bars 1 and 2. The breaker on the next line and the
    // tests that look for node 3 rely on that.
    usina->newno();
    usina->addlogico(new DISJNT("DJ", 0, 1, 1), 2, 3);
    g = usina->addshunt(new GERADOR("G", 0, 1), 1);
    tr = usina->addserie(new TRANSF("TR", 0, 13.8, 138.0, 1), 1, 2);
    barra(centro, 1);
    barra(centro, 2, 3);
    // "carga b" goes in before "Carga A", so a list in order of insertion would differ from the
    // list by name that the tests expect.
    cargaB = centro->addshunt(new CARGA("carga b", 0, 1), 1);
    cargaA = centro->addshunt(new CARGA("Carga A", 0, 1), 1);
    barra(isolada, 1);
    cargaIsolada = isolada->addshunt(new CARGA("C-isolada", 0, 1), 1);
    lt = raiz()->addlt(new LT("LT", 1, 1), usina, 2, centro, 1);
    // With monta false the network has its devices but no topology, the state
    // TopologiaNuncaMontadaContaComoDesenergizada needs.
    if (monta)
      see->montatopologia(1);
  }
};

// Every node, indented two blanks a level, in tree order.
QStringList Arvore(const S &dlg)
{
  QStringList r;
  // The lambda calls itself, so it needs a named type and is captured by reference. Top rows are
  // at level 0, which puts Usina, under Sistema and Norte, behind four blanks. A node without rows
  // ends the descent.
  std::function<void(const QModelIndex &, int)> desce = [&](const QModelIndex &pai, int nivel) {
    const QAbstractItemModel *m = dlg.ttvSEE->model();
    for (int i = 0; i < m->rowCount(pai); ++i) {
      QModelIndex f = m->index(i, 0, pai);
      r << QString(2 * nivel, ' ') + f.data().toString();
      desce(f, nivel + 1);
    }
  };
  // The invalid index stands for the invisible root of the model, so an empty tree gives an empty
  // list.
  desce({}, 0);
  return r;
}

// Follows the captions from the root, taking the first child with a matching text at each level.
// Of two siblings with one caption only the first can be reached, as with a bus-bar section and
// its bus that both read "B1 [1]". A caption that is not there gives an invalid index.
QModelIndex No(const S &dlg, const QStringList &caminho)
{
  const QAbstractItemModel *m = dlg.ttvSEE->model();
  QModelIndex pai;
  for (const QString &t : caminho) {
    QModelIndex achado;
    for (int i = 0; i < m->rowCount(pai) && !achado.isValid(); ++i)
      if (m->index(i, 0, pai).data().toString() == t)
        achado = m->index(i, 0, pai);
    if (!achado.isValid())
      return {};
    pai = achado;
  }
  return pai;
}

// Sends Qt::Checked whatever the present state. The model takes it as a click on the box, so a
// partly ticked branch ends unticked. The ASSERT leaves only this helper: after a bad path the
// failure is recorded and the calling test goes on.
void Marca(S &dlg, const QModelIndex &i)
{
  ASSERT_TRUE(i.isValid());
  dlg.ttvSEE->model()->setData(i, Qt::Checked, Qt::CheckStateRole);
}

// A node without a box gives an invalid QVariant, and toInt makes that 0, the same as
// Qt::Unchecked. To tell the two apart, ask the variant with isValid, as the single-mode test
// does.
int Estado(const QModelIndex &i) { return i.data(Qt::CheckStateRole).toInt(); }

// googletest builds a new fixture for each test, so loads added to the network by one test do not
// reach another. The network is held by pointer so that a test can replace or drop it. Dialogs are
// locals of the tests and are therefore destroyed before the network they list.
class Seletor : public testing::Test
{
protected:
  // The mode, the options and whatever prepara adds must be in place before show, because showing
  // the dialog fills the tree. expandAll comes after it, when there are nodes to open, so that
  // rows deep in the tree have a place on the screen.
  std::unique_ptr<S> Abre(std::initializer_list<S::Opcao> opcoes, bool multiplo,
                          std::function<void(S &)> prepara = {})
  {
    auto dlg = std::make_unique<S>(nullptr, "Teste", rede_ ? rede_->raiz() : nullptr);
    dlg->SetMultiSelect(multiplo);
    dlg->Opcoes.insert(opcoes);
    if (prepara)
      prepara(*dlg);
    dlg->show();
    dlg->ttvSEE->expandAll();
    return dlg;
  }
  std::unique_ptr<Rede> rede_ = std::make_unique<Rede>();
};

TEST_F(Seletor, SoBarrasSemAreasSubestacoesNemBarrasMortas)
{
  // Centro's B1 is live through G, TR and LT. Its B2 and the bus of Isolada reach no generator and
  // are dropped, and a substation or area left with nothing to list goes with them: Isolada, Nada
  // and Vazia.
  auto dlg = Abre({S::selBarras}, true);
  EXPECT_EQ(Arvore(*dlg), QStringList({"Sistema", "  Norte", "    Usina", "      B1 [1]", "      B2 [2]",
                                       "  Sul", "    Centro", "      B1 [1]"}));
  EXPECT_FALSE(dlg->btnOK->isEnabled());
  // The dead buses come back, and Isolada with them. Nada and Vazia stay out, as they hold no bus
  // and no option here keeps them for their own sake.
  dlg = Abre({S::selBarras, S::selDesenergizados}, true);
  EXPECT_EQ(Arvore(*dlg), QStringList({"Sistema", "  Norte", "    Usina", "      B1 [1]", "      B2 [2]",
                                       "  Sul", "    Centro", "      B1 [1]", "      B2 [2]", "    Isolada",
                                       "      B1 [1]"}));
  QModelIndex tri = No(*dlg, {"Sistema", "Sul", "Centro", "B2 [2]"});
  EXPECT_EQ(tri.data(PapelImagem).toInt(), S::imgBarra3);
  // Leaving the three-phase out, and with it Centro's second bus.
  dlg = Abre({S::selBarras, S::selDesenergizados, S::selSemTrifasicos}, true);
  EXPECT_FALSE(No(*dlg, {"Sistema", "Sul", "Centro", "B2 [2]"}).isValid());
  // B1 must remain, which shows that the option removes single buses and not the whole substation.
  EXPECT_TRUE(No(*dlg, {"Sistema", "Sul", "Centro", "B1 [1]"}).isValid());
}

TEST_F(Seletor, LinhasSobSubestacoesOuSobAreas)
{
  // An initializer_list only refers to its array. The braces of casos initialise this member
  // directly, so the array lives as long as casos; a Caso filled from a shorter-lived list would
  // be left pointing at nothing.
  struct Caso
  {
    std::initializer_list<S::Opcao> opcoes;
    QStringList arvore;
  };
  // The place of a line depends on the options beside it. With selSubestacoes it hangs under the
  // substation at each end; alone or with selAreas it hangs under the area that owns it. With
  // selGeradores both places are used, and LT shows three times: under Usina, Centro and Sistema.
  const Caso casos[] = {
      {{S::selSubestacoes, S::selLinhas},
       {"Sistema", "  Norte", "    Usina", "      LT", "  Sul", "    Centro", "      LT", "    Isolada",
        "    Nada"}},
      {{S::selLinhas}, {"Sistema", "  LT"}},
      {{S::selLinhas, S::selGeradores},
       {"Sistema", "  Norte", "    Usina", "      G", "      LT", "  Sul", "    Centro", "      LT", "  LT"}},
      {{S::selAreas, S::selLinhas}, {"Sistema", "  Norte", "  Sul", "  Vazia", "  LT"}},
  };
  for (const Caso &c : casos) {
    auto dlg = Abre(c.opcoes, false);
    EXPECT_EQ(Arvore(*dlg), c.arvore);
  }
}

TEST_F(Seletor, MesmaLinhaEscolhidaSobQualquerPonta)
{
  for (const char *ponta : {"Usina", "Centro"}) {
    auto dlg = Abre({S::selSubestacoes, S::selLinhas}, false);
    // The path needs the area above the substation. The QString makes this a comparison of text;
    // == between two char pointers would compare addresses.
    const char *area = QString(ponta) == "Usina" ? "Norte" : "Sul";
    dlg->ttvSEE->setCurrentIndex(No(*dlg, {"Sistema", area, ponta, "LT"}));
    ASSERT_TRUE(dlg->btnOK->isEnabled());
    dlg->btnOK->click();
    EXPECT_EQ(dlg->result(), Resultado::Ok);
    EXPECT_EQ(dlg->Dispositivos, std::vector<DEVICE *>{rede_->lt}) << ponta;
  }
  auto dlg = Abre({S::selSubestacoes, S::selLinhas}, true);
  Marca(*dlg, No(*dlg, {"Sistema", "Norte", "Usina", "LT"}));
  Marca(*dlg, No(*dlg, {"Sistema", "Sul", "Centro", "LT"}));
  dlg->btnOK->click();
  // The result follows the ticked nodes without removing repeats, so a line ticked at both ends is
  // there twice. A caller that wants each device once has to see to it.
  EXPECT_EQ(dlg->Dispositivos, (std::vector<DEVICE *>{rede_->lt, rede_->lt}));
}

TEST_F(Seletor, MarcasParciaisEDesmarcarORamo)
{
  auto dlg = Abre({S::selCargas, S::selGeradores}, true);
  // These indexes are kept through all the ticks below. That works because ticking changes the
  // data of the rows and neither adds nor removes one; refilling the tree would make them stale.
  const QModelIndex sistema = No(*dlg, {"Sistema"}), sul = No(*dlg, {"Sistema", "Sul"});
  const QModelIndex centro = No(*dlg, {"Sistema", "Sul", "Centro"});
  const QModelIndex a = No(*dlg, {"Sistema", "Sul", "Centro", "Carga A"});
  const QModelIndex b = No(*dlg, {"Sistema", "Sul", "Centro", "carga b"});
  EXPECT_EQ(dlg->ttvSEE->model()->flags(a) & Qt::ItemIsUserCheckable, Qt::ItemIsUserCheckable);

  Marca(*dlg, centro);
  EXPECT_EQ(Estado(a), Qt::Checked);
  EXPECT_EQ(Estado(b), Qt::Checked);
  EXPECT_EQ(Estado(sul), Qt::PartiallyChecked) << "Isolada stays unticked";
  EXPECT_TRUE(dlg->btnOK->isEnabled());

  // Space on the current node is a click on its box.
  dlg->ttvSEE->setCurrentIndex(a);
  QTest::keyClick(dlg->ttvSEE, Qt::Key_Space);
  EXPECT_EQ(Estado(a), Qt::Unchecked);
  // Only Carga A went off. carga b still holds Centro at partly ticked, and that state is carried
  // up to Sistema.
  EXPECT_EQ(Estado(centro), Qt::PartiallyChecked);
  EXPECT_EQ(Estado(sistema), Qt::PartiallyChecked);

  // A click on a partly ticked box unticks the whole branch.
  Marca(*dlg, sistema);
  for (const QModelIndex &i : {sistema, sul, centro, a, b})
    EXPECT_EQ(Estado(i), Qt::Unchecked);
  EXPECT_FALSE(dlg->btnOK->isEnabled());
  // From unticked, the same call ticks the whole tree. Sistema can read Checked and not partly
  // ticked only if Norte and Isolada, which the loop does not look at, were ticked as well.
  Marca(*dlg, sistema);
  for (const QModelIndex &i : {sistema, sul, centro, a, b})
    EXPECT_EQ(Estado(i), Qt::Checked);
}

TEST_F(Seletor, OkSoComEscolhaEmModoSimples)
{
  auto dlg = Abre({S::selSubestacoes, S::selCargas}, false);
  EXPECT_FALSE(dlg->btnOK->isEnabled());
  EXPECT_FALSE(dlg->ttvSEE->model()->data(No(*dlg, {"Sistema"}), Qt::CheckStateRole).isValid())
      << "no boxes in single mode";
  // A real click on a node with children leaves OK off; the keyboard moves the choice too.
  const QModelIndex centro = No(*dlg, {"Sistema", "Sul", "Centro"});
  // An item view gets its mouse events on the viewport, and visualRect gives the row in viewport
  // coordinates, so the two go together.
  QTest::mouseClick(dlg->ttvSEE->viewport(), Qt::LeftButton, {}, dlg->ttvSEE->visualRect(centro).center());
  EXPECT_EQ(dlg->ttvSEE->currentIndex(), centro);
  EXPECT_FALSE(dlg->btnOK->isEnabled());
  // Centro is expanded, so Down goes to its first child, which is a leaf and can be chosen.
  QTest::keyClick(dlg->ttvSEE, Qt::Key_Down);
  EXPECT_EQ(dlg->ttvSEE->currentIndex().data().toString(), "Carga A");
  EXPECT_TRUE(dlg->btnOK->isEnabled());
  // An empty substation kept by selSubestacoes is a choice.
  dlg->ttvSEE->setCurrentIndex(No(*dlg, {"Sistema", "Sul", "Nada"}));
  EXPECT_TRUE(dlg->btnOK->isEnabled());
  dlg->btnOK->click();
  EXPECT_EQ(dlg->Subestacoes, std::vector<SUBEST *>{rede_->nada});
  EXPECT_TRUE(dlg->Dispositivos.empty());

  // An empty area kept by selAreas enables OK and gives nothing.
  dlg = Abre({S::selAreas, S::selCargas}, false);
  dlg->ttvSEE->setCurrentIndex(No(*dlg, {"Sistema", "Vazia"}));
  EXPECT_TRUE(dlg->btnOK->isEnabled());
  dlg->btnOK->click();
  EXPECT_EQ(dlg->result(), Resultado::Ok);
  EXPECT_TRUE(dlg->Dispositivos.empty() && dlg->Subestacoes.empty() && dlg->Barras.empty() && dlg->Nos.empty());
}

TEST_F(Seletor, PreSelecaoEmModoSimplesSelecionadaEVisivel)
{
  // Names C100 to C159 all have three digits, so order by name is order by number and C159 is the
  // last of the sixty, far down the list.
  for (int i = 0; i < 60; ++i)
    rede_->centro->addshunt(new CARGA(("C" + std::to_string(100 + i)).c_str(), 0, 1), 1);
  DEVICE *ultima = rede_->centro->buscadevice("C159", nullptr);
  BARMTO *b1 = rede_->centro->buscabarmto(1);
  S dlg(nullptr, "Teste", rede_->raiz());
  dlg.Opcoes.insert({S::selCargas, S::selBarramentos});
  // The device comes back when it was added; adding it again gives null and leaves the list as it
  // was.
  EXPECT_EQ(dlg.AdicionaSelecionado(ultima), ultima);
  EXPECT_EQ(dlg.AdicionaSelecionado(ultima), nullptr);
  dlg.AdicionaSelecionado(b1);
  for (int vez = 0; vez < 2; ++vez) {  // shown again: filled again
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    const QModelIndex atual = dlg.ttvSEE->currentIndex();
    // Single mode has one current node for the two pre-selected devices. It is C159 and not B1,
    // although bus-bar sections are listed above loads.
    EXPECT_EQ(atual.data().toString(), "C159");
    EXPECT_TRUE(dlg.ttvSEE->viewport()->rect().contains(dlg.ttvSEE->visualRect(atual))) << vez;
    EXPECT_TRUE(dlg.btnOK->isEnabled());
    dlg.hide();
    // Collapsing the tree here means the second show has to open the branch again for the node to
    // be in view.
    dlg.ttvSEE->collapseAll();
  }
  dlg.show();
  dlg.btnCancel->click();
  EXPECT_EQ(dlg.result(), Resultado::Cancela);
  EXPECT_EQ(dlg.Dispositivos, (std::vector<DEVICE *>{ultima, b1})) << "Cancel keeps the pre-selection";
}

TEST_F(Seletor, QuatroListasNaOrdemDaArvore)
{
  auto dlg = Abre({S::selNos, S::selBarramentos, S::selBarras, S::selCargas, S::selGeradores,
                   S::selTransformadores, S::selSubestacoes, S::selDesenergizados},
                  true, [&](S &d) { d.AdicionaBarraSelecionada(rede_->isolada->barra(1)); });
  // Isolada lists its section in row 0 and its bus in row 1, both as "B1 [1]". No would stop at
  // the section, so the bus is taken by row and then confirmed by its image.
  QModelIndex isolada = dlg->ttvSEE->model()->index(1, 0, No(*dlg, {"Sistema", "Sul", "Isolada"}));
  ASSERT_EQ(isolada.data(PapelImagem).toInt(), S::imgBarra1);
  EXPECT_EQ(Estado(isolada), Qt::Checked) << "a pre-selected bus is ticked";
  // Under a substation: nodes, bus-bar sections, buses, loads, generators, transformers, each
  // kind by name ignoring case.
  EXPECT_EQ(Arvore(*dlg).mid(2, 9), QStringList({"    Usina", "      Nó [3]", "      B1 [1]", "      B2 [2]",
                                                 "      B1 [1]", "      B2 [2]", "      G", "      TR",
                                                 "  Sul"}));
  // Rows count from 0 at Sistema: Sul is row 10, Centro 11, its two sections 12 and 13, its two
  // buses 14 and 15, and so the loads are 16 and 17.
  EXPECT_EQ(Arvore(*dlg).mid(16, 2), QStringList({"      Carga A", "      carga b"}));

  // Sul shows partly ticked: the first click unticks it, the second ticks it whole.
  Marca(*dlg, No(*dlg, {"Sistema", "Sul"}));
  Marca(*dlg, No(*dlg, {"Sistema", "Sul"}));
  Marca(*dlg, No(*dlg, {"Sistema", "Norte", "Usina", "Nó [3]"}));
  Marca(*dlg, No(*dlg, {"Sistema", "Norte", "Usina", "TR"}));
  dlg->btnOK->click();
  Rede &r = *rede_;
  EXPECT_EQ(dlg->Nos, std::vector<NO *>{r.usina->grafo()->buscano(3)});
  EXPECT_EQ(dlg->Barras, (std::vector<BARRA *>{r.centro->buscabarmto(1)->barra(), r.centro->buscabarmto(2)->barra(),
                                                r.isolada->barra(1)}));
  // The order is that of the tree, not of the ticks: TR was ticked last and comes first, as Norte
  // stands above Sul.
  EXPECT_EQ(dlg->Dispositivos, (std::vector<DEVICE *>{r.tr, r.centro->buscabarmto(1), r.centro->buscabarmto(2),
                                                       r.cargaA, r.cargaB, r.isolada->buscabarmto(1),
                                                       r.cargaIsolada}));
  // Centro and Isolada are ticked too, but they have children and give only what lies under them.
  // Nada has none and is itself the choice.
  EXPECT_EQ(dlg->Subestacoes, std::vector<SUBEST *>{r.nada});
}

TEST_F(Seletor, TopologiaNuncaMontadaContaComoDesenergizada)
{
  rede_ = std::make_unique<Rede>(false);
  auto dlg = Abre({S::selBarramentos, S::selNos, S::selBarras}, true);
  // Without a topology no bus counts as live, not even the one with the generator, and with
  // nothing left to list the root goes too.
  EXPECT_TRUE(Arvore(*dlg).isEmpty());
  dlg = Abre({S::selBarramentos, S::selDesenergizados}, true);
  EXPECT_EQ(Arvore(*dlg).mid(0, 5), QStringList({"Sistema", "  Norte", "    Usina", "      B1 [1]", "      B2 [2]"}));
}

TEST_F(Seletor, SemAreaArvoreVazia)
{
  rede_.reset();
  auto dlg = Abre({S::selCargas}, false);
  EXPECT_TRUE(Arvore(*dlg).isEmpty());
  EXPECT_EQ(dlg->windowTitle(), "Teste");
  EXPECT_EQ(S(nullptr, "", nullptr).windowTitle(), "Selecione");
}

TEST(SeletorExemplo, Imagens)
{
  CasoExemplo caso;
  ASSERT_TRUE(caso.carregado);
  // front on an empty list is undefined, so the test stops here if the case has no line.
  ASSERT_FALSE(LinhasTransmissao().empty());
  LT *linha = LinhasTransmissao().front();
  {
    S dlg(nullptr, "Selecione a Linha para calcular curto-circuito", caso.raiz());
    dlg.Opcoes.insert({S::selAreas, S::selSubestacoes, S::selLinhas});
    dlg.AdicionaSelecionado(linha);
    SalvaFoto(&dlg, "wSELECTOR-simples");
    EXPECT_EQ(dlg.ttvSEE->currentIndex().data().toString(), QString::fromStdString(linha->name()));
  }
  {
    S dlg(nullptr, "Selecione Barras para calcular curto-circuito", caso.raiz());
    dlg.SetMultiSelect(true);
    dlg.Opcoes.insert(S::selBarras);
    dlg.show();
    dlg.ttvSEE->expandAll();
    // Goes down by first children from the root's first child until a node has none, so the test
    // depends on no name in the example case.
    QModelIndex barra = dlg.ttvSEE->model()->index(0, 0, dlg.ttvSEE->model()->index(0, 0));
    while (dlg.ttvSEE->model()->rowCount(barra) > 0)
      barra = dlg.ttvSEE->model()->index(0, 0, barra);
    Marca(dlg, barra);
    SalvaFoto(&dlg, "wSELECTOR-multiplo");
    EXPECT_TRUE(dlg.btnOK->isEnabled());
  }
}

} // namespace
