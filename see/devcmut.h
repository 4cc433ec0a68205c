// Mutual couplings between three-phase lines and the groups of lines they couple.
//
// A MUTUA couples two lines (LT); lines coupled directly or through a chain of couplings form one
// GRPMUT. No container holds a coupling: it lives while its lines do, and a line deletes the
// couplings still listed in it. A group is registered with the root area of its lines' system
// and is deleted only when another group absorbs it.
//
// The load-flow models of lines and couplings live as stored definitions under the tag "LFLOW".
// Once per topology build each group assembles the primitive impedance matrix of its lines (three
// rows and columns per line, each coupling adding its mutual block), inverts it and writes the
// self admittances into the lines' stored models and the transfer admittances into the
// couplings', creating an equivalent coupling for every pair of lines that has none. A line model
// whose "MUTUA" parameter is 1 derives nothing of its own, so what the group writes stands.
//
// A group rebuilds when a coupling joins or leaves it, and also when the stored definition of one
// of its lines or couplings, the sign of a coupling or the set of energised lines changed since
// its last build: it keeps a fingerprint of what it read.
#ifndef SEE_DEVCMUT_H
#define SEE_DEVCMUT_H

#include "see/nvdevc.h"
#include "see/state/state.h"
#include "utils/list.h"

#include <cstddef>

class LT;
class AREA;
class GRPMUT;
class MODEL;

// 100 "Modelo imcompativel de Linha de Transmissao com Mutua", 200 "Modelo imcompativel de Mutua de
// Linha de Transmissao", 300 "Matriz Impedancia Primitiva de Grupo de Mutuas Singular"; any other
// code an empty text. Throws EXCEPTION.
[[noreturn]] void erromutua(int codigo);

class MUTUA : public DEVICE, public DONOmut
{
public:
  // 1 for a coupling that carries its own impedance data (the case writer saves only these); 0 for
  // an equivalent coupling a group creates.
  const unsigned char usuario;

  MUTUA(const char *nome, int usuario);
  ~MUTUA() override;

  STATEmut *state() override { return static_cast<STATEmut *>(DEVICE::state()); }
  MODEL *model() override { return DEVICE::model(); }
  MODEL *setmodel(MODEL *m) override { return DEVICE::setmodel(m); }
  STATEser *stlinha(int k) const override;

  // False, changing nothing, for a null line, a line that is not three-phase, or a line already at
  // either end. Throws 100, changing nothing, when a line's stored load-flow model is not a line
  // pi model. Keeps "MUTUA" in each line's stored model at 1 exactly while the line is coupled.
  bool setLT01(LT *lt);
  bool setLT02(LT *lt);
  LT *lt01() const { return lt1_; }
  LT *lt02() const { return lt2_; }
  // The line at end k (1 or 2); null otherwise.
  LT *lt(int k) const { return k == 1 ? lt1_ : k == 2 ? lt2_ : nullptr; }

  GRPMUT *grpmut() const { return grupo_; }
  // Puts the coupling into the group of its lines, merging groups where it joins two.
  void montagrupo();

  // 1 when the mutual impedances enter the group's matrix with the opposite sign. A change marks
  // the group for rebuilding.
  int invrs() const { return invrs_; }
  void setinvrs(int flag);

private:
  friend class GRPMUT;
  bool setlinha(LT *&fim, LT *outro, LT *lt);

  GRPMUT *grupo_ = nullptr;
  LT *lt1_ = nullptr;
  LT *lt2_ = nullptr;
  unsigned char invrs_ = 0;
};

class GRPMUT
{
public:
  // Registers with the area when one is given.
  explicit GRPMUT(AREA *area);
  GRPMUT(const GRPMUT &) = delete;
  GRPMUT &operator=(const GRPMUT &) = delete;
  ~GRPMUT();

  // 0 for null; otherwise appends the coupling unless listed, makes this its group, clears the
  // built flag and marks the area out of date; 1.
  int addmutua(MUTUA *m);
  // False for null or a coupling not listed.
  bool delmutua(MUTUA *m);
  // Absorbs the other group, which is deleted.
  void funde(GRPMUT *outro);
  // Builds the admittances (see the top of this file). Throws 100, 200 or 300; the group then
  // stays not built and the lines and couplings keep the admittances they had.
  void monta();

  // Starts a topology build: a built group checks its fingerprint once per build, however many
  // of its lines ask for it.
  static void novaepoca();

  int maxmutua() const { return lista_.n; }
  MUTUA *mutua(int i) const { return lista_[i]; }
  int montado() const { return montado_; }
  AREA *area() const { return area_; }
  // Kept by AREA::addgrpmut and AREA::delgrpmut only.
  void setarea(AREA *a) { area_ = a; }

private:
  friend class MUTUA;
  void altera();
  size_t assinatura(const List<LT *> &linhas) const;

  List<MUTUA *> lista_;
  AREA *area_ = nullptr;
  unsigned char montado_ = 0;
  size_t assinatura_ = 0;
  unsigned long epoca_ = 0;
};

#endif
