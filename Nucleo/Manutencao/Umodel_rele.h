// "Editar Parâmetros de Modelo" for one sub-model of a protective relay: the model-parameter
// dialog with a box "Conexão do Relé" that shows the relay's bases and its pickup in engineering
// units. The base voltage is the nominal voltage of the bus (or bus bar) the relay measures: its
// voltage point, else the device of its first current input, else its frequency point. From it
// come the base current (MVAbase x 1000 / (sqrt 3 x kV)), impedance (kV² / MVAbase) and frequency
// (Hzbase), and the pickup's unit by function: "Ohm" (21, 40), "kV/Hz" (24), "kV" (25, 27, 47, 59,
// 59G), "A" (46, 50, 51, 51G, 51V, 87), "Hz" (81u, 81o), else "pu".
//
// The pickup is typed either in the grid (per unit, the value OK stores) or in EditPickup; each
// follows the other. A button opens the bus-bar dialog on the bus bar behind the base voltage;
// the bases are computed again when it closes. The box is hidden when the sub-model has no
// parameter "pickup" or no base voltage is found. OK refuses a pickup that is not a number, in
// the grid or in EditPickup.
#ifndef NUCLEO_MANUTENCAO_UMODEL_RELE_H
#define NUCLEO_MANUTENCAO_UMODEL_RELE_H

#include "Nucleo/Manutencao/Umodel.h"

class QComboBox;
class BARMTO;
class DEVICE;
class NO;
class RELE;

class TwMODEL_RELE : public TwMODEL
{
  Q_OBJECT

public:
  // A null relay raises std::runtime_error "Relé indefinido!".
  TwMODEL_RELE(QWidget *dono, RELE *rele, MODEL *model);

  QComboBox *ModelId;
  QGroupBox *GroupConexaoRele;
  QLabel *LabelTensaoBase, *LabelPotenciaBase, *LabelPickup;
  QLineEdit *EditTensaoBase, *EditPotenciaBase, *EditPickup;
  QPushButton *ButtonEditarTensaoBase;

  bool TemPickup() const { return temPickup_; }
  double TensaoBase() const { return tensaoBase_; }
  double CorrenteBase() const { return correnteBase_; }
  double ImpedanciaBase() const { return impedanciaBase_; }
  double FatorPickup() const { return fatorPickup_; }
  QString UnidadePickup() const { return unidadePickup_; }
  BARMTO *BarraBase() const { return barraBase_; }

protected:
  void FormShow() override;

private:
  void FormActivate();
  void DefineBases(double kv);
  void DeterminaTensaoBase();
  void DeterminaUnidadePickup();
  bool TensaoDoNo(NO *no, double &kv);
  bool TensaoDoDispositivo(DEVICE *d, double &kv);
  int LinhaPickup() const;
  double ValorPickup() const;
  void GravaPickup(double valor);
  void EditPickupChange();
  void GridPARMSetEditText(int linha, int coluna);
  void ButtonEditarTensaoBaseClick();
  void OkClick();

  RELE *rele_;
  BARMTO *barraBase_ = nullptr;
  bool temPickup_ = false;
  double tensaoBase_ = 1.0, potenciaBase_ = 100.0, correnteBase_ = 0.0, impedanciaBase_ = 0.0,
         frequenciaBase_ = 60.0, fatorPickup_ = 1.0;
  QString unidadePickup_;
};

#endif
