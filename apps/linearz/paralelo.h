// A second thread for the passes that split their work in two parts.
//
// executa(f) runs f(0) on the caller and f(1) on the worker and returns once both are done; an
// exception of either part is raised again on the caller (the caller's own first). A part 1 the
// worker has not taken up by the time part 0 ends (it was not given a processor yet) is run by the
// caller itself, so the parts must not wait for each other. The worker ends with the object. The parts are taken by reference (Chamada), so a pass allocates nothing.
//
// Waking a blocked thread costs tens to hundreds of microseconds (more on a busy machine), and an
// iteration hands over several passes a few milliseconds apart: so each side first watches the
// counters for a while (ESPERA) and only then blocks. The worker, done with a pass, watches for
// the next; the caller, done with its part, watches for the worker's end.
#ifndef APPS_LINEARZ_PARALELO_H
#define APPS_LINEARZ_PARALELO_H

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <type_traits>

// A callable referred to for the length of a call, without a copy: the object it was made from
// must outlive it (a lambda passed straight to the call does).
template <class S> class Chamada;
template <class R, class... A> class Chamada<R(A...)>
{
public:
  template <class F, class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, Chamada>>>
  Chamada(F &&f) // NOLINT: made implicitly from the lambda at the call
      : o_(const_cast<void *>(static_cast<const void *>(&f))),
        c_([](void *o, A... a) -> R { return (*static_cast<std::remove_reference_t<F> *>(o))(a...); })
  {
  }
  R operator()(A... a) const { return c_(o_, a...); }

private:
  void *o_;
  R (*c_)(void *, A...);
};

class PARALELO
{
public:
  PARALELO();
  ~PARALELO();
  PARALELO(const PARALELO &) = delete;
  PARALELO &operator=(const PARALELO &) = delete;

  void executa(Chamada<void(int)> f);

  // The part this thread runs now: 1 while it runs a pass's part 1 (the worker, or the caller that
  // took it up), else 0.
  static int parte() { return parte_; }

  // The threads of the analyses' passes (the simulations', the general load flow's) when nothing
  // chose them: VZ_SIM_THREADS (1 or 2), else 2 on a machine of at least two processors.
  static int padrao();

private:
  void laco();

  // Watches until pronto() holds or ESPERA has passed; whether it holds.
  template <class P> static bool vigia(P pronto);
  static constexpr std::chrono::microseconds ESPERA{5000};

  std::mutex mx_;
  std::condition_variable pede_, pronto_;
  const Chamada<void(int)> *tarefa_ = nullptr;
  // Written under mx_, read there or watched outside it.
  std::atomic<unsigned long> pedidos_{0}, tomados_{0}, feitos_{0};
  std::atomic<bool> fim_{false};
  std::exception_ptr erro_;
  std::thread t_;
  static thread_local int parte_;
};

#endif
