#include "apps/linearz/dynsim.h"

#include "apps/events.h"
#include "apps/linearz/paralelo.h"
#include "see/models/models.h"
#include "utils/global.h"

namespace
{
struct Faixa {
  APPS::timer &t;
  int k;
  Faixa(APPS::timer &t, int k) : t(t), k(k) { t.inicia(k); }
  ~Faixa() { t.para(k); }
};
} // namespace

DYNSIMs::DYNSIMs(SEE *see, int ordem) : FASTSIM(see, ordem)
{
  tfinal_ = 10.0;
  h_ = 0.001;
  for (int f : {1, 0x1000, 0x200, 0x80, 0x20, 0x8000})
    setoption(f);
  setreferencia(0);
  setdelto(0);
  setpasso(h_);
  ativailhas();
  setthreads(PARALELO::padrao());
  // Without a primed estimator a bus frequency meter would start from nothing and read near zero.
  freqbarras(h_, 1);
}

DYNSIMs::~DYNSIMs()
{
  h_ = 1.0;
  metodo_ = 0;
  podamodelos();
  setintegr(0, 0.0);
}

void DYNSIMs::setparam(int flags, double valor)
{
  FASTSIM::setparam(flags, valor);
  if (flags & 0x40) {
    setpasso(valor);
    freqbarras(valor, 1);
  }
}

int DYNSIMs::reinicia()
{
  if (!inicializa(metodo_, h_))
    return 0;
  freqbarras(h_, 1);
  setreferencia(modoref_);
  return 1;
}

int DYNSIMs::passo(EVENTS *eventos, double t)
{
  Faixa f1(cronometro, 1);
  temposimulacao = t;
  tracecabecalho(t);
  if (eventos && eventos->lista.n > 0) {
    Faixa f(cronometro, 10);
    eventos->exec(t);
  }
  // A model replaced since the listing is gone: nothing reads the list before the analysis is
  // numbered again, as after a switching.
  const bool trocados = !modelosatuais();
  if (trocados)
    podamodelos();
  // Before anything reads the models this step: their histories move on from their integration.
  retomaajustes();
  int memoria = iteracao_;
  bool historia = true;
  if (!topologiaok() || trocados) {
    renumera();
    freqbarras(h_, 1);
    // Its recomputation already moved every history on to this step.
    solucaoinicial(1);
    historia = false;
    memoria = 5;
  }
  int r;
  {
    // Nothing edits the lines' parameters within the step (events came before): copied once.
    const Segura segura(*this);
    r = newton(memoria, historia);
  }
  if (r == 0) {
    {
      Faixa f(cronometro, 12);
      freqilhas(false);
      freqbarras(h_, 0);
    }
    if (reles_ == 4096) {
      Faixa f(cronometro, 13);
      atualizareles();
    }
  }
  return status_;
}
