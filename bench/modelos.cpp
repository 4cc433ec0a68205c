// Assembly of a model by name and the derivative rows of its unknowns.
#include "see/models/blcs.h"
#include "see/models/models.h"

#include <benchmark/benchmark.h>

#include <string>

namespace
{

// y = u, the output an algebraic unknown: its row is its input's row plus -1 on itself.
class ELO : public BLC
{
public:
  ELO(const char *nome, const char *u, const char *y) : BLC(nome, 1, 1)
  {
    addinp(u);
    addout(y);
  }
  void inic() override {}
  void calc(VAROUT *o) override { o->v = inp(1)->ptrcnx ? inp(1)->ptrcnx->calc(o->stamp) : 0.0; }
  double res(VAROUT *) override { return 0.0; }
  double dp(dP *linha, VAROUT *o) override
  {
    if (inp(1)->ptrcnx)
      inp(1)->ptrcnx->dp(linha);
    linha->add(o, -1.0);
    return 0.0;
  }
};

// A chain of n blocks x0 -> x1 -> ... wired by name, added in reverse so that every connection
// is found from the reader's side and from the source's side alike.
MODEL *cadeia(int n)
{
  MODEL *m = new MODEL("m", nullptr);
  m->addparm(new PARM("x0", 1.0, 1), 1);
  for (int i = n; i >= 1; --i)
    m->addblc(new ELO(("b" + std::to_string(i)).c_str(), ("x" + std::to_string(i - 1)).c_str(),
                      ("x" + std::to_string(i)).c_str()),
              1);
  return m;
}

} // namespace

static void BM_MontaPorNome(benchmark::State &state)
{
  for (auto _ : state) {
    MODEL *m = cadeia((int)state.range(0));
    benchmark::DoNotOptimize(m);
    delete m;
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_MontaPorNome)->Range(64, 8192);

// One row over a sum of many unknowns: every block of a fan-in adds its term to the same row.
static void BM_LinhaLarga(benchmark::State &state)
{
  int n = (int)state.range(0);
  ELO dono("d", "u", "y");
  std::vector<VARALG *> vs;
  for (int i = 0; i < n; ++i)
    vs.push_back(new VARALG("v", 0, &dono));
  for (auto _ : state) {
    dPtemp l(1), q(1);
    for (int i = 0; i < n; ++i)
      q->add(vs[i], 1.0);
    for (int r = 0; r < 4; ++r)
      l->soma(q.get(), 0.5);
    benchmark::DoNotOptimize(l->mdl.n);
  }
  for (VARALG *v : vs)
    delete v;
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_LinhaLarga)->Range(8, 4096);
