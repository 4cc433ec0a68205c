// Electrical states of buses and devices: the complex voltages, currents, powers and admittances
// that the studies solve for, impose or read back.
//
// Every state keeps its values in per unit and in components of its phase model (see monofas.h).
// Device states never store voltages: they read the states of the buses at their terminals, and
// convert between the representations when the device's phase model differs from its bus's.
//
// Writes go under a lock key (STATE::trava): a setter acts only while the lock is free, holds the
// caller's key, or the caller is an application (key -1). The output block of a device's model
// takes the lock when it attaches and frees it when it detaches.
//
// Unit codes: 1000 gives per unit; any other code gives engineering units (phase voltages in kV
// phase to neutral, currents in A on MVAbase, powers in MVA).
//
// States do not know the classes that own them. An owner implements the small interface below
// that its state reads (DONObar for buses and busbar sections, DONOsht for one-terminal devices,
// DONOser for series devices, DONOlog for switches, DONOrel for relays, DONOmut for couplings).
#ifndef SEE_STATE_STATE_H
#define SEE_STATE_STATE_H

#include "utils/lotes.h"
#include "utils/numeric/denso.h"
#include "utils/values/monofas.h"
#include "utils/verifica.h"

#include <array>
#include <memory>

class DEVICE;
class STATEbar;
class STATEser;
class STATEmut;

// ---- What a state reads of its owner ----------------------------------------------------------
// Owners are not deleted through these interfaces; a state never owns its owner.

// Bus (BARRA) or busbar section (BARMTO).
class DONObar {
public:
  virtual double vnom() const = 0; // nominal voltage, kV (BARRA::vnom, or the section's own)
protected:
  ~DONObar() = default;
};

// One-terminal device (SHUNT).
class DONOsht {
public:
  virtual STATEbar *stbarra() const = 0; // state of the bus the device is at; null without bus
  virtual double vnom() const = 0;       // the device's own nominal voltage, kV
protected:
  ~DONOsht() = default;
};

// Series device (SERIE and its kinds).
class DONOser {
public:
  // State of the bus at terminal 1 (barra01) or 2 (barra02), the bus's own (BARRA::state), so that
  // its vbase is BARRA::vnom; null when the terminal has no bus.
  virtual STATEbar *stbarra(int term) const = 0;
  // The couplings of a line (LT::mutuas), in list order; other kinds have none.
  virtual int maxmutuas() const { return 0; }
  virtual STATEmut *stmutua(int) const { return nullptr; }
protected:
  ~DONOser() = default;
};

// Mutual coupling (MUTUA).
class DONOmut {
public:
  virtual STATEser *stlinha(int k) const = 0; // state of line 1 (LT01) or 2 (LT02); null if none
protected:
  ~DONOmut() = default;
};

// Switching device (LOGICO).
class DONOlog {
public:
  virtual DEVICE *device() = 0;       // object of the switch's simulation-log records
  virtual double rcont() const = 0;   // contact resistance
  virtual void removeinterno() = 0;   // LOGICO::delinterno
  virtual void criainterno(double g1, double g2, double g3) = 0; // LOGICO::setinterno
  virtual int marcagrafo() = 0;       // GRAFO::alterado of the switch's graph; 0 in no graph
protected:
  ~DONOlog() = default;
};

// Protective relay (RELE).
class DONOrel {
public:
  virtual DEVICE *device() = 0; // object of the relay's simulation-log records
  virtual int modo(int m) = 0;  // RELE::modo: action mode (0 monitor, 1 trip, 2 alarm); -1 asks
protected:
  ~DONOrel() = default;
};

// ---- States -----------------------------------------------------------------------------------

// Values of a state by component. A state of one component (the positive sequence, all that a
// load flow's network holds) keeps them in place; a state of three components (phase model 2 or
// 3) keeps them in a part of its own, made with it, and leaves the in-place ones unused.
template <class T, int N> using VetCmp = std::array<T, N>;
template <class T, int N> using MatCmp = std::array<std::array<T, N>, N>;

template <template <int> class V> class PorComponente {
public:
  explicit PorComponente(int nos) : tres_(nos > 1 ? new V<3>() : nullptr) {}
  // f(values) on the values in use, V<1> or V<3>.
  template <class F> void cada(F f)
  {
    if (tres_)
      f(*tres_);
    else
      f(um_);
  }
  V<1> um_{};
  std::unique_ptr<V<3>> tres_;
};

class STATE {
public:
  int modo = 0;  // injection kind: 1 current given, 2 power given, 3 switch or relay; 0 none
  int trava = 0; // lock key; 0 free

  STATE(const STATE &) = delete;
  STATE &operator=(const STATE &) = delete;
  virtual ~STATE() = default;
  // Slots of their size (utils/lotes.h), one state per device and bus.
  static void *operator new(std::size_t n) { return pegalote(n); }
  static void operator delete(void *p, std::size_t n) { soltalote(p, n); }

  virtual void salva() = 0;      // working values -> step copy
  virtual void restaura() = 0;   // step copy -> working values
  virtual void memoriza() = 0;   // working values -> memorised copy
  virtual void recupera() = 0;   // memorised copy -> working values
  virtual void inicializa() = 0; // reset the working values

  int model3ph() const { return modelo_; } // 0 for a relay, which has no phase model
  int nodes() const { return nos_; }

  // Lock test of the value setters.
  bool aceita(int chave) const { return trava == 0 || chave == trava || chave == -1; }
  // Lock test of the injection-kind switches and of the transposition flag: -1 is no master key.
  bool aceitaestrito(int chave) const { return trava == 0 || chave == trava; }

protected:
  explicit STATE(int model) : modelo_((signed char)model), nos_((signed char)nodesmodelo(model))
  {
    VERIFICA(modelo_ == model);
  }

private:
  // One byte each: a derived state keeps its own small fields in the bytes after them.
  const signed char modelo_;
  const signed char nos_;
};

// Voltage state of a bus or of a busbar section. Phase models 1, 2 and 3.
class STATEbar : public STATE {
public:
  // One owner is given, the other is null.
  STATEbar(DONObar *secao, DONObar *barra, int _model);

  void salva() override;
  void restaura() override;
  void memoriza() override; // the frequency is not kept
  void recupera() override;
  void inicializa() override; // flat start: model 1 (1), model 2 (1, 0, 0), model 3 balanced set

  // The balanced set whose positive sequence is V: into working and memorised voltages, or into
  // the working voltages only.
  void settensaoinicial(tens V);
  void settensao(tens V);

  // Nominal voltage of the owner (kV), 1.0 without owner; read on every call.
  double vbase() const;

  tens tensaoA(int unid) const;
  tens tensaoB(int unid) const;
  tens tensaoC(int unid) const;
  tens tensaopos(int unid) const;
  tens tensaoneg(int unid) const;
  tens tensaozer(int unid) const;

  tens &tensao(int _cmp)
  {
    VERIFICA(1 <= _cmp && _cmp <= nodes());
    return v()[_cmp - 1];
  }
  const tens &tensao(int _cmp) const
  {
    VERIFICA(1 <= _cmp && _cmp <= nodes());
    return v()[_cmp - 1];
  }
  // Component cmp of both the working and the memorised voltages.
  void settensaocmp(tens V, int _cmp)
  {
    VERIFICA(1 <= _cmp && _cmp <= nodes());
    v()[_cmp - 1] = V;
    vmem()[_cmp - 1] = V;
  }
  double &frequencia() { return freq_; } // per unit of Hzbase
  double frequencia() const { return freq_; }

  DONObar *secao() const { return ebarra_ ? nullptr : dono_; }
  DONObar *barra() const { return ebarra_ ? dono_ : nullptr; }

private:
  template <int N> struct Valores {
    VetCmp<tens, N> vmem, v, vpasso;
  };
  tens *v() { return c_.tres_ ? c_.tres_->v.data() : c_.um_.v.data(); }
  const tens *v() const { return c_.tres_ ? c_.tres_->v.data() : c_.um_.v.data(); }
  tens *vmem() { return c_.tres_ ? c_.tres_->vmem.data() : c_.um_.vmem.data(); }
  // v[0 .. nodes() - 1].
  void planas(tens *v) const;
  void equilibradas(tens *v, tens V) const;

  // The owner and which one it is: a bus's and a section's states are tens of thousands in a
  // large network, and the flag fits in the bytes STATE leaves after its own.
  bool ebarra_;
  DONObar *dono_;
  PorComponente<Valores> c_;
  double freq_ = 1.0;
  double freqpasso_ = 1.0;
};

// State of a one-terminal device: an admittance matrix in parallel with a specified injection
// (current or power per component). Phase models 1 and 3. In model 3 component powers are per
// phase on a third of the base power, so a balanced device has equal component powers.
class STATEsht : public STATE {
public:
  STATEsht(DONOsht *dono, int _model);

  void salva() override;    // powers and currents (not the admittances)
  void restaura() override;
  void memoriza() override; // powers, currents and admittances
  void recupera() override;
  void inicializa() override;

  // Switches the injection kind (1 current, 2 power) converting the injection so that the device
  // draws the same at the present voltages; returns the kind in force.
  int setmodo(int tipo, int chave);
  void setpotenciainicial(pot S, int chave);
  void setpotencia(pot S, int chave);
  void setpotenciafase(pot S, int chave, int _cmp);
  void setpotinj(pot S, int chave, int _cmp);  // only while power is given
  void setcorrinj(corr I, int chave, int _cmp); // only while current is given
  void setadmt(::admt Y, int chave, int _cmp_i, int _cmp_j);

  // Per unit.
  ::admt admt(int _cmp_i, int _cmp_j) const;
  ::admt admtpos() const;
  tens tensao(int _cmp) const;
  pot potinj(int _cmp) const;
  corr corrinj(int _cmp) const;
  corr corrente(int _cmp) const;
  pot potencia(int _cmp) const;
  // potencia(1) of a positive-sequence device whose bus, positive-sequence too, has the voltage V
  // (its bus is not reached).
  pot potenciapos(tens V) const;
  pot potinjtotal() const;

  // Scaled by the unit code.
  double basecorr(int unid) const;
  tens tensaoA(int unid) const;
  tens tensaoB(int unid) const;
  tens tensaoC(int unid) const;
  tens tensaopos(int unid) const;
  tens tensaoneg(int unid) const;
  tens tensaozer(int unid) const;
  corr correnteA(int unid) const;
  corr correnteB(int unid) const;
  corr correnteC(int unid) const;
  corr correntepos(int unid) const;
  corr correnteneg(int unid) const;
  corr correntezer(int unid) const;
  pot potenciaA(int unid) const;
  pot potenciaB(int unid) const;
  pot potenciaC(int unid) const;
  pot potenciatotal(int unid) const;

  DONOsht *dono() const { return dono_; }

private:
  STATEbar *stbarra() const { return dono_ ? dono_->stbarra() : nullptr; }
  corr somayv(int c) const;

  template <int N> struct Valores {
    VetCmp<pot, N> smem, s, spasso;
    VetCmp<corr, N> imem, i, ipasso;
    MatCmp<::admt, N> ymem, y;
  };
  pot &s(int c) { return c_.tres_ ? c_.tres_->s[c - 1] : c_.um_.s[0]; }
  const pot &s(int c) const { return c_.tres_ ? c_.tres_->s[c - 1] : c_.um_.s[0]; }
  corr &i(int c) { return c_.tres_ ? c_.tres_->i[c - 1] : c_.um_.i[0]; }
  const corr &i(int c) const { return c_.tres_ ? c_.tres_->i[c - 1] : c_.um_.i[0]; }
  ::admt &y(int a, int b) { return c_.tres_ ? c_.tres_->y[a - 1][b - 1] : c_.um_.y[0][0]; }
  const ::admt &y(int a, int b) const { return c_.tres_ ? c_.tres_->y[a - 1][b - 1] : c_.um_.y[0][0]; }

  DONOsht *dono_;
  PorComponente<Valores> c_;
};

// State of a two-terminal device: own admittances at each terminal (Y1, Y2), the transfer
// admittance between them (T, stored as seen from terminal 1), a specified injection per terminal
// and, for a line, the currents induced by its mutual couplings. Phase models 1 and 3. Terminal 0
// means the default terminal. Nothing is saved or restored.
class STATEser : public STATE {
public:
  STATEser(DONOser *dono, int _model);

  void salva() override {}
  void restaura() override {}
  void memoriza() override {}
  void recupera() override {}
  void inicializa() override;

  int setterminal(int t);
  int terminal() const { return terminal_; }
  int setmodo(int tipo, int chave);
  int settransposta(int flag, int chave);
  int transposta() const { return transposta_; }
  void setpotinj(pot S, int term, int chave, int _cmp);
  void setcorrinj(corr I, int term, int chave, int _cmp);
  void setadmt(::admt Y, int term, int chave, int _cmp_i, int _cmp_j);
  void setadmtmutua(::admt Y, int chave, int _cmp_i, int _cmp_j);
  void setadmtmutua(::admt Y, int, int chave, int _cmp_i, int _cmp_j) { setadmtmutua(Y, chave, _cmp_i, _cmp_j); }

  // Per unit.
  ::admt admt(int term, int _cmp_i, int _cmp_j) const;
  ::admt admtmutua(int term, int _cmp_i, int _cmp_j) const;
  ::admt admtpos(int term) const;
  ::admt admtneg(int term) const;
  ::admt admtzer(int term) const;
  ::admt admtmutuapos(int term) const;
  ::admt admtmutuaneg(int term) const;
  ::admt admtmutuazer(int = 0) const; // the same from either terminal
  tens tensao(int term, int _cmp) const;
  pot potinj(int term, int _cmp) const;
  corr corrinj(int term, int _cmp) const;
  corr correnteadmt(int term, int _cmp) const; // admittance and coupling part of the current
  corr corrente(int term, int _cmp) const;     // from the terminal's bus into the device
  pot potencia(int term, int _cmp) const;      // delivered to the device at the terminal

  // Scaled by the unit code.
  double basecorr(int term, int unid) const;
  tens tensaoA(int term, int unid) const;
  tens tensaoB(int term, int unid) const;
  tens tensaoC(int term, int unid) const;
  tens tensaopos(int term, int unid) const;
  tens tensaoneg(int term, int unid) const;
  tens tensaozer(int term, int unid) const;
  corr correnteA(int term, int unid) const;
  corr correnteB(int term, int unid) const;
  corr correnteC(int term, int unid) const;
  corr correntepos(int term, int unid) const;
  corr correnteneg(int term, int unid) const;
  corr correntezer(int term, int unid) const;
  pot potenciaA(int term, int unid) const;
  pot potenciaB(int term, int unid) const;
  pot potenciaC(int term, int unid) const;
  pot potenciatotal(int term, int unid) const;
  pot perdas(int unid) const; // power absorbed: total at terminal 2 plus total at terminal 1

  DONOser *dono() const { return dono_; }

private:
  int efetivo(int t) const { return t == 0 ? terminal_ : t; }
  STATEbar *stbarra(int t) const { return dono_ ? dono_->stbarra(t == 1 ? 1 : 2) : nullptr; }
  ::admt transf(int t, int i, int j) const; // T as seen from terminal t

  template <int N> struct Valores {
    VetCmp<pot, N> s1, s2;
    VetCmp<corr, N> i1, i2;
    MatCmp<::admt, N> y1, y2, t;
  };
  // Terminal t (1 or 2) injection, component c.
  pot &s(int t, int c) { return c_.tres_ ? (t == 1 ? c_.tres_->s1 : c_.tres_->s2)[c - 1] : (t == 1 ? c_.um_.s1 : c_.um_.s2)[0]; }
  const pot &s(int t, int c) const
  {
    return c_.tres_ ? (t == 1 ? c_.tres_->s1 : c_.tres_->s2)[c - 1] : (t == 1 ? c_.um_.s1 : c_.um_.s2)[0];
  }
  corr &i(int t, int c) { return c_.tres_ ? (t == 1 ? c_.tres_->i1 : c_.tres_->i2)[c - 1] : (t == 1 ? c_.um_.i1 : c_.um_.i2)[0]; }
  const corr &i(int t, int c) const
  {
    return c_.tres_ ? (t == 1 ? c_.tres_->i1 : c_.tres_->i2)[c - 1] : (t == 1 ? c_.um_.i1 : c_.um_.i2)[0];
  }
  // Terminal t (1 or 2) own admittance.
  ::admt &y(int t, int a, int b)
  {
    return c_.tres_ ? (t == 1 ? c_.tres_->y1 : c_.tres_->y2)[a - 1][b - 1] : (t == 1 ? c_.um_.y1 : c_.um_.y2)[0][0];
  }
  const ::admt &y(int t, int a, int b) const
  {
    return c_.tres_ ? (t == 1 ? c_.tres_->y1 : c_.tres_->y2)[a - 1][b - 1] : (t == 1 ? c_.um_.y1 : c_.um_.y2)[0][0];
  }
  ::admt &tr(int a, int b) { return c_.tres_ ? c_.tres_->t[a - 1][b - 1] : c_.um_.t[0][0]; }
  const ::admt &tr(int a, int b) const { return c_.tres_ ? c_.tres_->t[a - 1][b - 1] : c_.um_.t[0][0]; }

  // The terminal and the flag first, in the bytes STATE leaves after its own.
  signed char terminal_ = 1;
  int transposta_ = 0;
  DONOser *dono_;
  PorComponente<Valores> c_;
};

// Open or closed status of each phase of a switch (1 closed, 0 open), applied to the network
// through the switch's internal element. Phase models 1 and 3.
class STATElog : public STATE {
public:
  STATElog(DONOlog *dono, int _model);

  void salva() override {}
  void restaura() override {}
  void memoriza() override;
  void recupera() override; // then atualiza
  void inicializa() override {}

  // Component 0: every phase. A phase-model-1 switch has one status and ignores the component.
  bool fechado(int _cmp) const;
  void fecha(int _cmp, int chave);
  void abre(int _cmp, int chave);
  int atualiza();

  // Normal position kept by the case file: 1 normally closed, 0 normally open.
  int normal() const { return normal_; }
  void setnormal(int n) { normal_ = n; }

  DONOlog *dono() const { return dono_; }

private:
  void muda(int _cmp, int chave, unsigned de, unsigned para, const char *texto);

  template <int N> struct Valores {
    VetCmp<unsigned, N> st, stmem;
  };
  unsigned &st(int c) { return c_.tres_ ? c_.tres_->st[c - 1] : c_.um_.st[0]; }
  unsigned st(int c) const { return c_.tres_ ? c_.tres_->st[c - 1] : c_.um_.st[0]; }

  DONOlog *dono_;
  PorComponente<Valores> c_;
  int normal_ = 1;
};

// Condition of a protective relay: 1 at rest, 2 picked up, 3 operated.
class STATErel : public STATE {
public:
  explicit STATErel(DONOrel *dono);

  void salva() override {}
  void restaura() override {}
  void memoriza() override {}
  void recupera() override; // back to rest at time 0, with no record
  void inicializa() override {}

  void sensibiliza(int chave);
  void desensibiliza(int chave);
  void opera(int chave);

  int condicao() const { return condicao_; }
  double tempo() const { return tempo_; } // simulation time of the last change, s

  DONOrel *dono() const { return dono_; }

private:
  DONOrel *dono_;
  int condicao_ = 1;
  double tempo_ = 0.0;
};

// Admittances of a mutual coupling between two lines: element (i, j) gives the current induced in
// component i of one line by the voltage difference across component j of the other.
class STATEmut : public STATE {
public:
  STATEmut(DONOmut *dono, int _model);

  void salva() override {}
  void restaura() override {}
  void memoriza() override {}
  void recupera() override {}
  void inicializa() override;

  void setadmt(::admt Y, int chave, int _cmp_i, int _cmp_j);
  void setadmt(::admt Y, int, int chave, int _cmp_i, int _cmp_j) { setadmt(Y, chave, _cmp_i, _cmp_j); }
  ::admt admt(int _cmp_i, int _cmp_j) const;
  ::admt admtpos() const;

  STATEser *stlinha(int k) const { return dono_ ? dono_->stlinha(k) : nullptr; }
  DONOmut *dono() const { return dono_; }

private:
  template <int N> struct Valores {
    MatCmp<::admt, N> y;
  };
  ::admt &y(int a, int b) { return c_.tres_ ? c_.tres_->y[a - 1][b - 1] : c_.um_.y[0][0]; }
  const ::admt &y(int a, int b) const { return c_.tres_ ? c_.tres_->y[a - 1][b - 1] : c_.um_.y[0][0]; }

  DONOmut *dono_;
  PorComponente<Valores> c_;
};

#endif
