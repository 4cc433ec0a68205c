// What the run-time monitors of a simulation hand between the worker and its link: snapshots of
// the monitored meters for the live plots, changes of the watched relays, and the references the
// tap and limiter monitors keep between passes. Plain values.
#ifndef NUCLEO_APLICATIVOS_SIMULACAO_UMONITORACAO_H
#define NUCLEO_APLICATIVOS_SIMULACAO_UMONITORACAO_H

#include <memory>
#include <string>
#include <vector>

class LIMIT;
class MODEL;
class RELE;

namespace simulacao {

// One meter value (per unit) at one simulation time (s).
struct PontoMedidor
{
  double tempo = 0.0;
  double valor = 0.0;
};

// Every monitored meter at one pass, in the order of the thread's monitored meters; all points
// carry the same time.
struct EstadoMedidores
{
  std::vector<PontoMedidor> pontos;
};

// The snapshots a thread has not handed over yet. A link that consumes them takes them out of the
// list; the thread deletes whatever is left.
using ListaEstados = std::vector<std::unique_ptr<EstadoMedidores>>;

// A tap changer's model, the tap last reported and the reporting threshold (half of "K").
struct ReferenciaModeloOltc
{
  MODEL *modelo = nullptr;
  double tap = 0.0;
  double meioPasso = 0.0;
};

// A limiter block of a generator's model, its state last reported, its name and the name of the
// sub-group that holds it.
struct ReferenciaLimitador
{
  LIMIT *bloco = nullptr;
  bool ativo = false;
  std::string nomeBloco;
  std::string nomeModelo;
};

// A watched relay: its state code last seen and the simulation time of that change.
struct ReferenciaRele
{
  RELE *rele = nullptr;
  int estado = 0;
  double tempo = 0.0;
};

// A change of a watched relay's state code: 1 at rest, 2 picked up, 3 operated on alarm,
// 4 operated on trip or monitor, 0 anything else.
struct EstadoRele
{
  RELE *rele = nullptr;
  double tempo = 0.0;
  int estado = 0;
};

} // namespace simulacao

#endif
