/*
 * Wraps each step of the fast run in a stage that chooses between the two methods. Before the step
 * it takes a due disturbance off the queue and refreshes the stability verdict, then clears the
 * pending request; once the base class has advanced the time, it checks whether the watch can end.
 * The checks share comutacao and return at once while habilitada is false.
 */
#include "Nucleo/Aplicativos/Simulacao/Uapp_combinada.h"

#include "Nucleo/Aplicativos/Simulacao/Threx.h"
#include "Nucleo/Aplicativos/Simulacao/Ulog_simulacao.h"
#include "apps/events.h"
#include "apps/eventscc.h"
#include "utils/global.h"

TCombinadaThread::~TCombinadaThread() = default;

void TCombinadaThread::RegistraEtapa(const QString &mensagem)
{
  AdicionaLogSimulacao(temposimulacao, QString(), nullptr, mensagem);
}

void TCombinadaThread::VerificaMetodo()
{
  Comutacao &c = comutacao;
  if (!c.habilitada)
    return;
  if (!c.disturbios.empty()) {
    DISTURB *d = c.disturbios.front();
    // At most one entry leaves the queue per call; a CVPR in front goes without waiting for its
    // time.
    if (dynamic_cast<CVPR *>(d)) {
      c.disturbios.pop_front();
    } else {
      // The time has not advanced yet, so this looks one step ahead: with dt = 0.01, a disturbance
      // at 1.00 raises the request at 0.99.
      if (c.completaAntes && d->time() - temposimulacao < dt + 0.001)
        c.pedido = ParaCompleta;
      if (d->time() <= temposimulacao) {
        if (c.completaAntes)
          c.pedido = ParaCompleta;
        if ((dynamic_cast<RMCB *>(d) || dynamic_cast<ABDJ *>(d)) && c.monitor) {
          c.observando = true;
          c.monitor->reinicia();
        }
        c.disturbios.pop_front();
      }
    }
  }
  if (!c.monitor)
    return;
  c.monitor->registra();
  c.instavel = c.monitor->instavel();
  if (c.instavel && c.terminaInstavel)
    throw threx::SimException(std::string("KIRV: Sistema Instável."));
}

void TCombinadaThread::ExecutaPedido()
{
  // Neither switch has an action: no way of exchanging the running application exists.
  comutacao.pedido = Nenhum;
}

void TCombinadaThread::VerificaRetorno()
{
  Comutacao &c = comutacao;
  if (!c.habilitada || !(c.observando || c.verificaRetorno))
    return;
  if (c.atrasoCorrendo) {
    // With tempoEstavel = 2.0 and atraso = 0.5, the return is requested at the first step that
    // reaches 2.5; until then avalia is not called again.
    c.tempoRetorno = c.tempoEstavel + c.atraso;
    if (temposimulacao >= c.tempoRetorno) {
      c.atrasoCorrendo = false;
      RegistraEtapa(c.textoRetorno);
      c.observando = false;
      c.pedido = ParaRapida;
    } else {
      c.pedido = Nenhum;
    }
    return;
  }
  const bool estavel = c.monitor && c.monitor->avalia(c.observando);
  if (estavel && c.retornoComAtraso) {
    RegistraEtapa(c.textoEstavel);
    c.tempoEstavel = temposimulacao;
    c.atrasoCorrendo = true;
    c.pedido = Nenhum;
  } else if (estavel) {
    RegistraEtapa(c.textoRetorno);
    c.observando = false;
    c.pedido = ParaRapida;
  } else if (c.instavel) {
    if (c.terminaInstavel)
      throw threx::SimException(std::string("KIRV: Sistema Instável"));
    RegistraEtapa(QStringLiteral("Sistema INSTAVEL - Mantendo Simulação Completa"));
  }
}

void TCombinadaThread::AvancaTempo()
{
  VerificaMetodo();
  ExecutaPedido();
  TFastThread::AvancaTempo();
  VerificaRetorno();
}

void TCombinadaThread::Finaliza()
{
  comutacao.monitor.reset();
  TFastThread::Finaliza();
}
