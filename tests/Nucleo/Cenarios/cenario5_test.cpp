// Scenario 5: the synthetic case of about 5,000 buses of bench/gerador.h (copies of IEEE 118 joined
// by ties, written as a case file first) opened in the main window with its area and substation
// panels: the tree, both panels, the load-flow report and the island report open on the whole
// network and sort their lists. Their times are the benchmark gui_cenario's.
#include "Nucleo/Aplicativos/Uflow_rela.h"
#include "Nucleo/Manutencao/Uarea.h"
#include "Nucleo/Manutencao/uSUBS.h"
#include "Nucleo/Uvilha.h"
#include "bench/gerador.h"
#include "cenarios.h"

#include <QHeaderView>
#include <QTableView>
#include <QToolButton>
#include <QTreeView>

namespace {

struct Nacional
{
  QString arquivo;
  int barras = 0, copias = 0;
  std::string erro;
};

// Written once for the program, before any main window opens the libraries.
const Nacional &CasoNacional()
{
  static const Nacional n = [] {
    Nacional r;
    auto hook = notificamsg;
    try {
      const gerador::CASO c = gerador::caso(5000);
      r.arquivo = QString::fromStdString(gerador::arquivocaso(c));
      r.barras = c.barras;
      r.copias = c.copias;
    } catch (const std::exception &e) {
      r.erro = e.what();
    }
    closelibmodels();
    closelibgraphs();
    notificamsg = hook;
    return r;
  }();
  return n;
}

// The texts of a column of a list's model.
QStringList Coluna(const QAbstractItemModel *m, int c)
{
  QStringList l;
  for (int i = 0; i < m->rowCount(); ++i)
    l << m->index(i, c).data().toString();
  return l;
}

int Subestacoes(AREA *a)
{
  int n = a->maxsubest();
  for (int i = 1; i <= a->maxarea(); ++i)
    n += Subestacoes(a->area(i));
  return n;
}

bool Ordenada(const QStringList &l, bool ascendente)
{
  for (qsizetype i = 1; i < l.size(); ++i) {
    const int c = QString::compare(l[i - 1], l[i], Qt::CaseInsensitive);
    if (ascendente ? c > 0 : c < 0)
      return false;
  }
  return true;
}

class CenarioNacional : public Cenario
{
protected:
  static void SetUpTestSuite()
  {
    if (QFileInfo::exists(IEEE118))
      CasoNacional();
  }
  void SetUp() override
  {
    Cenario::SetUp();
    if (IsSkipped())
      return;
    if (!CasoNacional().erro.empty())
      GTEST_SKIP() << CasoNacional().erro;
    area_ = std::make_unique<TwAREA>(janela_->tvwSee);
    subs_ = std::make_unique<TwSUBS>(janela_->tvwSee);
    area_->Instala();
    subs_->Instala();
  }
  void TearDown() override
  {
    // The window first: it gives the docked panel back to its form.
    JanelaPrincipal::TearDown();
    subs_.reset();
    area_.reset();
  }
  std::unique_ptr<TwAREA> area_;
  std::unique_ptr<TwSUBS> subs_;
};

} // namespace

TEST_F(CenarioNacional, AbreArvorePaineisRelatoriosEOrdena)
{
  const Nacional &caso = CasoNacional();
  roteiro().EsperaArquivo(caso.arquivo);
  janela_->actFileOpen->trigger();
  ASSERT_NE(SistemaAtual, nullptr);
  EXPECT_EQ(SubestacoesEBarras(), std::make_pair(109 * caso.copias, caso.barras));

  // The area of the first copy in its panel, its substations sorted by name; then a substation.
  QTreeWidgetItem *areaNo = nullptr, *subsNo = nullptr;
  for (QTreeWidgetItemIterator it(janela_->tvwSee); *it && !(areaNo && subsNo); ++it) {
    CONTAINER *c = ObjetoItem<CONTAINER>(*it);
    if (!areaNo && (*it)->parent() && dynamic_cast<AREA *>(c))
      areaNo = *it;
    if (areaNo && !subsNo && dynamic_cast<SUBEST *>(c))
      subsNo = *it;
  }
  ASSERT_TRUE(areaNo && subsNo);
  janela_->tvwSee->setCurrentItem(areaNo);
  ASSERT_NE(area_->AreaExibida, nullptr);
  // A row per substation and the total row, which sorts among the names.
  EXPECT_EQ(area_->ListViewSubs->model()->rowCount(), Subestacoes(area_->AreaExibida) + 1);
  area_->ListViewSubs->horizontalHeader()->sectionClicked(1);
  EXPECT_TRUE(Ordenada(Coluna(area_->ListViewSubs->model(), 1), true));
  QCoreApplication::processEvents();
  SalvaFoto(janela_.get(), "cenario5-wINTERF-wAREA");
  janela_->tvwSee->setCurrentItem(subsNo);
  EXPECT_EQ(subs_->Subestacao(), ObjetoItem<CONTAINER>(subsNo));
  QCoreApplication::processEvents();
  SalvaFoto(janela_.get(), "cenario5-wINTERF-wSUBS");

  // The load-flow report on every bus, sorted by name both ways.
  NoProximoModal([&](QWidget *w) {
    auto *j = qobject_cast<TwFLOW_RELA *>(w);
    ASSERT_NE(j, nullptr);
    EXPECT_EQ(int(j->listaBarras.size()), caso.barras);
    auto *grade = w->findChild<QTreeView *>("arvoreBarras");
    EXPECT_EQ(grade->model()->rowCount(), caso.barras);
    for (bool ascendente : {true, false}) {
      grade->header()->sectionClicked(2);
      EXPECT_EQ(j->ascendenteBarras, ascendente);
      EXPECT_TRUE(Ordenada(Coluna(grade->model(), 2), ascendente));
    }
    SalvaFoto(w, "cenario5-wFLOW_RELA");
    w->findChild<QToolButton *>("sbtFechar")->click();
  });
  janela_->actReportState->trigger();

  // The island report: one island of every bus, sorted by name.
  NoProximoModal([&](QWidget *w) {
    auto *j = qobject_cast<TwVILHA *>(w);
    ASSERT_NE(j, nullptr);
    EXPECT_EQ(j->TreeIlha->model()->rowCount(), 1);
    EXPECT_EQ(j->lsvBarras->model()->rowCount(), caso.barras);
    j->lsvBarras->horizontalHeader()->sectionClicked(1);
    const QStringList l = Coluna(j->lsvBarras->model(), 1);
    EXPECT_TRUE(Ordenada(l, !TwVILHA::DescendenteBarras));
    SalvaFoto(w, "cenario5-wVILHA");
    w->close();
  });
  janela_->actReportIslands->trigger();
}
