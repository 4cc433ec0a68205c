// A small network for the event tests, and recorders of the simulation log and of the engine
// messages.
//
// Substation "SE1": busbar sections 1 "B1" and 2 "B2" joined by breaker "DJ", load "C" at 1, plain
// node 3 behind transformer "TR" from 2. Substation "SE2": busbar section 1. Line "LT1" from SE1
// node 2 to SE2 node 1; line "LT2" from SE1 node 1 to SE1 node 2. The busbar sections take the
// representation given (1, 2 or 3), the devices the same but 1 for 2. The load's model "CARGA#teste" has
// parameters "P" and "Kp".
#ifndef TESTS_APPS_EVENTS_REDE_H
#define TESTS_APPS_EVENTS_REDE_H

#include "see/models/grpio.h"
#include "see/models/models.h"
#include "see/nvdevcs.h"
#include "see/nvsee.h"
#include "utils/global.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace evteste
{

struct Registro {
  double t;
  std::string tipo;
  void *obj;
  std::string msg;
};

inline std::vector<Registro> &registros()
{
  static std::vector<Registro> r;
  return r;
}
inline std::vector<Registro> &mensagens()
{
  static std::vector<Registro> r;
  return r;
}

inline void gravaevento(double t, const char *tipo, void *obj, const char *msg)
{
  registros().push_back({t, tipo, obj, msg});
}
inline void gravamsg(int, const char *tipo, void *obj, const char *msg)
{
  mensagens().push_back({0.0, tipo, obj, msg});
}

// A shunt model named for the type, with the given parameters (not wired to the output).
inline MODEL *modeloshunt(const char *nome, int m, std::vector<std::pair<const char *, double>> parms)
{
  MODEL *md = new MODEL(nome, nullptr);
  md->addblc(new oSHUNT("OUT", 2, 2, m), 0);
  for (auto &[n, v] : parms)
    md->addparm(new PARM(n, v, 1), 0);
  return md;
}

struct Rede {
  SEE see{"TESTE"};
  SUBEST *s1, *s2;
  BARMTO *b1, *b2, *b21;
  DISJNT *dj;
  TRANSF *tr;
  CARGA *carga;
  LT *lt1, *lt2;
  NO *no3;

  explicit Rede(int m = 1)
  {
    AREA *a = see.area();
    const int md = m == 2 ? 1 : m; // devices have no sequence-component form
    s1 = a->addsubest(new SUBEST(1, "SE1"));
    s2 = a->addsubest(new SUBEST(2, "SE2"));
    b1 = s1->addbarmto(new BARMTO(1, "B1", 138.0, m));
    b2 = s1->addbarmto(new BARMTO(2, "B2", 138.0, m));
    b21 = s2->addbarmto(new BARMTO(1, "B21", 138.0, m));
    dj = static_cast<DISJNT *>(s1->addlogico(new DISJNT("DJ", 0, 1, md), 1, 2));
    tr = static_cast<TRANSF *>(s1->addserie(new TRANSF("TR", 0, 138.0, 13.8, md), 2, 3));
    no3 = s1->buscano(3);
    carga = static_cast<CARGA *>(s1->addshunt(new CARGA("C", 0, md), 1));
    carga->setmodel(modeloshunt("CARGA#teste", md, {{"P", 2.0}, {"Kp", 10.0}}));
    lt1 = a->addlt(new LT("LT1", 1, md), s1, 2, s2, 1);
    lt2 = a->addlt(new LT("LT2", 1, md), s1, 1, s1, 2);
  }
  void topologia() { see.montatopologia(1); }
};

// Installs the recorders and clears them; removes them at the end.
struct ComRegistro : ::testing::Test {
  ComRegistro()
  {
    registros().clear();
    mensagens().clear();
    notificaevento = gravaevento;
    notificamsg = gravamsg;
    temposimulacao = 0.0;
  }
  ~ComRegistro() override
  {
    notificaevento = nullptr;
    notificamsg = nullptr;
    temposimulacao = 0.0;
  }
  static std::vector<std::string> textos()
  {
    std::vector<std::string> r;
    for (auto &x : registros())
      r.push_back(x.msg);
    return r;
  }
};

} // namespace evteste

#endif
