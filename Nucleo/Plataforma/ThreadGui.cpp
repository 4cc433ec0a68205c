#include "Nucleo/Plataforma/ThreadGui.h"

#include "Nucleo/Plataforma/Textos.h"
#include "utils/numeric/excecao.h"

#include <QEventLoop>
#include <QMetaObject>
#include <QTimer>

#include <chrono>
#include <memory>

bool NaThreadGuiAgora()
{
  QCoreApplication *app = QCoreApplication::instance();
  return !app || QThread::currentThread() == app->thread();
}

namespace {

struct Passagem
{
  std::mutex m;
  std::condition_variable cv;
  bool feita = false;
};

// Held by a caller while it queues its call: the GUI side takes it before reading anything of
// the call, whose memory the caller wrote.
std::mutex &MutexEntrega()
{
  static std::mutex m;
  return m;
}

} // namespace

void EsperaNaThreadGui(const std::function<void()> &f)
{
  // Everything the caller wrote before queueing (the call itself included) is released by the
  // hand-over mutex, which the GUI side takes first; the end is marked under the call's own
  // mutex, which the caller waits on.
  auto p = std::make_shared<Passagem>();
  std::unique_lock<std::mutex> entrega(MutexEntrega());
  QMetaObject::invokeMethod(
      QCoreApplication::instance(),
      [p, &f] {
        { std::lock_guard<std::mutex> inicio(MutexEntrega()); }
        f();
        std::lock_guard<std::mutex> fim(p->m);
        p->feita = true;
        p->cv.notify_one();
      },
      Qt::QueuedConnection);
  entrega.unlock();
  std::unique_lock<std::mutex> trava(p->m);
  p->cv.wait(trava, [&] { return p->feita; });
}

TrabalhadorBase::TrabalhadorBase(QObject *pai) : QThread(pai) {}

TrabalhadorBase::~TrabalhadorBase()
{
  // A run still going here is its owner's fault; keep the process sound at least. The worker may
  // be waiting for the GUI thread, which therefore keeps serving its calls meanwhile.
  Para();
  for (;;) {
    {
      std::unique_lock<std::mutex> trava(mutexFim_);
      if (condFim_.wait_for(trava, std::chrono::milliseconds(10), [this] { return acabou_; }))
        break;
    }
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  }
  // Past its last call into the GUI thread the worker only returns.
  wait();
}

void TrabalhadorBase::Inicia()
{
  if (rodando_)
    return;
  parar_ = false;
  pausa_ = false;
  pausado_ = 0;
  erro_.clear();
  // The last run is past its end handler: it only returns now, and a thread still returning
  // would ignore start().
  wait();
  rodando_ = true;
  {
    std::lock_guard<std::mutex> trava(mutexFim_);
    acabou_ = false;
  }
  start();
}

void TrabalhadorBase::Para()
{
  std::lock_guard<std::mutex> trava(mutexPausa_);
  parar_ = true;
  condPausa_.notify_all();
}

void TrabalhadorBase::Pausa()
{
  std::lock_guard<std::mutex> trava(mutexPausa_);
  pausa_ = true;
}

void TrabalhadorBase::Continua()
{
  std::lock_guard<std::mutex> trava(mutexPausa_);
  pausa_ = false;
  condPausa_.notify_all();
}

bool TrabalhadorBase::Checa()
{
  if (pausa_ && !parar_) {
    const auto inicio = std::chrono::steady_clock::now();
    std::unique_lock<std::mutex> trava(mutexPausa_);
    emPausa_ = true;
    condPausa_.wait(trava, [this] { return !pausa_ || parar_; });
    emPausa_ = false;
    pausado_ += std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - inicio)
                    .count();
  }
  return !parar_;
}

namespace {

QString TextoExcecao(const std::exception_ptr &e)
{
  try {
    std::rethrow_exception(e);
  } catch (const EXCEPTION &x) {
    return QString::fromUtf8(x.msg());
  } catch (const std::exception &x) {
    return QString::fromUtf8(x.what());
  } catch (...) {
    return Texto(1020);
  }
}

} // namespace

void TrabalhadorBase::run()
{
  try {
    Executa();
  } catch (...) {
    erro_ = TextoExcecao(std::current_exception());
  }
  NaThreadGui([this] { Fim(); });
  std::lock_guard<std::mutex> trava(mutexFim_);
  acabou_ = true;
  condFim_.notify_all();
}

void TrabalhadorBase::Fim()
{
  rodando_ = false;
  // Queued first, so that an end handler that throws still frees the worker.
  if (apaga_)
    deleteLater();
  try {
    Terminou();
  } catch (...) {
    erro_ = TextoExcecao(std::current_exception());
  }
  try {
    emit terminou();
  } catch (...) {
    erro_ = TextoExcecao(std::current_exception());
  }
}

bool TrabalhadorBase::Espera(int ms)
{
  if (!rodando_)
    return true;
  QEventLoop laco;
  connect(this, &TrabalhadorBase::terminou, &laco, &QEventLoop::quit);
  QTimer prazo;
  if (ms >= 0) {
    prazo.setSingleShot(true);
    connect(&prazo, &QTimer::timeout, &laco, &QEventLoop::quit);
    prazo.start(ms);
  }
  if (rodando_)
    laco.exec(QEventLoop::ExcludeUserInputEvents);
  return !rodando_;
}
