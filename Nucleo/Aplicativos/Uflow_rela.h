// "Relatório": the solved state of the network in SistemaAtual, one row per bus and one per circuit
// (line, transformer, tap changer, distribution line section, generic series device), gathered per
// island, substation, area or company, for one container or for all ("Todas").
//
// The rows are plain records copied from the network's states whenever a grouping or a container
// is chosen or the settings are confirmed, so nothing shown changes while the window is open.
// Records hold per-unit values on MVAbase and angles in degrees; the unit flags convert them only
// when they are shown or written. The two grids are models over the window's lists: a unit switch
// repaints them, a header click sorts the list itself, so the reports follow the order shown.
//
// A circuit is listed from its terminal-1 bus only, so once; a bus reached through several busbar
// sections of one company is listed once under that company. Totals are the sums over the rows
// of the current choice.
//
// Reports: a fixed-column text (Windows-1252, CR LF) in three sections, and a workbook with the
// sheets "Barras", "Circuitos" and "Totais". Both are written beside the chosen file and put in
// its place only when complete.
#ifndef NUCLEO_APLICATIVOS_UFLOW_RELA_H
#define NUCLEO_APLICATIVOS_UFLOW_RELA_H

#include "Nucleo/Plataforma/Dialogo.h"

#include <QByteArray>
#include <QDateTime>
#include <QIcon>
#include <QList>
#include <QPointer>
#include <QString>

#include <xlsxwriter.h>

#include <unordered_map>
#include <vector>

class AREA;
class BARRA;
class CONTAINER;
class EMPRESA;
class ILHA;
class SERIE;
class SUBEST;
class QAction;
class QActionGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QStatusBar;
class QTabWidget;
class QToolBar;
class QToolButton;
class QTreeView;
namespace xlsx {
class Workbook;
}

// One bus. Voltages: positive, negative and zero sequence, then phases a, b, c; powers: total,
// then phases a, b, c (a third of the devices' powers each, so that they add up to the total).
struct STBarra
{
  int Modelo = 1;  // phase model of the bus: 1 positive sequence, 2 sequences, 3 phases
  int Numero = 0;  // id of the first node
  QString Nos;     // ids of every node, "12,13"
  QString Nome, Subestacao, Area, Empresa;
  double V[6] = {};
  double AngV[6] = {};
  double PGer[4] = {}, QGer[4] = {};
  double PCarga[4] = {}, QCarga[4] = {};
  double POutros[4] = {}, QOutros[4] = {};
  double Vnom = 0.0;  // kV
};

// One circuit, from its terminal-1 bus ("de") to its other end ("para"). PPara and QPara leave
// the circuit at the far end. Loadings are fractions of SMax (1.0 = 100 %).
struct STLinha
{
  int Modelo = 1;
  int Tipo = -1;  // picture of the kind: 4 line, 5 transformer, 6 tap changer, 7 section, 8 generic
  QString Nome;
  int Circuito = 0;
  QString Empresa;  // " " when the device has no company
  int NumeroDe = 0;
  QString NomeDe, SubestacaoDe, AreaDe;
  int NumeroPara = 0;
  QString NomePara, SubestacaoPara, AreaPara;
  double PDe[4] = {}, QDe[4] = {}, PPara[4] = {}, QPara[4] = {};
  double Tap = 0.0;
  double TapFase[3] = {};
  double SMax = 0.0;  // MVA
  double Carregamento[4] = {};
};

class TwFLOW_RELA : public DialogoBase
{
  Q_OBJECT

public:
  explicit TwFLOW_RELA(QWidget *dono = nullptr);
  ~TwFLOW_RELA() override;

  // Grouping: 1 island, 2 substation, 3 area, 4 company; both pages show "Todas" again.
  void sbtContainerClick(int tag);
  void ButtonBarraClick();
  void ButtonLinhaClick();
  // 1 text, 2 spreadsheet.
  void sbtSaveClick(int tag);
  void sbtFecharClick();
  void sbtAjudaClick();

  void AtualizaBarras();
  void AtualizaLinhas();
  void MontaBarras(const QString &container);
  void MontaLinhas(const QString &container);
  void AdicionaBarra(BARRA *barra);
  void AdicionaLinha(SERIE *device, BARRA *barra);

  // Units and formats shared by the grids and the reports.
  QString UnidadeTensao() const;
  QString UnidadeAngulo() const;
  QString UnidadePotenciaAtiva() const;
  QString UnidadePotenciaReativa() const;
  QString UnidadePotenciaAparente() const;
  QString FormataPotencia(double pu) const;
  QString FormataTensao(double pu, double vnom) const;
  QString FormataAngulo(double graus) const;
  QString FormataPotenciaMaxima(double mva) const;

  // The grids: captions from the units, header clicks, list order.
  void AtualizaCabecalhoBarras();
  void AtualizaCabecalhoLinhas();
  void arvoreBarrasHeaderClick(int coluna);
  void arvoreLinhasHeaderClick(int coluna);
  // Negative, zero or positive as a comes before, with or after b in the grid's order.
  int ComparaBarras(const STBarra &a, const STBarra &b) const;
  int ComparaLinhas(const STLinha &a, const STLinha &b) const;

  void mnuRelatPotenciaClick();
  void mnuRelatTensaoClick();
  void mnuRelatAnguloClick();
  void mnuRelatConfigurarClick();
  void ConfiguraRelatorio();

  // Reports: text lines (Windows-1252) appended to the list; one sheet added to the workbook.
  void RelatorioBarras(QList<QByteArray> &linhas) const;
  void RelatorioCircuitos(QList<QByteArray> &linhas) const;
  void RelatorioTotais(QList<QByteArray> &linhas) const;
  void PlanilhaBarras(xlsx::Workbook &planilha) const;
  void PlanilhaCircuitos(xlsx::Workbook &planilha) const;
  void PlanilhaTotais(xlsx::Workbook &planilha) const;
  // The whole report written to the file: the text's failure as a sentence with the file and the
  // reason (empty when written), the workbook's as the library's error code.
  QString GravaTexto(const QString &arquivo) const;
  lxw_error GravaPlanilha(const QString &arquivo) const;

  QString tipoContainer;
  bool sinalizaLimites = true;
  double limiteSuperior = 1.08;
  double limiteInferior = 0.92;
  bool emPu = true;
  bool emGraus = true;
  bool emMVA = true;
  QDateTime dataHora;
  std::vector<STBarra> listaBarras;
  std::vector<STLinha> listaLinhas;
  double totalPGer = 0, totalQGer = 0, totalPCarga = 0, totalQCarga = 0;
  double totalPOutros = 0, totalQOutros = 0, totalPPerdas = 0, totalQPerdas = 0;

  // The sort state of the grids (column -1: none) and the column painted as sorted (-1: none).
  int colunaBarras = 1, colunaLinhas = -1;
  bool ascendenteBarras = true, ascendenteLinhas = true;
  int pintadaBarras = -1, pintadaLinhas = -1;

  // Pictures of the grids: 0-2 bus of phase model 1-3, 3 substation, 4-8 circuit kinds,
  // 9-12 the circuit ends' substation and bus.
  QList<QIcon> ImageList;

private:
  class ModeloBarras;
  class ModeloLinhas;

  void CriaControles();
  void CriaMenu();
  void PreparaArvore(QTreeView *arvore, const int *larguras, int colunas);
  void CriaArvoreBarras();
  void CriaArvoreLinhas();
  void MostraTotaisBarras();
  void MostraTotaisLinhas();
  void EscolheContainer(QLineEdit *edit, bool barras);

  void OrdenaBarras();
  void OrdenaLinhas();
  // The container's name, made once per rebuild: the rows share it.
  const QString &NomeContainer(const CONTAINER *c);
  // A bus's name, made once per rebuild: a circuit's ends share it.
  const QString &NomeBarra(const BARRA *b);
  void EsqueceNomes();

  // An island, a substation, an area (with its sub-areas) or a company.
  template <class C> void MontaBarrasContainer(C *container);
  template <class C> void MontaLinhasContainer(C *container);

  QToolBar *ToolBar1;
  QToolButton *sbtIlha, *sbtSubs, *sbtArea, *sbtEmpresa;
  QToolButton *sbtSalvarTexto, *sbtSalvarPlanilha, *SpeedButton1, *sbtFechar, *sbtAjuda;
  QTabWidget *PageControl;
  QWidget *Barra, *Linha;
  QLabel *LabelBarraContainer, *LabelLinhaContainer;
  QLineEdit *EditBarra, *EditLinha;
  QPushButton *ButtonBarra, *ButtonLinha;
  QGroupBox *GroupTotais, *GroupPerdas;
  QLabel *lblGerP, *lblGerQ, *lblCarP, *lblCarQ, *lblOutP, *lblOutQ, *lblPerP, *lblPerQ;
  QLineEdit *EditGerMW, *EditGerMVAR, *EditCarMW, *EditCarMVAR, *EditOutrosMW, *EditOutrosMVAR;
  QLineEdit *EditPerdasMW, *EditPerdasMVAR;
  QStatusBar *StatusBarra, *StatusLinha;
  QTreeView *arvoreBarras, *arvoreLinhas;
  ModeloBarras *modeloBarras;
  ModeloLinhas *modeloLinhas;

  std::unordered_map<const CONTAINER *, QString> nomes_;
  std::unordered_map<const BARRA *, QString> nomesBarras_;
  // The last container asked: consecutive rows mostly share their substation and area.
  const CONTAINER *ultimoContainer_ = nullptr;
  const QString *ultimoNome_ = nullptr;
  // Set while a grouping rebuilds both pages, so that they share the names.
  bool mantemNomes_ = false;

  QMenu *ppmUnidades;
  QAction *mnuRelatMva, *mnuRelatKva, *mnuRelatpu, *mnuRelatkV, *mnuRelatGraus, *mnuRelatRadianos;
  QAction *mnuRelatConfigurar;
};

// The open report window, while one is shown.
extern QPointer<TwFLOW_RELA> wFLOW_RELA;

// Shows the report of SistemaAtual modally, building its topology first when a change left it out
// of date; the modal result (Cancel without a case or when the topology fails, after its box).
int MostraRelatorioFluxo();

#endif
