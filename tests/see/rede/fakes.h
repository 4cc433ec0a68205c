// Stand-ins for what the graph and devices ask of their surroundings: a substation-like container
// that owns its graph, buses and devices, islands with generator counts, pictures and canvases,
// an output block that keeps a lock like the network's, and a recorder of change reports.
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
#include <set>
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
  int invalidacoes = 0;
  int canvas = 0; // its address is the substation's canvas

  Sub() : grafo(new GRAFO(cp())) {}
  ~Sub()
  {
    limpabarras();
    grafo.reset();
    for (DEVICE *d : devices)
      delete d;
  }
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
    v.erase(std::find(v.begin(), v.end(), b));
    delete b;
  }
  void fundebarras(CONTAINER *c, BARRA *&b1, BARRA *&b2) override
  {
    while (b2->maxno() > 0) {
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
    if (!sp(c)->grafo)
      return false;
    sp(c)->grafo->delramo(s);
    deldevice(c, s);
    return true;
  }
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
  void addpict(CANVAS *c, PICT *p) override { serv->canvasde[p] = c; }
};

// Output block that accepts the groups it is given and takes the state lock like the network's.
class SaidaFake : public BLCOUT
{
public:
  std::set<std::string> grupos;
  DEVICE *dev = nullptr;
  int chave = 0;
  static inline int proxima = 11;

  SaidaFake(const char *nome, std::set<std::string> g) : BLCOUT(nome, 0), grupos(std::move(g)) {}
  ~SaidaFake() override { deldevice(); }
  const char *classe() const override { return "oOTHERS"; }
  void inic() override {}
  int setdevice(DEVICE *d) override
  {
    if (!d || !grupos.count(d->group()))
      return 0;
    deldevice();
    dev = d;
    STATE *st = d->state();
    if (st->trava == 0) {
      chave = proxima += 2;
      st->trava = chave;
      return chave;
    }
    st->trava = 0;
    return 0;
  }
  void deldevice() override
  {
    if (dev && chave && dev->state() && dev->state()->trava == chave)
      dev->state()->trava = 0;
    chave = 0;
    dev = nullptr;
  }
  DEVICE *device() override { return dev; }
  int setmodo(int m) override { return modo_ = m; }
};

// Model input that names the device it reads, as an external-model input does.
class EntradaFake : public BLCINP
{
public:
  std::string devnome;
  DEVICE *lido = nullptr;
  EntradaFake(const char *nome, const char *dev) : BLCINP(nome, 1), devnome(dev) {}
  const char *classe() const override { return "iMODEL"; }
  void inic() override {}
  void calc(VAROUT *) override {}
  double res(VAROUT *) override { return 0.0; }
  double dp(dP *, VAROUT *) override { return 0.0; }
  void *fonte() override { return lido; }
  void desliga() override { lido = nullptr; }
};

struct ServBlcFake : SERVBLC {
  std::set<std::string> gruposoutput{"MEDIDOR", "CCO", "SCADA", "RTU"};
  BLCOUT *oothers(const char *nome) override { return new SaidaFake(nome, gruposoutput); }
  BLCOUT *oserie(const char *nome, int, int, int) override { return new SaidaFake(nome, {"SERIE"}); }
  const char *nomedevice(BLCINP *e) override
  {
    auto *f = dynamic_cast<EntradaFake *>(e);
    return f ? f->devnome.c_str() : nullptr;
  }
  void setdevice(BLCINP *e, DEVICE *d, int) override { static_cast<EntradaFake *>(e)->lido = d; }
};

// One change report.
struct Aviso {
  int op;
  std::string tipo;
  void *obj;
  std::string msg;
};

inline std::vector<Aviso> *&avisos()
{
  static std::vector<Aviso> *v = nullptr;
  return v;
}

// Records the change reports while alive.
struct Gravador {
  std::vector<Aviso> lista;
  Gravador()
  {
    avisos() = &lista;
    notificaalteracao = [](int op, const char *tipo, void *obj, const char *msg) {
      avisos()->push_back({op, tipo, obj, msg});
    };
  }
  ~Gravador()
  {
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
  ServBlcFake blc;
  Servicos()
  {
    pict.serv = &serv;
    setservsee(&serv);
    setvistapict(&pict);
    setservblc(&blc);
  }
  ~Servicos()
  {
    setservsee(nullptr);
    setvistapict(nullptr);
    setservblc(nullptr);
  }
};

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
