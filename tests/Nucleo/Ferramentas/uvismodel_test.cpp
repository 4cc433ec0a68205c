// The model viewer: the main window's demonstration group read from the model library, and small
// models built by hand for the tree's and the parameter table's rules.
#include "caso.h"

#include "Nucleo/Ferramentas/Uvismodel.h"
#include "Nucleo/Plataforma/Codificacao.h"
#include "Nucleo/Plataforma/Numeros.h"
#include "Nucleo/Servicos.h"
#include "Nucleo/Uinterf.h"
#include "roteiro.h"
#include "see/models/grpio.h"

#include <QHeaderView>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

using namespace casoteste;

namespace {

using VisualizadorModelo = ComBiblioteca;

// The tree as "indent caption/kind/picture" lines.
QStringList Arvore(TwVISMODEL &v)
{
  // The iterator visits a parent before its children, so the lines follow the order on screen. The
  // indent is found by counting ancestors, two spaces for each.
  QStringList r;
  for (QTreeWidgetItemIterator it(v.TreeView); *it; ++it) {
    QString prefixo;
    for (QTreeWidgetItem *p = (*it)->parent(); p; p = p->parent())
      prefixo += "  ";
    r << prefixo + (*it)->text(0) + "/" + QString::number((*it)->data(0, TwVISMODEL::PapelTipo).toInt()) + "/" +
             QString::number((*it)->data(0, PapelImagem).toInt());
  }
  return r;
}

QStringList Cabecalhos(QTreeWidget *l)
{
  QStringList r;
  for (int c = 0; c < l->columnCount(); ++c)
    r << l->headerItem()->text(c);
  return r;
}

QStringList Linha(QTreeWidget *l, int i)
{
  QStringList r;
  for (int c = 0; c < l->columnCount(); ++c)
    r << l->topLevelItem(i)->text(c);
  return r;
}

QTreeWidgetItem *No(TwVISMODEL &v, const QString &texto, int ordem = 1)
{
  // The count drops only on a matching caption, because && skips the decrement otherwise; ordem 2
  // therefore gives the second node with that text.
  for (QTreeWidgetItemIterator it(v.TreeView); *it; ++it)
    if ((*it)->text(0) == texto && --ordem == 0)
      return *it;
  // Records the failure but still returns null, so a caller that uses the node directly needs its
  // own check first.
  ADD_FAILURE() << "sem nó " << texto.toStdString();
  return nullptr;
}

// A block of a given number of outputs.
struct Bloco : BLC {
  // Names the outputs after the block and counts from 1: "x" with 2 outputs gives x1 and x2, and 0
  // outputs gives a block without any.
  Bloco(const char *nome, int saidas) : BLC(nome, saidas, 0)
  {
    for (int i = 1; i <= saidas; ++i)
      addout((std::string(nome) + std::to_string(i)).c_str());
  }
  // The viewer only reads the structure of a model, so the calculation methods can be empty.
  void inic() override {}
  void calc(VAROUT *) override {}
  double res(VAROUT *) override { return 0.0; }
  double dp(dP *, VAROUT *) override { return 0.0; }
};

// An output block driving a device.
struct Saida : BLCOUT {
  // Points to a device owned by the test; the block never deletes it.
  DEVICE *dev = nullptr;
  Saida() : BLCOUT("OUT", 0) {}
  void inic() override {}
  // Stores the pointer and reports whether there is a device: passing null clears it and returns
  // 0.
  int setdevice(DEVICE *d) override { return (dev = d) ? 1 : 0; }
  void deldevice() override { dev = nullptr; }
  DEVICE *device() override { return dev; }
  int setmodo(int m) override { return modo_ = m; }
};

} // namespace

TEST_F(VisualizadorModelo, GrupoDoGeradorDaBiblioteca)
{
  // Owned here and declared before the viewer, so the viewer, which works on the bare pointer, is
  // destroyed first.
  std::unique_ptr<MODEL> m(ModeloDemonstracao());
  ASSERT_TRUE(m);
  TwVISMODEL v(nullptr, m.get());
  v.show();
  EXPECT_EQ(v.windowTitle(), "Visualizador de Modelos");
  const QStringList arvore = Arvore(v);
  ASSERT_FALSE(arvore.isEmpty());
  EXPECT_EQ(arvore[0], "GERADOR#GRP/0/0");
  EXPECT_EQ(arvore[1], QString::fromUtf8("  Variáveis Inicializadas/3/6"));
  // The five sub-models in the order they were added, each a group node of its own.
  QStringList grupos;
  // Keeps only direct children of the root, which have exactly two spaces of indent, and of those
  // only the nodes of kind 9, the sub-models.
  for (const QString &l : arvore)
    if (l.startsWith("  ") && !l.startsWith("   ") && l.contains("/9/"))
      grupos << l.trimmed();
  EXPECT_EQ(grupos, (QStringList{"RegTensao#IEEE ST2A/9/0", "PSS#IEEE PSS01.w/9/0", "MaqSincr3ph#ANATEM MD02/9/2",
                                 "Turbina#IEEE HidroNLin/9/0", "RegVeloc#IEEE Hidro-Geral/9/0"}))
      << "the machine holds the output block";

  // The machine's parameters as the engine holds them.
  QTreeWidgetItem *maquina = No(v, "MaqSincr3ph#ANATEM MD02");
  ASSERT_TRUE(maquina);
  QTreeWidgetItem *parametros = nullptr;
  // Looks among the machine's own children by kind, since the caption "Parâmetros" occurs under
  // other groups too.
  for (int i = 0; i < maquina->childCount(); ++i)
    if (maquina->child(i)->data(0, TwVISMODEL::PapelTipo).toInt() == TwVISMODEL::Parametros)
      parametros = maquina->child(i);
  ASSERT_TRUE(parametros);
  // Making the node current is what fills the table, so this has to come before the rows are read.
  v.TreeView->setCurrentItem(parametros);
  // The node carries its group as an untyped pointer; the cast relies on this kind of node storing
  // a GRP.
  auto *g = static_cast<GRP *>(parametros->data(0, TwVISMODEL::PapelObjeto).value<void *>());
  ASSERT_EQ(v.ListView->topLevelItemCount(), g->maxparm());
  const int colunas = v.ListView->columnCount();
  EXPECT_EQ(Cabecalhos(v.ListView).first(), "Id");
  EXPECT_EQ(Cabecalhos(v.ListView).last(), QString::fromUtf8("Visível"));
  for (int i = 0; i < g->maxparm(); ++i) {
    // The engine numbers its parameters from 1, the table its rows from 0.
    PARM *p = g->parm(i + 1);
    const QStringList l = Linha(v.ListView, i);
    EXPECT_EQ(l[0], p->name());
    EXPECT_EQ(l[1], FormatFloat("0.######", p->valor()));
    EXPECT_EQ(l[2], DoMotor(p->unid()));
    // The expression column is there only when it is needed, so the table has four or five columns
    // and the visibility is read with last().
    if (colunas == 5) {
      EXPECT_EQ(l[3], p->expr() ? QString(p->expr()) : QString());
    }
    EXPECT_EQ(l.last(), p->visivel == 1 ? "Sim" : QString::fromUtf8("Não"));
    // Picture 11 marks a parameter that is a reference, picture 10 an ordinary one.
    EXPECT_EQ(v.ListView->topLevelItem(i)->data(0, PapelImagem).toInt(), p->e(TV_REF) ? 11 : 10);
  }
  SalvaFoto(&v, "TwVISMODEL");
}

TEST_F(VisualizadorModelo, ArvoreDeUmModeloFeitoAMao)
{
  // Declared before the model, so the device still exists while the model and the output block
  // pointing to it are destroyed.
  GERADOR g1("G1", 1, 1);
  MODEL m("M", nullptr);
  m.addparm(new PARM("a", 1.5, 1), 0);
  m.addblc(new Bloco("mudo", 0), 0);
  auto *sub = new MODEL("S", nullptr);
  sub->addblc(new Bloco("x", 2), 0);
  sub->addparm(new REF("r", 2.0), 0);
  m.addblc(sub, 0);
  auto *vazio = new MODEL("V", nullptr);
  m.addblc(vazio, 0);
  auto *saida = new Saida;
  m.addblc(saida, 0);
  // Gives the window title its "[ G1 ]". It is done before the viewer is built, which takes its
  // title and tree from the model as it stands.
  saida->setdevice(&g1);

  TwVISMODEL v(nullptr, &m);
  v.show();
  EXPECT_EQ(v.windowTitle(), "Visualizador de Modelos [ G1 ]");
  EXPECT_EQ(Arvore(v), (QStringList{"M/0/2", QString::fromUtf8("  Parâmetros/6/4"), "  Blocos/8/4", "  S/9/0",
                                    QString::fromUtf8("    Parâmetros/6/4"), QString::fromUtf8("    Variáveis/5/4"),
                                    "    Blocos/8/4", "  V/9/0"}))
      << "blocks without outputs give no Variáveis; an empty group no child; the model holds the output";
  // The second "Parâmetros" in tree order belongs to S, whose only parameter is the reference r.
  v.TreeView->setCurrentItem(No(v, QString::fromUtf8("Parâmetros"), 2));
  EXPECT_EQ(Cabecalhos(v.ListView), (QStringList{"Id", "Valor", "Unidade", QString::fromUtf8("Visível")}));
  // A parameter without a unit shows a single space, not an empty text.
  EXPECT_EQ(Linha(v.ListView, 0), (QStringList{"r", "2", " ", QString::fromUtf8("Não")}));
  EXPECT_EQ(v.ListView->topLevelItem(0)->data(0, PapelImagem).toInt(), 11);
  EXPECT_EQ(v.ListView->columnWidth(1), 80);

  // The table was filled just before, so the first of these nodes also shows that old rows and
  // columns are removed.
  for (const char *no : {"Blocos", "S", "M"}) {
    v.TreeView->setCurrentItem(No(v, QString::fromUtf8(no)));
    EXPECT_EQ(v.ListView->columnCount(), 0) << no;
    EXPECT_EQ(v.ListView->topLevelItemCount(), 0) << no;
  }
}

TEST_F(VisualizadorModelo, ValoresEExpressoes)
{
  MODEL m("M", nullptr);
  // The values try the number format: 2.0 loses its decimals, 0.1234567 is rounded to six places,
  // and -1e-7 has to come out as "0" without a minus sign.
  for (auto [nome, valor] : {std::pair{"a", 1.5}, {"b", 2.0}, {"c", 0.1234567}, {"d", -1e-7}})
    m.addparm(new PARM(nome, valor, 0), 0);
  m.parm("b")->setunid("MW");
  auto *b = new Bloco("w", 1);
  // This gives the model its one variable, confirmed by nvars below, and with it the "Variáveis
  // Inicializadas" node that the model built in the previous test lacks.
  b->setvaralg(1, 1);
  m.addblc(b, 0);
  ASSERT_EQ(m.nvars(), 1);
  TwVISMODEL v(nullptr, &m);
  v.show();
  EXPECT_EQ(Arvore(v), (QStringList{"M/0/0", QString::fromUtf8("  Variáveis Inicializadas/3/6"),
                                    QString::fromUtf8("  Parâmetros/6/4"), QString::fromUtf8("  Variáveis/5/4"),
                                    "  Blocos/8/4"}));
  v.TreeView->setCurrentItem(No(v, QString::fromUtf8("Parâmetros")));
  EXPECT_EQ(v.ListView->columnCount(), 4);
  QStringList valores;
  for (int i = 0; i < 4; ++i)
    valores << Linha(v.ListView, i)[1];
  EXPECT_EQ(valores, (QStringList{"1.5", "2", "0.123457", "0"}));
  EXPECT_EQ(Linha(v.ListView, 1)[2], "MW");

  m.parm("c")->setexpr("a*2");
  // Selecting the node that is already current would signal nothing, so the test leaves it and
  // comes back to have the table built again with the expression.
  v.TreeView->setCurrentItem(No(v, QString::fromUtf8("Variáveis Inicializadas")));
  v.TreeView->setCurrentItem(No(v, QString::fromUtf8("Parâmetros")));
  EXPECT_EQ(Cabecalhos(v.ListView), (QStringList{"Id", "Valor", "Unidade", QString::fromUtf8("Expressão"),
                                                 QString::fromUtf8("Visível")}));
  // The value follows the expression: a is 1.5, so a*2 gives 3 in place of the 0.1234567 set at
  // first.
  EXPECT_EQ(Linha(v.ListView, 2), (QStringList{"c", "3", " ", "a*2", QString::fromUtf8("Não")}));
  // One expression is enough to add the column for the whole table; parameters without one have an
  // empty cell.
  EXPECT_EQ(Linha(v.ListView, 0)[3], "");
  EXPECT_EQ(v.ListView->columnWidth(3), 240);
}

TEST_F(VisualizadorModelo, SemModeloAbreVazio)
{
  // A null model is accepted: the window opens with an empty tree and its default size.
  TwVISMODEL v(nullptr, nullptr);
  v.show();
  EXPECT_EQ(v.TreeView->topLevelItemCount(), 0);
  EXPECT_EQ(v.size(), QSize(640, 480));
}
