#include "utils/lotes.h"

#include <mutex>
#include <new>

namespace
{
class Lotes
{
public:
  void *pega(std::size_t tam)
  {
    std::lock_guard<std::mutex> trava(m_);
    ++vivos_;
    if (livre_) {
      void *p = livre_;
      livre_ = *static_cast<void **>(p);
      return p;
    }
    if ((std::size_t)(fim_ - prox_) < tam) {
      // Each block's first word chains it to the one made before.
      auto *b = static_cast<char *>(::operator new(BLOCO));
      *reinterpret_cast<char **>(b) = blocos_;
      blocos_ = b;
      prox_ = b + sizeof(char *);
      fim_ = b + BLOCO;
    }
    void *p = prox_;
    prox_ += tam;
    return p;
  }
  void solta(void *p)
  {
    std::lock_guard<std::mutex> trava(m_);
    *static_cast<void **>(p) = livre_;
    livre_ = p;
    if (--vivos_ == 0) {
      // The last one of its size: the blocks go back to malloc (a case closed gives its memory
      // back, as its objects' own would).
      while (blocos_) {
        char *b = blocos_;
        blocos_ = *reinterpret_cast<char **>(b);
        ::operator delete(b);
      }
      livre_ = nullptr;
      prox_ = fim_ = nullptr;
    }
  }

private:
  static constexpr std::size_t BLOCO = 16384 - 16; // malloc's own header makes it 16 KB
  std::mutex m_;
  std::size_t vivos_ = 0; // slots handed out and not freed
  void *livre_ = nullptr;
  char *prox_ = nullptr, *fim_ = nullptr;
  char *blocos_ = nullptr;
};

bool servido(std::size_t n)
{
  return n > 0 && n <= MAXLOTE && n % 8 == 0;
}

Lotes &lotes(std::size_t n)
{
  // Never destroyed: objects may outlive static destruction.
  static Lotes *const t = new Lotes[MAXLOTE / 8];
  return t[n / 8 - 1];
}
} // namespace

void *pegalote(std::size_t n)
{
  return servido(n) ? lotes(n).pega(n) : ::operator new(n);
}

void soltalote(void *p, std::size_t n)
{
  if (!p)
    return;
  if (servido(n))
    lotes(n).solta(p);
  else
    ::operator delete(p);
}
