// One 150-character expression: evaluated and differentiated by an expression block (compiled
// once), and parsed and evaluated from text as parameter expressions are.
#include "see/models/blcs.h"
#include "see/models/grpmath.h"
#include "see/models/models.h"
#include "see/models/solver.h"

#include <benchmark/benchmark.h>

#include <string>

namespace
{

const char *const TEXTO =
    "K1*sqrt(u*u+v*v)+pow(w,2)/(1+exp(-u/T))-max(u,v)*sin(w+{pi}/6)"
    "+if(gt(u,K2),log(1+v*v),abs(w-u))*hypot(u,K1)-atan2(v,u+2)*K2/{Hzbase}+floor(v)*min(u,w)";

// y = u, the output an algebraic unknown: a source whose row is the unit term on itself.
class FONTE : public BLC
{
public:
  explicit FONTE(const char *nome) : BLC(nome, 1, 0) { addout(nome); }
  void inic() override {}
  void calc(VAROUT *) override {}
  double res(VAROUT *) override { return 0.0; }
  double dp(dP *, VAROUT *) override { return 0.0; }
};

struct Montagem {
  MODEL m{"m", nullptr};
  FCN *f;
  Montagem()
  {
    m.addparm(new PARM("K1", 1.5, 1), 0);
    m.addparm(new PARM("K2", 0.3, 1), 0);
    m.addparm(new PARM("T", 0.2, 1), 0);
    const char *nomes[] = {"u", "v", "w"};
    double valores[] = {0.7, 1.1, -0.4};
    for (int i = 0; i < 3; ++i) {
      FONTE *s = new FONTE(nomes[i]);
      m.addblc(s, 0);
      s->setvaralg(0, 1)->v = valores[i];
    }
    f = new FCN("f", TEXTO);
    f->addinp("v");
    f->addinp("w");
    m.addblc(f, 1);
  }
};

} // namespace

static void BM_ExpressaoBlocoValor(benchmark::State &state)
{
  Montagem a;
  for (auto _ : state)
    benchmark::DoNotOptimize(a.f->out(1)->calc(0));
  state.SetLabel(std::to_string(std::string(TEXTO).size()) + " caracteres");
}
BENCHMARK(BM_ExpressaoBlocoValor);

// The block's row: three inputs, four evaluations each.
static void BM_ExpressaoBlocoLinha(benchmark::State &state)
{
  Montagem a;
  VARALG *y = a.f->setvaralg(0, 1);
  for (auto _ : state) {
    dPtemp l(1);
    benchmark::DoNotOptimize(a.f->dp(l.get(), y));
  }
}
BENCHMARK(BM_ExpressaoBlocoLinha);

// A parameter expression: parsed from text at every evaluation.
static void BM_ExpressaoTexto(benchmark::State &state)
{
  MODEL m("m", nullptr);
  const char *nomes[] = {"K1", "K2", "T", "u", "v", "w"};
  double valores[] = {1.5, 0.3, 0.2, 0.7, 1.1, -0.4};
  for (int i = 0; i < 6; ++i)
    m.addparm(new PARM(nomes[i], valores[i], 1), 0);
  for (auto _ : state) {
    GRPSOLVER s(&m, TEXTO);
    benchmark::DoNotOptimize(s.valor());
  }
}
BENCHMARK(BM_ExpressaoTexto);
