// The node-breaker graph of a substation or distribution container and its reduction to buses.
//
// Nodes (NO) are numbered points; two-terminal branches (RAMO) are the connection part of series
// devices ('S') and switches ('L'); one-terminal connections (GRND) that of shunt devices. A
// busbar section is a device and a node of type 'B' at once; every other node is a plain node
// ('N') that belongs to its graph.
//
// The reduction (GRAFO::montabarras) puts nodes joined by switches closed in every phase on one
// bus; series devices, open switches and switches with an internal three-phase element keep
// their ends apart. Buses are made and merged by the owning container.
//
// Lookups are indexed so that building a graph of tens of thousands of nodes stays linear: nodes
// by id in a hash map once the graph holds more than a few of them (a small graph's node list is
// searched instead: most substations have a handful of nodes), branches and one-terminal
// connections through the attachment lists of their nodes, first match in list order found by an
// append sequence number.
#ifndef SEE_NVGRAFO_H
#define SEE_NVGRAFO_H

#include "utils/list.h"

#include <cstdint>
#include <memory>
#include <unordered_map>

class CONTAINER;
class GRAFO;

// Gives back a list's spare slots: once a bus is built, most of its lists stay as they are, and a
// list of a few items grown by steps of four holds up to three spare ones.
template <class T> void ajustalista(List<T> &l)
{
  if (l.capacidade() > l.n)
    l.setcapacidade(l.n);
}
class RAMO;
class GRND;
class BARRA;
class BARMTO;
class SERIE;
class LOGICO;
class SHUNT;
class DEVICE;
class DATA;
class PICT;

class NO
{
public:
  explicit NO(int id);
  NO(const NO &) = delete;
  NO &operator=(const NO &) = delete;
  virtual ~NO();
  // A busbar node answers these with its device's.
  virtual DATA *data();
  virtual int *usr1();
  virtual int *usr2();
  virtual int *usr3();

  char typ() const { return typ_; }
  int id() const { return id_; }
  // Changing to an id another node of the graph holds is refused (EXCEPTION).
  int setid(int id);
  PICT *pict() const { return pict_; }
  // The node must belong to a graph.
  PICT *setpict(PICT *p);

  GRAFO *grafo() const { return grafo_; }
  BARRA *barra() const { return barra_; }
  // The busbar section of a 'B' node; null for a plain node.
  BARMTO *barmto();

  int maxramo() const { return ramos_.n; }
  RAMO *ramo(int i) const { return ramos_[i]; }
  int maxgrnd() const { return grnds_.n; }
  GRND *grnd(int i) const { return grnds_[i]; }
  void addramo(RAMO *r);
  bool delramo(RAMO *r);
  void addgrnd(GRND *g);
  bool delgrnd(GRND *g);

protected:
  char typ_ = 'N';

private:
  friend class GRAFO;
  friend class BARRA;
  int id_;
  PICT *pict_ = nullptr;
  DATA *data_;
  int usr_[3] = {0, 0, 0};
  GRAFO *grafo_ = nullptr;
  BARRA *barra_ = nullptr;
  List<RAMO *> ramos_;
  List<GRND *> grnds_;
};

class RAMO
{
public:
  explicit RAMO(int cir);
  RAMO(const RAMO &) = delete;
  RAMO &operator=(const RAMO &) = delete;
  virtual ~RAMO();
  virtual void conecta(NO *no1, NO *no2);
  virtual void move(NO *a, NO *b, int term);
  virtual void desconecta();
  virtual void conectaterm(NO *no, int term);

  char typ() const { return typ_; }
  int cir() const { return cir_; }
  // Sets a circuit number other than 0; returns the number in force.
  int cir(int c);
  NO *no01() const { return no1_; }
  NO *no02() const { return no2_; }
  GRAFO *grafo() const;
  NO *nooposto(const NO *no) const;
  bool liga(int id1, int id2, int c) const;
  // The device this branch belongs to: a series device ('S') or a switch ('L'); null otherwise.
  SERIE *serie();
  LOGICO *logico();
  DEVICE *device();

protected:
  char typ_ = 'I';

private:
  friend class GRAFO;
  int cir_;
  NO *no1_ = nullptr;
  NO *no2_ = nullptr;
  GRAFO *lista_ = nullptr; // the graph that lists the branch
  long seq_ = 0;           // position order in that graph's list
};

class GRND
{
public:
  explicit GRND(int cir);
  GRND(const GRND &) = delete;
  GRND &operator=(const GRND &) = delete;
  virtual ~GRND();
  virtual void conecta(NO *no);
  virtual void move(NO *no);
  virtual void desconecta();

  int cir() const { return cir_; }
  int cir(int c);
  NO *no() const { return no_; }
  bool liga(int id, int c) const;
  // The shunt device this connection belongs to; null for a bare connection.
  SHUNT *shunt();

private:
  friend class GRAFO;
  int cir_;
  // Position order in the graph's list, beside cir_ in one word: a shunt device is one of these.
  uint32_t seq_ = 0;
  NO *no_ = nullptr;
  GRAFO *lista_ = nullptr;
};

class GRAFO
{
public:
  explicit GRAFO(CONTAINER *cont);
  GRAFO(const GRAFO &) = delete;
  GRAFO &operator=(const GRAFO &) = delete;
  virtual ~GRAFO();
  virtual CONTAINER *container() { return cont_; }
  virtual CONTAINER *parent() { return cont_; }
  // Returns the number of idle plain nodes removed.
  virtual int montabarras();
  virtual void alterado();
  virtual BARRA *newbarra(int model);
  virtual void delbarra(BARRA *b);
  virtual void fundebarras(BARRA *&b1, BARRA *&b2);

  NO *buscano(int id) const;
  BARMTO *buscabarmto(int id) const;
  RAMO *buscaramo(int id1, int id2, int c) const;
  GRND *buscagrnd(int id, int c) const;

  NO *criano(int id);
  NO *addno(NO *no);
  void delno(NO *no);
  RAMO *addramo(RAMO *r, int id1, int id2);
  void moveramo(RAMO *r, int a, int b, int term);
  void delramo(RAMO *r);
  GRND *addgrnd(GRND *g, int id);
  void movegrnd(GRND *g, int id);
  void delgrnd(GRND *g);
  void conectalt(RAMO *r, int id, int term);
  bool funde(GRAFO *outro);
  // Numbers the branches and connections again from 1 in list order, keeping their order (done
  // by itself before a connection's number would pass 32 bits).
  void renumera();

  int maxno() const { return nos.n; }
  NO *no(int i) const { return nos[i]; }
  int maxramo() const { return ramos.n; }
  RAMO *ramo(int i) const { return ramos[i]; }
  int maxgrnd() const { return grnds.n; }
  GRND *grnd(int i) const { return grnds[i]; }

private:
  friend class NO;
  friend class RAMO;
  friend class GRND;
  void listaramo(RAMO *r);
  void listagrnd(GRND *g);
  // A node changed its id (NO::setid).
  void reindexa(NO *no, int antigo);
  void desindexa(NO *no);
  // Whether the node is in the node list (the index of a small graph).
  bool listado(const NO *no) const;
  // Branch or connection taken out of the list without the graph's other steps.
  void tira(RAMO *r);
  void tira(GRND *g);

  CONTAINER *cont_;
  List<NO *> nos;
  List<RAMO *> ramos;
  List<GRND *> grnds;
  // Node by id, made when the node list grows past LIMITEIDS; until then the list is the index.
  static constexpr int LIMITEIDS = 16;
  std::unique_ptr<std::unordered_map<int, NO *>> ids_;
  int livre_ = 1; // no id below this one is free
  long seq_ = 0;
};

#endif
