// The protection study window, its generator picker, the protection page and the chart menus on
// the generator-protection example (UG-1 with one relay of each of 16 functions).
#include "Nucleo/Ferramentas/Quelvar/Uquelvar.h"
#include "Nucleo/Ferramentas/Quelvar/Uquelvar_comum.h"
#include "Nucleo/Ferramentas/Quelvar/Uquelvar_reles.h"
#include "Nucleo/Manutencao/Urele.h"
#include "Nucleo/Plataforma/TGrafico.h"
#include "Nucleo/Uprompt.h"
#include "Nucleo/Usee.h"
#include "roteiro.h"
#include "protecao.h"

#include "io/ioxml/iograph.h"
#include "io/ioxml/iomodel.h"
#include "io/ioxml/loadxml.h"
#include "see/devcpmd.h"
#include "see/models/models.h"
#include "see/nvdevcs.h"
#include "utils/global.h"

#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QScrollArea>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <QLineEdit>
#include <QCheckBox>
#include <QPushButton>
#include <QLabel>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

namespace {

// Drives the study window, its picker and its menus through clicks and menu triggers, then checks
// widgets, globals and the loaded network. The fixture loads the example and finds ug; each test
// builds its own windows on it. A modal dialog holds up the call that opens it, so its answer is
// registered first, through NoProximoModal or roteiro(). temposimulacao and BasesGerador are
// globals, so the time is set before a window is built.
class Estudo : public CasoProtecao
{
protected:
  // The code is the bare number, such as "51", not the relay type "RL51". The diagram keeps
  // ownership, so the pointer must not outlive w; null when no symbol has the code.
  quelvar::SimboloRele *Simbolo(TwQUELVAR &w, const QString &codigo)
  {
    for (const auto &s : w.Diagrama->Simbolos())
      if (s->Codigo() == codigo)
        return s.get();
    return nullptr;
  }
  // First relay whose type matches exactly, so "RL51" does not pick up an "RL51G" or "RL51V"; null
  // when there is none.
  RELE *Rele(TwQUELVAR &w, const char *tipo)
  {
    for (RELE *r : w.Reles)
      if (QString(r->type()) == tipo)
        return r;
    return nullptr;
  }
  // Separators become "-", so one list comparison checks the texts, their order and their
  // grouping.
  static QStringList Itens(QMenu *m)
  {
    QStringList r;
    for (QAction *a : m->actions())
      r << (a->isSeparator() ? QString("-") : a->text());
    return r;
  }

};

TEST_F(Estudo, PickerCaptionsGroupsFilterAndSearch)
{
  TwQUELVAR_GERADORES p(nullptr);
  p.show();
  // The groups are filled by a load that runs after show(), so nothing may be counted before it
  // ends.
  p.EsperaCarga();
  ASSERT_FALSE(p.Carregando());
  // The steps below need a generator with relays and one without.
  ASSERT_GE(p.TodosGeradores.size(), 2u);
  // Only protected generators while the box is checked; the loader's list is the network's.
  int mostrados = 0;
  for (int g = 0; g < p.NumGrupos(); ++g)
    for (DadosGerador *d : p.Mostrados(g)) {
      EXPECT_GT(d->NumReles, 0);
      ++mostrados;
    }
  EXPECT_EQ(mostrados, static_cast<int>(p.GeradoresProtegidos.size()));
  EXPECT_EQ(p.Subestacoes.size(), p.NumGrupos());
  EXPECT_EQ(p.CabecalhoGrupo(0), p.Subestacoes[0]);
  // No generator was handed to the constructor and none is selected yet, so there is nothing to
  // confirm.
  EXPECT_FALSE(p.ButtonOk->isEnabled());

  DadosGerador d;
  d.Nome = "G1";
  // None, singular and plural each have their own wording.
  for (auto [n, t] : {std::pair{0, "G1 (sem proteção)"}, {1, "G1 (1 relé)"}, {3, "G1 (3 relés)"}}) {
    d.NumReles = n;
    EXPECT_EQ(LegendaGerador(d), t);
  }

  // This click clears the box, so the groups must add up to the whole network. The second click
  // below checks it again, which leaves the filter on for the search.
  p.chkProtegido->click();
  int todos = 0;
  for (int g = 0; g < p.NumGrupos(); ++g)
    todos += static_cast<int>(p.Mostrados(g).size());
  EXPECT_EQ(todos, static_cast<int>(p.TodosGeradores.size()));
  p.chkProtegido->click();

  // The search covers every generator whatever the box says, regardless of case.
  DadosGerador *semReles = nullptr;
  // A generator without relays is hidden by the checked box, so finding it proves that the search
  // goes past the filter.
  for (auto &r : p.TodosGeradores)
    if (r->NumReles == 0)
      semReles = r.get();
  ASSERT_NE(semReles, nullptr);
  // The text is the substation's name, so the search has to match that field as well as ignore
  // case.
  p.edtProcurar->setText(semReles->Subestacao.toUpper());
  bool achou = false;
  for (int g = 0; g < p.NumGrupos(); ++g)
    for (DadosGerador *x : p.Mostrados(g))
      achou |= x == semReles;
  EXPECT_TRUE(achou);
  p.close();
}

TEST_F(Estudo, PickerReturnsPreChosenOnOkAndNoneOnCancel)
{
  {
    // The generator passed in enables OK although nothing is selected in the list: Selecionado()
    // stays null and OK still returns ug.
    TwQUELVAR_GERADORES p(nullptr, ug);
    p.show();
    p.EsperaCarga();
    EXPECT_TRUE(p.ButtonOk->isEnabled());
    EXPECT_EQ(p.Selecionado(), nullptr);
    p.ButtonOk->click();
    EXPECT_EQ(p.result(), Resultado::Ok);
    EXPECT_EQ(p.GeradorEscolhido, ug);
  }
  {
    // Cancelling must not hand back the pre-chosen generator, or the caller would take it for a
    // choice.
    TwQUELVAR_GERADORES p(nullptr, ug);
    p.show();
    p.EsperaCarga();
    p.ButtonCancelar->click();
    EXPECT_EQ(p.result(), Resultado::Cancela);
    EXPECT_EQ(p.GeradorEscolhido, nullptr);
  }
  // Closed while loading: the hand-back reaches a living picker.
  {
    // EsperaCarga is left out so that reject() can meet a load still running; Carregando() must be
    // false before the block destroys the picker.
    TwQUELVAR_GERADORES p(nullptr);
    p.show();
    p.reject();
    EXPECT_FALSE(p.Carregando());
  }
}

TEST_F(Estudo, PagesFollowTheSimulationTimeAndCloseResults)
{
  // At time 0 the window offers the simulation pages; at 1.0 it offers the results instead. The
  // protection page and the 16 relays are there in both cases.
  for (auto [tempo, paginas, ativa] :
       {std::tuple{0.0, QStringList{"Proteção", "Simular", "Teste da Proteção"}, QString("Simular")},
        std::tuple{1.0, QStringList{"Proteção", "Resultados"}, QString("Resultados")}}) {
    temposimulacao = tempo;
    TwQUELVAR w(nullptr, ug);
    w.show();
    QStringList visiveis;
    for (int i = 0; i < w.PageContexto->count(); ++i)
      if (w.PageContexto->isTabVisible(i))
        visiveis << w.PageContexto->tabText(i);
    EXPECT_EQ(visiveis, paginas);
    EXPECT_EQ(w.PageContexto->tabText(w.PageContexto->currentIndex()), ativa);
    EXPECT_EQ(w.Reles.size(), 16u);
    w.close();
  }
  // Back to 0 so that the simulation page, which holds the two labels read next, is available
  // again.
  temposimulacao = 0;
  TwQUELVAR w(nullptr, ug);
  w.show();
  EXPECT_EQ(w.lblCfgDuracao->text(), "10 segundos");
  EXPECT_EQ(w.lblCfgPasso->text(), "0.001 segundos");
  w.Opcoes.fim = 2.5;
  w.Opcoes.passo = 0.0005;
  // The page's show handler is called by hand to rewrite the labels from Opcoes. The step 0.0005
  // checks that the text is not cut to three decimals.
  w.TabSimularShow();
  EXPECT_EQ(w.lblCfgDuracao->text(), "2.5 segundos");
  EXPECT_EQ(w.lblCfgPasso->text(), "0.0005 segundos");
  // A refresh without the flag keeps the options.
  w.Atualiza(false);
  EXPECT_EQ(w.lblCfgDuracao->text(), "2.5 segundos");
  EXPECT_NEAR(BasesGerador.Vbase, 13.8, 1e-9);
  // From 100 MVA and 13.8 kV: Ibase = 100000 / (√3 × 13.8) = 4183.6976 A, and Zbase = 13.8² / 100
  // = 1.9044 ohm.
  EXPECT_NEAR(BasesGerador.Ibase, 4183.6976, 1e-4);
  EXPECT_NEAR(BasesGerador.Zbase, 1.9044, 1e-9);
  EXPECT_TRUE(w.TextoBases().startsWith("Bases do Gerador UG-1\n\n\tPotência Base:   100 MVA\n"));
  w.btnFechar->click();
  EXPECT_EQ(w.result(), TwQUELVAR::Fecha);
  // Each button ends its window with its own result, so restoring needs a second window.
  TwQUELVAR r(nullptr, ug);
  r.show();
  r.btnRestaurar->click();
  EXPECT_EQ(r.result(), Resultado::Repete);
}

// Another generator from the picker refreshes without resetting the options; the same one or a
// cancelled picker rebuilds nothing.
TEST_F(Estudo, AnotherGeneratorKeepsTheOptions)
{
  TwQUELVAR w(nullptr, ug);
  w.show();
  w.Opcoes.fim = 2.5;
  SHUNT *outro = nullptr;
  for (SHUNT *g : Geradores())
    if (g != ug)
      outro = g;
  ASSERT_NE(outro, nullptr);
  // This only registers what to do with the next modal, so it must be called before the click that
  // opens the picker. The lambda runs after escolhe has returned, hence g and ok are captured by
  // value.
  auto escolhe = [](DEVICE *g, bool ok) {
    NoProximoModal([g, ok](QWidget *m) {
      auto *p = qobject_cast<TwQUELVAR_GERADORES *>(m);
      ASSERT_NE(p, nullptr);
      p->EsperaCarga();
      // The other generator has no relays, so the box must be cleared before Seleciona can find
      // it.
      p->chkProtegido->click();
      ASSERT_TRUE(p->Seleciona(g));
      (ok ? p->ButtonOk : p->ButtonCancelar)->click();
    });
  };
  escolhe(outro, false);
  w.btnSubstituirGerador->click();
  EXPECT_EQ(w.Gerador, ug);
  escolhe(outro, true);
  w.btnSubstituirGerador->click();
  EXPECT_EQ(w.Gerador, outro);
  EXPECT_EQ(w.RegistroGerador->Nome, QString(outro->name()));
  // The relay list follows the new generator, while the duration set above survives.
  EXPECT_TRUE(w.Reles.empty());
  EXPECT_EQ(w.lblCfgDuracao->text(), "2.5 segundos");
}

TEST_F(Estudo, ScratchFolderGoesAndWorkingTmpStays)
{
  const std::filesystem::path tmp = std::filesystem::current_path() / "tmp";
  // Remembers whether the folder was there, so that the cleanup removes the whole of it only if
  // this test created it.
  const bool havia = std::filesystem::exists(tmp);
  std::filesystem::create_directories(tmp);
  std::ofstream(tmp / "fica.txt") << "x";
  QString pasta;
  {
    TwQUELVAR w(nullptr, ug);
    w.show();
    // The path is copied out because it is checked again after the window is gone.
    pasta = w.PastaTemporaria();
    EXPECT_TRUE(QDir(pasta).exists());
    w.btnFechar->click();
  }
  EXPECT_FALSE(QDir(pasta).exists());
  EXPECT_TRUE(std::filesystem::exists(tmp / "fica.txt"));
  std::filesystem::remove(tmp / "fica.txt");
  if (!havia)
    std::filesystem::remove_all(tmp);
}

TEST_F(Estudo, RelayMenusOfTheSymbols)
{
  TwQUELVAR w(nullptr, ug);
  w.show();
  // The match is exact: lower case or a trailing blank gives 0, just like the unlisted "RL87".
  for (auto [tipo, indice, funcao] : {std::tuple{"RL51G", 13, "Fnc#51"}, {"RL59G", 16, "Fnc#59"}, {"RL81u", 18, ""},
                                      {"RL78", 17, ""}, {"RL87", 0, ""}, {"rl51", 0, ""}, {"RL51 ", 0, ""}})
    EXPECT_EQ(IndiceTipoRele(tipo), indice) << tipo;
  RELE *r51 = Rele(w, "RL51"), *r51g = Rele(w, "RL51G"), *r27 = Rele(w, "RL27"), *r81u = Rele(w, "RL81u");
  ASSERT_TRUE(r51 && r51g && r27 && r81u);
  ASSERT_NE(FuncaoDoRele(r51g), nullptr);
  // The block does not follow the relay's type here: an RL51G keeps its settings in "Fnc#51".
  EXPECT_STREQ(FuncaoDoRele(r51g)->name(), "Fnc#51");

  quelvar::SimboloRele *s51 = Simbolo(w, "51");
  ASSERT_NE(s51, nullptr);
  const QString n = r51->name(), g = r51g->name();
  // The symbol's list is overwritten to put two relays behind one symbol. With the 51G on the
  // chart, a 51 can join it, so the menu gains the "Incluir" group.
  s51->Reles = {r51, r51g};
  w.MostraRele(w.IndiceRele(r51g));
  w.MontaMenuReles(w.ppmReles, s51);
  EXPECT_EQ(Itens(w.ppmReles), (QStringList{"Visualizar Apenas " + n, "Visualizar Apenas " + g, "-",
                                             "Incluir " + n + " no Gráfico", "Incluir " + g + " no Gráfico", "-",
                                             "Editar " + n, "Editar " + g, "-", "Adicionar Relé RL51",
                                             "Adicionar Relé RL51V", "Adicionar Relé RL51G"}));
  // With a 27 on the chart the functions differ, and the "Incluir" group disappears.
  w.MostraRele(w.IndiceRele(r27));
  w.MontaMenuReles(w.ppmReles, s51);
  EXPECT_EQ(Itens(w.ppmReles).mid(0, 5),
            (QStringList{"Visualizar Apenas " + n, "Visualizar Apenas " + g, "-", "Editar " + n, "Editar " + g}));

  quelvar::SimboloRele *s24 = Simbolo(w, "24");
  // An empty symbol still gets a menu: a disabled notice, then the relays that can be added.
  s24->Reles.clear();
  w.MontaMenuReles(w.ppmReles, s24);
  EXPECT_EQ(Itens(w.ppmReles), (QStringList{"Não há Relé 24 instalado", "-", "Adicionar Relé RL24"}));
  EXPECT_FALSE(w.ppmReles->actions()[0]->isEnabled());

  quelvar::SimboloRele *s81 = Simbolo(w, "81");
  // With a single relay, viewing and editing share one group, without the separator used for
  // several.
  s81->Reles = {r81u};
  w.MontaMenuReles(w.ppmReles, s81);
  EXPECT_EQ(Itens(w.ppmReles), (QStringList{"Visualizar Apenas " + QString(r81u->name()), "Editar " + QString(r81u->name()),
                                             "-", "Adicionar Relé RL81u", "Adicionar Relé RL81o"}));

  // Left click: several relays hide the edit button and keep the selection; one selects it.
  w.EscolheRele(w.IndiceRele(r27));
  w.SimboloReleSelecionado(s51);
  EXPECT_FALSE(w.btnProtEditar->isVisibleTo(&w));
  EXPECT_EQ(w.ReleSelecionado, r27);
  // Both relays are charted even though neither becomes the selected one.
  EXPECT_EQ(w.Curvas->Series().size(), 2u);
  w.SimboloReleSelecionado(s81);
  EXPECT_TRUE(w.btnProtEditar->isVisibleTo(&w));
  EXPECT_EQ(w.ReleSelecionado, r81u);
  EXPECT_EQ(w.Curvas->Series().size(), 1u);
}

TEST_F(Estudo, AddingARelayFromTheMenuShowsTheNewRelayAlone)
{
  TwQUELVAR w(nullptr, ug);
  w.show();
  // Rebuilds the menu at each call and returns its action, null if absent. Call it afresh before
  // each trigger, since MontaMenuReles refills the same menu and an earlier action may be gone.
  auto adiciona = [&] {
    quelvar::SimboloRele *s27 = Simbolo(w, "27");
    w.MontaMenuReles(w.ppmReles, s27);
    for (QAction *a : w.ppmReles->actions())
      if (a->text() == "Adicionar Relé RL27")
        return a;
    return static_cast<QAction *>(nullptr);
  };
  const std::size_t antes = w.Reles.size();
  RELE *selecionado = w.ReleSelecionado;
  ASSERT_NE(adiciona(), nullptr);

  // Cancelling the relay dialog must leave both the list and the selection as they were.
  NoProximoModal([](QWidget *d) { static_cast<TwRELE *>(d)->btnCancelar->click(); });
  adiciona()->trigger();
  EXPECT_EQ(w.Reles.size(), antes);
  EXPECT_EQ(w.ReleSelecionado, selecionado);

  NoProximoModal([](QWidget *d) { static_cast<TwRELE *>(d)->btnOk->click(); });
  adiciona()->trigger();
  ASSERT_EQ(w.Reles.size(), antes + 1);
  RELE *novo = w.ReleSelecionado;
  ASSERT_NE(novo, nullptr);
  EXPECT_STREQ(novo->type(), "RL27");
  EXPECT_EQ(std::count(w.Reles.begin(), w.Reles.end(), novo), 1);
  // The new relay has to be in the window's list and in the symbol's list, once in each.
  const auto &doSimbolo = Simbolo(w, "27")->Reles;
  EXPECT_EQ(std::count(doSimbolo.begin(), doSimbolo.end(), novo), 1);
  EXPECT_EQ(w.Curvas->Series().size(), 1u);
}

TEST_F(Estudo, PickupPromptWritesTheAbsoluteValueOnlyOnANumber)
{
  TwQUELVAR w(nullptr, ug);
  w.show();
  RELE *r = Rele(w, "RL27");
  ASSERT_NE(r, nullptr);
  GRP *f = FuncaoDoRele(r);
  ASSERT_NE(f, nullptr);
  // A known starting value, so that the menu caption can be checked to the digit.
  f->setvalor("pickup", 1.2, nullptr);
  w.EscolheRele(w.IndiceRele(r));
  w.ppmProtEditarPopup();
  EXPECT_EQ(w.mnuProtEditPickup->text(), "Editar valor de Pickup (1.2)");
  // The cases share one pickup, so their order matters: "-0.8" stores 0.8, "abc" and the cancelled
  // "3" leave it there, and "1.5" replaces it.
  for (auto [texto, aceita, esperado] : {std::tuple{"-0.8", true, 0.8}, {"abc", true, 0.8}, {"3", false, 0.8}, {"1.5", true, 1.5}}) {
    QString oferecido;
    // texto and aceita are structured bindings, which C++17 lambdas cannot capture directly, hence
    // the copies.
    NoProximoModal([&, texto = texto, aceita = aceita](QWidget *m) {
      auto *p = qobject_cast<TwPROMPT *>(m);
      ASSERT_NE(p, nullptr);
      oferecido = p->EditPrompt->text();
      p->EditPrompt->setText(texto);
      (aceita ? p->ButtonOk : p->ButtonCancelar)->click();
    });
    w.mnuProtEditPickupClick();
    EXPECT_DOUBLE_EQ(f->findparm("pickup")->valor(), esperado) << texto;
    EXPECT_EQ(w.ReleSelecionado, r);
  }
}

// The "?" of the generator's bases covers nothing, at the default size and larger: it lies outside
// the diagram's scroll box and the pages, beside the generator's button without touching a button,
// and its click still shows the bases.
TEST_F(Estudo, BasesButtonCoversNothing)
{
  TwQUELVAR w(nullptr, ug);
  w.show();
  // Positions are only meaningful once the window is on screen and laid out.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  const QSize padrao = w.size();
  for (const QSize &tamanho : {padrao, QSize(1200, 900)}) {
    w.resize(tamanho);
    QApplication::processEvents();
    // The widgets have different parents, so their rectangles are brought to the window's
    // coordinates before being compared.
    auto ret = [&](QWidget *x) { return QRect(x->mapTo(&w, QPoint(0, 0)), x->size()); };
    const QRect info = ret(w.btnDiagInfo);
    EXPECT_TRUE(w.btnDiagInfo->isVisible());
    EXPECT_TRUE(w.rect().contains(info)) << tamanho.width();
    for (QWidget *x : std::initializer_list<QWidget *>{w.scrollDiagrama, w.PageContexto, w.btnSubstituirGerador, w.btnFechar})
      EXPECT_FALSE(info.intersects(ret(x))) << x->objectName().toStdString() << " " << tamanho.width();
    SalvaFoto(&w, tamanho == padrao ? "quelvar_bases" : "quelvar_bases_grande");
  }
  roteiro().EsperaCaixa(Resposta::Ok, "Bases do Gerador");
  w.btnDiagInfo->click();
}

TEST_F(Estudo, ChartMenuUnitsReadOutAndBitmap)
{
  TwQUELVAR w(nullptr, ug);
  w.resize(824, 650);
  w.show();
  RELE *r = Rele(w, "RL51V");
  ASSERT_NE(r, nullptr);
  w.EscolheRele(w.IndiceRele(r));
  w.MostraRele(w.IndiceRele(r));
  ASSERT_GT(w.GraficoProtecao->NumSeries(), 0);
  QApplication::processEvents();

  // Checked means per unit. The first trigger goes to real units (mode 1) and the second comes
  // back (mode 0); the window's flag and the chart must agree each time.
  EXPECT_TRUE(w.mnuMedidasPuGrafico->isChecked());
  w.mnuMedidasPuGrafico->trigger();
  EXPECT_TRUE(w.UnidadesReais);
  EXPECT_EQ(w.Curvas->ModoUnidade(), 1);
  w.mnuMedidasPuGrafico->trigger();
  EXPECT_FALSE(w.UnidadesReais);
  EXPECT_EQ(w.Curvas->ModoUnidade(), 0);

  const QRectF plot = w.GraficoProtecao->RetanguloPlot();
  EXPECT_TRUE(TextoCoordenadas(*w.GraficoProtecao, plot.center().x(), plot.center().y()).startsWith("(x, y) = ("));
  // Pixel (1, 1) lies outside the plot area, where the read-out is empty.
  EXPECT_EQ(TextoCoordenadas(*w.GraficoProtecao, 1, 1), "");

  w.ppmGraficoPopup();
  EXPECT_TRUE(w.mnuSalvarGrafico->isEnabled());
  EXPECT_FALSE(w.mnuAlterarVisualizacaoGrafico->isVisible());
  // The save handler takes its chart from this property, set by hand because the menu was not
  // opened over a chart.
  w.ppmGrafico->setProperty("graficoDoMenu", QVariant::fromValue<QObject *>(w.GraficoProtecao));
  QTemporaryDir dir;
  const QString arq = dir.filePath("curva.bmp");
  roteiro().EsperaArquivo(arq);
  w.mnuSalvarGraficoClick(w.mnuSalvarGrafico);
  QImage lida(arq);
  EXPECT_EQ(lida.size(), w.GraficoProtecao->size());
  // The folder does not exist, so saving fails and must show a box naming the file. Both answers
  // are queued before the call.
  roteiro().EsperaArquivo("/nao/existe/curva.bmp");
  roteiro().EsperaCaixa(Resposta::Ok, "curva.bmp");
  w.mnuSalvarGraficoClick(w.mnuSalvarGrafico);
  // Without a chart behind the menu nothing happens.
  w.ppmGrafico->setProperty("graficoDoMenu", QVariant());
  w.mnuSalvarGraficoClick(w.mnuSalvarGrafico);

  SalvaFoto(&w, "quelvar_protecao");
  TwQUELVAR_GERADORES p(nullptr, ug);
  p.show();
  p.EsperaCarga();
  p.chkProtegido->click();
  SalvaFoto(&p, "quelvar_geradores");
}

} // namespace
