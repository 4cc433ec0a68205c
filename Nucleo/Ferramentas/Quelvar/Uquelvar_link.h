// The links between the protection study window and the two workers of its single simulation:
// the load flow (FlowLinkQuelvar, fixed settings, reports ignored) and the dynamic run
// (simulacao::LinkQuelvar: progress, meter snapshots, relay-state changes and the end go to the
// window; errors and log records are not shown). Both hold the window weakly: a link whose window
// is gone configures nothing and reports nowhere.
#ifndef NUCLEO_FERRAMENTAS_QUELVAR_UQUELVAR_LINK_H
#define NUCLEO_FERRAMENTAS_QUELVAR_UQUELVAR_LINK_H

#include "Nucleo/Aplicativos/Simulacao/Ulink.h"
#include "Nucleo/Aplicativos/Uapp_flow.h"

#include <QPointer>

class TwQUELVAR;

class FlowLinkQuelvar : public FlowLink
{
public:
  // A null window is ignored.
  void Vincula(TwQUELVAR *janela);
  bool Vinculado() const override { return !janela.isNull(); }

  // The general load flow of the whole network from the case's voltages, rectangular, model mode
  // 1, 0.0002 MVA, 20 iterations, taps and remote controls held.
  void Configura() override;
  void Mensagem(const QString &, const QString &) override {}
  void Progresso(int, int, RegistroProgresso) override {}
  void Finalizado(int, double) override {}

private:
  QPointer<TwQUELVAR> janela;
};

namespace simulacao {

class LinkQuelvar : public Link
{
public:
  void Vincula(TwQUELVAR *janela);
  bool Vinculado() override { return !janela.isNull(); }

  void Progresso(int ilhas, int status, double t) override;
  void EstadoMedidores(ListaEstados &estados) override;
  void EstadoReles(std::vector<EstadoRele> estados) override;
  void Finalizado(double t, double segundos) override;
  void Erro(const QString &, const QString &) override {}
  void RegistroLog(const LogSimulacao &) override {}
  // The window's end time and step, the generator's relays watched, the chosen meters
  // snapshotted, curve records off, the alternating method without island checks.
  void Configura() override;

private:
  QPointer<TwQUELVAR> janela;
};

} // namespace simulacao

#endif
