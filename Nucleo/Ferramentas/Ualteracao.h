// "Alteração Automática de Carga": raises or lowers the active and reactive power of the current
// case's loads and generators by a percentage or by MW and Mvar, over the whole network or over
// the devices picked in a tree. An absolute change of loads is balanced by the generators. "&Ok"
// applies the change (AlteracaoCarga.h), records each device's power before and after in the
// report TwRELATORIO, closes the window and shows the report, which it owns and frees when the
// report closes. The changed values stay in the case.
#ifndef NUCLEO_FERRAMENTAS_UALTERACAO_H
#define NUCLEO_FERRAMENTAS_UALTERACAO_H

#include "Nucleo/Plataforma/Dialogo.h"

#include <QSlider>

class QCheckBox;
class QGroupBox;
class QItemSelection;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;
class TwRELATORIO;

// A vertical track bar whose thumb can be hidden.
class BarraPercentual : public QSlider
{
public:
  explicit BarraPercentual(QWidget *pai = nullptr);
  void MostraCursor(bool mostra);
  bool CursorVisivel() const { return cursor_; }

protected:
  void paintEvent(QPaintEvent *e) override;

private:
  bool cursor_ = true;
};

class TwALTERACAO : public DialogoBase
{
  Q_OBJECT

public:
  explicit TwALTERACAO(QWidget *pai = nullptr);

  // The percentage label's text and colour for x %.
  static QString TextoPercentual(double x);
  static QColor CorPercentual(double x);

  QWidget *PanelAbrangencia, *PanelAbrangInterno, *pnlAcrescimos, *pnlBotoes;
  QLabel *PanelTitulo;
  QRadioButton *radGlobal, *radSelecionados;
  QTreeWidget *trvDisp;
  QLabel *lblDicaSelecao;
  QCheckBox *chkAbsoluto, *chkIguais;
  QGroupBox *grpAcrescimoAtiva, *grpAcrescimoReativa;
  QLabel *pnlCargaAtiva, *pnlCargaReativa;
  QLabel *lblPercAcrAtiva, *lblPercAcrReativa;
  QLabel *lblPercAtiva, *lblPercReativa;
  BarraPercentual *trackPercAtiva, *trackPercReativa;
  QGroupBox *grpManualAtiva, *grpManualReativa;
  QLabel *lblPercManAtiva, *lblPercManReativa;
  QLineEdit *edtPercAtiva, *edtPercReativa;
  QLabel *lblErroAtiva, *lblErroReativa;
  QPushButton *btnOk, *btnCancelar, *btnLimpar, *btnAjuda;

protected:
  void FormShow() override;

private:
  // One column: P (tag 1) or Q (tag 2).
  struct Coluna
  {
    BarraPercentual *track;
    QLineEdit *edt;
    QLabel *rotulo, *erro;
  };
  Coluna Lado(int tag) const;

  void FormCreate();
  void trackPercAtivaChange(int tag);
  void edtPercAtivaChange(int tag);
  void edtPercAtivaKeyUp(int tag);
  void edtPercAtivaExit(int tag);
  void chkIguaisClick();
  void chkAbsolutoClick();
  void radGlobalClick();
  void trvDispChange(const QItemSelection &selecionados, const QItemSelection &removidos);
  void btnOkClick();
  void btnLimparClick();

  void PreencheArvore();
  void DesabilitaTudo();
  void AtualizaRotulo(QLabel *rotulo, double x);
  void AtualizaPorTrack(int tag);
  void AtualizaPorEdit(int tag);
  void AtualizaRotulosManuais();
  void HabilitaReativa(bool habilita);
  void IgualaReativa();
  void LiberaReativa();
  void HabilitaPercentuais(bool habilita);
  // The entries' numbers into P and Q; an entry that is not a number leaves its value.
  void GuardaEntradas(float &P, float &Q) const;
  void ModoAbsoluto();
  void ModoPercentual();
  void MostraValoresAbsolutos();
  void MostraPercentuais();
  void HabilitaGeradores(bool habilita);
  void MostraErro(int tag);
  void LimpaErro(int tag);
  void SelecionaRaiz();
  // The selection rules for the node the user acted on (the current one), run once the view has
  // settled its selection and current node; at once when still pending.
  void AgendaPropagacao();
  void PropagaPendente();
  void Propaga(QTreeWidgetItem *no);
  // Fills the report while applying the change; false (after its message) when nothing was
  // selected.
  bool Aplica(TwRELATORIO &relatorio, double P, double Q);
  // Sets a control's value without its handler taking it for the user's.
  template <class F>
  void PeloPrograma(F f);

  bool iguais_ = false;
  bool absoluto_ = false;
  bool global_ = true;
  float percentualP_ = 0, percentualQ_ = 0;
  float absolutoP_ = 0, absolutoQ_ = 0;
  bool programa_ = false;
  bool propagando_ = false;
  bool pendente_ = false;
};

#endif
