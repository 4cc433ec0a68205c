// The ANAREDE and ANAFAS import windows: a new case from a card file, the coloured log, the
// options that reach the importers, failed imports and "Cancelar" leaving no case, and the main
// window's import actions around them.
#include "Nucleo/Globais.h"
#include "Nucleo/Import/Anafas/uANAFAS.h"
#include "Nucleo/Import/LogImportacao.h"
#include "Nucleo/Import/Uanarede.h"
#include "Nucleo/janela_fix.h"
#include "apps/events.h"
#include "io/import/anafas.h"
#include "io/import/anarede.h"
#include "io/ioxml/iomodel.h"
#include "roteiro.h"
#include "see/data/data.h"
#include "see/models/models.h"
#include "see/nvdevc.h"
#include "see/nvsee.h"
#include "utils/global.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolButton>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <gtest/gtest.h>

namespace {

const QString ANAFAS_REDE = QString(VZ_SOURCE_DIR) + "/tests/io/import/dados/anafas_rede.ana";
const QString NOVE_BARRAS = QString(VZ_DATA_DIR) + "/pwf/9barras1.pwf";

QString Arquivo(const char *nome, const std::string &conteudo)
{
  const std::string caminho = std::string(std::getenv("TEST_TMPDIR")) + nome;
  std::ofstream(caminho, std::ios::binary) << conteudo;
  return QString::fromStdString(caminho);
}

// Every device of the network, depth first through areas and substations.
template <class F>
void ParaCadaDispositivo(AREA *a, F f)
{
  for (int i = 1; i <= a->maxsubest(); ++i)
    for (int k = 1; k <= a->subest(i)->maxdevice(); ++k)
      f(a->subest(i)->device(k));
  for (int i = 1; i <= a->maxarea(); ++i)
    ParaCadaDispositivo(a->area(i), f);
}

class Transmissao : public testing::Test
{
protected:
  static void SetUpTestSuite()
  {
    ASSERT_EQ(openlibmodels((std::string(VZ_SOURCE_DIR) + "/LIBS/LIBMODELS.xml").c_str()), 0);
  }
  static void TearDownTestSuite() { closelibmodels(); }
  void SetUp() override { ASSERT_EQ(SistemaAtual, nullptr); }
  void TearDown() override
  {
    delete EventosAtuais;
    EventosAtuais = nullptr;
    delete SistemaAtual;
    SistemaAtual = nullptr;
  }

  // Chooses the file and runs the import.
  static void Importa(TwIMPORTADOR &w, const QString &arquivo)
  {
    roteiro().EsperaArquivo(arquivo);
    w.btnLOAD->click();
  }
  // The line of the log with the text, or -1.
  static int Linha(const TwIMPORTADOR &w, const QString &texto)
  {
    return static_cast<int>(w.Log->Linhas().indexOf(texto));
  }
  static void SemCaso(const TwIMPORTADOR &w)
  {
    EXPECT_EQ(SistemaAtual, nullptr);
    EXPECT_EQ(EventosAtuais, nullptr);
    EXPECT_FALSE(w.btnOK->isEnabled());
    EXPECT_FALSE(w.btnLOAD->isEnabled());
  }
};

TEST_F(Transmissao, AnaredeImportaNoveBarras)
{
  if (!QFile::exists(NOVE_BARRAS))
    GTEST_SKIP() << NOVE_BARRAS.toStdString();
  TwANAREDE w;
  EXPECT_EQ(wANAREDE, &w);
  EXPECT_EQ(w.windowTitle(), "Importador ANAREDE");
  EXPECT_EQ(w.edtGrpEst->text(), "LFLOW");
  EXPECT_EQ(w.edtGrpDin->text(), "DYNAMIC");
  EXPECT_FALSE(w.edtGrpEst->isEnabled());
  EXPECT_FALSE(w.btnOK->isEnabled());
  ASSERT_EQ(w.cmbGenModel->count(), 8);
  EXPECT_EQ(w.cmbGenModel->itemText(3), "Arrillaga Tipo III (Transitório)");
  EXPECT_EQ(w.cmbGenModel->currentIndex(), 0);
  EXPECT_EQ(w.cmbModel3ph->currentText(), "Sequência Positiva");
  roteiro().EsperaAjuda(59);
  w.btnAjuda->click();

  // The three-phase representation warns, with an OK button only.
  roteiro().EsperaCaixa(Resposta::Ok, "O arquivo ANAREDE não possui dados trifásicos do sistema\nelétrico");
  w.cmbModel3ph->setCurrentIndex(1);
  const auto &caixa = roteiro().Pedidos().back().caixa;
  EXPECT_EQ(caixa.tipo, TipoCaixa::Atencao);
  EXPECT_EQ(caixa.botoes, BotoesCaixa::Ok);
  EXPECT_TRUE(caixa.texto.endsWith("no caso de análise desbalanceada.\n"));
  w.cmbModel3ph->setCurrentIndex(0);
  roteiro().EsperaCaixa(Resposta::Ok, "O arquivo ANAREDE não possui");
  w.cmbModel3ph->setCurrentIndex(1);
  w.cmbGenModel->setCurrentIndex(3);

  // A cancelled file choice changes nothing.
  roteiro().EsperaArquivoCancelado();
  w.btnLOAD->click();
  EXPECT_EQ(SistemaAtual, nullptr);
  EXPECT_TRUE(w.btnLOAD->isEnabled());

  temposimulacao = 5.0;
  Importa(w, NOVE_BARRAS);
  EXPECT_EQ(roteiro().Pedidos().back().arquivo.filtro,
            "Casos PWF, CAR ou DAT (*.pwf;*.car;*.dat)|*.pwf;*.car;*.dat|Todos os arquivos (*.*)|*.*");
  ASSERT_NE(SistemaAtual, nullptr);
  EXPECT_STREQ(SistemaAtual->area()->name(), "Area Base");
  EXPECT_NE(EventosAtuais, nullptr);
  EXPECT_EQ(temposimulacao, 0.0);
  EXPECT_TRUE(w.btnOK->isEnabled());
  EXPECT_FALSE(w.btnLOAD->isEnabled());
  EXPECT_FALSE(w.cmbModel3ph->isEnabled());

  // Blocks with their record counts, in the window-text colour; ignored ones in red.
  const QColor texto = w.Log->palette().color(QPalette::WindowText);
  const int dbar = Linha(w, "DBAR: Dados de Barra CA (9 registros)");
  ASSERT_GE(dbar, 0) << w.Log->Linhas().join('\n').toStdString();
  EXPECT_EQ(w.Log->CorDaLinha(dbar), texto);
  const int dger = Linha(w, "DGER: Dados de Barra de Geracao (2 registros)");
  ASSERT_GE(dger, 0) << w.Log->Linhas().join('\n').toStdString();
  EXPECT_EQ(w.Log->CorDaLinha(dger), QColor(Qt::red));
  EXPECT_GE(Linha(w, "=== Importacao ANAREDE: CINCO DIGITOS ==="), 0);

  // The phase model and the generator model reached the conversion.
  int geradores = 0;
  ParaCadaDispositivo(SistemaAtual->area(), [&](DEVICE *d) {
    if (std::string(d->type()) != "GERADOR")
      return;
    ++geradores;
    EXPECT_EQ(d->model3ph(), 3) << d->name();
    std::unique_ptr<MODEL> g(d->data()->model("DYNAMIC"));
    ASSERT_TRUE(g) << d->name();
    EXPECT_STREQ(g->name(), "GERADOR#GRP");
    ASSERT_GE(g->maxgrp(), 1);
    EXPECT_STREQ(g->grp(1)->name(), "MaqSincr3ph#Mdl:III");
  });
  EXPECT_EQ(geradores, 2);

  SalvaFoto(&w, "wANAREDE");

  // "Cancelar" after the import leaves no case.
  w.BitBtn1->click();
  EXPECT_EQ(w.result(), Resultado::Cancela);
  EXPECT_EQ(SistemaAtual, nullptr);
  EXPECT_EQ(EventosAtuais, nullptr);
  EXPECT_EQ(wANAREDE, nullptr);
}

// A circuit to a bus the file lacks, and a file without the end of its bus block: the error box
// under the window's heading, no case, and the window left with "Cancelar" and help only.
TEST_F(Transmissao, AnaredeComErroNaoDeixaCaso)
{
  const std::string barras = "TITU\nCaso de teste\nDBAR\n"
                             "    1  2 A BAR-1 GER1  A1000  0.230.2 35.4 -350  350                       11000\n"
                             "    3    E BAR-3       A 989-7.1                                           11000\n";
  struct Caso {
    const char *nome;
    std::string conteudo;
    const char *motivo;
  };
  for (const Caso &c : {Caso{"circuito.pwf",
                             barras + "99999\nDLIN\n"
                                      "    1         3 1           5.34         1.                      300 300\n"
                                      "    1         4 1           5.34         1.                      300 300\n"
                                      "99999\nFIM\n",
                             "Barra De ou Para de Circuito nao existe"},
                        Caso{"semfim.pwf", barras, "Fim do bloco de barras (9999 ou 99999) não encontrado"}}) {
    SCOPED_TRACE(c.nome);
    TwANAREDE w;
    roteiro().EsperaArquivo(Arquivo(c.nome, c.conteudo));
    roteiro().EsperaCaixa(Resposta::Ok, QString("Erro na importação do arquivo ANAREDE.\n"));
    w.btnLOAD->click();
    ASSERT_FALSE(roteiro().TextosCaixas().isEmpty());
    EXPECT_TRUE(roteiro().TextosCaixas().back().contains(c.motivo)) << roteiro().TextosCaixas().back().toStdString();
    SemCaso(w);
    EXPECT_TRUE(w.BitBtn1->isEnabled());
    EXPECT_TRUE(w.btnAjuda->isEnabled());
    EXPECT_TRUE(w.Importador->dbar.n == 0 && w.Importador->dlin.n == 0) << "records freed";
    roteiro().Encerra();
  }
}

// The engine tests' complete card file: data warnings, and a shunt branch converted into a
// transformer's grounding.
TEST_F(Transmissao, AnafasImportaComAvisosSoQuandoMarcado)
{
  const QString arquivo = QString(VZ_SOURCE_DIR) + "/tests/io/import/dados/anafas_completo.ana";
  for (bool avisos : {true, false}) {
    SCOPED_TRACE(avisos);
    TwANAFAS w;
    EXPECT_EQ(wANAFAS, &w);
    EXPECT_EQ(w.windowTitle(), "Importador ANAFAS");
    EXPECT_TRUE(w.chbWarnings->isChecked());
    EXPECT_EQ(w.edtGrpEst->text(), "LFLOW");
    w.chbWarnings->setChecked(avisos);
    EXPECT_EQ(w.Importador->avisos, avisos);

    Importa(w, arquivo);
    EXPECT_EQ(roteiro().Pedidos().back().arquivo.filtro,
              "Casos ANA ou DAT (*.ana;*.dat)|*.ana;*.dat|Todos os arquivos (*.*)|*.*");
    ASSERT_NE(SistemaAtual, nullptr);
    EXPECT_TRUE(w.btnOK->isEnabled());
    const QStringList linhas = w.Log->Linhas();
    const int aviso = static_cast<int>(linhas.indexOf(QRegularExpression(".*Circuito em Barra desligada.*")));
    EXPECT_EQ(aviso >= 0, avisos) << linhas.join('\n').toStdString();
    if (aviso >= 0) {
      EXPECT_EQ(w.Log->CorDaLinha(aviso), QColor(Qt::red));
    }
    EXPECT_EQ(w.Log->CorDaLinha(static_cast<int>(linhas.indexOf("DMOV: Dados de Protecoes MOV (1 registros)"))),
              QColor(Qt::red));
    const int convertido = static_cast<int>(linhas.indexOf(QRegularExpression(".*trafo convertido")));
    ASSERT_GE(convertido, 0) << linhas.join('\n').toStdString();
    EXPECT_EQ(w.Log->CorDaLinha(convertido), QColor(0, 128, 0));
    EXPECT_GE(linhas.indexOf("=== Importacao ANAFAS concluida ==="), 0);
    if (!avisos)
      SalvaFoto(&w, "wANAFAS");

    w.btnOK->click();
    EXPECT_EQ(w.result(), Resultado::Ok);
    EXPECT_NE(SistemaAtual, nullptr) << "the main window takes the case over";
    EXPECT_EQ(wANAFAS, nullptr);
    TearDown();
  }
}

TEST_F(Transmissao, AnafasComCasoAbertoIgnoraOBotao)
{
  TwANAFAS w;
  SEE aberto("Aberto");
  SistemaAtual = &aberto;
  w.btnLOAD->click(); // no file dialog: the script fails on any
  EXPECT_TRUE(roteiro().Pedidos().empty());
  EXPECT_EQ(SistemaAtual, &aberto);
  EXPECT_TRUE(w.btnLOAD->isEnabled());
  SistemaAtual = nullptr;

  // A file that does not open.
  roteiro().EsperaArquivo("/nao/existe.ana");
  roteiro().EsperaCaixa(Resposta::Ok, "Erro na importação do arquivo ANAFAS.\nArquivo para Importacao de Dados ANAFAS nao pode ser aberto");
  w.btnLOAD->click();
  SemCaso(w);
}

// The main window's actions: ANAFAS (the engine tests' network file) builds and shows the imported case; ADEPT on it, closed with
// OK, activates the static models and leaves the case unsaved.
class Acoes : public JanelaPrincipal
{
};

TEST_F(Acoes, ImportaAnafasEAbreAdept)
{
  janela_ = std::make_unique<TwINTERF>();
  janela_->show();
  ASSERT_TRUE(janela_->actFileImportAnafas->isVisible());
  NoProximoModal([](QWidget *w) {
    auto *anafas = qobject_cast<TwANAFAS *>(w);
    ASSERT_NE(anafas, nullptr);
    roteiro().EsperaArquivo(ANAFAS_REDE);
    anafas->btnLOAD->click();
    anafas->btnOK->click();
  });
  janela_->actFileImportAnafas->trigger();
  ASSERT_NE(SistemaAtual, nullptr);
  EXPECT_EQ(janela_->PainelStatus(1)->text(), "Importado ANAFAS.fdx");
  EXPECT_FALSE(CasoGravado);
  EXPECT_EQ(AplicativoAtivo, "LFLOW");

  CasoGravado = true;
  AplicativoAtivo.clear();
  ASSERT_TRUE(janela_->actFileImportAdept->isEnabled());
  NoProximoModal([](QWidget *w) {
    ASSERT_EQ(w->objectName(), "wADEPT");
    w->findChild<QPushButton *>("btnOK")->click();
  });
  janela_->actFileImportAdept->trigger();
  EXPECT_FALSE(CasoGravado);
  EXPECT_EQ(AplicativoAtivo, "LFLOW");
}

} // namespace
