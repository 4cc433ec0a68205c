// The load flow's Jacobian rows of one block-diagram model, evaluated from a plan built once per
// numbering instead of through the blocks' derivative rows.
//
// The plan lists the block outputs the model's rows read, each after its inputs, with how each
// one's derivatives arise: an unknown (unit), a terminal voltage (the pair of its bus), a block
// combining its inputs' derivatives with its partial derivatives on them (BLC::parciais), an
// external input passing its source's on. The derivatives travel as dense vectors over the few
// unknowns the model can touch, with a mask of the ones a derivative row would name, so that the
// matrix receives the same elements as from the blocks' rows; they are added at element addresses
// kept while the matrix storage stays put. Rows whose blocks offer no such form keep going
// through the blocks (LINEARZ::jacobiano).
#ifndef APPS_LINEARZ_COMPILADO_H
#define APPS_LINEARZ_COMPILADO_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <memory_resource>
#include <vector>

class BLC;
class BLCINP;
class VAROUT;

struct PLANO {
  // At most this many unknowns per model (the mask's bits); a model touching more keeps its rows.
  static constexpr int MAXCOL = 32;
  // The bits of mask m below column nc, walked in column order by the adds.
  static std::uint32_t mascaraate(std::uint32_t m, std::size_t nc)
  {
    return nc < (std::size_t)MAXCOL ? m & ((std::uint32_t{1} << nc) - 1u) : m;
  }

  // The plan's arrays: built on the heap while the plan is compiled, then laid in one block
  // (LINEARZ::compila), in the order an evaluation reads them.
  template <class T> using Lista = std::pmr::vector<T>;
  // That block. An array asking for more once laid in it (nothing does after compilation) takes
  // its storage from the heap.
  class Bloco : public std::pmr::memory_resource
  {
  public:
    Bloco() = default;
    Bloco(const Bloco &) = delete;
    Bloco &operator=(const Bloco &) = delete;
    ~Bloco() override { ::operator delete(base_); }
    // n bytes, once, before the arrays are laid.
    void reserva(std::size_t n);
    const char *inicio() const { return base_; }

  private:
    void *do_allocate(std::size_t n, std::size_t alinha) override;
    void do_deallocate(void *p, std::size_t n, std::size_t alinha) override;
    bool do_is_equal(const std::pmr::memory_resource &o) const noexcept override { return this == &o; }
    char *base_ = nullptr;
    std::size_t usado_ = 0, tamanho_ = 0;
  };

  PLANO() = default;
  PLANO(const PLANO &) = delete;
  PLANO &operator=(const PLANO &) = delete;

  struct No {
    // DINAMICO: a washout's or lead-lag's output beside its state (BLCDIN::saidalinear), its
    // inputs' nodes the block's input and the state. EXPR: a BLOCO that is an expression block
    // (its partial derivatives from its compiled form in current mode), the kind kept at
    // compilation so that an evaluation compares no class names.
    enum Tipo : unsigned char { INCOGNITA, TENSAO, BLOCO, EXTERNO, DINAMICO, EXPR };
    Tipo tipo = INCOGNITA;
    bool primeira = true;     // TENSAO: the block's first output of the pair
    // BLOCO: partial derivatives that rest on the block's constants alone (a gain, a sum) or on
    // inputs without a row (a selection by parameters), kept through a run that holds the
    // parameters (LINEARZ::seguraparametros), in which those do not move. Beside the other flags
    // and the column (below MAXCOL): a node takes 40 bytes.
    bool fixo = false;
    signed char col = -1;     // INCOGNITA: its column; TENSAO: the pair's first column
    int barra = 0;            // TENSAO: its bus's position in the analysis
    VAROUT *var = nullptr;    // the output whose derivatives the node holds
    BLC *blc = nullptr;       // TENSAO: the voltage block; BLOCO, DINAMICO; EXTERNO: the external input
    VAROUT *fonte = nullptr;  // EXTERNO: the source read when the plan was built (null: none)
    unsigned ent = 0, nent = 0; // BLOCO, EXTERNO, DINAMICO: positions of the inputs' nodes in entradas
  };
  // A block output reached by a simulation row whose cone the nodes cannot take (a limiter in it):
  // evaluated as the blocks' rows walk it, writing each block's output as its row does and in the
  // same order, an expression block's derivative by input i right after input i's cone.
  struct Cone {
    // SAIDAGRP: a group's output passing its port's source on; SOMA, EXPR, LIMITE, FUNCAO: a
    // summer, an expression block, a limiter, a fixed function (a gain); the others as No's.
    enum Tipo : unsigned char { INCOGNITA, TENSAO, EXTERNO, SAIDAGRP, SOMA, EXPR, LIMITE, DINAMICO, FUNCAO };
    Tipo tipo = INCOGNITA;
    bool primeira = true;     // TENSAO: the block's first output of the pair
    signed char col = -1;     // INCOGNITA: its column; TENSAO: the pair's first column
    int barra = 0;            // TENSAO: its bus's position in the analysis
    VAROUT *var = nullptr;    // the output written (or whose row it is)
    BLC *blc = nullptr;
    VAROUT *fonte = nullptr;  // EXTERNO: the source when built; SAIDAGRP: the port's source
    unsigned ent = 0, nent = 0; // by input, the node in conesent (-1: nothing to walk)
  };
  // A model unknown's row: cu times its owner's first input's row plus diag on itself.
  struct Var {
    int k = 0;            // the model's variable number
    unsigned global = 0;  // row
    int col = -1;         // the unknown's own column
    int no = -1;          // node of the owner's first input (-1: none or a constant)
    BLC *dono = nullptr;
    VAROUT *var = nullptr;
    // A row resting on the block's constants alone (a lag's, a washout's, an integrator's without
    // limits): kept through a held run as its first evaluation took it, the block not reached.
    bool constante = false;
    bool propria = false; // the block gives the row through its own (a time-stepped integrator)
    bool cone = false;    // no is a node of cones
    // The owner's kind, for whether a row taken may be kept (linhaconstante): its class is
    // compared once, at compilation.
    enum Dono : unsigned char { OUTRO, INTEGRADOR, CONSTANTE };
    Dono tipodono = OUTRO;
    double cu = 0.0, diag = 0.0;
    unsigned long fixas = 0;
  };
  // The two rows of a terminal's injection (one-component buses): power in power mode, current in
  // current mode.
  struct Injecao {
    // What the bus pass reads first (PLANO's head).
    bool ok = false;
    // Sources of the injection (re, im), own admittance (G, B) and series admittance (G, B); a
    // missing group (a shunt has no series admittance) is marked by tem (in the bytes after ok).
    bool tem[3] = {false, false, false};
    unsigned gre = 0, gim = 0;      // rows: real (active power) and imaginary part
    unsigned linha = 0;             // position of its first row among the plan's rows
    // Its two rows as the plan's last evaluation took them (in vinj from fila: the real part's
    // nc values, then the imaginary part's) and their masks: the bus pass adds them without
    // reaching the nodes' derivatives or the sources again.
    unsigned fila = 0;
    std::uint32_t mre = 0, mim = 0;
    int tipo = 2;                   // of the injection inputs: 1 current, 2 power
    VAROUT *fonte[6] = {};
    int no[6] = {-1, -1, -1, -1, -1, -1};
    BLCINP *vt = nullptr, *vo = nullptr; // terminal voltage blocks (rectangular form)
    int ct = -1, co = -1;                // their pairs' first columns
    int bt = 0, bo = 0;                  // their buses' positions in the analysis
    // The buses compiled with (terminal, other end), compared when the plan is kept, never followed.
    const void *barrat = nullptr, *barrao = nullptr;
  };

  // Per evaluation, first (what the bus pass reads of a plan lies in its first lines). The nodes'
  // derivatives (nos.size() x colunas.size()) and masks live in the evaluating thread's scratch,
  // shared by every plan, while the model's rows are added: only the injections' rows (vinj)
  // outlast the evaluation, for the bus pass.
  unsigned long passe = 0;        // assembly evaluated for
  unsigned long serie = 0;        // that evaluation, unique in the process (its thread's scratch)
  bool falhou = false;            // an evaluation found the plan stale: rows go through the blocks
  // Power mode: the voltage nodes' outputs are read by nothing an evaluation with the fixed nodes'
  // partial derivatives kept reaches (fixed nodes, constant rows, external inputs), so such an
  // evaluation leaves them unwritten (LINEARZ::escrevetensoes writes them at the run's end).
  bool semleitor = false;
  unsigned nparc = 0;             // the partial derivatives' scratch: the most inputs of a block + 1
  // The assembly in which a row given through its block moved its own unknown (a time-stepped
  // integrator's step): the plan's rows go through the blocks for the rest of it.
  unsigned long desvio = 0;
  unsigned long long geracao = 0; // element storage the addresses were taken from
  // Holds the arrays below once compiled (declared before them: it outlives them). An evaluation
  // reads its first lidos bytes (nos to vinj) and the fetch list (busca) right after them.
  Bloco bloco;
  unsigned lidos = 0;
  signed char modo = 0;       // the mode compiled in (LINEARZ::modelo_), for keeping
  signed char tempozero = -1; // for keeping: see seriemodelo
  Lista<double> vinj;       // the injections' rows (Injecao::fila)
  Lista<double *> el;       // nlinhas x colunas.size() element addresses
  Lista<unsigned> colunas;  // global index per column
  Injecao inj;                    // terminal 1's
  // Terminal 2's, made for the plan of a model whose second terminal has one (a series device's):
  // a one-terminal model's plan does without it.
  std::unique_ptr<Injecao> inj2;

  Lista<No> nos;
  Lista<int> entradas;        // node per block input, -1 for none (a constant)
  Lista<Var> vars;            // compiled rows of the model's unknowns
  Lista<int> var;             // per variable number (1-based): position in vars, -1 generic
  Lista<Cone> cones;          // simulation rows only
  Lista<int> conesent;
  unsigned long ident = 0;        // unique in the process (the cones' scratch)
  // What an evaluation reads of the model, asked for ahead (LINEARZ::adiantaplano): the blocks,
  // their inputs and the values those read, the nodes' outputs and the injections' sources. What
  // only the fixed nodes' partial derivatives read comes last, from nbuscafixa on: an evaluation
  // that takes those from cfixo asks for the first nbuscafixa alone.
  Lista<const void *> busca;
  unsigned nbuscafixa = 0;
  unsigned nlinhas = 0;
  // By position in entradas: the fixed nodes' partial derivatives, taken under the generation
  // fixas of the analysis's held parameters (0: none taken).
  Lista<double> cfixo;
  unsigned long fixas = 0;

  // What keeping the plan across a renumbering checks (LINEARZ::mantemplano): the serial of the
  // model compiled (0: the plan rests on something no check reaches, another model's output or a
  // numbering's answer that failed, and is compiled again), a digest of the addresses, kinds and
  // connections of the model's objects the compilation reads, the mode and, when a time-stepped
  // integrator's row asked, whether the simulation time was 0 (-1: none asked). Its injections'
  // buses (per terminal: its own and the other end's) are compared, never followed.
  std::uint64_t seriemodelo = 0;
  std::uint64_t resumo = 0;

  // Terminal t's injection (1, 2); null when the plan has none there.
  Injecao *injecao(int t) { return t == 1 ? &inj : t == 2 ? inj2.get() : nullptr; }
  const Injecao *injecao(int t) const { return t == 1 ? &inj : t == 2 ? inj2.get() : nullptr; }
};

// Whether the compiled rows add a row into another over its mask's columns alone where that gives
// every column's bits, and scale a model row's input row over the columns read (on by default;
// off, every column is added and scaled, for the tests that compare both).
void somasnasmascaras(bool sim);

#endif
