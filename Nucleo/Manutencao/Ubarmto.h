// "Dados do Barramento": one point of a substation's node graph, a plain node or a bus-bar
// section. It shows and changes the point's number and, for a bus bar, its name, owning company
// and nominal voltage; it lists the devices connected to the point and shows the bus bar's
// present voltage (magnitude and angle per phase). OK checks every entry before it writes
// anything into the point and the bus bar; the caller brings the topology up to date. Cancel
// writes nothing.
#ifndef NUCLEO_MANUTENCAO_UBARMTO_H
#define NUCLEO_MANUTENCAO_UBARMTO_H

#include "Nucleo/Plataforma/Dialogo.h"

class GradeTexto;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class NO;

class TwBARMTO : public DialogoBase
{
  Q_OBJECT

public:
  // novo: 1 when the caller has just created the point (captions "Adicionando ...").
  TwBARMTO(QWidget *dono, int novo, NO *ponto);

  // The phase model the dialog shows: the bus bar's, or that of the bus a plain node belongs to
  // (0 without one).
  int ModeloFase() const { return modelo_; }

  QGroupBox *GroupIdentificacao, *GroupNominal, *GroupConexao, *GroupOperacao;
  QLabel *lblID, *lblName, *lblCompany;
  QLineEdit *edtID, *edtName;
  QComboBox *cmbCompany;
  GradeTexto *grdNominal, *grdOperation;
  QTabWidget *PageModelos;
  QWidget *TabShunts, *TabSeries;
  GradeTexto *GridPtos_Shs, *GridPtos_Cnx;
  QPushButton *btnOK, *btnCancel;

protected:
  void FormShow() override;

private:
  void LeModeloFase();
  void MostraDados();
  void CarregaPonto();
  void MostraConexoesShunt();
  void MostraConexoesSerie();
  void btnOKClick();
  bool ExisteErro();
  void GravaPonto();

  NO *ponto_;
  int novo_;
  int modelo_ = 0;
};

#endif
