// Base of every network analysis: the islands it works on, their buses laid out in one solution
// order with one equation per node component, the nodal admittance matrix of those buses, and the
// services every analysis shares (model check, state save and restore, recording and relay
// passes, frequencies, flat profile of dead islands, profiling timers).
//
// An analysis built on a network holds one count of the network's topology lock from
// construction to destruction, so no caller can rebuild the islands under it; montailhas lets go
// of its own count only for its rebuild. Another holder keeps the network locked all the same.
//
// Numbering invariants after construction, montailhas, ordena, montaybus and retomanumeracao:
// barra(i)->seq == i; barra(i)->posicao (0-based first equation) is the sum of the node counts of
// the buses before it; nequacoes() is the sum over every solution bus. Component k of a bus is row
// and column posicao + k of every matrix and vector of the analysis. The numbers live in the buses,
// which every analysis on the same network shares: one built later overwrites them, so a pass of
// an older one puts its own back first (retomanumeracao, a counter compare when nothing changed).
//
// Settings follow the same rule. Injection mode, integration method and step, limits and the
// option parameters an analysis writes into the device models live in the models, which every
// analysis on the network shares: every write (construction, an option, a destructor's reset)
// moves one process-wide counter, and a pass of an analysis whose settings were overwritten since
// it last wrote them writes them all again first (retomaajustes).
//
// Bus ordering (types 2 and 9, minimum degree) keeps the candidates in ordered sets keyed by
// (degree, position), so an ordering costs O((n + fill) log n) instead of a scan per pivot; it
// produces the order of a first-position-wins scan. Neighbours are the distinct buses at the far
// ends of a bus's series devices, parallel devices counted once.
#ifndef APPS_APPS_H
#define APPS_APPS_H

#include "see/models/blcs.h"
#include "see/models/programa.h"
#include "see/nvdevc.h"
#include "utils/list.h"
#include "utils/numeric/matriz.h"
#include "utils/values/monofas.h"

#include <atomic>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class SEE;
class BLC;
class ILHA;
class BARRA;
class MODEL;

class STATEser;
class SERIE;
class VAROUT;
class DEVICE;
class VARMDL;

// Node count of a bus by its phase model: 1 -> 1, 2 -> 3, 3 -> 3, anything else 0.
int nosbarra(const BARRA *b);
// Subtracts from I (1-based, in the bus's representation mb) the current a series device's state
// injects at its terminal t, taken from the device's representation to the bus's.
void subtraiinjecao(complex *I, int mb, STATEser *st, int t);
// The same for device s, except a device whose transfer admittance montaybus holds (transferencia):
// its injection is that admittance's current, already in the matrix.
void subtraiinjecao(complex *I, int mb, SERIE *s, int t);
// The transfer admittance that series device s adds at its terminal t to the one of its pi, when
// its model carries one as current injections (a phase shifter: k1 = k1g + j k1b at terminal 1
// times the voltage of terminal 2, k2 at terminal 2 times that of terminal 1, the same in every
// phase of a phase model).
bool transferencia(SERIE *s, int t, complex &k);
// Whether series device s carries a built-in pi model (line, lateral, fixed transformer) outside
// any mutual coupling, its output block in mode modo, whose terminal t's injection is a fixed
// function of the terminal voltages: the sources of oSERIE::fontesfixas, given back in fontes.
bool pifixo(SERIE *s, int t, int modo, const double *fontes[6]);

// Size of a mismatch or change for a convergence test: a value that is not finite is infinite, so
// that a state gone bad is divergence, never convergence (NaN compares false with everything).
inline double tamanho(double v) { return v == v ? (v < 0.0 ? -v : v) : HUGE_VAL; }

// Where a study met a value that is not finite: the bus, the device, the model and its variable
// (each null when it does not apply). texto() is the log's message.
struct NAOFINITO {
  BARRA *barra = nullptr;
  DEVICE *device = nullptr;
  MODEL *modelo = nullptr;
  VARMDL *var = nullptr;
  explicit operator bool() const { return barra || device || modelo || var; }
  std::string texto() const;
};

class APPS
{
public:
  // Fifteen profiling slots (1..15) in microseconds of a monotonic clock. Slots: 1 step,
  // 2 matrix assembly, 3 factorisation, 4 injections or residuals, 5 shunt models, 6 series
  // models, 7 linear solution, 8 voltage update, 9 model states, 10 events, 11 re-initialisation,
  // 12 frequencies, 13 relays; 14 and 15 free.
  class timer
  {
  public:
    static constexpr int NSLOTS = 15;
    timer() { limpa(); }
    void limpa();
    void inicia(int k);
    void para(int k);
    // Accumulated total of slot k, counting the time since its start while it runs.
    int64_t total(int k) const;
    bool rodando(int k) const;
    int64_t inicio(int k) const;
    int64_t ultimo(int k) const;
    // Present reading of the clock, microseconds.
    static int64_t agora();

  private:
    unsigned char rodando_[NSLOTS + 1];
    int64_t inicio_[NSLOTS + 1];
    int64_t total_[NSLOTS + 1];
    int64_t ultimo_[NSLOTS + 1];
  };

  // Mode bits: 1 enable every island of the network at construction; 2 take enabled islands with
  // generation; 4 take enabled islands whose models hold differential state variables.
  APPS(SEE *see, int modo);
  // One island, taken when it has generation; mode 0, no network.
  explicit APPS(ILHA *ilha);
  APPS(const APPS &) = delete;
  APPS &operator=(const APPS &) = delete;
  virtual ~APPS();

  const char *nome() const { return nome_.c_str(); }
  void setnome(const char *texto);

  SEE *see() const { return see_; }
  int modo() const { return modo_; }
  int maxilha() const { return ilhas_.n; }
  ILHA *ilha(int i) const { return ilhas_[i]; }
  int maxbarra() const { return barras_.n; }
  BARRA *barra(int i) const { return barras_[i]; }
  // Total complex equations (sum of the node counts of the solution buses).
  unsigned nequacoes() const { return neq_; }
  // Whether the island is one of the analysis's.
  bool contem(const ILHA *i) const;

  // Rebuilds the islands and the solution list from the network (topology rebuilt first when it
  // is out of date and nobody else holds the lock); 1 when an island was taken. Without network:
  // nothing changes, 1 when the analysis has an island.
  int montailhas();
  // Takes the island when the mode admits it; numbering is left to the caller.
  int addilha(ILHA *i);
  // 1 while the network's topology is the one the islands were built from.
  int topologiaok();
  // 1 when every device of the analysis has a model; else reports each one (code 3) and gives 0.
  int verificamodelos();
  // Flat profile of every island of the network without generation.
  void ativailhas();
  // Step copy of one island of the analysis (null: all); other islands are ignored.
  void salvaestado(ILHA *i = nullptr);
  void restauraestado(ILHA *i = nullptr);
  void registra();
  void atualizareles();
  // Per-unit frequency of island i (1-based) or, for 0, of every island; other i are ignored.
  void setfreq(double f, int i);
  // Estimated frequency of the marked buses, island frequency for the others.
  void freqbarras(double dt, int flag);

  // Orders every island (0 keep, 1 static degree, 2 minimum degree by symbolic elimination,
  // 9 minimum degree by estimated degrees) and renumbers. Another type raises EXCEPTION before
  // anything changes.
  void ordena(int tipo);
  // Positive-sequence admittance between solution buses lin and col (positions).
  complex ybus(int lin, int col);
  // Renumbers and assembles the nodal admittance matrix; the caller may move it out.
  cMatriz &montaybus();
  cMatriz &matrizy() { return y_; }
  // Puts this analysis's numbering back into the buses when another analysis numbered them since
  // this one last did (one comparison otherwise): every pass that reads seq or posicao starts
  // here. The solution list stays as it is: nothing is ordered again.
  void retomanumeracao()
  {
    if (numeracao_ != versaonumeracao)
      renumeracao();
  }
  // Puts this analysis's settings back into the models when another analysis wrote settings since
  // this one last did (one comparison otherwise): every pass that reads the models starts here.
  void retomaajustes()
  {
    if (ajustes_ != versaoajustes)
      reaplica();
  }

  // A generator with the values its inertia weighting reads: what m->valor finds by each name,
  // looked up once and read afresh on each call of le.
  struct Inercia {
    enum { H, SBASE, UNIDS, W, DELT, N };
    MODEL *m;
    VAROUT *fonte[N]; // what m->valor reads by each name; null: read by name
    double le(int k) const;
  };

  timer cronometro;

  // Whether the models' passes may run as flat programs (see/models/programa.h; on by default):
  // off, every pass goes through the blocks.
  void setprogramas(bool sim);
  // Passes compiled or bound to their models by every analysis so far (for tests).
  static unsigned long programasfeitos() { return feitos_.load(std::memory_order_relaxed); }
  // Whether a look-over after swaps of unknowns alone checks only the models they touched (on by
  // default; off, every look-over checks every model, for comparing both), process-wide.
  static void setconferenciaparcial(bool sim);
  // Look-overs of every model's programs by every analysis so far (for tests).
  static unsigned long conferenciascompletas() { return conferencias_.load(std::memory_order_relaxed); }

protected:
  // A model's pass compiled into a flat program, with its value array.
  struct PROGRAMADO {
    PROGRAMA p;
    std::vector<double> v;
    explicit PROGRAMADO(PROGRAMA &&programa);
  };
  // A model's programs, each compiled on first use; its residual passes end with the output
  // block's update when that is a one-terminal block updated by nothing else (the update alone
  // compiles only then).
  struct PROGRAMAS {
    std::unique_ptr<PROGRAMADO> passes[PROGRAMA::NPASSES];
    bool feito[PROGRAMA::NPASSES] = {};
    bool rede = false;
    // The pass whose output block's update waits for the bus pass of a mismatch (SLINEAR), and
    // that mismatch.
    PROGRAMADO *pendente = nullptr;
    unsigned long passe = 0;
    uint64_t serie = 0; // the model's (MODEL::serie)
  };
  // The programs of model m; null when programs are off, for a built-in model (which updates and
  // evaluates itself in its own way), or when another model's inputs read m's blocks (their
  // evaluation may then run through the blocks in the middle of m's pass). When a connection, a
  // model's contents or the devices' models change, only the programs of a model still installed
  // whose structure binds each to the very program it holds stand (conferemarcaprogramas).
  PROGRAMAS *programas(MODEL *m);
  // The same through a slot of the caller's that remembers the last answer for its model (a
  // position of a list the caller walks every pass): no map look-up while the programs stand.
  struct GuardaProgramas {
    const MODEL *m = nullptr;
    PROGRAMAS *p = nullptr;
    unsigned long geracao = 0;
  };
  PROGRAMAS *programas(MODEL *m, GuardaProgramas &g)
  {
    // The slot's answer while it holds m under the present generation and nothing the programs
    // were looked over under moved: what the look-up would give, without its calls.
    if (comprogramas_ && m && g.m == m && g.geracao == geracaoprogramas_ && marcasvalem())
      return g.p;
    return programasdaguarda(m, g);
  }
  // The generation a slot answering now would hold, the programs looked over first (0 when they are
  // off): the programs stand while it does.
  unsigned long geracaoprogramas();
  // m's pass p, null when it does not compile (or m's variables changed since). Models of one
  // structure share one program (compiled for the first of them), each bound to its own values.
  PROGRAMADO *programa(MODEL *m, PROGRAMAS &pg, PROGRAMA::PASSE p);

  // Keeps in lista (and series, its serial numbers in step) only the models still installed on the
  // analysis's devices (bus devices and island controls), each the very model listed: a model set
  // activated or a model replaced since the listing deleted the others, which nothing may touch.
  void podamodelos(List<MODEL *> &lista, std::vector<uint64_t> &series) const;
  // Calls f on every device of the analysis: its buses' one- and two-terminal devices, then its
  // islands' controls.
  void dispositivos(const std::function<void(DEVICE *)> &f) const;
  // Whether lista (series in step) still lists the models with variables installed on the
  // analysis's devices: each listed one installed (the very model: its serial) and every installed
  // one listed. Only the devices' models are followed. One comparison while no device's model and
  // no bus's device list changed since the listing (marcamodelos) or the last look.
  bool modelosatuais(const List<MODEL *> &lista, const std::vector<uint64_t> &series);
  // Called once the models are listed.
  void marcamodelos();
  // Sequence numbers, first equations and the total, from the solution list.
  void numera();
  // Writes the numbering again from the analysis's own lists (retomanumeracao); an analysis that
  // numbers more than the buses writes that too.
  virtual void renumeracao() { numera(); }
  // Moves on whenever any analysis numbers its buses (the numbers live in the buses), or changes
  // anything else another analysis's numbering rests on.
  static unsigned long versaonumeracao;
  // Writes every setting the analysis keeps into the models, as its constructor and option setters
  // wrote them (retomaajustes); the base writes "Vc" when setvc gave one. An override calls the
  // base first.
  virtual void reaplicaajustes();
  // Writes what the analysis keeps back from the models' states within a run (its passes' records)
  // into them: restauraestado calls it first, so that nothing written later covers what it restores.
  virtual void escrevependentes() {}
  // Called after the analysis wrote settings into models: the other analyses write theirs again
  // before their next pass. This one's stand only when nobody else wrote since its last write
  // (otherwise its next pass writes them all again, the one just written included).
  void ajustou()
  {
    const bool atual = ajustes_ == versaoajustes;
    ++versaoajustes;
    if (atual)
      ajustes_ = versaoajustes;
  }
  // Moves on whenever any analysis writes settings into device models.
  static unsigned long versaoajustes;
  // "Vc" of the constant-power and ZIP load models of the analysis's buses, kept for re-application.
  void setvc(double valor);
  // Every model of a device of the analysis's buses not in interface mode modo put into it and
  // updated (the analysis's own mode, written again).
  void retomamodo(int modo);
  // What structures built from the analysis's devices rest on: the buses' numbering, the devices'
  // models and lists, the blocks' connections and the models' contents (process-wide counters).
  struct Marca {
    unsigned long numeracao = 0, rede = 0, ligacoes = 0, epoca = 0;
    bool atual() const;
    void marca();
    // Whether everything stands but the connections, moved since only by swaps of unknowns
    // (see/models/trocas.h); tocados then holds the swapped blocks' models and the models whose
    // inputs read any of their blocks, once each (empty when the mark is current). What rests on
    // no object of theirs stands: a swap deletes only the swapped block's old output object.
    // Always false while setconferenciaparcial(false) holds.
    bool sotrocas(std::vector<const MODEL *> &tocados) const;
    // The same, the numbering not looked at and the swapped blocks' roots (trocasdesde) given
    // instead of the models touched.
    bool trocadas(std::vector<const BLC *> &raizes) const;
  };
  // Island i's generators (devices "GERADOR" with a model, in bus order), found once while the
  // numbering, the models and their contents stand.
  const std::vector<Inercia> &inercias(int i);

private:
  void ordenailha(ILHA *il, int tipo);
  void marcafreq();
  void adiciona(ILHA *il);

  std::string nome_;
  cMatriz y_;
  unsigned neq_ = 0;
  SEE *see_ = nullptr;
  List<ILHA *> ilhas_;
  std::unordered_set<const ILHA *> conjunto_; // the islands of ilhas_, for membership tests
  List<BARRA *> barras_;
  int modo_ = 0;
  bool trava_ = false; // this analysis holds a count of the network's topology lock
  std::vector<std::vector<Inercia>> inercias_;
  Marca marcainercia_;
  unsigned long numeracao_ = 0; // versaonumeracao as this analysis's numera left it
  unsigned long redemodelos_ = 0; // DEVICE::versaorede when the listed models were last found installed
  // versaoajustes as this analysis's own writes left it: construction starts current, since
  // nothing of this analysis stands to be written again before it writes anything.
  unsigned long ajustes_ = versaoajustes;
  bool temvc_ = false;
  double vc_ = 0.0;
  bool comprogramas_ = true;
  std::unordered_map<const MODEL *, std::unique_ptr<PROGRAMAS>> programas_;
  // One compiled program per structure, pass and output-block update: the others bind to it.
  std::unordered_map<std::string, PROGRAMA> compartilhados_;
  std::unordered_set<const MODEL *> lidos_; // models whose blocks other models' inputs read
  unsigned long marcaprogramas_[3] = {0, 0, 0};
  unsigned long geracaoprogramas_ = 1; // moves whenever the programs are looked over
  static std::atomic<unsigned long> feitos_;
  static std::atomic<unsigned long> conferencias_;
  static bool conferenciaparcial_;
  // When a connection, a model's contents or the devices' models changed: keeps the programs of
  // the models still installed whose structure stands as each program was bound to it, and drops
  // the others. When the connections alone moved, and only by swaps of unknowns
  // (see/models/trocas.h), only the swapped models and their readers are checked.
  void conferemarcaprogramas();
  // Whether the counters the programs were last looked over under (network, connections,
  // dependencies) are the present ones.
  bool marcasvalem() const
  {
    return marcaprogramas_[0] == DEVICE::versaorede && marcaprogramas_[1] == BLC::versaoligacoes &&
           marcaprogramas_[2] == PARM::epocadependencias();
  }
  // programas(m, g)'s look-up, the programs looked over first.
  PROGRAMAS *programasdaguarda(MODEL *m, GuardaProgramas &g);
  void conferetudo();
  void conferetrocas(const std::vector<const BLC *> &trocados);
  // The models of the blocks swapped (raizes, their roots) and the models whose inputs read any of
  // their blocks, once each.
  static void tocadospor(const std::vector<const BLC *> &raizes, std::vector<const MODEL *> &tocados);
  // Whether the network's version and the parameters' epoch are rede and epoca and the
  // connections moved since ligacoes only by swaps of unknowns (their blocks' roots in raizes);
  // false while setconferenciaparcial(false) holds.
  static bool sotrocasdesde(unsigned long rede, unsigned long ligacoes, unsigned long epoca,
                            std::vector<const BLC *> &raizes);
  // Whether m's programs stand: what a compilation now would give.
  bool mantemprogramas(MODEL *m, PROGRAMAS &pg) const;
  // The programs start over as new ones: arrays, loads, specialisations and pending updates.
  static void reiniciaprogramas(PROGRAMAS &pg);
  void reaplica();
  void escrevevc();
};

#endif
