// Stand-ins for what the graph and devices ask of their surroundings: a substation-like container
// that owns its graph, buses and devices, islands with generator counts, pictures and canvases,
// and a recorder of change reports. The output and input blocks are the network's own.
#ifndef TESTS_SEE_REDE_FAKES_H
#define TESTS_SEE_REDE_FAKES_H

#include "see/data/data.h"
#include "see/models/grpio.h"
#include "see/models/models.h"
#include "see/models/servmdl.h"
#include "see/nvdevc.h"
#include "see/nvdevcs.h"
#include "see/nvgrafo.h"
#include "see/servsee.h"
#include "utils/global.h"

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

// A substation: owns its graph, its buses and its devices; deletes the graph before the devices.
struct Sub {
  std::string nome = "SE";
  Sub *pai = nullptr;
  std::unique_ptr<GRAFO> grafo;
  std::vector<BARRA *> barras;
  std::vector<DEVICE *> devices;
  // Goes up with each topology invalidation the graph asks for, so tests compare the count before
  // and after a step.
  int invalidacoes = 0;
  int canvas = 0; // its address is the substation's canvas

  // The graph receives this address before barras and devices are built. It may store the pointer,
  // but its constructor must not call back into those lists.
  Sub() : grafo(new GRAFO(cp())) {}
  ~Sub()
  {
    // Buses go first because deleting one detaches the terminals of devices, which must still
    // exist at that point.
    limpabarras();
    grafo.reset();
    for (DEVICE *d : devices)
      delete d;
  }
  // An opaque handle: the address of this Sub passed as a container, turned back by sp(). It must
  // not be dereferenced as a real CONTAINER.
  CONTAINER *cp() { return reinterpret_cast<CONTAINER *>(this); }
  CANVAS *cv() { return reinterpret_cast<CANVAS *>(&canvas); }
  void limpabarras()
  {
    for (BARRA *b : barras)
      delete b;
    barras.clear();
  }
  int monta()
  {
    // The old buses are deleted before the reduction makes new ones, so a BARRA pointer taken
    // before this call is dead after it.
    limpabarras();
    return grafo->montabarras();
  }
  template <class T> T *add(T *d)
  {
    devices.push_back(d);
    d->setcontainer(cp());
    return d;
  }
  SERIE *addserie(SERIE *s, int a, int b)
  {
    // The graph comes first: if it refuses the branch by throwing, the device is not listed and
    // the destructor will not delete it.
    grafo->addramo(s, a, b);
    return add(s);
  }
  LOGICO *addlogico(LOGICO *s, int a, int b)
  {
    grafo->addramo(s, a, b);
    return add(s);
  }
  SHUNT *addshunt(SHUNT *s, int no)
  {
    grafo->addgrnd(s, no);
    return add(s);
  }
  BARMTO *addbarmto(BARMTO *b)
  {
    grafo->addno(b);
    return add(b);
  }
};

inline Sub *sp(CONTAINER *c)
{
  return reinterpret_cast<Sub *>(c);
}

// A picture is an int whose address stands for it; its value is the canvas index it was put on.
struct ServFake : SERVSEE {
  std::map<ILHA *, int> geradores;
  std::vector<DEVICE *> empresalivre;
  std::map<std::string, DEVICE *> medidores; // SUBEST::buscadevice answers
  std::map<PICT *, CANVAS *> canvasde;

  const char *nome(CONTAINER *c) override { return sp(c)->nome.c_str(); }
  const char *classe(CONTAINER *) override { return "SUBEST"; }
  CONTAINER *parent(CONTAINER *c) override { return sp(c)->pai ? sp(c)->pai->cp() : nullptr; }
  CANVAS *canvas(CONTAINER *c) override { return sp(c)->cv(); }
  void invalidatopologia(CONTAINER *c) override { ++sp(c)->invalidacoes; }
  BARRA *newbarra(CONTAINER *c, int model) override
  {
    BARRA *b = new BARRA(0, nullptr, model);
    b->setcontainer(c);
    sp(c)->barras.push_back(b);
    return b;
  }
  void delbarra(CONTAINER *c, BARRA *b) override
  {
    auto &v = sp(c)->barras;
    // The bus must be in the list, because find's result is erased without a check.
    v.erase(std::find(v.begin(), v.end(), b));
    delete b;
  }
  void fundebarras(CONTAINER *c, BARRA *&b1, BARRA *&b2) override
  {
    while (b2->maxno() > 0) {
      // Takes the first node each time, as delno shortens the list. Both parameters are
      // references, so the caller's b2 ends up pointing to the surviving bus.
      NO *n = b2->no(1);
      b2->delno(n);
      b1->addno(n);
    }
    delbarra(c, b2);
    b2 = b1;
  }
  void adddevice(CONTAINER *c, DEVICE *d) override { sp(c)->add(d); }
  int deldevice(CONTAINER *c, DEVICE *d) override
  {
    auto &v = sp(c)->devices;
    auto it = std::find(v.begin(), v.end(), d);
    // A device that is not listed is left alone and reported as 0, so it is not deleted here.
    if (it == v.end())
      return 0;
    v.erase(it);
    delete d;
    return 1;
  }
  DEVICE *buscadevicesubest(CONTAINER *, const char *nome) override
  {
    auto it = medidores.find(nome);
    return it == medidores.end() ? nullptr : it->second;
  }
  bool addserie(CONTAINER *c, SERIE *s, int id1, int id2) override
  {
    sp(c)->addserie(s, id1, id2);
    return true;
  }
  bool delserie(CONTAINER *c, SERIE *s) override
  {
    // The graph pointer is already null while the destructor deletes the graph and then the
    // devices, and a call made from there is turned away.
    if (!sp(c)->grafo)
      return false;
    sp(c)->grafo->delramo(s);
    deldevice(c, s);
    return true;
  }
  // Tests with count first, so that asking about an unknown island does not add an entry.
  int maxgerador(ILHA *i) override { return geradores.count(i) ? geradores[i] : 0; }
  void delbarra(ILHA *, BARRA *b) override { b->setilha(nullptr); }
  void deldevice(EMPRESA *, DEVICE *d) override { empresalivre.push_back(d); }
  CANVAS *canvas(PICT *p) override { return canvasde.count(p) ? canvasde[p] : nullptr; }
};

struct VistaPictFake : VISTAPICT {
  ServFake *serv = nullptr;
  std::vector<PICT *> apagadas;
  std::map<PICT *, std::string> donos;
  CANVAS *novocanvas(void *, const char *) override { return nullptr; }
  void apagacanvas(CANVAS *) override {}
  void apagapict(PICT *p) override { apagadas.push_back(p); }
  void setowner(PICT *p, void *, const char *tipo) override { donos[p] = tipo; }
  // Stored in the service fake, which later answers canvas(PICT *) from the same map. serv must be
  // set before this is called.
  void addpict(CANVAS *c, PICT *p) override { serv->canvasde[p] = c; }
};

// One change report.
struct Aviso {
  int op;
  std::string tipo;
  void *obj;
  std::string msg;
};

// Returns a reference to the pointer so that the recorder can redirect it. Being inline, the
// function shares one pointer among the source files that include it.
inline std::vector<Aviso> *&avisos()
{
  static std::vector<Aviso> *v = nullptr;
  return v;
}

// Records the change reports while alive.
struct Gravador {
  std::vector<Aviso> lista;
  // Use one recorder at a time: a second takes over the list, and its destructor switches the
  // reports off for both.
  Gravador()
  {
    avisos() = &lista;
    notificaalteracao = [](int op, const char *tipo, void *obj, const char *msg) {
      avisos()->push_back({op, tipo, obj, msg});
    };
  }
  ~Gravador()
  {
    // The hook goes first, so no report can arrive once the list pointer is null.
    notificaalteracao = nullptr;
    avisos() = nullptr;
  }
  std::vector<std::string> msgs() const
  {
    std::vector<std::string> v;
    for (const Aviso &a : lista)
      v.push_back(a.msg);
    return v;
  }
  int conta(const std::string &msg) const
  {
    return (int)std::count_if(lista.begin(), lista.end(), [&](const Aviso &a) { return a.msg == msg; });
  }
};

// Installs the fake services for one test.
struct Servicos {
  ServFake serv;
  VistaPictFake pict;
  Servicos()
  {
    // The link between the two fakes is made before either is installed.
    pict.serv = &serv;
    setservsee(&serv);
    setvistapict(&pict);
  }
  ~Servicos()
  {
    setservsee(nullptr);
    setvistapict(nullptr);
  }
};

// Gives a distinct, stable address for k from 0 to 7, to be compared and used as a key but not
// dereferenced.
inline ILHA *ilha(int k)
{
  static int ilhas[8];
  return reinterpret_cast<ILHA *>(&ilhas[k]);
}

inline PICT *pict(int k)
{
  static int picts[8];
  return reinterpret_cast<PICT *>(&picts[k]);
}

#endif
