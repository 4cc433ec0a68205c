// Linearisation of a network together with the control models of its devices: numbering of the
// unknowns, the real Jacobian of every network and model equation, and its reduction to the state
// matrix of the differential variables.
//
// Unknowns. The network block holds two real unknowns per node component of every analysed bus:
// bus b with first equation e (APPS numbering) owns network positions 2e + 1 .. 2e + 2n, component
// c the pair 2e + 2c - 1, 2e + 2c, read as (real, imaginary) part of its voltage in rectangular
// coordinates or (magnitude, angle) in polar ones. The model block holds the variables of the
// listed models, model by model in each one's variable order (model m's k-th variable sits at
// indbase(m) + k). Order 0 puts the model block first (global index M + q for network position q),
// order 1 the network block first (N + p for model position p).
//
// Equations. Row i is the equation of unknown i: a model variable's own residual, or, for a bus
// component, the imaginary part (first row of the pair) and the real part (second) of the sum of
// the device injections at the bus: currents in model mode 1, powers in model mode 2.
//
// Series devices whose injections are fixed admittances times the terminal voltages (lines and
// fixed transformers between one-component buses, in power mode) are evaluated directly: their
// network rows go straight into the Jacobian elements they touch, whose addresses are kept while
// the matrix's element storage stays where it is, and their mismatch comes from the admittances
// and the bus voltages. Their device states need no update: a series state computes its flows from
// the bus voltages and the admittances it was given. The rows of the built-in load and shunt
// models go the same way into their bus's own block (their mismatch still updates the models).
//
// The Jacobian keeps its sparse structure (fill-in of a factorisation included) between
// assemblies, and the derivative rows are reused members, so reassembling on a settled structure
// allocates nothing.
#ifndef APPS_LINEARZ_LINEARZ_H
#define APPS_LINEARZ_LINEARZ_H

#include "apps/apps.h"
#include "apps/linearz/compilado.h"
#include "apps/linearz/paralelo.h"
#include "utils/list.h"
#include "utils/numeric/matriz.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class BLC;
class iMODEL;
class MODEL;
class VARS;
class VARMDL;
class VARDIF;
class dP;
class dFdX;
class SERIE;
class LT;
class oSERIE;
class VAROUT;
class SHUNT;
class BUILTINSHT;

// A hint that the processor fetch the line at p into its caches. The compiler drops a loop of
// __builtin_prefetch alone as work without effect, so on x86 the instruction is written out.
inline void buscaadiante(const void *p)
{
#if defined(__x86_64__) || defined(__i386__)
  asm volatile("prefetcht0 (%0)" : : "r"(p));
#else
  __builtin_prefetch(p);
#endif
}

// The same for every line of [a, a + n bytes).
inline void buscafaixa(const void *a, std::size_t n)
{
  const auto f = reinterpret_cast<std::uintptr_t>(a) + n;
  for (auto o = reinterpret_cast<std::uintptr_t>(a) & ~std::uintptr_t{63}; o < f; o += 64)
    buscaadiante(reinterpret_cast<const void *>(o));
}

// Addresses to fetch ahead in groups (bus by bus, load by load). A fetch of an address is the
// fetch of its cache line, so each is held as the 32-bit number of its line counted from the
// lowest one's when all lie within 256 GB of it (one heap: half the bytes of a pointer), as the
// address itself otherwise.
class ListaBusca
{
public:
  // From the addresses, group g being [inicio[g], inicio[g + 1]); both vectors are emptied.
  void monta(std::vector<const void *> &a, std::vector<unsigned> &inicio);
  void limpa();
  size_t grupos() const { return inicio_.empty() ? 0 : inicio_.size() - 1; }
  void busca(size_t g) const
  {
    if (g + 1 >= inicio_.size())
      return;
    const unsigned de = inicio_[g], ate = inicio_[g + 1];
    if (!longos_.empty()) {
      for (unsigned k = de; k < ate; ++k)
        buscaadiante(longos_[k]);
    } else {
      for (unsigned k = de; k < ate; ++k)
        buscaadiante(reinterpret_cast<const void *>((base_ + linhas_[k]) << 6));
    }
  }

private:
  std::uintptr_t base_ = 0; // the lowest line
  std::vector<uint32_t> linhas_;
  std::vector<const void *> longos_;
  std::vector<unsigned> inicio_;
};

// The model of the device whose current or power b reads, when b is such an input (unbound, of
// its own model m's device) and that model is not m; null otherwise.
MODEL *injecaoalheia(BLC *b, MODEL *m);
// Whether an input of another model's output may read one: it has a source, or a device where it
// may find one (without either, its evaluation binds nothing and reads nothing: a remote control
// input switched off with no bus named).
bool lefonte(iMODEL *im);

class LINEARZ : public APPS
{
public:
  // Network constructor: APPS on the network with the mode, then the bus ordering, numbering with
  // method 0 and step 0, model unknowns first, model mode 1, rectangular coordinates, limits on,
  // tap and remote control off, optimal multiplier off, trace off. A bus of sequence components
  // with a one-terminal device, or a device whose representation does not fit its bus or its
  // model, raises EXCEPTION.
  LINEARZ(SEE *see, int ordem, int modo);
  // Island constructor, the same on APPS's island constructor.
  LINEARZ(ILHA *ilha, int ordem);
  ~LINEARZ() override;

  // Numbers the unknowns and gives the models the integration method and step; false (both counts
  // 0) when the islands cannot be built or a device has no model. Raises EXCEPTION, changing
  // nothing, on the representation errors of the constructor.
  bool numera(int metodo, double passo);
  // Whether the last numbering failed for a device without a model.
  bool semmodelo() const { return semmodelo_; }
  // 1 dynamic (current injections) or 2 load flow (power injections); other values re-apply the
  // stored mode. Returns the mode in force.
  int setmodelo(int modo);
  // 1 rectangular, 2 polar; other values are ignored. Returns the argument.
  int setcoord(int modo);
  // Whether block-diagram models' rows may come from compiled plans (compilado.h; on by
  // default): off, every row goes through the blocks. The rows the last assembly took from plans.
  void setcompilados(bool sim);
  unsigned linhascompiladas() const { return ncompiladas_; }
  // Plans compiled by this analysis so far (a plan kept across a renumbering is not).
  unsigned long planosfeitos() const { return planosfeitos_; }
  // Times the direct entries, and injecoesproprias's answer, stood across swaps of unknowns
  // instead of being made again (for tests).
  unsigned long diretosmantidos() const { return diretosmantidos_; }
  unsigned long injecoesmantidas() const { return injmantidas_; }
  // Rows the last assembly added on both threads ahead of its passes (with two threads): the
  // network rows of whole buses and the model rows of the models split over the threads.
  unsigned linhasadiantadas() const { return nadiantadas_; }
  // With two threads: the models whose rows the last assembly split over both, and how many
  // times an assembly found them anew (the others kept the list; for tests).
  int modelosemduas() const { return (int)listapar_.size(); }
  // Every split pass's first share set to f (0.05 to 0.95), as at the start: each then moves
  // toward equal times, or stays at f when fixos (to place the cuts where a comparison wants them).
  virtual void setcortes(double f, bool fixos = false);
  unsigned long listasemduas() const { return listasisol_; }
  // Of them, the models that read other models' blocks (pareado; for tests).
  int pareadosemduas() const { return npareados_; }
  // Whether such models are split (on by default; off, they go through the pass as before).
  void setpareados(bool sim)
  {
    paresemduas_ = sim;
    chaveisol_ = ChaveIsolados{};
  }
  // Threads of the passes over the models (1 or 2; other values are ignored; 1 when never set):
  // with 2, the mismatch's model equations and the Jacobian's compiled rows split the models that
  // read no other model's outputs in two parts, each model evaluated whole by one thread into its
  // own slots and gathered in the models' order, so every result is the same bits either way; the
  // Jacobian's rows also split the models that read only other models' blocks no other split model
  // reaches, each with those blocks on one thread (pareado).
  void setthreads(int n);
  // From this many buses the load flow copies their voltages on both threads (carregatensoes).
  static constexpr int TENSOESEMDUAS = 2048;
  int threads() const { return threads_; }
  // The plain parameters the direct entries read (the lines' and fixed transformers' admittances,
  // in power mode the loads' and shunts' data) are read from copies in the analysis, taken when the entries are built and, by default, again
  // at every pass. Between seguraparametros(true) and seguraparametros(false) — a run, during
  // which nothing edits them — they are taken once, at the first pass (and again only when the
  // entries are built again): a parameter edited between two runs is seen by the next one. The
  // same holds the parameters and block constants the models' flat programs read
  // (PROGRAMA::carrega), loaded once per run and again whenever the entries are built again,
  // settings are written again or an option changes what the models hold.
  void seguraparametros(bool sim);
  // Holds them for its own lifetime.
  struct Segura {
    LINEARZ &l;
    explicit Segura(LINEARZ &a) : l(a) { l.seguraparametros(true); }
    ~Segura() { l.seguraparametros(false); }
  };
  // 0 model unknowns first, 1 network unknowns first; other values are ignored. A change empties
  // the Jacobian and the state matrix, which the getters then assemble in the new order. Returns
  // the argument.
  int setordem(int ordem);
  // 0x100/0x200 limits off/on, 0x40/0x80 tap control off/on ("CTAP" of the OLTC models), 0x10/0x20
  // remote control off/on ("CREM"), 0x400/0x800 limited integrators continuous/stepping,
  // 0x4000/0x8000 optimal multiplier on/off, 0x2000/0x1000 console trace on/off ("off" bits win).
  void setoption(int flags);
  // Gives the listed models the integration method and step (numera gives them its own).
  void setintegr(int metodo, double passo);

  // Model variable at model position k (1..M); null beyond M.
  VARMDL *variavel(unsigned k);
  // Assembles the Jacobian from the models' present values.
  virtual rMatriz *jacobiano();
  // Global index of a variable (network variable of a node voltage input, or model variable of a
  // listed model); 0 for anything else.
  virtual int indice(VARS *v);
  // A = Jdd - Jdz Jzz^-1 Jzd, d the differential variables, z the other unknowns.
  virtual rMatriz *matrizestado();

  rMatriz copiajacobiano();
  rMatriz copiaestado();
  // Blocks of the Jacobian, x the model unknowns and y the network unknowns.
  rMatriz jacobxx();
  rMatriz jacobxy();
  rMatriz jacobyx();
  rMatriz jacobyy();
  int nestados();
  VARDIF *estado(int i);
  cVetor autovalores();
  rVetor participacao(double re, double im);

  int ordem() const { return ordem_; }
  int modelo() const { return modelo_; }
  int coord() const { return coord_; }
  int opcaolimites() const { return oplim_; }
  int opcaotap() const { return optap_; }
  int opcaoremoto() const { return oprem_; }
  int opcaomodoz() const { return opmodoz_; }
  int multotimo() const { return otimo_; }
  int trace() const { return trace_; }
  bool comtrace() const { return trace_ == 0x2000; }
  // N and M.
  unsigned nrede() const { return nrede_; }
  unsigned nmodelo() const { return nmodelo_; }
  unsigned nincognitas() const { return nrede_ + nmodelo_; }
  int maxmodelo() const { return modelos_.n; }
  MODEL *modelo(int i) const { return modelos_[i]; }
  int maxlivre() const { return livres_.n; }
  VARMDL *livre(int i) const { return livres_[i]; }
  // The Jacobian member as it stands (empty while a derived solver holds it).
  rMatriz &matrizj() { return jac_; }
  // Evaluates the terminal-voltage blocks of the series output blocks whose state a mismatch wrote
  // from their programs' values (anotaserie), the voltage blocks the plans' held evaluations left
  // unwritten, and writes the injections the bus pass kept in their records into the devices'
  // states (escreveinjecoes), for whatever reads them outside the passes: every end of a run
  // (atualizacargas, restored unknowns) and every restore of the saved states (escrevependentes)
  // calls it.
  void escrevetensoes();

protected:
  // The second thread of the model passes; null with one thread.
  PARALELO *paralelo() const { return paralelo_.get(); }
  // Whether listed model km (1-based) may be evaluated beside others: its programs exist (it is
  // no built-in model, and no other model's input reads its blocks) and it holds no input of
  // another model's output nor a current or power input of a device driven by another model.
  // The answer is kept per model while its programs stand (a derived analysis may keep it in a
  // record of its own).
  virtual bool isolado(int km);
  // The answer for m, whose programs are pg.
  bool isoladoagora(MODEL *m, const PROGRAMAS *pg) const;
  // Whether listed model km, not isolated, may still go beside the split models with the models
  // whose blocks it reads, all on one thread: it has programs and reads no device's current or
  // power of another model, and the cone of every input of another model's output it holds is
  // bound throughout (evaluating it binds nothing) and reads no device's current or power. The
  // top groups of the cones' blocks other than its own go into alheios. Asked on this thread.
  bool pareado(int km, std::vector<BLC *> &alheios);
  // Whether b is one of the listed models (as its blocks' root).
  bool listado(const BLC *b) const
  {
    return std::binary_search(listados_.begin(), listados_.end(), b, std::less<const BLC *>());
  }
  // Whether the split list stands as the last assembly left it (nothing its answers rest on moved).
  bool isoladosatuais();
  // After a change that only swapped model unknowns for ones of the other kind within their blocks
  // (an integrator's mode: BLC::setvardif, each reader moved to the block's new output), valia
  // being isoladosatuais's answer just before it: every input still reads the same block, so
  // every answer the list rests on stands, and the list is kept across the connections' and
  // programs' versions the swap moved (when nothing else moved).
  void isoladosmantidos(bool valia);
  // isolado's answer for listed model km when the split list was made, while the list stands; -1
  // otherwise.
  int isoladonalista(int km);
  // Adds to listapar_ (kept in the models' order) the models pareado answers yes for whose
  // groups are theirs alone: no model that may be split (listed, with programs) other than
  // themselves reads a block of those groups, and a listed one with unknowns of its own comes
  // after the model (its rows, left to the pass, still follow the model's, as in the pass).
  void acrescentapareados();
  // Whether no listed model reads a current or power of a device that another model drives: the
  // isolated models' output updates then reach nothing another bus's sums read, so the
  // mismatch's buses holding only those may be summed on both threads.
  bool injecoesproprias();
  // Runs f(i, part) for every i in [0, n), split in two ranges (parts 0 and 1) over both threads
  // when there is a second one (and at least two items), else in order on this one (part 0). The
  // first range's share is *frac, moved after each call toward equal times (equilibra); halves
  // without frac. Which thread takes an item changes no result: each writes places of its own.
  void emduas(int n, double *frac, Chamada<void(int, int)> f);
  void emduas(int n, Chamada<void(int, int)> f) { emduas(n, nullptr, f); }
  // The first range's end in the present emduas (its items [0, corteduas_)).
  int corteduas() const { return corteduas_; }
  // The cut that would give both ranges (n0 and n1 items, taking tempo[0] and tempo[1]) equal
  // times at their mean cost per item, approached by halves: the costs are not even over the
  // items, and one thread's time may be disturbed.
  void equilibra(double &frac, const double tempo[2], int n0, int n1) const;

  // Global index of model position p and of network position q in the present order.
  unsigned globalmdl(unsigned p) const { return ordem_ == 0 ? p : nrede_ + p; }
  unsigned globalrede(unsigned q) const { return ordem_ == 0 ? nmodelo_ + q : q; }
  // First network row of the analysis (before the first bus).
  unsigned baserede() const { return ordem_ == 0 ? nmodelo_ : 0; }
  // Whether a model unknown at global index a is free (its column was empty at the last assembly).
  bool livreglobal(unsigned a) const { return a < livreidx_.size() && livreidx_[a]; }
  // Index of one term of a derivative row: a model term through indice, a network term by the bus
  // and component it names (first or second of its pair).
  int indicetermo(const dFdX *t, bool primeira);
  // The other line of a coupling and its model, when the coupling acts at this line; the circuit of
  // this line in the coupling (1 or 2).
  struct Acopla {
    MODEL *modelo = nullptr;
    int circ = 0;
  };
  Acopla acoplamento(LT *linha, int k, bool exigeger);
  // Rows of 2n entries for a bus of n components, each in the present coordinate form.
  List<dP *> &linhas(int n);

  // A series device evaluated directly at one of its terminals: what the passes read, packed (the
  // places of its sources lie in fontes_, read only by the copy; the elements it adds into lie in
  // elramos_, read only by the assembly). The row's own 2 x 2 block is its bus's (diagel_); the rows
  // before each bus's pair are lbarra_'s.
  struct Ramo {
    unsigned it = 0;   // the row's bus (the terminal's) in the analysis order
    unsigned io : 29;  // the other terminal's bus
    unsigned tipo : 2; // of the injection inputs: 1 current, 2 power
    unsigned par : 1;  // the values are its device's other end's (iy shared), as built or copied
    unsigned iy = 0;   // its values in valramos_
    Ramo() : io(0), tipo(2), par(0) {}
  };
  // The sources' values of an entry (0 without), as copiaparametros took them: a symmetric line's
  // two ends hold the same six (its series admittance, equal halves and no injection) and share
  // one record of valramos_; a copy that finds them parted (an edit, a tap) gives the second
  // end a record of its own.
  const double *yramo(const Ramo &r) const { return valramos_[r.iy].data(); }
  // Builds the direct entries again when anything they rest on changed; whether any may apply.
  // Called before a pass that reads them through ramo and cargadireta. Lines and transformers
  // are direct in both modes (the assembly uses them in power mode only), loads in power mode.
  bool preparadiretos();
  // Whether the entries stand: built for this numbering, devices, connections and models.
  bool diretosvalidos() const;
  // A bus of this analysis with one positive-sequence component: the only kind the direct entries
  // and compiled plans serve.
  bool barradireta(const BARRA *b) const;
  // The direct entry of series device j of bus i (analysis order), null when it goes through its
  // model.
  const Ramo *ramo(int i, int j) const;
  // Power (power mode) or current (current mode) into the device at the row's terminal.
  // Both read the terminal voltages from the copy of the last carregatensoes, the admittances and
  // the injection from the entry's copy of its sources.
  complex potenciadireta(const Ramo &r) const;
  complex correntedireta(const Ramo &r) const;
  // The direct entries of bus i's flat list of series positions from p on (below fim, its list's
  // end), while they are (ramoem), each added in turn into s (power in power mode, else current);
  // the first position not added.
  unsigned somadiretos(int i, unsigned p, unsigned fim, complex &s) const;
  // Copies the first component of every bus voltage into one array, which the direct entries read:
  // called before a pass over them, after the voltages were last moved. The entries' sources are
  // copied again too, unless a run holds them (seguraparametros). With `direcoes` (power mode,
  // polar coordinates) each bus's direction for the assembly is taken in the same walk. Split
  // over both threads from TENSOESEMDUAS buses in power mode: each bus writes only its own entries.
  void carregatensoes(bool direcoes = false);
  // The built-in load or shunt j of bus i summed directly in power mode, its device state left as
  // it was until atualizacargas; in current mode one whose state needs no update (null: through
  // its model).
  BUILTINSHT *cargadireta(int i, int j) const;
  // In power mode, the power drawn by the load at shunt position p (cargaem(p) not null) at its
  // bus voltage V, from the copy of its data (BUILTINSHT::potencia's arithmetic).
  complex potenciacarga(unsigned p, complex V) const;
  // Position of shunt device j of bus i among every bus's shunt devices while the direct entries
  // stand (0-based, below nshuntsdiretos()); -1 otherwise.
  int posicaoshunt(int i, int j) const;
  size_t nshuntsdiretos() const { return shunts_.size(); }
  // Flat per-bus lists while the direct entries stand, so that a pass over a one-component bus
  // touches neither the bus nor its lines and loads: whether bus i (analysis order) is one
  // barradireta took at the build, its first network row (before its pair), and per shunt and
  // series device (laid out as shunts_ and iramo_) the device and its model.
  bool diretabarra(int i) const { return (size_t)i < bdireta_.size() && bdireta_[(size_t)i]; }
  unsigned linhabarra(int i) const { return lbarra_[(size_t)i]; }
  unsigned primshunt(int i) const { return pshunt_[(size_t)i]; }
  unsigned primserie(int i) const { return pramo_[(size_t)i]; }
  SHUNT *shuntem(unsigned p) const { return dshunt_[p]; }
  MODEL *modeloshunt(unsigned p) const { return mshunt_[p]; }
  MODEL *modeloserie(unsigned p) const { return mserie_[p]; }
  size_t nseriesdiretos() const { return mserie_.size(); }
  BUILTINSHT *cargaem(unsigned p) const { return shunts_[p]; }
  const Ramo *ramoem(unsigned p) const { return iramo_[p] < 0 ? nullptr : &ramos_[(size_t)iramo_[p]]; }
  // The slot of plano and programas of shunt device p (of series device p), laid out as shunts_
  // (as iramo_): only a device with a model and no direct entry has one; -1 none. Made with the
  // direct entries, before any pass, with the lists of slots (gprogshunt_, gplanosshunt_ ...):
  // a slot always lies in them.
  int vagashunt(unsigned p) const { return vshunt_[p] == SEMVAGA ? -1 : (int)vshunt_[p]; }
  int vagaserie(unsigned p) const { return iramo_[p] <= -2 ? -2 - iramo_[p] : -1; }
  // The same for device j of bus i, -1 outside the entries' lists.
  int vagashunt(int i, int j) const;
  int vagaserie(int i, int j) const;
  // Slots of programas, per slot of those.
  std::vector<GuardaProgramas> gprogshunt_, gprogserie_;
  // Asks the processor to fetch what a pass reads of bus i's direct entries and devices (their
  // models' data, the lines' admittances, the loads' parameters), a few buses ahead of the pass:
  // those objects lie scattered through the heap, and the pass would otherwise wait on each in
  // turn. Only hints: nothing is read or written.
  void adianta(int i) const { adianta_.busca((size_t)i); }
  static constexpr int ADIANTE = 6; // buses ahead
  // The same for the assembly, which reads of those only the loads' parameters and the lines'
  // admittances.
  void adiantamontagem(int i) const { adiantaj_.busca((size_t)i); }
  // The same for the other bus's voltage and direction that each direct line entry of bus i reads
  // (jacobianodireto): the entries lie in the buses' order, the other buses anywhere.
  void adiantaramos(int i) const
  {
    if (i < 1 || (size_t)i + 1 >= pramo_.size())
      return;
    for (unsigned q = pramo_[(size_t)i]; q < pramo_[(size_t)i + 1]; ++q)
      if (const int k = iramo_[q]; k >= 0) {
        const size_t o = ramos_[(size_t)k].io;
        if (o < vbar_.size())
          buscaadiante(&vbar_[o]);
        if (2 * o < dirb_.size())
          buscaadiante(&dirb_[2 * o]);
      }
  }
  // The same for bus i's own objects (the bus, its state and its voltages), for the passes over
  // every bus voltage.
  void adiantabarra(int i) const
  {
    if ((size_t)i < abarra_.size())
      for (const void *a : abarra_[(size_t)i])
        buscaadiante(a);
  }
  static constexpr int ADIANTEBARRA = 16;
  // The same for what a compiled plan's evaluation reads (less the fixed nodes' blocks while it
  // holds their partial derivatives for this run).
  void adiantaplano(const PLANO &p) const
  {
    const unsigned long gf = geracaofixas();
    const size_t n = gf != 0 && p.fixas == gf ? p.nbuscafixa : p.busca.size();
    for (size_t k = 0; k < n; ++k)
      buscaadiante(p.busca[k]);
  }
  // Ahead of the assembly's model pass at listed model km: the plan of model km + 3 (its record),
  // and the arrays of model km + 2's, whose record the call before fetched (adiantaplano then
  // reads them for model km + 1's).
  void adiantaplanos(int km) const;
  // The same ahead of the two-thread model pass at position i of listapar_ in part parte's range
  // (emduas): the plans of the models listed at i + 3 (record), i + 2 (arrays) and i + 1 (what its
  // evaluation reads, adiantaplano).
  void adiantaplanospar(int i, int parte) const;
  // Model j's plan through its slot while the slot answers for it (null otherwise; not read).
  const PLANO *planoadiante(int j) const;
  // The record of one plan and the arrays of another (either null: none).
  void adiantaplanos(const PLANO *registro, const PLANO *p) const;
  // The same for the compiled injection rows of bus linhas's shunt devices, the assembly's plans
  // already evaluated: their rows and element addresses; and for bus cabeca's, the head of their
  // plans, which the former reads (compilado.h).
  void adiantainjecoes(int linhas, int cabeca) const;
  // The first voltage component of bus i as the last carregatensoes copied it.
  complex tensaobarra(int i) const { return vbar_[(size_t)i]; }
  const complex *tensoesbarras() const { return vbar_.data(); }
  // Moves on whenever the direct entries are built again (what rests on their buses goes stale).
  unsigned long geracaodiretos() const { return geracaodir_; }
  // The generation of the programs' parameter slots to load under (PROGRAMA::carrega): one per
  // held run, 0 (every pass loads them) when no run holds the parameters.
  unsigned long geracaofixas() const { return segura_ ? geracaofixas_ : 0; }
  // Updates the models of the loads and shunts summed directly since the last call, so that their
  // device states hold what they draw at the present voltages.
  void atualizacargas();
  bool cargaspendentes_ = false;
  // Lists a series output block just left pendente by oSERIE::inicvalores for escrevetensoes.
  void anotaserie(oSERIE *o);
  // A one-terminal device's injection as its program's output update gave it in the bus pass, by
  // slot of the shunt positions (vagashunt): power in power mode on one component, the device's
  // (an oSHUNT of power inputs on a one-component bus, its state in power mode and open to the
  // block's key). While a run holds the parameters the pass keeps it here and sums it from here,
  // and the device's state is written wherever something outside the passes may read it
  // (escrevetensoes, a run's release, a new record): nothing else reads that state during the
  // passes. km 0: the position's injection goes through the device's state.
  struct InjecaoPrograma {
    unsigned p = 0;        // the shunt position
    int km = 0;            // the device's model's place in modelos_
    bool pendente = false; // S and Y newer than the state's
    complex S, Y;
  };
  std::vector<InjecaoPrograma> injprog_;
  std::vector<int> injkm_; // by listed model (1-based): its record's slot + 1, 0 none
  // The records for the present held run and direct entries, made anew (the pending ones written
  // first) when either moved; none outside a held run or power mode.
  void preparainjecoes();
  // Shunt position p's record; null when its injection goes through the state.
  InjecaoPrograma *injecaoprograma(unsigned p)
  {
    const int v = p < vshunt_.size() ? vagashunt(p) : -1;
    return v >= 0 && (size_t)v < injprog_.size() && injprog_[(size_t)v].km ? &injprog_[(size_t)v] : nullptr;
  }
  // Writes every pending injection into its device's state; one record's, when pending.
  void escreveinjecoes();
  void escreveinjecao(InjecaoPrograma &r);
  // Every mismatch moves it on: an output block's update left pending by an earlier one is never
  // taken.
  unsigned long passeprograma_ = 0;
  // Forgets the listed models that are no longer installed (see APPS::podamodelos); the destructors
  // call it before they reset the models they leave.
  void podamodelos();
  // Whether the listed models are still those installed (see APPS::modelosatuais).
  bool modelosatuais() { return APPS::modelosatuais(modelos_, series_); }
  // The buses' numbering and the listed models' first unknowns (indbase), which other analyses on
  // the same models overwrite as well.
  void renumeracao() override;
  // The integration method and step of the listed models, the bus devices' models in the model
  // mode, and the options on the models (limits, taps, remote control, limited integrators: those
  // never chosen stepping, the form the models are built in).
  void reaplicaajustes() override;
  void escrevependentes() override { escrevetensoes(); }

  rMatriz jac_;
  rMatriz estado_;
  List<VARDIF *> estados_;
  List<MODEL *> modelos_;
  // The models of modelos_ whose device is a tap changer ("OLTC"), in its order: the tap options
  // walk them on every update.
  std::vector<MODEL *> oltcs_;
  List<VARMDL *> livres_;
  // N and M; a derived study that adds unknowns after the models' (the fast simulation's common
  // frequency) grows M and resizes its matrices itself.
  unsigned nrede_ = 0;
  unsigned nmodelo_ = 0;
  bool semmodelo_ = false; // the last numbering failed for a device without a model
  std::vector<unsigned char> livreidx_; // by global index
  std::vector<unsigned> naocol_;        // per column: its non-zero elements, at the assembly's end
  // By global index: the diagonal element found non-zero where the passes finished its row in
  // this assembly (still in the caches), which the check for free columns then need not reach.
  std::vector<unsigned char> diagvista_;
  static constexpr size_t ADIANTETESTEMUNHA = 16;
  // Blocks of the Jacobian's element pool (4,096 elements each) from which the assembly zeroes it
  // on both threads: below, half the sweep costs less than handing it over.
  static constexpr size_t ZERAEMDUAS = 4;
  // By column, for the columns whose diagonal element was zero or missing at the last count: a
  // non-zero element of the column then (its row and value); the values' addresses valid under the
  // element storage testemunhas_ (0: none) for ntestemunhas_ unknowns. semdiag_: scratch of the
  // count.
  struct Testemunha {
    unsigned col, lin;
    const double *val;
  };
  std::vector<Testemunha> testemunha_;
  std::vector<bool> semdiag_;
  unsigned long long testemunhas_ = 0;
  unsigned ntestemunhas_ = 0;

private:
  // The blocks anotaserie listed (each pendente at most once, unless evaluated and left so again),
  // and what their models rested on when the list started: a model edited since is not touched.
  std::vector<oSERIE *> seriespendentes_;
  Marca marcaseries_;
  // The voltage blocks of the plans whose held evaluations leave them unwritten (semleitor),
  // listed at each plan's first evaluation in the held run fixastensoes_ and kept through it, with
  // what their models rested on then.
  std::vector<BLC *> tensoesplanos_;
  unsigned long fixastensoes_ = 0;
  std::mutex tensoesmx_; // the list made by plans evaluated on either thread
  Marca marcatensoes_;
  void escreveseries();
  static bool marcavalida(const Marca &m);
  unsigned long geracaoinj_ = 0, diretosinj_ = 0; // geracaofixas() and geracaodiretos() of injprog_
  Marca marcainjprog_;
  bool injpendentes_ = false;
  void inicia();
  // indice without putting the numbering back, for the assembly's terms.
  int indicevar(VARS *v);
  // Each listed model's first unknown: the variables of the models before it.
  void numeramodelos();
  // oltcs_ from modelos_.
  void listaoltcs();
  // (Re)builds the direct entries; false when none applies (not power mode).
  bool montadiretos();
  // The addresses adianta fetches, from the direct entries just built.
  void montaadianta();
  // Every direct entry's copy of its sources' values and, in power mode, every direct load's copy
  // of its data.
  void copiaparametros();
  // A direct load's formulas, output block's mode and data, in power mode (linearz.cpp).
  struct Carga;
  std::vector<Carga> cargas_;         // one per direct load, in shunt order
  std::vector<double> dadoscarga_;    // their data, each load's as many as its formulas read
  std::vector<unsigned> icarga_;      // per shunt position: index in cargas_, SEMCARGA without
  static constexpr unsigned SEMCARGA = ~0u;
  ListaBusca acargas_; // per shunt position: what the copy of its load reads
  bool segura_ = false;
  // A new generation of the programs' parameter slots, unique in the process.
  void novasfixas();
  unsigned long geracaofixas_ = 0;
  unsigned long geracaocopia_ = 0; // builds of the entries (geracaodir_) when copied, 0 none
  // Entry k of ramos_ added into the rows of its bus.
  void jacobianodireto(size_t k);
  // The same with its terms on its bus's own 2 x 2 block (diagel_'s four elements, in that order)
  // added into b0..b3 instead, in the same order: the buses ahead hold the block there while
  // their entries add into it.
  [[gnu::always_inline]] inline void jacobianodireto(size_t k, double &b0, double &b1, double &b2, double &b3);
  // The arrays an entry's rows read, taken once ahead of a loop over many entries (the loop then
  // does not load them again at each entry).
  struct VistaRamos {
    const Ramo *ramos;
    const std::array<unsigned, 4> *el;
    const std::array<double, 6> *y;
    const complex *vb;
    const double *dir;
  };
  VistaRamos vistaramos() const
  {
    return {ramos_.data(), elramos_.data(), valramos_.data(), vbar_.data(), dirb_.data()};
  }
  // The same in the rows' form given (polar or rectangular), with the entry's own bus's voltage Vt
  // and direction (ct, st; read only in polar form) given.
  template <bool polar>
  [[gnu::always_inline]] inline void jacobianodireto(const VistaRamos &v, size_t k, complex Vt, double ct,
                                                     double st, double &b0, double &b1, double &b2, double &b3);
  // Every direct entry among series positions [q, fim) of one bus, whose voltage is Vt and direction
  // (ct, st), added as jacobianodireto(k, b0, b1, b2, b3) adds it, in the positions' order: for a
  // bus none of whose series devices goes through its model, the loop holding nothing else.
  template <bool polar>
  void entradasbarra(unsigned q, unsigned fim, complex Vt, double ct, double st, double &b0, double &b1,
                     double &b2, double &b3);
  // The rows of shunt device j of bus i added into d (the bus's own 2 x 2 block, row by row) when
  // its model is a built-in one-terminal model; false otherwise.
  bool shuntdireto(int i, int j, double d[4]);
  // The same for the shunt device at position p of bus i's (shunts_[p] not null, the bus's
  // voltage V), which it always adds.
  [[gnu::always_inline]] inline void shuntdireto(unsigned p, int i, complex V, double d[4]);
  // A derivative pair (re, im) on the real and imaginary parts of bus i's voltage V, in the
  // rows' coordinate form, added to (p1, p2).
  void somapar(double re, double im, int i, complex V, double &p1, double &p2) const
  {
    if (coord_ == 2)
      somapardir<true>(re, im, dirb_[2 * (size_t)i], dirb_[2 * (size_t)i + 1], V, p1, p2);
    else
      somapardir<false>(re, im, 0.0, 0.0, V, p1, p2);
  }

  // somapar with the bus's direction (c, s) given, in polar form or rectangular.
  template <bool polar>
  [[gnu::always_inline]] static void somapardir(double re, double im, double c, double s, complex V, double &p1,
                                                double &p2)
  {
    if constexpr (polar) {
      double a = re * c, d = -re * V.imag();
      a += im * s;
      d += im * V.real();
      p1 += a;
      p2 += d;
    } else {
      p1 += re;
      p2 += im;
    }
  }

  // Compiled rows of block-diagram models (compilado.h): the plan of model m, built on first use
  // and dropped with the direct entries; null outside power mode.
  PLANO *plano(MODEL *m);
  // The same through a slot remembering the last answer for its model (a position of a list the
  // assembly walks every pass): no map look-up while the plans stand.
  struct GuardaPlano {
    const MODEL *m = nullptr;
    PLANO *p = nullptr;
    unsigned long chave = 0; // chaveplanos() when answered (0: never)
  };
  // The plans' generation and the mode, in one word: a slot answers while it holds this.
  unsigned long chaveplanos() const { return geracaoplanos_ * 4u + (unsigned long)(modelo_ & 3); }
  PLANO *plano(MODEL *m, GuardaPlano &g);
  // Empties the plans, forgetting every slot's answer. With mantem (a renumbering, models
  // pruned), each plan waits for its model's next request, which takes it back when what it was
  // compiled from still stands (mantemplano) instead of compiling it again.
  void limpaplanos(bool mantem = false);
  // Whether plan p of m, compiled in another numbering, stands for m now; if so its positions are
  // those of this numbering and it starts over as a new plan.
  bool mantemplano(MODEL *m, PLANO &p);
  // Plan p starts over as a new one, its positions kept.
  void reiniciaplano(PLANO &p);
  bool injecaomantida(MODEL *m, PLANO &p, int t);
  // plano through slot vaga of v (vagashunt or vagaserie); plano(m) without one.
  PLANO *planoem(std::vector<GuardaPlano> &v, int vaga, MODEL *m);
  // planoem for device j of bus i, whose model is m, through its slot; in current mode a direct
  // entry's built-in model (cembutida_, sembutida_), which plano answers null, is not looked up.
  PLANO *planoshunt(int i, int j, MODEL *m);
  PLANO *planoserie(int i, int j, MODEL *m);
  // planoem through slot vaga, null without one for a direct entry's built-in model (embutida) in
  // current mode.
  PLANO *planonaposicao(std::vector<GuardaPlano> &v, int vaga, bool embutida, MODEL *m);
  void compila(MODEL *m, PLANO &p);
  // Moves the compiled plan's arrays into its one block (PLANO::bloco).
  static void juntaplano(PLANO &p);
  int compilano(PLANO &p, VAROUT *v, std::vector<VAROUT *> &pilha, bool &erro);
  int colunaplano(PLANO &p, unsigned global);
  bool compilainjecao(MODEL *m, PLANO &p, int t);
  // Evaluates the plan's nodes once per assembly, and its injections' rows; false when the plan
  // no longer stands. With derivadas, again when this thread's scratch no longer holds its nodes'
  // derivatives (another plan was evaluated since).
  bool avaliaplano(PLANO &p, bool derivadas);
  // Whether anything an evaluation with the fixed nodes' partial derivatives kept reaches reads
  // the outputs of p's voltage nodes (true without any).
  bool tensoeslidas(const PLANO &p) const;
  // Lists p's voltage blocks for escrevetensoes in the held run gf.
  void listatensoes(const PLANO &p, unsigned long gf);
  // Whether an injection's rows read its value (sources 0, 1): not power inputs into power rows.
  bool injecaolida(const PLANO::Injecao &in) const { return modelo_ == 1 || in.tipo != 2; }
  // Cones of the simulation's rows (PLANO::Cone): built as dp walks them, -1 with nothing to
  // walk; evaluated into the thread's scratch, null when the plan no longer answers for them.
  int compilacone(PLANO &p, VAROUT *v, std::vector<VAROUT *> &pilha, bool &erro);
  const double *avaliacone(PLANO &p, int no, std::uint32_t &mascara);
  // Walks node no, not kept in this assembly, into r (the evaluating part's cones' scratch).
  struct RascunhoCone;
  bool visitacone(PLANO &p, int no, RascunhoCone &r);
  // Adds the compiled row of variable k, or terminal t's injection rows; false when it goes
  // through the blocks.
  bool poevar(PLANO &p, int k);
  // poevar's row into d (MAXCOL) and its mask, without adding it: the mask's columns written, the
  // others left as they were.
  bool linhavar(PLANO &p, int k, double *d, std::uint32_t &mascara);
  // Variable v's row through its blocks into l, in the analysis's coordinates; p, the model's
  // plan when it has one, goes through the blocks for the rest of the assembly when giving the row
  // moved the variable (what the plan reads past it is stale until the blocks evaluate it again).
  void linhabloco(PLANO *p, VARMDL *v, dP *l);
  bool poeinjecao(PLANO &p, int t);
  // Injection in's two rows from the nodes' derivatives and masks, into its place in p.vinj.
  void linhasinjecao(PLANO &p, PLANO::Injecao &in, const double *der, const std::uint32_t *mascara);
  void poelinha(PLANO &p, unsigned linha, unsigned global, const double *d, std::uint32_t mascara);
  // The pair derivative (re, im) on the real and imaginary parts of bus barra's voltage V, into the
  // row form on the pair at column c (somapar), the pair marked in the mask.
  void somatensao(int barra, complex V, double re, double im, int c, double *d, std::uint32_t &mascara) const;
  // The first of the two columns of bus b's pair in the plan; -1 when the plan is full.
  int parplano(PLANO &p, const BARRA *b);

  void confererepresentacao();
  void aplicamodo();

  int ordem_ = 0;
  int modelo_ = 0;
  int coord_ = 1;
  int oplim_ = 0;
  int optap_ = 0;
  int oprem_ = 0;
  int opmodoz_ = 0;
  int otimo_ = 0;
  int trace_ = 0x1000;
  int metint_ = 0;       // integration method and step the listed models were given
  double passoint_ = 0.0;
  // The listed models, as their blocks' root (a variable's model is found without a type check),
  // in address order.
  std::vector<const BLC *> listados_;
  void listamodelos();
  std::vector<uint64_t> series_; // serial numbers of modelos_, in step
  std::vector<std::unique_ptr<dP>> linhas_;
  List<dP *> linhas1_, linhas3_;
  std::unique_ptr<dP> linhamdl_;
  std::vector<Ramo> ramos_;
  std::vector<std::array<double, 6>> valramos_;
  // Per entry of ramos_: the slots of the elements its row's pair adds into at the other bus's
  // pair, (1, 1), (1, 2), (2, 1), (2, 2); taken again whenever the storage moved (geracaoel_).
  std::vector<std::array<unsigned, 4>> elramos_;
  // Where an entry's six sources lie (oSERIE::fontesfixas): in a compact model's value table, as
  // offsets from the first source's place (NENHUMA: none), or, table null, at the places held in
  // soltas_[solta].
  struct Fontes {
    const double *tabela = nullptr;
    union {                      // 16 bytes in all
      signed char desl[6] = {};  // with a table
      unsigned solta;            // without
    };
  };
  static constexpr signed char NENHUMA = -128;
  const double *fonte(const Fontes &f, int q) const
  {
    if (!f.tabela)
      return soltas_[f.solta][(size_t)q];
    return f.desl[q] == NENHUMA ? nullptr : f.tabela + f.desl[q];
  }
  std::vector<Fontes> fontes_; // per entry of ramos_
  std::vector<std::array<const double *, 6>> soltas_;
  // The places of an entry's sources, as fontes_ keeps them, o being the device's output block.
  Fontes fontesramo(const oSERIE *o, const std::array<const double *, 6> &f);
  // Per series device of every bus: index in ramos_; without an entry, -1, or -2 - its slot
  // (vagaserie).
  std::vector<int> iramo_;
  std::vector<unsigned> pramo_; // per bus (1-based): first position in iramo_
  bool diretos_ = false;        // entries built for the present numbering and mode
  unsigned long geracaodir_ = 0; // builds of the entries
  // What the entries were built on: M, the buses' numbering, the devices' models and lists, the
  // blocks' connections and the models' contents.
  unsigned nmodelodir_ = 0;
  Marca marcadir_;
  unsigned long diretosmantidos_ = 0;
  // After swaps of unknowns alone: keeps the entries when no model touched (Marca::sotrocas) has
  // one or a built-in sum, and empties only the plans that may rest on a swapped object.
  bool mantemdiretos();
  void limpaplanos(const std::vector<const MODEL *> &tocados);
  unsigned long long geracaoel_ = 0; // element storage the slots were taken from
  std::vector<double> dirb_;         // direction of every bus voltage (cos, sin), per assembly
  std::vector<complex> vbar_;        // first voltage component of every bus, per pass (1-based)
  std::vector<unsigned> diagel_;     // per bus: its own 2 x 2 block's element slots (one-component buses)
  // Per shunt device of every bus: a built-in load or shunt summed directly (power mode) or whose
  // state answers without an update (current mode, fixed admittance); null: through its model.
  std::vector<BUILTINSHT *> shunts_;
  std::vector<unsigned> pshunt_; // per bus (1-based): first position in shunts_
  std::vector<SHUNT *> dshunt_;  // per shunt device of every bus, as shunts_
  std::vector<MODEL *> mshunt_;  // their models
  std::vector<unsigned> vshunt_; // their slots (vagashunt), SEMVAGA without
  // Per bus (1-based, as pshunt_): its first shunt device's slot, the slots being given in the
  // devices' order (a bus's are those up to the next bus's).
  std::vector<unsigned> vpshunt_;
  static constexpr unsigned SEMVAGA = ~0u;
  std::vector<MODEL *> mserie_;  // per series device of every bus, as iramo_: its model
  // In current mode, the rows ahead's type checks taken with the entries: per series device (as
  // iramo_) serieembutida of its model, per shunt device (as shunts_) whether its model is a
  // built-in load or shunt.
  std::vector<oSERIE *> sembutida_;
  std::vector<unsigned char> cembutida_;
  // Per slot of a series device (vagaserie): its terminal at the bus (1, 2), 4 added for a line;
  // and its model (mserie_'s), for the passes that walk the slots rather than every position.
  std::vector<unsigned char> tserie_;
  std::vector<MODEL *> mvagaserie_;
  // Per bus (1-based): barradireta when built (nonzero), and MODELOSERIE when a series device of it
  // goes through its model (no direct entry).
  std::vector<unsigned char> bdireta_;
  static constexpr unsigned char MODELOSERIE = 2;
  std::vector<unsigned> lbarra_;       // per bus (1-based): row before its pair
  ListaBusca adianta_;  // per bus (1-based): what adianta fetches
  ListaBusca adiantaj_; // the same for adiantamontagem
  std::vector<std::array<const void *, 3>> abarra_; // per bus (1-based): what adiantabarra fetches
  std::unordered_map<const MODEL *, std::unique_ptr<PLANO>> planos_;
  unsigned long geracaoplanos_ = 1; // moves whenever planos_ is emptied
  // The plans of the last emptying that may stand, by the model's address (compared only).
  std::unordered_map<const MODEL *, std::unique_ptr<PLANO>> antigos_;
  unsigned long planosfeitos_ = 0;
  // Slots of plano: per listed model, per slot of a shunt device and of a series device.
  std::vector<GuardaPlano> gplanosmdl_, gplanosshunt_, gplanosserie_;
  unsigned long passe_ = 0; // assemblies, for the plans' evaluations
  bool compilados_ = true;
  unsigned ncompiladas_ = 0;
  int threads_ = 1;
  std::unique_ptr<PARALELO> paralelo_;
  // The plans' and cones' scratch of each part of a split pass (PARALELO::parte; part 0's also
  // serves the passes in turn), owned by the part and not by the thread that runs it: a thread
  // taking up the other part meets a scratch already grown. Each assembly starts by growing both
  // to the larger's sizes (igualarascunhos), so that no part grows its own after the first ones.
  struct Rascunhos;
  struct ApagaRascunhos {
    void operator()(Rascunhos *r) const;
  };
  std::unique_ptr<Rascunhos, ApagaRascunhos> rascunhos_;
  void igualarascunhos();
  // Per listed model: isolado's slot of programas and its answer, taken for the slot's model and
  // generation as it stood before the slot was last asked (antes) and the mode modo.
  struct GuardaIsolado {
    GuardaProgramas g;
    std::int8_t modo = 0;
    bool sim = false;
  };
  std::vector<GuardaIsolado> isol_;
  // What every answer of isolado rests on: the models' list (geracaolista_), the programs (their
  // generation, 0 while they are off), the numbering's version and the mode.
  struct ChaveIsolados {
    unsigned long lista = 0, programas = 0, numeracao = 0;
    // What binds or unbinds an input (pareado's answers): the connections and the network.
    unsigned long ligacoes = 0, rede = 0;
    int modo = -1;
    bool operator==(const ChaveIsolados &) const = default;
  };
  ChaveIsolados chaveisolados();
  ChaveIsolados chaveisol_;        // listapar_'s, when it holds a whole answer
  unsigned long geracaolista_ = 1; // moves whenever modelos_ may have changed
  unsigned long listasisol_ = 0;   // times the assembly asked isolado of every model
  Marca marcainj_; // what injecoesproprias's answer rests on, with the models' count
  int modelosinj_ = -1;
  bool injproprias_ = false;
  const MODEL *injalheia_ = nullptr; // the listed model found reading another's injection
  unsigned long injmantidas_ = 0;
  // The listed models the assembly splits (isolado's yes and acrescentapareados's, in their
  // order), kept while chaveisol_ stands.
  std::vector<int> listapar_;
  std::vector<std::uint8_t> isolnalista_; // per listed model, isolado's answer as listapar_ was made
  int npareados_ = 0;
  bool paresemduas_ = true;
  // The model rows of an assembly computed on both threads, each part into its own lists, and
  // added afterwards in the models' order: a compiled row (its values, nc of them from ini, and
  // mask) or a row through the blocks (its terms ini..fim).
  struct LinhaPar {
    int k = 0;
    bool plano = false;
    std::uint32_t mascara = 0;
    size_t ini = 0, fim = 0;
  };
  struct TermoPar {
    unsigned lin, col;
    double coef;
  };
  struct PartePar {
    std::vector<LinhaPar> linhas;
    std::vector<double> valores;
    std::vector<TermoPar> termos;
    std::unique_ptr<dP> l;
    unsigned postas = 0, compiladas = 0; // rows added on the thread, of them compiled
    std::vector<double *> achados;       // scratch: a row's elements
    std::vector<unsigned> colunas, ordem; // scratch: their columns (achaelems)
    // A bus's network rows on the thread (as linhas), and the plans whose injection rows it adds.
    std::vector<std::unique_ptr<dP>> rede;
    List<dP *> rede1, rede3;
    std::vector<std::pair<PLANO *, int>> injecoes;
    // One series device's rows alone, while a bus's image is taken (ImagemBarra).
    std::vector<std::unique_ptr<dP>> avulsa;
    List<dP *> avulsa1;
    std::vector<double> coefs; // scratch: a bus's terms' values (imagem)
    std::vector<MODEL *> cargas; // scratch: a bus's loads summed directly (somadireta)
  };
  PartePar partes_[2];
  // A one-component bus's rows from its built-in series devices (current mode), kept between
  // assemblies: such a device adds into the bus rows terms that rest on its admittances alone while
  // its specified injection is zero (the terminal voltages reach them only through it) and its
  // voltage blocks give the rows' own form. What each device added, term by term and in order, is
  // replayed onto the rows the bus's other devices give afresh, and the sums go to the elements
  // found when the image was taken: each element receives what the devices' rows would give.
  struct ImagemBarra {
    struct Serie {
      int j = 0;               // the device's place on the bus
      const oSERIE *o = nullptr;
      int t = 0;               // its terminal at the bus
      std::uint64_t bits[6] = {}; // what its sources held (an unconnected one reads +0)
    };
    struct Soma {
      unsigned k;  // term of the bus's rows (both rows' terms in order)
      double c;
    };
    // A series device's term alone, while the image is taken.
    struct Termo {
      int p;        // row
      unsigned col;
      double c;
    };
    bool ok = false;
    bool recusada = false; // not taken under these keys: not tried again until they move
    unsigned long long geracao = 0; // element storage el was found in
    unsigned long chave = 0, diretos = 0;
    int coord = 0;
    unsigned nsh[2] = {0, 0};       // terms of each row before the series devices'
    unsigned nfim[2] = {0, 0};      // and after
    std::vector<unsigned> colsh;    // the former's columns
    std::vector<unsigned> cols;     // every term's column, in order
    std::vector<double *> el;       // and its element, found in storage geracao
    std::vector<Serie> series;
    std::vector<Soma> somas;        // in the devices' order
  };
  std::vector<ImagemBarra> imagens_; // per bus (1-based)
  // Whether series device o's rows at terminal t rest on its admittances alone now: its sources'
  // places (fontes) when so.
  bool seriefixa(oSERIE *o, int t, const double *fontes[6]);
  // Bus i's rows replayed from its image im onto the rows L its shunt devices gave: false, nothing
  // added, when the image does not stand or an element is not stored.
  // With dsh, the shunt devices' terms are those summed directly (somadireta: the bus's own pair
  // per row, where temsh) and L holds none.
  bool replayimagem(int i, ImagemBarra &im, List<dP *> &L, PartePar &pp, unsigned &compiladas,
                    const double *dsh = nullptr, const bool *temsh = nullptr);
  // Takes bus rows L's image (im's series devices and the shunt devices' terms noted) from the
  // terms each series device gave alone (row, column, value): it stands when replaying
  // it gives every term's bits. The elements are pp.achados.
  void tomaimagem(ImagemBarra &im, List<dP *> &L, PartePar &pp, const std::vector<ImagemBarra::Termo> &termos);
  struct FaixaPar {
    std::uint32_t ini = 0, fim = 0; // rows of pp.linhas
    std::uint8_t parte = 0;
    bool feita = false;
  };
  std::vector<FaixaPar> faixapar_; // per listed model (1-based)
  // Model km's rows on a thread, through its plan pl when it has one ready.
  void linhaspar(int km, PLANO *pl, PartePar &pp, FaixaPar &f);
  // The network rows of the buses that reach only direct entries and the injection rows of plans
  // evaluated in this assembly, on both threads ahead of the bus pass: each bus whole by one
  // thread in the pass's order, into elements already stored (found without the matrix's cursor),
  // so each element receives what the pass would add, in its order. The cut between the two
  // ranges moves toward equal times as the mismatch's does.
  void redeemduas();
  bool barraadiante(int i, unsigned &compiladas);
  // The same for a bus outside the direct entries in current mode: its devices' compiled injection
  // rows, built-in loads' and shunts' rows and built-in series devices' rows from their voltage
  // blocks (evaluated before, by the thread of the device's first terminal, as are the plans of
  // the other series models: the tap changers'), into the thread's own rows, then into the
  // elements, each row's found in one walk along it; false, nothing added, when anything would go
  // through other blocks. A built-in model without a plan slot (a direct entry's) has no plan.
  bool barraadiantecorrente(int i, PartePar &pp, unsigned &compiladas);
  // Whether model m of a series device gives its rows as its output block's injection alone.
  static oSERIE *serieembutida(MODEL *m);
  // Slot q of v for m: -1 when it does not answer for m in this assembly, else 0 and the plan
  // (null: none). A device without a slot passes ~0u (vagashunt's -1), which answers nothing.
  int slotplano(const std::vector<GuardaPlano> &v, unsigned q, const MODEL *m, PLANO *&p) const;
  // The slot's plan when it answers for m in this assembly without being asked again.
  PLANO *planopronto(const std::vector<GuardaPlano> &v, unsigned q, const MODEL *m) const;
  // Whether terminal t's injection rows of p are evaluated in this assembly and every element
  // they add into is stored (its address then kept in p.el).
  bool injecaopronta(PLANO &p, int t);
  bool elementosprontos(PLANO &p, unsigned linha, unsigned global, std::uint32_t mascara);
  // The stored element (lin, col) of J found along its row (sorted by column), or null: the
  // matrix's cursor is neither read nor moved, so both threads may look elements up while nothing
  // inserts.
  static double *achaelem(const rMatriz &J, unsigned lin, unsigned col)
  {
    for (auto *e = J.primlin(lin); e; e = J.proxlin(e))
      if (e->col >= col)
        return e->col == col ? &e->val : nullptr;
    return nullptr;
  }
  // The stored elements of row lin at columns col[0..n) (a column may repeat) into e[0..n), found
  // in one walk along the row, the columns taken in increasing order (ordem: scratch); false when
  // one is not stored. As achaelem, the cursor is neither read nor moved.
  static bool achaelems(const rMatriz &J, unsigned lin, const unsigned *col, size_t n, double **e,
                        std::vector<unsigned> &ordem)
  {
    ordem.resize(n);
    for (size_t k = 0; k < n; ++k) {
      size_t q = k;
      for (; q > 0 && col[ordem[q - 1]] > col[k]; --q)
        ordem[q] = ordem[q - 1];
      ordem[q] = (unsigned)k;
    }
    auto *el = J.primlin(lin);
    for (size_t k = 0; k < n; ++k) {
      const unsigned c = col[ordem[k]];
      while (el && el->col < c)
        el = J.proxlin(el);
      if (!el || el->col != c)
        return false;
      e[ordem[k]] = &el->val;
    }
    return true;
  }
  // poelinha where every element's address is known (elementosprontos), the count left to the caller.
  void poeem(const PLANO &p, unsigned linha, const double *d, std::uint32_t mascara) const
  {
    const size_t nc = p.colunas.size();
    double *const *el = &p.el[(size_t)linha * nc];
    // The mask's columns (below nc) in order.
    for (std::uint32_t m = PLANO::mascaraate(mascara, nc); m; m &= m - 1) {
      const int c = __builtin_ctz(m);
      *el[c] += d[c];
    }
  }
  std::vector<unsigned char> feitabarj_; // per bus (1-based): 1 rows added ahead, 2 raised there
  std::exception_ptr errobarj_[2];
  double fracbarj_ = 0.5; // the first range's share of the buses
  double fracmdlj_ = 0.5; // the first range's share of the split models' rows
  double fraczera_ = 0.5; // of the matrix's blocks zeroed
  double fractens_ = 0.5; // of the buses in the voltages' copy
  double fracseries_ = 0.5; // of the buses in the series devices' evaluation ahead (redeemduas)
  int corteduas_ = 0;
  bool cortesfixos_ = false;
  int cortebarj_ = 0;     // the first range's last bus
  // What the last assembly ended on (plans' key, unknowns): the rows are added ahead only after an
  // assembly on the same.
  unsigned long chaveant_ = 0;
  unsigned nant_ = 0;
  unsigned nadiantadas_ = 0;
};

#endif
