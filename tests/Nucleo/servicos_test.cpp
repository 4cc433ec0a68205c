// The shared GUI services on networks built through the engine.
#include "Nucleo/Servicos.h"
#include "Nucleo/Plataforma/Configuracao.h"
#include "Nucleo/Umsg.h"
#include "rede.h"
#include "roteiro.h"
#include "see/data/data.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHeaderView>
#include <QTableWidget>
#include <QTreeWidget>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

// Counts the times a widget is shown.
struct ContaExibicoes : QObject
{
  int n = 0;
  // Returning false lets the event go on to the widget; true would swallow it and alter the window
  // being watched.
  bool eventFilter(QObject *, QEvent *e) override
  {
    if (e->type() == QEvent::Show)
      ++n;
    return false;
  }
};

// One generator on one bus, with the global message window replaced by one whose showings are
// counted. Tests add stored definitions to the generator and activate them by tag.
class Ativacao : public testing::Test
{
protected:
  RedeAtual rede;
  TwMSG msg;
  ContaExibicoes exibicoes;
  GERADOR *ger = nullptr;

  void SetUp() override
  {
    // The global only borrows the fixture's window, so TearDown clears it before the window is
    // destroyed.
    wMSG = &msg;
    // Installed before a test activates anything, so the count starts from zero.
    msg.installEventFilter(&exibicoes);
    SUBEST *s = rede.subest(rede.raiz(), 1, "S");
    // Bus 1 is created first because the generator is connected to that node.
    rede.barra(s, 1);
    ger = static_cast<GERADOR *>(s->addshunt(new GERADOR("G", 0, 1), 1));
  }
  void TearDown() override { wMSG = nullptr; }
};

} // namespace

TEST_F(Ativacao, ConjuntoJaAtivoNadaMostra)
{
  // A definition without a model id is enough here: activation succeeds and leaves the generator
  // without a model.
  rede.define(ger, "LFLOW");
  EXPECT_TRUE(AtivaModelos(rede.see.get(), "LFLOW"));
  EXPECT_EQ(AplicativoAtivo, "LFLOW");
  // The message window appeared once and, by the next check, is hidden again.
  EXPECT_EQ(exibicoes.n, 1);
  EXPECT_FALSE(msg.isVisible());
  // The set is already active, so the call succeeds without showing the window a second time.
  EXPECT_TRUE(AtivaModelos(rede.see.get(), "LFLOW"));
  EXPECT_EQ(exibicoes.n, 1);
  // Positions count from 1 in the order the definitions were added, and 0 means no definition with
  // that tag. DYNAMIC therefore goes from 0 to 2 once added after LFLOW. The tag is
  // case-sensitive.
  EXPECT_EQ(IndiceAtributoAplicacao(ger, "LFLOW"), 1);
  EXPECT_EQ(IndiceAtributoAplicacao(ger, "DYNAMIC"), 0);
  rede.define(ger, "DYNAMIC");
  EXPECT_EQ(IndiceAtributoAplicacao(ger, "DYNAMIC"), 2);
  EXPECT_EQ(IndiceAtributoAplicacao(ger, "dynamic"), 0);
}

TEST_F(Ativacao, FalhaMostraOMotivoEEsvaziaOConjunto)
{
  rede.define(ger, "LFLOW");
  // A set is made active first, so that the empty name checked below can only come from the
  // failure clearing it.
  ASSERT_TRUE(AtivaModelos(rede.see.get(), "LFLOW"));
  rede.define(ger, "DYNAMIC", "CARGA#GRP");  // a load's model: the generator refuses it
  // The answer is scheduled before the call that opens the box. Only the start of the text is
  // given, as the reason that follows comes from the engine.
  roteiro().EsperaCaixa(Resposta::Ok, QString::fromUtf8("Existe inconsistência no modelo dinâmico.\n\n"));
  EXPECT_FALSE(AtivaModelos(rede.see.get(), "DYNAMIC"));
  EXPECT_TRUE(AplicativoAtivo.isEmpty());
  EXPECT_FALSE(msg.isVisible());
  QString texto = roteiro().Pedidos().back().caixa.texto;
  // Longer than the fixed heading, so a reason was appended to it.
  EXPECT_GT(texto.size(), QString::fromUtf8("Existe inconsistência no modelo dinâmico.\n\n").size());
  EXPECT_EQ(roteiro().Pedidos().back().caixa.tipo, TipoCaixa::Erro);

  // Failed once, the same set is tried again; an unknown set fails without a box.
  roteiro().EsperaCaixa(Resposta::Ok, QString::fromUtf8("modelo dinâmico"));
  // The failure left no active set, so this is a full attempt with its own box, not a shortcut.
  EXPECT_FALSE(AtivaModelos(rede.see.get(), "DYNAMIC"));
  EXPECT_TRUE(AtivaModelos(rede.see.get(), "OUTRO"));  // no definition tagged so: nothing fails
  // Without a system the result is false, and no box is scheduled for it.
  EXPECT_FALSE(AtivaModelos(nullptr, "LFLOW"));
}

TEST(Servicos, FatorUnidadeENomesDeTipo)
{
  // Units are matched by exact spelling, case and blanks included: "MW" gives 100, "MW " with one
  // trailing blank a third of that, and "MW  " with two falls to 1 like an unknown unit.
  struct
  {
    const char *u;
    double f;
  } fatores[] = {{"%", 100},        {"%pu", 100},   {"MW", 100},     {"MVAR", 100},
                 {"MVAr", 100},     {"Mvar", 100},  {"MVAR ", 100.0 / 3}, {"MW ", 100.0 / 3},
                 {"MW  ", 1},       {" MW", 1},     {"MVA", 1},      {"mw", 1},
                 {"Hz", 60},        {"hz", 1},      {"", 1}};
  for (auto &c : fatores)
    EXPECT_DOUBLE_EQ(FatorUnidade(c.u), c.f) << '"' << c.u << '"';

  // Codes without a special name come back unchanged: "RL81" lacks the final u or o and stays
  // "RL81", and "gerador" stays as it is.
  struct
  {
    const char *codigo, *nome;
  } nomes[] = {{"RL81u", "Rele 81U"}, {"RL81o", "Rele 81O"}, {"RL51V", "Rele 51V"},
               {"RL99", "Rele 99"},   {"LT", "LT"},         {"TRANSFgnd", "Trafo Aterram."},
               {"DISP_SER", "Generico"}, {"SECCND", "Seccionad."}, {"VOLT", "VOLT"},
               {"RL81", "RL81"},      {"gerador", "gerador"}};
  for (auto &c : nomes)
    EXPECT_EQ(NomeTipoDispositivo(c.codigo), QString::fromUtf8(c.nome)) << c.codigo;
}

TEST(Servicos, ContaNomesIguaisPorConteiner)
{
  RedeAtual rede;
  // The lines belong to the sub-area and the shunts to substation S1. The name "X" is used in both
  // containers, which shows that each count stays within its own.
  AREA *a = rede.raiz()->addarea(new AREA(1, "A"));
  SUBEST *s1 = rede.subest(a, 1, "S1");
  SUBEST *s2 = rede.subest(a, 2, "S2");
  rede.barra(s1, 1);
  rede.barra(s2, 1);
  DEVICE *g1 = s1->addshunt(new GERADOR("X", 0, 1), 1);
  s1->addshunt(new CARGA("X", 1, 1), 1);
  LT *l1 = a->addlt(new LT("L", 1, 1), s1, 1, s2, 1);
  a->addlt(new LT("L", 2, 1), s1, 1, s2, 1);
  a->addlt(new LT("X", 3, 1), s1, 1, s2, 1);

  EXPECT_EQ(ContaNomesIguais(s1, g1, "X"), 1);   // the load; the generator itself excepted
  // With no device to except, the generator and the load both count; the line "X" belongs to the
  // area and does not.
  EXPECT_EQ(ContaNomesIguais(s1, nullptr, "X"), 2);
  EXPECT_EQ(ContaNomesIguais(a, l1, "L"), 1);    // the other line only
  // Asks whether another line is called "X", as when renaming l1: there is one. The generator and
  // load of that name are not counted.
  EXPECT_EQ(ContaNomesIguais(a, l1, "X"), 1);
  EXPECT_EQ(ContaNomesIguais(a, g1, "L"), 0);    // not a line
  EXPECT_EQ(ContaNomesIguais(rede.raiz(), l1, "L"), 0);  // the lines are the sub-area's
}

TEST(Servicos, PosicaoMaximizadaGuardaAUltimaNormal)
{
  // Settings outlive a run, so old values are removed before they can satisfy the checks.
  Configuracao().remove("wTESTE");
  QWidget w;
  w.setGeometry(40, 50, 300, 200);
  w.show();
  GravaPosicaoJanela(&w, "wTESTE");
  w.setWindowState(Qt::WindowMaximized);
  // Saving while maximized updates the status but keeps the size recorded before, so the width
  // below is still 300 and not that of the screen.
  GravaPosicaoJanela(&w, "wTESTE");
  EXPECT_EQ(Configuracao().value("wTESTE/Status").toInt(), 3);
  EXPECT_EQ(Configuracao().value("wTESTE/Width").toInt(), 300);

  QWidget outra;
  // A different rectangle, so that the restored one cannot match by chance.
  outra.setGeometry(0, 0, 100, 100);
  RestauraPosicaoJanela(&outra, "wTESTE");
  // The normal rectangle is restored along with the maximized state, which gives the window a size
  // to return to.
  EXPECT_EQ(outra.geometry(), QRect(40, 50, 300, 200));
  EXPECT_TRUE(outra.windowState() & Qt::WindowMaximized);

  // Nothing recorded: the window keeps its place and state.
  QWidget nova;
  nova.setGeometry(7, 8, 90, 80);
  RestauraPosicaoJanela(&nova, "wNENHUMA");
  EXPECT_EQ(nova.geometry(), QRect(7, 8, 90, 80));
  EXPECT_EQ(nova.windowState(), Qt::WindowNoState);
}

TEST(Servicos, PosicaoMinimizadaEsperaOLaco)
{
  // Only the status is recorded, with no rectangle beside it.
  Configuracao().setValue("wMIN/Status", 2);
  QWidget w;
  RestauraPosicaoJanela(&w, "wMIN");
  // The call itself does not minimize the window; the state arrives only when events are processed
  // after show().
  EXPECT_FALSE(w.windowState() & Qt::WindowMinimized);
  w.show();
  QCoreApplication::processEvents();
  EXPECT_TRUE(w.windowState() & Qt::WindowMinimized);
  GravaPosicaoJanela(&w, "wMIN");
  EXPECT_EQ(Configuracao().value("wMIN/Status").toInt(), 2);
}

TEST(Servicos, Pastas)
{
  fs::path raiz = fs::path(qEnvironmentVariable("TEST_TMPDIR").toStdString()) / "pastas";
  // Leftovers of an earlier run would turn the expected 1 of the first creation into 0.
  fs::remove_all(raiz);
  std::string tres = (raiz / "a" / "b" / "c").string();
  // All missing levels are created in one call. The result is 1 when something was created and 0
  // when the folder already existed.
  EXPECT_EQ(CriaDiretorio(tres), 1);
  EXPECT_TRUE(fs::is_directory(tres));
  EXPECT_EQ(CriaDiretorio(tres), 0);  // already there
  EXPECT_EQ(CriaDiretorio((raiz / "x\\y").string()), 1);  // either separator
  EXPECT_TRUE(fs::is_directory(raiz / "x"));

  // A link inside the folder goes; what it points to stays.
  fs::path fora = raiz / "fora";
  // The target lies outside "a", the folder to be emptied, and is reached only through the link
  // two levels down.
  fs::create_directories(fora);
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // folders are touched.
  std::ofstream(fora / "guardado.txt") << "x";
  std::ofstream(raiz / "a" / "f.txt") << "x";
  std::ofstream(raiz / "a" / "b" / "c" / "g.txt") << "x";
  fs::create_directory_symlink(fora, raiz / "a" / "b" / "elo");
  // Removes the contents at every depth but keeps the folder itself, unlike RemoveDiretorio below.
  EsvaziaDiretorio((raiz / "a").string());
  EXPECT_TRUE(fs::is_directory(raiz / "a"));
  EXPECT_TRUE(fs::is_empty(raiz / "a"));
  EXPECT_TRUE(fs::exists(fora / "guardado.txt"));
  EXPECT_EQ(RemoveDiretorio((raiz / "a").string()), 1);
  EXPECT_FALSE(fs::exists(raiz / "a"));
  EXPECT_EQ(RemoveDiretorio((raiz / "nenhuma").string()), 0);
  // Emptying a folder that does not exist must simply return; an exception would fail the test.
  EsvaziaDiretorio((raiz / "nenhuma").string());

  std::string longo = (raiz / std::string(300, 'p')).string();
  EXPECT_EQ(CriaDiretorio((raiz / "curta" / "d").string()), 1);
  (void)longo;
}

TEST(Arvore, RaizSemNadaEUmNo)
{
  // The fixture makes its network the current one, which is where the filling function finds it,
  // as it receives only the tree.
  RedeAtual rede;
  rede.raiz()->setname("Raiz");
  QTreeWidget t;
  PreencheArvoreSistema(&t);
  ASSERT_EQ(t.topLevelItemCount(), 1);
  EXPECT_EQ(t.topLevelItem(0)->text(0), "Raiz");
  EXPECT_EQ(t.topLevelItem(0)->childCount(), 0);
  // Each node carries its container, and ObjetoItem gives it back.
  EXPECT_EQ(ObjetoItem<CONTAINER>(t.topLevelItem(0)), rede.raiz());
}

TEST(Arvore, AreasDepoisSubestacoesOrdenadasEmCadaNivel)
{
  RedeAtual rede;
  AREA *norte = rede.raiz()->addarea(new AREA(1, "Norte"));
  AREA *sul = rede.raiz()->addarea(new AREA(2, "Sul"));
  AREA *baixo = norte->addarea(new AREA(3, "Baixo"));
  SUBEST *zeta = rede.subest(rede.raiz(), 1, "zeta");
  // The trailing blanks and tab must disappear both from the node's text and from the stored name.
  rede.subest(rede.raiz(), 2, "Alfa  \t");
  rede.subest(baixo, 3, "Serra");
  rede.subest(norte, 4, "beta");
  (void)sul;

  QTreeWidget t;
  // Two empty icons are enough: the checks below look at the picture number kept in each node, 0
  // for an area and 1 for a substation.
  t.setProperty("imagens", QVariant::fromValue(QList<QIcon>{QIcon(), QIcon()}));
  PreencheArvoreSistema(&t);
  QTreeWidgetItem *r = t.topLevelItem(0);
  QStringList nivel1;
  for (int i = 0; i < r->childCount(); ++i)
    nivel1 << r->child(i)->text(0);
  // Areas and substations are sorted together by name: the substation "Alfa" comes before the area
  // "Norte", and "zeta" after "Sul".
  EXPECT_EQ(nivel1, QStringList({"Alfa", "Norte", "Sul", "zeta"}));
  EXPECT_STREQ(rede.raiz()->subest(2)->name(), "Alfa");  // stored trimmed too
  QTreeWidgetItem *n = r->child(1);
  ASSERT_EQ(n->childCount(), 2);
  EXPECT_EQ(n->child(0)->text(0), "Baixo");
  EXPECT_EQ(n->child(1)->text(0), "beta");
  EXPECT_EQ(n->child(0)->child(0)->text(0), "Serra");
  EXPECT_EQ(n->child(0)->data(0, PapelImagem).toInt(), 0);
  EXPECT_EQ(n->child(1)->data(0, PapelImagem).toInt(), 1);

  SelecionaNoArvore(&t, zeta);
  EXPECT_EQ(t.currentItem(), r->child(3));
  // "Baixo" lies one level below "Norte"; selecting it must also leave its own node expanded.
  SelecionaNoArvore(&t, baixo);
  EXPECT_EQ(t.currentItem(), n->child(0));
  EXPECT_TRUE(n->child(0)->isExpanded());
  // The tree's own address serves as an object that no node holds. The selection stays as it was.
  SelecionaNoArvore(&t, &t);  // no node carries it
  EXPECT_EQ(t.currentItem(), n->child(0));
}

namespace {

// Keeps the order shown, so one comparison checks both the contents and the sorting.
QStringList Textos(const QComboBox &c)
{
  QStringList r;
  for (int i = 0; i < c.count(); ++i)
    r << c.itemText(i);
  return r;
}

} // namespace

TEST(Combos, EmpresasPontosEDispositivos)
{
  RedeAtual rede;
  QComboBox c;
  PreencheComboEmpresas(&c, true);
  EXPECT_EQ(Textos(c), QStringList{"Todas"});
  // The fixed first entry depends on the flag, and the earlier "Todas" is gone because the combo
  // is refilled from empty.
  PreencheComboEmpresas(&c, false);
  EXPECT_EQ(Textos(c), QStringList{"Sem Empresa"});
  EMPRESA *e = rede.see->addempresa(new EMPRESA(1, "Cia"));
  PreencheComboEmpresas(&c, false);
  EXPECT_EQ(Textos(c), QStringList({"Sem Empresa", "Cia"}));
  EXPECT_EQ(ObjetoCombo<EMPRESA>(&c, 1), e);
  // The fixed entry stands for no company and carries a null object.
  EXPECT_EQ(ObjetoCombo<EMPRESA>(&c, 0), nullptr);

  SUBEST *s = rede.subest(rede.raiz(), 1, "S");
  SUBEST *s2 = rede.subest(rede.raiz(), 2, "S2");
  // The last number is the bus model that the filtered combos go by: bus 9 has 1 and bus 10 has 3.
  // Bus 1 belongs to the other substation and must not show up.
  rede.barra(s, 9, 1);
  rede.barra(s, 10, 3);
  rede.barra(s2, 1, 1);
  s->grafo()->criano(2);  // a plain node: no bus before the topology is built
  PreencheComboPontos(&c, s->grafo(), true);
  // Numbers are sorted as text, so "10" comes before "2".
  EXPECT_EQ(Textos(c), QStringList({"10", "2", "9"}));
  PreencheComboPontosCodigo3(&c, s->grafo(), true);
  EXPECT_EQ(Textos(c), QStringList({"10"}));
  PreencheComboPontosCodigo1(&c, s->grafo(), false);  // kept, sorted in
  EXPECT_EQ(Textos(c), QStringList({"10", "9"}));

  DEVICE *g = s->addshunt(new GERADOR(" G2 ", 0, 1), 9);
  s->addshunt(new CARGA("carga", 1, 1), 9);
  s->addlogico(new DISJNT("DJ", 1, 1, 1), 9, 2);
  // A breaker without a name, which the list of logical devices below must leave out.
  s->addlogico(new DISJNT("", 2, 1, 1), 9, 2);
  rede.raiz()->addlt(new LT("LT3 ", 1, 3), s, 10, s2, 1);
  rede.raiz()->addlt(new LT("LT1", 2, 1), s, 9, s2, 1);
  // With the first and last flags false only the shunts are listed, their names trimmed and sorted
  // without regard to case: "carga" before "G2".
  PreencheComboDispositivos(&c, s, false, true, false);
  EXPECT_EQ(Textos(c), QStringList({"carga", "G2"}));
  PreencheComboDispositivos(&c, s, true, true, true);
  EXPECT_EQ(Textos(c), QStringList({"B10", "B9", "carga", "G2", "LT1", "LT3"}));
  PreencheComboLinhasTrifasicas(&c, s, true);
  // This list keeps the trailing blank that the general device list trims, and leaves out LT1,
  // created with 1 instead of 3.
  EXPECT_EQ(Textos(c), QStringList({"LT3 "}));
  PreencheComboGeradores(&c, s, true);
  EXPECT_EQ(Textos(c), QStringList({"G2"}));
  EXPECT_EQ(ObjetoCombo<DEVICE>(&c, 0), g);
  PreencheComboLogicos(&c, s->grafo(), true);
  EXPECT_EQ(Textos(c), QStringList({"DJ"}));

  PreencheComboDispositivos(&c, s, true, true, false);
  // The lines are listed even with the last flag false, so LT3 can be found. The searched text is
  // trimmed but its case counts: "lt3" finds nothing and clears the selection.
  SelecionaItemCombo(&c, "  LT3");
  EXPECT_EQ(c.currentText(), "LT3");
  SelecionaItemCombo(&c, "lt3");
  EXPECT_EQ(c.currentIndex(), -1);
}

TEST(Grade, LimpaDeixaUmaLinhaVazia)
{
  QTableWidget g(50, 3);
  g.setHorizontalHeaderLabels({"A", "B", "C"});
  for (int i = 0; i < 50; ++i)
    g.setItem(i, 1, new QTableWidgetItem("x"));
  LimpaGrade(&g);
  EXPECT_EQ(g.rowCount(), 1);
  EXPECT_EQ(g.item(0, 1), nullptr);
  EXPECT_EQ(g.horizontalHeaderItem(1)->text(), "B");
  EXPECT_TRUE(g.isEnabled());
  // Growing the grid again must show empty cells: the old items were removed, not just hidden with
  // their rows.
  g.setRowCount(10);
  for (int i = 0; i < 10; ++i)
    EXPECT_EQ(g.item(i, 1), nullptr);
}

namespace {

struct Lista
{
  QTreeWidget t;
  explicit Lista(std::initializer_list<QStringList> linhas)
  {
    // Three columns even for rows of two texts; a missing text reads as empty.
    t.setColumnCount(3);
    for (const QStringList &l : linhas)
      t.addTopLevelItem(new QTreeWidgetItem(l));
  }
  QStringList Coluna(int c) const
  {
    QStringList r;
    for (int i = 0; i < t.topLevelItemCount(); ++i)
      r << t.topLevelItem(i)->text(c);
    return r;
  }
};

} // namespace

TEST(Lista, TresCliquesDescendenteAscendenteDescendente)
{
  Lista l({{"a", "10"}, {"b", "2"}, {"c", "100"}, {"d", "2.0"}});
  // The first click sorts descending and by value: as text, "2" would come before "100". "2" and
  // "2.0" are equal and keep their original order in both directions, so the sort is stable.
  OrdenaColunaLista(&l.t, 1);
  EXPECT_EQ(l.Coluna(1), QStringList({"100", "10", "2", "2.0"}));
  // The arrow's picture is 1 for descending, 0 for ascending and -1 for a column without arrow.
  EXPECT_EQ(ImagemCabecalho(&l.t, 1), 1);
  OrdenaColunaLista(&l.t, 1);
  EXPECT_EQ(l.Coluna(1), QStringList({"2", "2.0", "10", "100"}));
  EXPECT_EQ(ImagemCabecalho(&l.t, 1), 0);
  OrdenaColunaLista(&l.t, 1);
  EXPECT_EQ(l.Coluna(1), QStringList({"100", "10", "2", "2.0"}));
  // Another column: the arrow moves there.
  OrdenaColunaLista(&l.t, 2);
  EXPECT_EQ(ImagemCabecalho(&l.t, 1), -1);
  EXPECT_EQ(ImagemCabecalho(&l.t, 2), 1);
}

TEST(Lista, ComparacaoDeTextosNumerosEEstados)
{
  // The arguments of each comparison are the two items, the order (1 is ascending) and the column.
  // In column 1 the items hold "x1", "10", "9" and "9".
  QTreeWidgetItem a({"", "x1", "B"}), b({"", "10", "a"}), c({"", "9", "1e-13"}), d({"", "9", "0"});
  EXPECT_LT(ComparaItensLista(&c, &b, 1, 1), 0);   // 9 < 10 by value
  EXPECT_LT(ComparaItensLista(&b, &a, 1, 1), 0);   // a word: by text, '1' before 'X'
  EXPECT_GT(ComparaItensLista(&b, &a, 0, 1), 0);   // any other order reverses
  // 1e-13 and 0 count as equal, so rounding residues do not decide the order.
  EXPECT_EQ(ComparaItensLista(&c, &d, 1, 2), 0);   // within the tolerance
  // Compared by character code, "B" would come before "a".
  EXPECT_LT(ComparaItensLista(&b, &a, 1, 2), 0);   // "a" and "B" fold to one case
  EXPECT_EQ(ComparaItensLista(&a, &b, 1, 5), 0);   // missing texts read empty
  // Column 0 is compared by the state picture, not by its text, which is empty in both items.
  a.setData(0, PapelImagemEstado, 10);
  b.setData(0, PapelImagemEstado, 9);
  EXPECT_LT(ComparaItensLista(&a, &b, 1, 0), 0);   // state pictures as texts: 10 before 9
}

TEST(Lista, MarcaOrdemCabecalho)
{
  QTableWidget g(1, 3);
  QHeaderView *h = g.horizontalHeader();
  // With -1 as the picture the header's own indicator is used, and false asks for descending
  // order.
  MarcaOrdemCabecalho(h, 1, false, -1);
  EXPECT_TRUE(h->isSortIndicatorShown());
  EXPECT_EQ(h->sortIndicatorSection(), 1);
  EXPECT_EQ(h->sortIndicatorOrder(), Qt::DescendingOrder);
  MarcaOrdemCabecalho(h, 1, true, 0);  // the column shows a picture: unchanged
  EXPECT_EQ(h->sortIndicatorOrder(), Qt::DescendingOrder);
  // Column 2 is not the one that carries the indicator, so this time the call hides it.
  MarcaOrdemCabecalho(h, 2, true, 0);
  EXPECT_FALSE(h->isSortIndicatorShown());
}
