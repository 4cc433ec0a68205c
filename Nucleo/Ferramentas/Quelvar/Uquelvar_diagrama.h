// The single-line diagram of a generator's protection, drawn on a paint box of the study window.
//
// A fixed picture, top to bottom: the high-voltage bus bar, the switch, step-up transformer and
// switch of the generator's topology (InfoGerador), the low-voltage bus bar, the voltage and
// current transformers with the buses that feed the relays, the generator, its neutral current
// transformer and the grounding transformer with its resistor, and fourteen relay symbols, one
// per protective function (a circle with the code: "51G", "59G", "24", "27", "59", "81", "21",
// "32", "40", "46", "49", "50", "51V", "51"). Parts the topology lacks are left out; the rest is
// always drawn. Every pixel position is fixed (CalculaLayout derives them from a few constants);
// a paint box smaller than the picture shows what fits, the legend keeps its bottom-right corner.
//
// Relays are attached by the window to SimboloPorTipo(type text): the longer codes come first in
// the list, so "RL51G" finds 51G before 51 and "RL59G" 59G before 59; "RL81u"/"RL81o" go to 81.
// A symbol's state is the largest of its relays' (0 none attached, 1 normal, 2 picked up,
// 3 alarm, 4 operated) and picks its colour; each state report also records the component the
// relay measures, and the last three are written beside the symbol.
//
// Drawing: Atualiza lays out, places the symbols and draws the whole picture into a new pixmap,
// which the paint box then shows (Quadro() is the last one). Paint requests redraw unless
// Bloqueado, while a simulation runs; then they show the last picture, and the pointer is ignored.
//
// Pointer: the diagram installs an event filter on the paint box (mouse tracking on). A release
// acts on what lies under the pointer, in this order: a symbol (left: select it and call
// SimboloReleSelecionado; right: MenuSimboloRele), the generator (SelecionaGerador +
// GeradorSelecionado; MenuGerador), a bus bar (clear every selection), a point (redraw, the point
// under the pointer emphasised), nothing (right: MenuDiagrama). A window's menu callback sets the
// pop-up with DefinePopup; it opens at the pointer right after the callback returns. A double
// click calls SimboloReleDuploClique or GeradorDuploClique.
#ifndef NUCLEO_FERRAMENTAS_QUELVAR_UQUELVAR_DIAGRAMA_H
#define NUCLEO_FERRAMENTAS_QUELVAR_UQUELVAR_DIAGRAMA_H

#include <QColor>
#include <QMenu>
#include <QPixmap>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>
#include <optional>
#include <vector>

class QObject;
class QPainter;
class QWidget;
class RELE;

namespace quelvar {

class DiagramaRele;
class InfoGerador;

// The short name of the component a relay measures ("+", "a", "ab", "akn", ...): that of its
// first voltage input when its function has voltage inputs and it holds voltage components, else
// that of its first current input likewise; empty otherwise.
QString ComponenteRele(RELE *rele);

class SimboloRele
{
public:
  SimboloRele(int x, int y, const QString &codigo, const QString &tipo, DiagramaRele *diagrama);

  int X() const { return x_; }
  int Y() const { return y_; }
  void SetX(int x);
  void SetY(int y);
  QString Codigo() const { return codigo_; }
  QString Tipo() const { return tipo_; }
  const QRect &Retangulo() const { return retangulo_; }
  int Raio() const { return raio_; }
  DiagramaRele *Diagrama() const { return diagrama_; }

  // Normal for 1, picked up 2, alarm 3, operated 4; the none colour for anything else.
  static QColor CorEstado(int estado);
  int Estado() const { return estado_; }
  QColor Cor() const { return cor_; }
  void SetEstado(int estado);
  // The relay's entries take the state; the symbol takes the largest of it and every entry's, and
  // records the relay's component.
  void SetEstadoRele(int estado, RELE *rele);
  void AdicionaComponente(RELE *rele);
  // The component name recorded k reports before the last (0 the last); empty beyond the list.
  QString Componente(int k) const;

  // Attached relays (not owned) and their states, parallel; the window fills them.
  std::vector<RELE *> Reles;
  std::vector<int> Estados;

private:
  void Renova();

  QString codigo_, tipo_;
  QColor cor_;
  QRect retangulo_;
  int x_, y_, raio_;
  QStringList componentes_;
  int estado_ = 0;
  DiagramaRele *diagrama_;
};

// What the diagram calls in its window; every call does nothing unless overridden.
class JanelaDiagrama
{
public:
  virtual ~JanelaDiagrama() = default;
  virtual void SimboloReleSelecionado(SimboloRele *) {}
  virtual void MenuSimboloRele(SimboloRele *) {}
  virtual void SimboloReleDuploClique(SimboloRele *) {}
  virtual void GeradorSelecionado() {}
  virtual void MenuGerador() {}
  virtual void GeradorDuploClique() {}
  virtual void MenuDiagrama() {}
};

class DiagramaRele
{
public:
  // Colours of the picture.
  static const QColor CorFundo, CorLinha, CorNenhum, CorNormal, CorOperou, CorSensibilizou, CorAlarme, CorEnfase,
      CorTextoEnfase;
  // Sizes that the symbols and points use.
  static constexpr int RaioRele = 17, RaioPonto = 4;

  // The topology is required; with a paint box the diagram hooks it and builds its symbols.
  DiagramaRele(JanelaDiagrama *janela, QWidget *paintBox, InfoGerador *topologia);
  ~DiagramaRele();
  DiagramaRele(const DiagramaRele &) = delete;
  DiagramaRele &operator=(const DiagramaRele &) = delete;

  void SetTopologia(InfoGerador *topologia) { topologia_ = topologia; }
  InfoGerador *Topologia() const { return topologia_; }
  // Lays out, places the symbols and draws.
  void Atualiza();
  void Bloqueia() { bloqueado_ = true; }
  void Desbloqueia() { bloqueado_ = false; }
  bool Bloqueado() const { return bloqueado_; }

  const std::vector<std::unique_ptr<SimboloRele>> &Simbolos() const { return simbolos_; }
  // The first symbol whose type text occurs within the text.
  SimboloRele *SimboloPorTipo(const QString &tipo) const;
  SimboloRele *SimboloDoRele(RELE *rele) const;
  // An index outside the list leaves no symbol selected; the generator is deselected.
  void SelecionaSimbolo(int indice);
  void SelecionaRele(RELE *rele);
  void SelecionaGerador();
  SimboloRele *SimboloSelecionado() const { return selecionado_ >= 0 ? simbolos_[selecionado_].get() : nullptr; }
  bool GeradorSelecionado() const { return geradorSelecionado_; }

  // Pointer state of the last move.
  int SimboloSobPonteiro() const { return simboloSob_; }
  bool GeradorSobPonteiro() const { return geradorSob_; }
  int BarramentoSobPonteiro() const { return barramentoSob_; }
  int PontoSobPonteiro() const { return pontoSob_; }

  // Hit rectangles of the last layout and drawing: the four point slots (empty when not shown),
  // the bus bars drawn (low voltage first), the generator.
  const std::array<std::optional<QRect>, 4> &Pontos() const { return pontos_; }
  const std::vector<QRect> &RetangulosBarramentos() const { return barramentos_; }
  QRect RetanguloGerador() const { return retanguloGerador_; }

  // Set by a window's menu callback during a button release: opens when the callback returns.
  void DefinePopup(QMenu *menu) { popup_ = menu; }
  QMenu *Popup() const { return popup_; }

  // The last picture drawn.
  const QPixmap &Quadro() const { return quadro_; }
  QWidget *PaintBox() const { return paintBox_; }

private:
  class Filtro;
  struct Layout;

  void VinculaPaintBox(QWidget *paintBox);
  void DesvinculaPaintBox();
  void Monta();
  void Limpa();
  void CalculaLayout();
  void CalculaPontos();
  void PosicionaSimbolos();
  // Draws into a new pixmap of the paint box's size and keeps it.
  void Desenha();
  void DesenhaSimbolo(QPainter &p, const SimboloRele &s, bool selecionado);
  void DesenhaBarramento(QPainter &p, int x, int y, const QString &nome, double kv);
  void Move(int x, int y);
  void Solta(Qt::MouseButton botao, const QPoint &global);
  void DuploClique();

  JanelaDiagrama *janela_;
  QPointer<QWidget> paintBox_;
  InfoGerador *topologia_;
  std::unique_ptr<Filtro> filtro_;
  std::unique_ptr<Layout> layout_;
  std::vector<std::unique_ptr<SimboloRele>> simbolos_;
  std::array<std::optional<QRect>, 4> pontos_;
  std::vector<QRect> barramentos_;
  QRect retanguloGerador_;
  QPixmap quadro_;
  QPointer<QMenu> popup_;
  bool bloqueado_ = false;
  bool novo_ = false;   // quadro_ drawn by Atualiza, not yet shown
  int simboloSob_ = -1, barramentoSob_ = -1, pontoSob_ = -1;
  bool geradorSob_ = false;
  int selecionado_ = -1;
  bool geradorSelecionado_ = false;
};

} // namespace quelvar

#endif
