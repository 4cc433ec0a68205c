/*
 * Draws the protection diagram into an off-screen pixmap and turns pointer events on the paint box
 * into selections, callbacks and pop-up menus. Atualiza runs the sequence: layout, then points and
 * symbol centres, then Desenha, then a queued repaint that Filtro serves from quadro_. Move stores
 * what lies under the pointer as indices into the symbol, bus bar and point containers, and Solta
 * and DuploClique act on those indices. Painting alone calls Desenha without recomputing the
 * points, so a changed topology needs Atualiza before its points are right.
 */
#include "Nucleo/Ferramentas/Quelvar/Uquelvar_diagrama.h"

#include "Nucleo/Ferramentas/Quelvar/Uquelvar_desenho.h"
#include "Nucleo/Ferramentas/Quelvar/Uquelvar_topologia.h"
#include "Nucleo/Manutencao/FuncoesRele.h"
#include "Nucleo/Plataforma/Numeros.h"
#include "see/devcpmd.h"
#include "see/nvdevc.h"
#include "see/nvgrafo.h"
#include "see/state/state.h"

#include <QEvent>
#include <QFontMetrics>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace quelvar {

const QColor DiagramaRele::CorFundo(255, 255, 255);
const QColor DiagramaRele::CorLinha(120, 149, 179);
// Has the same value as CorLinha, so a symbol with no state shows in the colour of the wiring.
const QColor DiagramaRele::CorNenhum(120, 149, 179);
const QColor DiagramaRele::CorNormal(42, 74, 133);
const QColor DiagramaRele::CorOperou(137, 16, 3);
const QColor DiagramaRele::CorSensibilizou(232, 172, 37);
const QColor DiagramaRele::CorAlarme(176, 101, 3);
const QColor DiagramaRele::CorEnfase(10, 163, 239);
const QColor DiagramaRele::CorTextoEnfase(255, 255, 255);

namespace {

// Font sizes in points.
constexpr int FonteCodigo = 9, FonteComponente = 7, FonteBarra = 9, FonteTensao = 7, FontePonto = 7, FonteLegenda = 8;
// Angles of the last three component names around a symbol, latest first.
constexpr double AnguloComponente[3] = {0.4363333, 0.7854, 1.0472};
// Gap in pixels between the edge of a symbol and the centre of a component name, so names sit 17 +
// 7 = 24 pixels from the symbol's centre.
constexpr int DistanciaComponente = 7;

// Codes count from 1, so code 4 gives "a", while 0 gives an empty string. Voltage inputs stop at
// 14 ("ac"): code 15 is "akn" for a current and empty for a voltage. A negative value converted to
// unsigned becomes huge and is also rejected by the upper bound.
QString NomeComponente(unsigned codigo, bool corrente)
{
  static const char *const nomes[] = {"+",  "-",  "0",  "a",  "b",  "c",  "n",  "ni", "ab",
                                      "bc", "ca", "ba", "cb", "ac", "akn", "bkn", "ckn"};
  const unsigned maximo = corrente ? 17 : 14;
  return codigo >= 1 && codigo <= maximo ? QString::fromLatin1(nomes[codigo - 1]) : QString();
}

// Starts from the caller's base font each time, so a size or bold set for one text doesn't carry
// over to the next. Callers take the base from the painter before their first call and put it back
// when done.
void Fonte(QPainter &p, const QFont &base, int pontos, bool negrito = false)
{
  QFont f = base;
  f.setPointSize(pontos);
  f.setBold(negrito);
  p.setFont(f);
}

QPen Caneta(const QColor &c, int largura)
{
  return QPen(c, largura, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// Half turns of a coil.
enum Meia { Direita, Esquerda, Inferior, Superior };
// The rows of angulos follow the order of Meia, so a new or moved enumerator needs its row moved
// too. The 8 matches raioBobina in Layout, and callers that stack turns step their centres by 16
// so that consecutive half turns meet.
void MeiaVolta(QPainter &p, int x, int y, Meia m)
{
  static const double angulos[][2] = {{90, -90}, {-90, 90}, {0, 180}, {-180, 0}};
  Arco(p, x, y, 8, angulos[m][0], angulos[m][1]);
}

} // namespace

QString ComponenteRele(RELE *rele)
{
  if (!rele)
    return {};
  int nTP = 0, nTC = 0;
  bool gerador = false, frequencia = false, potencia = false;
  unsigned char comunicacao = 0;
  // Fills the counts and flags through its reference arguments. Just nTP and nTC are used here,
  // and both start at 0.
  EntradasFuncaoRele(IndiceFuncaoRele(QString::fromLatin1(rele->type())), nTP, nTC, gerador, frequencia, potencia,
                     comunicacao);
  // Voltage wins when the function has both kinds of input. A function with voltage inputs whose
  // relay holds no voltage components falls through to the current test. The component lists are
  // read from index 1, which is why N() is checked first.
  if (nTP > 0 && rele->tpcomp.N() > 0)
    return NomeComponente(rele->tpcomp[1], false);
  if (nTC > 0 && rele->tccomp.N() > 0)
    return NomeComponente(rele->tccomp[1], true);
  return {};
}

// ---- Symbol ------------------------------------------------------------------------------------

SimboloRele::SimboloRele(int x, int y, const QString &codigo, const QString &tipo, DiagramaRele *diagrama)
    : codigo_(codigo), tipo_(tipo), cor_(CorEstado(0)), x_(x), y_(y), raio_(DiagramaRele::RaioRele),
      diagrama_(diagrama)
{
  Renova();
}

// Keeps the hit rectangle in step with the centre. Both setters must call it, because Move tests
// the pointer against this rectangle and not against x_ and y_.
void SimboloRele::Renova() { retangulo_ = Ret(x_ - raio_, y_ - raio_, x_ + raio_, y_ + raio_); }

void SimboloRele::SetX(int x)
{
  x_ = x;
  Renova();
}

void SimboloRele::SetY(int y)
{
  y_ = y;
  Renova();
}

QColor SimboloRele::CorEstado(int estado)
{
  switch (estado) {
  case 1: return DiagramaRele::CorNormal;
  case 2: return DiagramaRele::CorSensibilizou;
  case 3: return DiagramaRele::CorAlarme;
  case 4: return DiagramaRele::CorOperou;
  default: return DiagramaRele::CorNenhum;
  }
}

void SimboloRele::SetEstado(int estado)
{
  estado_ = estado;
  cor_ = CorEstado(estado);
}

void SimboloRele::SetEstadoRele(int estado, RELE *rele)
{
  // Starts from the reported state, so a relay that isn't attached still raises the symbol for
  // this call. With entries {1, 4}, a report of 2 for the first relay gives {2, 4} and the symbol
  // stays at 4; a later report of 1 for the second gives {2, 1} and the symbol falls to 2.
  int maior = estado;
  // Reles and Estados are public and filled separately, so the loop stops at the shorter of the
  // two.
  for (std::size_t i = 0; i < Reles.size() && i < Estados.size(); ++i) {
    if (Reles[i] == rele)
      Estados[i] = estado;
    maior = std::max(maior, Estados[i]);
  }
  AdicionaComponente(rele);
  SetEstado(maior);
}

void SimboloRele::AdicionaComponente(RELE *rele)
{
  const QString c = ComponenteRele(rele);
  if (!c.isEmpty())
    componentes_ << c;
}

QString SimboloRele::Componente(int k) const
{
  // Counts back from the end of the list: with three names, k = 0 reads index 2 and k = 3 gives
  // -1, which returns an empty string.
  const int i = int(componentes_.size()) - 1 - k;
  return k >= 0 && i >= 0 ? componentes_[i] : QString();
}

// ---- Layout --------------------------------------------------------------------------------------

struct DiagramaRele::Layout
{
  // Constants.
  int X0 = 40, margem = 5, raioBobina = 8, raioPonto = RaioPonto, desvioPonto2 = 7, espessuraBarra = 4,
      larguraBarra = 80, raioRele = RaioRele, raioGerador = 30, margemSenoide = 10, alturaDJ = 30, larguraDJ = 30,
      folga = 3, folgaTrafo = 15, espacoLinhas = 10, quedaTP = 40, quedaTC = 20, desvioNeutro = -20,
      colunaCorrente = 120, colunaTensao = 200, profundidadeSuporte = 10, elevacaoSuporte = 5, folgaSuporte = 2,
      folgaTCNeutro = 5, alturaBobina = 15, alturaResistor = 48;
  // Derived.
  int blocoTrafo, alturaAT, yBarraBT, djEsquerda, topoDJAT, topoDJBT, larguraSuporte, blocoTCNeutro,
      comprimentoLinha, topoNeutro, topoTCNeutro, topoAterramento, xResistor;
  // Rows of the relay columns. Row 0 holds a voltage symbol alone, rows 1 to 3 hold one symbol in
  // each column, and rows 4 to 8 hold current symbols alone.
  int linhas[9];
  QPoint centroGerador, centro51G, centro59G;

  // The assignments run from top to bottom and each uses values set before it, so their order
  // matters. With the constants above, blocoTrafo is 31, alturaAT 107 and yBarraBT 112, which puts
  // the generator's centre at (40, 287), topoDJAT at 12 and topoDJBT at 76.
  Layout()
  {
    blocoTrafo = 2 * raioBobina + folgaTrafo;
    alturaAT = 4 * folga + blocoTrafo + 2 * alturaDJ + espessuraBarra;
    yBarraBT = margem + alturaAT;
    centroGerador = QPoint(X0, yBarraBT + 175);
    djEsquerda = X0 - larguraDJ / 2;
    topoDJAT = margem + folga + espessuraBarra;
    topoDJBT = topoDJAT + alturaDJ + folga + blocoTrafo;
    larguraSuporte = int(2 * raioGerador * 0.75);
    blocoTCNeutro = 2 * alturaBobina;
    linhas[0] = yBarraBT + quedaTP;
    linhas[1] = linhas[0] + quedaTC + 3 * espacoLinhas;
    // Rows are one symbol diameter plus a gap apart, 2 * 17 + 10 = 44 pixels. From linhas[0] = 152
    // and linhas[1] = 202 this gives 246 for row 2 and 510 for row 8, and comprimentoLinha becomes
    // 368.
    for (int n = 2; n < 9; ++n)
      linhas[n] = linhas[1] + (n - 1) * (2 * raioRele + espacoLinhas);
    comprimentoLinha = linhas[8] - linhas[0] + espacoLinhas;
    topoNeutro = yBarraBT + comprimentoLinha + quedaTP + quedaTC + desvioNeutro;
    topoTCNeutro = topoNeutro + elevacaoSuporte + folgaSuporte + profundidadeSuporte;
    topoAterramento = topoTCNeutro + blocoTCNeutro + 2 * folgaTCNeutro + 5;
    xResistor = (X0 + 20 + colunaCorrente) / 2 - 5;
    centro51G = QPoint(colunaCorrente, topoTCNeutro + folgaTCNeutro + blocoTCNeutro / 2);
    centro59G = QPoint(colunaCorrente, topoAterramento + (2 * 5 + 6 * raioBobina) / 2);
  }

  // Centre of a symbol by its code.
  QPoint Posicao(const QString &codigo) const
  {
    // Ties a code to its column and to an index into linhas, so linha must stay within 0 to 8. The
    // codes 51G and 59G aren't in the table because they sit beside the neutral equipment, at
    // (120, 557) and (120, 611).
    struct P
    {
      const char *codigo;
      bool tensao;
      int linha;
    };
    static const P tabela[] = {{"24", true, 0},  {"27", true, 1},  {"59", true, 2},  {"81", true, 3},
                               {"21", false, 1}, {"32", false, 2}, {"40", false, 3}, {"46", false, 4},
                               {"49", false, 5}, {"50", false, 6}, {"51", false, 7}, {"51V", false, 8}};
    if (codigo == "51G")
      return centro51G;
    if (codigo == "59G")
      return centro59G;
    for (const P &p : tabela)
      if (codigo == p.codigo)
        return QPoint(p.tensao ? colunaTensao : colunaCorrente, linhas[p.linha]);
    // An unknown code lands at (0, 0), so a code added in Monta needs a place here as well.
    return {};
  }
};

// ---- Pointer ---------------------------------------------------------------------------------------

class DiagramaRele::Filtro : public QObject
{
public:
  explicit Filtro(DiagramaRele *d) : d_(d) {}
  // Returning true ends the handling of the event, so the paint box's own handlers don't run for
  // the events taken here. Other events go on to the widget.
  bool eventFilter(QObject *o, QEvent *e) override
  {
    if (o != d_->paintBox_)
      return false;
    switch (e->type()) {
    case QEvent::Paint: {
      // Skips the drawing when Atualiza has just made the picture, which would otherwise be drawn
      // twice. The flag is cleared after one paint, so the next request draws afresh unless the
      // diagram is blocked.
      if (!d_->bloqueado_ && !d_->novo_)
        d_->Desenha();
      d_->novo_ = false;
      QPainter p(d_->paintBox_);
      p.drawPixmap(0, 0, d_->quadro_);
      return true;
    }
    case QEvent::MouseMove: {
      auto *m = static_cast<QMouseEvent *>(e);
      d_->Move(m->position().toPoint().x(), m->position().toPoint().y());
      return true;
    }
    case QEvent::MouseButtonRelease: {
      auto *m = static_cast<QMouseEvent *>(e);
      // Refreshes the hit indices at the release position first, since Solta reads those and not
      // the coordinates.
      d_->Move(m->position().toPoint().x(), m->position().toPoint().y());
      d_->Solta(m->button(), m->globalPosition().toPoint());
      return true;
    }
    case QEvent::MouseButtonDblClick:
      // Relies on the hit indices already stored: Qt delivers a press and a release before the
      // double click, and that release has run Move and Solta.
      d_->DuploClique();
      return true;
    case QEvent::ContextMenu:
      return true;   // menus open on the release, from what the window set
    default:
      return false;
    }
  }

private:
  DiagramaRele *d_;
};

// ---- Diagram ---------------------------------------------------------------------------------------

DiagramaRele::DiagramaRele(JanelaDiagrama *janela, QWidget *paintBox, InfoGerador *topologia)
    : janela_(janela), topologia_(topologia), layout_(std::make_unique<Layout>())
{
  // Without a paint box no symbols are built, so the list stays empty, lookups return null and
  // Desenha returns at once.
  if (paintBox) {
    VinculaPaintBox(paintBox);
    Monta();
  }
}

// Unhooks the filter first, because it holds a plain pointer back to this object. The destructor
// is defined here, where Filtro and Layout are complete types, as their unique_ptr members
// require.
DiagramaRele::~DiagramaRele()
{
  DesvinculaPaintBox();
  Limpa();
}

void DiagramaRele::VinculaPaintBox(QWidget *paintBox)
{
  paintBox_ = paintBox;
  filtro_ = std::make_unique<Filtro>(this);
  paintBox->installEventFilter(filtro_.get());
  paintBox->setMouseTracking(true);
}

void DiagramaRele::DesvinculaPaintBox()
{
  // paintBox_ is a QPointer, so it is already null if the widget was destroyed before the diagram.
  if (paintBox_ && filtro_)
    paintBox_->removeEventFilter(filtro_.get());
  filtro_.reset();
  paintBox_ = nullptr;
}

void DiagramaRele::Limpa()
{
  // The indices are reset together with the containers they point into; a stale selecionado_ would
  // make SimboloSelecionado read past the end of the empty list. Pointers to symbols held by the
  // window end here too.
  simboloSob_ = barramentoSob_ = pontoSob_ = -1;
  geradorSob_ = false;
  selecionado_ = -1;
  geradorSelecionado_ = false;
  simbolos_.clear();
  barramentos_.clear();
  pontos_ = {};
  retanguloGerador_ = QRect();
}

void DiagramaRele::Monta()
{
  Limpa();
  bloqueado_ = false;
  CalculaLayout();
  // The order is also the search order of SimboloPorTipo, which takes the first match. "RL51"
  // occurs within "RL51V", so 51V has to come before 51.
  static const char *const codigos[] = {"51G", "59G", "24", "27", "59", "81", "21",
                                        "32",  "40",  "46", "49", "50", "51V", "51"};
  for (const char *c : codigos) {
    const QString codigo = QString::fromLatin1(c);
    const QPoint p = layout_->Posicao(codigo);
    simbolos_.push_back(std::make_unique<SimboloRele>(p.x(), p.y(), codigo, "RL" + codigo, this));
  }
  const QPoint g = layout_->centroGerador;
  const int r = layout_->raioGerador;
  retanguloGerador_ = Ret(g.x() - r, g.y() - r, g.x() + r, g.y() + r);
  CalculaPontos();
}

void DiagramaRele::CalculaLayout() { *layout_ = Layout(); }

void DiagramaRele::CalculaPontos()
{
  pontos_ = {};
  if (!topologia_)
    return;
  const Layout &L = *layout_;
  const InfoGerador &t = *topologia_;
  auto poe = [&](int i, int x, int y) {
    // The hit square reaches 4 pixels beyond the drawn circle: 4 + 4 = 8 on each side of the
    // centre.
    const int m = L.raioPonto + 4;
    pontos_[i] = Ret(x - m, y - m, x + m, y + m);
  };
  // A bus bar takes the place of the point at its own position, and a node shared by two
  // neighbouring slots is shown once: Ponto2 is skipped when it equals Ponto1, and Ponto3 when it
  // equals Ponto4. The slots lie at heights 112, 83, 42 and 5.
  if (t.Ponto1() && !t.BarramentoBT())
    poe(0, L.X0, L.yBarraBT);
  if (t.Ponto2() && t.Ponto2() != t.Ponto1())
    poe(1, L.X0, L.topoDJBT + L.desvioPonto2);
  if (t.Ponto3() && t.Ponto3() != t.Ponto4())
    poe(2, L.X0, L.topoDJAT + L.alturaDJ);
  if (t.Ponto4() && !t.BarramentoAT())
    poe(3, L.X0, L.margem);
}

void DiagramaRele::PosicionaSimbolos()
{
  CalculaPontos();
  for (auto &s : simbolos_) {
    const QPoint p = layout_->Posicao(s->Codigo());
    s->SetX(p.x());
    s->SetY(p.y());
  }
}

// Draws even while the diagram is blocked, so the window can refresh state colours during a
// simulation.
void DiagramaRele::Atualiza()
{
  CalculaLayout();
  PosicionaSimbolos();
  Desenha();
  if (paintBox_) {
    // update() only queues a paint, so the flag is still set when Filtro receives it.
    novo_ = true;
    paintBox_->update();
  }
}

SimboloRele *DiagramaRele::SimboloPorTipo(const QString &tipo) const
{
  // Looks for the symbol's type inside the given text, not the other way round, so text around the
  // type doesn't prevent a match.
  for (const auto &s : simbolos_)
    if (tipo.contains(s->Tipo()))
      return s.get();
  return nullptr;
}

SimboloRele *DiagramaRele::SimboloDoRele(RELE *rele) const
{
  for (const auto &s : simbolos_)
    if (std::find(s->Reles.begin(), s->Reles.end(), rele) != s->Reles.end())
      return s.get();
  return nullptr;
}

void DiagramaRele::SelecionaSimbolo(int indice)
{
  selecionado_ = indice >= 0 && indice < int(simbolos_.size()) ? indice : -1;
  geradorSelecionado_ = false;
  Atualiza();
}

void DiagramaRele::SelecionaRele(RELE *rele)
{
  int indice = -1;
  // A null relay skips the loop and leaves the index at -1, which clears the selection, as does a
  // relay attached to no symbol.
  for (std::size_t i = 0; rele && i < simbolos_.size() && indice < 0; ++i)
    if (std::find(simbolos_[i]->Reles.begin(), simbolos_[i]->Reles.end(), rele) != simbolos_[i]->Reles.end())
      indice = int(i);
  SelecionaSimbolo(indice);
}

void DiagramaRele::SelecionaGerador()
{
  geradorSelecionado_ = true;
  selecionado_ = -1;
  Atualiza();
}

void DiagramaRele::Move(int x, int y)
{
  if (bloqueado_)
    return;
  geradorSob_ = ContemPonto(retanguloGerador_, x, y);
  // Holds pointers to the stored rectangles in container order, so the index found is also the
  // index into that container.
  std::vector<const QRect *> r;
  for (const auto &s : simbolos_)
    r.push_back(&s->Retangulo());
  simboloSob_ = IndiceRetangulo(r, x, y);
  r.clear();
  for (const QRect &b : barramentos_)
    r.push_back(&b);
  barramentoSob_ = IndiceRetangulo(r, x, y);
  r.clear();
  for (const auto &p : pontos_)
    r.push_back(p ? &*p : nullptr);
  // A bus bar hides a point beneath it. The emphasis of a point changes with the next drawing,
  // since Move itself doesn't redraw.
  pontoSob_ = barramentoSob_ < 0 ? IndiceRetangulo(r, x, y) : -1;
}

void DiagramaRele::Solta(Qt::MouseButton botao, const QPoint &global)
{
  if (bloqueado_ || (botao != Qt::LeftButton && botao != Qt::RightButton))
    return;
  const bool esquerdo = botao == Qt::LeftButton;
  // Forgets the menu of an earlier release; without this, a callback that sets none would open the
  // old one again.
  popup_ = nullptr;
  if (simboloSob_ >= 0) {
    SimboloRele *s = simbolos_[simboloSob_].get();
    if (esquerdo) {
      // Selects and redraws before the callback, so the window already finds the new selection.
      // The symbol pointer stays valid because Atualiza moves symbols without rebuilding them.
      SelecionaSimbolo(simboloSob_);
      if (janela_)
        janela_->SimboloReleSelecionado(s);
    } else if (janela_) {
      janela_->MenuSimboloRele(s);
    }
  } else if (geradorSob_) {
    if (esquerdo) {
      SelecionaGerador();
      if (janela_)
        janela_->GeradorSelecionado();
    } else if (janela_) {
      janela_->MenuGerador();
    }
  } else if (barramentoSob_ >= 0) {
    selecionado_ = -1;
    geradorSelecionado_ = false;
    Atualiza();
  } else if (pontoSob_ >= 0) {
    Atualiza();
  } else if (!esquerdo && janela_) {
    janela_->MenuDiagrama();
  }
  // popup() returns without waiting for a choice, so the menu must outlive this call.
  if (popup_)
    popup_->popup(global);
}

void DiagramaRele::DuploClique()
{
  if (bloqueado_ || !janela_)
    return;
  if (simboloSob_ >= 0)
    janela_->SimboloReleDuploClique(simbolos_[simboloSob_].get());
  else if (geradorSob_)
    janela_->GeradorDuploClique();
}

// ---- Drawing ---------------------------------------------------------------------------------------

void DiagramaRele::DesenhaBarramento(QPainter &p, int x, int y, const QString &nome, double kv)
{
  const QFont base = p.font();
  p.setPen(Caneta(CorNormal, 4));
  Linha(p, x - 40, y, x + 40, y);
  p.setPen(CorNormal);
  Fonte(p, base, FonteBarra);
  Texto(p, x + 50, y - 8, nome);
  // Measured while the name's font is still set, since the voltage is written one line of that
  // font lower.
  const int h = QFontMetrics(p.font()).height();
  Fonte(p, base, FonteTensao);
  Texto(p, x + 50, y - 8 + h, FormatFloat("0.##", kv) + " kV");
  p.setFont(base);
}

// The filled circle covers the wiring that runs through the symbol's centre, so symbols have to be
// drawn after the buses.
void DiagramaRele::DesenhaSimbolo(QPainter &p, const SimboloRele &s, bool selecionado)
{
  const QFont base = p.font();
  // Selection isn't shown while blocked, which leaves the state colour readable in the text as
  // well as in the ring.
  const bool enfase = selecionado && !bloqueado_;
  p.setBrush(enfase ? CorEnfase : CorFundo);
  p.setPen(Caneta(s.Cor(), 3));
  Circulo(p, s.X(), s.Y(), RaioRele);
  p.setPen(enfase ? CorTextoEnfase : s.Cor());
  Fonte(p, base, FonteCodigo, true);
  TextoCentrado(p, s.X(), s.Y(), s.Codigo());
  p.setPen(CorNormal);
  Fonte(p, base, FonteComponente);
  for (int k = 0; k < 3; ++k) {
    const QString c = s.Componente(k);
    if (c.isEmpty())
      continue;
    const double a = AnguloComponente[k], d = RaioRele + DistanciaComponente;
    // Y grows downwards, so the names run clockwise below and to the right. The latest one, at
    // about 25 degrees, is offset by int(21.75) = 21 across and int(10.14) = 10 down.
    TextoCentrado(p, s.X() + int(std::cos(a) * d), s.Y() + int(std::sin(a) * d), c);
  }
  p.setFont(base);
}

void DiagramaRele::Desenha()
{
  // Leaves quadro_ as it was when there is no area to draw on.
  if (!paintBox_ || paintBox_->width() <= 0 || paintBox_->height() <= 0)
    return;
  const qreal dpr = paintBox_->devicePixelRatioF();
  // The pixmap is sized in device pixels while the painter works in logical ones: a 400 x 700 box
  // at ratio 2 gets 800 x 1400 pixels and the same coordinates.
  QPixmap bitmap(paintBox_->size() * dpr);
  bitmap.setDevicePixelRatio(dpr);
  const int W = paintBox_->width(), H = paintBox_->height();
  const Layout &L = *layout_;
  const InfoGerador *t = topologia_;
  {
    // Lives in its own block so that painting has ended before the pixmap is kept in quadro_.
    QPainter p(&bitmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QFont base = p.font();
    // 1. Background.
    p.fillRect(QRect(0, 0, W, H), CorFundo);
    // Used later by the opaque background mode of the point labels.
    p.setBackground(CorFundo);
    p.setBrush(Qt::NoBrush);

    // 2. High-voltage column: transformer windings and both switches.
    const int x0 = L.X0;
    const int yAlto = L.margem + L.espessuraBarra;                              // 9
    const int yTrafo1 = yAlto + L.alturaDJ + 2 * L.folga + L.raioBobina;       // 53
    const int yTrafo2 = yTrafo1 + L.folgaTrafo + L.raioBobina;                 // 76
    p.setPen(Caneta(CorNenhum, 2));
    Linha(p, x0, yAlto, x0, yTrafo1);
    Linha(p, x0, yTrafo2, x0, L.yBarraBT);
    p.setPen(Caneta(CorLinha, 2));
    // Each winding is two half turns centred 8 pixels to either side of the column, at x 32 and
    // 48, so they meet on the column at 40.
    for (int dx : {-L.raioBobina, L.raioBobina}) {
      MeiaVolta(p, x0 + dx, yTrafo1, Inferior);
      MeiaVolta(p, x0 + dx, yTrafo2, Superior);
    }
    if (t && t->Transformador()) {
      p.setPen(CorNormal);
      Texto(p, x0 + 3 * L.raioBobina, int(yTrafo1 + (yTrafo2 - yTrafo1) * 0.5 - L.raioBobina * 0.5),
            QString::fromUtf8(static_cast<DEVICE *>(t->Transformador())->name()));
    }
    auto disjuntor = [&](LOGICO *dj, int x, int y) {
      p.setPen(Caneta(CorNormal, 2));
      p.setBrush(CorFundo);
      Retangulo(p, x, y, x + 21, y + 21);
      // A closed switch gets a filled inner square; an open one, or one with no state object,
      // stays hollow.
      if (dj->state() && dj->state()->fechado(0)) {
        p.setBrush(CorNormal);
        Retangulo(p, x + 5, y + 5, x + 16, y + 16);
      }
      p.setBrush(Qt::NoBrush);
    };
    if (t && t->DisjuntorBT())
      disjuntor(t->DisjuntorBT(), L.djEsquerda + 5, L.topoDJBT + 12);
    if (t && t->DisjuntorAT())
      disjuntor(t->DisjuntorAT(), L.djEsquerda + 5, L.topoDJAT + 2);

    // 3. Wiring to the relays, with the current and voltage transformers.
    const int yTP = L.linhas[0], yTC = yTP + L.quedaTC, xC = L.colunaCorrente, xV = xC + 40;
    p.setPen(Caneta(CorLinha, 2));
    p.setBrush(Qt::NoBrush);
    Linha(p, x0, L.yBarraBT, x0, yTC);
    // Runs straight through the generator's position; the generator's filled ellipse, drawn later,
    // covers that stretch.
    Linha(p, x0, yTC, x0, yTC + L.comprimentoLinha);
    Linha(p, x0, yTP, x0 + 50, yTP);
    // The 20 pixels left open between x 90 and 110 hold the two facing coils of the voltage
    // transformer.
    Linha(p, x0 + 70, yTP, xV, yTP);
    Linha(p, xV, yTP, xV, L.linhas[8]);
    Linha(p, x0, yTC, xC, yTC);
    Linha(p, xC, yTC, xC, L.linhas[8]);
    for (int n = 0; n < 4; ++n)
      Linha(p, xC, L.linhas[n], L.colunaTensao, L.linhas[n]);
    Linha(p, xC, L.linhas[8], xV, L.linhas[8]);
    for (int i = 0; i < 2; ++i) {
      MeiaVolta(p, x0 + 2, yTC + 16 * i + 8, Esquerda);
      MeiaVolta(p, x0 + 50, yTP - 8 + 16 * i, Direita);
      MeiaVolta(p, x0 + 74, yTP - 8 + 16 * i, Esquerda);
    }

    // 4. Neutral bracket below the generator.
    const int s0 = L.topoNeutro + L.elevacaoSuporte, s1 = s0 + L.profundidadeSuporte, sw = L.larguraSuporte / 2;
    Linha(p, x0 - sw, s1, x0 + sw, s1);
    Linha(p, x0 + sw, s1, x0 + sw, s0);
    Linha(p, x0 - sw, s1, x0 - sw, s0);

    // 5. Neutral current transformer.
    const int yTCN = L.topoTCNeutro + L.folgaTCNeutro + 8;   // 550
    MeiaVolta(p, x0 + 2, yTCN, Esquerda);
    MeiaVolta(p, x0 + 2, yTCN + 16, Esquerda);
    Linha(p, x0, yTCN + 8, xC, yTCN + 8);

    // 6. Grounding transformer, resistor and ground.
    const int yA = L.topoAterramento;   // 582
    Linha(p, x0, L.yBarraBT + L.comprimentoLinha, x0, yA + 5);
    for (int i = 0; i < 3; ++i) {
      MeiaVolta(p, x0, yA + 12 + 16 * i, Direita);
      MeiaVolta(p, x0 + 20, yA + 12 + 16 * i, Esquerda);
    }
    const int yB = yA + 5 + 6 * L.raioBobina + 4;   // 639
    Linha(p, x0, yB - 5, x0, yB);
    Linha(p, x0, yB, x0, yB + 10);
    const int yT = yB + 10;
    Linha(p, x0 - 11, yT, x0 + 11, yT);
    Linha(p, x0 - 5, yT + 4, x0 + 5, yT + 4);
    Linha(p, x0 - 2, yT + 8, x0 + 2, yT + 8);
    Linha(p, x0 + 20, yA, x0 + 20, yA + 5);
    Linha(p, x0 + 20, yB - 5, x0 + 20, yB);
    Linha(p, L.xResistor, yA, L.xResistor, yB + 1);
    p.setBrush(CorFundo);
    // Drawn after the line through it, so the fill hides the wire inside the resistor.
    Retangulo(p, L.xResistor - 5, yA + 5, L.xResistor + 5, yA + 5 + L.alturaResistor);
    p.setBrush(Qt::NoBrush);
    Linha(p, x0 + 20, yA, xC, yA);
    Linha(p, x0 + 20, yB, xC, yB);
    Linha(p, xC, yA, xC, yB);

    // 7. Bus bars.
    barramentos_.clear();
    if (t && t->BarramentoBT()) {
      BARMTO *b = t->BarramentoBT();
      DesenhaBarramento(p, x0, L.yBarraBT, QString::fromUtf8(b->DEVICE::name()), b->vnom());
      barramentos_.push_back(Ret(x0, L.yBarraBT, x0 + L.larguraBarra, L.yBarraBT + L.espessuraBarra));
    }
    if (t && t->BarramentoAT()) {
      BARMTO *b = t->BarramentoAT();
      DesenhaBarramento(p, x0, yAlto, QString::fromUtf8(b->DEVICE::name()), b->vnom());
      barramentos_.push_back(Ret(x0, yAlto, x0 + L.larguraBarra, yAlto + L.espessuraBarra));
    }

    // 8. Points of the topology.
    NO *nos[4] = {t ? t->Ponto1() : nullptr, t ? t->Ponto2() : nullptr, t ? t->Ponto3() : nullptr,
                  t ? t->Ponto4() : nullptr};
    Fonte(p, base, FontePonto);
    for (int i = 0; i < 4; ++i) {
      // Both tests are needed: the slots date from the last CalculaPontos, while the nodes are
      // read from the topology now.
      if (!pontos_[i] || !nos[i])
        continue;
      const QPoint c = pontos_[i]->center() + QPoint(1, 1);   // QRect's centre of an even side is one short
      p.setPen(Qt::NoPen);
      p.setBrush(i == pontoSob_ ? CorEnfase : CorNenhum);
      Circulo(p, c.x(), c.y(), L.raioPonto);
      const QString rotulo = "#" + QString::number(nos[i]->id());
      p.setPen(CorNormal);
      // Paints the background behind the label so that lines crossing it don't run through the
      // text.
      p.setBackgroundMode(Qt::OpaqueMode);
      Texto(p, c.x() + 10, int(c.y() - QFontMetrics(p.font()).height() * 0.5), rotulo);
      p.setBackgroundMode(Qt::TransparentMode);
    }
    p.setFont(base);

    // 9. Generator.
    const QPoint g = L.centroGerador;
    const int rg = L.raioGerador;
    p.setPen(Caneta(CorNormal, 3));
    // The fill also hides the column line behind the generator, so this step must follow the
    // wiring.
    p.setBrush(geradorSelecionado_ && !bloqueado_ ? CorEnfase : CorFundo);
    Elipse(p, g.x() - rg, g.y() - rg, g.x() + rg, g.y() + rg);
    retanguloGerador_ = Ret(g.x() - rg, g.y() - rg, g.x() + rg, g.y() + rg);
    p.setBrush(Qt::NoBrush);
    Senoide(p, g.x(), g.y(), 2 * (rg - L.margemSenoide));

    // 10. Symbols.
    for (std::size_t i = 0; i < simbolos_.size(); ++i)
      DesenhaSimbolo(p, *simbolos_[i], int(i) == selecionado_);

    // 11. Legend, bottom right.
    Fonte(p, base, FonteLegenda);
    const QFontMetrics fm(p.font());
    const int h = fm.height();
    // The width comes from the longest of the four words, plus a colour square of side h and a gap
    // of 3.
    const int x = W - (fm.horizontalAdvance("Sensibilizado") + h + 3) - 2;
    // Four squares and three gaps of 4 make 4 * h + 12. With h = 14 and H = 700 the rows start at
    // 625, 643, 661 and 679, and the last ends 7 pixels above the bottom.
    const int y0 = H - (4 * h + 12) - 7;
    const struct
    {
      const char *texto;
      QColor cor;
    } itens[] = {{"Normal", CorNormal}, {"Sensibilizado", CorSensibilizou}, {"Alarme", CorAlarme}, {"Operou", CorOperou}};
    for (int i = 0; i < 4; ++i) {
      const int y = y0 + i * (h + 4);
      p.setPen(Qt::NoPen);
      p.setBrush(itens[i].cor);
      Retangulo(p, x, y, x + h, y + h);
      p.setPen(CorNenhum);
      Texto(p, x + h + 3, y, QString::fromLatin1(itens[i].texto));
    }
  }
  quadro_ = bitmap;
}

} // namespace quelvar
