// The VORN import window over a small case: the station list and its drawing, the feeder tree with
// its network and loop marks, a drop that converts, the log's export, stations without a source.
#include "Nucleo/Globais.h"
#include "Nucleo/Import/alimentadores_fix.h"
#include "Nucleo/Import/LogImportacao.h"
#include "Nucleo/Import/Vorn/Uvorn.h"
#include "Nucleo/Import/Vorn/iovorn.h"
#include "Nucleo/Servicos.h"
#include "Nucleo/Uinterf.h"
#include "Nucleo/rede.h"
#include "io/ioxml/iocondt.h"
#include "roteiro.h"
#include "see/nvdevcs.h"
#include "see/nvsee.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QFont>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTreeWidget>

#include <cstdlib>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

using namespace alimentadores;

namespace {

std::string Estacao(const char *nome) { return std::string("CRIAR ESTA\xC7\xC3O ") + nome + "\nTIP SE\n"; }

std::string No(const char *nome, const char *estacao, const std::string &campos = "")
{
  return std::string("CRIAR N\xD3 ") + nome + "\nPOS " + estacao + "\n" + campos;
}

std::string Segmento(const char *nome, const char *a, const char *b, const std::string &campos = "")
{
  return std::string("CRIAR SEGMENTO ") + nome + "\nN-1 " + a + "\nN-2 " + b + "\n" + campos +
         "CRIAR TRONCO\nCOM 100\nRES 0.4\nREA 0.3\nINT 200\n";
}

// SE1: source F, feeder head A1 "AL-01", the ring N2-N3-N4-N2, a segment from N4 into SE2's X1,
// and N5 behind an open switch. SE2: no source. SE3: two sources, G2 the later.
const std::string ARQUIVO =
    Estacao("SE1") + Estacao("SE2") + Estacao("SE3") + No("F", "SE1", "TIP FONTE\nTEN 13.8\n") +
    No("A1", "SE1", "TIP ALIMENT\nETI AL-01\nTEN 13.8\n") + No("N2", "SE1") + No("N3", "SE1") + No("N4", "SE1") +
    No("N5", "SE1") + No("X1", "SE2") + No("G1", "SE3", "TIP FONTE\n") + No("G2", "SE3", "TIP FONTE\n") +
    Segmento("S0", "F", "A1") + Segmento("S1", "A1", "N2") + Segmento("S2", "N2", "N3") + Segmento("S3", "N3", "N4") +
    Segmento("S4", "N4", "N2") + Segmento("S5", "N4", "X1") + Segmento("S6", "N3", "N5", "DC1 FACA\nET1 ABERTA\n") +
    "CRIAR CARGA\nTIP CONSUMIDOR\nPOT 75\nNOE N2\n";

QString Arquivo(const char *nome, const std::string &conteudo)
{
  const std::string caminho = std::string(std::getenv("TEST_TMPDIR")) + nome;
  std::ofstream(caminho, std::ios::binary) << conteudo;
  return QString::fromStdString(caminho);
}

class JanelaVorn : public alimentadores::Janela
{
protected:
  void SetUp() override
  {
    Janela::SetUp();
    closelibcables();
    BufferVorn.limpa();
  }
  void TearDown() override
  {
    BufferVorn.limpa();
    Janela::TearDown();
  }
  static void Carrega(TwVORN &w, const QString &arquivo)
  {
    roteiro().EsperaArquivo(arquivo, 2);
    w.btnLOAD->click();
  }
};

} // namespace

TEST_F(JanelaVorn, EstacoesArvoreConversaoEExportacao)
{
  RedeAtual rede;
  SUBEST *se = rede.subest(rede.raiz(), 1, "SE-A");
  rede.barra(se, 1);
  rede.see->montatopologia(1);

  TwVORN w;
  EXPECT_EQ(wVORN, &w);
  EXPECT_EQ(w.windowTitle(), "Importar Arquivo VORN (Kavel)");
  EXPECT_TRUE(w.chkAL->isChecked());
  EXPECT_FALSE(w.chkAL->isEnabled());
  EXPECT_FALSE(w.chkCalculo->isChecked());
  EXPECT_EQ(BufferVorn.aplicativoestatico, "LFLOW");
  roteiro().EsperaAjuda(60);
  w.btnAjuda->click();
  w.show();
  Carrega(w, Arquivo("janela.asc", ARQUIVO));
  EXPECT_EQ(roteiro().Pedidos().back().arquivo.filtro, "Todos os Aquivos (*.*)|*.*|Arquivos VORN (*.asc) |*.asc");
  EXPECT_EQ(w.pnlIO->text(), "ALIMENTADORES VORN: janela.asc");
  EXPECT_TRUE(w.Log->Linhas().contains(QString(" . LAÇO FECHADO DETECTADO NA SUBESTAÇÃO SE1"))) << w.Log->Linhas().join('\n').toStdString();

  // Counts: sources, transformers, feeder heads, own points / all (points the source's walk
  // missed). Without a source grey and struck out, never current; with two, red.
  QAbstractItemModel *m = w.ListView->model();
  ASSERT_EQ(m->rowCount(), 3);
  EXPECT_EQ(Linha(m, 0), QStringList({"", "SE1", "SE", "1", "0", "1", "6/7(1)"}));
  EXPECT_EQ(Linha(m, 1), QStringList({"", "SE2", "SE", "0", "0", "0", "1/1"}));
  EXPECT_EQ(Linha(m, 2), QStringList({"", "SE3", "SE", "2", "0", "0", "2/2(1)"}));
  EXPECT_FALSE(m->index(0, 1).data(Qt::ForegroundRole).isValid());
  EXPECT_EQ(m->index(1, 1).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::gray));
  EXPECT_TRUE(m->index(1, 1).data(Qt::FontRole).value<QFont>().strikeOut());
  EXPECT_FALSE(m->flags(m->index(1, 1)) & Qt::ItemIsSelectable);
  EXPECT_EQ(m->index(2, 1).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
  EXPECT_EQ(m->headerData(3, Qt::Horizontal, PapelImagemCabecalho).toInt(), 9);
  EXPECT_EQ(w.ListView->columnWidth(6), 58);

  // The feeder tree: the head by its label, the ring closed by loop marks, the other station's
  // point as the network mark, nothing behind the open switch.
  EXPECT_EQ(w.ListView->currentIndex().row(), 0);
  EXPECT_EQ(Arvore(w.TreeViewIO), QStringList({"F", " AL-01", "  N2", "   N3", "    N4", "     <<< LOOP >>>",
                                               "     <<< REDE DE DISTRIBUIÇÃO >>>", "   <<< LOOP >>>"}));
  struct Imagem {
    const char *texto;
    int imagem;
  };
  for (const Imagem &i : {Imagem{"F", 9}, {"AL-01", 16}, {"N2", 10}, {"<<< REDE DE DISTRIBUIÇÃO >>>", 65}, {"<<< LOOP >>>", -1}})
    EXPECT_EQ(TwALIMENTADORES::Imagem(Item(w.TreeViewIO, i.texto)), i.imagem) << i.texto;
  w.ListView->setCurrentIndex(m->index(2, 1));
  EXPECT_EQ(Arvore(w.TreeViewIO), QStringList({"G2"}));
  w.ListView->setCurrentIndex(m->index(0, 1));
  SalvaFoto(&w, "wVORN");

  // The head dropped on the bus bar: the breaker named by its label, with the feeder mark.
  w.TreeViewIO->setCurrentItem(Item(w.TreeViewIO, "AL-01"));
  w.TreeViewSUBSDragDrop(w.TreeViewIO, Item(w.TreeViewSUBS, "B1"));
  ASSERT_TRUE(se->buscadevice("DJ-VORN (AL-01)")) << w.Log->Linhas().join('\n').toStdString();
  EXPECT_FALSE(CasoGravado);
  EXPECT_EQ(se->topologia(), 1u);
  QTreeWidgetItem *chave = Item(w.TreeViewSUBS, "DJ-VORN (AL-01)");
  ASSERT_TRUE(chave && chave->childCount() == 1);
  QTreeWidgetItem *marca = chave->child(0);
  EXPECT_EQ(marca->text(0), "<<< ALIMENTADOR DE DISTRIBUIÇÃO >>>");
  w.TreeViewSUBS->setCurrentItem(marca);
  w.Expand->trigger();
  EXPECT_GT(marca->childCount(), 0);
  EXPECT_TRUE(w.Log->Linhas().contains(QString("IMPORTAÇÃO DO ALIMENTADOR FINALIZADA")));

  // The export: three banner lines, an empty one, then the log, 8-bit with CR LF.
  const QString destino = Arquivo("log.txt", "");
  roteiro().EsperaArquivo(destino);
  w.mnuExp->trigger();
  EXPECT_TRUE(roteiro().Pedidos().back().arquivo.salvar);
  EXPECT_TRUE(roteiro().Pedidos().back().arquivo.filtro.isEmpty());
  QFile f(destino);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray bytes = f.readAll();
  const QByteArray inicio = "-------------------------------------------------\r\n"
                            "-          Log de Importa\xE7\xE3o do VORN            -\r\n"
                            "-------------------------------------------------\r\n\r\n";
  EXPECT_TRUE(bytes.startsWith(inicio + w.Log->Linhas()[0].toLatin1() + "\r\n"));
  EXPECT_TRUE(bytes.endsWith(w.Log->Linhas().last().toLatin1() + "\r\n"));
  EXPECT_EQ(bytes.count('\n'), 4 + w.Log->Linhas().size());
  roteiro().EsperaCaixa(Resposta::Ok, "Não foi possível gravar o arquivo /nao/existe/log.txt");
  EXPECT_FALSE(w.ExportaLog("/nao/existe/log.txt"));

  w.btnOK->click();
  EXPECT_EQ(w.result(), Resultado::Ok);
  EXPECT_EQ(wVORN, nullptr);
  EXPECT_FALSE(BufferVorn.notifica);
}

TEST_F(JanelaVorn, SemFontesEArquivoIlegivel)
{
  RedeAtual rede;
  TwVORN w;
  w.show();
  Carrega(w, Arquivo("semfonte.asc", Estacao("SE1") + Estacao("SE2") + No("N1", "SE1") + No("N2", "SE2")));
  QAbstractItemModel *m = w.ListView->model();
  ASSERT_EQ(m->rowCount(), 2);
  w.ListView->setCurrentIndex(m->index(1, 1));
  EXPECT_FALSE(w.ListView->currentIndex().isValid());
  EXPECT_EQ(w.TreeViewIO->topLevelItemCount(), 0);

  roteiro().EsperaArquivo("/nao/existe.asc", 2);
  roteiro().EsperaCaixa(Resposta::Ok, "Arquivo para Importacao de Dados nao pode ser aberto");
  w.btnLOAD->click();
  EXPECT_EQ(m->rowCount(), 0);
  EXPECT_EQ(w.pnlIO->text(), "ALIMENTADORES VORN");
}
