// What the two fault dialogs (bus and line) share: four rows of fault impedance, phases A, B, C and
// the ground, each with its "Curto" and "Aberto" boxes and its R + jX panel, placed on the dialog's
// schematic.
//
// The boxes encode two fixed impedances: "Curto" writes 0 + j1e-9 and is recognised for |Z| <=
// 1e-5; "Aberto" writes 0 + j1e9 and is recognised for |Z| >= 1e8 (tested first); with neither
// ticked the panel shows R and X ("0.000") and they are written as typed. At most one box of a row
// is ticked, and the row's panel is shown exactly when none is. On a target that is not
// three-phase the phase rows and the ground "Aberto" box are hidden, the ground's "Curto" reads
// "Curto Ideal", and only the ground impedance is shown and written. Every R and X text must be a
// number, hidden ones too.
#ifndef NUCLEO_EVENTOS_UCURTO_H
#define NUCLEO_EVENTOS_UCURTO_H

#include "Nucleo/Eventos/Uevento.h"
#include "utils/numeric/denso.h"

#include <QPoint>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPainter;
class QPushButton;

// Where a dialog puts each row's boxes and panel (rows A, B, C, G), in pixels of its schematic.
struct PosicoesCurto
{
  QPoint curto[4];
  QPoint aberto[4];
  QPoint painel[4];
};

class TwCURTO : public TwEVENTO
{
  Q_OBJECT

public:
  static constexpr double ZCurto = 1e-9, ZAberto = 1e9;
  static constexpr double LimiteCurto = 1e-5, LimiteAberto = 1e8;

  TwCURTO(QWidget *dono, const PosicoesCurto &posicoes, int ajuda);

  bool ExisteErro() override;
  // Boxes and panels by the target's phase model.
  void AtualizaFases();

  QCheckBox *chkShortA, *chkOpenA, *chkShortB, *chkOpenB, *chkShortC, *chkOpenC;
  QCheckBox *chkShortG, *chkOpenG;
  QWidget *PanelA, *PanelB, *PanelC, *PanelG;
  QLineEdit *Ra, *Xa, *Rb, *Xb, *Rc, *Xc, *Rg, *Xg;
  QPushButton *btnAjuda;

protected:
  enum Linha { FaseA, FaseB, FaseC, Terra };
  virtual bool Trifasico() = 0;
  // The event's impedances into the rows.
  void MostraImpedancias(complex zg, complex za, complex zb, complex zc);
  // The rows into the event's impedances: the phases only on a three-phase target.
  void GravaImpedancias(complex &zg, complex &za, complex &zb, complex &zc);
  bool Curto(int linha) const;
  // The lines of the schematic, pen width 2: each phase from its terminal (xInicio, yFase) to the
  // star 108 pixels right of xCaixas, with a gap over the row's boxes and panel unless its "Curto"
  // is ticked; off three-phase one line from (xUnica, yFase[1]). The ground leaves the star at the
  // middle phase, with its own gap, and goes down to the earth symbol at yTerra. Each terminal gets
  // a filled dot.
  void DesenhaLigacoes(QPainter &p, const int xInicio[3], const int yFase[3], int xCaixas, int xUnica,
                       int yTerra);

private:
  struct LinhaCurto
  {
    QCheckBox *curto, *aberto;
    QWidget *painel;
    QLabel *rotulo;
    QLineEdit *r, *x;
  };
  void CaixaClick(int linha, bool curto);
  void MostraLinha(int linha, complex z);
  complex LeLinha(int linha) const;

  LinhaCurto linhas_[4];
};

#endif
