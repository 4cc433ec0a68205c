/*
 * Turns four complex impedances into check boxes and texts, and back. MostraImpedancias fills the
 * rows through MostraLinha; a change of any box runs CaixaClick, which updates its partner, the
 * panel and the drawing; GravaImpedancias reads the rows with LeLinha. The derived dialog decides
 * through Trifasico which rows count and must call AtualizaFases when its target changes. The
 * public widget pointers are second names for the objects held in linhas_.
 */
#include "Nucleo/Eventos/Ucurto.h"

#include "Nucleo/Plataforma/Caixas.h"
#include "Nucleo/Plataforma/Cria.h"
#include "Nucleo/Plataforma/Numeros.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr int LarguraCaixa = 50, LarguraCaixaIdeal = 70, AlturaCaixa = 17;
constexpr int LarguraPainel = 102, AlturaPainel = 37, LarguraEdit = 40;

// The box at its width, or wider when its caption would not fit.
void Largura(QCheckBox *c, int largura)
{
  c->setFixedSize(std::max(largura, c->sizeHint().width()), AlturaCaixa);
}

const char *const RotuloTerra = "Rg (pu)      Xg (pu)";
const char *const RotuloEquivalente = "Req (pu)    Xeq (pu)";

} // namespace

TwCURTO::TwCURTO(QWidget *dono, const PosicoesCurto &posicoes, int ajuda) : TwEVENTO(dono)
{
  // The entries follow enum Linha (A, B, C, ground), because one index i serves this table,
  // posicoes and linhas_.
  static const struct
  {
    const char *curto, *aberto, *painel, *rotulo, *r, *x, *legenda;
  } nomes[4] = {
      {"chkShortA", "chkOpenA", "PanelA", "LabelPanelA", "Ra", "Xa", "Ra (pu)      Xa (pu)"},
      {"chkShortB", "chkOpenB", "PanelB", "LabelPanelB", "Rb", "Xb", "Rb (pu)      Xb (pu)"},
      {"chkShortC", "chkOpenC", "PanelC", "LabelPanelC", "Rc", "Xc", "Rc (pu)      Xc (pu)"},
      {"chkShortG", "chkOpenG", "PanelG", "LabelPanelG", "Rg", "Xg", RotuloTerra},
  };
  for (int i = 0; i < 4; ++i) {
    LinhaCurto &l = linhas_[i];
    l.curto = Cria<QCheckBox>(PaintBox, nomes[i].curto, QStringLiteral("Curto"));
    l.aberto = Cria<QCheckBox>(PaintBox, nomes[i].aberto, QStringLiteral("Aberto"));
    for (QCheckBox *c : {l.curto, l.aberto}) {
      // A narrow gap between box and text keeps the captions within the boxes' widths.
      c->setStyleSheet(QStringLiteral("QCheckBox { spacing: 2px; }"));
      Largura(c, LarguraCaixa);
    }
    l.curto->move(posicoes.curto[i]);
    l.aberto->move(posicoes.aberto[i]);
    // Ticked before the signals are connected, so CaixaClick does not run while the row still has
    // no panel.
    l.curto->setChecked(true);

    l.painel = Cria<QWidget>(PaintBox, nomes[i].painel);
    l.painel->setFixedSize(LarguraPainel, AlturaPainel);
    l.painel->move(posicoes.painel[i]);
    l.painel->hide();
    l.rotulo = Cria<QLabel>(l.painel, nomes[i].rotulo, QString::fromUtf8(nomes[i].legenda));
    l.r = Cria<QLineEdit>(l.painel, nomes[i].r, QStringLiteral("0.0000"));
    l.x = Cria<QLineEdit>(l.painel, nomes[i].x, QStringLiteral("0.0000"));
    for (QLineEdit *e : {l.r, l.x}) {
      e->setFixedWidth(LarguraEdit);
      e->setTextMargins(0, 0, 0, 0);
    }
    auto *campos = new QHBoxLayout;
    campos->setSpacing(2);
    campos->addWidget(l.r);
    campos->addWidget(Cria<QLabel>(l.painel, "lblJ", QStringLiteral("+j")));
    campos->addWidget(l.x);
    campos->addStretch(1);
    auto *painel = Cria<QVBoxLayout>(l.painel, "layPainel");
    painel->setContentsMargins(0, 0, 0, 0);
    painel->setSpacing(1);
    painel->addWidget(l.rotulo);
    painel->addLayout(campos);

    // toggled also fires on setChecked, so rows filled from an event go through the same path as a
    // user's click.
    connect(l.curto, &QCheckBox::toggled, this, [this, i] { CaixaClick(i, true); });
    connect(l.aberto, &QCheckBox::toggled, this, [this, i] { CaixaClick(i, false); });
    for (QLineEdit *e : {l.r, l.x})
      connect(e, &QLineEdit::textChanged, this, [this] { AtualizaOk(); });
  }
  chkShortA = linhas_[FaseA].curto, chkOpenA = linhas_[FaseA].aberto;
  chkShortB = linhas_[FaseB].curto, chkOpenB = linhas_[FaseB].aberto;
  chkShortC = linhas_[FaseC].curto, chkOpenC = linhas_[FaseC].aberto;
  chkShortG = linhas_[Terra].curto, chkOpenG = linhas_[Terra].aberto;
  PanelA = linhas_[FaseA].painel, PanelB = linhas_[FaseB].painel;
  PanelC = linhas_[FaseC].painel, PanelG = linhas_[Terra].painel;
  Ra = linhas_[FaseA].r, Xa = linhas_[FaseA].x, Rb = linhas_[FaseB].r, Xb = linhas_[FaseB].x;
  Rc = linhas_[FaseC].r, Xc = linhas_[FaseC].x, Rg = linhas_[Terra].r, Xg = linhas_[Terra].x;

  btnAjuda = CriaAjuda(ajuda);
}

bool TwCURTO::Curto(int linha) const
{
  return linhas_[linha].curto->isChecked();
}

void TwCURTO::CaixaClick(int linha, bool curto)
{
  const LinhaCurto &l = linhas_[linha];
  QCheckBox *caixa = curto ? l.curto : l.aberto;
  // Ticking "Aberto" over "Curto" unticks "Curto", whose signal re-enters this method and shows
  // the panel; the setVisible below then runs last and hides it. Setting the visibility before the
  // unticking would leave the panel on screen.
  if (caixa->isChecked())
    (curto ? l.aberto : l.curto)->setChecked(false);
  // The ground row is in use on every target, the phase rows only on a three-phase one.
  l.painel->setVisible(!caixa->isChecked() && (linha == Terra || Trifasico()));
  PaintBox->update();
}

// Changes visibility, captions and widths but no tick or text, so hidden phase rows come back as
// they were if a three-phase target is chosen later.
void TwCURTO::AtualizaFases()
{
  const bool tri = Trifasico();
  for (int i = FaseA; i <= FaseC; ++i) {
    const LinhaCurto &l = linhas_[i];
    l.curto->setVisible(tri);
    l.aberto->setVisible(tri);
    l.painel->setVisible(tri && !l.curto->isChecked() && !l.aberto->isChecked());
  }
  chkOpenG->setVisible(tri);
  linhas_[Terra].rotulo->setText(QString::fromUtf8(tri ? RotuloTerra : RotuloEquivalente));
  chkShortG->setText(tri ? QStringLiteral("Curto") : QStringLiteral("Curto Ideal"));
  // Comes after the new caption, since Largura measures it.
  Largura(chkShortG, tri ? LarguraCaixa : LarguraCaixaIdeal);
  PaintBox->update();
}

void TwCURTO::MostraLinha(int linha, complex z)
{
  const LinhaCurto &l = linhas_[linha];
  if (std::abs(z) >= LimiteAberto) {
    // The row starts with "Curto" ticked; ticking "Aberto" makes CaixaClick untick it.
    l.aberto->setChecked(true);
  } else if (std::abs(z) <= LimiteCurto) {
    l.curto->setChecked(true);
  } else {
    // The texts go in before the boxes are cleared, so the panel is already filled when CaixaClick
    // shows it. 0.02 + j0.1 appears as 0.020 and 0.100.
    l.r->setText(FormatFloat("0.000", z.real()));
    l.x->setText(FormatFloat("0.000", z.imag()));
    l.curto->setChecked(false);
    l.aberto->setChecked(false);
  }
}

// Parameters run ground, A, B, C, unlike the row numbers, which put the ground last;
// GravaImpedancias takes the same order.
void TwCURTO::MostraImpedancias(complex zg, complex za, complex zb, complex zc)
{
  if (Trifasico()) {
    MostraLinha(FaseA, za);
    MostraLinha(FaseB, zb);
    MostraLinha(FaseC, zc);
    MostraLinha(Terra, zg);
    return;
  }
  // Off three-phase the ground has no "Aberto": a large impedance shows as numbers.
  if (std::abs(zg) <= LimiteCurto) {
    chkShortG->setChecked(true);
  } else {
    Rg->setText(FormatFloat("0.000", zg.real()));
    Xg->setText(FormatFloat("0.000", zg.imag()));
    chkShortG->setChecked(false);
    chkOpenG->setChecked(false);
  }
}

// Both texts are read first and a ticked box then replaces the result, so the numbers left in a
// hidden panel have no effect on it.
complex TwCURTO::LeLinha(int linha) const
{
  const LinhaCurto &l = linhas_[linha];
  complex z(TextoParaReal(l.r->text().trimmed()), TextoParaReal(l.x->text().trimmed()));
  if (l.curto->isChecked())
    z = complex(0.0, ZCurto);
  if (l.aberto->isChecked())
    z = complex(0.0, ZAberto);
  return z;
}

void TwCURTO::GravaImpedancias(complex &zg, complex &za, complex &zb, complex &zc)
{
  if (Trifasico()) {
    // Off three-phase these are skipped and za, zb and zc keep the values the caller passed in.
    za = LeLinha(FaseA);
    zb = LeLinha(FaseB);
    zc = LeLinha(FaseC);
  }
  zg = LeLinha(Terra);
}

bool TwCURTO::ExisteErro()
{
  if (TwEVENTO::ExisteErro())
    return true;
  static const struct
  {
    int linha;
    bool reatancia;
    const char *texto;
  } testes[] = {
      {FaseA, false, "A resistência do curto na fase A deve ser um número!"},
      {FaseA, true, "A reatância do curto na fase A deve ser um número!"},
      {FaseB, false, "A resistência do curto na fase B deve ser um número!"},
      {FaseB, true, "A reatância do curto na fase B deve ser um número!"},
      {FaseC, false, "A resistência do curto na fase C deve ser um número!"},
      {FaseC, true, "A reatância do curto na fase C deve ser um número!"},
      {Terra, false, "A resistência do curto para a terra deve ser um número!"},
      {Terra, true, "A reatância do curto para a terra deve ser um número!"},
  };
  // The first text that fails ends the check, so the table's order decides which message is shown:
  // A's resistance before its reactance, the ground last.
  for (const auto &t : testes) {
    const LinhaCurto &l = linhas_[t.linha];
    if (!EhNumero((t.reatancia ? l.x : l.r)->text())) {
      MostraErro(QString::fromUtf8(t.texto));
      return true;
    }
  }
  LimpaErro();
  return false;
}

void TwCURTO::DesenhaLigacoes(QPainter &p, const int xInicio[3], const int yFase[3], int xCaixas,
                              int xUnica, int yTerra)
{
  // The offsets are shared by both dialogs. With xCaixas = 96 the gap is 96 to 190, the star
  // stands at 204 and the earth line, 120 further on, at 324.
  const int xFimCaixas = xCaixas + 94, xEstrela = xCaixas + 108;
  const bool tri = Trifasico();
  p.setPen(QPen(Qt::black, 2));
  // A line from (x1, y) to (x2, y) with a gap over [xa, xb] unless the row is short-circuited.
  auto ramo = [&p](int x1, int xa, int xb, int x2, int y, bool curto) {
    p.drawLine(x1, y, xa, y);
    if (curto)
      p.drawLine(xa, y, xb, y);
    p.drawLine(xb, y, x2, y);
  };
  if (tri) {
    for (int i = 0; i < 3; ++i)
      ramo(xInicio[i], xCaixas, xFimCaixas, xEstrela, yFase[i], Curto(i));
    p.drawLine(xEstrela, yFase[0], xEstrela, yFase[2]);
  } else {
    p.drawLine(xUnica, yFase[1], xEstrela, yFase[1]);
  }
  const int xTerra = xEstrela + 120;
  // The ground's gap starts 14 pixels right of the star and ends 12 short of the earth line,
  // leaving a stub at each side.
  ramo(xEstrela, xEstrela + 14, xEstrela + 108, xTerra, yFase[1], Curto(Terra));
  p.drawLine(xTerra, yFase[1], xTerra, yTerra);
  // Earth symbol: four bars 6 pixels apart, shrinking from 28 to 20, 12 and 4 pixels wide.
  for (int k = 0; k < 4; ++k)
    p.drawLine(xTerra - 14 + 4 * k, yTerra + 6 * k, xTerra + 14 - 4 * k, yTerra + 6 * k);

  p.setPen(QPen(Qt::black, 1));
  p.setBrush(Qt::black);
  auto ponto = [&p](int x, int y) { p.drawEllipse(QRect(x - 5, y - 5, 10, 10)); };
  if (tri)
    for (int i = 0; i < 3; ++i)
      ponto(xInicio[i], yFase[i]);
  else
    ponto(xUnica, yFase[1]);
  // Leaves the painter without a fill, so that shapes the caller draws next are not painted black.
  p.setBrush(Qt::NoBrush);
}
