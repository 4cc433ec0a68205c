/*
 * Steps a FASTSIM through the base run loop. Inicializa builds and checks it, sets the frequency
 * reference and already solves for To, so the loop's first pass has a result to judge. From then
 * on AvancaTempo leaves each result in status for VerificaConvergencia on the next pass.
 */
#include "Nucleo/Aplicativos/Simulacao/Uapp_fastsim.h"

#include "Nucleo/Aplicativos/Simulacao/Threx.h"
#include "Nucleo/Globais.h"
#include "Nucleo/Plataforma/Caixas.h"
#include "Nucleo/Plataforma/Textos.h"
#include "Nucleo/Uinterf.h"
#include "apps/linearz/fastsim/fastsim.h"
#include "see/nvdevc.h"
#include "see/nvilha.h"
#include "utils/global.h"

FASTSIM *TFastThread::Aplicacao() const
{
  return static_cast<FASTSIM *>(aplicativo.get());
}

void TFastThread::DefineMetodoRapido(int modo, DEVICE *gerador)
{
  ModoReferencia = modo;
  GeradorReferencia = gerador;
}

void TFastThread::Inicializa()
{
  TSimulacaoThread::Inicializa();
  if (!SistemaAtual)
    throw threx::SimException(Texto(1030));
  aplicativo = std::make_unique<FASTSIM>(SistemaAtual, 2);
  FASTSIM *f = Aplicacao();
  f->setoption(2);
  PassaTravas(*f);
  PassaParametros(*f);
  if (ModoReferencia == 0) {
    f->setreferencia(0);
  } else {
    f->setreferencia(1);
    // The chosen generator holds its island; the others keep the largest rating.
    if (auto *g = dynamic_cast<SHUNT *>(GeradorReferencia))
      f->setrefusuario(g);
  }
  ConfereAplicacao();
  if (!f->topologiaok())
    f->reinicia();
  VerificaMetodo();
  RegistraInicio();
  // RegistraInicio has just saved the state, so a failure of this first solution can be undone
  // like that of a later step.
  status = f->passo(EventosAtuais, To);
  f->registra();
  VerificaConvergencia();
}

void TFastThread::AvancaTempo()
{
  SalvaEstado();
  TSimulacaoThread::AvancaTempo();
  status = Aplicacao()->passo(EventosAtuais, temposimulacao);
}

void TFastThread::VerificaConvergencia()
{
  FASTSIM *f = Aplicacao();
  // No test of status is needed here, since TrataDivergencia ignores values other than 1 and 2.
  TrataDivergencia(Texto(1156), BarraDaFalha(f->naofinito(), f->barrares), [f] { f->reinicia(); });
}

void TFastThread::Finaliza()
{
  // An error in Inicializa can arrive here before the application exists.
  if (status != 0 && aplicativo)
    RestauraEstado();
  TSimulacaoThread::Finaliza();
}
