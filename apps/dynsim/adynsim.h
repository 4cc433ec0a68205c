#ifndef APPS_DYNSIM_ADYNSIM_H
#define APPS_DYNSIM_ADYNSIM_H

#include "apps/apps.h"
#include "utils/list.h"
#include "utils/numeric/sislin.h"

#include <cstdint>
#include <unordered_set>
#include <vector>

class EVENTS;
class MODEL;
class VAROUT;
class BARRA;

// Time-domain simulation by the alternating method: the network's complex nodal system, factorised
// once per topology, and the models are solved in turn until both settle.
class DYNSIMa : public APPS
{
public:
  DYNSIMa(SEE *see, int ordem);
  ~DYNSIMa() override;

  void setparam(int flags, double valor);
  void setoption(int flags);
  int inicializa(double passo);
  void montasistema();
  void injecoes();
  double solucaorede();
  double residuomodelos(int iteracao);
  int passo(EVENTS *eventos, double t);
  int verificaangulo(double, double limite);
  double anguloref(int i);
  double velocidadeilha(int i);
  void setdelto(int i);

  int status() const { return status_; }
  double tolerancia() const { return tol_; }
  int maxiter() const { return maxiter_; }
  double passotempo() const { return h_; }
  double tempofinal() const { return tfinal_; }
  int barramaior() const { return barramaior_; }
  int iteracoes() const { return iter_; }
  double ultimoresiduo() const { return ultimo_; }
  int metodoiter() const { return metiter_; }
  int metodomodelo() const { return metmdl_; }
  int passerele() const { return reles_; }
  int maxmodelo() const { return modelos_.n; }
  MODEL *modelo(int i) const { return modelos_[i]; }
  // Where the last step met a value that is not finite (empty when it met none); such a step
  // diverged (status 1).
  const NAOFINITO &naofinito() const { return naofinito_; }
  // Assemblies and factorisations of the network system so far.
  int montagens() const { return montagens_; }

protected:
  // The listed models' integration step, the bus devices' models in current mode, the options on
  // the models (limited integrators never chosen: stepping) and "Vc".
  void reaplicaajustes() override;

private:
  void coleta(MODEL *m, double h, bool modo);
  // A model's update for the network injections, and its pass of the model states (method 4) into
  // r, as flat programs when it has them (false: the blocks do the pass).
  void atualizamodelo(MODEL *m);
  bool recalculaprograma(MODEL *m, int a, double &r);
  // Devices whose states need no update for the network injections: built-in lines and fixed
  // transformers whose admittances are plain parameters and which inject nothing, loads and
  // shunts of fixed admittance (their states hold what they draw at any voltage); and series
  // devices whose injection is a transfer admittance of the matrix (transferencia). Marked per bus
  // (its shunt devices, then its series devices) again when anything they rest on changes.
  void montafixos();
  enum : unsigned char { FIXO = 1, TRANSFERE = 2 };
  bool fixo(int i, int j) const { return (fixos_[pfixo_[(size_t)i] + (unsigned)j - 1u] & FIXO) != 0; }
  bool transfere(int i, int j) const
  {
    return (fixos_[pfixo_[(size_t)i] + (unsigned)j - 1u] & TRANSFERE) != 0;
  }
  // Records the first device of bus i whose injection is not finite (the bus when none is).
  void injecaonaofinita(int i);
  // The change of variable k of model m, recording it when it is not finite.
  double mudanca(MODEL *m, int k, double d);

  int metiter_ = 1;
  int metmdl_ = 4;
  int reles_ = 4096;
  // The options written into the models (setoption's bits of each kind; 0: never chosen) and the
  // integration step the listed models were given.
  int oplim_ = 0, optap_ = 0, oprem_ = 0, opmodoz_ = 0;
  double hint_ = 0.0;
  double tol_ = 1e-4;
  int maxiter_ = 20;
  double tfinal_ = 10.0;
  double h_ = 0.001;
  int status_ = 3;
  double ultimo_ = 0.0;
  int barramaior_ = 0;
  int iter_ = 0;
  int carimbo_ = 0;
  int montagens_ = 0;
  cSisLin sis_;
  List<MODEL *> modelos_;
  std::vector<uint64_t> series_;                // serial numbers of modelos_, in step
  std::unordered_set<const MODEL *> coletados_; // the models of modelos_
  List<VAROUT *> taps_;
  List<double> valtaps_;
  std::vector<unsigned char> fixos_;
  std::vector<unsigned> pfixo_;
  Marca marcafix_;
  NAOFINITO naofinito_;
};

#endif
