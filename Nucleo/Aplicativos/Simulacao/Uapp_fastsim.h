// The worker thread of the fast (long-term) simulation: the run loop of TSimulacaoThread over a
// FASTSIM, one simultaneous Newton solution of network and models per step with a frequency
// reference per island.
//
// Before each step the state of every island is saved, so a failed step can be undone: with one
// island the run ends ("Divergência detectada") and the network and the simulation time go back
// to the state before the failed step; with several the user may drop the island of the worst
// mismatch (the solution is then built anew over the islands left) and go on.
#ifndef NUCLEO_APLICATIVOS_SIMULACAO_UAPP_FASTSIM_H
#define NUCLEO_APLICATIVOS_SIMULACAO_UAPP_FASTSIM_H

#include "Nucleo/Aplicativos/Simulacao/Uapp_simulacao.h"

class DEVICE;
class FASTSIM;

class TFastThread : public TSimulacaoThread
{
public:
  // 0: no frequency reference; 1: one reference generator per island.
  int ModoReferencia = 1;
  // The generator the user chose as reference (null: the largest in each island); not owned.
  DEVICE *GeradorReferencia = nullptr;

protected:
  friend class TSimulacaoThread;
  TFastThread() = default;

  void Prepara() override { TSimulacaoThread::Prepara(); }
  void Inicializa() override;
  void AvancaTempo() override;
  void VerificaConvergencia() override;
  // A failed last step is undone before the end is logged and reported.
  void Finaliza() override;
  void DefineMetodoRapido(int modo, DEVICE *gerador) override;
  // Called once by Inicializa after the network checks, before the start time is recorded.
  virtual void VerificaMetodo() {}

  FASTSIM *Aplicacao() const;
};

#endif
