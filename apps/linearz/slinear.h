// Simultaneous Newton solution of the network and model equations numbered by LINEARZ.
//
// residuo evaluates every equation at the present unknowns into the right-hand side b of one real
// sparse linear system (model residuals, then the injection sums of the buses: imaginary part on
// the first row of a component's pair, real part on the second), atualiza moves the Jacobian into
// the system, factorises it in the solution order of the buses and corrects x := x - dx. The
// Jacobian moves between the LINEARZ member and the system without copying, so the structure with
// its fill-in is built once and refilled afterwards.
//
// fatorpasso gives Iwamoto's optimal multiplier: with a = b and c the quadratic part of the
// network mismatch evaluated at the increments, the mismatch along x - mu dx is a - mu a + mu^2 c;
// the multiplier is the positive root, nearest to the full step 1, of the derivative of its sum of
// squares.
#ifndef APPS_LINEARZ_SLINEAR_H
#define APPS_LINEARZ_SLINEAR_H

#include "apps/linearz/linearz.h"
#include "utils/numeric/sislin.h"

#include <exception>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

class BARRA;
class DEVICE;
class SERIE;
class SHUNT;
class MODEL;
class VARMDL;

class SLINEAR : public LINEARZ
{
public:
  SLINEAR(SEE *see, int ordem, int modo);
  SLINEAR(ILHA *ilha, int ordem);
  ~SLINEAR() override;

  // Evaluates every equation; iteration 0 marks the first evaluation of a solution (integration
  // histories advance). The largest absolute mismatch.
  virtual double residuo(int iteracao);
  // Every unknown := unknown - fator * increment.
  virtual void corrige(double fator);
  // One Newton update; with reuse and a factorised system the old factors are used again.
  virtual void atualiza(int reusa);
  virtual double fatorpasso();
  virtual double residuoquad();
  virtual double ultimofator() { return ultimofator_; }
  virtual double fatorinicial() { return fatorinicial_; }
  // Renumbers (method and step given to the models) and resizes the system.
  bool inicializa(int metodo, double passo);
  void salvaincognitas();
  void restauraincognitas();

  // The positive root of g3 mu^3 + g2 mu^2 + g1 mu + g0 nearest to 1 (a later root wins a tie);
  // 1.0 when g3 is 0 or no root is positive.
  static double multiplicador(double g0, double g1, double g2, double g3);
  // The multiplier for the mismatch a at the present unknowns and its quadratic part c (positions
  // 1..n of both): the cubic's coefficients from their sums; 1.0 when those are not finite.
  static double multiplicador(const std::vector<double> &a, const std::vector<double> &c, unsigned n);
  // Buses plus model unknowns from which the correction splits over both threads: below, half
  // the pass costs less than handing it over.
  static constexpr size_t CORRIGEEMDUAS = 2048;

  void setcortes(double f, bool fixos = false) override;

  rSisLin &sistema() { return sis_; }
  // The model equations' residuals read their inputs under one stamp per pass (the default) or,
  // switched off for comparisons, each under its variable's own stamp (0: recomputed throughout).
  void setcarimbopasse(bool sim) { carimbopasse_ = sim; }
  int iteracao() const { return iteracao_; }
  // How many buses the last mismatch summed on both threads ahead of its bus pass.
  int barrasadiantadas() const { return barrasadiantadas_; }
  // Of those, how many hold a series device's model (their updates run ahead too).
  int barrasserieadiantadas() const { return barrasserie_; }
  // How many models whose pass renews the stamp the last history pass (a step's first mismatch)
  // took up on both threads, their values written back there.
  int renovadasadiantadas() const { return renovadas_; }
  // How many models that read other models the last mismatch took from their runs ahead.
  int leitoresadiantados() const { return leitorestomados_; }
  double residuomax() const { return resmax_; }

  // Where the last largest mismatch lies, read by the load-flow window after each iteration.
  int tiporesiduo = 0; // 1 network equation, 2 model equation
  double resmodelo = 0.0;
  double resrede = 0.0;
  BARRA *barrares = nullptr;
  DEVICE *deviceres = nullptr;
  MODEL *modelores = nullptr;
  VARMDL *varres = nullptr;
  // Where the last mismatch met a value that is not finite: the first such equation's bus, or its
  // model, variable and device; empty when every mismatch was finite.
  NAOFINITO naofinito() const;

protected:
  // From the model's record of the mismatch.
  bool isolado(int km) override;
  // Adds the injections of the bus's series devices (and, when asked, its one-terminal devices and
  // coupling models) into S[1..n], updating their models with the stamp.
  void somabarra(BARRA *b, int n, complex *S, int stamp, bool shunts, bool mutuas, bool cronometra);
  // The same for bus i of the direct entries' flat lists (diretabarra), into its one component S[1].
  void somaplana(int i, complex *S, int stamp, bool shunts, bool mutuas, bool cronometra);
  // One shunt device's injection into S[1..n], its model m (null: none or summed directly) updated
  // first through slot q of the direct entries' shunt positions (-1: none). V, when given: the
  // voltage of its bus, a one-component bus of the direct entries.
  void somashunt(SHUNT *s, MODEL *m, int q, int n, complex *S, int stamp, bool cronometra,
                 const complex *V = nullptr);
  // One series device's injection at its terminal on bus b (representation mb) into S[1..n].
  // q: the device's position in the direct entries' flat lists (primserie), -1 when it has none.
  void somaserie(BARRA *b, SERIE *s, int mb, int n, complex *S, int stamp, bool mutuas, bool cronometra, int q = -1);
  // A shunt device's model updated with the stamp, through the output block's update its flat
  // program left pending in this mismatch when there is one (already run when the device's shunt
  // position q of the direct entries says so).
  // With registro (q's record of the injection stands and the bus voltage is at hand), an update
  // done by the program's injection goes to the record instead of the state: true then.
  // km: a series model's listed index, whose update's result a run ahead left in resultadokm_.
  bool atualizamodelo(MODEL *m, int stamp, GuardaProgramas *g = nullptr, int q = -1, bool registro = false,
                      int km = 0);
  static bool injecaoregistro(InjecaoPrograma &r, const PROGRAMA &p, const double *v);
  // Moves the system's matrix back, assembles, moves it in; zero diagonals replaced by subst when
  // it is non-zero; factorises. vistas: the assembly is LINEARZ's own, which no derived analysis
  // edits afterwards, so the diagonals it saw non-zero (diagvista_) are not looked up again.
  void montafatora(double subst, bool vistas = false);
  // The correction (corrige), and with confere the first bus in order that confere accepts once
  // its voltage moved (0: none). With a second thread confere may run on it.
  int corrigeconferindo(double fator, const Chamada<bool(const BARRA *)> *confere);

  double ultimofator_ = 1.0;
  double fatorinicial_ = 1.0;
  bool carimbopasse_ = true;
  double resmax_ = 0.0;
  double resinicial_ = 0.0;
  int iteracao_ = 0;
  int carimbo_ = 0;
  rSisLin sis_;

private:
  // The bus voltages the voltage inputs of listed model km's program (pass 0 history, 1
  // residuals) may take from the copy of carregatensoes; null when it asks for none of them.
  const PROGRAMA::TENSOES *tensoesprograma(int km, int passe, const PROGRAMADO &pr, unsigned long geracao,
                                           PROGRAMA::TENSOES &t);
  // Sizes the per-model records of pass passe and takes the buses' list again when stale: done
  // before models run on both threads, whose tensoesprograma then only reads what they share.
  void preparatensoes(int passe);
  // Taken for program pr under the programs' generation geracao and the direct entries of
  // tensdiretos_[passe] (every record of a pass is dropped when those move).
  struct TensoesModelo {
    const PROGRAMADO *pr = nullptr;
    unsigned long geracao = 0;
    // By target of the program: its voltage block's bus position, 0 none; null when no target
    // has one (nothing kept).
    std::unique_ptr<int[]> posicao;
  };
  std::vector<TensoesModelo> tensmdl_[2];
  unsigned long tensdiretos_[2] = {0, 0};
  // Fetch-ahead hints for the mismatch's model loop at listed model km: the pass's programs the
  // walk found (passemdl_), then their values, in steps of ADIANTEPROGRAMA models, each reading
  // only what the one before fetched.
  void adiantaprogramas(int km) const;
  // One step of that for program r: its record and its array's header (the far step), or every
  // line of its values (valores, the near one).
  static void buscaprograma(const PROGRAMADO *r, bool valores);
  static constexpr int ADIANTEPROGRAMA = 3; // models ahead per step
  // What the programs load their parameter slots under (PROGRAMA::carrega): within a held run
  // (geracaofixas()), the count of the parameters' writes (EDICOES) taken when its generation was
  // first seen, so that a run after which nothing was written keeps the loads of the one before
  // and a run sees what was written in it only from the next, as when each run loaded them anew;
  // 0 outside one.
  unsigned long fixasprogramas();
  unsigned long fixasvistas_ = 0, edicoesfixas_ = 0;
  // Per listed model, what the walk that finds every model's program and the model loop read of
  // it: its programs' record as its slot of programas gave it, the program of each residual pass
  // once found there, its unknowns' count and first position. Neither walk then reaches the
  // model's object nor its programs' record. The programs are taken again when the slot moves,
  // the counts when the numbering, the models' list or their contents may have moved.
  struct RegModelo {
    GuardaProgramas g;                      // the model's slot of programas
    PROGRAMADO *pr[2] = {nullptr, nullptr}; // HISTORIA, RESIDUOS, found under g
    int nvars = 0;                          // read from g.m
    int indbase = 0;
    bool achado[2] = {false, false};
    // Of pr[i], read when found: whether another model of its structure can take it, and whether
    // it updates an output block held by a device (the serial loop then reaches neither).
    bool compart[2] = {false, false};
    bool saidadev[2] = {false, false};
    // A model whose injection a record keeps: its output update left pending by this mismatch's
    // model loop (the walk clears it).
    bool pendente = false;
    // isolado's answer while g stands: 0 none, else 2 (mode + 1) plus the answer.
    std::uint8_t isolado = 0;
  };
  static_assert(sizeof(RegModelo) <= 7 * sizeof(void *), "isolado's answer in the record's spare byte");
  void prepararegistros();
  // The model's programs through its record's slot (the record's counts read again for another
  // model); what the record found under the slot is forgotten when the slot moves.
  PROGRAMAS *programasregistro(RegModelo &r, MODEL *m);
  // isolado's answer for m through its record, whose slot holds m's programs as they stand.
  bool isoladoregistro(RegModelo &r, MODEL *m);
  std::vector<RegModelo> regmdl_;
  Marca marcaregmdl_;
  int nregmdl_ = -1;
  // Fetch-ahead hints for the output updates of the bus pass at bus i of the direct entries: at
  // bus i + 2 ADIANTE the models' fields holding their output blocks and the records of their
  // programs, at bus i + ADIANTE the output blocks themselves up to their devices and keys (read
  // from what the step before fetched); for a device whose injection a record keeps, the pass's
  // program and then its values instead.
  void adiantasaidas(int i) const;
  std::vector<const BARRA *> barras_; // by position, for the direct entries' build barrasdir_
  unsigned long barrasdir_ = 0;

  // The listed models' unknowns in model order with their positions among the model unknowns
  // (indbase + i), for the correction's walk, which fetches them ahead from this list instead of
  // reaching each through its model; built again whenever the numbering, the models' list or
  // contents may have moved.
  void listavars();
  std::vector<VARMDL *> varsmdl_;
  std::vector<unsigned> posvars_;
  Marca marcavars_;
  size_t modelosvars_ = 0;
  static constexpr size_t ADIANTEVARS = 12; // unknowns ahead

  // Saved unknowns, by global index: made by the first save (restored before any, zeros).
  std::vector<double> salvas_;
  std::vector<double> a_, c_;  // scratch of fatorpasso
  // A mismatch with a second thread: per listed model, the program found for the pass (null: the
  // blocks) and, for those run ahead on both threads, the run's result (see PROGRAMA::executa;
  // NAOADIANTADO: not run ahead); the models run ahead.
  static constexpr int NAOADIANTADO = -1000;
  // A series model's update run ahead whose first bus's part was done and whose other bus's raised.
  static constexpr int METADE = -1001;
  std::vector<PROGRAMADO *> passemdl_;
  std::vector<int> adiantado_;
  std::vector<int> adiantados_;
  // Per listed model: the stamp its run ahead wrote its values back under (0: none), which the
  // pass keeps when its own stamp is the same in the model's turn.
  std::vector<int> devolvido_;
  // Per listed model whose turn its thread took (the run ended in its values): the variable of its
  // largest residual, whose row then holds it, negative for a pass that renews the stamp (0: not
  // taken).
  std::vector<int> juntado_;
  // Of those, the size of that residual and whether its output update is listed (the model's
  // record's saidadev), so that its turn reads neither the record nor the row.
  std::vector<double> maiorjunt_;
  std::vector<std::uint8_t> saidajunt_;
  // By model: the first model outside the list run ahead that may read its blocks (through an
  // input of another model's output or a device's current or power), n + 1 none. A model whose
  // pass renews the stamp (a history step) writes its values back on its thread only when no
  // model before it may read them: each reader then finds them as the pass in turn leaves them.
  // Made for the list run ahead it was made for while the connections and models stand.
  void marcaleitores();
  std::vector<int> primeiroleitor_;
  // The history pass's models whose turn renewed the stamp, with that stamp, their outputs not yet
  // stamped under it (in the models' order).
  std::vector<std::pair<int, int>> carimbados_;
  // Whether listed model km, not isolated, may run ahead in a pass beside the isolated ones, on
  // one thread with the others so taken (in a history pass, those before any model whose pass may
  // renew the stamp): pareado, and no block its inputs of other models' outputs may evaluate
  // belongs to a listed model (none is written back in the pass). Kept per model while the mark
  // stands.
  bool leitoradiante(int km);
  // Whether no block of g or its groups (of model m) reads another model: no input of another
  // model's output that may read one (lefonte), no current or power of another model's device.
  static bool lesonada(GRP *g, MODEL *m);
  std::vector<std::int8_t> leitorok_; // by model: -1 not asked, else the answer
  Marca marcaleitorok_;
  // The pass's models run ahead that way, in order, and their runs' results
  // (NAOADIANTADO: not run, or raised).
  std::vector<int> leitores_;
  std::vector<int> resultadoleitor_;
  std::vector<int> leitoreslista_;
  Marca marcaleitores_;
  // The output blocks' updates left pending by the models run ahead (their listed models, each
  // model's program of the pass in passemdl_), run ahead in turn before the bus pass; their
  // results by program while that pass lasts.
  std::vector<int> saidaskm_;
  std::vector<int> resultadosaida_;
  std::unordered_map<const PROGRAMADO *, int> saidaadiantada_;

  // The bus pass on both threads: a bus holding only loads summed from their state, direct
  // branches and shunt models whose output update is pending from a program run ahead
  // (barraisolada) touches nothing another such bus does, so those buses are summed first, split
  // in two ranges, into their rows of the right-hand side (when stored), their output updates run
  // there (results in resultadokm_ by listed model, NAOADIANTADO not run); the pass then takes
  // every bus in its order, the others summed there as on one thread. A bus whose sum raised keeps
  // the exception for its turn.
  // Reads the buses' lists below.
  bool barraisolada(int i) const;
  // Every row of the unknowns' right-hand side stored (as the sizing leaves them).
  bool todasguardadas() const { return sis_.b.N() == nincognitas() && sis_.b.nelem() == sis_.b.N(); }
  void somabarrasemduas(int stamp);
  std::vector<int> kmshunt_; // by shunt position of the direct entries: its model's listed index, 0 none
  // Per bus of the direct entries, taken with kmshunt_: the positions of its shunts with a model
  // and not built in (from shmbarra_[i] to shmbarra_[i + 1] in shmodelo_), and those of its series
  // devices that are not direct entries (serbarra_, seriesnd_); what the bus pass ahead walks in
  // place of the bus's whole lists.
  std::vector<unsigned> shmbarra_, shmodelo_, serbarra_, seriesnd_;
  unsigned long kmshuntdir_ = 0;
  int kmshuntn_ = -1;
  std::vector<char> pendentekm_; // by listed model: its output update pending from a run ahead
  // The series models' output updates (a tap changer's) pending from the model loop, run first on
  // both threads, cut between them by their own times (fracserad_), for each device: what
  // the pass does to the device at that bus (the update from the program's values) and then at
  // the other (the update through its model, which a model with programs, no ports nor messages,
  // makes a rewrite of its block's state under the stamp), before either bus reads it. Its buses
  // then go ahead as well and reach the model no more (another update under the stamp does
  // nothing). Taken for a device whose first bus is one of the direct entries, whose model reads
  // no other model's output (the update may evaluate the model's input blocks) and which sums no
  // coupling; resultadokm_ holds the run's result, -1 done: a run that stopped or raised leaves
  // the device to the pass, which takes the result or runs it again (METADE: the other bus's
  // part raised, left to that bus).
  struct SerieAdiante {
    int barra;  // the first of its buses in the pass's order
    unsigned p; // the device's position there in the series lists
    int km;
    bool duas; // the other bus in the pass too
  };
  std::vector<SerieAdiante> seriesadiante_; // by barra
  std::vector<PROGRAMAS *> progserie_;      // their programs in this pass
  // By series position: its model's listed index, negative at the second of the device's buses;
  // 0 none.
  std::vector<int> kmserie_;
  Marca marcaserie_;                        // the models' connections the list was taken under
  void listaseries(const std::unordered_map<const MODEL *, int> &lista);
  // Whether updating m's output block may evaluate another model's output: an input bound to one
  // (or a group, not followed) in the cone of the block's inputs, up to the model's unknowns and
  // parameters, which an evaluation reads as they stand.
  static bool leoutro(MODEL *m);
  void seriesemduas(int stamp);
  bool serieadiantada(unsigned p) const;
  std::vector<oSERIE *> anotadas_[2]; // by thread, for anotaserie in the pass's order
  int barrasserie_ = 0;
  std::vector<int> resultadokm_;
  std::vector<char> feitabar_; // by bus: 1 summed ahead, 2 raised there
  // The largest size of the rows measured and its first bus (0: none), as resrede starts.
  struct MaiorBarra {
    double valor = -1e-4;
    int barra = 0;
    // Bus i's sum: the real part's size looked at first, a strictly larger one taken. Whether
    // it was.
    bool mede(complex s, int i)
    {
      bool maior = false;
      for (const double x : {s.real(), s.imag()})
        if (tamanho(x) > valor) {
          valor = tamanho(x);
          barra = i;
          maior = true;
        }
      return maior;
    }
    // Another set of buses' largest, merged as one walk over every bus in order finds it.
    void junta(const MaiorBarra &o)
    {
      if (o.barra > 0 && (o.valor > valor || (o.valor == valor && (barra == 0 || o.barra < barra))))
        *this = o;
    }
  };
  // By range of the buses summed ahead.
  MaiorBarra maiorbar_[2];
  std::exception_ptr errobar_[2];
  double fracbar_ = 0.5; // the first range's share of the buses, moved toward equal times
  double fracres_ = 0.5; // the mismatch's: of the models run ahead
  double fracserad_ = 0.5; // of the series devices updated ahead (seriesemduas)
  double fraccorr_ = 0.5; // the correction's: of the unknowns and of the buses
  int barrasadiantadas_ = 0;
  int renovadas_ = 0;
  int leitorestomados_ = 0;
};

#endif
