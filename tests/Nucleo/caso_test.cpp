// The current case through the main window: New, Open, Save, Save As, Close and Restore with the
// state after each, loader failures, the save prompt, recent files, the command line, the rule
// that enables the actions, actions whose windows other units connect, and the network tree.
// Cases are the example of examples/, copied into the test's folder.
#include "Nucleo/Eventos/Ueventos.h"
#include "Nucleo/Import/Adept/ioadept.h"
#include "Nucleo/Import/Vorn/vorn.h"
#include "Nucleo/Plataforma/Aplicacao.h"
#include "Nucleo/Plataforma/Dialogo.h"
#include "Nucleo/Servicos.h"
#include "Nucleo/Uperf.h"
#include "apps/events.h"
#include "io/ioxml/iomodel.h"
#include "janela_fix.h"
#include "see/models/models.h"
#include "see/nvdevc.h"
#include "see/nvsee.h"
#include "utils/numeric/excecao.h"

#include <QLabel>
#include <QMenu>
#include <QTreeWidget>
#include <QtTest/QTest>

#include <fstream>

namespace {

const char *const Fechar = "O Estudo atual vai ser fechado. Salvar Estudo?";

class Caso : public JanelaPrincipal
{
protected:
  void SetUp() override
  {
    JanelaPrincipal::SetUp();
    exemplo_ = Copia("duas-areas.fdx");
    janela_ = std::make_unique<TwINTERF>();
  }
  void TearDown() override
  {
    delete wPERF;
    wPERF = nullptr;
    JanelaPrincipal::TearDown();
  }

  // The example case under another name in the test's folder.
  QString Copia(const char *nome)
  {
    fs::copy_file(fs::path(VZ_SOURCE_DIR) / "examples" / "duas-areas.fdx", pasta_ / nome,
                  fs::copy_options::overwrite_existing);
    return Em(nome);
  }
  QString Em(const char *nome) const { return QString::fromStdString((pasta_ / nome).string()); }

  void Abre(const QString &caminho)
  {
    roteiro().EsperaArquivo(caminho);
    janela_->actFileOpen->trigger();
    ASSERT_NE(SistemaAtual, nullptr);
  }

  QStringList Nos() const
  {
    QStringList r;
    for (QTreeWidgetItemIterator it(janela_->tvwSee); *it; ++it)
      r << (*it)->text(0);
    return r;
  }
  QTreeWidgetItem *No(const QString &texto) const
  {
    auto achados = janela_->tvwSee->findItems(texto, Qt::MatchExactly | Qt::MatchRecursive);
    return achados.isEmpty() ? nullptr : achados[0];
  }
  QStringList Itens(QMenu *m) const
  {
    QStringList r;
    for (QAction *a : m->actions())
      r << a->data().toString();
    return r;
  }

  // The state table of a case: network present, saved, new, file.
  void Estado(bool sistema, bool gravado, bool novo, const QString &arquivo)
  {
    EXPECT_EQ(SistemaAtual != nullptr, sistema);
    EXPECT_EQ(EventosAtuais != nullptr, sistema);
    EXPECT_EQ(CasoGravado, gravado);
    EXPECT_EQ(janela_->CasoNovo, novo);
    EXPECT_EQ(janela_->ArquivoCaso, arquivo);
    EXPECT_EQ(janela_->PainelStatus(1)->text(), arquivo);
    EXPECT_EQ(janela_->tvwSee->isEnabled(), sistema);
    EXPECT_EQ(janela_->tvwSee->topLevelItemCount(), sistema ? 1 : 0);
  }

  QString exemplo_;
};

} // namespace

TEST_F(Caso, CicloDeVida)
{
  janela_->show();
  janela_->actFileNew->trigger();
  Estado(true, false, true, "Novo Sistema.fdx");
  EXPECT_EQ(Nos(), QStringList({"Area Base"}));
  EXPECT_STREQ(SistemaAtual->name(), "Novo Sistema");
  EXPECT_TRUE(janela_->pnlSeeNet->isVisible());
  EXPECT_EQ(janela_->PainelStatus(3)->text(), "100 MVA");
  EXPECT_EQ(janela_->PainelStatus(5)->text(), "60 Hz");

  // Save of a new case asks for a file.
  const QString novo = Em("novo.fdx");
  roteiro().EsperaArquivo(novo);
  janela_->actFileSave->trigger();
  Estado(true, true, false, novo);
  EXPECT_TRUE(roteiro().Pedidos()[0].arquivo.salvar);
  EXPECT_EQ(roteiro().Pedidos()[0].arquivo.filtro, "Arquivo de Sistema Elétrico (*.fdx)|*.fdx");
  EXPECT_TRUE(QFileInfo::exists(novo));

  // A saved case closes without a question; the log and the panels empty.
  janela_->AdicionaLog("linha");
  DadosAdept.ajustadesenho = 1;
  DadosAdept.deslocx = 5;
  BufferVorn.loads.add(new LOAD);
  janela_->actFileClose->trigger();
  Estado(false, false, false, "");
  EXPECT_TRUE(janela_->redtLog->toPlainText().isEmpty());
  EXPECT_TRUE(janela_->PainelStatus(3)->text().isEmpty());
  EXPECT_FALSE(janela_->pnlSeeNet->isVisible());
  EXPECT_EQ(wLOGO->PanelMain->parentWidget(), janela_->pnlSeeDetails);
  EXPECT_EQ(DadosAdept.ajustadesenho, 0);
  EXPECT_EQ(DadosAdept.deslocx, 0.0);
  EXPECT_EQ(BufferVorn.loads.n, 0);

  Abre(exemplo_);
  Estado(true, true, false, exemplo_);
  EXPECT_EQ(AplicativoAtivo, "LFLOW");
  EXPECT_EQ(SistemaAtual->topologia(), 1);
  EXPECT_EQ(janela_->ArquivosRecentes(), QStringList({exemplo_}));
  EXPECT_EQ(Configuracao().value(Chave::DlgOpen).toString(), QString::fromStdString(pasta_.string()) + "/");
  EXPECT_EQ(roteiro().Pedidos().back().arquivo.titulo, "Abrir Caso");

  // Save of a case with a file asks to confirm; No writes nothing.
  CasoGravado = false;
  roteiro().EsperaCaixa(Resposta::Nao, "Confirma a gravação do estado atual do sistema?");
  janela_->actFileSave->trigger();
  EXPECT_FALSE(CasoGravado);
  roteiro().EsperaCaixa(Resposta::Sim, "Confirma a gravação");
  janela_->actFileSave->trigger();
  Estado(true, true, false, exemplo_);

  const QString como = Em("como.fdx");
  roteiro().EsperaArquivo(como);
  janela_->actFileSaveAs->trigger();
  Estado(true, true, false, como);
  EXPECT_EQ(janela_->ArquivosRecentes(), QStringList({exemplo_}));

  // Restore: No changes nothing; Yes reads the file again.
  CasoGravado = false;
  SEE *antes = SistemaAtual;
  roteiro().EsperaCaixa(Resposta::Nao, "Todas as alterações serão perdidas. Deseja continuar?");
  janela_->actFileRestore->trigger();
  EXPECT_EQ(SistemaAtual, antes);
  EXPECT_FALSE(CasoGravado);
  roteiro().EsperaCaixa(Resposta::Sim, "Todas as alterações");
  janela_->actFileRestore->trigger();
  Estado(true, true, false, como);
  EXPECT_EQ(Nos().value(0), "Area Base");

  // Opening cancelled in its dialog leaves no case (the previous one closed first).
  roteiro().EsperaArquivoCancelado();
  janela_->actFileOpen->trigger();
  Estado(false, false, false, "");
}

TEST_F(Caso, RestaurarSemArquivoProprio)
{
  // A new case has no file to read again, even when one of its shown name exists.
  std::ofstream(fs::current_path() / "Novo Sistema.fdx") << "x";
  janela_->actFileNew->trigger();
  janela_->actFileRestore->trigger();
  EXPECT_TRUE(roteiro().Pedidos().empty());
  EXPECT_TRUE(janela_->CasoNovo);
  fs::remove(fs::current_path() / "Novo Sistema.fdx");
}

TEST_F(Caso, FalhasDeCargaDeixamSemCaso)
{
  std::string texto;
  {
    std::ifstream in(exemplo_.toStdString());
    texto.assign(std::istreambuf_iterator<char>(in), {});
  }
  auto variante = [&](const char *nome, const std::string &de, const std::string &para) {
    std::string t = texto;
    t.replace(t.find(de), de.size(), para);
    std::ofstream(pasta_ / nome) << t;
    return Em(nome);
  };
  const QString versao = variante("versao.fdx", "version=\"3\"", "version=\"4\"");
  const QString assinatura = variante("assinatura.fdx", "sign=\"KAVEL\"", "sign=\"OUTRA\"");
  std::ofstream(pasta_ / "truncado.fdx") << texto.substr(0, 300);
  struct Falha
  {
    QString caminho;
    QString motivo;
  } falhas[] = {
      {Em("sumiu.fdx"), "Erro desconhecido!"},
      {versao, "Versão de arquivo incompatível com o software."},
      {assinatura, "Assinatura de arquivo incompatível com o software."},
      {Em("truncado.fdx"), "\nPosição do erro no arquivo:  "},
  };
  for (const Falha &f : falhas) {
    roteiro().EsperaCaixa(Resposta::Ok);
    EXPECT_FALSE(janela_->AbrirCaso(f.caminho));
    const QString nome = QFileInfo(f.caminho).fileName();
    EXPECT_TRUE(roteiro().TextosCaixas().value(0).startsWith(
        "O arquivo " + nome + " apresenta inconsistências.\n\n" + f.motivo))
        << roteiro().TextosCaixas().value(0).toStdString();
    EXPECT_EQ(SistemaAtual, nullptr);
    EXPECT_FALSE(janela_->tvwSee->isEnabled());
    roteiro().Encerra();
  }
  EXPECT_EQ(MotivoFalhaCaso(120), "\nPosição do erro no arquivo:  121");

  // A file that fails from the Open dialog is not added to the recent files.
  roteiro().EsperaArquivo(versao);
  roteiro().EsperaCaixa(Resposta::Ok, "versao.fdx");
  janela_->actFileOpen->trigger();
  EXPECT_TRUE(janela_->ArquivosRecentes().isEmpty());
}

TEST_F(Caso, GravacaoQueFalhaMantemOCaso)
{
  Abre(exemplo_);
  CasoGravado = false;
  const QString ruim = Em("nao-existe/caso.fdx");
  roteiro().EsperaArquivo(ruim);
  roteiro().EsperaCaixa(Resposta::Ok, "A pasta do arquivo não existe.");
  janela_->actFileSaveAs->trigger();
  Estado(true, false, false, exemplo_);
  EXPECT_TRUE(roteiro().TextosCaixas().value(0).contains(ruim));

  // The save prompt whose Save As fails keeps the case and stops its caller.
  roteiro().EsperaCaixa(Resposta::Sim, Fechar);
  roteiro().EsperaArquivo(ruim);
  roteiro().EsperaCaixa(Resposta::Ok, "A pasta do arquivo não existe.");
  janela_->actFileNew->trigger();
  Estado(true, false, false, exemplo_);
}

TEST_F(Caso, PerguntaAntesDeFechar)
{
  janela_->actFileNew->trigger();
  SEE *novo = SistemaAtual;

  // Cancel keeps the case and stops the caller.
  roteiro().EsperaCaixa(Resposta::Cancela, Fechar);
  janela_->actFileClose->trigger();
  EXPECT_EQ(SistemaAtual, novo);
  EXPECT_EQ(roteiro().Pedidos()[0].caixa.botoes, BotoesCaixa::SimNaoCancela);

  // Yes with its file dialog cancelled: the case stays too.
  roteiro().EsperaCaixa(Resposta::Sim, Fechar);
  roteiro().EsperaArquivoCancelado();
  janela_->actFileNew->trigger();
  EXPECT_EQ(SistemaAtual, novo);

  // Modify-only: No leaves the case open and lets the caller go on.
  roteiro().EsperaCaixa(Resposta::Nao, "O Estudo atual vai ser modificado. Salvar cópia do Estudo?");
  EXPECT_TRUE(janela_->ConfirmarFechamento(true));
  EXPECT_EQ(SistemaAtual, novo);

  // Yes and a file: saved, then closed.
  roteiro().EsperaCaixa(Resposta::Sim, Fechar);
  roteiro().EsperaArquivo(Em("salvo.fdx"));
  janela_->actFileClose->trigger();
  EXPECT_EQ(SistemaAtual, nullptr);
  EXPECT_TRUE(QFileInfo::exists(Em("salvo.fdx")));

  // No closes without saving; so does closing the window, which then goes.
  janela_->show();
  janela_->actFileNew->trigger();
  roteiro().EsperaCaixa(Resposta::Nao, Fechar);
  janela_->actFileClose->trigger();
  EXPECT_EQ(SistemaAtual, nullptr);
  janela_->actFileNew->trigger();
  roteiro().EsperaCaixa(Resposta::Cancela, Fechar);
  EXPECT_FALSE(janela_->close());
  roteiro().EsperaCaixa(Resposta::Nao, Fechar);
  EXPECT_TRUE(janela_->close());
  EXPECT_EQ(SistemaAtual, nullptr);
}

TEST_F(Caso, ArquivosRecentes)
{
  QStringList arquivos;
  for (int i = 0; i < 9; ++i)
    arquivos << Copia(("c" + std::to_string(i) + ".fdx").c_str());
  EXPECT_FALSE(janela_->mnuFileReopen->menuAction()->isVisible());
  for (int i = 0; i < 9; ++i)
    janela_->AdicionarArquivoRecente(arquivos[i], Chave::DlgOpen);
  QStringList esperado;
  for (int i = 8; i >= 1; --i)
    esperado << arquivos[i];
  EXPECT_EQ(janela_->ArquivosRecentes(), esperado);
  EXPECT_EQ(Itens(janela_->MRUMenu), esperado);
  EXPECT_EQ(Itens(janela_->mnuFileReopen), esperado);
  EXPECT_TRUE(janela_->mnuFileReopen->menuAction()->isVisible());

  // A path already listed changes nothing.
  janela_->AdicionarArquivoRecente(arquivos[3], Chave::DlgOpen);
  EXPECT_EQ(janela_->ArquivosRecentes(), esperado);

  // Reopening from the menu moves the entry to the top of both menus.
  janela_->mnuFileReopen->actions()[4]->trigger();
  ASSERT_NE(SistemaAtual, nullptr);
  EXPECT_EQ(janela_->ArquivoCaso, arquivos[4]);
  QCoreApplication::processEvents();
  EXPECT_EQ(janela_->ArquivosRecentes().value(0), arquivos[4]);
  EXPECT_EQ(Itens(janela_->MRUMenu), janela_->ArquivosRecentes());
  EXPECT_EQ(Itens(janela_->mnuFileReopen), janela_->ArquivosRecentes());

  // A file gone: its message, and it leaves both menus; the open case stays.
  fs::remove(arquivos[2].toStdString());
  SEE *aberto = SistemaAtual;
  roteiro().EsperaCaixa(Resposta::Ok, "O arquivo de Estudo não existe mais e vai ser removido da lista.");
  janela_->MRUMenu->actions()[janela_->ArquivosRecentes().indexOf(arquivos[2])]->trigger();
  EXPECT_FALSE(janela_->ArquivosRecentes().contains(arquivos[2]));
  EXPECT_EQ(Itens(janela_->mnuFileReopen), janela_->ArquivosRecentes());
  EXPECT_EQ(SistemaAtual, aberto);
  EXPECT_EQ(janela_->ArquivoCaso, arquivos[4]);

  // A file that no longer loads leaves both menus after the loader's message, and the open case
  // stays too.
  std::ofstream(arquivos[5].toStdString()) << "<SEE";
  roteiro().EsperaCaixa(Resposta::Ok, "c5.fdx");
  janela_->AbrirArquivoRecente(arquivos[5]);
  EXPECT_FALSE(janela_->ArquivosRecentes().contains(arquivos[5]));
  EXPECT_EQ(SistemaAtual, aberto);
  EXPECT_EQ(janela_->ArquivoCaso, arquivos[4]);
  EXPECT_TRUE(CasoGravado);
  const QStringList finais = janela_->ArquivosRecentes();

  // "Files" is rewritten at exit and read at the next start, skipping a file gone meanwhile.
  janela_->close();
  janela_.reset();
  QSettings &cfg = Configuracao();
  for (int i = 0; i < finais.size(); ++i)
    EXPECT_EQ(cfg.value("Files/File_" + QString::number(i)).toString(), finais[i]);
  EXPECT_FALSE(cfg.contains("Files/File_" + QString::number(finais.size())));
  fs::remove(finais[0].toStdString());
  janela_ = std::make_unique<TwINTERF>();
  EXPECT_EQ(janela_->ArquivosRecentes(), finais.mid(1));
  EXPECT_TRUE(janela_->mnuFileReopen->menuAction()->isVisible());
}

TEST_F(Caso, LinhaDeComando)
{
  janela_->close();
  janela_ = std::make_unique<TwINTERF>(nullptr, QStringList{"veltrazon", exemplo_, "outro"});
  EXPECT_EQ(SistemaAtual, nullptr);
  janela_->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(janela_.get()));
  Estado(true, true, false, exemplo_);
  EXPECT_EQ(Configuracao().value(Chave::ShellOpen).toString(), QString::fromStdString(pasta_.string()) + "/");
  EXPECT_EQ(janela_->ArquivosRecentes(), QStringList({exemplo_}));

  // An argument that names no file opens nothing and says nothing.
  janela_->close();
  janela_ = std::make_unique<TwINTERF>(nullptr, QStringList{"veltrazon", Em("nada.fdx")});
  janela_->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(janela_.get()));
  EXPECT_EQ(SistemaAtual, nullptr);
  EXPECT_TRUE(roteiro().Pedidos().empty());
}

TEST_F(Caso, AcoesUsaveis)
{
  wPERF = new TwPERF;
  auto usaveis = [this] {
    AtualizaAcoes();
    QStringList r;
    for (QAction *a : janela_->findChildren<QAction *>())
      if (!a->objectName().isEmpty() && a->isVisible() && a->isEnabled() && !a->menu())
        r << a->objectName();
    r.sort();
    return r;
  };
  // Without a case: the file commands that need none, exit, help, the view items and the
  // library dialog, the transmission imports.
  QStringList semCaso = {"actFileNew",      "actFileOpen",           "actFileExit",
                         "actHelpContents", "actHelpAbout",          "mnuBarradeFerramentas",
                         "mnuBarradeStatus", "mnuLogMensagens",      "mnuTrocarModelos",
                         "pmnuLOGClear",    "actFileImportAnarede",  "actFileImportAnafas"};
  semCaso.sort();
  EXPECT_EQ(usaveis(), semCaso);
  EXPECT_TRUE(janela_->mnuSistema->menuAction()->isVisible());  // "Controle de Empresas", disabled

  Abre(exemplo_);
  QStringList comCaso = semCaso;
  comCaso << "actFileSave" << "actFileSaveAs" << "actFileClose" << "actFileRestore"
          << "actSystemSubArea" << "actSystemSubstation" << "actSystemFind";
  comCaso << "actToolLoadChange" << "actToolVisModel";
  comCaso << "actSystemOwners" << "actReportIslands";
  comCaso << "actReportState";
  comCaso << "actFileImportAdept" << "actFileImportVorn";
  comCaso << "actToolEquivalent";
  comCaso << "actSystemEvents";
  comCaso << "actReportMedd" << "actReportTorsion";
  comCaso << "actAppDynSim" << "actAppFastSim" << "actReportEvents";
  comCaso << "actAppCombSim";
  comCaso << "actAppModal";
  comCaso << "actAppLoadFlow" << "actToolSeqFlow";
  comCaso << "actAppShortCkt";
  comCaso << "actAppMonteCarlo";
  comCaso << "actToolQuelvar";
  comCaso.sort();
  EXPECT_EQ(usaveis(), comCaso);
  EXPECT_FALSE(janela_->actReportPerformance->isEnabled());
  wPERF->Inicia("Simulação");
  wPERF->Adiciona("Topologia", 0.5);
  AtualizaAcoes();
  EXPECT_TRUE(janela_->actReportPerformance->isEnabled());
  janela_->actFileClose->trigger();
  AtualizaAcoes();
  EXPECT_FALSE(janela_->actReportPerformance->isEnabled());
}

TEST_F(Caso, ControleDeEventos)
{
  Abre(exemplo_);
  NoProximoModal([](QWidget *w) {
    EXPECT_EQ(w->objectName(), "wEVENTOS");
    EXPECT_EQ(static_cast<TwEVENTOS *>(w)->Eventos, EventosAtuais);
    EXPECT_EQ(AplicativoAtivo, "DYNAMIC");
    static_cast<TwEVENTOS *>(w)->reject();
  });
  janela_->actSystemEvents->trigger();
}

TEST_F(Caso, JanelasDeOutrasUnidades)
{
  Abre(exemplo_);
  // A study: topology, then its model set, then the window.
  int aberturas = 0;
  SistemaAtual->invalidatopologia();
  janela_->LigaJanela(janela_->actAppDynSim, [&] {
    ++aberturas;
    EXPECT_EQ(SistemaAtual->topologia(), 1);
    EXPECT_EQ(AplicativoAtivo, "DYNAMIC");
    return Resultado::Ok;
  });
  EXPECT_TRUE(janela_->actAppDynSim->isVisible());
  EXPECT_TRUE(janela_->mnuAplicativos->menuAction()->isVisible());
  janela_->actAppDynSim->trigger();
  EXPECT_EQ(aberturas, 1);

  // The equivalent: an exception shows its message and leaves the case as it was.
  SEE *caso = SistemaAtual;
  janela_->LigaJanela(janela_->actToolEquivalent, []() -> int { throw EXCEPTION("Ilha sem referência"); });
  roteiro().EsperaCaixa(Resposta::Ok, "Ilha sem referência");
  janela_->actToolEquivalent->trigger();
  EXPECT_EQ(SistemaAtual, caso);
  EXPECT_EQ(janela_->ArquivoCaso, exemplo_);

  // The protection study ending with Retry restores the case.
  janela_->LigaJanela(janela_->actToolQuelvar, [] { return Resultado::Repete; });
  roteiro().EsperaCaixa(Resposta::Nao, "Todas as alterações");
  janela_->actToolQuelvar->trigger();

  // An import reads into a case of its own: Cancel after a half-built network puts the open case
  // back; OK shows the imported one, which a plain Save sends through Save As.
  int resultado = Resultado::Cancela;
  janela_->LigaJanela(janela_->actFileImportAnarede, [&] {
    EXPECT_EQ(SistemaAtual, nullptr);
    SistemaAtual = new SEE("Importado");
    EventosAtuais = new EVENTS;
    SistemaAtual->area()->setname("ANAREDE");
    return resultado;
  });
  janela_->actFileImportAnarede->trigger();
  Estado(true, true, false, exemplo_);
  EXPECT_EQ(SistemaAtual, caso);
  resultado = Resultado::Ok;
  janela_->actFileImportAnarede->trigger();
  Estado(true, false, true, "Importado ANAREDE.fdx");
  EXPECT_EQ(Nos(), QStringList({"ANAREDE"}));
  roteiro().EsperaArquivo(Em("importado.fdx"));
  janela_->actFileSave->trigger();
  Estado(true, true, false, Em("importado.fdx"));
}

TEST_F(Caso, ModeloDaDemonstracao)
{
  std::unique_ptr<MODEL> m(ModeloDemonstracao());
  ASSERT_NE(m, nullptr);
  EXPECT_STREQ(m->name(), "GERADOR#GRP");

  int janelas = 0;
  janela_->LigaVisualizador([&](MODEL *modelo) {
    EXPECT_STREQ(modelo->name(), "GERADOR#GRP");
    return ++janelas;
  });
  Abre(exemplo_);
  janela_->actToolVisModel->trigger();
  EXPECT_EQ(janelas, 1);

  // A library without one of the identifiers: 1194 names it, and no window.
  closelibmodels();
  roteiro().EsperaCaixa(Resposta::Ok, "O Modelo GERADOR#GRP não foi cadastrado no Veltrazon.");
  EXPECT_EQ(ModeloDemonstracao(), nullptr);
  roteiro().EsperaCaixa(Resposta::Ok, "GERADOR#GRP");
  janela_->actToolVisModel->trigger();
  EXPECT_EQ(janelas, 1);
}

TEST_F(Caso, ArvoreDaRede)
{
  Abre(exemplo_);
  QTreeWidget *arvore = janela_->tvwSee;
  // Areas before substations at each level, each kind by name.
  EXPECT_EQ(Nos(), QStringList({"Area Base", "Norte", "USINA-13", "Sul", "CENTRO-138"}));
  EXPECT_EQ(arvore->currentItem(), arvore->topLevelItem(0));
  EXPECT_TRUE(janela_->actSystemSubArea->isEnabled());
  EXPECT_FALSE(janela_->actSystemDelete->isEnabled());

  // The panels: the area's when an area is selected, the substation's for a substation.
  std::vector<std::string> mostrados;
  QWidget painelArea, painelSubs;
  Paineis.MostraArea = [&](AREA *a) {
    mostrados.push_back(std::string("A:") + a->name());
    return &painelArea;
  };
  Paineis.MostraSubestacao = [&](SUBEST *s) {
    mostrados.push_back(std::string("S:") + s->name());
    return nullptr;
  };
  arvore->setCurrentItem(No("Sul"));
  EXPECT_TRUE(janela_->actSystemDelete->isEnabled());
  arvore->setCurrentItem(No("CENTRO-138"));
  EXPECT_FALSE(janela_->actSystemSubArea->isEnabled());
  EXPECT_EQ(mostrados, (std::vector<std::string>{"A:Sul", "S:CENTRO-138"}));

  // One-line diagram: a substation is needed, and it must have a drawing.
  roteiro().EsperaCaixa(Resposta::Ok, "A Subestação não possui dados para Diagrama Unifilar.");
  janela_->actToolOneLine->trigger();
  arvore->setCurrentItem(No("Sul"));
  roteiro().EsperaCaixa(Resposta::Ok, "Selecione uma Subestação para criar Diagrama Unifilar.");
  janela_->actToolOneLine->trigger();

  // Sub-area names: blank, taken anywhere below the root, then the lowest free id below the
  // selected area.
  roteiro().EsperaEntrada("   ");
  roteiro().EsperaCaixa(Resposta::Ok, "Nome inválido.");
  roteiro().EsperaEntrada("Norte");
  roteiro().EsperaCaixa(Resposta::Ok, "O Nome já existe.");
  roteiro().EsperaEntrada(" Leste");
  const size_t k = roteiro().Pedidos().size();
  for (int i = 0; i < 3; ++i)
    janela_->actSystemSubArea->trigger();
  EXPECT_EQ(roteiro().Pedidos()[k].titulo, "Sistema de Energia Elétrica");
  EXPECT_EQ(roteiro().Pedidos()[k].texto, "Identificação da Nova Sub-Área");
  ASSERT_NE(arvore->currentItem(), nullptr);
  EXPECT_EQ(arvore->currentItem()->text(0), " Leste");
  AREA *sul = SistemaAtual->area()->buscaarea("Sul");
  ASSERT_NE(sul, nullptr);
  EXPECT_EQ(sul->buscaarea(" Leste")->id(), 1);
  EXPECT_FALSE(CasoGravado);

  // A new substation with a company and a three-phase bus bar; Cancel takes it away again.
  EMPRESA *empresa = SistemaAtual->buscaempresa("Sul");
  ASSERT_NE(empresa, nullptr);
  int resultado = Resultado::Ok;
  Paineis.NovaSubestacao = [&](SUBEST *s, int &barramento) {
    EXPECT_STREQ(s->name(), "Nova Subestação");
    s->setname("SE NOVA");
    empresa->addcontainer(s, nullptr);
    barramento = 2;
    return resultado;
  };
  arvore->setCurrentItem(No("Sul"));
  const int dispositivos = empresa->maxdevice();
  janela_->actSystemSubstation->trigger();
  SUBEST *nova = SistemaAtual->area()->buscasubest("SE NOVA");
  ASSERT_NE(nova, nullptr);
  EXPECT_NE(nova->id(), 3);
  ASSERT_EQ(nova->maxdevice(), 1);
  auto *barra = dynamic_cast<BARMTO *>(nova->device(1));
  ASSERT_NE(barra, nullptr);
  EXPECT_STREQ(barra->name(), "Novo Barramento Trifásico");
  EXPECT_EQ(barra->vnom(), 1.0);
  EXPECT_EQ(empresa->maxdevice(), dispositivos + 1);
  EXPECT_EQ(arvore->currentItem()->text(0), "SE NOVA");
  resultado = Resultado::Cancela;
  arvore->setCurrentItem(No("Norte"));
  janela_->actSystemSubstation->trigger();
  EXPECT_EQ(SistemaAtual->area()->buscasubest("SE NOVA")->parent(), sul);
  EXPECT_EQ(SistemaAtual->area()->buscaarea("Norte")->maxsubest(), 1);

  // Drag: only a substation moves, onto an area node, after the question.
  arvore->setCurrentItem(No("Norte"));
  EXPECT_FALSE(janela_->tvwSeeDragOver(arvore));
  arvore->setCurrentItem(No("SE NOVA"));
  EXPECT_TRUE(janela_->tvwSeeDragOver(arvore));
  EXPECT_FALSE(janela_->tvwSeeDragOver(nullptr));
  janela_->tvwSeeDragDrop(arvore, No("CENTRO-138"));
  roteiro().EsperaCaixa(Resposta::Sim, "Deseja mover a Subestação SE NOVA para a Área Norte?");
  janela_->tvwSeeDragDrop(arvore, No("Norte"));
  EXPECT_EQ(SistemaAtual->area()->buscasubest("SE NOVA")->parent(), SistemaAtual->area()->buscaarea("Norte"));
  EXPECT_EQ(arvore->currentItem(), arvore->topLevelItem(0));

  // Delete: the root never; a substation and an area after their questions.
  janela_->actSystemDeleteExecute();
  arvore->setCurrentItem(No("SE NOVA"));
  roteiro().EsperaCaixa(Resposta::Nao, "Tem certeza que deseja excluir a Subestação?");
  janela_->actSystemDelete->trigger();
  ASSERT_NE(No("SE NOVA"), nullptr);
  roteiro().EsperaCaixa(Resposta::Sim, "Tem certeza que deseja excluir a Subestação?");
  janela_->actSystemDelete->trigger();
  EXPECT_EQ(No("SE NOVA"), nullptr);
  EXPECT_EQ(arvore->currentItem()->text(0), "Norte");
  arvore->setCurrentItem(No("Sul"));
  roteiro().EsperaCaixa(Resposta::Sim, "Tem certeza que deseja excluir a Área?");
  janela_->actSystemDelete->trigger();
  EXPECT_EQ(Nos(), QStringList({"Area Base", "Norte", "USINA-13"}));
}

TEST_F(Caso, Imagens)
{
  janela_->setWindowState(Qt::WindowNoState);
  janela_->resize(870, 560);
  janela_->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(janela_.get()));
  Abre(exemplo_);
  janela_->mnuLogMensagens->trigger();
  janela_->AdicionaLog("Caso aberto: " + exemplo_);
  janela_->tvwSee->expandAll();
  SalvaFoto(janela_.get(), "wINTERF-caso");
  EXPECT_TRUE(janela_->pnlSeeNet->isVisible());
  EXPECT_TRUE(janela_->pnlLog->isVisible());

  // The input box of "Sub-Área", as Qt's dialog services draw it.
  ServicosQt qt;
  NoProximoModal([](QWidget *w) {
    SalvaFoto(w, "CaixaEntrada");
    w->close();
  });
  QString nome = "Nova SubArea";
  qt.Entrada("Sistema de Energia Elétrica", "Identificação da Nova Sub-Área", nome);
}
