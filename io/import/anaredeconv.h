// Conversion of the records of an ANAREDE load-flow card file into a network case.
//
// ANAREDE::converte builds, on an empty system: areas and companies from the area records; one
// substation per group of buses that transformers and series capacitors join (the owner side
// names it and absorbs the other side's substation), then one per remaining bus; generators,
// loads and shunts per bus; circuits, circuit shunts, individual shunts, network equivalents and
// static var compensators; the controlled series capacitors; the voltage-dependent load
// characteristics; the individual loads; finally the two-terminal DC links, each as fixed powers
// at its converters' AC buses. A bus whose record is out of service keeps its
// section, loses its devices and has every circuit that reaches it opened. Every device
// receives a static model (tag ANAREDE::grpest, the default) and most a dynamic one (tag
// ANAREDE::grpdin), stored in its attribute data; none is installed. Each pass ends with its
// summary lines in the log.
//
// Every bus voltage is set before any device is made, so set points copied from another bus
// (remote voltage control) do not depend on the order of the records.
//
// Lookups by bus number, company number, circuit and substation name are hashed, so the
// conversion stays linear in the size of the file.
#ifndef IO_IMPORT_ANAREDECONV_H
#define IO_IMPORT_ANAREDECONV_H

#include "io/import/anarede.h"
#include "io/ioxml/iomodel.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>

class SEE;
class AREA;
class SUBEST;
class EMPRESA;
class BARMTO;
class DEVICE;
class SHUNT;
class SERIE;
class DISP_SER;
class CARGA;
class LOGICO;
class MODEL;
class VOLT;
class RTU;

// Model identifiers the conversion asks of the model factory.
enum USOMODELO {
  MDL_GERREF,
  MDL_GERPV,
  MDL_GERPQ,
  MDL_REATOR,
  MDL_CAPACTR,
  MDL_CARGA,
  MDL_CARGAZIP,
  MDL_CARGADIN,
  MDL_TRANSF,
  MDL_OLTC,
  MDL_DEFAS,
  MDL_LT,
  MDL_CAPSERIE,
  MDL_EQUIV,
  MDL_SVCP,
  MDL_SVCI,
  MDL_SVCDIN,
  MDL_NUSOS
};
// The identifier of a use in phase model 1 or 3 (any other value reads as 1).
const char *idmodeloanarede(int uso, int model3ph);
// The machine model of a generator model choice (0 to 7; other values read as 0).
const char *idmaquinaanarede(int modelo, int model3ph);

class CONVANAREDE
{
public:
  CONVANAREDE(ANAREDE &a, SEE *see, int model3ph, int modelo);
  void executa();

private:
  struct CHAVECIR {
    int a, b, c;
    bool operator==(const CHAVECIR &o) const { return a == o.a && b == o.b && c == o.c; }
  };
  struct HASHCIR {
    size_t operator()(const CHAVECIR &k) const;
  };

  void envia(int n, const char *texto, const char *status);
  void areas();
  void subestacoesunidas();
  void subestacoesbarras();
  void barras();
  void circuitos();
  void shuntslinha();
  void shuntsindividuais();
  void equivalentes();
  void compensadores();
  void cargasvariaveis();
  void compensadoresserie();
  void cargasindividuais();
  void elosdc();
  // A fixed power drawn at a bus (negative P: injected), for the AC side of a DC converter.
  void potenciafixa(const std::string &nome, int barra, double P, double Q);
  // The series branch of a series capacitor (a DLIN record's or a controlled one's) between the
  // nodes of its buses in the owner substation.
  DISP_SER *capacitorserie(const std::string &nome, int circuito, SUBEST *dono, int de, int para, double x,
                           double vnom, double snom, double smax, MODELOEMPRESTADO &m);
  // The two open breakers of an out-of-service circuit at its terminals.
  void desliga(SERIE *dev, int de, int para);
  // Shares of constant current and constant impedance of a voltage-dependent load model.
  static void poezip(MODEL *m, double a, double b, double c, double d);
  // A load of powers P, Q (pu) at bus `barra`, section S, in the section's substation and owner.
  CARGA *novacarga(const std::string &nome, BARMTO *S, int barra, double P, double Q);
  // The section of a bus in service: null for a bus without one or disconnected by its record.
  BARMTO *secaoativa(int numero);

  EMPRESA *empresa(int id);
  EMPRESA *criaempresa(int area);
  AREA *areade(int area);
  SUBEST *novasubest(const std::string &nome, int id, int area);
  BARMTO *novasecao(SUBEST *s, const ANAREDE::DBAR &b);
  BARMTO *secao(int numero);
  static SUBEST *subestde(DEVICE *d);
  void fundesubest(SUBEST *destino, SUBEST *origem);
  double modulo(int numero);

  // A new model of the library, null (with one warning per identifier) when there is none.
  MODEL *novo(const char *id);
  // The model for the use, lent (emprestamodelo), empty when there is none.
  MODELOEMPRESTADO modelo(int uso);
  MODELOEMPRESTADO modelo(const char *id);
  MODELOEMPRESTADO modelogerador(double snom);
  void guarda(DEVICE *d, MODEL *estatico, MODEL *dinamico);
  static void poe(MODEL *m, const char *nome, double v, const char *unid = nullptr);
  // "Q" in phase model 1, "Qa", "Qb", "Qc" in phase model 3.
  void poefases(MODEL *m, const char *nome, double v);
  static void dono(EMPRESA *e, DEVICE *d);
  void abre(LOGICO *chave);
  // A breaker of a one-terminal device, placed between it and a new node and opened.
  void disjuntorshunt(SHUNT *s, const std::string &nome);
  bool foradeservico(int de, int para, int circuito) const;
  // Remote voltage control of the device whose static model is m, controlled bus c; s1 (and s2
  // for a tap changer) the device's own bus sections.
  void controleremoto(MODELOEMPRESTADO &m, int c, BARMTO *s1, BARMTO *s2, bool oltc);
  // The voltage meter "VOLT:<c>" of bus c in its substation, made on first use.
  VOLT *medidortensao(SUBEST *s, int c);
  // The substation's remote unit "UTR", made on first use.
  RTU *unidade(SUBEST *s);

  ANAREDE &a_;
  SEE *see_;
  AREA *raiz_;
  int model3ph_;
  int modelo_;
  std::unordered_map<int, BARMTO *> secoes_;
  std::unordered_map<int, EMPRESA *> empresas_;
  std::unordered_map<int, AREA *> areas_;
  std::unordered_map<std::string, int> nomessubest_;
  std::unordered_set<CHAVECIR, HASHCIR> desligados_;
  std::unordered_set<int> barrasdesligadas_;
  std::unordered_set<std::string> semmodelo_;
};

#endif
