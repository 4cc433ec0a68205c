// Message boxes, the scripted services, the GUI-thread call, the worker base, the dialog base and
// the exception guard.
#include "Nucleo/Plataforma/Aplicacao.h"
#include "Nucleo/Plataforma/Caixas.h"
#include "Nucleo/Plataforma/Configuracao.h"
#include "Nucleo/Plataforma/Cria.h"
#include "Nucleo/Plataforma/Dialogo.h"
#include "Nucleo/Plataforma/ThreadGui.h"
#include "roteiro.h"
#include "utils/numeric/excecao.h"

#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest/QTest>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

// Checks the dialog services first against a script of queued answers, then against the real Qt
// message box, and goes on to worker threads, the dialog base and the application's setup. In the
// scripted tests roteiro() receives the expected requests in order before the code under test
// makes them, and records each request for later checks. Worker tests give a task its body as a
// lambda and wait for it from the GUI thread, which must keep serving the worker's calls
// meanwhile. Real boxes and dialogs are operated by zero timers that fire once their modal loop
// runs.
TEST(Caixas, TitulosBotoesERespostas)
{
  // The optional flag widens the button set: an attention box goes from Ok to SimNao, a
  // confirmation from SimNao to SimNaoCancela. The answer is both scripted and expected back, so
  // it must pass through unchanged and must belong to a button the box has.
  struct Caso
  {
    std::function<int()> chama;
    TipoCaixa tipo;
    BotoesCaixa botoes;
    const char *titulo;
    int resposta;
  } casos[] = {
      {[] { return MsgErro("e"); }, TipoCaixa::Erro, BotoesCaixa::Ok, "Erro", 1},
      {[] { return MsgAviso("e"); }, TipoCaixa::Aviso, BotoesCaixa::Ok, "Aviso", 1},
      {[] { return MsgAtencao("e"); }, TipoCaixa::Atencao, BotoesCaixa::Ok, "Atenção", 1},
      {[] { return MsgAtencao("e", true); }, TipoCaixa::Atencao, BotoesCaixa::SimNao, "Atenção", 7},
      {[] { return MsgConfirmacao("e"); }, TipoCaixa::Confirmacao, BotoesCaixa::SimNao,
       "Confirmação", 6},
      {[] { return MsgConfirmacao("e", true); }, TipoCaixa::Confirmacao,
       BotoesCaixa::SimNaoCancela, "Confirmação", 2},
  };
  for (const Caso &c : casos) {
    roteiro().EsperaCaixa(c.resposta, "e");
    EXPECT_EQ(c.chama(), c.resposta) << c.titulo;
    const PedidoCaixa &p = roteiro().Pedidos().back().caixa;
    EXPECT_EQ(p.tipo, c.tipo);
    EXPECT_EQ(p.botoes, c.botoes);
    EXPECT_EQ(p.titulo, QString::fromUtf8(c.titulo));
  }
}

TEST(Caixas, FormasPorNumeroUsamATabela)
{
  roteiro().EsperaCaixa(Resposta::Ok);
  roteiro().EsperaCaixa(Resposta::Sim);
  EXPECT_EQ(MsgErroId(1141), Resposta::Ok);
  EXPECT_EQ(MsgConfirmacaoId(1121, true), Resposta::Sim);
  EXPECT_EQ(roteiro().TextosCaixas(),
            QStringList({QString::fromUtf8("O Nome já esta sendo utilizado por outro Dispositivo."),
                         QString::fromUtf8("Tem certeza que deseja excluir a Empresa?")}));
}

TEST(Roteiro, PedidoInesperadoFalhaOTeste)
{
  // EXPECT_NONFATAL_FAILURE requires exactly one failure containing the given text. The inner
  // EXPECT_EQ must therefore hold, which also fixes the fallback answer of an unscripted
  // one-button box as Ok.
  EXPECT_NONFATAL_FAILURE(EXPECT_EQ(MsgErro("surpresa"), Resposta::Ok), "inesperada");
  roteiro().EsperaCaixa(Resposta::Cancela);
  // Cancela is not among the buttons of a yes/no box, so the script reports it and answers Nao
  // instead.
  EXPECT_NONFATAL_FAILURE(EXPECT_EQ(MsgConfirmacao("x"), Resposta::Nao), "impossivel");
  roteiro().EsperaArquivo("/tmp/a.txt");
  EXPECT_NONFATAL_FAILURE(MsgAviso("y"), "esperava");
  roteiro().EsperaCaixa(Resposta::Ok, "outro");
  EXPECT_NONFATAL_FAILURE(MsgAviso("y"), "outro");
  // An expectation nobody asks for is a failure too, raised when the script is closed.
  roteiro().EsperaAjuda(3);
  EXPECT_NONFATAL_FAILURE(roteiro().Encerra(), "esperado e nao pedido");
}

TEST(Roteiro, DialogosDeArquivoEntradaPastaEAjuda)
{
  // The replies are used up in this order, so the calls below have to follow the same sequence.
  roteiro().EsperaArquivo("/tmp/saida.csv", 3);
  roteiro().EsperaArquivoCancelado();
  roteiro().EsperaEntrada("Nova");
  roteiro().EsperaEntradaCancelada();
  roteiro().EsperaPasta("/tmp");
  roteiro().EsperaAjuda(12);

  PedidoArquivo p;
  p.salvar = true;
  p.filtro = "Texto|*.txt";
  EXPECT_TRUE(DialogoArquivo(p));
  EXPECT_EQ(p.nome, "/tmp/saida.csv");
  EXPECT_EQ(p.indiceFiltro, 3);
  // The script keeps a copy of the request, which lets a test examine the filter after the dialog
  // has returned.
  EXPECT_EQ(roteiro().Pedidos().back().arquivo.filtro, "Texto|*.txt");
  PedidoArquivo q;
  EXPECT_FALSE(DialogoArquivo(q));
  QString v = "Nova SubArea";
  EXPECT_TRUE(CaixaEntrada("Sistema", "Nome", v));
  EXPECT_EQ(v, "Nova");
  // A cancelled input leaves the variable as it was, still "Nova" from the accepted call before.
  EXPECT_FALSE(CaixaEntrada("Sistema", "Nome", v));
  EXPECT_EQ(v, "Nova");
  QString pasta;
  EXPECT_TRUE(DialogoPasta("Pasta", pasta));
  EXPECT_EQ(pasta, "/tmp");
  Ajuda(12);
  EXPECT_TRUE(roteiro().Vazio());
}

// The real Qt box, driven by keys and clicks.
class CaixaReal : public testing::Test
{
protected:
  // Null removes the scripted services so that real boxes appear. The former services are kept and
  // put back in TearDown, since later tests depend on the script.
  void SetUp() override { antes_ = InstalaServicos(nullptr); }
  void TearDown() override { InstalaServicos(antes_); }

  // Acts on the box once it runs, recording its buttons' texts.
  void Aciona(std::function<void(QMessageBox *)> acao)
  {
    // The timer must be set before the box is requested, because that call blocks. It fires inside
    // the box's own event loop, when the box is the active modal widget.
    QTimer::singleShot(0, [this, acao] {
      auto *caixa = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
      ASSERT_NE(caixa, nullptr);
      for (QAbstractButton *b : caixa->buttons())
        botoes_ << caixa->standardButton(b);
      acao(caixa);
    });
  }

  ServicosDialogo *antes_ = nullptr;
  QList<int> botoes_;
};

TEST_F(CaixaReal, EscapeCancelaQuandoHaCancelar)
{
  Aciona([](QMessageBox *c) { QTest::keyClick(c, Qt::Key_Escape); });
  EXPECT_EQ(MsgConfirmacao("Salvar?", true), Resposta::Cancela);
  EXPECT_EQ(botoes_.size(), 3);
}

TEST_F(CaixaReal, SimNaoNaoTemCancelarNemEscape)
{
  Aciona([](QMessageBox *c) {
    // Escape must leave a yes/no box open, so the click on No is what ends the modal loop.
    QTest::keyClick(c, Qt::Key_Escape);
    ASSERT_TRUE(c->isVisible());
    c->button(QMessageBox::No)->click();
  });
  EXPECT_EQ(MsgConfirmacao("Excluir?"), Resposta::Nao);
  EXPECT_FALSE(botoes_.contains(QMessageBox::Cancel));
}

TEST_F(CaixaReal, CaixaDeUmBotaoResponde1)
{
  Aciona([](QMessageBox *c) {
    EXPECT_EQ(c->windowTitle(), "Erro");
    EXPECT_EQ(c->text(), "falhou");
    // With a single button, Escape counts as pressing it and the result is still Ok.
    QTest::keyClick(c, Qt::Key_Escape);
  });
  EXPECT_EQ(MsgErro("falhou"), Resposta::Ok);
}

namespace {

// Lets a test supply the worker's body and end handler as lambdas: corpo runs on the worker's
// thread through Executa, and fim runs from Terminou, which notes the thread, the running state
// and the number of calls.
class Tarefa : public TrabalhadorBase
{
public:
  std::function<void(Tarefa &)> corpo;
  std::function<void()> fim;
  QThread *threadDoFim = nullptr;
  bool rodavaNoFim = false;
  int fins = 0;

protected:
  void Executa() override { corpo(*this); }

public:
  // Gives corpo, a lambda outside the class, a public way to call Checa().
  bool Verifica() { return Checa(); }

protected:
  void Terminou() override
  {
    // Everything is recorded before fim is called, so the values are there even when fim throws.
    threadDoFim = QThread::currentThread();
    rodavaNoFim = isRunning();
    ++fins;
    if (fim)
      fim();
  }
};

} // namespace

TEST(ThreadGui, CaixaPedidaPorTrabalhadorEsperaAResposta)
{
  roteiro().EsperaCaixa(Resposta::Sim, "continuar");
  int resposta = 0;
  QThread *onde = nullptr;
  Tarefa t;
  t.corpo = [&](Tarefa &) {
    resposta = MsgConfirmacao("continuar?");
    onde = NaThreadGui([] { return QThread::currentThread(); });
  };
  t.Inicia();
  // The box and NaThreadGui need the GUI thread, which is the one waiting here. Espera has to keep
  // serving those calls, or worker and test would wait for each other until the time limit.
  ASSERT_TRUE(t.Espera(10000));
  EXPECT_EQ(resposta, Resposta::Sim);
  EXPECT_EQ(onde, qApp->thread());
  EXPECT_EQ(t.threadDoFim, qApp->thread());
  EXPECT_EQ(t.fins, 1);
  EXPECT_TRUE(t.Erro().isEmpty());
}

TEST(ThreadGui, ExcecaoDoLadoGuiChegaAoTrabalhador)
{
  Tarefa t;
  QString vista;
  t.corpo = [&](Tarefa &) {
    try {
      // The exception crosses back to the worker with its type intact, so it can be caught there
      // as EXCEPTION.
      NaThreadGui([] { throw EXCEPTION("falha na GUI"); });
    } catch (const EXCEPTION &e) {
      vista = e.msg();
    }
    // Nothing in the body catches this one. It ends the body and its text is what Erro() returns.
    NaThreadGui([]() -> int { throw std::runtime_error("segunda"); });
  };
  t.Inicia();
  ASSERT_TRUE(t.Espera(10000));
  EXPECT_EQ(vista, "falha na GUI");
  EXPECT_EQ(t.Erro(), "segunda");
}

// The end handler is the worker's last call into the GUI thread; an error it raises is kept.
TEST(ThreadGui, FimNaGuiEnquantoOTrabalhadorEspera)
{
  Tarefa t;
  t.corpo = [](Tarefa &) {};
  t.fim = [] { throw std::runtime_error("no fim"); };
  bool sinal = false;
  QObject::connect(&t, &TrabalhadorBase::terminou, qApp, [&] { sinal = true; });
  t.Inicia();
  ASSERT_TRUE(t.Espera(10000));
  // The thread still counts as running inside Terminou, because the worker waits until the handler
  // returns.
  EXPECT_TRUE(t.rodavaNoFim);
  EXPECT_EQ(t.threadDoFim, qApp->thread());
  // The signal arrives although fim threw.
  EXPECT_TRUE(sinal);
  EXPECT_EQ(t.Erro(), "no fim");
}

TEST(ThreadGui, ParadaEApagaAoTerminar)
{
  auto *t = new Tarefa;
  std::atomic<int> passos{0};
  t->corpo = [&](Tarefa &self) {
    while (!self.Parado()) {
      ++passos;
      QThread::msleep(1);
    }
  };
  // A QPointer turns null when its object is destroyed, so the deletion can be checked without
  // touching the freed worker.
  QPointer<Tarefa> vigia(t);
  bool sinal = false;
  QObject::connect(t, &TrabalhadorBase::terminou, qApp, [&] { sinal = true; });
  t->ApagaAoTerminar(true);
  t->Inicia();
  // The body loops until Para() is called, so this short wait must run out and return false.
  EXPECT_FALSE(t->Espera(20));
  EXPECT_TRUE(t->Rodando());
  // On a busy machine the worker may not have run yet: let it take its first step.
  for (int i = 0; i < 2000 && passos.load() == 0; ++i)
    QThread::msleep(5);
  t->Para();
  ASSERT_TRUE(t->Espera(10000));
  EXPECT_TRUE(sinal);
  EXPECT_GT(passos.load(), 0);
  // Qt carries out a deferred delete from the event loop, to which the test does not return, so
  // the pending deletes are delivered by hand.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(vigia.isNull());
}

TEST(ThreadGui, PausaNaVerificacaoEParadaDuranteAPausa)
{
  Tarefa t;
  std::atomic<int> passos{0};
  t.corpo = [&](Tarefa &self) {
    // Verifica() holds the worker while it is paused and returns false once it is stopped, which
    // ends the loop.
    while (self.Verifica()) {
      ++passos;
      QThread::msleep(1);
    }
  };
  t.Inicia();
  for (int i = 0; i < 2000 && passos.load() == 0; ++i)
    QThread::msleep(5);
  t.Pausa();
  // Pausa() only makes a request that the worker honours at its next check. The step count is
  // stable only after EmPausa() is true, so it is read after this wait.
  for (int i = 0; i < 2000 && !t.EmPausa(); ++i)
    QThread::msleep(5);
  ASSERT_TRUE(t.EmPausa());
  const int parado = passos.load();
  QThread::msleep(100);
  EXPECT_EQ(passos.load(), parado) << "a paused worker takes no step";
  t.Continua();
  for (int i = 0; i < 2000 && passos.load() == parado; ++i)
    QThread::msleep(5);
  EXPECT_GT(passos.load(), parado);
  // The 100 ms sleep lies wholly inside the pause, so the paused time, in milliseconds, cannot be
  // less.
  EXPECT_GE(t.TempoPausado(), 100.0);
  // Stopping wakes a paused worker, which ends at the same check.
  t.Pausa();
  for (int i = 0; i < 2000 && !t.EmPausa(); ++i)
    QThread::msleep(5);
  const int ultimo = passos.load();
  t.Para();
  ASSERT_TRUE(t.Espera(10000));
  EXPECT_EQ(passos.load(), ultimo);
  // A new run starts unpaused, its paused time from zero.
  t.corpo = [](Tarefa &self) { self.Verifica(); };
  t.Inicia();
  ASSERT_TRUE(t.Espera(10000));
  EXPECT_EQ(t.TempoPausado(), 0.0);
}

namespace {

class DialogoTeste : public DialogoBase
{
public:
  explicit DialogoTeste(QWidget *pai = nullptr) : DialogoBase(pai)
  {
    setObjectName("wTESTE");
    auto *l = new QVBoxLayout(this);
    edt = Cria<QLineEdit>(this, "edtNome");
    btnOK = Cria<QPushButton>(this, "btnOK", "Ok");
    btnRepete = Cria<QPushButton>(this, "btnRepete", "Repetir");
    l->addWidget(edt);
    l->addWidget(btnOK);
    l->addWidget(btnRepete);
    LigaResultado(btnOK, Resultado::Ok);
    LigaResultado(btnRepete, Resultado::Repete);
  }
  QLineEdit *edt;
  QPushButton *btnOK, *btnRepete;
  int mostrou = 0, fechou = 0;

protected:
  // Returning false keeps the dialog open. Only Ok requires a name, so Escape and Repete close the
  // dialog even with an empty field.
  bool PodeFechar(int r) override
  {
    if (r == Resultado::Ok && edt->text().isEmpty()) {
      MsgErroId(1101);
      return false;
    }
    return true;
  }
  void FormShow() override { ++mostrou; }
  void FormClose(int) override { ++fechou; }
};

} // namespace

TEST(DialogoBase, OkSoFechaComVerificacaoAprovada)
{
  DialogoTeste dlg;
  EXPECT_EQ(dlg.findChild<QLabel *>(), nullptr);
  EXPECT_EQ(dlg.btnOK->objectName(), "btnOK");
  EXPECT_EQ(dlg.btnOK->parent(), &dlg);
  roteiro().EsperaCaixa(Resposta::Ok, QString::fromUtf8("Nome inválido."));
  QTimer::singleShot(0, [&] {
    dlg.btnOK->click();  // refused: the dialog stays open
    EXPECT_TRUE(dlg.isVisible());
    QTest::keyClicks(dlg.edt, "x1");
    dlg.btnOK->click();
  });
  EXPECT_EQ(dlg.exec(), Resultado::Ok);
  // The refused Ok counts neither as a second showing nor as a closing, so both counters end at 1.
  EXPECT_EQ(dlg.mostrou, 1);
  EXPECT_EQ(dlg.fechou, 1);
}

TEST(DialogoBase, EscapeDaCancelarEOutrosResultados)
{
  DialogoTeste dlg;
  QTimer::singleShot(0, [&] { QTest::keyClick(&dlg, Qt::Key_Escape); });
  EXPECT_EQ(dlg.exec(), Resultado::Cancela);
  QTimer::singleShot(0, [&] { dlg.btnRepete->click(); });
  EXPECT_EQ(dlg.exec(), Resultado::Repete);
  int passes = 0;
  QObject dono;
  RegistraAtualizacao(&dono, [&] { ++passes; });
  // Any number given to done comes back from exec unchanged. The registered callback must have run
  // at least once by then.
  QTimer::singleShot(0, [&] { dlg.done(11); });
  EXPECT_EQ(dlg.exec(), 11);
  EXPECT_GE(passes, 1);
}

TEST(Aplicacao, ExcecaoEmEventoVaiParaACaixaDeErro)
{
  class Explode : public QObject
  {
  public:
    bool event(QEvent *e) override
    {
      if (e->type() == QEvent::User)
        throw EXCEPTION("falha no comando");
      return QObject::event(e);
    }
  } alvo;
  // An exception thrown while an event is delivered must not reach the caller of sendPostedEvents.
  // The application turns it into one error box with the exception's text.
  roteiro().EsperaCaixa(Resposta::Ok, "falha no comando");
  QCoreApplication::postEvent(&alvo, new QEvent(QEvent::User));
  QCoreApplication::sendPostedEvents(&alvo);
  EXPECT_EQ(roteiro().Pedidos().size(), 1u);
}

TEST(Aplicacao, AmbienteDoPrograma)
{
  EXPECT_EQ(QLocale().decimalPoint(), ".");
  EXPECT_EQ(QApplication::font().family(), "Liberation Sans");
  EXPECT_EQ(QApplication::font().pointSize(), 8);
  Configuracao().setValue(ChaveEm("Teste", Chave::Top), 5);
  Configuracao().sync();
  // The settings must lie under the test's temporary directory, so that a run does not write to
  // the user's own configuration.
  EXPECT_TRUE(Configuracao().fileName().startsWith(qEnvironmentVariable("TEST_TMPDIR")))
      << Configuracao().fileName().toStdString();
  EXPECT_EQ(Configuracao().value("Teste/Top").toInt(), 5);
  EXPECT_EQ(Configuracao().format(), QSettings::IniFormat);
}
