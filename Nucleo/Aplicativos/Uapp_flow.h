// The general load flow driven one iteration at a time, as the load-flow dialog shows it and as
// its worker runs it for callers that must not block.
//
// ExecucaoFluxo is one run on SistemaAtual (or one of its islands) with the options of
// OpcoesFluxo: Cria builds the LFLOWgen and checks that every device has a model (false: nothing
// was changed), Prepara saves the states and applies the options, Itera alternates mismatch and
// Newton update, Conclui leaves a converged solution in the devices and busbar sections and
// Restaura brings back the states saved by Prepara. The convergence test compares the largest
// mismatch in MVA with the tolerance in MVA; equality converges, a mismatch that is not a number
// never does. A run makes at most maxIteracoes + 1 updates and evaluates maxIteracoes + 1
// mismatches (0 to maxIteracoes).
//
// TFlowThread runs the same load flow on a worker. A caller derives a link from FlowLink, makes
// the thread with it (the thread owns and deletes the link; a bound link is asked to configure
// the thread right there, in the caller's thread), connects the thread's terminou() and calls
// Inicia. The link then receives, on the GUI thread while the worker waits:
//   Progresso(3, 0, ...)                   once at the start,
//   Progresso(status, k, record)           after update k, with the record of mismatch k - 1,
//   Mensagem(caption, text)                a refused run (1105), a failure (1106) or an error (1107),
//   Finalizado(status, seconds)            at the end.
// In the terminou() handler the caller reads Resultado; the thread deletes itself afterwards.
// Para asks the run to stop at its next iteration: it restores the states and ends with status 3.
#ifndef NUCLEO_APLICATIVOS_UAPP_FLOW_H
#define NUCLEO_APLICATIVOS_UAPP_FLOW_H

#include "Nucleo/Plataforma/ThreadGui.h"

#include <QString>

#include <atomic>
#include <functional>
#include <memory>

class BARRA;
class LFLOWgen;
class MODEL;
class VARMDL;
class TFlowThread;

// Load-flow status: converged, divergent, not converged within the iteration limit, not run.
namespace StatusFluxo {
inline constexpr int Convergiu = 0;
inline constexpr int Divergiu = 1;
inline constexpr int NaoConvergiu = 2;
inline constexpr int Novo = 3;
} // namespace StatusFluxo

// Where the largest mismatch of one evaluation lies.
struct RegistroProgresso
{
  int iteracao = 0;
  int tipo = 0;  // 0 nowhere yet, 1 a bus, 2 a model variable
  double residuo = 0.0;  // MVA
  BARRA *barra = nullptr;
  MODEL *modelo = nullptr;
  VARMDL *variavel = nullptr;
};

struct OpcoesFluxo
{
  int metodo = 0;           // 0 the general load flow; others run nothing
  int ilha = 0;             // 0 the whole network, else the 1-based position in the island list
  int coordenadas = 0;      // 2 polar, others rectangular
  int modoModelos = 0;      // network-interface mode of the device models
  int tensoesIniciais = 0;  // 1 case, 2 flat, 4 flat + DC, 8 DC + one fast decoupled iteration
  double tolerancia = 0.0;  // MVA
  int maxIteracoes = 0;
  double tensaoZcte = 0.0;  // pu; at or below it loads act as constant impedance; 0 never
  bool ltcBloqueados = false;
  bool limitadoresDesligados = false;
  bool remotosBloqueados = false;
};

class ExecucaoFluxo
{
public:
  explicit ExecucaoFluxo(const OpcoesFluxo &opcoes);
  ~ExecucaoFluxo();
  ExecucaoFluxo(const ExecucaoFluxo &) = delete;
  ExecucaoFluxo &operator=(const ExecucaoFluxo &) = delete;

  // Builds the load flow; false (and no load flow) when a device has no model. Raises EXCEPTION
  // for an island that does not exist or a network the load flow cannot take.
  bool Cria();
  void Prepara();

  // Reports of one run: after each mismatch (the record of iteration k), after each update (the
  // status, the number of updates and the record that preceded it); continua is asked before each
  // update and ends the run (status 3) when false.
  struct Relatos
  {
    std::function<void(const RegistroProgresso &)> residuo;
    std::function<void(int status, int atualizacoes, const RegistroProgresso &)> atualizacao;
    std::function<bool()> continua;
  };
  // The final status.
  int Itera(const Relatos &relatos);

  void Conclui();
  void Restaura();

  LFLOWgen *Fluxo() const { return fluxo_.get(); }
  const RegistroProgresso &Progresso() const { return progresso_; }
  int Atualizacoes() const { return atualizacoes_; }
  double Erro() const { return progresso_.residuo; }

private:
  OpcoesFluxo opcoes_;
  std::unique_ptr<LFLOWgen> fluxo_;
  RegistroProgresso progresso_;
  int atualizacoes_ = 0;
  bool salvo_ = false;
};

class FlowLink
{
public:
  virtual void Configura() = 0;
  virtual void Mensagem(const QString &titulo, const QString &texto) = 0;
  virtual void Progresso(int status, int iteracoes, RegistroProgresso progresso) = 0;
  virtual void Finalizado(int status, double segundos) = 0;
  virtual ~FlowLink() = default;
  // True once the caller's side is bound to the link.
  virtual bool Vinculado() const { return false; }

  // A null thread is ignored; the setters below write into the bound thread and do nothing
  // without one.
  void SetThread(TFlowThread *t);
  void DefineMetodo(int metodo, int ilha);
  void DefineParametros(int tensoesIniciais, int coordenadas, int modoModelos, double tolerancia,
                        int maxIteracoes);
  void DefineTravas(bool ltcBloqueados, bool limitadoresDesligados, bool remotosBloqueados, double tensaoZcte);

  TFlowThread *Thread() const { return thread; }

protected:
  TFlowThread *thread = nullptr;
};

class TFlowThread : public TrabalhadorBase
{
  Q_OBJECT

public:
  // Takes the link; frees itself once its end handlers ran.
  explicit TFlowThread(FlowLink *link);
  ~TFlowThread() override;

  // A null link is ignored.
  void SetLink(FlowLink *l);
  // 3 converged, 2 divergent, 1 not converged, 0 not run (models missing, another method, stopped).
  int Resultado() const;
  // Seconds since the start of the run, up to its end once it ended; 0 before it started.
  double TempoDecorrido() const;

  int Status() const { return status; }
  int Iteracoes() const { return iteracoes; }
  double Erro() const { return erro; }
  const OpcoesFluxo &Opcoes() const { return opcoes; }
  FlowLink *Link() const { return link.get(); }

protected:
  void Executa() override;

private:
  friend class FlowLink;
  void Processa();
  void FluxoGeneralizado();
  // Calls into the link on the GUI thread while the worker waits.
  template <class F>
  void AoLink(F &&f);

  std::unique_ptr<FlowLink> link;
  OpcoesFluxo opcoes;
  std::atomic<int> status{0};
  int iteracoes = 0;
  double erro = 0.0;
  RegistroProgresso progresso;
  std::atomic<long long> inicio{0};
  std::atomic<long long> fim{-1};
};

#endif
