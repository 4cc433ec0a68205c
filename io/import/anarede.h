// ANAREDE importer: the records read from one load-flow card file, the execution options and
// constants the file may set, and the two model-group tags of the conversion.
//
// Reading a file: `digitos` tells four-digit from five-digit bus numbering by the first block end
// marker ("9999" or "99999"), then `importa4` or `importa5` appends the file's records to the
// lists. Every data error goes through `erro`: the stop line in the log, then an EXCEPTION whose
// message names the file line. The object owns every record; `limpa` deletes them.
//
// Units after reading: powers per unit of MVAbase, impedances per unit, angles in radians.
// A character field beyond the end of its line reads as '\0' (empty), which is neither a blank nor
// a letter; the operation column relies on that (an empty operation drops the card).
#ifndef IO_IMPORT_ANAREDE_H
#define IO_IMPORT_ANAREDE_H

#include "io/import/importlog.h"
#include "utils/list.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

class LEITORANAREDE;
class SEE;

class ANAREDE {
public:
  // AC bus.
  struct DBAR {
    int linha = 0;
    int numero = 0;
    char operacao = 0;
    char estado = 0;           // column 7 of five-digit cards, as read
    int tipo = 0;              // 2 reference, 1 voltage-controlled, other: no voltage control
    std::string grupobase;     // base-voltage group key (up to 2 characters), "0" when blank
    std::string nome;          // up to 12 characters, trimmed
    std::string grupolimite;   // voltage-limit group key (up to 2 characters), "0" when blank
    double tensao = 0.0;       // pu; blank or 0 reads as 1.0
    double angulo = 0.0;       // rad
    double pger = 0.0, qger = 0.0, qmin = 0.0, qmax = 0.0;   // pu
    int barracontrolada = 0;
    double pcarga = 0.0, qcarga = 0.0;   // pu
    double shunt = 0.0;                  // pu at 1 pu voltage; positive capacitive
    int area = 0;
    double tensaodef = 0.0;
  };

  // AC circuit: line, transformer (nonzero tap) or series capacitor.
  struct DLIN {
    int linha = 0;
    int de = 0;
    char operacao = 0;
    int para = 0;
    int circuito = 0;          // blank or 0 reads as 1
    char estado = 0;           // 'L' in service, 'D' out of service
    char proprietario = 0;     // 'F' from side, 'T' to side
    double r = 0.0, x = 0.0;   // pu
    double b = 0.0;            // total shunt susceptance, pu
    double tap = 0.0, tapmin = 0.0, tapmax = 0.0;   // pu
    double defasagem = 0.0;    // rad
    int barracontrolada = 0;   // negated when it names the `para` bus
    double snom = 0.0, smax = 0.0;   // normal and emergency ratings, pu
    int passos = 0;
  };

  struct DARE {
    int linha = 0;
    int numero = 0;
    double intercambio = 0.0;   // pu
    std::string nome;           // up to 36 characters, trimmed
    double intercambiomin = 0.0, intercambiomax = 0.0;
  };

  // Shunts at the two ends of a circuit.
  struct DSHL {
    int linha = 0;
    int de = 0;
    char operacao = 0;
    int para = 0;
    int circuito = 0;
    double qde = 0.0, qpara = 0.0;   // pu at 1 pu voltage; negative inductive
    std::string estadode;            // "L" / "D"; empty from four-digit cards
    std::string estadopara;
  };

  // A bank of individual shunts (five-digit files only).
  struct DBSH {
    int linha = 0;              // the bank's header line
    int de = 0;
    char operacao = 0;
    int para = 0;               // 0 for a bank at a bus
    int circuito = 0;
    double q = 0.0;             // pu at 1 pu voltage; negative reactor, positive capacitor
    char modo = 0;
    int extremidade = 0;        // the bus the bank sits at: `de` or `para`
    int grupo = 0;              // number of the bank's last unit line
    // Units in operation times unit reactive power over the bank's unit lines, pu; the bank's
    // injection when its header leaves the initial value blank.
    double qunidades = 0.0;
  };

  // Equivalent injection at a bus.
  struct DINJ {
    int linha = 0;
    int barra = 0;
    char operacao = 0;
    double p = 0.0, q = 0.0;    // pu
    double qsh = 0.0;           // pu
    double fator = 0.0;         // unscaled
  };

  struct DGER {
    int linha = 0;
    int barra = 0;
    double pmin = 0.0, pmax = 0.0;   // pu
    double fatorpart = 0.0, fatorpartcrem = 0.0, fpnominal = 0.0, fsarmadura = 0.0,
           fsrotor = 0.0, angulomax = 0.0, xmaquina = 0.0;
    double snominal = 0.0;           // pu
  };

  struct DMOT {
    int linha = 0;
    int barra = 0;
    char operacao = 0;
    int codigo1 = 0;
    double valor1 = 0.0;
    int codigo2 = 0;
    double valor2 = 0.0, valor3 = 0.0, valor4 = 0.0, valor5 = 0.0, valor6 = 0.0, valor7 = 0.0;
    double reservado[4] = {};   // filled by no reader
    int reservadoi = 0;
  };

  // Controlled series capacitor.
  struct DCSC {
    int linha = 0;
    int de = 0;
    char operacao = 0;
    int para = 0;
    int circuito = 0;
    char estado = 0;
    char proprietario = 0;
    double xmin = 0.0, xmax = 0.0, xinicial = 0.0;   // pu
    char modocontrole = 0;
    double valorespecificado = 0.0;
    int codigo1 = 0, codigo2 = 0;
  };

  // Static var compensator.
  struct DCER {
    int linha = 0;
    int barra = 0;
    char operacao = 0;
    int grupo = 0;              // blank or 0 reads as 1
    int unidades = 0;           // blank or 0 reads as 1
    int barracontrolada = 0;
    double r = 0.0;             // droop, pu
    double qger = 0.0, qmin = 0.0, qmax = 0.0;   // pu
    char controle = 0;          // 'P' or 'I'
  };

  // Voltage-dependent load characteristic.
  struct DCAR {
    int linha = 0;
    std::string tipo1;          // "BARR", "AREA", ...
    int numero1 = 0;
    char condicao1 = 0;
    std::string tipo2;
    int numero2 = 0;
    char condicao2 = 0;
    std::string tipo3;
    int numero3 = 0;
    char condicao3 = 0;
    std::string tipo4;
    int numero4 = 0;
    char operacao = 0;
    double a = 0.0, b = 0.0;    // shares of the active load (fractions of 1)
    double c = 0.0, d = 0.0;    // shares of the reactive load
    double vfld = 0.0;          // pu, 0.7 when blank
  };

  // Base-voltage group.
  struct DGBT {
    int linha = 0;
    std::string grupo;          // up to 2 characters, trimmed
    double tensao = 0.0;        // kV
  };

  // Individual load (five-digit files): units of one load group at a bus.
  struct DCAI {
    int linha = 0;
    int barra = 0;
    char operacao = 0;
    int grupo = 0;              // a blank or 0 reads as 1
    char estado = 0;            // 'L' in service (a blank reads as 'L'), 'D' out of service
    int unidades = 0;
    int operando = 0;           // units in operation; a blank reads as `unidades`
    double p = 0.0, q = 0.0;    // pu, per unit in operation
    double a = 0.0, b = 0.0, c = 0.0, d = 0.0;   // fractions of 1, as in DCAR
    double vfld = 0.0;          // pu, 0.70 when blank
  };

  // DC link.
  struct DELO {
    int linha = 0;
    int numero = 0;
    char operacao = 0;
    double tensao = 0.0;
    double potenciabase = 0.0;
    std::string nome;           // 20 columns, untrimmed
    char modo = 0;
    char estado = 0;
  };

  // DC bus.
  struct DCBA {
    int linha = 0;
    int numero = 0;
    char operacao = 0;
    int tipo = 0;
    char grupobase = 0;
    std::string nome;
    std::string grupolimite;
    double tensao = 0.0;
    double tensaobase = 0.0;
    int elo = 0;
  };

  // DC line.
  struct DCLI {
    int linha = 0;
    int de = 0;
    char operacao = 0;
    int para = 0;
    int circuito = 0;
    char proprietario = 0;
    double resistencia = 0.0, indutancia = 0.0, capacidade = 0.0;
  };

  // AC-DC converter.
  struct DCNV {
    int linha = 0;
    int numero = 0;
    char operacao = 0;
    int barraca = 0, barracc = 0, barraneutra = 0;
    char tipo = 0;
    int pontes = 0;
    double valor1 = 0.0, valor2 = 0.0, valor3 = 0.0, valor4 = 0.0, valor5 = 0.0, valor6 = 0.0,
           valor7 = 0.0;
    double frequencia = 0.0;    // Hz
  };

  // Converter control.
  struct DCCV {
    int linha = 0;
    int numero = 0;
    char operacao = 0;
    char modo = 0;
    char tipo = 0;
    double valor1 = 0.0, valor2 = 0.0, valor3 = 0.0, valor4 = 0.0, valor5 = 0.0, valor6 = 0.0,
           valor7 = 0.0, valor8 = 0.0;
    int inteiro = 0;
    double valor9 = 0.0, valor10 = 0.0, valor11 = 0.0;
  };

  // Measurement record; no reader fills it.
  struct DMED {
    int linha = 0;
  };

  std::string grpest = "LFLOW";     // tag of the static models the conversion stores
  std::string grpdin = "DYNAMIC";   // tag of the dynamic models
  List<DBAR *> dbar;
  List<DLIN *> dlin;
  List<DARE *> dare;
  List<DSHL *> dshl;
  List<DBSH *> dbsh;
  List<DINJ *> dinj;
  List<DGER *> dger;
  List<DMOT *> dmot;
  List<DCSC *> dcsc;
  List<DCER *> dcer;
  List<DCAR *> dcar;
  List<DGBT *> dgbt;
  List<DELO *> delo;
  List<DCBA *> dcba;
  List<DCLI *> dcli;
  List<DCNV *> dcnv;
  List<DCCV *> dccv;
  List<DCAI *> dcai;
  // Execution options (DOPC), 1 on.
  int qlim = 1;
  int crem = 0;
  int ctap = 0;
  int flat = 0;
  int part = 1;
  // Constants (DCTE).
  double tepa = 0.1;
  double tepr = 0.1;
  double tlvc = 0.5;
  double tltc = 0.01;
  double tetp = 5.0;
  double base = 100.0;
  double dase = 100.0;
  double zmax = 500.0;
  double vdvn = 40.0;
  double vdvm = 200.0;
  double vfld = 70.0;
  double zmin = 0.001;
  List<DMED *> dmed;
  LOGIMPORT log = nullptr;

  ANAREDE() = default;
  ~ANAREDE();
  ANAREDE(const ANAREDE &) = delete;
  ANAREDE &operator=(const ANAREDE &) = delete;

  // Deletes every record of every list; options, constants, tags and callback stay.
  void limpa();

  // First record in list order, or null. Lookups stay constant-time on large files: each keeps
  // a hash index beside its list, brought up to date on use.
  DBAR *buscabarra(int numero);
  // The circuit with these ends in either order and this circuit number.
  DLIN *buscalinha(int de, int para, int circuito);

  // 4 or 5 by the first block end marker of the file, 0 when "FIM" or the end comes first.
  int digitos(const std::string &arquivo);
  void importa4(const std::string &arquivo);
  void importa5(const std::string &arquivo);

  // Builds the network case of the records into an empty system: phase model 1 (positive
  // sequence) or 3 (balanced three-phase), generator dynamic model choice 0 to 7. Records stay.
  void converte(SEE *see, int model3ph, int modelo);

  // The message of an error code ("" for a code not in the table), the line standing for "%u".
  static std::string mensagem(int codigo, unsigned linha);
  // Logs the stop line and throws EXCEPTION with the code's message.
  [[noreturn]] void erro(int codigo, unsigned linha);

private:
  friend class LEITORANAREDE;

  struct CHAVE {
    int a, b, c;
    bool operator==(const CHAVE &o) const { return a == o.a && b == o.b && c == o.c; }
  };
  struct HASHCHAVE {
    size_t operator()(const CHAVE &k) const
    {
      uint64_t h = (uint32_t)k.a;
      h = h * 0x9E3779B97F4A7C15ull ^ (uint32_t)k.b;
      h = h * 0x9E3779B97F4A7C15ull ^ (uint32_t)k.c;
      return (size_t)(h ^ (h >> 29));
    }
  };
  // Positions (1-based) of the records of each key, in list order. `nindexado` slots of the
  // list are covered; `ultimo` is the pointer that was in the last of them, so that a list
  // changed behind the index's back is noticed and indexed again.
  struct INDICE {
    std::unordered_map<CHAVE, std::vector<int>, HASHCHAVE> pos;
    int nindexado = 0;
    const void *ultimo = nullptr;
    void zera()
    {
      pos.clear();
      nindexado = 0;
      ultimo = nullptr;
    }
  };

  static CHAVE chave(const DBAR &r) { return {r.numero, 0, 0}; }
  static CHAVE chave(const DLIN &r);

  template <class R>
  R *primeiro(List<R *> &lista, INDICE &idx, const CHAVE &k);
  template <class R>
  void sincroniza(List<R *> &lista, INDICE &idx);
  template <class R>
  void retira(List<R *> &lista, INDICE &idx, int &nvazios, R *r);
  template <class R>
  void compacta(List<R *> &lista, INDICE &idx, int &nvazios);

  // The reader removes records by leaving an empty slot (a null pointer) and compacts the lists
  // when it returns or fails, so that a file of many E and M cards is not quadratic.
  void removebarra(DBAR *r);
  void removelinha(DLIN *r);
  void compactalistas();
  int nbarras() const { return dbar.n - vaziosbar_; }
  int nlinhas() const { return dlin.n - vazioslin_; }

  INDICE idxbar_;
  INDICE idxlin_;
  int vaziosbar_ = 0;
  int vazioslin_ = 0;
};

#endif
