/*
 * Keeps the event loop running when a handler throws and runs the functions that refresh the
 * windows' actions. PreparaAplicacao needs the application object to exist already, because its
 * timer belongs to qApp. That timer and the dialogs in Caixas.cpp both call AtualizaAcoes, which
 * walks the list that RegistraAtualizacao fills.
 */
#include "Nucleo/Plataforma/Aplicacao.h"

#include "Nucleo/Plataforma/Caixas.h"
#include "Nucleo/Plataforma/Textos.h"
#include "utils/numeric/excecao.h"

#include <QFont>
#include <QLocale>
#include <QPointer>
#include <QTimer>

#include <clocale>
#include <vector>

namespace {

struct Atualizacao
{
  QPointer<QObject> dono;
  std::function<void()> atualiza;
};

std::vector<Atualizacao> &Atualizacoes()
{
  static std::vector<Atualizacao> v;
  return v;
}

} // namespace

Aplicacao::Aplicacao(int &argc, char **argv) : QApplication(argc, argv) {}

bool Aplicacao::notify(QObject *alvo, QEvent *evento)
{
  try {
    return QApplication::notify(alvo, evento);
  } catch (const EXCEPTION &e) {
    MsgErro(QString::fromUtf8(e.msg()));
  } catch (const std::exception &e) {
    MsgErro(QString::fromUtf8(e.what()));
  } catch (...) {
    MsgErroId(1020);
  }
  // Reached only after an exception: the event is reported as not handled.
  return false;
}

void PreparaAplicacao()
{
  // QApplication's constructor adopts the environment's locale on Unix, so this must run after it.
  std::setlocale(LC_NUMERIC, "C");
  QLocale::setDefault(QLocale::c());
  QFont::insertSubstitution("Tahoma", "Liberation Sans");
  QFont fonte("Liberation Sans");
  fonte.setPointSize(8);
  QApplication::setFont(fonte);

  auto *timer = new QTimer(qApp);
  timer->setObjectName("timerAtualizacao");
  QObject::connect(timer, &QTimer::timeout, qApp, &AtualizaAcoes);
  timer->start(250);
}

void RegistraAtualizacao(QObject *dono, std::function<void()> atualiza)
{
  Atualizacoes().push_back({dono, std::move(atualiza)});
}

void AtualizaAcoes()
{
  auto &v = Atualizacoes();
  std::erase_if(v, [](const Atualizacao &a) { return a.dono.isNull(); });
  // A function may register another while the pass runs: walk by index over a copy's size.
  for (size_t i = 0, n = v.size(); i < n && i < v.size(); ++i)
    if (!v[i].dono.isNull()) {
      // The copy stays valid if the call registers another function and the vector reallocates.
      auto f = v[i].atualiza;
      f();
    }
}
