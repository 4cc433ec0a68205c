// The ADEPT import window over a small case: the area and substation trees, the feeder list and
// tree of a loaded file, drops that convert (on a bus bar, on a load with the losses), the feeder mark and its expansion, and the refusals.
#include "adept_fix.h"
#include "Nucleo/Import/alimentadores_fix.h"

#include "Nucleo/Globais.h"
#include "Nucleo/Import/Adept/Uadept.h"
#include "Nucleo/Import/Adept/ioadeptconv.h"
#include "Nucleo/Import/LogImportacao.h"
#include "Nucleo/Servicos.h"
#include "Nucleo/Uinterf.h"
#include "Nucleo/rede.h"
#include "roteiro.h"
#include "see/models/models.h"
#include "see/nvdevcs.h"
#include "see/nvdistr.h"
#include "see/nvsee.h"
#include "utils/global.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QTreeWidget>
#include <QtTest/QTest>

using namespace adeptteste;
using namespace alimentadores;

namespace {

// Areas in no order; SE-A holds two bus bars (1 and 2), a generator and a load on bus bar 1,
// a breaker to bus bar 2, an open breaker to node 3 with a load and a transformer to node 4 (so
// bus bar 1's bus ends at no transformer), and the
// line of circuit 2 to SE-B. SE-C holds one bus bar with a load.
struct Caso : RedeAtual
{
  AREA *sul = raiz()->addarea(new AREA(2, "Sul"));
  AREA *norte = raiz()->addarea(new AREA(1, "Norte"));
  SUBEST *seb = subest(norte, 2, "SE-B");
  SUBEST *sea = subest(norte, 1, "SE-A");
  SUBEST *sec = subest(sul, 3, "SE-C");
  BARMTO *b1 = barra(sea, 1);

  Caso()
  {
    raiz()->setname("Sistema");
    barra(sea, 2);
    barra(seb, 1);
    barra(sec, 1);
    sea->addshunt(new GERADOR("G1", 1, 1), 1);
    carga(sea, "CR1", 1);
    sea->addlogico(new DISJNT("DJ1", 1, 1, 1), 1, 2);
    sea->addlogico(new DISJNT("DJ2", 1, 0, 1), 1, 3);
    carga(sea, "CR3", 3);
    sea->addserie(new TRANSF("T1", 1, 13.8, 0.38, 1), 3, 4);
    norte->addlt(new LT("LT-AB", 2, 1), sea, 1, seb, 1);
    carga(sec, "CR-C", 1);
    see->montatopologia(1);
  }
  static void carga(SUBEST *s, const char *nome, int no)
  {
    auto *c = static_cast<CARGA *>(s->addshunt(new CARGA(nome, 1, 1), no));
    MODEL *m = newmodel("CARGA#pcte");
    c->setmodel(m);
    m->setvalor("P", 1.0, "MW");
    m->setvalor("Q", 0.2, "MVAR");
  }
};

// Source S1 with a ring S1-N2-N3-S1, a switch to N4 and a transformer to N5 leaving it, a load
// and a capacitor at it; source S2 (off) from which no branch leaves.
const std::string ARQUIVO =
    TITULOS + PARAMETROS +
    secoes({{"S1 7.9674 0.1 0.1", "N2 7.9674 0.2 0.1", "N3 7.9674 0.3 0.1", "N4 7.9674 0.1 0.2",
             "N5 0.127 0.1 0.3", "S2 7.9674 0.5 0.5"},
            {"S1 1 0 0 0 0 7.9674", "S2 0 0 0 0 0 7.9674"},
            {"S1 N2 L 0 ABC CABO 1.0 0.3 0.4 0 0 0 0", "N2 N3 L 0 ABC CABO 1.0 0.3 0.4 0 0 0 0",
             "N3 S1 L 0 ABC CABO 1.0 0.3 0.4 0 0 0 0", "S1 N4 S 0 ABC CH", "S1 N5 T 0 ABC TR 100 0.01 0.04 0 0",
             "N4 S2 L 0 ABC CABO 1.0 0.3 0.4 0 0 0 0"},
            {},
            {"S1 1 1 10 1 10 1 10 1", "N4 1 1 10 1 10 1 10 1"},
            {},
            {"S1 F 300 1 7.9674"}});

class JanelaAdept : public alimentadores::Janela
{
protected:
  void SetUp() override
  {
    Janela::SetUp();
    DadosAdept.limpa();
  }
  void TearDown() override
  {
    DadosAdept.limpa();
    Janela::TearDown();
  }
  void Carrega(TwADEPT &w, const std::string &conteudo, const char *nome = "janela.dat")
  {
    roteiro().EsperaArquivo(QString::fromStdString(escreve(nome, conteudo)), 2);
    w.btnLOAD->click();
  }
};

} // namespace

TEST_F(JanelaAdept, ArvoresDoCaso)
{
  Caso c;
  TwADEPT w;
  w.show();
  EXPECT_EQ(w.windowTitle(), "Importar Arquivo ADEPT");
  EXPECT_EQ(Arvore(w.TreeViewSEE), QStringList({"Sistema", " Norte", "  SE-A", "  SE-B", " Sul", "  SE-C"}));
  EXPECT_EQ(TwALIMENTADORES::Imagem(w.TreeViewSEE->topLevelItem(0)), 0);
  EXPECT_EQ(TwALIMENTADORES::Imagem(Item(w.TreeViewSEE, "Norte")), 3);
  ASSERT_NE(w.TreeViewSEE->currentItem(), nullptr);
  EXPECT_EQ(w.TreeViewSEE->currentItem()->text(0), "SE-A");

  // Behind DJ1 its bus bar alone; behind DJ2 the load and the transformer; the line by its
  // substations and circuit.
  EXPECT_EQ(Arvore(w.TreeViewSUBS),
            QStringList({"SE-A", " B1", "  CR1", "  DJ1", "   B2", "  DJ2", "   CR3", "   T1", "  G1",
                         "  SE-A - SE-B (2)", " B2", "  DJ1", "   B1"}));
  struct Esperado {
    const char *texto;
    int imagem, tipo;
  };
  for (const Esperado &e : {Esperado{"SE-A", 8, TwALIMENTADORES::Container}, {"B1", 9, TwALIMENTADORES::Dispositivo},
                            {"CR1", 15, TwALIMENTADORES::Dispositivo}, {"DJ1", 24, TwALIMENTADORES::Ponto}, {"DJ2", 23, TwALIMENTADORES::Ponto},
                            {"T1", 19, TwALIMENTADORES::Dispositivo}, {"SE-A - SE-B (2)", 7, TwALIMENTADORES::Dispositivo}}) {
    QTreeWidgetItem *i = Item(w.TreeViewSUBS, e.texto);
    ASSERT_NE(i, nullptr) << e.texto;
    EXPECT_EQ(TwALIMENTADORES::Imagem(i), e.imagem) << e.texto;
    EXPECT_EQ(TwALIMENTADORES::TipoItem(i), e.tipo) << e.texto;
  }
  EXPECT_EQ(ObjetoItem<NO>(Item(w.TreeViewSUBS, "DJ1")), static_cast<NO *>(c.b1)) << "a switch carries its bus bar's node";

  roteiro().EsperaAjuda(61);
  w.btnAjuda->click();

  // The left columns of the two panels stay as wide as each other.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  auto move = [](QSplitter *s, int esquerda) {
    s->setSizes({esquerda, s->width() - s->handleWidth() - esquerda});
    emit s->splitterMoved(esquerda, 1);
  };
  move(w.Splitter1, 325);
  EXPECT_EQ(w.TreeViewSEE->width(), 325);
  EXPECT_EQ(w.ListView->width(), 325);
  move(w.Splitter3, 335);
  EXPECT_EQ(w.TreeViewSEE->width(), 335);

  w.TreeViewSEE->setCurrentItem(Item(w.TreeViewSEE, "Norte"));
  EXPECT_EQ(w.TreeViewSUBS->topLevelItemCount(), 0);
  w.TreeViewSEE->setCurrentItem(Item(w.TreeViewSEE, "SE-C"));
  EXPECT_EQ(Arvore(w.TreeViewSUBS), QStringList({"SE-C", " B1", "  CR-C"}));
}

TEST_F(JanelaAdept, ListaArrastaEConverte)
{
  Caso c;
  TwADEPT w;
  EXPECT_EQ(wADEPT, &w);
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  Carrega(w, ARQUIVO);
  const auto &pedido = roteiro().Pedidos().back().arquivo;
  EXPECT_EQ(pedido.titulo, "Carregar Arquivo de Dados");
  EXPECT_EQ(pedido.filtro, "Todos os Aquivos (*.*)|*.*|Arquivos ADEPT (*.dat) |*.dat");
  EXPECT_EQ(pedido.indiceFiltro, 2);
  EXPECT_EQ(w.pnlIO->text(), "ALIMENTADORES ADEPT: janela.dat");
  ASSERT_FALSE(w.Log->Linhas().isEmpty());
  EXPECT_EQ(w.Log->Linhas()[0], "LENDO DADOS DE ARQUIVO ADEPT ...");
  EXPECT_EQ(w.Log->Linhas()[3], " . Código de Execução END/ NODES    (6 registros)");

  // The source's counts; a source no branch leaves is red.
  QAbstractItemModel *m = w.ListView->model();
  ASSERT_EQ(m->rowCount(), 2);
  EXPECT_EQ(Linha(m, 0), QStringList({"", "S1", "ON", "4", "1", "1", "1", "1"}));
  EXPECT_EQ(Linha(m, 1), QStringList({"", "S2", "OFF", "1", "0", "0", "0", "0"}));
  EXPECT_FALSE(m->index(0, 1).data(Qt::ForegroundRole).isValid());
  EXPECT_EQ(m->index(1, 1).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
  EXPECT_TRUE(w.ListView->isColumnHidden(0));
  EXPECT_EQ(w.ListView->currentIndex().row(), 0);
  EXPECT_EQ(Arvore(w.TreeViewIO), QStringList({"S1", " <<< REDE DE DISTRIBUIÇÃO >>>", " <<< REDE DE DISTRIBUIÇÃO >>>",
                                               " <<< REDE DE DISTRIBUIÇÃO >>>", " <<< REDE DE DISTRIBUIÇÃO >>>"}));
  EXPECT_EQ(TwALIMENTADORES::Imagem(w.TreeViewIO->topLevelItem(0)), 9);
  EXPECT_EQ(TwALIMENTADORES::Imagem(w.TreeViewIO->topLevelItem(0)->child(0)), 65);
  SalvaFoto(&w, "wADEPT");

  // Only from the feeder tree, only on a bus bar or a load.
  struct Alvo {
    const char *texto;
    QObject *fonte;
    bool aceita;
  };
  for (const Alvo &a : {Alvo{"B1", w.TreeViewIO, true}, {"CR1", w.TreeViewIO, true}, {"B1", w.TreeViewSEE, false},
                        {"DJ1", w.TreeViewIO, false}, {"SE-A - SE-B (2)", w.TreeViewIO, false},
                        {"G1", w.TreeViewIO, false}, {"SE-A", w.TreeViewIO, false}, {"T1", w.TreeViewIO, false}})
    EXPECT_EQ(w.TreeViewSUBSDragOver(a.fonte, Item(w.TreeViewSUBS, a.texto)), a.aceita) << a.texto;
  EXPECT_FALSE(w.TreeViewSUBSDragOver(w.TreeViewIO, nullptr));

  // A drop from elsewhere is refused; one from the feeder tree on the bus bar converts device by
  // device, and the breaker shows the feeder mark.
  EXPECT_TRUE(w.TreeViewIO->dragEnabled());
  EXPECT_TRUE(w.TreeViewSUBS->viewport()->acceptDrops());
  w.TreeViewIO->setCurrentItem(w.TreeViewIO->topLevelItem(0)->child(1));
  EXPECT_FALSE(SoltaSemFonte(w, Item(w.TreeViewSUBS, "B1")));
  EXPECT_FALSE(c.sea->buscadevice("DJ-ADEPT (S1)"));
  w.TreeViewSUBSDragDrop(w.TreeViewIO, Item(w.TreeViewSUBS, "B1"));
  auto *dj = dynamic_cast<DISJNT *>(c.sea->buscadevice("DJ-ADEPT (S1)"));
  ASSERT_NE(dj, nullptr) << w.Log->Linhas().join('\n').toStdString();
  EXPECT_EQ(modocompacto, 0);
  EXPECT_FALSE(CasoGravado);
  EXPECT_EQ(c.sea->topologia(), 1u);
  QTreeWidgetItem *chave = Item(w.TreeViewSUBS, "DJ-ADEPT (S1)");
  ASSERT_NE(chave, nullptr);
  ASSERT_EQ(chave->childCount(), 1);
  QTreeWidgetItem *marca = chave->child(0);
  EXPECT_EQ(marca->text(0), "<<< ALIMENTADOR DE DISTRIBUIÇÃO >>>");
  EXPECT_EQ(TwALIMENTADORES::Imagem(marca), 65);

  // Its expansion comes round the ring to the mark's node (and to N3 from it); N4 is shown already,
  // as the node of its switch under its bus bar.
  EXPECT_EQ(w.TreeViewSUBS->contextMenuPolicy(), Qt::NoContextMenu);
  w.TreeViewSUBS->setCurrentItem(marca);
  EXPECT_EQ(w.TreeViewSUBS->contextMenuPolicy(), Qt::CustomContextMenu);
  w.Expand->trigger();
  EXPECT_EQ(w.TreeViewSUBS->contextMenuPolicy(), Qt::NoContextMenu);
  EXPECT_EQ(Abaixo(marca), QStringList({"Carga:S1", "Capacitor:S1", "S1-N2", " N2-N3", "  <<< LOOP >>>",
                                         "<<< LOOP >>>", "<<< LOOP >>>", "TRFS1-N5"}))
      << Abaixo(marca).join('\n').toStdString();
  EXPECT_TRUE(marca->isExpanded());

  // A drop on a load: losses that are not a number convert nothing.
  const int dispositivos = c.sea->maxdevice();
  w.EdtPerdasMW->setText("abc");
  roteiro().EsperaCaixa(Resposta::Ok, "'abc' não é um valor numérico válido");
  w.TreeViewSUBSDragDrop(w.TreeViewIO, Item(w.TreeViewSUBS, "CR1"));
  EXPECT_EQ(c.sea->maxdevice(), dispositivos);

  // Inside one feeder, at SE-C's load, with the losses given.
  w.TreeViewSEE->setCurrentItem(Item(w.TreeViewSEE, "SE-C"));
  w.EdtPerdasMW->setText(" 5 ");
  w.EdtPerdasMvar->setText("7.5");
  w.chkAL->setChecked(false);
  w.TreeViewSUBSDragDrop(w.TreeViewIO, Item(w.TreeViewSUBS, "CR-C"));
  EXPECT_EQ(modocompacto, 1);
  EXPECT_EQ(DadosAdept.fontes[1]->perdasativas, 5.0);
  EXPECT_EQ(DadosAdept.fontes[1]->perdasreativas, 7.5);
  EXPECT_EQ(c.sec->maxalimtdr(), 1);
  EXPECT_TRUE(Item(w.TreeViewSUBS, "DJ-ADEPT (S1)"));

  w.btnSair->click();
  EXPECT_EQ(w.result(), Resultado::Cancela);
  EXPECT_EQ(wADEPT, nullptr);
  EXPECT_EQ(DadosAdept.notifica, nullptr);
}

TEST_F(JanelaAdept, NovoArquivoSubstituiEArquivoIlegivel)
{
  Caso c;
  TwADEPT w;
  w.show();
  Carrega(w, ARQUIVO);
  ASSERT_EQ(w.ListView->model()->rowCount(), 2);
  Carrega(w, TITULOS + PARAMETROS + secoes({{"S9 7.9674 0.1 0.1"}, {"S9 1 0 0 0 0 7.9674"}, {}, {}, {}, {}, {}}),
          "segundo.dat");
  EXPECT_EQ(w.ListView->model()->rowCount(), 1);
  EXPECT_EQ(w.ListView->model()->index(0, 1).data().toString(), "S9");
  EXPECT_EQ(Arvore(w.TreeViewIO), QStringList({"S9"}));
  EXPECT_EQ(w.Log->Linhas()[0], "LENDO DADOS DE ARQUIVO ADEPT ...");
  EXPECT_EQ(w.pnlIO->text(), "ALIMENTADORES ADEPT: segundo.dat");

  // A file that does not open: the box, an empty list.
  roteiro().EsperaArquivo("/nao/existe.dat", 2);
  roteiro().EsperaCaixa(Resposta::Ok, "Arquivo para Importacao de Dados nao pode ser aberto");
  w.btnLOAD->click();
  EXPECT_EQ(w.ListView->model()->rowCount(), 0);
  EXPECT_EQ(w.TreeViewIO->topLevelItemCount(), 0);
  EXPECT_EQ(w.pnlIO->text(), "ALIMENTADORES ADEPT");

  // No feeder to drop.
  const int dispositivos = c.sea->maxdevice();
  w.TreeViewSUBSDragDrop(w.TreeViewIO, Item(w.TreeViewSUBS, "B1"));
  EXPECT_EQ(c.sea->maxdevice(), dispositivos);
}
