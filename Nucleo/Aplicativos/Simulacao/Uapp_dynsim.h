// The worker threads of the full (complete) time-domain simulation: the run loop of
// TSimulacaoThread over a DYNSIMa (alternating method: network and models solved in turn, each
// model by successive substitution, method 1, or by its own Newton iteration, method 2) or a
// DYNSIMs (simultaneous method: one Newton solution of network and models per step).
//
// Before each step the state of every island is saved with the simulation time. A failed step
// with one island ends the run ("Divergência detectada"; "Divergencia detectada." by the
// simultaneous method) and the network and the time go back to the state before that step; with
// several islands the user may drop the island where the step failed and go on. A run that ends
// converged copies the bus voltages into the busbar sections.
//
// With DetectaInstabilidade set, the alternating thread checks the rotor angles after every
// converged step: an island whose machines drift a full turn apart may be removed (several
// islands), or, with one island, the user chooses between going on unchecked and ending the run
// after one more step. The simultaneous application has no angle check: that thread asks nothing.
#ifndef NUCLEO_APLICATIVOS_SIMULACAO_UAPP_DYNSIM_H
#define NUCLEO_APLICATIVOS_SIMULACAO_UAPP_DYNSIM_H

#include "Nucleo/Aplicativos/Simulacao/Uapp_simulacao.h"

class DYNSIMa;
class DYNSIMs;

// What the two threads share; App is the application they step.
template <class App>
class TDinamicaThread : public TSimulacaoThread
{
public:
  // Check the islands' stability after every step (alternating method); cleared when the user
  // goes on with a single unstable island.
  bool DetectaInstabilidade = false;
  // 1 "Alternado I", 2 "Alternado II", 3 "Simultâneo".
  int MetodoDinamico = 1;

protected:
  TDinamicaThread() = default;

  void Prepara() override { TSimulacaoThread::Prepara(); }
  void Inicializa() override;
  void AvancaTempo() override;
  void VerificaConvergencia() override;
  void Finaliza() override;
  void DefineMetodoDinamico(int metodo, bool detecta) override;

  App *Aplicacao() const;
  // The solution built again over the islands of the analysis.
  void Reinicia();
};

extern template class TDinamicaThread<DYNSIMa>;
extern template class TDinamicaThread<DYNSIMs>;

class TDynAThread : public TDinamicaThread<DYNSIMa>
{
protected:
  friend class TSimulacaoThread;
  TDynAThread() = default;
  void VerificaEstabilidade() override;
};

class TDynSThread : public TDinamicaThread<DYNSIMs>
{
protected:
  friend class TSimulacaoThread;
  TDynSThread() = default;
};

#endif
