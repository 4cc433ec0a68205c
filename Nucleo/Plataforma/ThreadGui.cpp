#include "Nucleo/Plataforma/ThreadGui.h"

#include "Nucleo/Plataforma/Textos.h"
#include "utils/numeric/excecao.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

bool NaThreadGuiAgora()
{
  QCoreApplication *app = QCoreApplication::instance();
  return !app || QThread::currentThread() == app->thread();
}

TrabalhadorBase::TrabalhadorBase(QObject *pai) : QThread(pai)
{
  connect(this, &QThread::finished, this, &TrabalhadorBase::Fim, Qt::QueuedConnection);
}

TrabalhadorBase::~TrabalhadorBase()
{
  // A run still going here is its owner's fault; keep the process sound at least.
  parar_ = true;
  while (isRunning() && !wait(QDeadlineTimer(10)))
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TrabalhadorBase::Inicia()
{
  if (rodando_)
    return;
  parar_ = false;
  erro_.clear();
  rodando_ = true;
  start();
}

void TrabalhadorBase::run()
{
  try {
    Executa();
  } catch (const EXCEPTION &e) {
    erro_ = QString::fromUtf8(e.msg());
  } catch (const std::exception &e) {
    erro_ = QString::fromUtf8(e.what());
  } catch (...) {
    erro_ = Texto(1020);
  }
}

void TrabalhadorBase::Fim()
{
  if (!rodando_)
    return;
  wait();
  rodando_ = false;
  Terminou();
  emit terminou();
  if (apaga_)
    deleteLater();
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
