// Changes of the active and reactive power of the current case's loads ("CARGA") and generators
// ("GERADOR"), made in place on the power parameters of each device's installed model.
//
// Which parameters a model has depends on its phase representation: "P" and "Q" for the positive
// sequence (1); "Pa", "Pb", "Pc", "Pab", "Pbc", "Pca" and the same for Q for the phases (3); none
// for any other. A parameter the model lacks is skipped, one given by an expression keeps its
// value, and no value that is not finite is ever written. The power of a three-phase device is
// a third of the sum of its six values of a kind.
//
// Values are per unit of MVAbase; a percentage is passed as a fraction (+5 % is 0.05).
//
// The network is walked from an area: its substations in list order, then its sub-areas depth
// first; in a substation, each node of its graph in order and, at each node, its one-terminal
// connections in order. A filter text selects devices by type text: "TODOS" the loads and
// generators, any other text the devices of exactly that type.
//
// Everything runs on the GUI thread on SistemaAtual; nothing is kept between calls.
#ifndef NUCLEO_FERRAMENTAS_ALTERACAOCARGA_H
#define NUCLEO_FERRAMENTAS_ALTERACAOCARGA_H

#include <QString>

#include <string>
#include <vector>

class AREA;
class DEVICE;
class SUBEST;

inline constexpr char FiltroTodos[] = "TODOS";

// Devices in walk order; the network owns them.
using Dispositivos = std::vector<DEVICE *>;

// What the balancing by the generators could not spread: a change of that quantity was asked
// while the total load of that quantity is 0 (or not a number), so no share exists.
struct Redistribuicao
{
  bool ativaNaoRedistribuida = false;
  bool reativaNaoRedistribuida = false;
  bool Completa() const { return !ativaNaoRedistribuida && !reativaNaoRedistribuida; }
};

void AlterarCargaPercentual(DEVICE *device, double fracaoP, double fracaoQ);
void AlterarCargaAbsoluta(DEVICE *device, double incrementoP, double incrementoQ);
void AlterarCargaSubestacao(SUBEST *subest, double P, double Q, bool percentual,
                            const std::string &filtro);
void AlterarCargaArea(AREA *area, double P, double Q, bool percentual, const std::string &filtro);
void AlterarCargaGlobalPercentual(double fracaoP, double fracaoQ, const std::string &filtro);
// Every load changed by the increments, the generators first taking the total change in
// proportion to what they supply.
Redistribuicao AlterarCargaGlobalAbsoluta(double incrementoP, double incrementoQ);
// Each generator changes by the total change times its share (ParticipacaoGeradores).
Redistribuicao RedistribuirGeracao(double variacaoP, double variacaoQ, double cargaP, double cargaQ,
                                   bool percentual);

// Add the loads' total power to the accumulators.
void SomaCargaSistema(double &P, double &Q);
void SomaCargaArea(AREA *area, double &P, double &Q);

// Per generator, in list order: its "P" over the total load P and its "Q" over the total load Q;
// 0 for a parameter the model lacks and for a total that is 0.
struct Participacoes
{
  std::vector<double> ativa, reativa;
};
Participacoes ParticipacaoGeradores(const Dispositivos &geradores, double cargaP, double cargaQ);

Dispositivos ListaDispositivos(const std::string &filtro);
Dispositivos ListaDispositivosArea(AREA *area, const std::string &filtro);
Dispositivos ListaDispositivosSubestacao(SUBEST *subest, const std::string &filtro);
bool SelecionadoPeloFiltro(DEVICE *device, const std::string &filtro);

// The device's active or reactive power by its model (per unit): 0 without model or parameters.
double PotenciaAtivaPu(DEVICE *device);
double PotenciaReativaPu(DEVICE *device);

// The catalogue caption of the device's model, or the model's name.
QString DescricaoModelo(DEVICE *device);
double PuParaMW(double valor);

#endif
