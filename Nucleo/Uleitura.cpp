/*
 * Loads or deletes a network on a worker thread while the GUI thread stays in AteOFim, serving
 * events until the worker ends. LeCaso starts a Leitor, which announces each pass and step to the
 * progress window and leaves its finer progress in two atomics that a timer polls. Its result
 * fields are copied out after the worker has ended, and the network then goes to troca, to the
 * returned CasoLido or to DescartaCaso. Retencao must be alive before a worker starts, because it
 * redirects the message hook and holds back user input for that time.
 */
#include "Nucleo/Uleitura.h"

#include "Nucleo/Plataforma/Codificacao.h"
#include "Nucleo/Plataforma/Cria.h"
#include "Nucleo/Plataforma/Textos.h"
#include "Nucleo/Plataforma/ThreadGui.h"
#include "Nucleo/Uicons.h"
#include "Nucleo/Uinterf.h"
#include "apps/events.h"
#include "io/ioxml/loadxml.h"
#include "see/ativacao.h"
#include "see/nvsee.h"
#include "utils/global.h"
#include "utils/numeric/excecao.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <array>
#include <atomic>

int EsperaJanelaLeitura = 400;
bool DescartandoCaso = false;

namespace {

// The bar: the reading (parse, then passes 1 to 9 by their usual share of its time), the topology,
// the models' activation and the deletion of the case replaced, in thousandths.
constexpr std::array<int, 10> PesoPasso = {70, 0, 22, 340, 145, 15, 30, 25, 85, 23};
// FimLeitura has to equal the sum of PesoPasso: 70+0+22+340+145+15+30+25+85+23 = 755. With another
// sum the bar would jump or stand still when the topology begins.
constexpr int FimLeitura = 755, FimTopologia = 780, FimModelos = 960, FimBarra = 1000;

// A read stopped by its window.
struct Parada
{
};

// One pointer per thread: set by a worker for the length of its Executa and null elsewhere, so
// Recolhe tells a worker's message from a GUI one without a lock.
thread_local QStringList *recolhidas = nullptr;
tnotificamsg ganchoAnterior = nullptr;
// Set by LeCaso once its worker has ended, so that a DescartaCaso called from there or from inside
// troca reuses the window on screen instead of opening a second one.
TwLEITURA *janelaLeitura = nullptr;

// The message hook during a read: the worker's messages are kept, any other goes on as before.
void Recolhe(int codigo, const char *tipo, void *objeto, const char *msg)
{
  if (recolhidas)
    recolhidas->append(LinhaMensagem(tipo, objeto, msg));
  else if (ganchoAnterior)
    ganchoAnterior(codigo, tipo, objeto, msg);
}

// The network and the window are borrowed and must outlive the worker. The public result fields
// are plain because the GUI thread reads them after AteOFim returns; the two progress counters are
// read during the run and so are atomic.
class Leitor : public TrabalhadorBase
{
public:
  Leitor(const QString &caminho, SEE *sistema, TwLEITURA *janela)
      : caminho_(QFile::encodeName(caminho).toStdString()), sistema_(sistema), janela_(janela)
  {
  }

  // Relaxed order is enough: each counter stands alone and announces no other data.
  long long Posicao() const { return posicao_.load(std::memory_order_relaxed); }
  int Ativacao() const { return ativacao_.load(std::memory_order_relaxed); }

  int codigo = 0;
  bool cancelado = false, lido = false;
  QString erro, erroModelos;
  QStringList mensagens;

protected:
  // Turns each way a read can end into a field, so that no exception leaves the thread. After a
  // stop or an error lido is still false.
  void Executa() override
  {
    recolhidas = &mensagens;
    // A negative position means that the call carries no offset. Only a change of pass crosses to
    // the GUI thread, where the worker has to wait; offsets are just stored for the timer to pick
    // up.
    avancoleitura = [this](int passo, long long posicao) {
      if (posicao >= 0)
        posicao_.store(posicao, std::memory_order_relaxed);
      if (passo != passo_)
        Informa(EtapaLeitura::Arquivo, passo_ = passo);
      if (Parado())
        throw Parada{};
    };
    try {
      Le();
    } catch (const Parada &) {
      cancelado = true;
    } catch (const EXCEPTION &e) {
      erro = DoMotor(e.msg());
    } catch (...) {
      erro = Texto(1020);
    }
    // Both callbacks capture this, and the Leitor is a local of LeCaso, so leaving them set would
    // leave them pointing at a dead object.
    avancoleitura = nullptr;
    avancoativacao = nullptr;
    recolhidas = nullptr;
  }

private:
  void Le()
  {
    codigo = loadsee(caminho_.c_str(), sistema_, "KAVEL");
    // A refusal by the loader is a code and not an exception: erro stays empty, lido stays false
    // and the topology is not built.
    if (codigo != 0)
      return;
    if (!Checa())
      throw Parada{};
    Informa(EtapaLeitura::Topologia, 0);
    sistema_->montatopologia(1);
    if (!Checa())
      throw Parada{};
    Informa(EtapaLeitura::Modelos, 0);
    avancoativacao = [this](int feitos, int total) {
      // 1000LL widens the product before the division, so large counts do not overflow int: 3 of 8
      // units gives 375. A total of 0 gives 0 instead of a division by zero.
      ativacao_.store(total > 0 ? static_cast<int>(1000LL * feitos / total) : 0, std::memory_order_relaxed);
      if (Parado())
        throw Parada{};
    };
    // A failure here costs the models and not the read: erroModelos is filled and lido still
    // becomes true. Parada is rethrown first, or the last handler would report a cancel as a model
    // error.
    try {
      sistema_->ativadata("LFLOW");
    } catch (const Parada &) {
      throw;
    } catch (const EXCEPTION &e) {
      erroModelos = DoMotor(e.msg());
    } catch (...) {
      erroModelos = Texto(1120);
    }
    lido = true;
  }

  void Informa(int etapa, int passo)
  {
    NaThreadGui([&] { janela_->Avanca(etapa, passo); });
  }

  std::string caminho_;
  SEE *sistema_;
  TwLEITURA *janela_;
  // Starts at -1 so that pass 0 already counts as a change and is announced.
  int passo_ = -1;
  std::atomic<long long> posicao_{0};
  std::atomic<int> ativacao_{0};
};

// Deletes a case; its messages go nowhere (the log is of the case that stays).
class Apagador : public TrabalhadorBase
{
public:
  Apagador(SEE *sistema, EVENTS *eventos) : sistema_(sistema), eventos_(eventos) {}

protected:
  void Executa() override
  {
    QStringList descartadas;
    // The list is local, so the pointer to it has to be cleared before the function returns.
    recolhidas = &descartadas;
    delete eventos_;
    delete sistema_;
    recolhidas = nullptr;
  }

private:
  SEE *sistema_;
  EVENTS *eventos_;
};

// User input goes to the progress window only, as if it were modal from the start.
class SoJanela : public QObject
{
public:
  explicit SoJanela(QWidget *janela) : janela_(janela) {}

protected:
  bool eventFilter(QObject *alvo, QEvent *e) override
  {
    // The worker's calls are events posted to the application: their receiver is looked at first,
    // so that the filter never reads an event another thread wrote but Qt handed over.
    if (!alvo->isWidgetType() && !alvo->isWindowType() && !qobject_cast<QAction *>(alvo))
      return false;
    switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::ShortcutOverride:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
      break;
    default:
      return false;
    }
    // Input reaches the platform window first, then its widgets; shortcuts go to their actions.
    if (auto *w = qobject_cast<QWidget *>(alvo))
      return w->window() != janela_;
    // windowHandle() is null until the progress window has a native window, so until then input to
    // every platform window is swallowed.
    if (auto *w = qobject_cast<QWindow *>(alvo))
      return w != janela_->windowHandle();
    return e->type() == QEvent::Shortcut || e->type() == QEvent::ShortcutOverride;
  }

private:
  QWidget *janela_;
};

// While a worker reads or deletes: its engine messages are kept apart (the hook is set before the
// worker starts and put back after its end, on the GUI thread), and user input reaches only the
// progress window.
class Retencao
{
public:
  explicit Retencao(QWidget *janela) : filtro_(janela)
  {
    // Guards nest, since the one in LeCaso is still alive when DescartaCaso makes its own. Only
    // the outermost saves the hook; an inner one would save Recolhe as its own predecessor, and a
    // GUI message would then recurse without end.
    if (niveis_++ == 0) {
      ganchoAnterior = notificamsg;
      if (notificamsg)
        notificamsg = &Recolhe;
    }
    // Each level adds a filter and an event must pass them all, so nested guards have to name the
    // same window; janelaLeitura provides for that.
    qApp->installEventFilter(&filtro_);
  }
  ~Retencao()
  {
    qApp->removeEventFilter(&filtro_);
    if (--niveis_ == 0) {
      notificamsg = ganchoAnterior;
      ganchoAnterior = nullptr;
    }
  }
  Retencao(const Retencao &) = delete;
  Retencao &operator=(const Retencao &) = delete;

private:
  SoJanela filtro_;
  static inline int niveis_ = 0;
};

// Runs the worker to its end, serving the GUI's events. An application quitting ends event loops
// at once: the worker is waited for all the same, since its results are read after.
void AteOFim(TrabalhadorBase &t)
{
  // The signal is connected before the start, so the end of a very short job is not missed.
  QEventLoop laco;
  QObject::connect(&t, &TrabalhadorBase::terminou, &laco, &QEventLoop::quit);
  t.Inicia();
  if (t.Rodando())
    laco.exec();
  // Keeps serving events instead of blocking, because the worker may be waiting inside NaThreadGui
  // for this very thread.
  while (t.Rodando())
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// Shows the window once the work has taken EsperaJanelaLeitura ms.
void MostraDepois(QTimer &mostra, TwLEITURA *janela)
{
  // The timer belongs to the caller and dies with its scope, so a job shorter than the delay never
  // shows the window. Modality is set before show() because Qt ignores a change on a visible
  // window.
  mostra.setSingleShot(true);
  QObject::connect(&mostra, &QTimer::timeout, janela, [janela] {
    janela->setWindowModality(Qt::ApplicationModal);
    janela->show();
  });
  mostra.start(EsperaJanelaLeitura);
}

} // namespace

TwLEITURA::TwLEITURA(QWidget *pai, const QString &caminho)
    : QDialog(pai, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      tamanho_(static_cast<double>(std::max<qint64>(QFileInfo(caminho).size(), 1)))
{
  setObjectName("wLEITURA");
  setWindowTitle("Abrindo Caso");
  resize(420, 150);

  auto *img = Cria<QLabel>(this, "imgLEITURA");
  img->setFixedSize(60, 64);
  img->setAlignment(Qt::AlignCenter);
  img->setPixmap(Figura("aguarde"));
  lblArquivo = Cria<QLabel>(this, "lblArquivo", "Carregando arquivo do sistema elétrico ...\n" +
                                                    QFileInfo(caminho).fileName());
  lblArquivo->setWordWrap(true);
  lblEtapa = Cria<QLabel>(this, "lblEtapa", "Lendo o arquivo ...");
  pbrLeitura = Cria<QProgressBar>(this, "pbrLeitura");
  pbrLeitura->setRange(0, FimBarra);
  pbrLeitura->setValue(0);
  btnCancelar = Cria<QPushButton>(this, "btnCancelar", "Cancelar");
  btnCancelar->setFixedSize(90, 25);
  connect(btnCancelar, &QPushButton::clicked, this, [this] {
    if (cancelado_)
      return;
    cancelado_ = true;
    btnCancelar->setEnabled(false);
    lblEtapa->setText("Cancelando ...");
    emit cancelar();
  });

  auto *grade = new QGridLayout(this);
  grade->addWidget(img, 0, 0, 3, 1, Qt::AlignTop);
  grade->addWidget(lblArquivo, 0, 1);
  grade->addWidget(lblEtapa, 1, 1);
  grade->addWidget(pbrLeitura, 2, 1);
  auto *botoes = new QHBoxLayout;
  botoes->addStretch(1);
  botoes->addWidget(btnCancelar);
  grade->addLayout(botoes, 3, 0, 1, 2);
  grade->setColumnStretch(1, 1);
}

// Does not call the base class, so the dialog stays up until the worker has ended. click() does
// nothing on a disabled button, which makes Esc harmless after a cancel and while a case is being
// deleted.
void TwLEITURA::reject()
{
  btnCancelar->click();
}

// The progress inside the step is zeroed first, or the offset of the previous pass would be
// credited to the new one.
void TwLEITURA::Avanca(int etapa, int passo)
{
  etapa_ = etapa;
  passo_ = passo;
  posicao_ = 0;
  ativacao_ = 0;
  Atualiza();
  emit avancou(etapa, passo);
}

void TwLEITURA::Posicao(long long posicao)
{
  if (etapa_ != EtapaLeitura::Arquivo || passo_ < 1 || posicao == posicao_)
    return;
  posicao_ = posicao;
  Atualiza();
}

void TwLEITURA::Ativacao(int milesimos)
{
  if (etapa_ != EtapaLeitura::Modelos || milesimos == ativacao_)
    return;
  ativacao_ = milesimos;
  Atualiza();
}

// Pass 3 at half the file gives 70+0+22 for the passes done plus 340*0.5, so 262. Models at 500
// thousandths give 780+180*500/1000 = 870. The topology keeps the initial 755.
void TwLEITURA::Atualiza()
{
  int valor = FimLeitura;
  if (etapa_ == EtapaLeitura::Arquivo) {
    valor = 0;
    for (int p = 0; p < passo_ && p < static_cast<int>(PesoPasso.size()); ++p)
      valor += PesoPasso[p];
    if (passo_ >= 1 && passo_ < static_cast<int>(PesoPasso.size()))
      valor += static_cast<int>(PesoPasso[passo_] * std::min(1.0, static_cast<double>(posicao_) / tamanho_));
  } else if (etapa_ == EtapaLeitura::Modelos) {
    valor = FimTopologia + (FimModelos - FimTopologia) * std::clamp(ativacao_, 0, 1000) / 1000;
  } else if (etapa_ == EtapaLeitura::Fechando) {
    valor = FimModelos;
  }
  if (etapa_ == EtapaLeitura::Fechando) {
    btnCancelar->setEnabled(false);
    if (!cancelado_)
      lblEtapa->setText("Fechando o caso anterior ...");
  } else if (!cancelado_) {
    if (etapa_ == EtapaLeitura::Arquivo)
      lblEtapa->setText(passo_ < 1 ? QString("Lendo o arquivo ...")
                                   : QString("Lendo o arquivo: passo %1 de 9").arg(passo_));
    else if (etapa_ == EtapaLeitura::Topologia)
      lblEtapa->setText("Montando a topologia ...");
    else
      lblEtapa->setText(Texto(1022));
  }
  // The larger value wins, so the bar never moves back.
  pbrLeitura->setValue(std::max(pbrLeitura->value(), valor));
}

CasoLido LeCaso(const QString &caminho, QWidget *pai, const std::function<void(std::unique_ptr<SEE>)> &troca)
{
  CasoLido r;
  auto sistema = std::make_unique<SEE>(ParaMotor(Texto(1064)).c_str());
  sistema->area()->setname(ParaMotor(Texto(1065)).c_str());

  TwLEITURA janela(pai, caminho);
  Leitor leitor(caminho, sistema.get(), &janela);
  QObject::connect(&janela, &TwLEITURA::cancelar, &janela, [&leitor] { leitor.Para(); });
  QTimer mostra, posicao;
  MostraDepois(mostra, &janela);
  QObject::connect(&posicao, &QTimer::timeout, &janela, [&] {
    janela.Posicao(leitor.Posicao());
    janela.Ativacao(leitor.Ativacao());
  });
  posicao.start(50);

  Retencao retencao(&janela);
  AteOFim(leitor);
  posicao.stop();

  r.codigo = leitor.codigo;
  // A click that came after the worker's last check still counts: the read may be whole, yet
  // r.lido becomes false and the network is deleted below.
  r.cancelado = leitor.cancelado || janela.Cancelado();
  r.erro = leitor.erro;
  r.erroModelos = leitor.erroModelos;
  r.mensagens = leitor.mensagens;
  r.lido = leitor.lido && !r.cancelado;
  janelaLeitura = &janela;
  if (r.lido && troca) {
    // From here the replacement is under way and cannot be undone. troca takes ownership, so
    // r.sistema stays null.
    janela.btnCancelar->setEnabled(false);
    troca(std::move(sistema));
  } else if (r.lido) {
    r.sistema = std::move(sistema);
  } else {
    DescartaCaso(sistema.release(), nullptr, pai);
  }
  janelaLeitura = nullptr;
  return r;
}

void DescartaCaso(SEE *sistema, EVENTS *eventos, QWidget *pai)
{
  if (!sistema && !eventos)
    return;
  const bool antes = DescartandoCaso;
  DescartandoCaso = true;
  {
    // Order of declaration matters: the guard goes first, then the timer, then the window they
    // both refer to.
    std::unique_ptr<TwLEITURA> propria;
    TwLEITURA *janela = janelaLeitura;
    QTimer mostra;
    if (janela) {
      janela->Avanca(EtapaLeitura::Fechando, 0);
    } else {
      propria = std::make_unique<TwLEITURA>(pai, QString());
      janela = propria.get();
      janela->setWindowTitle("Fechando Caso");
      janela->lblArquivo->setText("Liberando a memória do caso ...");
      janela->Avanca(EtapaLeitura::Fechando, 0);
      // Must follow Avanca, which writes the text about the previous case into this label.
      janela->lblEtapa->setText("Fechando o caso ...");
      MostraDepois(mostra, janela);
    }
    Retencao retencao(janela);
    Apagador apagador(sistema, eventos);
    AteOFim(apagador);
  }
  DescartandoCaso = antes;
}
