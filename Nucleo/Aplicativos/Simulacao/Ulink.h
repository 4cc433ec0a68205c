// The link between a running simulation thread and its window.
//
// Configuration goes from the window into the thread once, before the thread starts: the thread's
// SetLink gives the link the thread and, when Vinculado, asks it to Configura, which calls the
// setters below. Reports go from the thread to the window while the run goes on: each report
// operation runs on the GUI thread while the worker waits, so a derived link may touch its
// window freely. Control goes from the window to the thread: Para, the stop request.
//
// What crosses: the snapshot list stays the thread's (a link may take snapshots out of it); the
// relay changes, the log record (for the call) and the texts are the link's to keep or drop. The
// thread owns its link and deletes it with itself, after the window's end handler has run.
#ifndef NUCLEO_APLICATIVOS_SIMULACAO_ULINK_H
#define NUCLEO_APLICATIVOS_SIMULACAO_ULINK_H

#include "Nucleo/Aplicativos/Simulacao/Ulog_simulacao.h"
#include "Nucleo/Aplicativos/Simulacao/Umonitoracao.h"

#include <QString>

#include <vector>

class DEVICE;
class DISTURB;
class TSimulacaoThread;

namespace simulacao {

class ChartAdaptador;

class Link
{
public:
  Link() = default;
  Link(const Link &) = delete;
  Link &operator=(const Link &) = delete;
  virtual ~Link() = default;

  // Reports, on the GUI thread.
  virtual void Progresso(int ilhas, int status, double t) = 0;
  virtual void EstadoMedidores(ListaEstados &estados) = 0;
  virtual void EstadoReles(std::vector<EstadoRele> estados) = 0;
  virtual void Finalizado(double t, double segundos) = 0;
  virtual void Erro(const QString &titulo, const QString &mensagem) = 0;
  virtual void RegistroLog(const LogSimulacao &registro) = 0;
  // Copies the window's options into the thread, through the setters below.
  virtual void Configura() = 0;

  // Option setters: write the thread's members. A setter of another kind of run than the
  // thread's leaves the thread unchanged.
  virtual void DefineParametros(int maxIter, double To, double Tf, double dt, double toler,
                                double tolFim);
  virtual void DefineTravas(bool tap, bool limitador, bool rele, bool controleRemoto,
                            double cargaZcte);
  virtual void DefineMetodoDinamico(int metodo, bool detecta);
  virtual void DefineMetodoRapido(int modo, DEVICE *gerador);

  virtual bool Vinculado() { return false; }
  // The stop request (GUI thread): the run leaves after the step under way.
  virtual void Para();

  // A null thread is ignored.
  void SetThread(TSimulacaoThread *t);
  TSimulacaoThread *Thread() const { return thread; }

  // Snapshot i gives times[i] (its first point's time, 0 without points) and columns[j][i] (its
  // j-th point's value); the caller sizes both.
  static void SeparaEstados(const ListaEstados &estados, std::vector<double> &tempos,
                            std::vector<std::vector<double>> &colunas);
  // The log records of one applied parameter curve: one per listed device, at the time of the
  // curve's first point; nothing for another event or a curve without points.
  static void RegistraCurvaAplicada(DISTURB *evento);

  ChartAdaptador *adaptadorGrafico = nullptr;

protected:
  TSimulacaoThread *thread = nullptr;
};

} // namespace simulacao

#endif
