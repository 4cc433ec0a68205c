/*
 * Copies the study window's options into the load flow and the dynamic run, and passes the dynamic
 * run's reports back to the window. Vincula has to come before Configura, which otherwise leaves
 * the settings untouched.
 */
#include "Nucleo/Ferramentas/Quelvar/Uquelvar_link.h"

#include "Nucleo/Aplicativos/Simulacao/Uapp_simulacao.h"
#include "Nucleo/Ferramentas/Quelvar/Uquelvar.h"

void FlowLinkQuelvar::Vincula(TwQUELVAR *j)
{
  if (j)
    janela = j;
}

void FlowLinkQuelvar::Configura()
{
  if (!janela)
    return;
  const TwQUELVAR::OpcoesSimulacao &o = janela->Opcoes;
  DefineMetodo(0, 0);
  DefineParametros(1, 1, 1, 0.0002, 20);
  DefineTravas(o.ltcsBloqueados, o.limitadoresDesligados, o.controlesRemotosBloqueados, o.vImpedanciaConstante);
}

namespace simulacao {

// A null argument keeps the window linked earlier; it does not unlink it.
void LinkQuelvar::Vincula(TwQUELVAR *j)
{
  if (j)
    janela = j;
}

void LinkQuelvar::Progresso(int, int, double t)
{
  if (janela)
    janela->MostraProgresso(t);
}

void LinkQuelvar::EstadoMedidores(ListaEstados &estados)
{
  if (janela)
    janela->RecebeEstadosMedidores(estados);
}

void LinkQuelvar::EstadoReles(std::vector<EstadoRele> estados)
{
  // An empty list is dropped, so the window is called only when there is some relay state to take.
  if (janela && !estados.empty())
    janela->RecebeEstadosReles(estados);
}

void LinkQuelvar::Finalizado(double t, double)
{
  if (janela)
    janela->MostraProgresso(t, true);
}

void LinkQuelvar::Configura()
{
  // The relays, meters and log switches are set on the thread itself, so it must exist as well as
  // the window.
  if (!janela || !thread)
    return;
  const TwQUELVAR &w = *janela;
  const TwQUELVAR::OpcoesSimulacao &o = w.Opcoes;
  thread->HabilitaLog();
  thread->DesabilitaCurvas();
  thread->DesabilitaGraficos();
  thread->DefineReles(w.Reles);
  thread->DefineMedidores(w.MedidoresMonitorados);
  DefineParametros(static_cast<int>(o.iteracoes), o.inicio, o.fim, o.passo, o.tolerancia, o.toleranciaFim);
  DefineTravas(o.ltcsBloqueados, o.limitadoresDesligados, o.relesBloqueados, o.controlesRemotosBloqueados,
               o.vImpedanciaConstante);
  DefineMetodoDinamico(1, o.ilhasInstaveis);
}

} // namespace simulacao
