// The load-change report on the small case: rows, values before and after a change, status
// text, grouping cycle, tips and two devices of one name.
#include "caso.h"

#include "Nucleo/Ferramentas/AlteracaoCarga.h"
#include "Nucleo/Ferramentas/Urelatorio.h"
#include "Nucleo/Plataforma/Numeros.h"
#include "roteiro.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QStatusBar>
#include <QToolButton>
#include <QTreeView>

using namespace casoteste;

namespace {

using RelatorioCarga = ComBiblioteca;

// The texts of the rows shown: under each group when grouped, prefixed by the group's title.
QStringList Mostrado(TwRELATORIO &r)
{
  // The result follows the display order, so comparing it checks grouping and sorting as well as
  // the cell texts.
  QStringList saida;
  ModeloRelatorio *m = r.Modelo();
  // Joins all the columns of row i under the given parent; an invalid parent means the top level.
  auto linha = [&](const QModelIndex &pai, int i) {
    QStringList t;
    for (int c = 0; c < m->columnCount(); ++c)
      t << m->index(i, c, pai).data().toString();
    return t.join('|');
  };
  for (int i = 0; i < m->rowCount(); ++i) {
    const QModelIndex top = m->index(i, 0);
    // Without grouping the devices are the top rows themselves. With grouping the top rows are
    // titles and the devices are their children.
    if (!m->Agrupado()) {
      saida << linha({}, i);
      continue;
    }
    saida << "[" + top.data().toString() + "]";
    for (int k = 0; k < m->rowCount(top); ++k)
      saida << linha(top, k);
  }
  return saida;
}

} // namespace

TEST_F(RelatorioCarga, ValoresAntesEDepoisEStatus)
{
  CASO c;
  TwRELATORIO r;
  // The rows must be added before the change, since adding them records the "Original" values;
  // AtualizaTodos then fills in "Nova".
  r.AdicionaTodos();
  const double antes = CASO::valor(c.c1, "P");
  // The fractions are relative: 0.1 raises 50.00 to 55.00, and 0.0 leaves the reactive 20.00
  // alone. The "CARGA" filter keeps the generators out, hence 2 affected of 4.
  AlterarCargaGlobalPercentual(0.1, 0.0, "CARGA");
  r.AtualizaTodos();
  // There is no show() in this test, and isVisible() below can only hold in a window that has been
  // shown, so this call has to stay ahead of it.
  SalvaFoto(&r, "TwRELATORIO");

  // Counts devices only; the two group titles are not included.
  EXPECT_EQ(r.NumeroLinhas(), 4);
  EXPECT_EQ(Mostrado(r), (QStringList{"[Carga]",
                                      "C1|Modelo P Constante|50.00|55.00|20.00|20.00",
                                      "C2|Modelo ZIP|50.00|55.00|20.00|20.00",
                                      "[Gerador]",
                                      "G1|(V0) Contr. Tensão/Âng.|0.00|0.00|0.00|0.00",
                                      "G2|(PQ) Sem Controle|80.00|80.00|30.00|30.00"}));
  // "Original" and "Nova" are the model's values before and after, in MW.
  const ModeloRelatorio::Linha &l = r.Modelo()->Em(r.Modelo()->Indice(c.c1));
  // The model holds per-unit values, so MVAbase converts them to the MW of the table.
  EXPECT_EQ(l.textos[ModeloRelatorio::AtivaOriginal], FormatFloat("0.00", antes * MVAbase));
  EXPECT_EQ(l.textos[ModeloRelatorio::AtivaNova], FormatFloat("0.00", CASO::valor(c.c1, "P") * MVAbase));
  EXPECT_EQ(r.StatusBar->currentMessage(), "Total de 4 dispositivos listados, 2 afetados.");
  EXPECT_EQ(r.tbtnAgrupar->text(), "C&argas e Geradores");
  EXPECT_TRUE(r.lblDispositivo->isVisible());
  // The titles stand over their column pairs.
  const QHeaderView *h = r.lstRelatorio->header();
  // Pixel positions are compared with the header's sections: the first title spans columns 0 and
  // 1, and the separators enclose columns 2 and 3.
  EXPECT_EQ(r.lblDispositivo->width(), h->sectionSize(0) + h->sectionSize(1));
  EXPECT_EQ(r.separador2->x() - r.separador1->x(), h->sectionSize(2) + h->sectionSize(3));
}

TEST_F(RelatorioCarga, TextoDoStatus)
{
  struct Caso {
    int linhas;
    int afetadas;
    const char *texto;
  } casos[] = {
      {0, 0, "Nenhum dispositivo listado."},
      {1, 0, "Apenas 1 dispositivo listado, nenhum afetado."},
      {1, 1, "Apenas 1 dispositivo listado, apenas 1 afetado."},
      {3, 1, "Total de 3 dispositivos listados, apenas 1 afetado."},
      {4, 2, "Total de 4 dispositivos listados, 2 afetados."},
  };
  for (const Caso &k : casos) {
    // A fresh case for each row, because the changes below alter the models and would add up.
    CASO c;
    TwRELATORIO r;
    // The first entries are listed, so three rows means C1, C2 and G2. C2 gets only the tiny
    // change of 0.004 MW, which prints as the same 50.00.
    DEVICE *ordem[] = {c.c1, c.c2, c.g2, c.g1};
    for (int i = 0; i < k.linhas; ++i)
      r.AdicionaDispositivo(ordem[i]);
    // A change below half a hundredth of a MW is not counted.
    AlterarCargaAbsoluta(c.c2, 0.00004, 0.0);
    // Picks C1 for the first change and G2, at index 2, for the second. C2 at index 1 is skipped
    // so that it stays unaffected. Each change is 0.01 per unit, or 1 MW.
    for (int i = 0; i < k.afetadas; ++i)
      AlterarCargaAbsoluta(ordem[i == 1 ? 2 : 0], 0.01, 0.0);
    r.AtualizaTodos();
    r.show();
    EXPECT_EQ(r.StatusBar->currentMessage(), k.texto);
    EXPECT_EQ(r.ContaAfetados(), k.afetadas);
  }
}

TEST_F(RelatorioCarga, CicloDosAgrupamentos)
{
  CASO c;
  TwRELATORIO r;
  r.AdicionaTodos();
  r.AtualizaTodos();
  r.show();
  // The entries are in click order. The report opens grouped by loads and generators, so the first
  // click leads to loads alone; the sixth returns to the start and the seventh shows that the
  // cycle wraps.
  struct Passo {
    const char *item;
    QStringList grupos;
  } passos[] = {
      {"opAgruparCargas", {"[Carga]", "C1", "C2"}},
      {"opAgruparGeradores", {"[Gerador]", "G1", "G2"}},
      {"opNaoAgrupar", {"C1", "C2", "G1", "G2"}},
      {"opAgruparArea", {"[Norte]", "C1", "G1", "[Norte-2]", "C2", "G2"}},
      {"opAgruparSubest", {"[SE1]", "C1", "G1", "[SE2]", "C2", "G2"}},
      {"opAgruparCG", {"[Carga]", "C1", "C2", "[Gerador]", "G1", "G2"}},
      {"opAgruparCargas", {"[Carga]", "C1", "C2"}},
  };
  for (const Passo &p : passos) {
    r.tbtnAgrupar->click();
    // The actions are looked up by object name, so renaming one in the window breaks this test at
    // run time and not when it is compiled.
    auto *item = r.findChild<QAction *>(p.item);
    ASSERT_TRUE(item);
    EXPECT_TRUE(item->isChecked()) << p.item;
    EXPECT_EQ(r.tbtnAgrupar->text(), item->text());
    QStringList nomes;
    // Keeps the text before the first bar: the device name of a row, or the whole title of a
    // group, which has no bar.
    for (const QString &l : Mostrado(r))
      nomes << l.section('|', 0, 0);
    EXPECT_EQ(nomes, p.grupos) << p.item;
  }
  // From the menu as well.
  r.opAgruparSubest->trigger();
  // The cycle had stopped at loads alone, so this title can only come from the menu action.
  EXPECT_EQ(Mostrado(r).first(), "[SE1]");
}

TEST_F(RelatorioCarga, DicaDaLinha)
{
  CASO c;
  TwRELATORIO r;
  r.AdicionaDispositivo(c.c2);
  // The two fractions are independent: active 50 falls by half to 25, reactive 20 rises by half to
  // 30.
  AlterarCargaPercentual(c.c2, -0.5, 0.5);
  // Refreshes one row only, where the other tests go through AtualizaTodos.
  r.AtualizaDispositivo(c.c2);
  r.show();
  const QModelIndex grupo = r.Modelo()->index(0, 0);
  const QString dica = r.Modelo()->index(0, 3, grupo).data(Qt::ToolTipRole).toString();
  EXPECT_EQ(dica, QString::fromUtf8("C2 (carga)\nSistema\\Norte\\Norte-2\\SE2\n\n"
                                    "Potência Ativa\nOriginal: 50.00 MW\nNova:     25.00 MW\n\n"
                                    "Potência Reativa\nOriginal: 20.00 Mvar\nNova:     30.00 Mvar"));
}

TEST_F(RelatorioCarga, DoisDispositivosDeUmNomeEUmSemModelo)
{
  CASO c;
  // Shares its name with the C1 already in the case but sits in another substation. 0.1 per unit
  // is listed as 10.00 MW.
  DEVICE *outro = c.carga(c.se3, "C1", "CARGA#pcte", {{"P", 0.1}, {"Q", 0.05}});
  // This load is given no model, so its model text is empty and its four values are zero.
  DEVICE *semModelo = c.se3->addshunt(new CARGA("C0", 1, 1), 1);
  c.ativa();
  TwRELATORIO r;
  r.AdicionaTodos();
  r.AdicionaDispositivo(c.c1); // already listed: the row and its values stay
  // An absolute change goes in full to each load: 0.1 per unit is 10 MW, taking one C1 from 50 to
  // 60 and the other from 10 to 20. C0 stays at zero.
  AlterarCargaGlobalAbsoluta(0.1, 0.0);
  r.AtualizaTodos();
  r.show();
  EXPECT_EQ(r.NumeroLinhas(), 6);
  const QStringList mostrado = Mostrado(r);
  EXPECT_EQ(mostrado.mid(0, 4), (QStringList{"[Carga]", "C0||0.00|0.00|0.00|0.00",
                                             "C1|Modelo P Constante|50.00|60.00|20.00|20.00",
                                             "C1|Modelo P Constante|10.00|20.00|5.00|5.00"}));
  // Indice takes the device pointer, which is what tells the two rows called C1 apart.
  EXPECT_EQ(r.Modelo()->Em(r.Modelo()->Indice(outro)).textos[ModeloRelatorio::AtivaNova], "20.00");
  EXPECT_EQ(r.Modelo()->Em(r.Modelo()->Indice(semModelo)).textos[ModeloRelatorio::Modelo], "");
}
