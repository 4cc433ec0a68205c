// Records of an ADEPT feeder data file (.dat) and their reader.
//
// The file is a sequence of text lines in nine sections of fixed order (titles, parameters,
// nodes, sources, branches, regulators, loads, consumers, capacitors), each closed by a line
// that begins with "END". Fields are separated by blanks (spaces only); a field's trailing comma
// is dropped; numbers are read as the longest decimal prefix of their field ("12kV" is 12).
//
// `DadosAdept` holds the records of the file the import window loaded, linked by node name, and
// the log hook through which the reader and the conversions report. It owns every record; the
// links between records never own. Lookups by node name, and of a regulator by its two node
// names, go through hash indexes that keep the first record of each name, kept up to date as the
// lists grow.
#ifndef NUCLEO_IMPORT_ADEPT_IOADEPT_H
#define NUCLEO_IMPORT_ADEPT_IOADEPT_H

#include "utils/list.h"

#include <string>
#include <unordered_map>

class SEE;
class SUBEST;
class ALIMTDR;
class PICT;

// (count, text, status): "PROCESSADO", "IGNORADO" or "NÃO PROCESSADO".
typedef void (*NOTIFICAADEPT)(int count, const char *texto, const char *status);

struct SOURCE;
struct BRANCH;

struct TITLE {
  std::string texto;
};

struct PARMS {
  std::string nome;
  double r1 = 0.0;
  std::string basetensao = "LN"; // "LN": node and source voltages are phase-to-neutral
  double r2 = 1.0;
  int i1 = 0;
  double r3 = 100.0;
  double r4 = 1.0;
  double fpclasse[4] = {0.0, 0.0, 0.0, 0.0}; // power factor of load classes 1 to 4; 0: own kvar
  double fatorclasse[4] = {1.0, 1.0, 1.0, 1.0};
  double r5[4] = {0.0, 0.0, 0.0, 0.0};
  double r6 = 0.0;
  std::string descricao;
};

struct NODES {
  std::string nome;
  double vnom = 1.0; // kV
  double x = 0.0, y = 0.75;
  double r1 = 0.0;
  char c1 = 'H';
  int i1 = 4, i2 = 1;
  std::string descricao;
  SOURCE *fonte = nullptr;
  List<BRANCH *> ramosno; // branches ending here, not owned
  int numero = 0;         // position in the section; the conversion renumbers it
};

struct SOURCE {
  std::string nome; // the node where the feeder starts, and the feeder's name
  int estado = 0;
  double r[4] = {0.0, 0.0, 0.0, 0.0};
  double vnom = 1.0; // kV
  NODES *no = nullptr;
  double perdasativas = 0.0, perdasreativas = 0.0; // percent
  int mantemtrafo = 1;
};

struct BRANCH {
  std::string no1, no2;
  std::string tipo; // two characters at most
  int i1 = 0;
  std::string c1, c2;
  double comprimento = 0.0; // km
  double r = 0.0, x = 0.0;  // per km for a line; own-rating per unit for a transformer
  double r1 = 0.0, r2 = 0.0;
  double b = 0.0; // microsiemens per km
  double r3 = 0.0;
  std::string c3, c4;
  int i2 = 0;
  std::string c5;
  double snom = 0.0; // kVA per phase
  NODES *pno1 = nullptr, *pno2 = nullptr;
};

struct TRANSFO {
  std::string no1, no2;
  int i1 = 0;
  double tap = 1.0, tapmx = 1.1, tapmn = 0.9;
  double r[5] = {0.00625, 1.05, 1.04, 0.0, 0.0};
  std::string nocontrolado;
};

struct LOADS {
  std::string nome;
  int classe = 0;
  int tipo = 0;
  double pa = 0.0, qa = 0.0, pb = 0.0, qb = 0.0, pc = 0.0, qc = 0.0; // kW, kvar (kVA with a class factor)
  double p = 0.0;   // machine power, kW or HP; negative generates
  double snom = 0.0, vnom = 0.0, vref = 0.0, qmax = 0.0, qmin = 0.0;
  NODES *no = nullptr;
};

struct CONSUMER {
  std::string nome;
  int tipo = 0;
  // Fourteen fields, reals and integers (integers stored as read): 1, 3, 7 and 11 are integers.
  double v[14] = {0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
  NODES *no = nullptr;
};

struct CAPCS {
  std::string nome;
  char tipo = 'F'; // 'F' fixed, 'S' switched
  double qnom = 0.0; // kvar
  double estado = 1.0;
  double vnom = 0.0; // kV
  double r1 = 0.95, r2 = 1.05;
  int i1 = 0;
  double r3 = 1.0;
  int i2 = 0;
  NODES *no = nullptr;
};

class ADEPT
{
public:
  List<TITLE *> titulos;
  List<PARMS *> parametros;
  List<NODES *> nos;
  List<SOURCE *> fontes;
  List<BRANCH *> ramos;
  List<TRANSFO *> reguladores;
  List<LOADS *> cargas;
  List<CONSUMER *> consumidores;
  List<CAPCS *> capacitores;
  NOTIFICAADEPT notifica = nullptr;
  int ajustadesenho = 0; // the connection point already has a picture
  double deslocx = 0.0, deslocy = 0.0;
  // Conversion limits.
  double comprimentominimo = 3.0; // m
  double rminima = 0.0001, xminima = 0.0001;
  double xminimatrafo = 0.001, xmaximatrafo = 0.4;

  ADEPT() = default;
  ADEPT(const ADEPT &) = delete;
  ADEPT &operator=(const ADEPT &) = delete;
  ~ADEPT();

  // Deletes every record; clears the drawing flag and offsets. The hook and the limits stay.
  void limpa();
  // Trims the name in place; the first node of that exact name, or null.
  NODES *buscano(std::string &nome);
  // Trims the branch's node names in place; the first regulator with those two names in that
  // order, or null.
  TRANSFO *buscaregulador(BRANCH *ramo);

  // Drawings of an import (ioadeptdesenho): the import colour for a substation, and the
  // transformer and switch symbols between two nodes, anchored at their midpoint.
  void escolhecor(SUBEST *s);
  void desenhatrafo(PICT *p, const NODES *n1, const NODES *n2, double escala) const;
  void desenhachave(PICT *p, const NODES *n1, const NODES *n2, double escala) const;

  // Conversions (ioadeptconv): the whole file into the substation at the node `no` of voltage
  // `vcon` kV, device by device or inside one feeder as `modocompacto` says; the file's loads
  // added to p and q in per unit.
  void converterede(SUBEST *s, SOURCE *fonte, int no, double vcon);
  void converteredecompacta(ALIMTDR *a, SOURCE *fonte, int no, double vcon);
  void totalizacargas(double &p, double &q) const;

  // Calls the hook when it is set.
  void log(int count, const char *texto, const char *status) const
  {
    if (notifica)
      notifica(count, texto, status);
  }

private:
  std::unordered_map<std::string, NODES *> indicenos_;
  std::unordered_map<std::string, TRANSFO *> indicereguladores_;
  int nosindexados_ = 0, reguladoresindexados_ = 0;
};

extern ADEPT DadosAdept;

// Codes of LerArquivoAdept.
constexpr int ADEPT_OK = 0;
constexpr int ADEPT_SEMARQUIVO = 2;

// Reads the file into the object, appending to its lists (the caller empties it first). With a
// system, its topology is rebuilt (buses only) once the file is open. A file that cannot be
// opened reads nothing and gives ADEPT_SEMARQUIVO; the text for a code is textoerroadept.
int LerArquivoAdept(ADEPT &dados, const std::string &arquivo, SEE *sistema = nullptr);
// The same into DadosAdept, with the current case's network.
int LerArquivoAdept(const std::string &arquivo);
const char *textoerroadept(int codigo);

#endif
