// "Análise Modal": the network linearised with its dynamic models around the present operating
// point, the eigenvalues of its reduced state matrix and the participation factors of every state
// in every mode, shown as a list and as a map of the complex plane, exported to MATLAB and text.
//
// The linearisation (LINEARZ) and the copies of the Jacobian and of the state matrix are built on
// the GUI thread when the window is shown and kept until it is destroyed. A run ("Calcular Todos")
// hands the eigenvalues and the participation factors, which grow with the cube of the number of
// states, to the worker TMODALThread: it writes valores, the bounds, participacoes and modos while
// the window keeps its controls disabled and its list empty, and the end handler (GUI thread)
// fills the views. One record (AUTOVAL) stands for a real eigenvalue or a conjugate pair; only
// one participation vector is computed per pair.
//
// Closing while a run goes on asks first, with the worker paused at its next check (before the
// participation stage and before each participation vector). The engine's routines cannot be
// interrupted inside, so Yes asks the worker to stop and waits, serving its calls, until it has
// ended; only then does the window close and free the linearisation and its containers. The time
// the worker spent paused is left out of the timings.
//
// The list is a model over modos: a top-level row per record, its children the participation
// entries after the first (largest). Names of a state (its model, device, substation, company) are
// taken once per state when the window is shown.
#ifndef NUCLEO_APLICATIVOS_UMODAL_H
#define NUCLEO_APLICATIVOS_UMODAL_H

#include "Nucleo/Plataforma/Dialogo.h"
#include "Nucleo/Plataforma/ThreadGui.h"
#include "apps/apps.h"
#include "utils/numeric/matriz.h"

#include <QPointer>
#include <QString>

#include <array>
#include <memory>
#include <string>
#include <vector>

class LINEARZ;
class QMenu;
class QStatusBar;
class QTabWidget;
class QTimer;
class QToolBar;
class QToolButton;
class QTreeView;
class QWidget;
class TGrafico;
class TMODALThread;
class VARDIF;

// Slot k's accumulated time in microseconds, the time since its start included while it runs.
// Only reads: the slot's total is left as it was.
double TempoCronometro(const APPS::timer &cronometro, int k);

// The participation of one state in one mode; posicao is the state's place (0-based) in the
// window's state list.
struct ParticipacaoEstado
{
  VARDIF *estado = nullptr;
  double fator = 0.0;
  int posicao = 0;
};

// One real eigenvalue or conjugate pair with the participation of every state, largest first.
struct AUTOVAL
{
  // s: the eigenvalue's position (1-based) in the run's vector; p: the normalised participation
  // of state i + 1 at p[i].
  AUTOVAL(int s, double re, double im, const std::vector<double> &p, const std::vector<VARDIF *> &estados);

  int quantidade = 0;
  bool complexo = false;
  int indice = 0;
  double real = 0.0;
  double imag = 0.0;
  double frequencia = 0.0;
  double amortecimento = 0.0;
  std::vector<ParticipacaoEstado> fatores;
};

// The record's icon in the list (3 unstable, 2 null, 1 poorly damped, 0 damped) and its series
// on the map (0 red, unstable; 1 orange, damping below 0.1; 2 green).
int IconeModo(const AUTOVAL &a);
int SerieMapa(const AUTOVAL &a);

// The names shown for a state: its own, its model's (the group owning its block), its device's
// (of the outermost model), the device's substation and company.
struct NomesEstado
{
  QString estado, modelo, dispositivo, subestacao, empresa;
  bool temEmpresa = false;
};
NomesEstado NomesDoEstado(VARDIF *estado);

// Minutes the run is announced to take for n states: ⌊1.25e-7 n³⌋ + 1.
int EstimativaMinutos(int n);

class TwMODAL : public DialogoBase
{
  Q_OBJECT

public:
  explicit TwMODAL(QWidget *dono = nullptr);
  ~TwMODAL() override;

  // More states than this ask before a run.
  static constexpr int LimiteSemPergunta = 200;
  // Milliseconds a hint of the list or the map stays up.
  static constexpr int PausaDica = 15000;

  void sbtCalcularTodosClick();
  void sbtCalculoParcialClick() {}
  void sbtSalvarMatlabClick();
  void sbtSalvarTextoClick();
  void sbtFecharClick();
  void TimerTimer();
  void HabilitaCalculo(bool habilita);
  // The worker's end handler (GUI thread).
  void TerminoCalculo();
  // The closing check: true when the window may close (asking first while a run goes on).
  bool ConfirmaInterrupcao();

  // Views.
  void PreencheLista();
  void OrdenaColuna(int coluna);
  // Negative, zero or positive as a comes before, with or after b in the present sort.
  int ComparaAutovalores(const AUTOVAL &a, const AUTOVAL &b) const;
  void DesenhaMapa();
  // Texts and icons of the list: record r, column c, on the record's own row (filho -1) or on its
  // child filho (0-based), which shows participation entry filho + 1. ImagemCelula: -1 no icon.
  QString TextoCelula(int r, int filho, int coluna) const;
  int ImagemCelula(int r, int filho, int coluna) const;
  // The map's hint at a pixel of the chart; empty when no point lies there.
  QString MapMouseMove(QPointF pixel);
  // Label of point i of series s (the record's position in modos).
  int RotuloPonto(int serie, int i) const;
  // The hint of record r.
  QString DicaModo(int r) const;

  // Exports into a file (no dialog, no box): empty, or the reason of the failure.
  QString GravaMatlab(const QString &arquivo);
  QString GravaTexto(const QString &arquivo) const;
  // The text report's lines (Windows-1252), in display order.
  std::vector<QByteArray> LinhasTexto() const;

  // The process-wide sort state.
  static int ColunaOrdem();
  static bool OrdemDecrescente();

  const std::vector<std::unique_ptr<AUTOVAL>> &Modos() const { return modos; }
  const cVetor &Valores() const { return valores; }
  const rMatriz &Participacoes() const { return participacoes; }
  const rMatriz &MatrizEstados() const { return matrizEstados; }
  const rMatriz &Jacobiano() const { return jacobiano; }
  const std::vector<VARDIF *> &Estados() const { return estados; }
  const NomesEstado &Nomes(int posicao) const { return nomes_[static_cast<size_t>(posicao)]; }
  LINEARZ *Analise() const { return analise.get(); }
  bool Calculando() const { return calculando; }
  TMODALThread *Calculo() const { return calculo; }
  double MinReal() const { return minReal; }
  double MaxReal() const { return maxReal; }
  double MinImag() const { return minImag; }
  double MaxImag() const { return maxImag; }

  QToolBar *ToolBar1;
  QToolButton *sbtCalcularTodos, *sbtCalculoParcial, *sbtSalvarMatlab, *sbtSalvarTexto, *sbtFechar, *btnAjuda;
  QTabWidget *PageControl;
  QWidget *ListVal, *MapVal;
  QStatusBar *StatusBarra, *StatusLinha;
  TGrafico *Map;
  QMenu *VTPopupMenu;
  QTimer *Timer;
  QTreeView *arvore;

protected:
  void FormShow() override;
  bool PodeFechar(int resultado) override;

private:
  friend class TMODALThread;
  class ModeloLista;
  class DelegadoDica;

  void ApagaModos();
  // Stops a run still going and waits for its end (serving its calls).
  void EncerraCalculo();

  std::unique_ptr<LINEARZ> analise;
  std::vector<std::unique_ptr<AUTOVAL>> modos;
  QPointer<TMODALThread> calculo;
  bool calculando = false;
  rMatriz jacobiano;
  rMatriz matrizEstados;
  rMatriz participacoes;
  cVetor valores;
  std::vector<VARDIF *> estados;
  double minReal = 0.0, maxReal = 0.0, minImag = 0.0, maxImag = 0.0;

  std::vector<NomesEstado> nomes_;
  ModeloLista *modelo_ = nullptr;
  bool interrompido_ = false;
  bool perguntando_ = false;
  // Labels of the map's points, per series.
  std::array<std::vector<int>, 3> rotulos_;
};

// The worker of one run: eigenvalues, bounds, participation factors and records into its window.
// inicio and fim: the steady clock in milliseconds at the start and end of the computation.
class TMODALThread : public TrabalhadorBase
{
  Q_OBJECT

public:
  explicit TMODALThread(TwMODAL *janela);

  TwMODAL *janela;
  long long inicio = 0, fim = 0;
  // The computation's time in seconds, the time paused left out.
  double TempoCalculo() const;
  // Checks passed so far: 1 before the participation stage, 1 + s before eigenvalue s's vector.
  int Verificacoes() const { return verificacoes_; }

protected:
  void Executa() override;

private:
  bool Verifica();
  std::atomic<int> verificacoes_{0};
};

#endif
