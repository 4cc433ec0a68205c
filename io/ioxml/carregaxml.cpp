#include "io/ioxml/carregaxml.h"

#include <sys/mman.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <vector>

namespace
{

// The documents of large files are made of millions of nodes in pages the parser asks for one by
// one: taken from the heap, every page of memory they touch is a fault of its own, the larger part
// of a case load on machines where faults are dear. While a file is parsed, its document's pages
// (and the file's buffer) come instead from a few large regions that the kernel may back with huge
// pages; a region is given back whole once every block in it is freed. Every other document, and
// anything allocated after the parse, uses the heap.
struct REGIAO {
  char *base;
  size_t tamanho;
  size_t usado;
  size_t vivos;     // blocks not yet freed
  const void *dono; // the parsing thread while it hands out blocks, null after
};

// Never destroyed: documents held in static storage free their blocks at exit, after
// anything destroyed with them could be.
std::mutex &trava = *new std::mutex;
std::vector<REGIAO> &regioes = *new std::vector<REGIAO>; // under trava
thread_local bool parseando = false;
// This thread's mark on the regions it hands out blocks from.
thread_local const char marca = 0;

constexpr size_t ALINHAMENTO = 64;
constexpr size_t HUGE = size_t(2) << 20;
// The size of the next region of this thread's parse, in proportion to the file: a document takes
// about five times its file. Files whose document fits in less than a huge page use the heap.
thread_local size_t proxima = 0;

size_t arredonda(size_t n, size_t a)
{
  return (n + a - 1) / a * a;
}

REGIAO *novaregiao(size_t minimo)
{
  const size_t n = arredonda(std::max(minimo, proxima), HUGE);
  void *p = mmap(nullptr, n, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (p == MAP_FAILED)
    return nullptr;
#ifdef MADV_HUGEPAGE
  madvise(p, n, MADV_HUGEPAGE);
#endif
  regioes.push_back({static_cast<char *>(p), n, 0, 0, &marca});
  return &regioes.back();
}

REGIAO *regiaode(void *p)
{
  for (REGIAO &r : regioes)
    if (static_cast<char *>(p) >= r.base && static_cast<char *>(p) < r.base + r.tamanho)
      return &r;
  return nullptr;
}

void libera(REGIAO *r)
{
  munmap(r->base, r->tamanho);
  regioes.erase(regioes.begin() + (r - regioes.data()));
}

void *aloca(size_t n)
{
  if (!parseando)
    return std::malloc(n);
  std::lock_guard<std::mutex> g(trava);
  const size_t t = arredonda(std::max<size_t>(n, 1), ALINHAMENTO);
  REGIAO *r = nullptr;
  for (REGIAO &x : regioes)
    if (x.dono == &marca && x.tamanho - x.usado >= t)
      r = &x;
  if (!r)
    r = novaregiao(t);
  if (!r)
    return std::malloc(n);
  void *p = r->base + r->usado;
  r->usado += t;
  ++r->vivos;
  return p;
}

void desaloca(void *p)
{
  if (!p)
    return;
  {
    std::lock_guard<std::mutex> g(trava);
    if (REGIAO *r = regiaode(p)) {
      if (--r->vivos == 0 && !r->dono)
        libera(r);
      return;
    }
  }
  std::free(p);
}

// The regions of this thread's parse stop handing out blocks; an empty one goes at once.
void fecha()
{
  std::lock_guard<std::mutex> g(trava);
  for (size_t i = regioes.size(); i-- > 0;)
    if (regioes[i].dono == &marca) {
      regioes[i].dono = nullptr;
      if (regioes[i].vivos == 0)
        libera(&regioes[i]);
    }
}

struct PARSE {
  explicit PARSE(const char *path)
  {
    static std::once_flag instala;
    std::call_once(instala, [] { pugi::set_memory_management_functions(aloca, desaloca); });
    std::error_code e;
    const auto n = std::filesystem::file_size(path, e);
    proxima = e ? 0 : (size_t)std::min<std::uintmax_t>(n, SIZE_MAX / 8) * 5;
    parseando = proxima >= HUGE;
  }
  ~PARSE()
  {
    if (parseando)
      fecha();
    parseando = false;
  }
  PARSE(const PARSE &) = delete;
  PARSE &operator=(const PARSE &) = delete;
};

} // namespace

size_t regioesxml()
{
  std::lock_guard<std::mutex> g(trava);
  return regioes.size();
}

int carregaxml(pugi::xml_document &doc, const char *path)
{
  pugi::xml_parse_result r;
  {
    PARSE p(path);
    r = doc.load_file(path);
  }
  if (r.status == pugi::status_ok)
    return 0;
  doc.reset();
  switch (r.status) {
  case pugi::status_file_not_found:
    return -1;
  case pugi::status_io_error:
    return -2;
  case pugi::status_out_of_memory:
    return -3;
  default:
    return r.offset <= 0 ? 1 : r.offset > INT_MAX ? INT_MAX : (int)r.offset;
  }
}
