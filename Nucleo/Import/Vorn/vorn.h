// The records of a VORN distribution database file (.asc) and their reader.
//
// The file is a sequence of records, each a header line ("CRIAR <kind> [name]") followed by field
// lines "KEY value" up to the next line that begins with "CRIAR". Lines are trimmed first, so
// columns count from the first non-blank character; keys are columns 1-3, values start at column
// 5 (reals and integers in columns 5-18). The file is Windows-1252; a line that is valid UTF-8 is
// taken as such. Texts in the records are UTF-8.
//
// After reading, the records are linked by name (first record of a name wins) and every station
// with a source node is walked depth-first from it, giving each point reached its parent and
// depth. The walk and the links never recurse: a chain of any length is safe.
#ifndef NUCLEO_IMPORT_VORN_VORN_H
#define NUCLEO_IMPORT_VORN_VORN_H

#include "utils/list.h"

#include <functional>
#include <string>
#include <unordered_map>

struct SEGM;
struct LOAD;
struct TRNK;

// A network point: a node or a transformer.
struct PNO {
  explicit PNO(int t) : tipo(t) {}
  virtual ~PNO() = default;

  int tipo; // 1 node, 2 transformer
  double cox = 0.0, coy = 0.0;
  List<SEGM *> segmentos;
  List<LOAD *> cargas;
  PNO *pai = nullptr; // the point the source's walk came from
  int nivel = 0;      // depth in that walk: 1 the source, 0 not reached
  std::string nome;
};

struct SUBS {
  std::string nome, eti, tip;
  double cox = 0.0, coy = 0.0;
  List<PNO *> pontos;
  PNO *fonte = nullptr;
};

struct NODE : PNO {
  NODE() : PNO(1) {}
  std::string tip = "SIMPLE", pos, eti, sim;
  double pcc = 0.0, ten = 0.0, aju = 1.0;
  std::string loc = "NC";
  double gra = 0.0, nbb = 0.0, nmb = 0.0;
  std::string mit, obj;
};

struct TRAF : PNO {
  TRAF() : PNO(2) {}
  std::string pos, eti, sim;
  double res = 0.0, rea = 0.0, tp = 0.0, ts = 0.0, pno = 0.0, pfe = 0.0, niv = 0.0, rco = 0.0,
         pcu = 0.0, tcc = 0.0, css = 1.25, csn = 1.0;
};

struct SEGM {
  std::string nome, nome1, nome2, eti;
  double cox[10] = {}, coy[10] = {};
  std::string est = "TRI";
  std::string dc1 = "AUSENTE", et1 = "FECHADA", ma1 = "INDETERMINADA", ei1 = "NAO";
  std::string dc2 = "AUSENTE", et2 = "FECHADA", ma2 = "INDETERMINADA", ei2 = "NAO";
  PNO *ponto1 = nullptr, *ponto2 = nullptr;
  List<TRNK *> troncos;
};

struct TRNK {
  double com = 0.0;
  std::string nat = "AEREO", met = "DI";
  double sec = 0.0, intensidade = 0.0, rea = 0.0, res = 0.0;
  std::string seg;
  int num = 0;
  double cap = 0.0, css = 1.0, txf = 0.0;
  int anc = 0;
  std::string tec = "DI";
  char novo = 1;
};

struct LOAD {
  std::string tip = "CONSUMIDOR", eti;
  double pot = 0.0, cos = 0.9;
  std::string noe;
  int num = 0;
  std::string cli = "BT";
  int nbt = 0;
  double aju = 1.0;
  std::string evo = "FALHA", pri = "2";
  double pus = 0.0;
};

class VORN
{
public:
  VORN() = default;
  ~VORN();
  VORN(const VORN &) = delete;
  VORN &operator=(const VORN &) = delete;

  void setaplicativoestatico(const std::string &nome);
  void setaplicativodinamico(const std::string &nome);

  // Deletes every record; names, sink and limits stay.
  void limpa();

  // First record of the name (trimmed in place), or null.
  SUBS *buscasubs(std::string &nome) const;
  NODE *buscanode(std::string &nome) const;
  TRAF *buscatraf(std::string &nome) const;
  SEGM *buscasegm(std::string &nome) const;

  // State of the switch at end 1 or 2: -1 none (or an unknown state), 0 open, 1 closed.
  static int estadochave(const SEGM *s, int extremo);

  // Reports through the sink when one is set.
  void reporta(int contagem, const std::string &texto, const std::string &estado) const;

  std::string aplicativoestatico = "LFLOW";
  std::string aplicativodinamico = "DYNAMIC";
  List<SUBS *> subs;
  List<NODE *> nodes;
  List<TRAF *> trafs;
  List<SEGM *> segms;
  List<TRNK *> trnks;
  List<LOAD *> loads;
  List<TRNK *> troncosdesconhecidos; // not owned
  std::function<void(int, const std::string &, const std::string &)> notifica;
  double frequencia = 60.0;
  double comprimentominimo = 3.0;
  double resistenciaminima = 1e-4;
  double reatanciaminima = 1e-4;
  double reatanciatrafomin = 0.04;
  double reatanciatrafomax = 0.4;

private:
  friend bool loadvorn(const char *caminho);
  void indexa();
  void liga();
  void varrealimentador(SUBS *s, PNO *fonte);

  std::unordered_map<std::string, SUBS *> idxsubs_;
  std::unordered_map<std::string, NODE *> idxnodes_;
  std::unordered_map<std::string, TRAF *> idxtrafs_;
  std::unordered_map<std::string, SEGM *> idxsegms_;
};

extern VORN BufferVorn;

// Reads the file into BufferVorn (adding to what it holds), links and walks it. False when the
// file cannot be opened: the buffer is then unchanged. Nothing in the content is an error.
bool loadvorn(const char *caminho);

// The import's message of an error code (2: the file cannot be opened).
const char *errovorn(int codigo);

#endif
