// Work off the GUI thread.
//
// NaThreadGui(f) runs f on the GUI thread and returns its result: directly when called there,
// else through a queued call that the calling thread waits for. An exception thrown by f is
// carried back and rethrown in the caller's thread; none reaches Qt's event loop. The GUI thread
// must keep its event loop running while workers call it: it never blocks on a worker but through
// TrabalhadorBase::Espera.
//
// TrabalhadorBase: a thread that runs Executa once per Inicia. Its inputs are set before Inicia;
// Executa checks Parado() between steps; progress goes out by queued signals or NaThreadGui; an
// exception escaping Executa ends the run and its text is kept in Erro(). The run's last act is a
// call into the GUI thread that runs Terminou (take the results there), then emits terminou(),
// then schedules the worker's deletion if ApagaAoTerminar was set. Its owner stops a running
// worker (Para, then Espera) before destroying it.
//
// Pause gate: on the GUI thread Pausa asks the worker to wait at its next check and Continua lets
// it go on; Para also wakes a waiting worker, which then ends. The worker's checks are Checa, placed
// where it holds no lock and waits for no call into the GUI thread; the time spent waiting there
// (TempoPausado) is left out of a run's timings by the worker that reports them.
//
// Every hand-over between the two threads (the waiting call, the end of the run, the deletion)
// goes through a std::mutex, so that a thread checker sees the order of the two sides.
#ifndef NUCLEO_PLATAFORMA_THREADGUI_H
#define NUCLEO_PLATAFORMA_THREADGUI_H

#include <QCoreApplication>
#include <QString>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <type_traits>

bool NaThreadGuiAgora();
// Runs f on the GUI thread while the calling (non-GUI) thread waits; f must not throw.
void EsperaNaThreadGui(const std::function<void()> &f);

template <class F>
auto NaThreadGui(F &&f) -> std::invoke_result_t<F &>
{
  using R = std::invoke_result_t<F &>;
  if (NaThreadGuiAgora())
    return f();
  std::exception_ptr erro;
  if constexpr (std::is_void_v<R>) {
    EsperaNaThreadGui([&] {
      try {
        f();
      } catch (...) {
        erro = std::current_exception();
      }
    });
    if (erro)
      std::rethrow_exception(erro);
  } else {
    std::optional<R> r;
    EsperaNaThreadGui([&] {
      try {
        r.emplace(f());
      } catch (...) {
        erro = std::current_exception();
      }
    });
    if (erro)
      std::rethrow_exception(erro);
    return std::move(*r);
  }
}

class TrabalhadorBase : public QThread
{
  Q_OBJECT

public:
  explicit TrabalhadorBase(QObject *pai = nullptr);
  ~TrabalhadorBase() override;

  // Starts a run unless one is going; clears the stop flag and the error.
  void Inicia();
  void Para();
  bool Parado() const { return parar_; }
  void Pausa();
  void Continua();
  // A pause is asked; the worker waits at the gate.
  bool PausaPedida() const { return pausa_; }
  bool EmPausa() const { return emPausa_; }
  // Milliseconds the present (or last) run waited at the gate.
  double TempoPausado() const { return pausado_.load() / 1000.0; }
  // On the GUI thread: waits for the end of the run (and its Terminou) while serving the calls
  // and events of the GUI; true when the run ended within the time (ms, -1 for no limit).
  bool Espera(int ms = -1);
  bool Rodando() const { return rodando_; }
  QString Erro() const { return erro_; }
  void ApagaAoTerminar(bool apaga) { apaga_ = apaga; }

signals:
  void terminou();

protected:
  // Worker thread.
  virtual void Executa() = 0;
  // GUI thread, once per run, after Executa returned or raised.
  virtual void Terminou() {}
  // Worker thread: waits while a pause is asked; whether the run goes on (no stop asked).
  bool Checa();
  // Worker thread, during Executa: the run's error as Erro() will give it.
  void DefineErro(const QString &texto) { erro_ = texto; }

private:
  void run() final;
  void Fim();

  std::atomic<bool> parar_{false};
  std::atomic<bool> pausa_{false}, emPausa_{false};
  std::atomic<long long> pausado_{0};  // microseconds
  std::mutex mutexPausa_;
  std::condition_variable condPausa_;
  bool rodando_ = false;
  bool apaga_ = false;
  QString erro_;
  // Set by the worker once it has nothing left to do with this object.
  std::mutex mutexFim_;
  std::condition_variable condFim_;
  bool acabou_ = true;
};

#endif
