// The template of one contingency of the protection test: the relays whose response the test
// checks and, for each, whether it is expected to pick up ("Sensibiliza") and to operate ("Opera").
// The dialog edits the template in place, so both Ok and "Fechar" keep what was done.
//
// The grid's row 0 holds the titles "Relé", "Sensibiliza", "Opera"; row r shows entry r - 1 with
// its flags as "1"/"0", drawn as a ticked or empty box. A left click on a flag flips it; setting
// "Opera" sets "Sensibiliza" too, clearing either leaves the other. A relay is added from the
// combo unless some cell of the grid (titles included) already reads its name, ignoring case.
#ifndef NUCLEO_FERRAMENTAS_QUELVAR_UQUELVAR_GABARITO_H
#define NUCLEO_FERRAMENTAS_QUELVAR_UQUELVAR_GABARITO_H

#include "Nucleo/Plataforma/Dialogo.h"

#include <QStringList>

#include <vector>

class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;
class QWidget;
class RELE;

namespace simulacao {
struct DadosSimulacao;
}

class TwQUELVAR_GABARITO : public DialogoBase
{
  Q_OBJECT

public:
  TwQUELVAR_GABARITO(QWidget *dono, simulacao::DadosSimulacao *gabarito, const std::vector<RELE *> &reles);

  void PreencheGrade();
  // A release of the mouse button over the grid's cell (row, column; -1 outside the cells).
  void gridGabaritoMouseUp(Qt::MouseButton botao, int linha, int coluna);
  void btnAdicionarReleClick();
  void btnRemoverClick();
  void btnOkClick();
  void btnFecharClick();

  QStringList NomesReles;

  QWidget *pnlGabarito, *PanelOpcoes;
  QLabel *lblComboRele;
  QComboBox *cmbReles;
  QPushButton *btnAdicionarRele, *btnRemover, *btnAjuda, *btnOk, *btnFechar;
  QTableWidget *gridGabarito;

protected:
  bool eventFilter(QObject *alvo, QEvent *evento) override;

private:
  simulacao::DadosSimulacao *gabarito_;
};

#endif
