// Fixtures of the meter and remote-unit element tests: a small network built twice (once to
// write from, once to read into), the reader's record of the network being read, and the
// messages the readers report.
//
//   area "A": SE1 (busbars 1, 2; breaker DJ 1-2; transformer TR 2-3; load C at 1; generator G at 3),
//             line LX from SE1 node 2 to SE2 node 1, line LL from SE1 node 1 to SE1 node 3,
//             feeder AL hung on SE1 node 1: breaker DJA 1-101, load CA at 101;
//   sub-area "A2": SE2 (the same devices); company "EMP".
#ifndef TESTS_IO_IOXML_MEDC_FIX_H
#define TESTS_IO_IOXML_MEDC_FIX_H

#include "io/ioxml/loadxml.h"
#include "see/devcpmd.h"
#include "see/models/grpio.h"
#include "see/models/models.h"
#include "see/nvdistr.h"
#include "see/nvgrafo.h"
#include "see/nvsee.h"
#include "tests/see/devcpmd/pmd.h"
#include "utils/global.h"

#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace medc
{

struct Rede {
  SEE see{"t"};
  AREA *a = see.area();
  AREA *a2 = nullptr;
  EMPRESA *emp = nullptr;
  pmd::SE s1, s2;
  LT *lx = nullptr, *ll = nullptr;
  ALIMTDR *al = nullptr;
  CARGA *ca = nullptr;

  Rede()
  {
    a->setname("A");
    emp = see.addempresa(new EMPRESA(1, "EMP"));
    a2 = a->addarea(new AREA(2, "A2"));
    s1 = pmd::novase(a, 1, 1);
    s2 = pmd::novase(a2, 2, 1);
    lx = a->addlt(new LT("LX", 0, 1), s1.s, 2, s2.s, 1);
    ll = a->addlt(new LT("LL", 0, 1), s1.s, 1, s1.s, 3);
    al = new ALIMTDR("AL", 0, 1);
    s1.s->addshunt(al, 1);
    al->addlogico(new DISJNT("DJA", 0, 1, 1), 1, 101);
    ca = static_cast<CARGA *>(al->addshunt(new CARGA("CA", 0, 1), 101));
  }
};

// Names are looked up in the network being read while one of these lives.
struct Lendo {
  explicit Lendo(SEE *s) { seeleitura = s; }
  ~Lendo() { seeleitura = nullptr; }
};

// Messages reported through notificamsg while one of these lives.
struct Mensagens {
  static std::vector<std::string> &lista()
  {
    static std::vector<std::string> l;
    return l;
  }
  static void grava(int, const char *, void *, const char *msg) { lista().push_back(msg ? msg : ""); }
  Mensagens()
  {
    lista().clear();
    notificamsg = grava;
  }
  ~Mensagens() { notificamsg = nullptr; }
  size_t n() const { return lista().size(); }
};

inline BLCINP *entrada(DEVICE *m)
{
  MODEL *md = m->model();
  return md && md->entradas.n() ? md->entradas[1] : nullptr;
}

// Everything a meter element carries, as one text, so that a meter read back is compared with
// the one written field by field in one comparison.
inline std::string descreve(MEDIDOR *m)
{
  char buf[256];
  std::string d = std::string(m->type()) + " " + m->name();
  if (auto *v = dynamic_cast<VOLT *>(m))
    d += " cmp=" + std::to_string(v->tipo()) + " ang=" + std::to_string(v->angulo());
  if (auto *v = dynamic_cast<AMPR *>(m))
    d += " cmp=" + std::to_string(v->tipo()) + " ang=" + std::to_string(v->angulo());
  if (auto *f = dynamic_cast<FREQ *>(m))
    d += std::string(" tipo=") + f->tipo();
  BLCINP *e = entrada(m);
  if (auto *n = dynamic_cast<INPNO *>(e))
    d += " no=" + std::to_string(n->no() ? n->no()->id() : 0);
  if (auto *i = dynamic_cast<INPDEVC *>(e))
    d += std::string(" devc=") + (i->device() ? i->device()->name() : "-") + " trm=" + std::to_string(i->terminal());
  if (auto *i = dynamic_cast<iMODEL *>(e))
    d += std::string(" var=") + (i->var() ? i->var()->name() : "-");
  std::snprintf(buf, sizeof buf, " cls=%.8g reg=%d empr=%s online=%d invrs=%d unidd=%s scada=%.17g", m->cls(),
                m->amostras.capacidade(), m->owner() ? m->owner()->name() : "-", m->online(), m->invrs(),
                m->unidd(), m->scada());
  return d + buf;
}

} // namespace medc

#endif
