/*
 * Steps a DYNSIMa or a DYNSIMs through one shared template, with the differences chosen at compile
 * time. Inicializa builds and checks the application and saves the starting state; AvancaTempo
 * saves again, moves the time and leaves the solver's result in status. That result is judged on
 * the next pass of the base loop, by VerificaEstabilidade when it is 0 and by VerificaConvergencia
 * when it is 1 or 2. Finaliza undoes a failed last step, which no further pass would have judged.
 */
#include "Nucleo/Aplicativos/Simulacao/Uapp_dynsim.h"

#include "Nucleo/Aplicativos/Simulacao/Threx.h"
#include "Nucleo/Globais.h"
#include "Nucleo/Plataforma/Caixas.h"
#include "Nucleo/Plataforma/Textos.h"
#include "Nucleo/Uinterf.h"
#include "apps/dynsim/adynsim.h"
#include "apps/linearz/dynsim.h"
#include "see/nvdevc.h"
#include "see/nvilha.h"
#include "utils/global.h"

#include <type_traits>

namespace {

// Used with if constexpr, so a call that exists in only one of the two applications is never
// compiled for the other.
template <class App>
constexpr bool Alternado = std::is_same_v<App, DYNSIMa>;

// Limit of a rotor's angle from its island's reference, degrees.
constexpr double LimiteAngulo = 360.0;

} // namespace

template <class App>
App *TDinamicaThread<App>::Aplicacao() const
{
  // The cast is unchecked: it relies on Inicializa having stored an App, and the result is null
  // before that and after the base Finaliza.
  return static_cast<App *>(aplicativo.get());
}

template <class App>
void TDinamicaThread<App>::DefineMetodoDinamico(int metodo, bool detecta)
{
  MetodoDinamico = metodo;
  DetectaInstabilidade = detecta;
}

template <class App>
void TDinamicaThread<App>::Reinicia()
{
  App *a = Aplicacao();
  if constexpr (Alternado<App>)
    a->inicializa(a->passotempo());
  else
    a->reinicia();
}

template <class App>
void TDinamicaThread<App>::Inicializa()
{
  TSimulacaoThread::Inicializa();
  if (!SistemaAtual)
    throw threx::SimException(Texto(1030));
  aplicativo = std::make_unique<App>(SistemaAtual, 2);
  App *a = Aplicacao();
  PassaTravas(*a);
  if constexpr (Alternado<App>)
    a->setoption(MetodoDinamico == 2 ? 8 : 4);
  PassaParametros(*a);
  ConfereAplicacao();
  if (!a->topologiaok())
    Reinicia();
  if constexpr (!Alternado<App>)
    a->setpasso(dt);
  // Comes after any rebuild, so the first saved copy describes the network the run really starts
  // from.
  RegistraInicio();
  a->registra();
}

template <class App>
void TDinamicaThread<App>::AvancaTempo()
{
  // Must precede the time advance, because the copy keeps the time too: a step from 1.00 to 1.01
  // that fails goes back to 1.00.
  SalvaEstado();
  TSimulacaoThread::AvancaTempo();
  status = Aplicacao()->passo(EventosAtuais, temposimulacao);
}

template <class App>
void TDinamicaThread<App>::VerificaConvergencia()
{
  if (status != 1 && status != 2)
    return;
  App *a = Aplicacao();
  BARRA *pior;
  QString texto;
  if constexpr (Alternado<App>) {
    // The bus of the largest voltage change of the last network solution.
    const int k = a->barramaior();
    // An index out of range gives no bus; unless BarraDaFalha finds another, no island can then be
    // dropped.
    pior = k >= 1 && k <= a->maxbarra() ? a->barra(k) : nullptr;
    texto = Texto(1156);
  } else {
    // The bus of the largest mismatch of the last Newton iteration.
    pior = a->barrares;
    texto = QStringLiteral("Divergencia detectada.");
  }
  TrataDivergencia(texto, BarraDaFalha(a->naofinito(), pior), [this] { Reinicia(); });
}

template <class App>
void TDinamicaThread<App>::Finaliza()
{
  if (aplicativo) {
    if (status != 0) {
      RestauraEstado();
    } else {
      // Has to happen before the base Finaliza, which destroys the application.
      for (int i = 1; i <= aplicativo->maxbarra(); ++i)
        aplicativo->barra(i)->copiaestado();
    }
  }
  TSimulacaoThread::Finaliza();
}

template class TDinamicaThread<DYNSIMa>;
template class TDinamicaThread<DYNSIMs>;

void TDynAThread::VerificaEstabilidade()
{
  // The angles of a step that failed mean nothing: its divergence is handled instead.
  if (!DetectaInstabilidade || status != 0)
    return;
  DYNSIMa *a = Aplicacao();
  if (a->maxilha() >= 2) {
    const int k = a->verificaangulo(0.0, LimiteAngulo);
    if (k != 0 && MsgAtencaoId(1110, true) == Resposta::Sim) {
      a->ilha(k)->ativa = 0;
      a->inicializa(a->passotempo());
    }
  }
  // Not an else: dropping an island above may leave just one, which is then checked in the same
  // call.
  if (a->maxilha() == 1 && a->verificaangulo(0.0, LimiteAngulo) != 0) {
    if (MsgAtencaoId(1110, true) == Resposta::Sim)
      DetectaInstabilidade = false;
    else
      Tf = temposimulacao;
  }
}
