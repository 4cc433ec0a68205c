// The network search: what each option and text finds on a small network built through the
// engine, diagram mode, and going to a result through the main window on the example case.
#include "Nucleo/Servicos.h"
#include "Nucleo/Ulocaliz.h"
#include "io/ioxml/iomodel.h"
#include "janela_fix.h"
#include "roteiro.h"
#include "see/devcpmd.h"
#include "see/nvdevcs.h"
#include "see/view/pict.h"
#include "tests/Nucleo/rede.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace {

// Sistema > Q-Norte > SE-Q (bus bars 1 "Barra", 10 "Barra Norte", 21 "Sul", 2 "Dois 2", 3 "Q-Barra";
// generator G-Q, transformer TR-Q, breaker DJ-Q, meter V-Q, relay R-Q); Sistema > SE-ABC; the
// root area's line LT-Q joins them.
struct Rede : RedeAtual
{
  // The members are built in declaration order, so norte exists before seq is added under it; lt
  // is set only at the end of the constructor, once both its substations have bus bars.
  AREA *norte = raiz()->addarea(new AREA(2, "Q-Norte"));
  SUBEST *seq = subest(norte, 1, "SE-Q");
  SUBEST *abc = subest(raiz(), 2, "SE-ABC");
  LT *lt;

  Rede()
  {
    raiz()->setname("Sistema");
    // The numbers are chosen for partial matches: "1" is found in 1, 10 and 21, and "2" in 2 and
    // 21. "Dois 2" also carries its digit in the name.
    const std::pair<int, const char *> barras[] = {{1, "Barra"}, {10, "Barra Norte"}, {21, "Sul"},
                                                   {2, "Dois 2"}, {3, "Q-Barra"}};
    for (auto [id, nome] : barras)
      seq->addbarmto(new BARMTO(id, nome, 13.8, 1));
    // The bus bars come first because the devices are attached by bus number: TR-Q between 1 and
    // 2, DJ-Q between 10 and 21.
    seq->addshunt(new GERADOR("G-Q", 0, 1), 1);
    seq->addserie(new TRANSF("TR-Q", 0, 13.8, 138.0, 1), 1, 2);
    seq->addlogico(new DISJNT("DJ-Q", 0, 1, 1), 10, 21);
    seq->addmedidorno(new VOLT("V-Q", 1, 0), 1);
    seq->ligareleno(seq->addrele(new RL59("R-Q"), nullptr), 1, 1);
    // Number 1 is used again in this substation, so a whole match on "1" has to give two bus bars.
    abc->addbarmto(new BARMTO(1, "Outra", 138.0, 1));
    lt = raiz()->addlt(new LT("LT-Q", 1, 1), seq, 3, abc, 1);
  }
};

QStringList Resultados(const TwLOCALIZ &dlg)
{
  // Captions are taken in row order, so comparing two lists checks the order of the results too.
  QStringList r;
  const QAbstractItemModel *m = dlg.ListView->model();
  for (int i = 0; i < m->rowCount(); ++i)
    r << m->index(i, 0).data().toString();
  return r;
}

class Localiz : public testing::Test
{
protected:
  // Runs once, before the first fixture is constructed, so the models are loaded by the time rede_
  // builds its devices.
  static void SetUpTestSuite() { ASSERT_EQ(openlibmodels(VZ_SOURCE_DIR "/LIBS/LIBMODELS.xml"), 0); }
  // DiagramaLocaliz is global and may hold the address of a widget local to the test; clearing it
  // here also covers a test that an ASSERT ended early.
  void TearDown() override { DiagramaLocaliz = {}; }

  QStringList Procura(TwLOCALIZ &dlg, const QString &texto)
  {
    dlg.EditPesquisa->setText(texto);
    dlg.BitBtnProcurar->click();
    return Resultados(dlg);
  }
  // Built anew for each test, as the fixture itself is.
  Rede rede_;
};

TEST_F(Localiz, TextosEOpcoes)
{
  // Not the order of insertion: the devices were added as G-Q, TR-Q, DJ-Q. The first three rows
  // are the area, the substation and the line, and the cases below cut the list at that point with
  // mid().
  const QStringList tudoQ = {"  Área [Q-Norte]",      "  Subestação [SE-Q]",  " Linha [LT-Q]",
                             "Barramento [Q-Barra]",  "Dispositivo [DJ-Q]",   "Dispositivo [G-Q]",
                             "Dispositivo [TR-Q]",    "Medidor [V-Q]",        "Relé [R-Q]"};
  struct Caso
  {
    // desligadas holds the object names of the check boxes to clear; the others keep the state the
    // dialog gives them.
    const char *texto;
    std::vector<const char *> desligadas;
    bool inteira;
    QStringList achados;
  };
  // With these cleared, a bus bar can be found only through its number, not through its name.
  const std::vector<const char *> soNumero = {"CheckPorArea", "CheckPorSubest", "CheckPorLinha", "CheckPorProtecao",
                                              "CheckPorBarra", "CheckPorDisp", "CheckPorMedid"};
  // " abc " finds SE-ABC, so outer spaces and letter case are ignored, and blank text finds
  // nothing. A whole match compares the complete name: "BARRA" gives Barra but not Barra Norte,
  // though that holds the word. For "1", a partial match takes 10, 1, 1 and 21, a whole one just
  // the two bus bars numbered 1.
  const Caso casos[] = {
      {"", {}, false, {}},
      {"   ", {}, false, {}},
      {" abc ", {}, false, {"  Subestação [SE-ABC]"}},
      {"q", {}, false, tudoQ},
      {"BARRA", {}, true, {"Barramento [Barra]"}},
      {"barra", {}, false, {"Barramento [Barra Norte]", "Barramento [Barra]", "Barramento [Q-Barra]"}},
      {"1", soNumero, false,
       {"Barramento [Barra Norte]", "Barramento [Barra]", "Barramento [Outra]", "Barramento [Sul]"}},
      {"1", soNumero, true, {"Barramento [Barra]", "Barramento [Outra]"}},
      // Dois 2 matches by name and by number: once.
      {"2", {}, false, {"Barramento [Dois 2]", "Barramento [Sul]"}},
      {"q", {"CheckDentroSubest"}, false, tudoQ.mid(0, 3)},
      {"q", {"CheckDentroArea"}, false, tudoQ.mid(3)},
      {"q", {"CheckPorArea", "CheckPorLinha", "CheckPorDisp"}, false,
       {"  Subestação [SE-Q]", "Barramento [Q-Barra]", "Medidor [V-Q]", "Relé [R-Q]"}},
  };
  for (const Caso &c : casos) {
    // A new dialog for each case, so that boxes cleared by one case do not carry over to the next.
    TwLOCALIZ dlg(nullptr);
    // findChild gives null for an unknown name, so the names in the table must equal the object
    // names of the check boxes.
    for (const char *nome : c.desligadas)
      dlg.findChild<QCheckBox *>(nome)->setChecked(false);
    dlg.CheckFullWord->setChecked(c.inteira);
    const QStringList achados = Procura(dlg, c.texto);
    EXPECT_EQ(achados, c.achados) << "'" << c.texto << "' " << c.desligadas.size() << ": "
                                  << achados.join(" | ").toStdString();
  }
}

TEST_F(Localiz, ResultadosGuardamOObjetoEEnterProcura)
{
  TwLOCALIZ dlg(nullptr);
  EXPECT_FALSE(dlg.CheckFullWord->isChecked());
  dlg.EditPesquisa->setText("q");
  QTest::keyClick(dlg.EditPesquisa, Qt::Key_Return);
  EXPECT_EQ(dlg.Pesquisa, "q");
  const QAbstractItemModel *m = dlg.ListView->model();
  // Fatal on purpose: the checks below index rows 0 to 8.
  ASSERT_EQ(m->rowCount(), 9);
  // The row keeps a bare void*, which has lost its type. With several base classes the address can
  // depend on the base it was taken from, so each expected pointer is first cast to the base the
  // list is expected to store.
  auto objeto = [&](int i) { return m->index(i, 0).data(Qt::UserRole).value<void *>(); };
  auto tipo = [&](int i) { return m->index(i, 0).data(PapelImagem).toInt(); };
  SUBEST *s = rede_.seq;
  EXPECT_EQ(objeto(0), rede_.norte);
  EXPECT_EQ(objeto(1), s);
  EXPECT_EQ(objeto(2), static_cast<DEVICE *>(rede_.lt));
  EXPECT_EQ(objeto(3), static_cast<NO *>(s->buscabarmto(3)));
  EXPECT_EQ(objeto(4), static_cast<RAMO *>(s->buscalogico("DJ-Q")));
  EXPECT_EQ(objeto(5), static_cast<GRND *>(static_cast<SHUNT *>(s->buscadevice("G-Q"))));
  EXPECT_EQ(objeto(7), static_cast<DEVICE *>(s->buscamedidor("V-Q")));
  EXPECT_EQ(objeto(8), static_cast<DEVICE *>(s->buscarele("R-Q")));
  // Image numbers in row order: the breaker and the transformer share 4, while the generator has
  // 5.
  const int tipos[] = {0, 1, 2, 7, 4, 5, 4, 6, 8};
  for (int i = 0; i < 9; ++i)
    EXPECT_EQ(tipo(i), tipos[i]) << i;

  // A new search replaces the list.
  EXPECT_EQ(Procura(dlg, "abc"), QStringList({"  Subestação [SE-ABC]"}));
}

TEST_F(Localiz, ModoDiagrama)
{
  QWidget diagrama;
  // The second field gives the substation to search; the third, which shows a figure, stays empty
  // because no result is opened here.
  DiagramaLocaliz = {&diagrama, [this] { return rede_.seq; }, {}};
  TwLOCALIZ dlg(nullptr);
  // The object name decides the mode: DiagramaLocaliz is still set when the second dialog below
  // opens, yet that one is not in diagram mode. It is set before show(), and the check boxes are
  // read after it.
  dlg.setObjectName(Unifilar);
  dlg.show();
  ASSERT_TRUE(dlg.ModoDiagrama());
  for (QCheckBox *c : {dlg.CheckPorArea, dlg.CheckDentroArea, dlg.CheckPorSubest}) {
    EXPECT_FALSE(c->isChecked());
    EXPECT_FALSE(c->isEnabled());
  }
  EXPECT_TRUE(dlg.CheckPorLinha->isEnabled());
  // Six of the nine results for "q" remain; LT-Q is absent although the line option is enabled,
  // since the line belongs to the root area and not to SE-Q.
  EXPECT_EQ(Procura(dlg, "q"), QStringList({"Barramento [Q-Barra]", "Dispositivo [DJ-Q]", "Dispositivo [G-Q]",
                                            "Dispositivo [TR-Q]", "Medidor [V-Q]", "Relé [R-Q]"}));
  EXPECT_TRUE(Procura(dlg, "abc").isEmpty()) << "only the drawn substation";

  // Opened from the main window it keeps its own name and searches the network.
  TwLOCALIZ rede(nullptr);
  rede.show();
  EXPECT_FALSE(rede.ModoDiagrama());
  EXPECT_TRUE(rede.CheckPorArea->isEnabled() && rede.CheckPorArea->isChecked());
  EXPECT_EQ(Procura(rede, "abc"), QStringList({"  Subestação [SE-ABC]"}));
}

// ---- Going to a result, through the main window -------------------------------------------------

class LocalizNaJanela : public JanelaPrincipal
{
protected:
  void SetUp() override
  {
    JanelaPrincipal::SetUp();
    janela_ = std::make_unique<TwINTERF>();
    // A fatal failure in SetUp skips the test body, so the tests can rely on an open case.
    ASSERT_TRUE(janela_->AbrirCaso(VZ_SOURCE_DIR "/examples/duas-areas.fdx"));
    janela_->show();
  }
  void TearDown() override
  {
    // The functions stored here capture locals of the test by reference, and those are gone by
    // now.
    DiagramaLocaliz = {};
    JanelaPrincipal::TearDown();
  }
  // Searches and double-clicks the result with that caption.
  void VaiPara(TwLOCALIZ &dlg, const QString &texto, const QString &item)
  {
    // The dialog must be shown for its items to have a place on screen that can be clicked.
    dlg.show();
    dlg.EditPesquisa->setText(texto);
    dlg.BitBtnProcurar->click();
    const QAbstractItemModel *m = dlg.ListView->model();
    QModelIndex achado;
    for (int i = 0; i < m->rowCount(); ++i)
      if (m->index(i, 0).data().toString() == item)
        achado = m->index(i, 0);
    // This leaves only the helper; the calling test goes on to its own checks.
    ASSERT_TRUE(achado.isValid()) << item.toStdString();
    // visualRect is in viewport coordinates, so the item is scrolled into view before its centre
    // is taken.
    dlg.ListView->scrollTo(achado);
    const QPoint p = dlg.ListView->visualRect(achado).center();
    // The double click acts on the selected result, so a single click selects it first.
    QTest::mouseClick(dlg.ListView->viewport(), Qt::LeftButton, {}, p);
    QTest::mouseDClick(dlg.ListView->viewport(), Qt::LeftButton, {}, p);
  }
  QString NoAtual() const { return janela_->tvwSee->currentItem() ? janela_->tvwSee->currentItem()->text(0) : ""; }
};

TEST_F(LocalizNaJanela, DuploCliqueSelecionaNaArvoreEFecha)
{
  CONTAINER *inicio = nullptr;
  DEVICE *selecionado = nullptr;
  // These hooks stand in for the panels and record what the window asks them to show: a container
  // for an area, a device for a meter or a line.
  Paineis.MostraInicio = [&](CONTAINER *c) { inicio = c; };
  Paineis.SelecionaDispositivo = [&](DEVICE *d) { selecionado = d; };

  {
    TwLOCALIZ dlg(janela_.get());
    VaiPara(dlg, "sul", "  Área [Sul]");
    EXPECT_EQ(NoAtual(), "Sul");
    EXPECT_EQ(inicio, ObjetoItem<CONTAINER>(janela_->tvwSee->currentItem()));
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(selecionado, nullptr);
  }
  {
    TwLOCALIZ dlg(janela_.get());
    VaiPara(dlg, "v-centro", "Medidor [V-CENTRO-13]");
    // A meter leads the tree to its substation, while the meter itself goes to the device hook.
    EXPECT_EQ(NoAtual(), "CENTRO-138");
    ASSERT_NE(selecionado, nullptr);
    EXPECT_STREQ(selecionado->name(), "V-CENTRO-13");
  }
  {
    // A line goes to its terminal-1 substation.
    TwLOCALIZ dlg(janela_.get());
    dlg.show();
    dlg.EditPesquisa->setText("LT");
    dlg.BitBtnProcurar->click();
    ASSERT_GE(dlg.ListView->model()->rowCount(), 1);
    // The line is taken from the first row instead of by a fixed name. Its pointer is read before
    // VaiPara, which searches again and replaces the list.
    const QString item = dlg.ListView->model()->index(0, 0).data().toString();
    ASSERT_TRUE(item.startsWith(" Linha ["));
    auto *lt = static_cast<LT *>(dlg.ListView->model()->index(0, 0).data(Qt::UserRole).value<void *>());
    VaiPara(dlg, "LT", item);
    EXPECT_EQ(NoAtual(), QString::fromStdString(lt->subest01()->name()));
    EXPECT_EQ(selecionado, lt);
  }
  {
    // Without a selected result a double click does nothing.
    TwLOCALIZ dlg(janela_.get());
    dlg.show();
    dlg.EditPesquisa->setText("sul");
    dlg.BitBtnProcurar->click();
    dlg.ListView->clearSelection();
    // Aimed at the bottom right corner, since a press on a result would select it again.
    QTest::mouseDClick(dlg.ListView->viewport(), Qt::LeftButton, {}, QPoint(dlg.ListView->viewport()->width() - 2,
                                                                            dlg.ListView->viewport()->height() - 2));
    EXPECT_TRUE(dlg.isVisible());
  }
}

TEST_F(LocalizNaJanela, AcaoDaJanelaPrincipal)
{
  ASSERT_TRUE(janela_->actSystemFind->isVisible());
  ASSERT_TRUE(janela_->actSystemFind->isEnabled());
  bool aberta = false;
  // Armed before the trigger, which does not return while the modal dialog is open; the reject()
  // inside is what ends it. aberta shows that the handler really met the search dialog.
  NoProximoModal([&](QWidget *w) {
    auto *dlg = qobject_cast<TwLOCALIZ *>(w);
    ASSERT_NE(dlg, nullptr);
    aberta = true;
    EXPECT_EQ(dlg->windowTitle(), "Localizar na Rede Elétrica....");
    EXPECT_FALSE(dlg->ModoDiagrama());
    dlg->reject();
  });
  janela_->actSystemFind->trigger();
  EXPECT_TRUE(aberta);
}

TEST_F(LocalizNaJanela, NoDiagramaMostraAFigura)
{
  SUBEST *centro = nullptr;
  for (QTreeWidgetItemIterator it(janela_->tvwSee); *it; ++it)
    if ((*it)->text(0) == "CENTRO-138")
      centro = ObjetoItem<SUBEST>(*it);
  ASSERT_NE(centro, nullptr);
  PICT *mostrada = nullptr;
  QWidget diagrama;
  DiagramaLocaliz = {&diagrama, [centro] { return centro; }, [&](PICT *p) { mostrada = p; }};
  MEDIDOR *v = centro->buscamedidor("V-CENTRO-13");
  ASSERT_NE(v, nullptr);
  // Without a figure both sides of the last comparison could be null, and it would pass with
  // nothing shown.
  if (!v->pict())
    v->setpict(new PICT("V-CENTRO-13", 0));
  TwLOCALIZ dlg(nullptr);
  dlg.setObjectName(Unifilar);
  dlg.setWindowTitle("Localizar Figura na Subestacao (CENTRO-138) ....");
  VaiPara(dlg, "v-centro", "Medidor [V-CENTRO-13]");
  // In diagram mode the tree of the main window still follows the result, besides the figure being
  // shown.
  EXPECT_EQ(NoAtual(), "CENTRO-138");
  EXPECT_EQ(mostrada, v->pict());
}

TEST_F(LocalizNaJanela, Imagens)
{
  TwLOCALIZ dlg(janela_.get());
  dlg.EditPesquisa->setText("centro");
  dlg.BitBtnProcurar->click();
  SalvaFoto(&dlg, "wLOCALIZ-icones");
  // Switches the view from icons to list between the two pictures; the mode is checked at the end.
  dlg.VisualizarLista1->trigger();
  SalvaFoto(&dlg, "wLOCALIZ-lista");
  EXPECT_EQ(dlg.ListView->viewMode(), QListView::ListMode);
}

} // namespace
