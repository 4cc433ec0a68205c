// "Editar Canal de Entrada": one input channel of a remote unit, its name, its local origin (a
// meter or relay of the unit's substation) and its remote destinations (output channels of any
// remote unit of the network). "Editar Canal de Saída" (TwRTU_OUT) is built on the same frame.
//
// The controls are loaded from the network when the dialog is shown; nothing is applied before OK,
// and Cancel applies nothing. Every combo item and every destination row keeps the object it shows
// (unit, channel, device, block), so namesakes are told apart; OK cuts only the links of the rows
// removed, makes those of the rows added and leaves the others as they were.
#ifndef NUCLEO_MANUTENCAO_URTU_INP_H
#define NUCLEO_MANUTENCAO_URTU_INP_H

#include "Nucleo/Plataforma/Dialogo.h"

#include <QList>
#include <QStringList>

#include <string>

class QAction;
class QComboBox;
class QFormLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class DEVICE;
class RTU;
class SUBEST;
class VARINP;
class VARS;

// What the remote-unit windows share.
namespace rtu {
// A read-only report list with whole-row selection and a popup menu holding "Excluir"
// ("ppmiExcluirDestino"); the column widths given are kept, and the list is at least as wide as
// they are when multipla (the channel dialogs).
QTreeWidget *CriaLista(QWidget *pai, const char *nome, const char *menu, const QStringList &colunas,
                       const QList<int> &larguras, bool multipla, QMenu *&ppm, QAction *&excluir);
// Appends a row; each cell keeps the object given for its column (Qt::UserRole, read back with
// ObjetoItem).
QTreeWidgetItem *NovaLinha(QTreeWidget *lista, const QStringList &textos, const QList<void *> &objetos);
// The name of the device's container, " / " and the device's name; empty for null.
QString NomeCompleto(DEVICE *d);
// The unit's input (or output) channels, each with its channel; nothing selected.
void PreencheCanais(QComboBox *combo, RTU *unidade, bool entradas);
} // namespace rtu

// The frame of the two channel dialogs: the name, the origin group (rows the dialog adds), the
// destination group with its chooser (a target combo, a variable combo and "+") above the list,
// OK and Cancel. "+" appends the chosen pair and is enabled only while the variable chosen is not
// listed; "Excluir" deletes the selected rows. OK is enabled while the trimmed name is not empty
// and no other channel of the same direction of the unit bears it.
class TwRTU_CANAL : public DialogoBase
{
  Q_OBJECT

public:
  QLabel *lblNome;
  QLineEdit *edtNome;
  QGroupBox *grpOrigem, *grpDestino;
  QTreeWidget *lvSaidas;
  QMenu *ppmDestino;
  QAction *ppmiExcluirDestino;
  QPushButton *btnOk, *btnCancelar;

protected:
  // The controls' names and texts that differ between the dialogs.
  struct Formulario
  {
    const char *nome;
    QString titulo, origem, destino;
    const char *lblAlvo, *cmbAlvo, *lblPar, *cmbPar, *mais;
    QString textoAlvo, textoPar;
    QStringList colunas;
  };
  TwRTU_CANAL(QWidget *dono, const Formulario &f, VARS *canal, bool entrada, RTU *unidade);

  void FormShow() override;
  virtual void LimpaCampos() = 0;
  virtual void MostraDados() = 0;
  virtual void GravaDados() = 0;
  virtual void AlvoMudou() = 0;

  void edtNomeChange();
  // "+" by the chosen variable (the step after a variable is chosen).
  void ParMudou();
  // The trimmed name, as the engine keeps it.
  std::string NomeDigitado() const;

  QFormLayout *FormOrigem;
  QLabel *lblAlvo, *lblPar;
  QComboBox *cmbAlvo, *cmbPar;
  QPushButton *btnMais;
  RTU *const unidade_;
  SUBEST *const subest_;

private:
  void btnMaisClick();
  void ppmiExcluirDestinoClick();
  void btnOkClick();

  VARS *const canal_;
  const bool entrada_;
};

class TwRTU_INP : public TwRTU_CANAL
{
  Q_OBJECT

public:
  TwRTU_INP(QWidget *dono, int novo, VARINP *canal, RTU *unidade);

  QLabel *lblOrigem, *lblRtu, *lblCanal;
  QComboBox *cmbOrigem, *cmbRtu, *cmbCanal;
  QPushButton *btnAddRtu;

private:
  void LimpaCampos() override;
  void MostraDados() override;
  void GravaDados() override;
  void AlvoMudou() override;
  void MostraOrigens();
  void MostraDestinos();

  VARINP *const canal_;
};

#endif
