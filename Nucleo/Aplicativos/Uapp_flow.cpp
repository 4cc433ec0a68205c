/*
 * Steps a load flow through mismatch and update, and carries its progress from a worker to a link
 * on the GUI thread. ExecucaoFluxo owns the solver and must be called in order: Cria, Prepara,
 * Itera, then Conclui or Restaura. TFlowThread builds one ExecucaoFluxo per run, copies what Itera
 * reports into its own fields and forwards it through AoLink. FlowLink works the other way before
 * the run, writing the caller's choices into the thread's options, which ExecucaoFluxo copies when
 * it is constructed.
 */
#include "Nucleo/Aplicativos/Uapp_flow.h"

#include "Nucleo/Globais.h"
#include "Nucleo/Plataforma/Textos.h"
#include "apps/linearz/lflow.h"
#include "see/nvdevc.h"
#include "see/nvilha.h"
#include "see/nvsee.h"
#include "utils/global.h"
#include "utils/numeric/excecao.h"

#include <chrono>

namespace {

// The load flow driven from outside as its own whole run drives it: each update knows its number
// (the voltage divergence test applies from the third), and the loads are updated before the
// solution is left in the devices.
class FluxoDirigido : public LFLOWgen
{
public:
  using LFLOWgen::LFLOWgen;
  void Atualiza(int k)
  {
    iteracao_ = k;
    atualiza(0);
  }
  void AtualizaCargas() { atualizacargas(); }
};

// Milliseconds since the first reading, counted from 1 so that 0 stays "not started".
long long Relogio()
{
  using namespace std::chrono;
  // The origin is set once, by the first call. A steady clock keeps the differences right when the
  // system time is changed.
  static const steady_clock::time_point origem = steady_clock::now();
  return duration_cast<milliseconds>(steady_clock::now() - origem).count() + 1;
}

} // namespace

// ---- One run ----------------------------------------------------------------------------------

ExecucaoFluxo::ExecucaoFluxo(const OpcoesFluxo &opcoes) : opcoes_(opcoes) {}

// Defined here because unique_ptr needs the complete LFLOWgen to delete it, and the header only
// declares that class.
ExecucaoFluxo::~ExecucaoFluxo() = default;

bool ExecucaoFluxo::Cria()
{
  if (!SistemaAtual)
    throw EXCEPTION("NENHUM CASO ABERTO");
  if (opcoes_.ilha == 0) {
    fluxo_ = std::make_unique<FluxoDirigido>(SistemaAtual, 2);
  } else {
    if (opcoes_.ilha < 0 || opcoes_.ilha > SistemaAtual->maxilha())
      throw EXCEPTION("ILHA INEXISTENTE");
    fluxo_ = std::make_unique<FluxoDirigido>(SistemaAtual->ilha(opcoes_.ilha), 2);
  }
  if (!fluxo_->verificamodelos()) {
    // Dropping the solver makes Fluxo() null and turns a later Restaura into a no-op.
    fluxo_.reset();
    return false;
  }
  return true;
}

void ExecucaoFluxo::Prepara()
{
  LFLOWgen &lf = *fluxo_;
  lf.salvaestado();
  // Set after salvaestado has returned, so a failure inside it does not lead Restaura to bring
  // back a half-saved state.
  salvo_ = true;
  // The solver takes the tolerance in per unit: 0.1 MVA on a base of 100 MVA becomes 0.001.
  lf.setparam(1, opcoes_.tolerancia / MVAbase);
  lf.setparam(2, opcoes_.maxIteracoes);
  lf.setparam(8, opcoes_.tensaoZcte);
  lf.setoption(opcoes_.tensoesIniciais);
  lf.setoption(opcoes_.ltcBloqueados ? 0x40 : 0x80);
  lf.setoption(opcoes_.limitadoresDesligados ? 0x100 : 0x200);
  lf.setoption(opcoes_.remotosBloqueados ? 0x10 : 0x20);
  lf.setcoord(opcoes_.coordenadas == 2 ? 2 : 1);
  lf.setmodelo(opcoes_.modoModelos);
  // One run per analysis, and nothing edits the case while it lasts: the lines' and loads'
  // parameters are copied once.
  lf.seguraparametros(true);
}

// With maxIteracoes = 2, mismatches 0, 1 and 2 are evaluated and updates 1, 2 and 3 are made. The
// third update breaks the loop because 3 > 2, so e still holds mismatch 2 and the result is
// NaoConvergiu. A first mismatch within the tolerance converges with no update.
int ExecucaoFluxo::Itera(const Relatos &relatos)
{
  // Valid because Cria builds nothing but FluxoDirigido objects.
  auto &lf = static_cast<FluxoDirigido &>(*fluxo_);
  int status = StatusFluxo::Novo;
  atualizacoes_ = 0;
  double e = 0.0;
  for (;;) {
    e = lf.residuo(0) * MVAbase;
    progresso_.iteracao = atualizacoes_;
    progresso_.residuo = e;
    progresso_.tipo = lf.tiporesiduo;
    if (lf.tiporesiduo == 1) {
      progresso_.barra = lf.barrares;
      progresso_.modelo = nullptr;
      progresso_.variavel = nullptr;
    } else if (lf.tiporesiduo == 2) {
      progresso_.barra = nullptr;
      progresso_.modelo = lf.modelores;
      progresso_.variavel = lf.varres;
    }
    if (relatos.residuo)
      relatos.residuo(progresso_);
    if (e <= opcoes_.tolerancia)
      break;
    // A stopped run returns here with the states as the last update left them; the caller has to
    // call Restaura.
    if (relatos.continua && !relatos.continua())
      return StatusFluxo::Novo;
    ++atualizacoes_;
    lf.Atualiza(atualizacoes_);
    status = lf.status();
    if (relatos.atualizacao)
      relatos.atualizacao(status, atualizacoes_, progresso_);
    if (status == StatusFluxo::Divergiu || atualizacoes_ > opcoes_.maxIteracoes)
      break;
  }
  if (status != StatusFluxo::Divergiu)
    status = e <= opcoes_.tolerancia && atualizacoes_ <= opcoes_.maxIteracoes ? StatusFluxo::Convergiu
                                                                                : StatusFluxo::NaoConvergiu;
  return status;
}

void ExecucaoFluxo::Conclui()
{
  static_cast<FluxoDirigido &>(*fluxo_).AtualizaCargas();
  for (int i = 1; i <= fluxo_->maxbarra(); ++i)
    fluxo_->barra(i)->copiaestado();
}

void ExecucaoFluxo::Restaura()
{
  if (fluxo_ && salvo_)
    fluxo_->restauraestado();
}

// ---- Link -------------------------------------------------------------------------------------

void FlowLink::SetThread(TFlowThread *t)
{
  if (t)
    thread = t;
}

void FlowLink::DefineMetodo(int metodo, int ilha)
{
  if (!thread)
    return;
  thread->opcoes.metodo = metodo;
  thread->opcoes.ilha = ilha;
}

void FlowLink::DefineParametros(int tensoesIniciais, int coordenadas, int modoModelos, double tolerancia,
                                int maxIteracoes)
{
  if (!thread)
    return;
  OpcoesFluxo &o = thread->opcoes;
  o.tensoesIniciais = tensoesIniciais;
  o.coordenadas = coordenadas;
  o.modoModelos = modoModelos;
  o.tolerancia = tolerancia;
  o.maxIteracoes = maxIteracoes;
}

void FlowLink::DefineTravas(bool ltcBloqueados, bool limitadoresDesligados, bool remotosBloqueados,
                            double tensaoZcte)
{
  if (!thread)
    return;
  OpcoesFluxo &o = thread->opcoes;
  o.ltcBloqueados = ltcBloqueados;
  o.limitadoresDesligados = limitadoresDesligados;
  o.remotosBloqueados = remotosBloqueados;
  o.tensaoZcte = tensaoZcte;
}

// ---- Worker -----------------------------------------------------------------------------------

TFlowThread::TFlowThread(FlowLink *l)
{
  ApagaAoTerminar(true);
  SetLink(l);
}

TFlowThread::~TFlowThread() = default;

void TFlowThread::SetLink(FlowLink *l)
{
  if (!l)
    return;
  // Resetting a unique_ptr to the pointer it already holds would delete the link and keep a
  // dangling pointer.
  if (link.get() != l)
    link.reset(l);
  // The thread is bound before Configura, since the Define methods write through it and do nothing
  // while it is null.
  link->SetThread(this);
  if (link->Vinculado())
    link->Configura();
}

int TFlowThread::Resultado() const
{
  switch (status) {
  case StatusFluxo::Convergiu:
    return 3;
  case StatusFluxo::Divergiu:
    return 2;
  case StatusFluxo::NaoConvergiu:
    return 1;
  default:
    return 0;
  }
}

double TFlowThread::TempoDecorrido() const
{
  // Each atomic is read once, so the test and the subtraction use the same values. While fim is -1
  // the clock stands in for it; inicio 1 and fim 2501 give 2.5 s.
  const long long i = inicio, f = fim;
  if (i == 0)
    return 0.0;
  return static_cast<double>((f > 0 ? f : Relogio()) - i) * 0.001;
}

// The worker waits for the call to finish, which is why the callers' lambdas may capture their
// locals by reference.
template <class F>
void TFlowThread::AoLink(F &&f)
{
  if (link)
    NaThreadGui(std::forward<F>(f));
}

void TFlowThread::Executa()
{
  Processa();
}

void TFlowThread::Processa()
{
  inicio = Relogio();
  fim = -1;
  iteracoes = 0;
  erro = 0.0;
  status = StatusFluxo::Novo;
  progresso.tipo = 0;
  progresso.residuo = 0.0;
  progresso.barra = nullptr;
  progresso.modelo = nullptr;
  progresso.variavel = nullptr;
  const RegistroProgresso inicial = progresso;
  AoLink([&] { link->Progresso(StatusFluxo::Novo, 0, inicial); });
  if (opcoes.metodo == 0)
    FluxoGeneralizado();
  // Stamped before TempoDecorrido is read, so the link receives the final duration. This point is
  // also reached when another method ran nothing.
  fim = Relogio();
  const int s = status;
  const double segundos = TempoDecorrido();
  AoLink([&] { link->Finalizado(s, segundos); });
}

void TFlowThread::FluxoGeneralizado()
{
  // Declared outside the try so that the handler below can still restore through it.
  ExecucaoFluxo execucao(opcoes);
  const auto mensagem = [this](int titulo, int texto) {
    AoLink([&] { link->Mensagem(Texto(titulo), Texto(texto)); });
  };
  try {
    if (!execucao.Cria()) {
      mensagem(1001, 1105);
      return;
    }
    execucao.Prepara();
    ExecucaoFluxo::Relatos relatos;
    relatos.atualizacao = [&](int s, int k, const RegistroProgresso &r) {
      status = s;
      iteracoes = k;
      erro = r.residuo;
      progresso = r;
      AoLink([&] { link->Progresso(s, k, r); });
    };
    relatos.continua = [this] { return Checa(); };
    const int s = execucao.Itera(relatos);
    status = s;
    iteracoes = execucao.Atualizacoes();
    erro = execucao.Erro();
    progresso = execucao.Progresso();
    if (s == StatusFluxo::Convergiu) {
      execucao.Conclui();
    } else if (s == StatusFluxo::Novo) {
      execucao.Restaura();
    } else {
      mensagem(1002, 1106);
      execucao.Restaura();
    }
  } catch (...) {
    // Restoring may raise as well; that second exception is swallowed so the message still reaches
    // the link and nothing escapes the worker.
    try {
      execucao.Restaura();
    } catch (...) {
    }
    mensagem(1002, 1107);
  }
}
