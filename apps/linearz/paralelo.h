// A second thread for the passes that split their models in two parts.
//
// executa(f) runs f(1) on the worker and f(0) on the caller and returns once both are done; an
// exception of either part is raised again on the caller (the caller's own first). The worker
// waits, blocked, between passes and ends with the object.
#ifndef APPS_LINEARZ_PARALELO_H
#define APPS_LINEARZ_PARALELO_H

#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

class PARALELO
{
public:
  PARALELO();
  ~PARALELO();
  PARALELO(const PARALELO &) = delete;
  PARALELO &operator=(const PARALELO &) = delete;

  void executa(const std::function<void(int)> &f);

  // The threads of the simulations' model passes when nothing chose them: VZ_SIM_THREADS (1 or
  // 2), else 2 on a machine of at least two processors.
  static int padrao();

private:
  void laco();

  std::mutex mx_;
  std::condition_variable pede_, pronto_;
  const std::function<void(int)> *tarefa_ = nullptr;
  unsigned long pedidos_ = 0, feitos_ = 0;
  bool fim_ = false;
  std::exception_ptr erro_;
  std::thread t_;
};

#endif
