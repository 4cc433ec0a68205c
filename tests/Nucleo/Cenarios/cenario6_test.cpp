// Scenario 6: damaged files with IEEE 118 open. A truncated case file and a card file with a
// circuit to a bus it lacks each give their message and leave the open case as it was; a library
// missing at the next start is named, chosen again in the library dialog, and the case reopens
// whole from the recent files.
#include "Nucleo/Import/Uanarede.h"
#include "Nucleo/Uprocuralibs.h"
#include "cenarios.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>

#include <fstream>
#include <iterator>

namespace {

std::string Le(const std::string &caminho)
{
  std::ifstream f(caminho, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), {}};
}

} // namespace

TEST_F(Cenario, ArquivosDanificadosDeixamOCasoAberto)
{
  const QString caso = CasoIEEE118();
  roteiro().EsperaArquivo(caso);
  janela_->actFileOpen->trigger();
  ASSERT_EQ(janela_->ArquivoCaso, caso);
  SEE *aberto = SistemaAtual;
  auto intacto = [&](const char *passo) {
    SCOPED_TRACE(passo);
    EXPECT_EQ(SistemaAtual, aberto);
    EXPECT_NE(EventosAtuais, nullptr);
    EXPECT_EQ(janela_->ArquivoCaso, caso);
    EXPECT_EQ(janela_->PainelStatus(1)->text(), caso);
    EXPECT_TRUE(CasoGravado);
    EXPECT_TRUE(janela_->tvwSee->isEnabled());
    EXPECT_EQ(SubestacoesEBarras(), std::make_pair(109, 118));
    EXPECT_TRUE(janela_->actAppLoadFlow->isEnabled());
    EXPECT_EQ(AplicativoAtivo, "LFLOW");
  };

  // A case file cut in half.
  const std::string inteiro = Le(caso.toStdString());
  const QString truncado = Em("truncado.fdx");
  std::ofstream(truncado.toStdString(), std::ios::binary) << inteiro.substr(0, inteiro.size() / 2);
  roteiro().EsperaArquivo(truncado);
  roteiro().EsperaCaixa(Resposta::Ok, "O arquivo truncado.fdx apresenta inconsistências.");
  janela_->actFileOpen->trigger();
  intacto("caso truncado");
  EXPECT_EQ(janela_->ArquivosRecentes(), QStringList({caso}));

  // The same from the recent files: the entry goes, the case stays.
  janela_->AdicionarArquivoRecente(truncado, Chave::DlgOpen);
  roteiro().EsperaCaixa(Resposta::Ok, "truncado.fdx");
  janela_->mnuFileReopen->actions()[0]->trigger();
  intacto("recente truncado");
  EXPECT_EQ(janela_->ArquivosRecentes(), QStringList({caso}));

  // A card file with a circuit to a bus it lacks.
  std::string cartoes = Le(IEEE118.toStdString());
  const std::string primeira = "\n    1         2 1     3.03 9.999  2.54\n";
  ASSERT_NE(cartoes.find(primeira), std::string::npos);
  cartoes.insert(cartoes.find(primeira) + 1, "    1       999 1     3.03 9.999  2.54\n");
  const QString ruim = Em("linha-ruim.pwf");
  std::ofstream(ruim.toStdString(), std::ios::binary) << cartoes;
  QString erro;
  NoProximoModal([&](QWidget *w) {
    auto *j = qobject_cast<TwANAREDE *>(w);
    ASSERT_NE(j, nullptr);
    EXPECT_EQ(SistemaAtual, nullptr) << "the window reads into a case of its own";
    roteiro().EsperaArquivo(ruim);
    roteiro().EsperaCaixa(Resposta::Ok);
    j->btnLOAD->click();
    erro = roteiro().TextosCaixas().last();
    EXPECT_FALSE(j->btnOK->isEnabled());
    SalvaFoto(j, "cenario6-wANAREDE");
    j->BitBtn1->click();
  });
  janela_->actFileImportAnarede->trigger();
  EXPECT_TRUE(erro.contains("Barra De ou Para de Circuito nao existe")) << erro.toStdString();
  intacto("cartao ruim");
  SalvaFoto(janela_.get(), "cenario6-wINTERF");

  // The graphics library gone at the next start: named in the box, chosen again in the dialog.
  janela_->close();
  janela_.reset();
  const fs::path outra = pasta_ / "outra";
  fs::create_directories(outra);
  fs::rename(pasta_ / "LIBS" / "LIBGRAPHS.xml", outra / "LIBGRAPHS.xml");
  const QString graficos = QString::fromStdString((outra / "LIBGRAPHS.xml").string());
  roteiro().EsperaCaixa(Resposta::Ok, "- Arquivo de Gráficos : ");
  roteiro().EsperaArquivo(Lib("LIBMODELS.xml"));
  roteiro().EsperaArquivo(graficos);
  roteiro().EsperaArquivo(Lib("LIBCABLES.xml"));
  NoDialogo([](TwPROCURALIBS *dlg) {
    dlg->ButtonLIBMODELS->click();
    dlg->ButtonLIBGRAPHS->click();
    dlg->ButtonLIBCABLES->click();
    SalvaFoto(dlg, "cenario6-wPROCURALIBS");
    dlg->ButtonOk->click();
  });
  janela_ = std::make_unique<TwINTERF>();
  EXPECT_FALSE(FimSolicitado);
  EXPECT_EQ(Caminho("LIBGRAPHS"), graficos);
  janela_->show();
  ASSERT_EQ(janela_->ArquivosRecentes(), QStringList({caso}));
  janela_->mnuFileReopen->actions()[0]->trigger();
  ASSERT_NE(SistemaAtual, nullptr);
  EXPECT_EQ(janela_->ArquivoCaso, caso);
  EXPECT_EQ(SubestacoesEBarras(), std::make_pair(109, 118));
}
