// Short circuit: faults at buses, one at a time, on a network prepared once.
//
// Construction puts every device model into the current form (interface mode 1), assembles the
// complex nodal admittance matrix of the islands taken (those whose models hold differential state
// variables, so that generators stand behind their sub-transient admittances) and factorises it.
// A fault at bus F with n nodes then costs n solutions with the stored factors: column k of the
// network's impedance matrix Z is Y^-1 e_k for each fault node k. Only those columns are ever
// formed. With Zff the n x n block of F and Yf the fault admittance matrix, the fault currents
// injected at F's nodes are
//     I = Yf (I + Zff Yf)^-1 Vpre
// and by superposition every node's post-fault voltage is Vpre - Z(:, F) I.
//
// The node currents I are in F's own components: phases a, b, c at a phase bus, (positive,
// negative, zero) at a sequence bus, the positive sequence at a positive-sequence bus. The
// post-fault voltages multiply F's columns by these node currents. The results (ifalta, vfalta)
// are always phases a, b, c: a positive-sequence fault completes them by rotation, a sequence bus
// converts its sequence values.
//
// A fault is computed into scratch storage and committed only once its fault matrix proved
// regular: a singular one throws and leaves the previous fault's results intact.
//
// The numbering (solution order and first equations) is copied when the matrix is factorised, so
// another analysis renumbering the same buses cannot mislead the faults of this one.
#ifndef APPS_SHORTCKT_H
#define APPS_SHORTCKT_H

#include "apps/apps.h"
#include "utils/numeric/denso.h"
#include "utils/values/monofas.h"

#include <memory>
#include <unordered_map>
#include <vector>

class cSisLin;

class SHORTCKT : public APPS
{
public:
  // Builds on the network with the given bus ordering (APPS::ordena) and prepares the system; a
  // failed preparation (no island, a device without model) leaves an analysis that refuses every
  // fault. Errors of the ordering and of the sparse system propagate as EXCEPTION.
  SHORTCKT(SEE *see, int ordem);
  ~SHORTCKT() override;

  // Islands, model check, interface mode 1 and a fresh factorised system. 1 on success; 0 when no
  // island was taken or a device lacks a model (the system is then dropped).
  int inicializa();
  // Assembles the admittance matrix into the linear system and factorises it. A node with no
  // connection at all floats behind 1e4 per unit instead of making the matrix singular.
  void montasistema();

  // One fault at bus b through the impedances (per unit) between the fault point and ground (zg)
  // and between phases a, b, c and the fault point (za, zb, zc); at a bus not in phases only zg is
  // used (balanced three-phase fault). With escreve, every bus state of the analysis takes its
  // post-fault voltage and every device model is updated: the caller saves and restores the state
  // (salvaestado / restauraestado). 1 when computed; 0 when refused (bus outside the analysis,
  // topology changed, system not prepared), nothing changed then. A singular fault matrix throws
  // EXCEPTION "Matriz de curto-circuito singular", nothing changed either.
  int aplica(BARRA *b, complex zg, complex za, complex zb, complex zc, int escreve);
  // The two last stages of aplica, on the committed fault: its currents again (throws, changing
  // nothing, when the fault matrix is singular), and its post-fault voltages.
  void matrizfalta();
  void posfalta(int escreve);

  // posfalta(1) for a part of the network, after aplica: the post-fault voltages written into the
  // states of the buses that the devices at the given buses read (barraslidas), then the models of
  // those devices updated, so that those buses and devices hold what posfalta(1) would leave them.
  // Buses outside the analysis are skipped. The caller saves and restores the same part
  // (salvabarras / restaurabarras), which costs what the part costs, not the network.
  void posfalta(const std::vector<BARRA *> &barras);
  void salvabarras(const std::vector<BARRA *> &barras);
  void restaurabarras(const std::vector<BARRA *> &barras);
  // The given buses of the analysis, the far ends of their series devices and the ends of the
  // lines coupled with their lines, each once.
  std::vector<BARRA *> barraslidas(const std::vector<BARRA *> &barras) const;

  // Results of the last fault, 0 before the first. Unit 1000: per unit; any other: currents in
  // kA (MVAbase / (sqrt 3 vnom of the faulted bus)), voltages times vnom of the faulted bus.
  complex corrente(int k, int unid) const; // phase k = 1, 2, 3; 0 for any other k
  complex corrente1(int unid) const;
  complex corrente2(int unid) const;
  complex corrente0(int unid) const;
  complex tensao(int k, int unid) const;
  complex tensao1(int unid) const;
  complex tensao2(int unid) const;
  complex tensao0(int unid) const;
  // Positive-, negative- and zero-sequence transfer impedance between bus b (null: the faulted
  // bus) and the faulted bus, per unit, from the impedance columns of the last fault: the
  // sequence voltage at b per unit of sequence current injected at the fault. 0 without a fault,
  // for a bus outside the analysis, and whenever either bus is in sequence components.
  complex impedancia1(BARRA *b = nullptr) const;
  complex impedancia2(BARRA *b = nullptr) const;
  complex impedancia0(BARRA *b = nullptr) const;

  BARRA *barrafalta() const { return barrafalta_; }
  // Fault currents (phases a, b, c) and post-fault voltages (phases) at the faulted bus, per unit.
  const Vet<corr> &ifalta() const { return ifalta_; }
  const Vet<tens> &vfalta() const { return vfalta_; }
  // Columns of the impedance matrix for the fault nodes (one row per equation).
  const Mat<complex> &zfalta() const { return zfalta_; }
  const Mat<complex> &yfalta() const { return yfalta_; }
  // Node currents injected at the faulted bus, in its own components (see above).
  const Vet<complex> &inos() const { return inos_; }
  // Whether the system is assembled and factorised.
  bool preparado() const;

protected:
  // The bus devices' models in current mode.
  void reaplicaajustes() override;

private:
  // Solution position of b in the factorised numbering (1-based), 0 when not there.
  int posicaode(const BARRA *b) const;
  // Node currents of a fault at bus f from its impedance columns Z and its fault matrix Y; false
  // when I + Zff Y is singular.
  bool correntes(const Mat<complex> &Z, const Mat<complex> &Y, const BARRA *f, Vet<complex> &I);
  // Phase currents from node currents (by F's representation).
  void fases(const BARRA *f);
  complex impedancia(const BARRA *b, int seq) const;
  // Post-fault voltage of node k of bus b (first equation e), from its present state.
  complex tensaoposfalta(BARRA *b, unsigned e, int k) const;

  BARRA *barrafalta_ = nullptr;
  Vet<corr> ifalta_;
  Vet<tens> vfalta_;
  Mat<complex> zfalta_;
  Mat<complex> yfalta_;
  std::unique_ptr<cSisLin> sislin_;

  Vet<complex> inos_;
  // Scratch of the fault being computed; swapped in on success.
  Mat<complex> zcalc_;
  Mat<complex> ycalc_;
  Mat<complex> a_;
  Vet<complex> icalc_;
  // Numbering of the factorised system.
  std::vector<BARRA *> ordem_;                     // solution order, from index 0
  std::vector<unsigned> prim_;                     // first equation of ordem_[i]
  std::unordered_map<const BARRA *, int> posicao_; // bus -> 1-based position
};

#endif
