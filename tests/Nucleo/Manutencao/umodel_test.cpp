// The model-parameter grid and "Dados do Modelo": display units and format, writing back by exact
// name, the copy between models by name, and the dialog refusing a value that is not a number.
#include "impressao.h"
#include "Nucleo/Globais.h"
#include "Nucleo/Manutencao/Umodel.h"
#include "Nucleo/Plataforma/GradeTexto.h"
#include "roteiro.h"
#include "see/models/models.h"
#include "utils/global.h"

#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Adds one parameter to the group and returns it. The flag impresso sets lista, which decides
// whether the grid shows the parameter. The group receives the raw pointer and nothing here
// deletes it.
PARM *Parametro(GRP *g, const char *nome, double v, const char *unid = nullptr, bool impresso = true)
{
  auto *p = new PARM(nome, v, 1);
  if (unid)
    p->setunid(unid);
  p->lista = impresso ? 1 : 0;
  g->addparm(p, 0);
  return p;
}

// Only the first three columns are read, so a blank row comes back as "||".
QStringList Linhas(GradeTexto *g)
{
  QStringList r;
  for (int l = 0; l < g->rowCount(); ++l)
    r << g->Celula(l, 0) + "|" + g->Celula(l, 1) + "|" + g->Celula(l, 2);
  return r;
}

class GradeParametros : public testing::Test
{
protected:
  // With a base of 100 MVA, 0.3 pu is shown as 30 MW. The expected cells depend on this value.
  void SetUp() override { MVAbase = 100.0; }

  std::unique_ptr<MODEL> m{new MODEL("CARGA#teste", nullptr)};
  QWidget janela;
  // The grid is a child of janela, so janela must be declared first: its address is used here and
  // it deletes the grid.
  GradeTexto *grade = CriaGradeValores(&janela, "GridPARM", {"Parâmetro", "Unid", "Valor"});
};

} // namespace

TEST_F(GradeParametros, UnidadesFormatoEEscrita)
{
  Parametro(m.get(), "P1", 0.05, "%");
  Parametro(m.get(), "P", 0.3, "MW");
  Parametro(m.get(), "Snom", 0.3, "MVA");
  Parametro(m.get(), "oculto", 7.0, nullptr, false);
  Parametro(m.get(), "K", 1.0 / 3.0);
  QLineEdit id;
  MostraParametrosModelo(grade, m.get(), &id);
  EXPECT_EQ(id.text(), "CARGA#teste");
  // P1 is 0.05 x 100 = 5 % and P is 0.3 x 100 = 30 MW, while the MVA value stays unscaled.
  // "oculto" has no row, so K sits at row 3.
  EXPECT_EQ(Linhas(grade), QStringList({"P1|%|5", "P|MW|30", "Snom|MVA|0.3", "K| |0.33333333"}));

  // Back: divided by the unit's factor; a row "k" names no parameter ("K" keeps its value).
  grade->PoeCelula(0, 2, "7.5");
  // An empty cell is not skipped on writing: it stores zero, as the check on P shows.
  grade->PoeCelula(1, 2, "");
  grade->PoeCelula(3, 0, "k");
  grade->PoeCelula(3, 2, "9");
  GravaParametrosModelo(grade, m.get());
  EXPECT_DOUBLE_EQ(m->valor("P1"), 0.075);
  EXPECT_EQ(m->valor("P"), 0.0);
  EXPECT_DOUBLE_EQ(m->valor("K"), 1.0 / 3.0);

  // A hidden grid writes nothing.
  grade->PoeCelula(2, 2, "4");
  // The window is never shown, yet the write above took effect. What blocks writing is the
  // explicit hide(), not the grid being off screen.
  grade->hide();
  GravaParametrosModelo(grade, m.get());
  EXPECT_DOUBLE_EQ(m->valor("Snom"), 0.3);
}

TEST_F(GradeParametros, SemParametroImpressoUmaLinhaVazia)
{
  Parametro(m.get(), "x", 2.0, nullptr, false);
  MostraParametrosModelo(grade, m.get());
  // With nothing to show the grid keeps one blank row. Its name cell is empty, so the 5 typed next
  // to it reaches no parameter.
  EXPECT_EQ(Linhas(grade), QStringList({"||"}));
  grade->PoeCelula(0, 2, "5");
  GravaParametrosModelo(grade, m.get());
  EXPECT_EQ(m->valor("x"), 2.0);
  EXPECT_TRUE(ParametrosValidos(grade));
}

TEST_F(GradeParametros, CopiaSoNomesComunsEUmNivelDeSubgrupos)
{
  Parametro(m.get(), "P", 0.5);
  Parametro(m.get(), "np", 1.5);
  Parametro(m.get(), "oculto", 3.0, nullptr, false);
  auto *sub = new MODEL("AVR", nullptr);
  Parametro(sub, "Ka", 50.0);
  auto *neto = new MODEL("FILTRO", nullptr);
  Parametro(neto, "T", 0.2);
  sub->addblc(neto, 0);
  m->addblc(sub, 0);
  auto *outro = new MODEL("PSS", nullptr);
  Parametro(outro, "Kw", 4.0);
  m->addblc(outro, 0);

  // The destination mixes matches and near misses: "nq" against the source's "np", and "REG"
  // against "PSS" around the same "Kw".
  std::unique_ptr<MODEL> d(new MODEL("CARGA#outro", nullptr));
  Parametro(d.get(), "P", 0.0);
  Parametro(d.get(), "nq", 2.0);
  Parametro(d.get(), "oculto", 0.0);
  auto *dsub = new MODEL("AVR", nullptr);
  Parametro(dsub, "Ka", 1.0);
  // The top-level groups also have a "P", worth 0.5 in the source. This one must stay at 9 because
  // the source's AVR has none.
  Parametro(dsub, "P", 9.0);
  auto *dneto = new MODEL("FILTRO", nullptr);
  Parametro(dneto, "T", 0.0);
  dsub->addblc(dneto, 0);
  d->addblc(dsub, 0);
  auto *dkw = new MODEL("REG", nullptr);
  Parametro(dkw, "Kw", 1.0);
  d->addblc(dkw, 0);

  EXPECT_FALSE(CopiaParametrosModelo(nullptr, d.get()));
  EXPECT_FALSE(CopiaParametrosModelo(m.get(), nullptr));
  ASSERT_TRUE(CopiaParametrosModelo(m.get(), d.get()));
  EXPECT_EQ(d->valor("P"), 0.5);
  EXPECT_EQ(d->valor("nq"), 2.0);
  EXPECT_EQ(d->valor("oculto"), 0.0);  // not printed in the source
  EXPECT_EQ(dsub->valor("Ka"), 50.0);
  EXPECT_EQ(dsub->parm("P")->valor(), 9.0);
  EXPECT_EQ(dneto->valor("T"), 0.0);   // two levels down
  EXPECT_EQ(dkw->valor("Kw"), 1.0);    // sub-groups of other names
  // The count is still 3, so the source's "np" was not created in the destination.
  EXPECT_EQ(d->maxparm(), 3);
}

TEST_F(GradeParametros, DialogoRecusaValorQueNaoEhNumero)
{
  Parametro(m.get(), "P1", 0.05, "%");
  Parametro(m.get(), "Ka", 10.0);
  {
    TwMODEL dlg(nullptr, m.get());
    EXPECT_EQ(dlg.windowTitle(), "Dados do Modelo");
    EXPECT_EQ(dlg.EditPARMId->text(), "CARGA#teste");
    EXPECT_TRUE(dlg.EditPARMId->isReadOnly());
    // The callback must be set before exec(), which blocks until the dialog closes.
    NoProximoModal([](QWidget *w) {
      auto *d = static_cast<TwMODEL *>(w);
      d->GridPARM->PoeCelula(0, 2, "20");
      // A decimal comma is refused. The 20 typed in the row above is valid, so the row selected
      // after the refusal has to be row 1.
      d->GridPARM->PoeCelula(1, 2, "1,5");
      roteiro().EsperaCaixa(Resposta::Ok, "Número inválido.");
      d->BitBtnDeviceOK->click();
      EXPECT_TRUE(d->isVisible());
      EXPECT_EQ(d->GridPARM->currentRow(), 1);
      d->GridPARM->PoeCelula(1, 2, "1.5");
      d->BitBtnDeviceOK->click();
    });
    EXPECT_EQ(dlg.exec(), 1);
  }
  // The accepted 20 % is stored as 20 / 100 = 0.2.
  EXPECT_DOUBLE_EQ(m->valor("P1"), 0.2);
  EXPECT_EQ(m->valor("Ka"), 1.5);

  TwMODEL dlg(nullptr, m.get());
  NoProximoModal([](QWidget *w) {
    auto *d = static_cast<TwMODEL *>(w);
    d->GridPARM->PoeCelula(1, 2, "3");
    d->BitBtnDeviceCancelar->click();
  });
  // The result is 2 on Cancel, against 1 on OK above, and the 3 typed in the grid is dropped.
  EXPECT_EQ(dlg.exec(), 2);
  EXPECT_EQ(m->valor("Ka"), 1.5);
}

TEST_F(GradeParametros, Foto)
{
  // Names starting with 'P' get MW, so their 0.5 is scaled by the base to 50. The others carry a
  // blank unit.
  for (const char *n : {"P", "Q", "P1", "P2", "Q1", "Q2", "unids", "Vo"})
    Parametro(m.get(), n, 0.5, n[0] == 'P' ? "MW" : " ");
  TwMODEL dlg(nullptr, m.get());
  SalvaFoto(&dlg, "wMODEL");
}
