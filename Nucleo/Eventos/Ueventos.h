// "Controle de Eventos": the modal window in which the user sees and edits one list of timed
// disturbances (EVENTS) that its caller owns. It adds events (each kind in its own dialog, with a
// default target found in the current network SistemaAtual), edits, removes, merges events files
// into the list and saves the list to a file; every change is in the list as soon as it is made,
// whatever button ends the window.
//
// One row per event, in list order, with the kind's icon, the description, the time ("0.000"),
// the substation, the device or node and "Sim"/"Não" for an applied event (applied rows silver).
// A click on a column header sorts by it, descending first and then alternately (numbers compared
// as numbers); a refill shows the list's order again.
//
// With ExibirOk set before showing, the window has Ok (result 1, also Enter) and "Cancelar";
// without it only "Fechar". Escape and the close box give 2.
#ifndef NUCLEO_EVENTOS_UEVENTOS_H
#define NUCLEO_EVENTOS_UEVENTOS_H

#include "Nucleo/Eventos/Linhas.h"
#include "Nucleo/Plataforma/Dialogo.h"

#include <QIcon>
#include <QList>
#include <QString>

#include <array>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QMenu;
class QMenuBar;
class QPushButton;
class QTableView;
class QToolBar;

class AREA;
class DEVICE;
class DISTURB;
class EVENTS;
class LOGICO;
class LT;
class NO;

// The kind icons of the list (2 to 10) after the two header arrows (0 ascending, 1 descending).
const QList<QIcon> &ImagensEventos();

// One row of the event list: texts computed once per row.
struct LinhaEvento
{
  static constexpr int Colunas = 6;
  DISTURB *evento;
  int imagem;
  std::array<QString, Colunas> textos;
  bool aplicado;
};

// The rows of the event list.
class ModeloEventos : public ModeloLinhasEvento<LinhaEvento>
{
  Q_OBJECT

public:
  static constexpr int Colunas = LinhaEvento::Colunas;

  explicit ModeloEventos(QObject *pai);

  // One row per event of the list, in its order; none without a list.
  void Preenche(EVENTS *lista);
  DISTURB *Evento(int linha) const;
  // The first row showing the event; -1 when none does.
  int Linha(const DISTURB *evento) const;
  // The arrow image a column's header shows (-1 none).
  int Seta(int coluna) const { return setas_[coluna]; }
  // Flips the clicked column's arrow (none gives 1, and the other columns lose theirs), then sorts
  // the rows by the column, ascending when `sentido` is 1, descending otherwise.
  void OrdenaColuna(int coluna, int sentido);

  int columnCount(const QModelIndex &parent = {}) const override;
  QVariant data(const QModelIndex &index, int role) const override;
  QVariant headerData(int secao, Qt::Orientation orientacao, int role) const override;

private:
  static LinhaEvento Descreve(DISTURB *evento);

  std::array<int, Colunas> setas_;
};

// Default targets in a network, searched depth first from the area: its own substations (or
// lines) in list order before its sub-areas.
NO *BuscaPrimeiroNo(AREA *area);
// The first line whose installed model is the built-in pi line.
LT *BuscaPrimeiraLinha(AREA *area);
LOGICO *BuscaPrimeiroLogico(AREA *area);
// The first device with a parameter an event may change, and that parameter's name.
DEVICE *BuscaDispositivoParametro(AREA *area, std::string &parametro);
// The first parameter whose modifiable flag is set, in the top group of a model built from the
// device's "DYNAMIC" definition, then in each direct sub-group; false when there is none.
bool BuscaParametroModificavel(DEVICE *device, std::string &parametro);
// The event that undoes a bus or line fault or a breaker operation, 0.05 s later at the same
// target (breakers on every phase); null for any other kind.
std::unique_ptr<DISTURB> EventoInverso(DISTURB *evento);

class TwEVENTOS : public DialogoBase
{
  Q_OBJECT

public:
  TwEVENTOS(QWidget *dono, EVENTS *eventos);

  void MostraEventos();
  void AtualizaLista(DISTURB *evento = nullptr);
  void SelectEvento(DISTURB *evento);
  void AjustaBotoes();
  // The event of the selected row; null when none is selected.
  DISTURB *EventoSelecionado() const;

  EVENTS *Eventos;
  bool ExibirOk = false;
  int ColunaOrdem = 0;
  int SentidoOrdem = 0;

  QMenuBar *mnuPrincipal;
  QMenu *mnuArquivo, *mnuEventos, *PopupMenu;
  QToolBar *tbEventos;
  QTableView *LVEventos;
  ModeloEventos *Modelo;
  QPushButton *btnOk, *btnFechar, *btnAjuda;

  QAction *actOpenFile, *actSaveFile;
  QAction *actAddAPCB, *actAddRMCB, *actAddAPCL, *actAddRMCL, *actAddABDJ, *actAddFEDJ;
  QAction *actAddMDPR, *actAddDGPR, *actAddCVPR;
  QAction *actDelete, *actDeleteAll, *actFind, *actOk, *actClose;
  // The inverse entries of the pop-up menu.
  QAction *mnuRMCB, *mnuRMCL, *mnuABDJ, *mnuFEDJ;

protected:
  void FormShow() override;

private:
  void CriaAcoes();
  void actListUpdate();
  // The kind's dialog on the event: its modal result.
  int ExecutaDialogo(DISTURB *evento);
  // The step and curve dialogs on a list holding the one event to show; on Ok the list holds
  // the events that replace it.
  int ExecutaDialogoLista(std::vector<DISTURB *> &eventos);
  void AdicionaEvento(std::unique_ptr<DISTURB> evento, bool linha);
  // Adds the event to the list (sorted by time) and selects its row; drops it when the list
  // refuses it.
  void InsereEvento(std::unique_ptr<DISTURB> evento);
  void AdicionaEventosLista(std::unique_ptr<DISTURB> evento);
  // Files the events a step or curve dialog made (all but the original, which stays the
  // caller's); the last one filed.
  DISTURB *ArquivaEventos(const std::vector<DISTURB *> &eventos, const DISTURB *original);

  void actOpenFileExecute();
  void actSaveFileExecute();
  void actAddAPCBExecute();
  void actAddRMCBExecute();
  void actAddAPCLExecute();
  void actAddRMCLExecute();
  void actAddABDJExecute();
  void actAddFEDJExecute();
  void actAddMDPRExecute();
  void actAddDGPRExecute();
  void actAddCVPRExecute();
  void actDeleteExecute();
  void actDeleteAllExecute();
  void actFindExecute();
  void LVEventosDblClick();
  void LVEventosColumnClick(int coluna);
  void PopupMenuPopup(const QPoint &ponto);
  void InversoClick();
};

#endif
