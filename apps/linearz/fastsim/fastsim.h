#ifndef APPS_LINEARZ_FASTSIM_FASTSIM_H
#define APPS_LINEARZ_FASTSIM_FASTSIM_H

#include "apps/linearz/slinear.h"
#include "utils/list.h"

#include <vector>

class EVENTS;
class SHUNT;
class MODEL;

// Time-domain simulation solving network and models together by Newton's method at every step.
// Frequency-reference modes: 0 none, 1 one reference generator per island dictates "wo", 2 a
// common-frequency unknown moves every "wo" (its equation holds the inertia-weighted mean of w - wo
// at zero; each island's reference generator keeps its angle). In modes 1 and 2 the reference's
// angle is held, so an island whose angle another source already fixes (an infinite bus) belongs in
// mode 0.
class FASTSIM : public SLINEAR
{
public:
  FASTSIM(SEE *see, int ordem);
  ~FASTSIM() override;

  void setparam(int flags, double valor);
  void setoption(int flags);
  int setreferencia(int modo);
  void setcortes(double f, bool fixos = false) override;
  // A reference generator named by the user: recorded first for its island, so that it wins over
  // the largest-rating rule. 0 when the device is no generator of an analysed island.
  int setrefusuario(SHUNT *g);
  SHUNT *refgerador(SHUNT *g);
  double anguloref(int i);
  double velocidadeilha(int i);
  void setdelto(int i);
  rMatriz *setpasso(double h);
  rMatriz *setpassozero(double h);
  int reinicia();
  double solucaoinicial(int maxiter);

  rMatriz *jacobiano() override;
  double residuo(int iteracao) override;
  void corrige(double fator) override;
  void atualiza(int reusa) override;
  // Iwamoto's multiplier with the quadratic part taken from the mismatch at the full step, so that
  // it holds for the model rows and the current injections as well.
  double fatorpasso() override;

  virtual int passo(EVENTS *eventos, double t);

  int status() const { return status_; }
  double tolerancia() const { return tol_; }
  int maxiter() const { return maxiter_; }
  double tempofinal() const { return tfinal_; }
  double passotempo() const { return h_; }
  int referencia() const { return modoref_; }
  int passerele() const { return reles_; }
  int reusoproibido() const { return semreuso_; }
  // Islands whose reference generator the last assembly pinned (mode 0: nothing held their angle).
  int angulosfixos() const { return (int)pinos_.size(); }
  // Unknowns from which that check turns the rows on both threads.
  static constexpr unsigned GIROEMDUAS = 256;
  int remontou() const { return remonta_; }
  // Whether the last update solved with a factorisation of an earlier one, and the largest
  // change it made to an unknown.
  bool reusou() const { return reusou_; }
  double ultimacorrecao() const { return correcao_; }
  int suspendeutap() const { return suspende_; }
  int metodointegr() const { return metodo_; }
  int maxref() const { return refs_.n; }
  SHUNT *ref(int i) const { return refs_[i]; }

protected:
  // With the models in the continuous form (method 0) every step solves for the state in which all
  // derivatives vanish, which leaves a generator's speed undetermined wherever nothing depends on
  // frequency (no governor, no damping): the Newton system is singular along the island's common
  // speed, which wanders, and after a load step it has no solution at all. With a frequency
  // reference (modes 1 and 2) the machines' speed integrators therefore integrate over the time
  // step, so that each island's common speed follows its inertia; the angles stay in the continuous
  // form. In mode 0 the speeds stay at their references. Nothing changes once setpasso gives every
  // model the step.
  //
  // With the angles algebraic every machine of an island keeps the reference's speed, so how the
  // island's accelerating power splits among its machines is algebraic too: each takes its inertia
  // share. The plain trapezoidal rule carries each machine's own rate of the last step into the
  // next, which holds that split only on the mean of two steps and keeps any split left by the
  // start or a disturbance alternating from step to step, undamped. The history here carries
  // instead the island's inertia-weighted mean rate, the same for every machine: the island's
  // speed still follows the trapezoidal rule, and the split holds at every step.
  void integrarotores();
  // The speed integrators' method: the blocks' own history refresh passes it over, and
  // historiarotores sets each step's history from the speeds and rates reached, before the step's
  // first mismatch.
  static constexpr int TRAPEZIOCOMUM = 2;
  void historiarotores();
  // Mode 0 leaves an island's angle to what fixes it from outside (an infinite bus). Where nothing
  // does, turning every voltage and rotor angle of the island by one angle changes no model
  // equation and only turns the bus current mismatches with it (which the test allows for: after
  // a load step they are far from zero): the Newton system is singular along that turn and the
  // angles wander by whatever its rounding leaves, radians in a few steps. Such an island's
  // reference generator keeps its angle and its speed reference and takes up the island's
  // imbalance, as a load flow's slack does: its angle row holds the angle, its speed row holds
  // w = wo.
  void fixaangulos();
  struct Pino {
    unsigned d, w;
    MODEL *m;
  };
  std::vector<Pino> pinos_;
  // The generators' angle unknowns and buses for fixaangulos, found again whenever the numbering,
  // the models' list or their contents may have moved.
  std::vector<std::pair<int, BARRA *>> angulos_;
  Marca marcaangulos_;
  int modelosangulos_ = -1;
  std::vector<double> giro_, girado_;
  double fracgiro_ = 0.5; // the first range's share of fixaangulos's rows on two threads
  std::vector<int> ilhagiro_;
  void reaplicaajustes() override;
  // The factor of a generator's speed row's derivatives against those of the continuous form.
  static double fatorvelocidade(MODEL *m);

  // Steps 3 to 9 of a step (Newton loop after the events); the frequency pass is left to the
  // caller. Returns the status.
  int newton(int memoria, bool historia = true);
  void freqilhas(bool barras);
  void tracecabecalho(double t);
  // Re-initialisation inside a step: throws EXCEPTION (status 1) when the renumbering fails.
  void renumera();

  int semreuso_ = 0;
  int reles_ = 8192;
  int modoref_ = 1;
  double tol_ = 1e-4;
  int maxiter_ = 20;
  double limtap_ = 0.5;
  double tfinal_ = 60.0;
  double h_ = 1.0;
  int status_ = 3;
  int remonta_ = 0;
  int suspende_ = 1;
  bool reusou_ = false;
  double correcao_ = 0.0;
  List<SHUNT *> refs_;
  SHUNT *refusuario_ = nullptr;
  int metodo_ = 0;
  unsigned extra_ = 0; // index of the common-frequency unknown (mode 2)

private:
  struct Gerador {
    MODEL *m;
    SHUNT *s;
  };
  void geradores(List<Gerador> &lista);
  // Adds island i's inertia weights 2·H·S to sw and the speeds weighted by them to s.
  void somavelocidades(int i, double &sw, double &s);
  SHUNT *candidato(int i, List<SHUNT *> &de, bool varre);
  // One reference per analysed island appended to the list; 0 when an island has no candidate.
  int selecionarefs();
  // Generator models under the common frequency: angle and speed indices, angle pinned.
  struct Comum {
    MODEL *m;
    int d, w;
    bool fixo;
  };
  List<Comum> comuns_;
  std::vector<double> fa_, fc_, wo_; // scratch of fatorpasso
  List<Gerador> gtmp_;
  double inerciacomum();
  void maiorresiduo();
};

#endif
