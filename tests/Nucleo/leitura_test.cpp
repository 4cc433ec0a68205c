// Open reads the case file on a worker behind its progress window: the case it gives equals a read
// on the GUI thread; the steps are reported on the GUI thread while the open case stays current
// and every command on it is disabled; a failed, stopped or cancelled read leaves the open case as
// it was; the engine's messages of the read reach the log of the new case. A case replaced or
// closed is deleted on a worker while the GUI thread serves its events, the commands disabled;
// the models' activation reports its progress and stops at a cancel.
#include "Nucleo/Uleitura.h"
#include "io/ioxml/loadxml.h"
#include "io/ioxml/savexml.h"
#include "janela_fix.h"
#include "see/ativacao.h"
#include "see/nvsee.h"
#include "utils/global.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QTreeWidget>
#include <QtTest/QTest>

#include <atomic>
#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

namespace {

std::string LeArquivo(const std::string &caminho)
{
  std::ifstream f(caminho, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), {}};
}

class Leitura : public JanelaPrincipal
{
protected:
  void SetUp() override
  {
    JanelaPrincipal::SetUp();
    for (const char *f : {"duas-areas.fdx", "ieee9.fdx"})
      fs::copy_file(fs::path(VZ_SOURCE_DIR) / "examples" / f, pasta_ / f);
    janela_ = std::make_unique<TwINTERF>();
  }

  QString Em(const char *nome) const { return QString::fromStdString((pasta_ / nome).string()); }

  // Runs f at each step the next read reports, with its progress window; the read's window
  // exists from its start, so a timer armed now finds it at the read's first turn of events.
  void NaLeitura(std::function<void(TwLEITURA *, int etapa, int passo)> f)
  {
    QTimer::singleShot(0, qApp, [f] {
      TwLEITURA *j = nullptr;
      for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *l = qobject_cast<TwLEITURA *>(w))
          j = l;
      ASSERT_NE(j, nullptr) << "no read running";
      QObject::connect(j, &TwLEITURA::avancou, j, [j, f](int etapa, int passo) { f(j, etapa, passo); });
    });
  }

  QStringList Nos() const
  {
    QStringList r;
    for (QTreeWidgetItemIterator it(janela_->tvwSee); *it; ++it)
      r << (*it)->text(0);
    return r;
  }
};

std::string Gravado(SEE *see, const fs::path &caminho)
{
  EXPECT_TRUE(savesee(caminho.c_str(), see, "KAVEL"));
  return LeArquivo(caminho.string());
}

TEST_F(Leitura, CasoDoTrabalhadorIgualAoLidoDireto)
{
  ASSERT_TRUE(janela_->AbrirCaso(Em("ieee9.fdx")));
  SEE *anterior = SistemaAtual;
  janela_->tvwSee->setCurrentItem(janela_->tvwSee->topLevelItem(0));
  const QStringList nosAnteriores = Nos();

  std::vector<std::pair<int, int>> etapas;
  bool janelaSempreNaThreadGui = true;
  NaLeitura([&](TwLEITURA *j, int etapa, int passo) {
    etapas.emplace_back(etapa, passo);
    janelaSempreNaThreadGui &= QThread::currentThread() == qApp->thread();
    if (etapas.size() != 4)
      return;
    // Mid-read: the open case is current and shown, nothing acts on it, nothing else starts.
    EXPECT_TRUE(LendoCaso);
    EXPECT_EQ(SistemaAtual, anterior);
    EXPECT_EQ(Nos(), nosAnteriores);
    for (QAction *a : {janela_->actFileSave, janela_->actFileClose, janela_->actAppLoadFlow,
                       janela_->actSystemFind, janela_->actFileOpen, janela_->actFileNew,
                       janela_->actFileImportAnarede, janela_->actFileExit})
      EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
    EXPECT_FALSE(janela_->mnuFileReopen->isEnabled());
    EXPECT_FALSE(janela_->AbrirCaso(Em("ieee9.fdx")));
    EXPECT_FALSE(janela_->close());
    // Input goes to the progress window only.
    QTreeWidgetItem *atual = janela_->tvwSee->currentItem();
    QTest::keyClick(janela_->tvwSee, Qt::Key_Down);
    EXPECT_EQ(janela_->tvwSee->currentItem(), atual);
    EXPECT_EQ(j->lblEtapa->text(), "Lendo o arquivo: passo 3 de 9");
    EXPECT_GT(j->pbrLeitura->value(), 0);
  });
  ASSERT_TRUE(janela_->AbrirCaso(Em("duas-areas.fdx")));
  EXPECT_TRUE(janelaSempreNaThreadGui);
  std::vector<std::pair<int, int>> esperadas;
  for (int p = 0; p <= 9; ++p)
    esperadas.emplace_back(EtapaLeitura::Arquivo, p);
  esperadas.insert(esperadas.end(),
                   {{EtapaLeitura::Topologia, 0}, {EtapaLeitura::Modelos, 0}, {EtapaLeitura::Fechando, 0}});
  EXPECT_EQ(etapas, esperadas);
  EXPECT_FALSE(LendoCaso);
  EXPECT_TRUE(janela_->actFileSave->isEnabled());
  EXPECT_TRUE(janela_->actFileOpen->isEnabled());
  EXPECT_TRUE(janela_->mnuFileReopen->isEnabled());
  janela_->tvwSee->setCurrentItem(janela_->tvwSee->topLevelItem(0));
  QTest::keyClick(janela_->tvwSee, Qt::Key_Down);
  EXPECT_NE(janela_->tvwSee->currentItem(), janela_->tvwSee->topLevelItem(0)) << "the keys reach the tree again";
  EXPECT_EQ(janela_->ArquivoCaso, Em("duas-areas.fdx"));
  EXPECT_EQ(AplicativoAtivo, "LFLOW");
  EXPECT_TRUE(CasoGravado);
  EXPECT_NE(EventosAtuais, nullptr);

  // The same file read, built and activated on the GUI thread, as Open did before.
  SEE direto("Novo Sistema");
  direto.area()->setname("Area Base");
  ASSERT_EQ(loadsee((pasta_ / "duas-areas.fdx").c_str(), &direto, "KAVEL"), 0);
  direto.montatopologia(1);
  direto.ativadata("LFLOW");
  EXPECT_EQ(SistemaAtual->topologia(), direto.topologia());
  EXPECT_EQ(Gravado(SistemaAtual, pasta_ / "trabalhador.fdx"), Gravado(&direto, pasta_ / "direto.fdx"));
}

// A refused file, a read that throws and a cancelled read, with a case open and with none.
TEST_F(Leitura, FalhaOuCancelamentoMantemOCasoAberto)
{
  const std::string texto = LeArquivo((pasta_ / "duas-areas.fdx").string());
  std::ofstream(pasta_ / "truncado.fdx") << texto.substr(0, texto.size() / 2);
  {
    std::string aninhado = "<SEE version='3'>";
    for (int i = 0; i < 1100; ++i)
      aninhado += "<AREA name='a" + std::to_string(i) + "'>";
    for (int i = 0; i < 1100; ++i)
      aninhado += "</AREA>";
    std::ofstream(pasta_ / "aninhado.fdx") << aninhado << "</SEE>";
  }
  auto cancela = [](int etapaAlvo, int passoAlvo, bool porEsc) {
    return [=](TwLEITURA *j, int etapa, int passo) {
      if (etapa == etapaAlvo && passo == passoAlvo) {
        if (porEsc)
          static_cast<QDialog *>(j)->reject();  // as Esc does
        else
          j->btnCancelar->click();
        EXPECT_FALSE(j->btnCancelar->isEnabled());
      }
    };
  };
  struct Caso
  {
    const char *nome;
    const char *arquivo;
    const char *caixa;  // nullptr: no box
    std::function<void(TwLEITURA *, int, int)> durante;
  } casos[] = {
      {"truncado", "truncado.fdx", "O arquivo truncado.fdx apresenta inconsistências.\n\n\nPosição do erro", {}},
      {"aninhado", "aninhado.fdx", "O arquivo aninhado.fdx apresenta inconsistências.\n\nAreas aninhadas em excesso",
       {}},
      {"cancelado no passo 3", "duas-areas.fdx", nullptr, cancela(EtapaLeitura::Arquivo, 3, false)},
      {"Esc na topologia", "duas-areas.fdx", nullptr, cancela(EtapaLeitura::Topologia, 0, true)},
      {"cancelado na ativação", "duas-areas.fdx", nullptr, cancela(EtapaLeitura::Modelos, 0, false)},
  };
  for (bool comCaso : {true, false}) {
    if (comCaso) {
      ASSERT_TRUE(janela_->AbrirCaso(Em("ieee9.fdx")));
    }
    SEE *aberto = SistemaAtual;
    const QStringList nos = Nos();
    for (const Caso &c : casos) {
      SCOPED_TRACE(std::string(c.nome) + (comCaso ? " com caso" : " sem caso"));
      if (c.caixa)
        roteiro().EsperaCaixa(Resposta::Ok, c.caixa);
      if (c.durante)
        NaLeitura(c.durante);
      EXPECT_FALSE(janela_->AbrirCaso(Em(c.arquivo)));
      roteiro().Encerra();
      EXPECT_EQ(SistemaAtual, aberto);
      EXPECT_EQ(Nos(), nos);
      EXPECT_EQ(janela_->tvwSee->isEnabled(), comCaso);
      EXPECT_EQ(janela_->actAppLoadFlow->isEnabled(), comCaso);
      EXPECT_TRUE(janela_->actFileOpen->isEnabled());
      if (comCaso) {
        EXPECT_EQ(janela_->ArquivoCaso, Em("ieee9.fdx"));
        EXPECT_EQ(AplicativoAtivo, "LFLOW");
        EXPECT_TRUE(CasoGravado);
      }
    }
    if (comCaso)
      janela_->FecharCaso();
  }
}

// The reader's messages were once emptied with the log of the case it replaced.
TEST_F(Leitura, MensagensDaLeituraNoLogDoNovoCaso)
{
  std::string texto = LeArquivo((pasta_ / "duas-areas.fdx").string());
  const std::string de = "<SET parm=\"CREM\" value=\"0\" />";
  ASSERT_NE(texto.find(de), std::string::npos);
  texto.replace(texto.find(de), de.size(), "<SET parm=\"NAOEXISTE\" value=\"0\" />");
  std::ofstream(pasta_ / "aviso.fdx") << texto;

  ASSERT_TRUE(janela_->AbrirCaso(Em("ieee9.fdx")));
  janela_->AdicionaLog("do caso anterior");
  ASSERT_TRUE(janela_->AbrirCaso(Em("aviso.fdx")));
  const QStringList log = Log();
  EXPECT_FALSE(log.contains("do caso anterior"));
  EXPECT_TRUE(log.filter("NAOEXISTE").size() >= 1) << log.join('\n').toStdString();
  EXPECT_EQ(notificamsg, &TwINTERF::RegistrarMensagem);
}

// The deletion of a case holds its worker at the first substation it deletes until the GUI thread
// has served a call posted from there: a GUI thread blocked by the deletion never serves it.
class Descarte : public Leitura
{
protected:
  void SetUp() override
  {
    Leitura::SetUp();
    liberado_ = false;
    notificaalteracao = [](int op, const char *tipo, void *, const char *msg) {
      if (op != 2 || std::string_view(tipo) != "CONTAINER" || QThread::currentThread() == qApp->thread() ||
          std::string_view(msg) != "REMOVIDA SUBESTACAO DA AREA" || chamado_.exchange(true))
        return;
      QMetaObject::invokeMethod(qApp, [] { durante_(); liberado_ = true; }, Qt::QueuedConnection);
      const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      while (!liberado_ && std::chrono::steady_clock::now() < limite)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
  }
  void TearDown() override
  {
    notificaalteracao = nullptr;
    durante_ = {};
    Leitura::TearDown();
  }
  // Runs f on the GUI thread during the next deletion; whether it ran while the worker waited.
  void Durante(std::function<void()> f)
  {
    chamado_ = false;
    liberado_ = false;
    durante_ = std::move(f);
  }
  static bool Serviu() { return chamado_ && liberado_; }

  static inline std::atomic<bool> chamado_{false}, liberado_{false};
  static inline std::function<void()> durante_;
};

// Open over an open case, New and Close: the case goes on a worker, taken off the tree and the
// panels first, with every command disabled meanwhile; the new case is whole after.
TEST_F(Descarte, CasoSubstituidoOuFechadoApagadoNoTrabalhador)
{
  struct Caso
  {
    const char *nome;
    std::function<void()> acao;
    bool novoAberto;
  } casos[] = {
      {"Abrir sobre o caso", [this] { ASSERT_TRUE(janela_->AbrirCaso(Em("duas-areas.fdx"))); }, true},
      {"Novo", [this] { janela_->actFileNew->trigger(); }, true},
      {"Fechar", [this] { janela_->actFileClose->trigger(); }, false},
  };
  for (const Caso &c : casos) {
    SCOPED_TRACE(c.nome);
    ASSERT_TRUE(janela_->AbrirCaso(Em("ieee9.fdx")));
    SEE *anterior = SistemaAtual;
    bool comandos = true, arvore = true;
    Durante([&] {
      EXPECT_TRUE(LendoCaso && DescartandoCaso);
      EXPECT_NE(SistemaAtual, anterior);
      arvore = janela_->tvwSee->topLevelItemCount() > 0;
      for (QAction *a : {janela_->actFileOpen, janela_->actFileNew, janela_->actFileExit, janela_->actAppLoadFlow})
        comandos &= a->isEnabled();
    });
    c.acao();
    EXPECT_TRUE(Serviu()) << "the GUI thread served no event during the deletion";
    EXPECT_FALSE(comandos) << "a command was enabled during the deletion";
    EXPECT_FALSE(arvore) << "the tree still showed the case being deleted";
    EXPECT_FALSE(LendoCaso || DescartandoCaso);
    EXPECT_TRUE(janela_->actFileOpen->isEnabled());
    EXPECT_EQ(SistemaAtual != nullptr, c.novoAberto);
    EXPECT_EQ(janela_->actAppLoadFlow->isEnabled(), c.novoAberto);
    EXPECT_EQ(janela_->tvwSee->topLevelItemCount() > 0, c.novoAberto);
    if (SistemaAtual)
      janela_->FecharCaso();
  }
}

// Closing the main window while the replaced case is deleted waits for the deletion, then closes.
TEST_F(Descarte, FecharAJanelaDuranteODescarte)
{
  ASSERT_TRUE(janela_->AbrirCaso(Em("ieee9.fdx")));
  bool recusado = false;
  Durante([&] { recusado = !janela_->close(); });
  ASSERT_TRUE(janela_->AbrirCaso(Em("duas-areas.fdx")));
  EXPECT_TRUE(Serviu());
  EXPECT_TRUE(recusado) << "closed while the deletion ran";
  EXPECT_NE(SistemaAtual, nullptr);
  QCoreApplication::processEvents();
  EXPECT_EQ(SistemaAtual, nullptr) << "the close asked during the deletion was lost";
}

// The activation reports each substation, line and operation centre once, in order; a hook that
// throws stops it there and the read it belongs to is cancelled.
TEST_F(Leitura, AtivacaoInformaSeuProgresso)
{
  SEE see("Novo Sistema");
  ASSERT_EQ(loadsee((pasta_ / "duas-areas.fdx").c_str(), &see, "KAVEL"), 0);
  std::vector<int> feitos;
  int total = 0;
  avancoativacao = [&](int f, int t) {
    feitos.push_back(f);
    total = t;
  };
  see.ativadata("LFLOW");
  ASSERT_GT(total, 2);
  ASSERT_EQ(static_cast<int>(feitos.size()), total);
  for (int i = 0; i < total; ++i)
    EXPECT_EQ(feitos[i], i + 1);
  avancoativacao = [](int f, int) {
    if (f == 2)
      throw std::runtime_error("parada");
  };
  EXPECT_THROW(see.ativadata("LFLOW"), std::runtime_error);
  avancoativacao = nullptr;

  TwLEITURA janela(nullptr, Em("duas-areas.fdx"));
  janela.Avanca(EtapaLeitura::Modelos, 0);
  const int inicio = janela.pbrLeitura->value();
  janela.Ativacao(500);
  const int meio = janela.pbrLeitura->value();
  janela.Ativacao(1000);
  EXPECT_LT(inicio, meio);
  EXPECT_LT(meio, janela.pbrLeitura->value());
  EXPECT_LT(janela.pbrLeitura->value(), janela.pbrLeitura->maximum());
}

} // namespace
