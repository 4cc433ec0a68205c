// Importer of the fixed-column card files of the ANAFAS short-circuit program.
//
// `importa` reads one file into seven record lists (buses, circuits, mutual couplings, MOV
// protections, line shunts, wind generators, areas), validating every card, filling defaults and
// resolving the references between records; the conversion into a network works on the lists
// afterwards. Every step is reported through the log callback (protocol in importlog.h); a data
// error logs the stop line and throws EXCEPTION carrying the coded message and the card's line.
//
// Units after reading: every impedance given in percent on the file's base power (BASE card, the
// value held when the card was read) is in per unit on the program's base `MVAbase`; every power
// given in MW or Mvar is divided by `MVAbase`. The import never changes `MVAbase`. Angles are in
// radians except the transformer and bus phase shifts (`defasagem`, integer degrees).
//
// The finders keep hash indexes beside the lists so that reading stays linear; the lists are to be
// changed through the importer only (a list whose count no longer matches its index is re-indexed,
// and `reindexa` rebuilds every index after other changes).
#ifndef IO_IMPORT_ANAFAS_H
#define IO_IMPORT_ANAFAS_H

#include "io/import/importlog.h"
#include "utils/list.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

class BARMTO;
class DEVICE;
class SEE;

class ANAFAS
{
public:
  // A bus's cumulative phase shift before the phase-shift pass reaches it.
  static constexpr int SEMDEFASAGEM = 360001;

  struct DCIR;
  struct DMUT;

  struct DBAR {
    int linha = 0;                // file line of the card
    int numero = 0;               // bus number, never 0
    char operacao = 'A';          // 'A'/'0' add, 'E'/'1' delete, 'M'/'2'/'4' replace
    char estado = 'L';            // 'L' in service, 'D' off
    int tipo = 0;                 // 1 = fictitious transformer bus
    std::string nome;             // at most 12 bytes of the card, trimmed, UTF-8
    double vpre = 1.0;            // pre-fault voltage, pu (1.0 unless the file's pre-fault voltages are used)
    double angpre = 0.0;          // pre-fault angle, rad
    double vbase = 1.0;           // base voltage, kV
    double r37 = 0.0;             // kept, not used (cols 37-42)
    int i53 = 0;                  // kept, not used (cols 53-60)
    int i61 = 0;                  // kept, not used (cols 61-68)
    int area = 0;                 // area number, 0 = none
    int i74 = 0;                  // kept, not used (cols 74-75)
    char c77 = 0;                 // kept, not used (col 77)
    List<DCIR *> circuitos;       // incident circuits, filled by the conversion (not owned)
    int defasagem = SEMDEFASAGEM; // cumulative phase shift, degrees, set by the conversion
    BARMTO *barramento = nullptr; // bus-bar section, set by the conversion
  };

  struct DCIR {
    int linha = 0;
    int de = 0; // from-bus number, 0 = ground
    char operacao = 'A';
    char estado = 'L'; // 'L' in service, 'D' off, 'B' bypassed
    int para = 0;      // to-bus number, 0 = ground
    int circuito = 1;  // circuit number, never 0
    // 'L' line, 'J' short line or cable, 'T' transformer, 'S' series capacitor or reactor,
    // to ground: 'G' generator, 'C' load, 'H' shunt reactor or capacitor, 'Z' grounding transformer
    char tipo = 'L';
    double rpos = 0.0, xpos = 0.0; // positive sequence, pu
    double rzer = 0.0, xzer = 0.0; // zero sequence, pu
    std::string t42;               // kept, not used (cols 42-47)
    double bpos = 0.0;             // charging Mvar (generator: MW) over MVAbase
    double bzer = 0.0;             // Mvar (generator: Mvar) over MVAbase
    double tap = 1.0;              // pu
    int barratb = 0;               // TB bus of a transformer shunt branch (none remain after reading)
    int circtb = 1;
    int area = 0;
    int defasagem = 0; // transformer phase shift, degrees
    char c76 = 0;      // kept, not used (col 76)
    double comprimento = 0.0;
    std::string conexao1 = "YN", conexao2 = "YN"; // "D", "DN", "Y" or "YN"
    double rneutro1 = 0.0, xneutro1 = 0.0;        // neutral impedance at the from side, pu
    double rneutro2 = 0.0, xneutro2 = 0.0;        // neutral impedance at the to side, pu
    int i109 = 0;                                 // kept, not used (cols 109-111)
    int unidadespadrao = 1;
    int unidades = 1;
    double r123 = 0.0, r132 = 0.0; // kept, not used (cols 123-128, 132-137)
    int i161 = 0, i169 = 0;        // kept, not used (cols 161-168, 169-176)
    std::string t200;              // kept, not used (cols 200-219)
    double escala = 1.0;           // MVAbase / file base when read: pu of the file's base times it
    bool visitado = false;         // set by the phase-shift pass
    DBAR *barrade = nullptr, *barrapara = nullptr; // bus records of de and para (null for 0)
    List<DMUT *> mutuas;           // couplings of the coupling list attached to the circuit (not owned)
    DEVICE *dispositivo = nullptr; // set by the conversion
    std::uint64_t seq = 0;         // insertion order, compared by the finders
  };

  struct DMUT {
    int linha = 0;
    int de1 = 0;
    char operacao = 'A';
    char estado = 'L'; // 'D' = off (such couplings are never kept)
    int para1 = 0;
    int circuito1 = 1;
    int de2 = 0;
    int para2 = 0;
    int circuito2 = 1;
    double rmut = 0.0, xmut = 0.0;    // zero-sequence mutual impedance, pu
    double inicio1 = 0.0, fim1 = 1.0; // coupled stretch on circuit 1, fractions
    double inicio2 = 0.0, fim2 = 1.0; // coupled stretch on circuit 2, fractions
    int area = 0;
    int i74 = 0;                             // kept, not used (cols 74-75)
    DCIR *circ1 = nullptr, *circ2 = nullptr; // the coupled lines ('L')
    bool invertida = false;                  // exactly one of the two was found reversed
    int ordem = 1;                           // occurrence number between the same two circuits
    int ocorrencias = 1;                     // raised by each later coupling of the same pair
  };

  struct DMOV {
    int linha = 0;
    int numero = 0;
    char operacao = 'A';
    char c7 = 0; // kept, not used (col 7)
  };

  struct DSHL {
    int linha = 0;
    int de = 0; // from bus of the line
    char operacao = 'A';
    char estado = 'L';
    int para = 0; // to bus of the line
    int circuito = 1;
    char lado = 'D';       // 'D' = at the end whose bus is `de`, else the other end
    int i18 = 1;           // kept, not used (cols 18-19)
    double potencia = 0.0; // Mvar over MVAbase, negative = reactor
    char conexao = 'Y';
    double rneutro = 0.0, xneutro = 0.0; // pu
    char aterramento = 'N';
    std::string t42; // kept, not used (cols 42-47)
    int i49 = 1;     // kept, not used (cols 49-51)
    int unidades = 1;
    int area = 0;
    int i74 = 0;          // kept, not used (cols 74-75)
    std::string t110;     // kept, not used (cols 110-111)
    std::string t113;     // kept, not used (cols 113-132)
    DCIR *circ = nullptr; // the line ('L' or 'J')
  };

  struct DEOL {
    int linha = 0;
    int barra = 0;
    char operacao = 'A';
    char estado = 'L';
    int i15 = 1;           // cols 15-16
    double potencia = 0.0; // cols 18-23, over MVAbase
    double imax = 0.0;     // cols 24-29, never 0
    double r30 = 0.0;      // cols 30-35
    double r36 = 1.0;      // cols 36-41
    std::string t42;       // cols 42-47
    int i49 = 1, i52 = 1;  // cols 49-51, 52-54
    double r56 = 1.0;      // cols 56-61
    double r63 = 9999.0;   // cols 63-68
    int area = 0;          // cols 70-72
    int i74 = 0;           // cols 74-75
    double r87 = 0.0;      // cols 87-91
    int i93 = 0, i101 = 0; // cols 93-100, 101-108
    std::string t113;      // cols 113-132
  };

  struct DARE {
    int linha = 0;
    int numero = 0;
    char operacao = 'A';
    std::string nome; // at most 36 bytes of the card, trimmed, UTF-8
  };

  std::string grpest = "LFLOW";   // tag of the static models the conversion stores
  std::string grpdin = "DYNAMIC"; // tag of the dynamic models
  List<DBAR *> dbar;
  List<DCIR *> dcir;
  List<DMUT *> dmut;
  List<DMOV *> dmov;
  List<DSHL *> dshl;
  List<DEOL *> deol;
  List<DARE *> dare;
  double sbase = 100.0;  // base power of the file, MVA (BASE card)
  bool peco = false;     // PECO variant of the format (type card)
  bool prefalta = false; // the file's pre-fault voltages are used (type card)
  bool avisos = true;    // warning lines are sent to the log
  int nareas = 0;        // areas created by the last conversion
  int nsubest = 0;       // substations created by the last conversion
  LOGIMPORT log = nullptr;

  ANAFAS() = default;
  ~ANAFAS();
  ANAFAS(const ANAFAS &) = delete;
  ANAFAS &operator=(const ANAFAS &) = delete;

  // Deletes every record and empties the lists (capacities stay). Options, sbase, counters and the
  // callback are left as they are.
  void limpa();

  // Reads the file into the lists. Starts from a clean importer: records of an earlier import are
  // deleted and sbase, peco and prefalta return to their defaults.
  void importa(const std::string &arquivo);

  // Builds the network of the records into a new system (io/import/anafasconv.cpp).
  void converte(SEE *see);

  // Logs the stop line and throws EXCEPTION with the code's message (empty for an unknown code).
  [[noreturn]] void erro(int codigo, unsigned linha);
  // The same for a broken internal invariant of the import: the program goes on.
  [[noreturn]] void errointerno(const char *teste);

  // First bus record of that number in list order, or null.
  DBAR *buscabarra(int numero);
  // First circuit record, in list order, joining de to para (invertido := 0) or para to de
  // (invertido := 1) with that circuit number; null (invertido unchanged) when there is none.
  DCIR *buscacircuito(int de, int para, int circuito, int &invertido);
  // First coupling record with the six keys as written and that occurrence number, or null.
  DMUT *buscamutua(int de1, int para1, int circuito1, int de2, int para2, int circuito2, int ordem);
  // Type of a circuit whose type column was blank in a PECO file, from its values in percent.
  void tipocircuito(DCIR *c);
  // Propagates the transformers' phase shifts from a bus whose `defasagem` is set, through the
  // in-service circuits of the buses' `circuitos` lists; error 300 on a loop whose shifts do not
  // add up to a whole number of turns.
  void marcadefasagem(DBAR *barra);

  // Rebuilds the finders' indexes from the lists, in list order.
  void reindexa();

private:
  struct Leitor;

  struct HashChave {
    template <std::size_t N> std::size_t operator()(const std::array<int, N> &k) const
    {
      std::uint64_t h = 0x9E3779B97F4A7C15ull;
      for (int v : k) {
        h ^= (std::uint32_t)v;
        h *= 0xBF58476D1CE4E5B9ull;
        h ^= h >> 29;
      }
      return (std::size_t)h;
    }
  };
  typedef std::array<int, 3> Chave3;
  typedef std::array<int, 6> Chave6;

  void registra(int n, const char *texto, const char *status);
  void aviso(const char *formato, int linha);

  void indexabarras();
  void indexacircuitos();
  void indexamutuas();
  void anexabarra(DBAR *b);
  void anexacircuito(DCIR *c);
  void anexamutua(DMUT *m);
  bool tirabarra(DBAR *b);
  bool tiracircuito(DCIR *c);
  void tiramutua(DMUT *m);
  void desindexacircuito(DCIR *c);
  void religa();
  void verificareferencias();
  void passotb();

  std::unordered_map<int, std::vector<DBAR *>> idxbarra_;
  std::unordered_map<Chave3, std::vector<DCIR *>, HashChave> idxcirc_;
  std::unordered_map<Chave6, std::vector<DMUT *>, HashChave> idxmut_;
  int nidxbarra_ = 0, nidxcirc_ = 0, nidxmut_ = 0;
  std::uint64_t seqcirc_ = 0;
  bool orfaos_ = false; // a delete or replace card cut references: re-check them at the end
};

#endif
