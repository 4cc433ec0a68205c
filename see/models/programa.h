// A model's block diagram compiled into a flat program of one evaluation pass.
//
// Every value the pass reads or writes has a slot in one contiguous array: the outputs of the
// blocks, the model variables and parameters, the constants and histories of the blocks and the
// process constants an expression names. `carrega` fills every slot from the model as it stands;
// the operations then do, in the same order and with the same arithmetic, what the blocks would do
// in that pass, so every value is the same bits; `devolve` writes back what the pass changed.
//
// The pass is the blocks' own on-request evaluation replayed at compile time: an output is
// computed when a block asks for it and once per stamp, a block reading an input's present value
// without asking (a history step) reads whatever the slot holds then, and a block that writes
// more than the asked output (a washout's or lead-lag's state) writes those slots too. Passes:
// - VALORES: every block output in the order of the blocks (each asked once);
// - RESIDUOS: the model variables' residuals in variable order under one stamp, as a mismatch
//   evaluates them;
// - HISTORIA: the same at the first mismatch of a step: before each variable's residual its block
//   moves its history on, and a block with outputs other than model variables starts a new stamp;
// - RECALCULO: each model variable computed again by its block under one stamp, the algebraic ones
//   first, then the differential ones, as the alternating solution's model pass does; with the
//   change of each;
// - RECALCHIST: the same at the first pass of a step: the differential ones only, each block
//   moving its history on first;
// - ATUALIZACAO: the output block's update alone.
// With `rede`, a residual pass goes on to ask for the output block's inputs under a new stamp, as
// the output block's update does; what that would compute again from unchanged inputs is not
// repeated (the same operation on the same values gives the same bits).
//
// The program itself (operations, slots and where each slot lies in the model's structure) is
// shared, read-only, by every model of the same structure (`ESTRUTURA`): a model holds only its
// binding (the address of each value, input block, function block and expression it reaches) and
// its own array. `PROGRAMA(outro, m, e)` binds another model's program to m without compiling.
//
// An input block of another model's output (iMODEL) whose value no operation, residual or output
// block input can read while the parameters and block settings stand as they are (a selection
// whose choice, from a product with a zero parameter, never takes it: the remote-control input
// with remote control off) is not evaluated by a run: its slots take the outputs' present values,
// so nothing written back moves. The proof rests on the values of the settings it read, checked
// against the array at every run and made again when one moved.
//
// A model holding a block of a kind the compiler does not know on the pass's way, an expression
// naming a device quantity, a loop of computed outputs, or anything whose evaluation depends on
// more than the slots gives no program (`valido` false, `desconhecido` says why): the model keeps
// the blocks' own evaluation. A run that meets a block error or a residual that moves its own
// variable (an integrator pulled onto a limit) stops without writing anything: the blocks then
// evaluate the pass themselves, raising the error or renewing the stamp as they do.
#ifndef SEE_MODELS_PROGRAMA_H
#define SEE_MODELS_PROGRAMA_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class BARRA;
class BLC;
class EXPRESSAO;
class GRP;
class MODEL;
class VAROUT;
class VARMDL;

class PROGRAMA
{
public:
  enum PASSE : std::uint8_t { VALORES, RESIDUOS, HISTORIA, RECALCULO, RECALCHIST, ATUALIZACAO, NPASSES };

  // A model's structure: its groups, blocks, outputs, ports and parameters in a fixed order, and
  // a text equal for two models exactly when whatever the compiler reads of one (block kinds,
  // names, connections, signs, expression texts, variables) is the same in the other. Empty when
  // the model reaches outside itself (a connection to a block of another model).
  struct ESTRUTURA {
    std::string assinatura;
    std::vector<const void *> objetos;
    explicit ESTRUTURA(MODEL *m);
  };

  // Compiles m's pass; e, m's structure when the caller has it already.
  explicit PROGRAMA(MODEL *m, PASSE passe = VALORES, bool rede = false, const ESTRUTURA *e = nullptr);
  // The program of another model bound to m, whose structure is e: the same program (mesmocodigo,
  // a refusal included) when e is the structure outro was compiled from, else not valid.
  PROGRAMA(const PROGRAMA &outro, MODEL *m, const ESTRUTURA &e);

  bool valido() const { return c_->valido; }
  // Why the model has no program (the first block kind or symbol the compiler does not know).
  const std::string &desconhecido() const { return c_->desconhecido; }
  PASSE passe() const { return c_->passe; }
  bool rede() const { return c_->rede; }
  int nvalores() const { return (int)c_->tipos.size(); }
  int noperacoes() const { return (int)c_->ops.size(); }
  // Whether another model of the same structure can take this program (every value it reaches
  // lies in the model's structure); the structure's text.
  bool compartilhavel() const { return c_->valido && !c_->assinatura.empty(); }
  const std::string &assinatura() const { return c_->assinatura; }
  // Same operations and slots, bound to the same addresses.
  bool identico(const PROGRAMA &o) const { return *c_ == *o.c_ && liga_ == o.liga_; }
  // Whether both run the very same shared program.
  bool mesmocodigo(const PROGRAMA &o) const { return c_ == o.c_; }
  // Whether binding this program to m, whose structure is e, gives this very program: a program of
  // a structure (a refusal included) whose text is e's, bound to the same addresses. A program of
  // a model reaching outside itself never is (nothing tells its reach apart).
  bool mesmaligacao(MODEL *m, const ESTRUTURA &e) const;
  // Forgets the last load and the settings its specialisation rests on: the next run loads every
  // slot, as a new binding's first run does.
  void reinicia() const
  {
    geracaofixas_.g = 0;
    especial_ = Especializacao();
  }
  // The slot of an output, model variable or parameter of the model compiled from; -1 when none
  // (always for a program bound from another model).
  int posicao(const VAROUT *o) const;
  // The slot of a value of the model's blocks (an output's value, a history); -1 when none.
  int posicaocampo(const double *d) const;
  // The slot of model variable i's residual (1-based, residual passes); -1 when it is 0 without
  // evaluation.
  int residuo(int i) const { return c_->residuos[(size_t)i]; }
  // The slot of the change of model variable i (1-based, recalculation passes: |new - old|); -1
  // when the pass leaves it.
  int mudanca(int i) const { return c_->mudancas[(size_t)i]; }
  // The model's variables when compiled (a model whose count moved is no longer this one).
  int nvars() const { return c_->nvars; }
  // The outputs asked for (VALORES: in the order of the blocks; the model compiled from only).
  const std::vector<VAROUT *> &calculadas() const;
  // Whether the pass renews the stamp before the end (a history step of a block with outputs
  // other than model variables): the caller renews its own, as the blocks' pass does.
  bool renova() const { return c_->renova; }

  // The present value, from the model compiled from, of every slot the program reads before
  // writing it, into v (nvalores() long; the program's own slots keep what an earlier run left,
  // 0 in a new array).
  void carrega(double *v) const;
  // The same, but the parameter slots (the model's parameters, references apart, and the blocks'
  // constants that the program reads and never writes) and the expressions' numbers only when
  // geracao differs from the one of their last load (into the one array each binding is run on).
  // A caller gives the count of their writes (EDICOES::atual(), see/models/edicoes.h) taken at most
  // as late as the load: while it stands they load once, from run to run. 0: every slot, as
  // carrega(v).
  void carrega(double *v, unsigned long geracao) const;
  // Asks the memory ahead for the model's values carrega(v, geracao) loads and the outputs of the
  // input blocks a run may read as they stand, for a caller about to run this program after
  // another.
  void adianta(unsigned long geracao = 0) const;
  // The pass over v, input blocks evaluated under carimbo; with rede, the output block's update
  // after it (from v as the pass left it). -1 done; -2 a residual moved its own variable; else the
  // operation whose block raises an error (its own evaluation raises it).
  // With tensoes, a voltage input block it lists (positive sequence, two outputs) is read from the
  // bus voltage given there into its slots, the block not reached: devolve writes its outputs.
  // A run that stops evaluates those it read (iTENS::inic(b, V)) before the blocks take over.
  struct TENSOES {
    const int *posicao = nullptr;          // by target (ndestinos()): the position in barra and v, 0 none;
                                           // negative for a block of polar form
    const BARRA *const *barra = nullptr;   // by position: the block's bus, one-component
    const double *v = nullptr;             // by position: that bus's first voltage component (re, im)
  };
  int executa(double *v, int carimbo, bool rede = false, const TENSOES *tensoes = nullptr) const;
  // The binding's targets of the operations, as executa's tensoes lists them, and the output an
  // input block's operation asks for at target i (null: an expression or function block's target).
  int ndestinos() const { return c_->valido ? c_->carimbo[0] - (int)c_->tipos.size() : 0; }
  VAROUT *entrada(int i) const;
  // Writes back every slot the pass (or the update) writes and stamps the outputs it asked for
  // under its last stamp with carimbo (those asked only under an earlier one, with 0).
  void devolve(const double *v, int carimbo, bool rede = false) const;
  // Only the stamps devolve writes: after a devolve under another stamp, with nothing written to
  // the model since, the same as devolve under this one.
  void carimba(int carimbo, bool rede = false) const;
  // With the output block's update (rede): by input of the output block, the slot whose value
  // devolve leaves in that input's source, or a parameter only read is loaded into (-1: unconnected,
  // read as 0); empty when a source is neither (a port, a reference, another value only read).
  const std::vector<int> &entradassaida() const { return c_->entradassaida; }
  // How many input blocks of other models' outputs the program may leave unevaluated, and how
  // many the last run left so (for tests).
  int nexternas() const { return (int)c_->externas.size(); }
  int externasdispensadas() const;

private:
  enum TIPO : std::uint8_t {
    O_COPIA,
    O_ENTRADA,
    O_SOMA,
    O_PRODUTO,
    O_GANHO,
    O_DIVISAO,
    O_MENOS,
    O_FUNCAO,
    O_EXPRESSAO,
    O_CONSTANTE,
    O_LIMITE,
    O_BANDA,
    O_SELECAO,
    O_WASHOUT,
    O_LEADLAG,
    O_RESDIN,
    O_RESINT,
    O_HISTLAG,
    O_HISTINT,
    O_HISTDER,
    O_LAG,
    O_INTEGRAL,
    O_DERIVADA,
    O_MUDANCA,
    O_ZPASSO,
    O_ZRES,
    O_HISTZ
  };
  // What a slot is loaded from and written back to: a double of the model (an output's value, a
  // parameter, a block constant or history), a process constant, a block's switch or choice.
  // F_PRIVADO: the program's own (residuals, the expressions' temporaries, and their numbers,
  // which carrega sets), kept in the array between runs, never loaded from the model nor written
  // back.
  enum FONTE : std::uint8_t {
    F_DUPLO,
    F_PI,
    F_MVA,
    F_HZ,
    F_ZERO,
    F_LIMON,
    F_BANDAON,
    F_COMPARA,
    F_INTLIM,
    F_METODO,
    F_INTEIRO,
    F_TEMPO,
    F_PRIVADO
  };
  struct OP {
    TIPO tipo;
    int saida;
    int ini, n;               // inputs: args_[ini .. ini + n)
    int saida2 = -1;          // a washout's or lead-lag's state: written (estado) or read
    bool estado = false;      // a washout's or lead-lag's state computed again, not its output asked
    int menos = -1;           // a residual: the unknown's slot, subtracted from the value
    int alvo = -1;            // the binding's expression, input block's output or function block
    // An expression: its code as operations over slots (XOP: ncorpo from corpo) and the slot
    // holding its value after them.
    int corpo = -1, ncorpo = 0, resultado = -1;
    // An input block of another model's output: its entry of CODIGO::externas; LEITURA asked for
    // an output its evaluation leaves as it is (iMODEL's "key"): the present values read.
    int externa = -1;
    bool operator==(const OP &) const = default;
  };
  // One operation of an expression's code: r = a op b, or the function f of a, b, c.
  enum XTIPO : std::uint8_t { X_NEG, X_SOMA, X_SUB, X_MULT, X_DIV, X_FUNCAO };
  struct XOP {
    XTIPO tipo;
    std::uint8_t f = 0;
    int r, a, b = 0, c = 0;
    bool operator==(const XOP &) const = default;
  };
  // One step of a run: the operations as compiled, specialised for the run (especializa). The
  // expressions' operations stand inline (kinds X_NEG .. X_FUNCAO over slots r, a, b, c), the
  // last one writing the operation's output, some pairs fused; a copy, a sum of one or two terms
  // of unit weight (I_SOMAxy: x, y the signs, each term added to or subtracted from 0.0 as the sum
  // weighs it), a product of two, a gain (X_MULT), a negation, a division and a dynamic block's
  // residual have kinds of their own; anything else is the operation itself (I_OP). Every step
  // reads slots only: an unconnected input reads the program's slot of 0.0. A step stopping a
  // run is told by its operation (CODIGO::insop).
  enum ITIPO : std::uint8_t {
    I_NEG = X_NEG,
    I_SOMA = X_SOMA,
    I_SUB = X_SUB,
    I_MULT = X_MULT,
    I_DIV = X_DIV,
    I_FUNCAO = X_FUNCAO,
    I_COPIA,
    I_SOMAPP,
    I_SOMAPM,
    I_SOMAMP,
    I_SOMAMM,
    I_PRODUTO2, // r = 1.0 * a * b
    // Two steps of an expression, the second reading the first's temporary (t) and nothing else
    // reading it: the temporary not stored.
    I_MULTSOMA, // t = a * b; r = c + t
    I_MULTSUB,  // t = a * b; r = c - t
    I_SUBMULT,  // t = a - b; r = c * t
    I_SUBMULT2, // t = a - b; r = t * c
    I_RESDIN,   // r = b u + c + a x: args u, b, c, a, x from CODIGO::iargs[a]
    // A voltage input (O_ENTRADA of two outputs, r and b) read from the bus voltage at position
    // TENSOES::posicao[c] when the run has one there, else the operation (I_OP).
    I_TENSAO,
    // The operations of these kinds run their kernel (passo) without a second dispatch: args from
    // CODIGO::iargs[a], output r, a state b (O_WASHOUT, O_LEADLAG), estado f.
    I_LIMITE,
    I_BANDA,
    I_SELECAO,
    I_WASHOUT,
    I_LEADLAG,
    I_RESINT,
    I_HISTLAG,
    I_LAG,
    I_INTEGRAL,
    I_DERIVADA,
    I_MUDANCA,
    I_HISTZ,
    I_HISTINT,
    I_HISTDER,
    I_OP, // operation CODIGO::insop of the step, as compiled, its args from CODIGO::iargs[a]
    I_FIM // the end of a part's steps
  };
  struct INS {
    ITIPO tipo;
    std::uint8_t f = 0;
    int r = 0, a = 0, b = 0, c = 0;
    bool operator==(const INS &) const = default;
  };
  // A step as run: the address of its kind's code in corre, which it jumps to, and its slots as
  // INS's but for a function (its args at CODIGO::iargs[a], the function b) and a kernel's
  // estado (c).
  struct FIO {
    const void *rotulo = nullptr;
    int r = 0, a = 0, b = 0, c = 0;
    bool operator==(const FIO &) const = default;
  };
  // Where an address of the binding lies: an object of the structure (ESTRUTURA::objetos) and the
  // bytes from its start; objeto -1: no address.
  struct ORIGEM {
    int objeto = -1;
    std::ptrdiff_t desloc = 0;
    bool operator==(const ORIGEM &) const = default;
  };
  // The shared program.
  struct CODIGO {
    PASSE passe = VALORES;
    bool rede = false;
    bool valido = true;
    bool renova = false;
    std::string desconhecido;
    int nvars = 0;
    std::vector<FONTE> tipos; // by slot
    std::vector<OP> ops;
    std::vector<int> args; // input slots (-1 unconnected) and signs of sums
    std::vector<XOP> xops; // the expressions' code
    // The run's steps (by part: up to the I_FIM step at ifim[t], part 1 from ifim[0] + 1), the
    // operation of each, and the slots some read; ins while compiling, fios after (fia).
    std::vector<INS> ins;
    std::vector<FIO> fios;
    std::vector<int> insop, iargs;
    size_t ifim[2] = {0, 0};
    // Private slots holding the expressions' numbers, set by carrega.
    std::vector<std::pair<int, double>> numeros;
    std::vector<int> residuos, mudancas;
    // The slots read before the program writes them, the only ones loaded: doubles of the model
    // (parameters apart), a block's switches (bytes), choices and modes (ints), and the others.
    std::vector<int> cargas, bytes, inteiros, especiais;
    // Of the doubles, those of parameters and block constants the program never writes.
    std::vector<int> fixas;
    // By part (0 the pass, 1 the output block's update): where its operations end, the slots of
    // the model's doubles it writes (written back), and the outputs it asks for (binding entries
    // from carimbo[t], ncarimbos[t] of them, the first ultimas[t] under its last stamp).
    size_t fim[2] = {0, 0};
    std::vector<int> escritas[2];
    int carimbo[2] = {0, 0};
    int ncarimbos[2] = {0, 0}, ultimas[2] = {0, 0};
    // The binding: slots first (nvalores), then the operations' targets, then the outputs stamped
    // by each part; each entry's place in the model's structure.
    std::vector<ORIGEM> origens;
    // Slots that must hold these values for the pass to run (a time-stepped integrator's mode as
    // compiled): else the blocks evaluate it.
    std::vector<std::pair<int, double>> guardas;
    std::string assinatura; // the structure compiled from; empty: not shareable
    std::vector<int> entradassaida;
    // An input block of another model's output (its operation op, asked for its first output,
    // whose slot is slot) read by no operation but selections, each of which reads it only as
    // argument arg (1 or 2) of operation op.
    struct EXTERNA {
      int op = -1, slot = -1;
      std::vector<std::pair<int, int>> selecoes;
      bool operator==(const EXTERNA &) const = default;
    };
    std::vector<EXTERNA> externas;
    // The output slots of the input blocks a run may leave out (externas and LEITURA), each read
    // as it stands then.
    std::vector<int> lidas;
    // With externas, by slot: the one operation writing it; NUNCA never written and a setting (a
    // parameter or block constant only read, a block's switch or choice, a number, a process
    // constant); VARIOS anything else.
    static constexpr int NUNCA = -1, VARIOS = -2;
    std::vector<int> escritor;
    bool operator==(const CODIGO &) const = default;
  };
  // With rotulos, only the address of the table of the steps' code, by ITIPO.
  int corre(double *v, int carimbo, bool rede, const TENSOES *tensoes, size_t *parou,
            const void *const **rotulos = nullptr) const;
  // Operation k of a run as compiled, its input slots e resolved: -1 done, else where the run
  // stops (as corre returns).
  int opera(size_t k, const int *e, double *v, int carimbo, const TENSOES *tensoes,
            std::uint32_t dispensa) const;
  // What an operation of kind T does over slots (its args e, output saida, state saida2 computed
  // again with estado), its value into y: P_ESCREVE, y to be written; P_MANTEM, the output
  // kept; P_PARA, the run stops at the operation; P_MOVEU, a residual moved its own variable.
  enum PASSO { P_ESCREVE, P_MANTEM, P_PARA, P_MOVEU };
  template <TIPO T>
  static PASSO passo(const int *e, double *v, int saida, int saida2, bool estado, double &y);
  // After compiling: the run's steps from the operations.
  void especializa();
  // After especializa: the steps as run (CODIGO::fios), ins given back.
  void fia();
  // The private slot holding number d (set by carrega).
  int numero(double d);
  // The voltage inputs operations ini .. fim - 1 read from t, evaluated by their blocks as read.
  void escreveentradas(size_t ini, size_t fim, int carimbo, const TENSOES &t) const;
  // After compiling: the candidates of externas and the output block's input slots kept only where
  // the program's data flow allows.
  void analisaexternas();
  // Whether externa e's value can be read by this run, given the settings in v: the selections'
  // choices from their selector's possible values; the settings read go to supostos.
  bool externausada(const CODIGO::EXTERNA &e, const double *v, std::vector<std::pair<int, double>> &supostos) const;
  // The values a slot may hold when operation antes reads it, from the settings in v: exactly x
  // (EXATO), zero of either sign or NaN (ZERONAN), or anything.
  enum ABSTRATO : std::uint8_t { EXATO, ZERONAN, QUALQUER };
  ABSTRATO abstrato(int slot, int antes, const double *v, double &x, std::vector<std::pair<int, double>> &supostos,
                    int profundidade) const;
  static constexpr int LEITURA = -2;
  // The externas this run leaves unevaluated (bit i for entry i), the specialisation made again
  // when a setting it rests on moved.
  std::uint32_t dispensadas(const double *v) const;
  // The same made again from the settings in v, and kept.
  std::uint32_t refazdispensa(const double *v) const;
  // A slot while compiling: its kind, the address it is loaded from and written to, and the object
  // of the model holding that address (an output, a parameter, a block).
  struct SLOT {
    FONTE tipo;
    void *alvo;
    const void *dono;
    bool parametro = false; // a model parameter or a block constant
    bool referencia = false; // a reference (REF), whose writes move no count (EDICOES): loaded always
  };

  int slot(const void *chave, FONTE f, void *alvo, const void *dono);
  // An operation's target held by dono (an output or a block): its entry in the binding.
  int alvo(void *p, const void *dono);
  int valor(VAROUT *o);
  int duplo(double *d);
  // A block constant (a field set from the block's data or expressions, never by a pass).
  int constantebloco(double *d);
  int constante(FONTE f, void *alvo = nullptr);
  int privados(int n);
  // What the blocks' evaluation returns when asking for o (calc), and what reading its present
  // value gives (val): slots, -1 for 0.
  int puxa(VAROUT *o);
  int le(VAROUT *o);
  int puxaentrada(BLC *b, int i);
  int leentrada(BLC *b, int i);
  // The operations of o's block asking for o (its calc), after the inputs it asks for; into a
  // residual's slot, less o, when residuo is one (the block's res for an algebraic unknown).
  void calcula(VAROUT *o, int residuo = -1);
  void residuovar(VARMDL *v, int i);
  // Variable i computed again by its block (its calc), the change kept; history first with hist.
  void recalcula(VARMDL *v, int i, bool hist);
  void historia(BLC *b);
  // A time-stepped integrator's step (its calc) into saida, or its residual (0, the step not
  // moving the unknown) into a residual's slot.
  void passoz(BLC *b, int saida, bool residuo);
  // Appends an operation unless the same one already ran on the same values with its outputs
  // still as it left them; the first nslots inputs are slots (the rest, a sum's signs, are not).
  void emite(OP op, const std::vector<int> &ent, int nslots);
  // An expression's code over the slots of its symbols (ent, -1 for 0) into the program.
  void compilaexpressao(OP &op, const EXPRESSAO &x, const std::vector<int> &ent);
  void novaepoca();
  void fecha();
  void recusa(const std::string &motivo);

  // Closes the compilation: the shared program's binding and origins from the compile state.
  void vincula(MODEL *m, const ESTRUTURA *e);

  // The fields every run reads first: the shared program and the binding, at the object's start,
  // where a caller's fetch ahead of the object finds them on its first line.
  std::shared_ptr<const CODIGO> c_;
  std::vector<void *> liga_; // the binding, in the order of CODIGO::origens
  // Of the parameter slots' last load into this program's array (carrega); a copy starts at 0.
  struct Geracao {
    unsigned long g = 0;
    Geracao() = default;
    Geracao(const Geracao &) {}
    Geracao &operator=(const Geracao &)
    {
      g = 0;
      return *this;
    }
  };
  mutable Geracao geracaofixas_;
  // The externas this binding leaves unevaluated, and the settings' values that decided it, kept
  // in the binding itself (read at every run); none left out when more settings decide it.
  struct Especializacao {
    static constexpr int MAXSUPOSTOS = 4;
    int nsupostos = -1; // -1: not made
    std::uint32_t dispensa = 0;
    int slot[MAXSUPOSTOS];
    double valor[MAXSUPOSTOS];
    Especializacao() = default;
    Especializacao(const Especializacao &) {}
    Especializacao &operator=(const Especializacao &)
    {
      nsupostos = -1;
      return *this;
    }
  };
  mutable Especializacao especial_;
  // What only the model compiled from keeps, apart (a binding of another model's program holds
  // none): slot by address, the outputs asked for.
  struct PROPRIO {
    std::unordered_map<const void *, int> posicoes;
    std::vector<VAROUT *> calculadas;
  };
  std::shared_ptr<PROPRIO> proprio_;

  // Compilation state: k_ and o_ point into the compiling constructor while it runs (null in a
  // finished program, so that a program kept per model holds none of it).
  struct OBRA;
  CODIGO *k_ = nullptr; // the program under construction
  OBRA *o_ = nullptr;
};

// The blocks' own mismatch pass, one model variable at a time under the pass stamp carimbo.
// At the first mismatch of a step the variable's block moves its history on, which renews carimbo
// when the block has outputs other than model variables.
void historiapasse(VARMDL *v, int &carimbo);
// The residual under carimbo (the variable's own stamp comes back after, even when it throws); a
// residual that moves its variable renews carimbo.
double residuopasse(VARMDL *v, int &carimbo);
// The blocks' own recalculation pass: the variable computed again by its block, reading its inputs
// under carimbo (the variable's own stamp comes back after), its block's history moved on first
// with historia; the change |new - old|.
double recalculopasse(VARMDL *v, int carimbo, bool historia);

#endif
