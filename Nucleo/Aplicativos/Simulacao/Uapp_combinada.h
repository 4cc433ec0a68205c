// The worker thread of the combined simulation: a fast run (TFastThread) that hosts a stage
// switching between the fast and the complete method around disturbances, judged by the stability
// monitor MPE.
//
// Nothing enables the stage: no window option reaches it and no way of exchanging the running
// application between the two methods exists, so its switch actions are empty and a combined run
// records exactly what a fast run of the same options records. It writes no performance report.
#ifndef NUCLEO_APLICATIVOS_SIMULACAO_UAPP_COMBINADA_H
#define NUCLEO_APLICATIVOS_SIMULACAO_UAPP_COMBINADA_H

#include "Nucleo/Aplicativos/Simulacao/Uapp_fastsim.h"
#include "Nucleo/Aplicativos/Simulacao/Umpe.h"

#include <QString>

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

class DISTURB;

class TCombinadaThread : public TFastThread
{
public:
  ~TCombinadaThread() override;

protected:
  friend class TSimulacaoThread;
  TCombinadaThread() = default;

  void AvancaTempo() override;
  void Finaliza() override;
  void VerificaMetodo() override;
  bool RelataDesempenho() const override { return false; }

  // The switching stage.
  enum Pedido { Nenhum = 0, ParaCompleta = 1, ParaRapida = 2 };
  struct Comutacao
  {
    bool habilitada = false;        // automatic switching
    bool completaAntes = false;     // complete method ahead of every disturbance
    bool terminaInstavel = false;   // end the run on instability
    bool retornoComAtraso = false;  // the return to the fast method waits for atraso
    double atraso = 0.0;            // s
    double tempoEstavel = 0.0;      // when the monitor judged the system stable
    double tempoRetorno = 0.0;      // tempoEstavel + atraso
    bool atrasoCorrendo = false;
    bool observando = false;        // watched after a disturbance
    bool verificaRetorno = false;   // also opens the return check
    bool instavel = false;          // the monitor's last instability verdict
    int pedido = Nenhum;            // carried out at the start of the next step
    std::deque<DISTURB *> disturbios; // time-ordered, not owned
    std::deque<DISTURB *> reserva;    // never read
    std::vector<std::int32_t> itens;  // never read
    QString textoEstavel, textoRetorno;
    std::unique_ptr<MPE> monitor;
  } comutacao;

private:
  void VerificaRetorno();
  void ExecutaPedido();
  void RegistraEtapa(const QString &mensagem);
};

#endif
