// Minimal owners for the state tests: each answers only what its state reads, from plain fields.
#ifndef TESTS_SEE_STATE_FAKES_H
#define TESTS_SEE_STATE_FAKES_H

#include <array>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "see/state/state.h"
#include "utils/global.h"

struct DonoBarra : DONObar {
  double vn = 1.0;
  explicit DonoBarra(double v = 1.0) : vn(v) {}
  double vnom() const override { return vn; }
};

// A bus with its voltage state.
struct Barra {
  DonoBarra dono;
  STATEbar st;
  // The owner goes in as the second argument, so barra() returns it and secao() is null. dono is
  // declared before st and is therefore built first and destroyed last.
  Barra(int model, double vn = 1.0) : dono(vn), st(nullptr, &dono, model) {}
};

struct DonoShunt : DONOsht {
  STATEbar *barra = nullptr;
  double vn = 1.0;
  STATEbar *stbarra() const override { return barra; }
  double vnom() const override { return vn; }
};

struct DonoSerie : DONOser {
  STATEbar *b1 = nullptr, *b2 = nullptr;
  std::vector<STATEmut *> mutuas;
  // Any terminal other than 1 gives b2. Either pointer may be null, which stands for an end
  // without a bus.
  STATEbar *stbarra(int t) const override { return t == 1 ? b1 : b2; }
  int maxmutuas() const override { return (int)mutuas.size(); }
  // Couplings are numbered from 1: k = 1 gives mutuas[0]. k must lie in 1 to maxmutuas(), as it is
  // not checked here.
  STATEmut *stmutua(int k) const override { return mutuas[k - 1]; }
};

struct DonoMutua : DONOmut {
  STATEser *l1 = nullptr, *l2 = nullptr;
  STATEser *stlinha(int k) const override { return k == 1 ? l1 : k == 2 ? l2 : nullptr; }
};

struct DonoLogico : DONOlog {
  double r = 0.0;
  bool interno = false;
  std::array<double, 3> g{};
  // Counting the calls lets a test tell a refresh from a skipped one even when interno and g end
  // up the same.
  int criados = 0, removidos = 0, marcas = 0;
  int resposta = 7; // what the graph answers when marked
  DEVICE *device() override { return reinterpret_cast<DEVICE *>(this); }
  double rcont() const override { return r; }
  void removeinterno() override
  {
    ++removidos;
    // g keeps its last values, so it has a meaning only while interno is true.
    interno = false;
  }
  void criainterno(double g1, double g2, double g3) override
  {
    ++criados;
    interno = true;
    g = {g1, g2, g3};
  }
  int marcagrafo() override
  {
    ++marcas;
    return resposta;
  }
};

struct DonoRele : DONOrel {
  int m = 1;
  DEVICE *device() override { return reinterpret_cast<DEVICE *>(this); }
  int modo(int novo) override
  {
    // A value outside 0 to 2 leaves the mode alone, so the call then just reads it.
    if (novo >= 0 && novo <= 2)
      m = novo;
    return m;
  }
};

struct Registro {
  double t;
  std::string tipo;
  void *obj;
  std::string msg;
};

// Captures the simulation log while alive.
class Eventos {
public:
  Eventos()
  {
    // Cleared here and not in the destructor: the records stay readable until the next capture
    // begins.
    lista().clear();
    notificaevento = [](double t, const char *tipo, void *obj, const char *msg) {
      lista().push_back({t, tipo, obj, msg});
    };
  }
  ~Eventos()
  {
    // Both globals go back to their idle values, or the next test would inherit this handler and
    // clock.
    notificaevento = nullptr;
    temposimulacao = 0.0;
  }
  static std::vector<Registro> &lista()
  {
    static std::vector<Registro> l;
    return l;
  }
};

// Complex values equal to within tol in both parts.
#define PERTO(obtido, esperado, tol)                                                               \
  do {                                                                                             \
    complex o_ = (obtido), e_ = (esperado);                                                        \
    EXPECT_NEAR(o_.real(), e_.real(), tol) << #obtido;                                             \
    EXPECT_NEAR(o_.imag(), e_.imag(), tol) << #obtido;                                             \
  } while (0)

#endif
