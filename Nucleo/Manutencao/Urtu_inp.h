// "Editar Canal de Entrada": one input channel of a remote unit, its name, its local origin (a
// meter or relay of the unit's substation) and its remote destinations (output channels of any
// remote unit of the network). The controls are loaded from the network when the dialog is shown;
// nothing is applied before OK, and Cancel applies nothing.
//
// Every combo item and every destination row keeps the object it shows (unit, channel, device), so
// namesakes are told apart. OK cuts only the destinations the user removed, links the ones added,
// and leaves the rest as they were.
#ifndef NUCLEO_MANUTENCAO_URTU_INP_H
#define NUCLEO_MANUTENCAO_URTU_INP_H

#include "Nucleo/Plataforma/Dialogo.h"

#include <QList>
#include <QStringList>

class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class RTU;
class SUBEST;
class VARINP;
class VAROUT;

// What the remote-unit windows share: a read-only report list with whole-row selection and a
// popup menu holding "Excluir" (the list's own "ppmiExcluirDestino").
namespace rtu {
QTreeWidget *CriaLista(QWidget *pai, const char *nome, const QStringList &colunas, const QList<int> &larguras,
                       bool multipla, QMenu *&menu, QAction *&excluir);
// Appends a row; each cell keeps the object given for its column (Qt::UserRole, read back with
// ObjetoItem).
QTreeWidgetItem *NovaLinha(QTreeWidget *lista, const QStringList &textos, const QList<void *> &objetos);
// The name of the object's container, " / " and the object's name.
QString NomeCompleto(const char *container, const char *nome);
} // namespace rtu

class TwRTU_INP : public DialogoBase
{
  Q_OBJECT

public:
  TwRTU_INP(QWidget *dono, int novo, VARINP *canal, RTU *unidade);

  QLabel *lblNome, *lblOrigem, *lblRtu, *lblCanal;
  QLineEdit *edtNome;
  QGroupBox *grpOrigem, *grpDestino;
  QComboBox *cmbOrigem, *cmbRtu, *cmbCanal;
  QPushButton *btnAddRtu;
  QTreeWidget *lvSaidas;
  QMenu *ppmDestino;
  QAction *ppmiExcluirDestino;
  QPushButton *btnOk, *btnCancelar;

protected:
  void FormShow() override;

private:
  void LimpaCampos();
  void MostraDados();
  void MostraOrigens();
  void MostraDestinos();
  void edtNomeChange();
  void cmbRtuChange();
  void cmbCanalChange();
  void btnAddRtuClick();
  void ppmiExcluirDestinoClick();
  void btnOkClick();
  void GravaDados();

  RTU *const unidade_;
  VARINP *const canal_;
  SUBEST *const subest_;
};

#endif
