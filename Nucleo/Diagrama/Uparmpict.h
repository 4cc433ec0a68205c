// "Modifica Parâmetro em Figuras": the drawing attributes of the figures selected on a one-line
// diagram. Figure attributes (line style, width, colour, rotation of shunt figures) act on every
// drawing command of every selected figure; text attributes (font, size, style, colour,
// visibility, position) on the first text of each. Every change is made at once on the diagram's
// pictures, which the diagram window (wWINDS) then repaints; there is nothing to confirm or undo.
#ifndef NUCLEO_DIAGRAMA_UPARMPICT_H
#define NUCLEO_DIAGRAMA_UPARMPICT_H

#include "Nucleo/Plataforma/Dialogo.h"

#include <QPointer>

#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QToolButton;
class QWidget;
class CANVAS;
class CMMD;
class PICT;
class TXT;

// Colour code of an entry of the colour lists (1 for none or an unknown entry), and back (0 for
// an unknown code).
int CodigoCor(int indice);
int IndiceCor(int codigo);

class TwPARMPICT : public DialogoBase
{
  Q_OBJECT

public:
  explicit TwPARMPICT(QWidget *dono);

  // Takes the canvas's selection and shows the first figure's and first text's attributes.
  void Mostra(CANVAS *canvas);

  CANVAS *CanvasEditado = nullptr;
  std::vector<PICT *> Figuras;
  std::vector<TXT *> Textos;

  QGroupBox *GBPict;
  QLabel *LBEstilo, *LBEspessura;
  QComboBox *CBEstilo, *CBEspessura;
  QToolButton *SBLinePlus, *SBLineMinus, *SBRotate;
  QCheckBox *CBApplyColorText;
  QListWidget *CLBColorPict;
  QGroupBox *GBText;
  QLabel *LabelFont, *LabelSize;
  QComboBox *CBFont, *CBSize;
  QToolButton *SBFontPlus, *SBFontMinus, *SBBold, *SBItalic;
  QLabel *Imagem, *LabelPosicaoTexto;
  QWidget *PositionUpDown, *PositionLeftRight;
  QToolButton *PositionUp, *PositionDown, *PositionLeft, *PositionRight;
  QListWidget *CLBColor;
  QCheckBox *CBVisivel;
  QPushButton *BtnClose;

private:
  void CBEstiloChange();
  void CBEspessuraChange();
  void SBLinePlusClick();
  void SBLineMinusClick();
  void SBRotateClick();
  void CBApplyColorTextClick();
  void CLBColorPictClick();
  void CBFontChange();
  void CBSizeChange();
  void SBFontPlusClick();
  void SBFontMinusClick();
  void SBBoldClick();
  void SBItalicClick();
  void PositionUpDownClick(bool cima);
  void PositionLeftRightClick(bool direita);
  void CLBColorClick();
  void CBVisivelClick();
  void BtnCloseClick();

  // The drawing commands of a figure: every command but its texts.
  static std::vector<CMMD *> Desenho(PICT *figura);
  void Redesenha();
  void PassoFonte(TXT *texto, int passo);
  void PassoLinha(int passo);
  void Estilo(int estilo, QToolButton *botao, QToolButton *outro);
  void Desloca(double angulo, int sentido);
};

extern QPointer<TwPARMPICT> wPARMPICT;

#endif
