#include "apps/linearz/paralelo.h"

#include <cstdlib>

PARALELO::PARALELO() : t_([this] { laco(); }) {}

PARALELO::~PARALELO()
{
  {
    std::lock_guard<std::mutex> l(mx_);
    fim_ = true;
  }
  pede_.notify_one();
  t_.join();
}

void PARALELO::laco()
{
  std::unique_lock<std::mutex> l(mx_);
  for (;;) {
    pede_.wait(l, [this] { return fim_ || pedidos_ != feitos_; });
    if (fim_)
      return;
    const std::function<void(int)> *f = tarefa_;
    l.unlock();
    std::exception_ptr e;
    try {
      (*f)(1);
    } catch (...) {
      e = std::current_exception();
    }
    l.lock();
    erro_ = e;
    feitos_ = pedidos_;
    pronto_.notify_one();
  }
}

void PARALELO::executa(const std::function<void(int)> &f)
{
  {
    std::lock_guard<std::mutex> l(mx_);
    tarefa_ = &f;
    ++pedidos_;
  }
  pede_.notify_one();
  std::exception_ptr proprio;
  try {
    f(0);
  } catch (...) {
    proprio = std::current_exception();
  }
  std::exception_ptr outro;
  {
    std::unique_lock<std::mutex> l(mx_);
    pronto_.wait(l, [this] { return feitos_ == pedidos_; });
    outro = erro_;
    erro_ = nullptr;
    tarefa_ = nullptr;
  }
  if (proprio)
    std::rethrow_exception(proprio);
  if (outro)
    std::rethrow_exception(outro);
}

int PARALELO::padrao()
{
  if (const char *e = std::getenv("VZ_SIM_THREADS")) {
    const int n = std::atoi(e);
    if (n == 1 || n == 2)
      return n;
  }
  return std::thread::hardware_concurrency() >= 2 ? 2 : 1;
}
