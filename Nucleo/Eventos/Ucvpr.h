// "Curva em Parâmetro": edits a parameter curve (CVPR). Each device row names a parameter of its
// own and all rows share one curve of (time, factor) points; on Ok the rows become one event per
// distinct parameter, in the order the parameters first occur, each with its rows' devices and
// every point, at the time of the earliest point. The event shown is neither changed nor deleted:
// the caller's list then holds the new events in its place.
//
// The unit also holds the device rows and their operations that the step dialog shares: the
// parameters a device offers, the parameter combo, the parameters common to several rows, the
// display of the selection, adding, replacing and removing rows, and the checks that the events
// will take every row's device.
#ifndef NUCLEO_EVENTOS_UCVPR_H
#define NUCLEO_EVENTOS_UCVPR_H

#include "Nucleo/Eventos/Linhas.h"
#include "Nucleo/Plataforma/Dialogo.h"

#include <QCollator>
#include <QLabel>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QAbstractItemView;
class QComboBox;
class QGroupBox;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class DEVICE;
class DISTURB;
class MODEL;

// The parameter column of a row whose parameter is not chosen yet.
inline const char *const ParametroPendente = "Selecione um Parâmetro";

struct LinhaDispositivo
{
  DEVICE *device;
  QString subestacao, nome, parametro;
};

// Device rows: "Subestação" (the device's container), "Dispositivo", and the parameter under the
// given title. Sorted by substation, in the locale's text order, when asked.
class ModeloDispositivosEvento : public ModeloLinhasEvento<LinhaDispositivo>
{
  Q_OBJECT

public:
  ModeloDispositivosEvento(const QString &tituloParametro, bool ordenado, QObject *pai);

  void Adiciona(DEVICE *d, const QString &parametro);
  // The row's device replaced; its parameter back to the placeholder.
  void Substitui(int linha, DEVICE *d);
  void MudaParametro(int linha, const QString &parametro);

  int columnCount(const QModelIndex &pai = {}) const override;
  QVariant data(const QModelIndex &index, int role) const override;
  QVariant headerData(int secao, Qt::Orientation orientacao, int role) const override;

private:
  void Ordena();

  QString titulo_;
  bool ordenado_;
  QCollator collator_;
};

struct PontoCurva
{
  QString tempo, valor;
};

// Point rows "Tempo" and "Valor", texts as typed, in ascending numeric time (a time that is not a
// number after every number).
class ModeloPontosCurva : public ModeloLinhasEvento<PontoCurva>
{
  Q_OBJECT

public:
  explicit ModeloPontosCurva(QObject *pai);

  void Adiciona(const QString &tempo, const QString &valor);
  void MudaPonto(int linha, const QString &tempo, const QString &valor);
  void MudaValor(int linha, const QString &valor);

  int columnCount(const QModelIndex &pai = {}) const override;
  QVariant data(const QModelIndex &index, int role) const override;
  QVariant headerData(int secao, Qt::Orientation orientacao, int role) const override;

private:
  void Ordena();
};

// A label that cuts its text with an ellipsis where it does not fit.
class RotuloCortado : public QLabel
{
public:
  using QLabel::QLabel;
  QSize minimumSizeHint() const override;

protected:
  void paintEvent(QPaintEvent *) override;
};

// The device tab of the step and curve dialogs: the selected device with its parameter combo, the
// rows, and the add and remove buttons (named by the dialog).
struct PainelDispositivos
{
  QGroupBox *grpDispSelecionado;
  RotuloCortado *lblDispositivo;
  QLabel *lblParametro;
  QComboBox *cmbParametro;
  QTableView *lvDisp;
  ModeloDispositivosEvento *modelo;
  QPushButton *adicionar, *remover;
};
PainelDispositivos CriaPainelDispositivos(QWidget *aba, const QString &tituloParametro, bool ordenado,
                                          int larguraSubestacao, int larguraParametro,
                                          const char *nomeAdicionar, const char *nomeRemover);
// The bottom row of the parameter dialogs, with the buttons named as given: "&Ajuda" opening the
// help topic at the left, Ok (the default button, no result of its own) and Cancelar (result 2)
// at the right.
struct BotoesDialogo
{
  QPushButton *ajuda, *ok, *cancelar;
  QHBoxLayout *linha;
};
BotoesDialogo CriaBotoes(DialogoBase *dono, int ajuda, const char *nomeOk, const char *nomeCancelar);
// A multi-row list view over the model: whole rows, grid lines, read-only, no row header; column
// 1 takes what columns 0 and 2 leave.
void ConfiguraLista(QTableView *lista, QAbstractItemModel *modelo, int largura0, int largura2);

// A model built from the device's stored "DYNAMIC" definition; null when it has none or none can
// be built from it.
std::unique_ptr<MODEL> ModeloDinamico(DEVICE *device);
// Connects the panel's buttons, combo and selection to their operations; `mudou` runs after every
// change of the rows.
void LigaPainelDispositivos(QWidget *dono, const PainelDispositivos &p, std::function<void()> mudou);
// The selected rows of a list view, in list order.
std::vector<int> ItensSelecionados(QAbstractItemView *lista);
// The names of the device's parameters that a step or curve may drive: those flagged modifiable
// in a model built from its "DYNAMIC" definition (top group, then each direct sub-group; none for a
// "DISJNT" or a definition that builds no model); failing that, those of the installed model's top
// group for a shunt, series device or line.
QStringList ParametrosDinamicos(DEVICE *device);
void PreencheParametros(DEVICE *device, QComboBox *combo);
// The names that every row's device offers, in the first row's order.
QStringList ParametrosComuns(const ModeloDispositivosEvento &modelo, const std::vector<int> &linhas);
void MostraSelecaoDispositivos(const PainelDispositivos &p);
void RemoveSelecionados(const PainelDispositivos &p);
void AplicaParametroSelecionados(const PainelDispositivos &p);
// The picker ("DISPOSITIVO"); its device replaces the one of the selected row or, with none
// selected, comes in a new row; the combo then offers its parameters. False when cancelled.
bool AdicionaDispositivo(QWidget *dono, const PainelDispositivos &p);
// The rows grouped by parameter, in the order each parameter first occurs, devices in row order.
std::vector<std::pair<QString, std::vector<DEVICE *>>> GruposParametro(const ModeloDispositivosEvento &m);
// A row whose device the events would refuse (its group or no installed model): selected, and an
// error box naming it; true then.
bool RecusaDispositivos(const PainelDispositivos &p);

class TwCVPR : public DialogoBase
{
  Q_OBJECT

public:
  // `eventos` holds the one curve to show; on Ok it holds the new events, which the caller owns.
  TwCVPR(QWidget *dono, std::vector<DISTURB *> &eventos);

  void MostraEvento(DISTURB *evento);
  bool ExisteErro(bool mensagens);

  QString FiltroArvore;
  QTabWidget *pgEvento;
  QWidget *TabDispositivo, *TabPontos;
  PainelDispositivos Dispositivos;
  QGroupBox *grpPonto;
  QLineEdit *editTempoCurv, *editValorCurv;
  QPushButton *btnAdicionarPonto, *btnExcluirPonto, *btnImportar;
  QTableView *lvCurva;
  ModeloPontosCurva *Pontos;
  QPushButton *btnAjuda, *btOk, *btCancelar;

private:
  void AtualizaOk();
  void EditTempoChange();
  void lvCurvaSelectItem();
  void btnAdicionarPontoClick();
  void btnExcluirPontoClick();
  void btnImportarClick();
  void btOkClick();

  std::vector<DISTURB *> &eventos_;
};

#endif
