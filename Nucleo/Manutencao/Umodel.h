// A control model's parameters in a grid of three columns, "Parâmetro", "Unid" and "Valor", of
// which only "Valor" is edited, and the dialog "Dados do Modelo" that edits one model in it.
//
// The grid lists the printed parameters of the model's own group (PARM::lista set), in the
// model's order, one per row; a model without any gives one empty row. Values are kept in per
// unit and shown times FatorUnidade of their unit text ("%" 0.05 shows 5, "MW" 0.3 shows 30 on
// 100 MVA), formatted "0.########"; writing back divides by the same factor. Names are matched
// exactly, letter case included.
//
// Nothing is written from a grid before every value cell was checked (ParametrosValidos): the
// device dialogs and TwMODEL refuse a cell that is not a number with 1009 and stay open.
#ifndef NUCLEO_MANUTENCAO_UMODEL_H
#define NUCLEO_MANUTENCAO_UMODEL_H

#include "Nucleo/Plataforma/Dialogo.h"

#include <QStringList>

class GradeTexto;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;
class MODEL;

// The look of an edit the user cannot change: the background of buttons.
void FundoInativo(QWidget *controle);

// A grid's height for its header and that many rows.
int AlturaGrade(GradeTexto *grade, int linhas);

// A grid of three columns with these headers, the first two fixed, the third edited in place.
GradeTexto *CriaGradeValores(QWidget *pai, const char *nome, const QStringList &cabecalhos);

// Fills the grid from the model; the edit, when given, shows the model's name.
void MostraParametrosModelo(GradeTexto *grade, MODEL *model, QLineEdit *id = nullptr);
// Writes the value column into the same-named parameters of the model (printed or not); rows
// naming no parameter are skipped, an empty cell writes 0. Nothing when the grid was hidden
// (QWidget::hide) or shows no parameter. A cell that still reads as MostraParametrosModelo shows
// the parameter's present value writes nothing, so that a value the text rounds stays whole. The
// cells must have passed ParametrosValidos.
void GravaParametrosModelo(GradeTexto *grade, MODEL *model);
// Copies the printed parameter values of the source into the same-named printed parameters of
// the target's own group, and of each same-named sub-group one level down; nothing is created.
// False when either model is missing.
bool CopiaParametrosModelo(MODEL *fonte, MODEL *destino);
// Whether every value cell of a grid GravaParametrosModelo would write reads as a number;
// otherwise the error 1009 "Número inválido." was shown and the cell made current.
bool ParametrosValidos(GradeTexto *grade);

// "Dados do Modelo": one model's name and parameters. OK checks every value, writes them into
// the model and closes with 1; Cancel writes nothing. The model stays the caller's.
class TwMODEL : public DialogoBase
{
  Q_OBJECT

public:
  TwMODEL(QWidget *dono, MODEL *model);

  QGroupBox *GroupDIdentificacao, *GroupDParametros, *GroupDOK;
  QLabel *LabelPARMId;
  QLineEdit *EditPARMId;
  GradeTexto *GridPARM;
  QPushButton *BitBtnDeviceOK, *BitBtnDeviceCancelar;

protected:
  void BitBtnDeviceOKClick();
  void BitBtnDeviceCancelarClick();

  MODEL *Modelo;
};

#endif
