// The substation panel: one substation of the current network with its identity (number, name,
// owning company) and nine pages, one per kind of content, each a grid with a menu of filters and
// commands, an add control and a delete button. One instance lives for the whole run; the main
// window docks its PanelMain and calls MostraSubestacao. Nothing is copied: pages read the network
// when they are refilled and change it in place, through the dialogs of the objects they add and
// edit (an object added is in the network while its dialog is open and leaves it on Cancel).
//
// The panel builds the frame of every page (tab, grid with its headers, menus, add control and
// delete button, named as in QuadroPagina) and the points and remote-unit pages. The other pages'
// content comes from their own units: a class derived from PaginaSUBS, installed in the panel's
// constructor, which refills its grid, tells which row shows an object, adds its items to its
// menus and connects its commands. A page without content shows its headers and one empty row.
//
// Grid rows keep the key of their object in a visible cell or in a column past the visible ones
// (GradeTexto); commands find the object from the selected row's key and do nothing while the
// grid is being refilled or is empty (GradeTexto::Vazia).
#ifndef NUCLEO_MANUTENCAO_USUBS_H
#define NUCLEO_MANUTENCAO_USUBS_H

#include "Nucleo/Manutencao/PainelRede.h"

#include <QObject>
#include <QWidget>

#include <array>
#include <functional>

class GradeTexto;
class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class TFramePopupButton;
class DEVICE;
class LT;
class MUTUA;
class NO;
class RTU;
class SUBEST;
class TwSUBS;

// Points of a substation by phase model; both first bring the topology up to date (mode 1). A
// bus-bar point counts by its bus bar's phase model, a plain point by that of its bus (not at all
// without one). PontoDoModelo gives the number of the k-th qualifying point in list order, 0 when
// there are fewer; with modelo 3 every bus bar and every plain point on a bus qualifies.
int ContaPontosModelo(SUBEST *subest, int modelo);
int PontoDoModelo(SUBEST *subest, int k, int modelo);

// The pages, in tab order.
enum PaginaSubs {
  PgPontos,
  PgShunts,
  PgSeries,
  PgLogicos,
  PgMedidores,
  PgProtecao,
  PgComunicacao,
  PgLinhas,
  PgMutuas,
  NumeroPaginasSubs
};

// The controls of one page, built by the panel:
//
//   page         tab             grid          menu          add menu         add control                 delete button
//   PgPontos     TabPontos       GridPtos      pmnuPto       pmnuAddPtos      FramePopupButtonPto         BitBtnExcluirPto
//   PgShunts     TabShunts       GridShunts    pmnuShunt     pmnuAddShunt     FramePopupButtonShunt       BitBtnExcluirShunt
//   PgSeries     TabSeries       GridSeries    pmnuSerie     pmnuAddSerie     FramePopupButtonSerie       BitBtnExcluirSerie
//   PgLogicos    TabLogicos      GridLogicos   pmnuLogico    pmnuAddLogico    FramePopupButtonLogico      BitBtnExcluirLogico
//   PgMedidores  TabMedidores    GridMEDC      pmnuMedidor   pmnuAddMedidor   FramePopupButtonMedidor     BitBtnMedidorExcluir
//   PgProtecao   TabProtecao     GridProtecao  pmnuProtecao  pmnuAddProtecao  FramePopupButtonProtecao    BitBtnProtecaoExcluir
//   PgComunicacao TabComunicacao GridRtus      -             -                BitBtnAdicionarRtu          BitBtnExcluirRtu
//   PgLinhas     TabLinhas       GridCnx       pmnuLT        pmnuAddLT        FramePopupButtonLT          BitBtnExcluirLT
//   PgMutuas     TabMutuas       GridMutuas    -             -                BitBtnAdicionarMutua        BitBtnDelMutua
//
// A grid's menu opens on a right click; the add menu from its popup button.
struct QuadroPagina
{
  QWidget *Aba = nullptr;
  GradeTexto *Grade = nullptr;
  QMenu *Menu = nullptr;
  QMenu *MenuAdicionar = nullptr;
  TFramePopupButton *Popup = nullptr;
  QPushButton *Adicionar = nullptr; // the pages whose add control is a plain button
  QPushButton *Excluir = nullptr;
};

// What one page shows and does. Made with the panel as parent, in the panel's constructor.
class PaginaSUBS : public QObject
{
public:
  PaginaSUBS(TwSUBS *painel, PaginaSubs pagina);

  // Refills the page's grid from the substation shown, with the page's filters (GradeTexto's
  // Inicia, NovaLinha for each row, Termina).
  virtual void Mostra() = 0;
  // Whether the row's key gives the object (the Select routines).
  virtual bool MostraObjeto(int linha, const void *objeto) const;

protected:
  SUBEST *Subestacao() const;

  TwSUBS *const Painel;
  const PaginaSubs Pagina;
  const QuadroPagina &Quadro;
  GradeTexto *const Grade;
};

class TwSUBS : public PainelRede
{
  Q_OBJECT

public:
  // The tree is the main window's network tree, whose selected node the name edit renames; null
  // where there is none.
  explicit TwSUBS(QTreeWidget *arvoreRede, QWidget *pai = nullptr);

  // The main window's hooks: a substation node selected shows it here and docks PanelMain; the
  // network search shows the points page from its first row, or the row of a device it found.
  void Instala();

  // Shows the substation, or again the one shown when given null (one must have been shown).
  void MostraSubestacao(SUBEST *subest);
  SUBEST *Subestacao() const { return subest_; }

  // Make the page active and select the first row that shows the object; the selection stays
  // as it was when none does. SelectRtu does nothing.
  void SelectPto(NO *ponto);
  void SelectShunt(DEVICE *device);
  void SelectSerie(DEVICE *device);
  void SelectLogico(DEVICE *device);
  void SelectMedidor(DEVICE *medidor);
  void SelectProtecao(DEVICE *rele);
  void SelectRtu(RTU *unidade);
  void SelectLT(LT *linha);
  void SelectMutua(MUTUA *mutua);
  // The Select routine of the device's kind: line, meter, relay, bus bar, switch, series or shunt
  // device.
  void SelecionaDispositivo(DEVICE *device);

  // ---- What the pages share ----
  const QuadroPagina &Quadro(PaginaSubs p) const { return quadros_[p]; }
  // The content of a page (the page's own class, e.g. PaginaLogicos for PgLogicos).
  PaginaSUBS *Pagina(PaginaSubs p) const { return paginas_[p]; }
  // Refills one page (nothing else).
  void MostraPagina(PaginaSubs p);
  void Seleciona(PaginaSubs p, const void *objeto);
  // Enables the device add items of every add menu by the phase models of the substation's
  // points: "Adicionar Gerador" ... "Adicionar Linha Trans." while a single-phase point exists,
  // the same captions with " 3Ph" while a three-phase one does. Other items are left alone.
  void HabilitaMenusAdicionar();
  // A filter item of the page's menu ("Exibir ..."): checked at start, toggled by a click, which
  // refills the page. The page reads its state when it refills.
  QAction *AdicionaFiltro(PaginaSubs p, const char *nome, const QString &texto);
  // "Localizar" in the page's menu: the grid's find dialog.
  QAction *AdicionaLocalizar(PaginaSubs p, const char *nome);
  // Whether a relay, or a meter, of the shown substation measures the point or the device.
  bool ExisteReleCnc(NO *ponto) const;
  bool ExisteReleCnc(DEVICE *device) const;
  bool ExisteMedidorCnc(NO *ponto) const;
  bool ExisteMedidorCnc(DEVICE *device) const;
  // The refusal of a deletion: 1498 when a relay measures it, else 1448 when a meter does.
  bool RecusaExclusao(NO *ponto) const;
  bool RecusaExclusao(DEVICE *device) const;
  // The owner of the modal dialogs the pages open: the main window while the panel is docked.
  QWidget *Dono() const;
  // SEE::montatopologia on the current network in mode 1.
  static void MontaTopologia();

  // The remote-unit editor (owner, adding flag, unit) returning its modal result; until it is
  // installed the remote-unit page adds and edits nothing.
  static std::function<int(QWidget *, int, RTU *)> EditorRTU;

  QLabel *LabelEmpresa;
  QComboBox *ComboEmpresa;
  QTabWidget *PageSUBS_LTS;

private:
  friend class PaginaSUBS;
  void CriaPagina(PaginaSubs p, const char *aba, const QString &titulo, const char *grade,
                  const QStringList &cabecalhos, const QList<int> &larguras, const char *menu,
                  const char *menuAdicionar, const char *adicionar, const QString &textoAdicionar,
                  const char *excluir, const QString &textoExcluir);
  void InstalaPagina(PaginaSubs p, PaginaSUBS *pagina);
  void CustomizeForm() {}
  void EditNomeIDKeyUp();
  void ComboEmpresaChange(int indice);
  template <class T> bool Recusa(T *objeto) const;

  QTreeWidget *arvore_;
  SUBEST *subest_ = nullptr;
  std::array<QuadroPagina, NumeroPaginasSubs> quadros_;
  std::array<PaginaSUBS *, NumeroPaginasSubs> paginas_{};
};

extern TwSUBS *wSUBS;

#endif
