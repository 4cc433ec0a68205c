// "Criar Evento": the base of the dialogs that create or edit one event on one network object.
//
// It holds the common fields (event time in seconds, substation, device or node, both of the
// latter read-only and filled by the subclass), the red error line above the buttons, and Ok and
// Cancelar. "..." opens the device picker with FiltroArvore and hands the picked object to
// MostraDispositivo. Input errors never open a box: ExisteErro puts the reason into the error line
// and AtualizaOk keeps Ok disabled while there is one; every change of the time or device text
// re-evaluates it. Ok has neither result nor handler here: each subclass writes its event there.
//
// PaintBox is the content area above the error line: the fields sit at its top, and a subclass
// may draw on it (PaintBoxPaint) and place the controls of its drawing there.
//
// Each concrete subclass constructor ends with FormCreate, which enables Ok exactly when the time
// text is not blank: right after opening, Ok depends on the time text alone.
#ifndef NUCLEO_EVENTOS_UEVENTO_H
#define NUCLEO_EVENTOS_UEVENTO_H

#include "Nucleo/Eventos/Utreedispositivos.h"
#include "Nucleo/Plataforma/Dialogo.h"

#include <QString>

class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPainter;
class QPushButton;

class CONTAINER;
class DISTURB;
class NO;

// A container's name; "-" for none (an unconnected end).
QString NomeSubestacao(CONTAINER *c);
// The substation of a node: the container of its graph; "-" for none.
QString SubestacaoNo(NO *no);
// The name a node shows: its bus-bar section's for a bus-bar node, "Nó" otherwise; "-" for none.
QString NomeNo(NO *no);
// A node's number ("%u"); empty for none.
QString NumeroNo(NO *no);

class TwEVENTO : public DialogoBase
{
  Q_OBJECT

public:
  explicit TwEVENTO(QWidget *dono);

  // Shows the object picked and keeps it; nothing here.
  virtual void MostraDispositivo(const ObjetoRede &objeto);
  // Ok enabled exactly when ExisteErro is false.
  virtual void AtualizaOk();
  // True when the dialog's data are not acceptable, with the reason in the error line; here the
  // time must be a number ('.' the decimal mark; any sign).
  virtual bool ExisteErro();

  void MostraErro(const QString &texto);
  void LimpaErro();
  // Ok enabled exactly when the edit's text, trimmed, is not empty.
  void EditImportanteChange(QLineEdit *edit);
  // On Ok: false, with Ok updated, when ExisteErro finds something; else the event takes the
  // time and true.
  bool AceitaOk(DISTURB *evento);
  // The node's fields: "Nó:", its number in the narrowed device edit and its name in the edit
  // made here.
  QLineEdit *CriaNomeNo();
  // "&Ajuda" at the left of the buttons, opening the help topic.
  QPushButton *CriaAjuda(int contexto);

  QString FiltroArvore;

  QWidget *PaintBox;
  QLabel *LabelTempo;
  QLineEdit *edtTempo;
  QLabel *LabelTempoUnid;
  QLabel *LabelSubs;
  QLineEdit *edtSubs;
  QLabel *LabelDisp;
  QLineEdit *edtDispositivo;
  QPushButton *btnAdicionarDisp;
  QLabel *lblMsgErro;
  QPushButton *btnOk;
  QPushButton *btnCancelar;

protected:
  friend class AreaEvento;
  virtual void PaintBoxPaint(QPainter &) {}
  void FormCreate();
  // The dialog's fixed size: the given one, or more where the layout needs it.
  void TamanhoFixo(int largura, int altura);

  // The rows of the fields (time, substation, device) and of the buttons, for subclasses to add to.
  QGridLayout *grdCampos;
  QHBoxLayout *linhaDispositivo;
  QHBoxLayout *linhaBotoes;

private:
  void edtTempoChange();
  void edtDispositivoChange();
  void btnAdicionarDispClick();
};

#endif
