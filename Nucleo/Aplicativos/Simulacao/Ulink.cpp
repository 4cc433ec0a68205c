/*
 * Hands a window's options and stop request to its simulation thread, and turns snapshots and
 * applied curves into plain columns and log records. SetThread has to come first: until a thread
 * is stored, the setters and Para do nothing. The two static helpers work without a thread.
 */
#include "Nucleo/Aplicativos/Simulacao/Ulink.h"

#include "Nucleo/Aplicativos/Simulacao/Uapp_simulacao.h"
#include "apps/events.h"

namespace simulacao {

void Link::DefineParametros(int maxIter, double To, double Tf, double dt, double toler,
                            double tolFim)
{
  if (!thread)
    return;
  thread->maxIter = maxIter;
  thread->To = To;
  thread->Tf = Tf;
  thread->dt = dt;
  thread->toler = toler;
  thread->tolFim = tolFim;
}

void Link::DefineTravas(bool tap, bool limitador, bool rele, bool controleRemoto, double cargaZcte)
{
  if (!thread)
    return;
  thread->travaTap = tap;
  thread->travaLimitador = limitador;
  thread->travaRele = rele;
  thread->travaControleRemoto = controleRemoto;
  thread->cargaZcte = cargaZcte;
}

void Link::DefineMetodoDinamico(int metodo, bool detecta)
{
  if (thread)
    thread->DefineMetodoDinamico(metodo, detecta);
}

void Link::DefineMetodoRapido(int modo, DEVICE *gerador)
{
  if (thread)
    thread->DefineMetodoRapido(modo, gerador);
}

void Link::Para()
{
  if (thread)
    thread->parar = true;
}

// Ignoring null means a link, once bound, cannot be unbound here.
void Link::SetThread(TSimulacaoThread *t)
{
  if (t)
    thread = t;
}

// Every snapshot pointer must be non-null. A snapshot with fewer points than there are columns
// leaves the remaining cells as the caller set them.
void Link::SeparaEstados(const ListaEstados &estados, std::vector<double> &tempos,
                         std::vector<std::vector<double>> &colunas)
{
  for (std::size_t i = 0; i < estados.size(); ++i) {
    const std::vector<PontoMedidor> &pontos = estados[i]->pontos;
    tempos[i] = pontos.empty() ? 0.0 : pontos.front().tempo;
    for (std::size_t j = 0; j < colunas.size() && j < pontos.size(); ++j)
      colunas[j][i] = pontos[j].valor;
  }
}

void Link::RegistraCurvaAplicada(DISTURB *evento)
{
  // The cast also gives null for a null event.
  auto *curva = dynamic_cast<CVPR *>(evento);
  if (!curva || curva->tempos.n < 1)
    return;
  // The engine's list counts from 1, so this is the first point.
  const double t = curva->tempos[1];
  for (mDEVICE *d : curva->devcs)
    AdicionaLogSimulacao(t, QStringLiteral("DEVC"), d ? d->devc : nullptr,
                         QStringLiteral("APLICADA CURVA EM PAR?METRO DE EQUIPAMENTO"));
}

} // namespace simulacao
