// "Registradores Gráficos": the graph recorder window. A tree of the network's meters on the left
// and one, two or four charts on the right; a meter dropped on a chart becomes one line series of
// its recorded samples against TemposRegistrados (sample i belongs to time i).
//
// TwVSIM is abstract: the concrete windows (TwVSIM_MEDIDOR, TwVSIM_TORCAO) fill the tree
// (CarregaMedidores) and turn a meter into a series (AdicionaSerie). Their constructors end with
// Inicia(), which fills the tree and restores the settings (a base constructor cannot reach the
// concrete window's CarregaMedidores).
//
// Quantity kind: the window keeps one kind ("VOLTm", "MW", ...) for all its charts. A plot of
// another kind on any axis empties medidoresPlotados, takes that axis's series off the chart and
// forgets the reference; clearing any chart forgets the kind. The reference is a position in
// medidoresPlotados; re-plotting (reference chosen, angle option toggled) draws every entry of it
// on one chart, minus the reference meter.
//
// Layouts: pltCrv alone; pltCrv and grafico2 side by side or stacked (splitter divisor2); four
// charts, the right column painelDireito holding grafico3 and grafico4 (splitter divisor4) beside
// PanelMain (splitter divisorDireito), the two columns' splitters kept level. A chart taken out of
// a layout is destroyed; a later layout makes a new, empty one.
//
// Settings live in the section "Grafico", shared by every graph window: placement (written only
// in the normal state, Status restored), TreeWidth and TreeVisible.
//
// Everything runs on the GUI thread, after a run: the window reads the meters' samples,
// TemposRegistrados and EventosAtuais while it is open.
//
// Handlers of every chart (shared by the charts a layout makes) find their chart through
// TGrafico::Remetente().
//
// Keys and wheel: an application event filter sees the key and wheel events of the window's
// widgets before they do (key preview). Menu shortcuts win over it, except that the keypad's
// 0, + , - and decimal keys are kept from the main row's shortcuts and handled here. The modifier
// flags follow the events' modifier state.
//
// Drags carry MIME data of the project naming this window: meter nodes of its tree
// (ArvoreMedidores::TipoMime) or one of its charts (TipoMimeGrafico, a chart dragged with Ctrl).
#ifndef NUCLEO_GRAFICOS_UVSIM_H
#define NUCLEO_GRAFICOS_UVSIM_H

#include "Nucleo/Graficos/Uvsim_grafico.h"
#include "Nucleo/Plataforma/Dialogo.h"

#include <QAbstractItemModel>
#include <QColor>
#include <QIcon>
#include <QList>
#include <QString>

#include <functional>
#include <unordered_map>
#include <vector>

class DEVICE;
class MEDIDOR;
class QAction;
class QActionGroup;
class QKeyEvent;
class QLabel;
class QMenu;
class QMimeData;
class QWheelEvent;
class QMenuBar;
class QSplitter;
class QStatusBar;
class QToolBar;
class QToolButton;
class QTreeView;
class QWidget;

// The meter tree: nodes with a text, a picture index (the list "medidores") and, on a meter
// node, the meter. Built in one go between Reinicia and Conclui.
class ArvoreMedidores : public QAbstractItemModel
{
  Q_OBJECT

public:
  static constexpr char TipoMime[] = "application/x-veltrazon-medidores";
  // The nodes of this model that the data names; empty for data of another tree.
  QModelIndexList NosDoMime(const QMimeData *d) const;

  explicit ArvoreMedidores(QObject *pai);

  void Reinicia();
  void Conclui();
  // A node at the end of pai's children (an invalid pai: at the top). On a meter node, the
  // container and meter names are the sort keys.
  QModelIndex AdicionaNo(const QModelIndex &pai, const QString &texto, int imagem, MEDIDOR *medidor = nullptr);
  // The first child of pai whose text equals texto exactly; invalid when none.
  QModelIndex Filho(const QModelIndex &pai, const QString &texto) const;
  // Sorts the children of the node, and theirs, recursively (Ordem).
  void Ordena(const QModelIndex &no);
  // The tree's collation: case-insensitive with runs of digits compared as numbers, the exact
  // text breaking ties; meter nodes by their substation, then by their name.
  static int Ordem(const QString &a, const QString &b);

  QString Texto(const QModelIndex &no) const;
  int Imagem(const QModelIndex &no) const;
  MEDIDOR *Medidor(const QModelIndex &no) const;
  // The first node, in index order, that carries the meter.
  QModelIndex NoDoMedidor(const MEDIDOR *m) const;
  int Total() const { return static_cast<int>(nos_.size()); }

  QModelIndex index(int linha, int coluna, const QModelIndex &pai = {}) const override;
  QModelIndex parent(const QModelIndex &filho) const override;
  int rowCount(const QModelIndex &pai = {}) const override;
  int columnCount(const QModelIndex &pai = {}) const override;
  QVariant data(const QModelIndex &i, int papel = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex &i) const override;
  QStringList mimeTypes() const override;
  QMimeData *mimeData(const QModelIndexList &indices) const override;
  Qt::DropActions supportedDragActions() const override { return Qt::CopyAction; }

private:
  struct No
  {
    QString texto, chave1, chave2;
    int imagem = 0;
    MEDIDOR *medidor = nullptr;
    int pai = -1, linha = 0;
    std::vector<int> filhos;
  };
  const std::vector<int> &Filhos(int pai) const { return pai < 0 ? raizes_ : nos_[pai].filhos; }
  QModelIndex Indice(int no) const { return no < 0 ? QModelIndex() : createIndex(nos_[no].linha, 0, quintptr(no)); }
  static int No_(const QModelIndex &i) { return i.isValid() ? int(i.internalId()) : -1; }

  std::vector<No> nos_;
  std::vector<int> raizes_;
  std::unordered_map<const MEDIDOR *, int> primeiro_;
  QList<QIcon> imagens_;
};

class TwVSIM : public DialogoBase
{
  Q_OBJECT

public:
  explicit TwVSIM(QWidget *dono);
  ~TwVSIM() override;

  // ---- What the concrete windows provide --------------------------------------------------
  // Fills TreeMEDC; clears the selected chart first.
  virtual void CarregaMedidores() = 0;
  // One meter as one series on the chart (on its right axis when pedido and doisEixos); remembered
  // in medidoresPlotados when lembra.
  virtual void AdicionaSerie(MEDIDOR *medidor, TGrafico *grafico, bool direito, bool lembra) = 0;

  // ---- Plotting -----------------------------------------------------------------------------
  // The meters of the node and of every node below it, depth first.
  void PlotaNo(const QModelIndex &no, TGrafico *grafico, bool direito);
  void PlotaMedidor(const QModelIndex &no, TGrafico *grafico, bool direito, bool lembra);
  void PreparaEixo(TGrafico *grafico, MEDIDOR *medidor, bool direito);
  void AjustaEixos(TGrafico *grafico, bool direito);
  static QString NomeMedidor(MEDIDOR *medidor);
  // A voltage or current meter that records an angle.
  static bool Angulo(MEDIDOR *m);
  // Empties the chart and forgets the quantity kind and the reference.
  void LimpaGrafico(TGrafico *grafico);
  // Chooses the reference among the chart's series (TwVSIMREF) and re-plots medidoresPlotados on
  // it relative to that meter.
  void SelecionaReferencia(TGrafico *grafico);
  // Toggles "Eliminar Descontinuidade" and re-plots medidoresPlotados on the chart.
  void AlternaDescontinuidade(TGrafico *grafico);

  // ---- Layouts ------------------------------------------------------------------------------
  void mnuGrafico1Click();
  void mnuGrafico2HClick();
  void mnuGrafico2VClick();
  void mnuGraficos4Click();
  void MostraMedidores(bool mostra);
  void AtualizaBotoes();

  // ---- Commands --------------------------------------------------------------------------
  static constexpr char TipoMimeGrafico[] = "application/x-veltrazon-grafico";
  // Drag data of one of the window's charts.
  QMimeData *MimeGrafico(TGrafico *g) const;
  // Zoom of the main menu: every chart while sincronizaGraficos and more than one chart, else the
  // selected one.
  void AumentaZoomGraficos();
  void ReduzZoomGraficos();
  void RestauraZoomGraficos();
  // Fonts of every chart: a step of the scale, or a size; outside fonteMinima .. fonteMaxima
  // nothing changes.
  void PassoFonte(float passo);
  void TamanhoFonte(int tamanho);
  float EscalaFonte() const { return escalaFonte; }
  // The selected chart's right axis moved up (positive) by pixels.
  void DeslocaEixoDireito(int pixels);
  // Prompts that rename a chart text (titles, axis titles, legend) at a pixel of the chart; a
  // pixel on none of them restores the chart's zoom.
  void RenomeiaEm(TGrafico *g, QPoint p);
  // The series menu opened for a series (at the global pixel).
  void AbreMenuSerie(TSerie *s, const QPoint &global);
  // Series menu commands on s.
  void RenomeiaSerie(TSerie *s);
  void RemoveSerie(TSerie *s);
  void EspessuraSerie(TSerie *s, int tag);
  void TracadoSerie(TSerie *s, int tag);
  void PintaSerie(TSerie *s, const QColor &cor);
  void MaisCores(TSerie *s);
  // The chart as an image of its size: on the clipboard, or into a bitmap file chosen by the user.
  void CopiaImagem(TGrafico *g);
  void SalvaImagem(TGrafico *g);
  // Table exports: the chart's series, and every meter of the tree over TemposRegistrados.
  void SalvaDadosGrafico(TGrafico *g);
  void SalvaMedidores();
  void OpcoesGrafico(TGrafico *g);
  // The derived-curve dialog of the kind (the tag of its menu item) for the selected chart.
  void AdicionaCurva(int tipo);
  QMenu *MenuGrafico() const { return ppmChart; }
  QMenu *MenuSerie() const { return ppmSerie; }
  TSerie *SerieDoMenu() const { return serieMenu_; }

  // ---- State, for the window's commands and its tests ----------------------------------------
  TGrafico *GraficoAtual() const { return janela_.selecionado; }
  void DefineGraficoAtual(TGrafico *g) { SelecionaGrafico(janela_, g); }
  const QList<TGrafico *> &Graficos() const { return janela_.graficos; }
  const QList<MEDIDOR *> &MedidoresPlotados() const { return medidoresPlotados; }
  const QString &TipoAtual() const { return tipoAtual; }
  int IndiceReferencia() const { return indiceReferencia; }
  float FatorEscala() const { return fatorEscala; }
  bool DoisEixos() const { return doisEixos; }
  ArvoreMedidores *Arvore() const { return arvore_; }
  // The status bar's panels: 0 the series under the mouse, 1 the reference, 2 the pointer.
  QLabel *PainelStatus(int i) const { return paineis_[i]; }
  // The meter a series of the window plots; null for any other series.
  static MEDIDOR *MedidorDaSerie(const TSerie *s);
  static void MarcaSerie(TSerie *s, MEDIDOR *m);

protected:
  // Last step of the concrete window's construction: the tree, then the settings.
  void Inicia();
  void FormCreate();
  void FormDestroy();
  void FormShow() override;
  bool eventFilter(QObject *o, QEvent *e) override;

  // Sign of a meter's samples: -1 for an "MW" or "MVAR" meter that reads a generator.
  static int Sinal(MEDIDOR *m);
  // The device the first input block of the meter's model reads; null for a node input.
  static DEVICE *DispositivoMedido(MEDIDOR *m);
  // Clears the selected chart and rebuilds the tree: per island of SistemaAtual that holds meters
  // a node "Ilha Elétrica # i", below it the group grupo(meter) names (a meter with no group is
  // left out) and the meter as "[substation] name"; each island's nodes sorted.
  void PreencheArvore(const std::function<QString(MEDIDOR *)> &grupo, int imagemGrupo);
  // Message 1116 when the meter does not record; true when it does.
  static bool Registra(MEDIDOR *m);
  // The reference meter, when indiceReferencia names an entry of medidoresPlotados.
  MEDIDOR *MedidorReferencia() const;
  // Adds a separator and the help button to the tool bar.
  QToolButton *AdicionaAjuda(const char *nome, int contexto);

  // Controls.
  QMenuBar *mainMenu;
  QToolBar *ToolBar1;
  QToolButton *tbSalvarImagem, *tbSalvarDadosGrafico, *tbSalvarMedidores, *tbMostrarMedidores, *tb1Grafico,
      *tb2GraficosHor, *tb2GraficosVer, *tb4Graficos, *tbMaisZoom, *tbMenosZoom, *tbRestaurarZoom;
  QWidget *pnlTree;
  QLabel *PanelMEDC;
  QTreeView *TreeMEDC;
  QSplitter *Splitter1;
  QWidget *areaGraficos;
  QWidget *PanelMain;
  TGrafico *pltCrv;
  QStatusBar *StatusBarMain;
  QMenu *mnuArquivo, *mnuExibir, *mnuCurvas, *ppmChart, *ppmSerie, *mnuCorSerie, *ppmiMedidorAng;
  QAction *mnuSalvarMedidores, *mnuSalvarDados, *mnuSalvarImagem, *mnuArquivoFechar, *mnuMedidores, *mnuGrafico1,
      *mnuGrafico2H, *mnuGrafico2V, *mnuGraficos4, *mnuSincChart, *mnuSelecionarProximo, *mnuSelecionarAnterior,
      *mnuAumentarZoom2, *mnuReduzirZoom2, *mnuRestaurarZoom2, *mnuAumentarFonte, *mnuReduzirFonte,
      *mnuRestaurarFonte, *mnuEixoCima, *mnuEixoBaixo, *mnuLimparGrafico2, *mnuEixosVerticais, *mnuAddCurvaSoma,
      *mnuAddCurvaDif, *mnuAddInvertida, *mnuAddCurvaGanho, *mnuAddCurvaMultiplo, *mnuAddCurvaNormal,
      *mnuAddRVertical, *mnuAddRHorizontal, *mnuAddCurvaGenerica;
  QAction *ppmiCopiarImagem, *ppmiSalvarImagem, *ppmiSalvarDados, *ppmiSalvarMedidores, *ppmiImprimir,
      *ppmiSelectReferencia, *ppmiMedidorAngCont, *ppmiRestaurarZoom, *ppmiLimparGrafico, *ppmiOpcoesdoGrafico;
  QActionGroup *grupoLayouts;

  // State (names as the window's commands know them).
  QList<MEDIDOR *> medidoresPlotados;
  QString tipoAtual;
  QWidget *painelDireito = nullptr;
  QSplitter *divisor2 = nullptr, *divisor4 = nullptr, *divisorDireito = nullptr;
  TGrafico *grafico2 = nullptr, *grafico3 = nullptr, *grafico4 = nullptr;
  bool teclaShift = false, teclaCtrl = false, teclaAlt = false;
  int tamanhoFonteBase = 16;
  float escalaFonte = 1.0f, passoFonteRoda = 0.1f, passoFonteMenu = 0.5f;
  int fonteMinima = 8, fonteMaxima = 26;
  bool arrastoArvore = false, arrastoSobreGrafico = false, arrastoGrafico = false;
  bool doisEixos = true, eixoDireitoAlvo = false, sincronizaGraficos = true;
  int cliqueX = 0, cliqueY = 0;
  float fatorEscala = 1.0f;
  float valorReferencia = 0.0f;
  int indiceReferencia = -1;
  // The chart the popup menu ppmChart was opened on (null when none).
  TGrafico *graficoMenu = nullptr;
  // graficos, graficoAtual and paleta.
  JanelaGraficos janela_;

  // Steps 5 to 8 of plotting a meter: a new fast-line series styled for the chart, titled from the
  // tree, filled with ((sample + 2πk) × sign - reference) × fatorEscala at the recorded times (k
  // counted only when contaSaltos), flattened when its spread is 0.0001 or less, on the chart.
  TSerie *CriaSerieMedidor(MEDIDOR *m, TGrafico *grafico, bool direito, bool contaSaltos);
  // The name of the variable an export meter exports ("" for another meter).
  static QString VariavelExportada(MEDIDOR *m);

private:
  void CriaControles();
  void CriaMenus();
  void CriaMenuCores(QMenu *item, const QList<QColor> &cores);
  void CriaMenuSerie();
  void LigaComandos();
  TGrafico *CriaGrafico(QWidget *pai, TGrafico *&slot, const char *nome);
  QSplitter *CriaDivisor(QWidget *pai, QSplitter *&slot, const char *nome, Qt::Orientation orientacao);
  void DesfazQuatroGraficos();
  void DesfazDoisGraficos();
  void DoisGraficos(Qt::Orientation orientacao);
  void Layout(QAction *item, QToolButton *botao, bool variosGraficos);
  void SplitterGraf1Moved(QSplitter *movido);
  void AtualizaGraficos();
  // Takes a chart out of the layout for good.
  void DescartaGrafico(TGrafico *&slot);
  void RefazGrafico(TGrafico *grafico);
  void RefazReferenciaStatus(const QString &texto);
  // Handlers every chart of the window shares.
  void ChartAfterDraw(TGrafico *g, QPainter &p, const QRectF &plot);
  void ChartDragOver(TGrafico *g, QDragMoveEvent *e);
  void ChartDragDrop(TGrafico *g, QDropEvent *e);
  void ChartMouseDown(TGrafico *g, QMouseEvent *e);
  void AbreMenuGrafico(TGrafico *g, const QPoint &p);
  void LigaGrafico(TGrafico *g);
  void ChartMouseMove(TGrafico *g, QMouseEvent *e);
  void ChartMouseLeave(TGrafico *g);
  void ChartDragLeave(TGrafico *g);
  void ChartClickSeries(TSerie *s, QMouseEvent *e);
  // The drop hint over the chart a drag is over; true for a chart's drag (no event marks then).
  bool DesenhaDica(TGrafico *g, QPainter &p);
  // Enabling of the save commands and of the axis shifts for the selected chart.
  void HabilitaComandos();
  QList<TGrafico *> GraficosDoZoom() const;
  // Keys of the window (mainKeyDown); true when the key was used.
  bool TeclaPressionada(QKeyEvent *e);
  // The wheel (mainMouseWheel); true when the event counts as handled.
  bool Roda(QWheelEvent *e);
  void ModificadoresTeclas(Qt::KeyboardModifiers m);
  void ppmChartPopup();
  void mnuArquivoClick();
  void mnuExibirClick();
  void mnuCurvasClick();
  void ppmSerieOpen();
  // The chart a menu command acts on: the menu's chart for ppmChart items, else the selected one.
  TGrafico *GraficoDoComando(QAction *a) const;
  // The chart whose viewport or self is o; null for any other object.
  TGrafico *GraficoDe(QObject *o) const;
  // A chart of this window named by drag data; null for data of another window.
  TGrafico *GraficoDoMime(const QMimeData *d) const;

  ArvoreMedidores *arvore_;
  QLabel *paineis_[3];
  TSerie *serieMenu_ = nullptr;
  QAction *mnuRenomearSerie, *mnuRemoverSerie, *mnuEspessuraFina, *mnuEspessuraMedia, *mnuEspessuraGrossa,
      *mnuTracadoSolido, *mnuTracadoTracejado, *mnuTracadoPontilhado, *mnuMaisCores;
  QMenu *mnuEspessuraSerie, *mnuTracadoSerie;
  TGrafico *graficoPressionado_ = nullptr;
  // The chart a drag is over (the one that draws the drop hint).
  TGrafico *alvoArrasto_ = nullptr;
  QPoint pontoPressionado_;
};

#endif
