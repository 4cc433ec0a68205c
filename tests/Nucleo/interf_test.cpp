// The main window's start-up and shut-down: library loading and its failures, the library-file
// dialog, view options and placement, the log hook and the status bar. Each test builds the
// window against its own copy of LIBS/, which it may break.
#include "Nucleo/Plataforma/Caixas.h"
#include "Nucleo/Plataforma/Configuracao.h"
#include "Nucleo/Ulogo.h"
#include "Nucleo/Uinterf.h"
#include "Nucleo/Ukavelmodels.h"
#include "Nucleo/Uprocuralibs.h"
#include "io/ioxml/iomodel.h"
#include "janela_fix.h"
#include "roteiro.h"
#include "see/nvdevc.h"
#include "utils/global.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplashScreen>
#include <QStatusBar>
#include <QTimer>
#include <QRegularExpression>
#include <QToolBar>
#include <QToolButton>
#include <QtTest/QTest>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

// The three library files are in place and the settings are empty, so this start-up takes the
// default path throughout and no box or dialog is scripted for it.
TEST_F(JanelaPrincipal, ConstruidaComAsBibliotecas)
{
  janela_ = std::make_unique<TwINTERF>();
  // SetUp cleared FimSolicitado, so a true value here could only have been set while the window
  // was being built.
  EXPECT_FALSE(FimSolicitado);
  EXPECT_EQ(janela_->windowTitle(),
            "Simulador Trifásico para Redes Elétricas com Geração Distribuída");
  for (int i : {1, 3, 5})
    EXPECT_TRUE(janela_->PainelStatus(i)->text().isEmpty()) << i;
  EXPECT_EQ(janela_->PainelStatus(0)->text(), "Caso:");
  EXPECT_EQ(janela_->PainelStatus(3)->toolTip(), "Potência Base do sistema");
  EXPECT_EQ(janela_->PainelStatus(5)->toolTip(), "Frequência Base do sistema");
  for (int i : {0, 1, 2, 4})
    EXPECT_TRUE(janela_->PainelStatus(i)->toolTip().isEmpty()) << i;
  // SetUp creates wLOGO but not wKAVELMODELS, so the catalogue is expected from the window's
  // construction. The assertion stops the test before the next line would dereference a null
  // pointer.
  ASSERT_NE(wKAVELMODELS, nullptr);
  EXPECT_EQ(wKAVELMODELS->Dispositivos.size(), 11u);
  EXPECT_TRUE(libmodelsaberta());

  // SetUp emptied the settings and pointed Inicio.PastaPrograma at the test's folder, so start-up
  // itself must have stored these paths, and they must lead to the test's copies.
  EXPECT_EQ(Caminho("LIBMODELS"), Lib("LIBMODELS.xml"));
  EXPECT_EQ(Caminho("LIBGRAPHS"), Lib("LIBGRAPHS.xml"));
  EXPECT_EQ(Caminho("LIBCABLES"), Lib("LIBCABLES.xml"));
  // The comparison covers the order of loading as well as the text: models, then charts, then
  // cables. Other tests rely on it when they pick a log line by index.
  EXPECT_EQ(Log(), QStringList({"Carregada Bibiloteca de Modelos : " + Lib("LIBMODELS.xml"),
                                "Carregada Bibiloteca de Gráficos : " + Lib("LIBGRAPHS.xml"),
                                "Carregada Bibiloteca de Condutores : " + Lib("LIBCABLES.xml")}));

  // With no case, every action that needs one is off; the file commands are on.
  for (QAction *a : {janela_->actFileSave, janela_->actFileClose, janela_->actAppLoadFlow,
                     janela_->actReportPerformance, janela_->actSystemDelete,
                     janela_->actSystemSubArea, janela_->actToolQuelvar})
    EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
  for (QAction *a : {janela_->actFileNew, janela_->actFileOpen, janela_->actFileExit, janela_->actHelpAbout, janela_->mnuTrocarModelos})
    EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();
  EXPECT_FALSE(janela_->actFileImportModel->isVisible());
  // The action can be found by its object name as well as through the member. Lookups by name, as
  // in the picture test below, depend on the two agreeing.
  EXPECT_EQ(janela_->findChild<QAction *>("actAppShortCkt"), janela_->actAppShortCkt);
}

TEST_F(JanelaPrincipal, CaminhoGuardadoUsadoQuandoFaltaOPadrao)
{
  const fs::path outra = pasta_ / "outra";
  fs::create_directories(outra);
  // Moving the file, not copying it, leaves no chart library at the default place, so the stored
  // path is the one way to find it.
  fs::rename(pasta_ / "LIBS" / "LIBGRAPHS.xml", outra / "LIBGRAPHS.xml");
  const QString guardado = QString::fromStdString((outra / "LIBGRAPHS.xml").string());
  // This has to come after SetUp, which clears the settings, and before the window is built,
  // because the constructor looks the path up.
  Configuracao().setValue(ChaveEm(Chave::SecaoCaminhos, Chave::LibGraphs), guardado);
  janela_ = std::make_unique<TwINTERF>();
  EXPECT_FALSE(FimSolicitado);
  EXPECT_EQ(Caminho("LIBGRAPHS"), guardado);
  // Charts load second, hence index 1. QStringList::value gives an empty string if the log is
  // shorter, so a failed load shows as a mismatch and not as an access out of range.
  EXPECT_EQ(Log().value(1), "Carregada Bibiloteca de Gráficos : " + guardado);
}

TEST_F(JanelaPrincipal, ArquivosFaltandoEDialogoCancelado)
{
  fs::remove(pasta_ / "LIBS" / "LIBMODELS.xml");
  fs::remove(pasta_ / "LIBS" / "LIBCABLES.xml");
  // The open model library is state of the whole process, not of the fixture. Closing it here
  // makes the libmodelsaberta check at the end speak of this start-up and not of an earlier test.
  closelibmodels();
  roteiro().EsperaCaixa(Resposta::Ok);
  // OK with empty fields names the model library only, and the dialog stays.
  roteiro().EsperaCaixa(Resposta::Ok, "O Arquivo de Modelos não pode ser nulo.");
  // The call queues a timer and returns at once. It must stand before the constructor, which
  // blocks in the modal dialog until this function clicks a button.
  NoDialogo([](TwPROCURALIBS *dlg) {
    EXPECT_TRUE(dlg->EditLIBMODELS->text().isEmpty());
    EXPECT_FALSE(dlg->LabelReiniciar->isVisibleTo(dlg));
    // Refusing OK leaves the dialog open, so Cancel is still needed to let the constructor go on.
    dlg->ButtonOk->click();
    EXPECT_TRUE(dlg->isVisible());
    dlg->ButtonCancelar->click();
  });
  janela_ = std::make_unique<TwINTERF>();

  ASSERT_GE(roteiro().Pedidos().size(), 1u);
  // The text lists the two removed files with empty paths. The chart library is not named, as its
  // file is still in place.
  EXPECT_EQ(roteiro().Pedidos()[0].caixa.texto,
            "Arquivos de Biblioteca encontrados:\n- Arquivo de Modelos : \n"
            "- Arquivo de Condutores : \n");
  // Cancelling asks the program to end and loads nothing: even the chart library, whose file
  // exists, leaves no log line, and no model path is stored.
  EXPECT_TRUE(FimSolicitado);
  EXPECT_TRUE(Log().isEmpty());
  EXPECT_FALSE(libmodelsaberta());
  EXPECT_FALSE(Configuracao().contains(ChaveEm(Chave::SecaoCaminhos, Chave::LibModels)));
}

TEST_F(JanelaPrincipal, DialogoDeInicioComOk)
{
  fs::remove(pasta_ / "LIBS" / "LIBCABLES.xml");
  const fs::path escolhido = pasta_ / "cabos.xml";
  fs::copy_file(fs::path(VZ_SOURCE_DIR) / "LIBS" / "LIBCABLES.xml", escolhido);
  const QString caminho = QString::fromStdString(escolhido.string());
  // The answers are queued in the order in which they will be asked for: the box about the missing
  // file, then one path per file dialog in the order of the clicks below, which is cables, models,
  // charts.
  roteiro().EsperaCaixa(Resposta::Ok, "Condutores");
  roteiro().EsperaArquivo(caminho);
  roteiro().EsperaArquivo(Lib("LIBMODELS.xml"));
  roteiro().EsperaArquivo(Lib("LIBGRAPHS.xml"));
  NoDialogo([](TwPROCURALIBS *dlg) {
    dlg->ButtonLIBCABLES->click();
    // A double click on the path field opens the same kind of file dialog as the button beside it.
    QTest::mouseDClick(dlg->EditLIBMODELS, Qt::LeftButton);
    dlg->ButtonLIBGRAPHS->click();
    dlg->ButtonOk->click();
  });
  janela_ = std::make_unique<TwINTERF>();
  const auto &p = roteiro().Pedidos();
  // One box and three file dialogs make four requests. Index 0 is the box, so index 1 is the cable
  // dialog and index 2 the model one.
  ASSERT_EQ(p.size(), 4u);
  EXPECT_EQ(p[1].arquivo.titulo, "Abrir Biblioteca de Condutores");
  EXPECT_EQ(p[1].arquivo.filtro, "Arquivos XML|*.xml");
  EXPECT_EQ(p[2].arquivo.titulo, "Abrir Biblioteca de Modelos");
  EXPECT_FALSE(FimSolicitado);
  // The chosen path ends up both in the global variable and in the settings, and the three log
  // lines show that loading went on after the dialog.
  EXPECT_EQ(ArquivoLIBCABLES, caminho);
  EXPECT_EQ(Caminho("LIBCABLES"), caminho);
  EXPECT_EQ(Log().size(), 3);
}

TEST_F(JanelaPrincipal, FalhasDeCarga)
{
  // A model library of version 1: its box, the other two still loaded, then the end.
  {
    // The whole text is read into memory before the same file is opened for writing, which
    // truncates it. The temporary output stream closes at the end of its statement, so the changed
    // file is on disk before the window reads it.
    std::ifstream in(pasta_ / "LIBS" / "LIBMODELS.xml");
    std::string texto((std::istreambuf_iterator<char>(in)), {});
    // The length 23 is that of the whole opening tag. If the tag were not found, replace would get
    // npos and throw, so the test cannot go on with an unchanged library.
    texto.replace(texto.find("<LIBMODELS version=\"2\">"), 23, "<LIBMODELS version=\"1\">");
    std::ofstream(pasta_ / "LIBS" / "LIBMODELS.xml") << texto;
  }
  roteiro().EsperaCaixa(Resposta::Ok);
  janela_ = std::make_unique<TwINTERF>();
  ASSERT_EQ(roteiro().TextosCaixas().size(), 1);
  EXPECT_EQ(roteiro().TextosCaixas()[0],
            "Erro ao carregar a Biblioteca de Modelos : " + Lib("LIBMODELS.xml") +
                "\nVersão de arquivo incompatível com o software.");
  // One library that fails does not stop the other two from loading, yet the end of the program is
  // still requested.
  EXPECT_EQ(Log(), QStringList({"Carregada Bibiloteca de Gráficos : " + Lib("LIBGRAPHS.xml"),
                                "Carregada Bibiloteca de Condutores : " + Lib("LIBCABLES.xml")}));
  EXPECT_TRUE(FimSolicitado);

  // Results with no text of their own are reported as a position equal to the result plus one: 57
  // gives 58, and -6 gives -5. The codes -1 to -5 and -9 have fixed texts.
  struct Caso
  {
    int r;
    const char *motivo;
  } casos[] = {
      {57, "Posição do erro no arquivo:  58"},
      {-1, "Erro desconhecido!"},
      {-9, "Erro desconhecido!"},
      {-2, "Erro durante a leitura do arquivo (disco ou memória)."},
      {-3, "Erro durante a leitura do arquivo (disco ou memória)."},
      {-4, "Versão de arquivo incompatível com o software."},
      {-5, "Assinatura de arquivo incompatível com o software."},
      {-6, "Posição do erro no arquivo:  -5"},
  };
  for (const Caso &c : casos)
    EXPECT_EQ(MotivoFalhaBiblioteca(c.r), c.motivo) << c.r;
}

TEST_F(JanelaPrincipal, ArquivoTruncadoMostraAPosicao)
{
  // Opening the stream truncates the copy, and the temporary closes at the end of the statement,
  // so the constructor meets a file that breaks off inside a tag.
  std::ofstream(pasta_ / "LIBS" / "LIBCABLES.xml") << "<LIBCABLES version=\"1\"><CABLE";
  roteiro().EsperaCaixa(Resposta::Ok, "Erro ao carregar a Biblioteca de Condutores : ");
  janela_ = std::make_unique<TwINTERF>();
  // The number after the prefix is left open, so the test does not depend on where exactly the
  // parser gives up.
  EXPECT_TRUE(roteiro().TextosCaixas().value(0).contains("\nPosição do erro no arquivo:  "));
  EXPECT_EQ(Log().size(), 2);
  EXPECT_TRUE(FimSolicitado);
}

TEST_F(JanelaPrincipal, PrimeiroInicioEFim)
{
  janela_ = std::make_unique<TwINTERF>();
  janela_->show();
  // isVisible is true only when the parents are shown too, so the checks below need the window on
  // screen first.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(janela_.get()));
  EXPECT_TRUE(janela_->tbarMain->isVisible());
  EXPECT_TRUE(janela_->sbarMain->isVisible());
  // The log panel starts hidden because the settings are empty. The trigger further down turns it
  // on.
  EXPECT_FALSE(janela_->pnlLog->isVisible());
  EXPECT_FALSE(janela_->pnlSeeNet->isVisible());
  EXPECT_TRUE(janela_->windowState() & Qt::WindowMaximized);
  ASSERT_NE(wLOGO, nullptr);
  // The window borrows the panel of the logo form that SetUp created and docks it in its own
  // detail area.
  EXPECT_EQ(wLOGO->PanelMain->parentWidget(), janela_->pnlSeeDetails);

  // "Log de Mensagens" on, then the window ends: the flags and the placement are written.
  janela_->mnuLogMensagens->trigger();
  EXPECT_TRUE(janela_->pnlLog->isVisible());
  janela_->close();
  janela_.reset();
  // The panel must be back with its form by now. A Qt parent deletes its children, so a panel
  // still docked would have been destroyed together with the window.
  EXPECT_EQ(wLOGO->PanelMain->parentWidget(), wLOGO);
  QSettings &c = Configuracao();
  EXPECT_TRUE(c.value(Chave::ExibirBarraFerramentas).toBool());
  EXPECT_TRUE(c.value(Chave::ExibirBarraStatus).toBool());
  EXPECT_TRUE(c.value(Chave::ExibirLogMensagens).toBool());
  EXPECT_EQ(c.value(Chave::Status).toInt(), 3);
  EXPECT_FALSE(libmodelsaberta());

  // The next start reads them back.
  janela_ = std::make_unique<TwINTERF>();
  // Nothing clears the settings between the two windows, so the flag can be true here because the
  // first one wrote it on closing.
  EXPECT_TRUE(janela_->ExibirLog);
}

TEST_F(JanelaPrincipal, SubstituirBibliotecasGravaSemRecarregar)
{
  janela_ = std::make_unique<TwINTERF>();
  const QString novo = QString::fromStdString((pasta_ / "novo" / "modelos.xml").string());
  // The blanks around the path must be gone from both the setting and the global variable. The
  // folder "novo" is never created, so OK does not require the file to exist.
  roteiro().EsperaArquivo("  " + novo + " ");
  NoDialogo([this](TwPROCURALIBS *dlg) {
    // The label about restarting shows when libraries are replaced from the menu. In the start-up
    // dialog it stays hidden.
    EXPECT_TRUE(dlg->LabelReiniciar->isVisibleTo(dlg));
    EXPECT_EQ(dlg->EditLIBGRAPHS->text(), Lib("LIBGRAPHS.xml"));
    EXPECT_EQ(dlg->EditLIBMODELS->cursorPosition(), dlg->EditLIBMODELS->text().size() - 1);
    dlg->ButtonLIBMODELS->click();
    dlg->ButtonOk->click();
  });
  janela_->mnuTrocarModelos->trigger();
  EXPECT_EQ(Caminho("LIBMODELS"), novo);
  EXPECT_EQ(ArquivoLIBMODELS, novo);
  EXPECT_EQ(Caminho("LIBGRAPHS"), Lib("LIBGRAPHS.xml"));
  // The model library stays open and the log keeps its three start-up lines, so the new path was
  // stored without another load.
  EXPECT_TRUE(libmodelsaberta());
  EXPECT_EQ(Log().size(), 3);

  // Cancel changes nothing.
  NoDialogo([](TwPROCURALIBS *dlg) { dlg->ButtonCancelar->click(); });
  janela_->mnuTrocarModelos->trigger();
  EXPECT_EQ(Caminho("LIBMODELS"), novo);
}

TEST_F(JanelaPrincipal, GanchosDoMotorEBarraDeStatus)
{
  janela_ = std::make_unique<TwINTERF>();
  // Drops the three loading lines, so the comparison below sees nothing but the two messages from
  // the worker thread.
  janela_->redtLog->clear();
  BARRA barra(7, "BARRA-7", 1);
  // Written by the worker and read by the main thread, hence atomic.
  std::atomic<bool> fim{false};
  std::thread t([&] {
    notificamsg(0, "BARRA", &barra, "TENSAO FORA DA FAIXA");
    notificamsg(0, "EVENTS", nullptr, "MENSAGEM SEM OBJETO");
    fim = true;
  });
  // The main thread keeps turning the event loop while the worker runs, so that work handed over
  // to it can be done. A bare join would stop the loop for that time.
  while (!fim)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  t.join();
  // With an object, its name goes before the message. With a null object the message stands alone.
  // The class texts "BARRA" and "EVENTS" do not appear in either line.
  EXPECT_EQ(Log(), QStringList({"BARRA-7: TENSAO FORA DA FAIXA", "MENSAGEM SEM OBJETO"}));

  roteiro().EsperaCaixa(Resposta::Ok, "ERRO FATAL - O PROGRAMA SERÁ ABORTADO\nMATRIZ SINGULAR");
  // Checked just before the call, so the true value afterwards can be put down to notificafatal.
  EXPECT_FALSE(FimSolicitado);
  notificafatal(0, "MATRIZ SINGULAR", "extra");
  EXPECT_TRUE(FimSolicitado);

  janela_->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(janela_.get()));
  // The window opens maximised and would not keep a given size, so that state is taken off before
  // the resize.
  janela_->setWindowState(Qt::WindowNoState);
  janela_->resize(1000, 600);
  QCoreApplication::processEvents();
  // The width of 1000 is the premise of the next check: panel 1 gets 760 and the rest of the bar
  // keeps 240.
  ASSERT_EQ(janela_->sbarMain->width(), 1000);
  EXPECT_EQ(janela_->PainelStatus(1)->width(), 760);
}

TEST_F(JanelaPrincipal, Imagens)
{
  janela_ = std::make_unique<TwINTERF>();
  // Leaves the maximised state, so the picture has the same size on every screen.
  janela_->setWindowState(Qt::WindowNoState);
  janela_->resize(870, 523);
  SalvaFoto(janela_.get(), "wINTERF");
  for (bool substituir : {false, true}) {
    TwPROCURALIBS dlg(nullptr, substituir);
    SalvaFoto(&dlg, substituir ? "wPROCURALIBS-substituir" : "wPROCURALIBS");
  }
  // Saving an image does not create folders, so the folder has to exist first.
  QDir().mkpath("imagens");
  EXPECT_TRUE(ImagemAbertura().save("imagens/TSPLASHSCREEN.png"));
  EXPECT_EQ(ImagemAbertura().size(), QSize(500, 310));
}

// Every command has its picture, on the tool bar, in the menus and on the tree's buttons; the
// tree has its two; "Conteúdo" opens the help's table of contents.
TEST_F(JanelaPrincipal, FigurasDosComandosEConteudoDaAjuda)
{
  janela_ = std::make_unique<TwINTERF>();
  // The pattern takes the actions whose names begin with "act" or "mnuTrocar". Other menu entries,
  // such as mnuLogMensagens, are not held to having a picture.
  for (QAction *a : janela_->findChildren<QAction *>(QRegularExpression("^(act|mnuTrocar)")))
    EXPECT_FALSE(a->icon().isNull()) << a->objectName().toStdString();
  for (QToolButton *b : janela_->findChild<QWidget *>("pnlSeeNetButtons")->findChildren<QToolButton *>())
    EXPECT_FALSE(b->icon().isNull()) << b->objectName().toStdString();
  // The tree carries its icons in a dynamic property. If it were missing, the conversion would
  // give an empty list, and the size assertion would stop the test before the indexing.
  const auto arvore = janela_->findChild<QWidget *>("tvwSee")->property("imagens").value<QList<QIcon>>();
  ASSERT_EQ(arvore.size(), 2);
  EXPECT_FALSE(arvore[0].isNull() || arvore[1].isNull());
  // The help request is announced before the trigger, like the scripted boxes and file dialogs.
  roteiro().EsperaAjuda(AjudaConteudo);
  janela_->findChild<QAction *>("actHelpContents")->trigger();
}
