// A model's block diagram compiled into a flat program.
//
// Every value the blocks read has a slot in one contiguous array: the sources (parameters, model
// variables, outputs of input blocks and of blocks evaluated as their own calc does, the process
// constants an expression names) and the outputs the program computes. The blocks of the kinds the
// compiler knows become operations over slots, each after the operations its inputs need, so that
// one pass computes every such output from the sources. An operation repeats its block's calc
// arithmetic in the same order, so the values are the same bits; group ports are followed to the
// output behind them. The operations name slots only, never blocks: devices whose models have the
// same definition and structure can share one program, each with its own array, which `carrega`
// fills from the device's model (the block constants, such as a gain, are sources too).
//
// A model holding a block of a kind the compiler does not know, an expression naming a device
// quantity, or a loop of computed outputs gives no program (`valido` false, `desconhecido` says
// why): the model keeps the blocks' own evaluation. Values only for now: residuals and derivative
// rows still come from the blocks.
#ifndef SEE_MODELS_PROGRAMA_H
#define SEE_MODELS_PROGRAMA_H

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

class BLC;
class EXPRESSAO;
class GRP;
class MODEL;
class VAROUT;

class PROGRAMA
{
public:
  explicit PROGRAMA(MODEL *m);

  bool valido() const { return valido_; }
  // Why the model has no program (the first block kind or symbol the compiler does not know).
  const std::string &desconhecido() const { return desconhecido_; }
  int nvalores() const { return (int)fontes_.size(); }
  int noperacoes() const { return (int)ops_.size(); }
  // The slot of an output of the model compiled from; -1 when it has none.
  int posicao(const VAROUT *o) const;
  // The outputs the program computes, in the order it computes them.
  const std::vector<VAROUT *> &calculadas() const { return calculadas_; }

  // The sources' present values of the model compiled from into v (nvalores() long).
  void carrega(double *v) const;
  // Every computed output from the sources in v. -1, or the index in calculadas() of the output
  // whose block raised a domain error (a division by zero): its block's own calc raises it.
  int executa(double *v) const;

private:
  enum TIPO : std::uint8_t {
    O_SOMA,
    O_PRODUTO,
    O_GANHO,
    O_DIVISAO,
    O_MENOS,
    O_EXPRESSAO,
    O_CONSTANTE,
    O_LIMITE,
    O_BANDA,
    O_SELECAO
  };
  // What a source slot reads when loaded: an output's value, a gain, a process constant, zero, a
  // parameter, a constant of a nonlinear block, a limiter's switch, a selector's comparison.
  enum FONTE : std::uint8_t {
    F_VALOR,
    F_GANHO,
    F_PI,
    F_MVA,
    F_HZ,
    F_ZERO,
    F_PARM,
    F_PARNLIN,
    F_LIMON,
    F_BANDAON,
    F_COMPARA
  };
  struct OP {
    TIPO tipo;
    int saida;
    int ini, n; // inputs: args_[ini .. ini + n)
    const EXPRESSAO *expr = nullptr;
  };
  struct SLOT {
    FONTE tipo;
    void *alvo; // VAROUT (F_VALOR, F_PARM), block (F_GANHO, F_LIMON, F_BANDAON, F_COMPARA) or PARNLIN
  };

  int slot(VAROUT *o);
  int constante(FONTE f, void *alvo);
  // Slot of what an input reads (its source, ports followed); -1 for an unconnected input.
  int entrada(BLC *b, int i);
  bool compila(VAROUT *o);
  bool operacao(BLC *b, VAROUT *o);
  void recusa(const std::string &motivo);

  bool valido_ = true;
  std::string desconhecido_;
  std::vector<SLOT> fontes_; // by slot
  std::unordered_map<const void *, int> slots_;
  std::unordered_map<const VAROUT *, int> estado_; // 1 compiling, 2 compiled or a source
  std::vector<OP> ops_;
  std::vector<int> args_;   // input slots (-1 unconnected); expression symbols' slots
  std::vector<int> sinais_; // signs of sums, with args_
  std::vector<VAROUT *> calculadas_;
};

#endif
