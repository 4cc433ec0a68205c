// Expression evaluator of the control models.
//
// Every numeric setting of a model may be an expression text: sums and products of numbers,
// symbols and calls of a fixed table of functions. The grammar is
//
//   expressao := termo { ('+' | '-') termo }
//   termo     := unario { ('*' | '/') unario }
//   unario    := ('+' | '-') unario | fator
//   fator     := numero | nome '(' [expressao { ',' expressao }] ')' | simbolo | '(' [expressao] ')'
//
// so '*' and '/' bind tighter than '+' and '-', both group from the left and a sign applies to
// the factor that follows it ("2*-3" is -6). Numbers read whole, exponent included ("1e-5").
// Blanks are dropped from the text before anything else; other white space separates tokens.
// Malformed text (trailing characters, unknown functions, wrong argument counts, unbalanced
// parentheses, a missing operand, nesting beyond LIMANINHA) and division by zero are errors
// raised through erroexpr. The empty text, and an empty pair of parentheses, are 0.
//
// A text is compiled once into postfix code over a table of its distinct symbols (EXPRESSAO);
// evaluating resolves each symbol once, through the evaluator's layer, then runs the code. The
// layers resolve symbols as follows:
//   SOLVER     numbers only; the constants "{pi}", "{MVAbase}", "{Hzbase}"; other symbols are 0.
//   GRPSOLVER  in one model: parameters, "%variable", device quantities "[Vre]" ... of the device
//              the outermost model drives, and "[port]"; an unknown symbol is an error.
//   BLCSOLVER  the inputs of one expression block first, then as GRPSOLVER; it also gives the
//              partial derivative with respect to one input by a five-point central difference.
// Short-lived evaluators compile their text on each use; the expression block keeps its compiled
// form, what its symbols resolved to and its last results (ENTRADASSIMB), and hands them to each
// evaluator it makes. Operands pushed just before a binary operator are folded into it when the
// text is compiled.
#ifndef SEE_MODELS_SOLVER_H
#define SEE_MODELS_SOLVER_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class BLC;
class GRP;
class VARINP;

// Deepest nesting of parentheses, calls and signs an expression may have.
constexpr int LIMANINHA = 200;

// A compiled expression.
class EXPRESSAO
{
public:
  // Kinds of symbol.
  enum { S_NOME, S_VAR, S_COLCH, S_PI, S_MVA, S_HZ };

  struct SIMBOLO {
    std::string nome; // the token as written
    int tipo;
    // Bracketed tokens: the quantity read from a one-terminal (SHUNT) or two-terminal (SERIE)
    // device (-1 none), the terminal of the latter, and the port name (trimmed contents).
    int qsht = -1, qser = -1, term = 0;
    std::string porta;
  };

  // Compiles the blank-free text. False on a syntax error: codigo is the error code of
  // erroexpr and trecho the offending part of the text.
  bool compila(const std::string &texto, int *codigo, std::string *trecho);
  bool compilada() const { return ok_; }
  const std::string &texto() const { return texto_; }
  const std::vector<SIMBOLO> &simbolos() const { return simb_; }
  int nsimbolos() const { return (int)simb_.size(); }

  // Value with the symbols' values given in table order. A division by zero returns NaN and
  // sets *divzero to the divisor's text.
  double executa(const double *valores, std::string *divzero) const;
  // The same; on a division by zero *divisor is the index of the divisor's text (divisor()).
  double executa(const double *valores, int *divisor) const;
  const std::string &divisor(int i) const { return divisores_[(size_t)i]; }
  // The values at four points (lanes) that differ from valores only in the symbols k with
  // varia[k] set, which take valores[k] + passos[j] in lane j: executa's operations on each
  // point, those reading no varied symbol done once. False when a divisor is zero in some lane
  // (f is then undefined; executa on each point tells which divisor).
  bool executa4(const double *valores, const unsigned char *varia, const double *passos,
                double *f) const;

  // The code in three-address form, for a caller that holds the symbols' values in slots of its
  // own: each step computes one temporary (numbered by the depth of executa's stack it lands at)
  // from symbols, numbers and earlier temporaries, with executa's operations in executa's order
  // (the same bits). resultado is the operand left as the value; ntemps the temporaries used.
  struct OPERANDO {
    enum : std::uint8_t { SIMBOLO, NUMERO, TEMPORARIO } tipo = NUMERO;
    int i = 0;      // symbol or temporary
    double n = 0.0; // number
  };
  struct PASSO {
    enum TIPO : std::uint8_t { NEG, ADD, SUB, MUL, DIV, FN } op = NEG;
    int funcao = -1; // FN: the function, of nargs arguments
    int nargs = 1;
    int destino = 0; // temporary
    OPERANDO arg[3];
  };
  void tresenderecos(std::vector<PASSO> &passos, OPERANDO &resultado, int &ntemps) const;
  // Function f of the table applied to its arguments, as executa applies it.
  static double funcao(int f, const double *args);

private:
  struct INSTR {
    std::uint8_t op;
    std::int32_t arg;
    std::int32_t arg2 = 0; // second operand of a pair; else divisor of a folded division
    std::int32_t arg3 = 0; // divisor of a pair's division
  };
  friend class Compilador;
  bool compilanovo(const std::string &texto, int *codigo, std::string *trecho);
  // Folds the numbers or symbols pushed just before a binary operator into the operator.
  void funde();

  std::string texto_;
  bool ok_ = false;
  std::vector<INSTR> cod_;
  std::vector<double> nums_;
  std::vector<SIMBOLO> simb_;
  std::vector<std::string> divisores_; // text of each divisor, for the error
  int maxpilha_ = 0;
};

class SOLVER
{
public:
  // The process constant of a symbol of kind tipo (pi, the MVA and frequency bases); 0 for others.
  static double constanteprocesso(int tipo);
  // Characters first to last of the text (1-based, inclusive; last -1 or beyond the text: to
  // the end), blanks removed. A null text is the empty text.
  SOLVER(const char *texto, int first = 1, int last = -1);
  // Over an expression already compiled, which must outlive the evaluator.
  explicit SOLVER(const EXPRESSAO &prog);
  virtual ~SOLVER();
  SOLVER(const SOLVER &) = delete;
  SOLVER &operator=(const SOLVER &) = delete;

  // Value of the whole text.
  virtual double valor();

  // The text without blanks, as owners store it.
  const char *texto() const;
  int length() const;

protected:
  // Value of one symbol; the base knows the constants only.
  virtual double simbolo(const EXPRESSAO::SIMBOLO &s, int k);
  // The model named by the errors of this evaluator.
  virtual GRP *contexto() const { return nullptr; }

  const EXPRESSAO *programa();
  // Resolves every symbol into valores (one per symbol).
  void resolve(double *valores);
  double executa(const double *valores);

  // Raises the division by zero executa reported through *divisor.
  [[noreturn]] void errodivisao(int divisor);

private:
  std::unique_ptr<EXPRESSAO> proprio_; // only for a text of its own
  const EXPRESSAO *prog_;
};

class GRPSOLVER : public SOLVER
{
public:
  GRP *model;

  GRPSOLVER(GRP *model, const char *texto, int first = 1, int last = -1);
  GRPSOLVER(GRP *model, const EXPRESSAO &prog);

protected:
  double simbolo(const EXPRESSAO::SIMBOLO &s, int k) override;
  GRP *contexto() const override { return model; }
};

// What the symbols of one compiled expression resolved to, kept by the block between evaluations:
// finding inputs and parameters by name at every evaluation dominated the models' cost. It holds
// while no block input anywhere was attached, removed or renamed (BLC::versaoentradas), no
// parameter, block or group was added to or removed from a group and no variable was renamed
// (PARM::epocadependencias), for the same block in the same group; the owner clears it when it
// compiles another text. Symbols resolved otherwise (model variables, device quantities, ports)
// and unknown ones (an error) go through the look-up by name at every evaluation.
struct ENTRADASSIMB {
  enum { L_GERAL, L_INP, L_PARM, L_PI, L_MVA, L_HZ, L_ZERO };
  struct LIGACAO {
    int tipo = L_GERAL;
    void *alvo = nullptr; // VARINP or PARM
  };
  // What the compiled forms read at every request first (the binding's check, the kept result's
  // state), together.
  bool ligada = false;
  bool temultimo = false;
  unsigned long versao = 0, epoca = 0;
  const BLC *dono = nullptr;   // a copied block does not inherit its original's resolution
  const GRP *grupo = nullptr;
  // Counts the writes of the kept result: a writer that finds the count it left knows the kept
  // values are its own.
  unsigned long escritas = 0;
  // The symbols' values of the last evaluation that succeeded (temultimo) and its result: the
  // same values (bit for bit) give the same result without running the code again.
  double ultimo = 0.0;
  std::vector<double> ultimos;
  std::vector<LIGACAO> liga;   // per symbol, valid while ligada
  std::vector<VARINP *> ent;   // per symbol, valid where vista (look-ups by name)
  std::vector<char> vista;
  // Likewise for the derivative by each input: the input, the values it was taken at (one row of
  // dbase per input) and the derivative.
  std::vector<VARINP *> dinp;
  std::vector<double> dbase, dval;
  void limpa()
  {
    ent.clear();
    vista.clear();
    liga.clear();
    ligada = false;
    temultimo = false;
    ++escritas;
    dinp.clear();
    dbase.clear();
    dval.clear();
  }
};

class BLCSOLVER : public GRPSOLVER
{
public:
  BLC *block;
  VARINP *perturbado = nullptr;
  double perturbacao = 0.0;

  BLCSOLVER(BLC *block, const char *texto, int first = 1, int last = -1);
  // memo, when given, belongs to the block and goes with this compiled expression.
  BLCSOLVER(BLC *block, const EXPRESSAO &prog, ENTRADASSIMB *memo = nullptr);

  // Partial derivative with respect to one input of the block: five-point central difference
  // with the absolute step 0.00074. 0 when the text does not name the input.
  double derivada(VARINP *inp);
  // d[i] = derivada(inps[i]) for each of ni inputs, the symbols' values read once.
  void derivadas(VARINP *const *inps, int ni, double *d);
  double valor() override;

protected:
  double simbolo(const EXPRESSAO::SIMBOLO &s, int k) override;

private:
  VARINP *entrada(const EXPRESSAO::SIMBOLO &s, int k);
  // The kept resolution, made again when stale; null without one.
  const ENTRADASSIMB::LIGACAO *ligacoes(const EXPRESSAO *p);
  const ENTRADASSIMB::LIGACAO *religa(const EXPRESSAO *p);
  // resolve through the kept resolution; valorligado gives a bound symbol other than an input.
  double valorligado(const EXPRESSAO *p, const ENTRADASSIMB::LIGACAO &l, int k);
  void resolveligado(const EXPRESSAO *p, const ENTRADASSIMB::LIGACAO *l, double *valores);

  VARINP **entradas_ = nullptr; // while set, the input each symbol resolved to (derivada)
  ENTRADASSIMB *memo_ = nullptr;
};

// The partial derivatives of an expression block by each of its inputs, as BLCSOLVER::derivadas
// gives them (the same five-point differences, the same bits), for a caller that asks for them at
// every assembly: the symbols bound once to the block's inputs, parameters and process constants,
// the text in three-address form over slots (one slot per step), each step's four points computed
// only for the inputs that reach it; the others read the step once at the unmoved values.
class alignas(64) DERIVEXPR
{
public:
  // Binds b's text x: false when x is not compiled, names something other than b's inputs,
  // parameters and the process constants (model variables, device quantities, ports, unknown
  // symbols) or needs more than MAXSLOTS slots: the block's evaluator then gives the derivatives,
  // or raises its error.
  // memo, when given, is the block's: a derivative is given only while its evaluator's kept
  // resolution is bound, and the block's value is read from and left in its kept result. The
  // evaluator's kept derivatives are neither read nor written: a derivative is the same bits
  // whichever computes it.
  bool compila(BLC *b, const EXPRESSAO *x, ENTRADASSIMB *memo = nullptr);
  // c[i] the derivative by input i + 1, 0 for an input without a source or one the text does not
  // name (BLCSOLVER::derivadas with those inputs left out). x is the block's text now: a binding
  // gone stale (other inputs, names, parameters or text) is made again. False when that fails or
  // a divisor is zero at some point (c then undefined): ask the block.
  // linhas, when given, marks by input those whose derivative the caller does not read (< 0): they
  // are left out where leaving them changes nothing else (no division their move reaches).
  bool avalia(const EXPRESSAO *x, double *c, const int *linhas = nullptr);
  // True when input i's (0-based) derivative may be left untaken: nothing it would do is seen but
  // the derivative (the form bound, the block's kept resolution too, no division its move reaches,
  // so no error either way).
  bool dispensavel(const EXPRESSAO *x, int i);
  // The derivative by input i (0-based) alone, at the values the symbols have now, as
  // BLCSOLVER::derivada gives it (the same bits): the steps the input does not reach at the
  // unmoved point and those it reaches at the four points. False when the form cannot
  // give it (binding failed, the block's kept resolution not bound now, a zero divisor): ask the
  // block.
  // lida, when not 0, is a read of the symbols (lida()) the caller knows none of them moved since:
  // while it is still the form's last, the symbols are not read again.
  bool avaliauma(const EXPRESSAO *x, int i, double *d, std::uint64_t lida = 0);
  // The block's value at the symbols' values now, as BLCSOLVER::valor gives it (its kept result
  // read and left). False as avaliauma: ask the block. lida as avaliauma takes it.
  bool valor(const EXPRESSAO *x, double *f, std::uint64_t lida = 0);
  // The form's last read of the symbols (numbered from 1 for the form; 0: none since it was bound).
  std::uint64_t lida() const { return semleitura_ ? 0 : lida_; }
  // Whether the callers' reads (lida) are taken, process-wide (on by default; off, every request
  // reads the symbols, for comparing both).
  static void aceitalidas(bool sim);

private:
  enum : std::uint8_t { F_INP, F_PARM, F_PROCESSO, F_ZERO };
  struct FONTE {
    std::uint8_t tipo = F_ZERO;
    int entrada = -1;     // F_INP: the input's index (0-based)
    void *alvo = nullptr; // VARINP or PARM
    int processo = 0;     // F_PROCESSO: the symbol's kind (EXPRESSAO::S_PI, S_MVA, S_HZ)
  };
  // Slots at most (lane indices, 4 per slot, in 16 bits).
  static constexpr std::size_t MAXSLOTS = 16383;
  struct OP {
    std::uint8_t tipo; // EXPRESSAO::PASSO::TIPO, or FIM
    std::uint8_t f = 0;
    std::uint16_t r, a, b = 0, c = 0;
  };
  // The step that ends a run of steps (after ops_'s last and after each input's in passos_): the
  // runs jump from step to step by kind, without a count.
  static constexpr std::uint8_t FIM = EXPRESSAO::PASSO::FN + 1;
  // By input, positions in ind_ (simb ... largo ... fixo / fixoc ... fim ... fimnovo): the symbols
  // bound to it and the unmoved slots its reached steps (and the result) read, as lane indices;
  // the steps it does not reach, as positions in ops_ (from fixoc, those that read some input);
  // the unmoved slots its pass spreads that the previous input's does not (from novo = fim). Its
  // reached steps are copied in passos_ (from passo, ended by a FIM), in ops_'s order.
  struct FAIXA {
    std::uint32_t simb = 0, largo = 0, fixo = 0, fixoc = 0, fim = 0, novo = 0, fimnovo = 0;
    std::uint32_t passo = 0;
  };
  // The symbols' reads, by source kind (symbols bound to nothing stay 0 in base_).
  struct LEITURA {
    int k;
    int processo; // a process constant's: EXPRESSAO::S_PI, S_MVA or S_HZ
    // An input's source (its VAROUT, null: none) as the connections were when last taken
    // (tomafontes); a parameter's PARM.
    void *alvo;
  };
  // What was taken at the symbols' bits since they last moved (geracao_ moves with them): by
  // input its derivative (feita, d), and whether the text names the input and it has a source
  // (taken with the sources); the block's value.
  struct TOMADA {
    unsigned long feita = 0;
    double d = 0.0;
    bool comfonte = false;
  };
  // One of the arrays the requests read, in the form's block (null while unbound).
  template <class T> struct Vista {
    T *p = nullptr;
    T *data() const { return p; }
    T &operator[](std::size_t i) const { return p[i]; }
  };
  struct LIBERA {
    void operator()(unsigned char *p) const;
  };
  // The arrays as compila builds them, then laid in one block (dispoe).
  struct ARRANJOS;
  void dispoe(ARRANJOS &a);

  bool atualiza(const EXPRESSAO *x);
  void confere();
  bool ligacaovale() const;
  void tomafontes();
  bool memovalido() const;
  void lesimbolos();
  bool passotodos();
  bool feito(std::size_t j) const { return j < 64 && (feitos_ >> j & 1u); }
  void marca(std::size_t j)
  {
    if (j < 64)
      feitos_ |= std::uint64_t{1} << j;
  }
  void toma(int i, double d)
  {
    tomadas_[(size_t)i].feita = geracao_;
    tomadas_[(size_t)i].d = d;
  }

  // What every request reads fills the record's first three lines (the class 64-byte aligned): the
  // binding's check, the kept resolution, the flags; the takings' state; the arrays' views, counts.
  const EXPRESSAO *x_ = nullptr;
  BLC *bloco_ = nullptr;
  const GRP *grupo_ = nullptr;
  ENTRADASSIMB *memo_ = nullptr;
  // BLC::versaoentradas + BLC::versaoligacoes when the binding and the inputs' sources were last
  // checked: both counts only grow, so the sum stands only while both do.
  unsigned long marca_ = 0, epoca_ = 0;
  // By step (bit j: ops_[j], the first 64), those an input's request took at the unmoved point
  // since the symbols last moved: the next request, or the value, need not take them again.
  std::uint64_t feitos_ = 0;
  bool ok_ = false;
  bool completa_ = false;   // every step of base_ taken at its symbols' values
  bool constantes_ = false; // likewise the first nconst_ steps, which read no input
  bool semleitura_ = true;  // no read since the binding
  int nent_ = 0;
  unsigned long geracao_ = 0, valorfeito_ = 0;
  std::uint64_t lida_ = 0; // counts the symbols' reads, and the bindings
  // The count of the parameters' writes (EDICOES) when the parameters were last read; 0: read
  // them at every read (a reference among them).
  unsigned long edicoes_ = 0;
  double valor_ = 0.0;
  // The arrays, in the form's block in this order (each from a multiple of 8 bytes).
  // The inputs' reads, then the parameters' (from nlent_), then the process constants' (from
  // nlent_ + nlparm_).
  Vista<LEITURA> leituras_;
  std::uint32_t nleituras_ = 0;
  bool algumafonte_ = false; // some input of the block has a source (taken with the sources)
  Vista<double> base_; // by slot (nslots_): the values at the unmoved point (numbers set once)
  int nsimb_ = 0, nslots_ = 0;
  Vista<OP> ops_; // the steps (slots nsimb_ + numbers + step) as lane indices, then FIM
  Vista<TOMADA> tomadas_;
  Vista<FAIXA> faixas_;
  Vista<std::uint16_t> ind_;
  Vista<OP> passos_;
  int nlent_ = 0, nlparm_ = 0;
  int nops_ = 0; // the steps in ops_ (FIM left out)
  int resultado_ = 0, nconst_ = 0;
  std::uint32_t semdivisao_ = 0; // by input (bit i): no division among the steps its move reaches
  // Bound only: the symbols' sources (the binding's check), the block the arrays are in.
  std::vector<FONTE> fontes_; // by symbol
  std::unique_ptr<unsigned char[], LIBERA> dados_;
  unsigned long entradas_ = 0; // BLC::versaoentradas when the binding was last checked
  unsigned long escrita_ = 0;  // memo_->escritas after the kept result was last written here
};

// True when the text mentions the name as a whole symbol: an occurrence preceded by the start of
// the text or one of "+-*/(," and followed by the end or one of ")*+,-/" (blanks skipped).
bool ocorre(const char *texto, const char *nome);

// Raises the evaluator's errors (EXCEPTION): the message of the code, the symbol or piece of text
// concerned, the expression, then the model's description. Codes: 1 unknown symbol, 2 syntax
// error, 3 division by zero, 4 nesting too deep.
[[noreturn]] void erroexpr(int codigo, GRP *model, const char *simbolo, const char *texto);

// The derivative rows' assembly under way on this thread: rows asked for under one number are
// taken at values that stay put through it, so a block may give again the row it gave under that
// number (0: none). MONTAGEMDP() takes a new number for its scope, MONTAGEMDP(n) shares another
// thread's.
class MONTAGEMDP
{
public:
  MONTAGEMDP();
  explicit MONTAGEMDP(unsigned long n);
  ~MONTAGEMDP();
  MONTAGEMDP(const MONTAGEMDP &) = delete;
  MONTAGEMDP &operator=(const MONTAGEMDP &) = delete;
  unsigned long numero() const { return n_; }
  static unsigned long atual();

private:
  unsigned long n_, antes_;
};

#endif
