// "Fluxo de Potência": the options of a general load flow on the current network (the whole of it
// or one island with generation), the run on the GUI thread with one row per iteration in the
// convergence list, and the report window on the result.
//
// The run drives ExecucaoFluxo itself and repaints the list after every row, not returning to the
// event loop until it ends. A converged run leaves its solution in the network (the panel turns
// lime); a divergent run (red) or one that reached the iteration limit (yellow) shows 1106 and
// restores the states it found; an exception restores them and shows 1107; a device without a
// model refuses the run (1105) and leaves the network untouched. The dialog keeps no settings:
// each showing starts from the defaults.
//
// TwSEQFLOW derives from it and reuses its fields, controls and run.
#ifndef NUCLEO_APLICATIVOS_UFLOW_H
#define NUCLEO_APLICATIVOS_UFLOW_H

#include "Nucleo/Plataforma/Dialogo.h"

#include <QAbstractTableModel>
#include <QString>
#include <QStringList>

#include <vector>

class QCheckBox;
class QComboBox;
class QFrame;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTreeView;
class QVBoxLayout;
struct RegistroProgresso;

class TwFLOW : public DialogoBase
{
  Q_OBJECT

public:
  explicit TwFLOW(QWidget *dono = nullptr);
  ~TwFLOW() override;

  // Rows of texts under titled columns, for the dialog's report-style lists.
  class ModeloLista : public QAbstractTableModel
  {
  public:
    struct Coluna
    {
      QString titulo;
      int largura;
      bool direita;
    };
    ModeloLista(QObject *pai, std::vector<Coluna> colunas);
    int rowCount(const QModelIndex &pai = {}) const override;
    int columnCount(const QModelIndex &pai = {}) const override;
    QVariant data(const QModelIndex &i, int papel = Qt::DisplayRole) const override;
    QVariant headerData(int secao, Qt::Orientation o, int papel = Qt::DisplayRole) const override;
    void Acrescenta(const QStringList &textos);
    void Limpa();
    const QStringList &Linha(int i) const { return linhas_[static_cast<size_t>(i)]; }
    int Linhas() const { return static_cast<int>(linhas_.size()); }
    const std::vector<Coluna> &Colunas() const { return colunas_; }

  private:
    std::vector<Coluna> colunas_;
    std::vector<QStringList> linhas_;
  };

  void ComboIlhasChange();
  void edtTENSChange();
  void edtTOLERExit();
  void edtITERSExit();
  void chkVZcteClick();
  void UpDownVZcteClick();
  void btnExecClick();
  void btnRelatoriosClick();
  void btnCloseClick();
  void btnAjudaClick();
  void PreencheIlhas(QComboBox *combo, bool todas);
  bool BuscaBarraReferencia(int numero);
  void BloqueiaExecucao(bool bloqueia);
  // End hooks of a run delivered by a TFlowThread.
  void flowThreadTerminate(QObject *remetente);
  void flowFinalizar(int status, double segundos);

  // The outcome colours of PanelIters.
  static QColor CorStatus(int status);

  int ilha = 0;
  bool temReferencia = false;
  QString barraReferencia;
  QString prefixoIlha;
  QString textoAutomatica;
  QString textoIndeterminada;
  int coordenadas = 1;
  int modoModelos = 1;
  int tensoesIniciais = 1;
  double tolerancia = 0.001;
  int maxIteracoes = 20;

  QFrame *PanelTitulo;
  QLabel *LabelTitulo, *imgFundo, *icone;
  QLabel *lblMetodo, *lblTENS, *lblIlhas, *lblITERS, *lblTOLER, *lblBREF;
  QComboBox *ComboMetodo, *edtTENS, *ComboIlhas;
  QLineEdit *edtITERS, *edtTOLER, *edtBREF;
  QCheckBox *chkCStep, *chkVZcte, *chkLIMT, *chkCTAP, *chkCREM;
  QLineEdit *edtCStep, *edtVZcte;
  QSpinBox *UpDownCStep, *UpDownVZcte;
  QLabel *lblIters1, *lblIters2;
  QFrame *PanelIters;
  QTreeView *ListConverg;
  ModeloLista *Converg;
  QPushButton *btnAjuda, *btnExec, *btnRelatorios, *btnClose;

protected:
  void FormShow() override;
  bool eventFilter(QObject *alvo, QEvent *evento) override;

  // The window's column of sections, for a derived window to add its own above the buttons.
  QVBoxLayout *Corpo() const { return corpo_; }
  QHBoxLayout *Botoes() const { return botoes_; }
  // A report-style list over the model.
  static QTreeView *CriaLista(QWidget *pai, const char *nome, ModeloLista *modelo);
  // Appends a row and shows it at once.
  static void AcrescentaVisivel(QTreeView *lista, ModeloLista *modelo, const QStringList &textos);
  void PintaIters(const QColor &cor);

private:
  void Reinicia();
  void AdicionaLinha(const RegistroProgresso &r);

  QVBoxLayout *corpo_ = nullptr;
  QHBoxLayout *botoes_ = nullptr;
};

#endif
