/*
 * Runs the dialog that sets up and launches a Monte Carlo study of a power system. The study lives
 * in the XML document DocEstudo: the constructor fills it with defaults, CarregaEstudo copies it
 * into the widgets, and the handlers write each accepted edit straight back through Escreve. Rows
 * of the two lists are tied to their XML entries by the pair of name and substation, not by
 * position. Executa checks the document, empties the results file, disables the controls and
 * starts a TMONTECARLOThread that receives this dialog. ConfirmaInterrupcao pauses that thread
 * while it asks whether to stop, and TerminoAnalise restores the controls at the end.
 */
#include "Nucleo/Aplicativos/MonteCarlo/Umontecarlo.h"

#include "Nucleo/Config/Uselector.h"
#include "Nucleo/Eventos/Ueventos.h"
#include "Nucleo/Globais.h"
#include "Nucleo/Plataforma/Caixas.h"
#include "Nucleo/Plataforma/Codificacao.h"
#include "Nucleo/Plataforma/Cria.h"
#include "Nucleo/Plataforma/Numeros.h"
#include "Nucleo/Plataforma/Textos.h"
#include "Nucleo/Servicos.h"
#include "Nucleo/Uinterf.h"
#include "apps/events.h"
#include "io/ioxml/ioevent.h"
#include "io/ioxml/savexml.h"
#include "see/data/data.h"
#include "see/devcpmd.h"
#include "see/models/models.h"
#include "see/nvdevc.h"
#include "see/nvsee.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

// The row index is the number stored as PDF in the study, so reordering rows changes the meaning
// of saved studies. cmbPDFChange and EntradaInvalida also test fixed indices (0, 1 to 3, 5 and 6).
// The last row is no distribution: Distribuicao returns it for an index out of range.
const DistribuicaoMC Distribuicoes[NumeroDistribuicoes + 1] = {
    {"Weibull", "lambda", "forma"},
    {"Normal", "média", "desvio padrão"},
    {"Half-Normal <|", "média", "desvio padrão"},
    {"Half-Normal |>", "média", "desvio padrão"},
    {"Beta", "alpha", "beta"},
    {"Uniforme", "limite inferior", "limite superior"},
    {"Poisson", "lambda", ""},
    {"???", "???", "???"},
};

// Values of the InitVolt attribute, in the same order as the entries of cmbTens; the combo index
// picks the text and the text picks the index.
const char *const Tensoes[4] = {"CBASE", "FLATS", "LFWDC", "SMART"};

constexpr int LarguraBotao = 124, AlturaBotao = 30;
constexpr int LarguraGrupo = 256, AlturaGrupo = 402;

// Both the literals of this source and the strings held by pugixml are UTF-8, so accented text
// must come through here and not through a Latin-1 conversion.
QString U(const char *t)
{
  return QString::fromUtf8(t);
}

// A null dica leaves the button without a tooltip, as for btnHelp.
QPushButton *Botao(QWidget *pai, const char *nome, const char *texto, const char *dica)
{
  auto *b = Cria<QPushButton>(pai, nome, U(texto));
  b->setFixedSize(LarguraBotao, AlturaBotao);
  if (dica)
    b->setToolTip(U(dica));
  return b;
}

// Column 0 holds the name and column 1 the substation. AchaLinha and Entrada read these two texts
// back as the key of the row, so they can't be shortened or decorated for display.
QTreeWidget *Lista(QWidget *pai, const char *nome, const char *coluna1)
{
  auto *l = Cria<QTreeWidget>(pai, nome);
  l->setColumnCount(2);
  l->setHeaderLabels({U(coluna1), U("Subestação")});
  l->setRootIsDecorated(false);
  l->setSelectionBehavior(QAbstractItemView::SelectRows);
  l->setSelectionMode(QAbstractItemView::SingleSelection);
  l->setEditTriggers(QAbstractItemView::NoEditTriggers);
  l->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  l->header()->resizeSection(0, 124);
  l->header()->resizeSection(1, 112);
  return l;
}

// A group box of the described size with "Adicionar" and "Remover" above a list: the buttons
// btnAdd<sufixo> and btnRemove<sufixo>, the list lsv<sufixo>.
struct GrupoLista
{
  QGroupBox *grupo;
  QPushButton *adiciona, *remove;
  QTreeWidget *lista;
  QVBoxLayout *layout;
};

// The suffix builds the object names: "Device" gives btnAddDevice, btnRemoveDevice and lsvDevice.
// The layout is returned so the caller can add widgets below the list, as the constructor does
// with pnlDevice.
GrupoLista CriaGrupoLista(QWidget *pai, const char *nome, const char *sufixo, const char *titulo, const char *objeto,
                          const char *coluna)
{
  const QString s = QString::fromLatin1(sufixo);
  GrupoLista g;
  g.grupo = Cria<QGroupBox>(pai, nome, U(titulo));
  g.grupo->setFixedSize(LarguraGrupo, AlturaGrupo);
  g.layout = new QVBoxLayout(g.grupo);
  auto *botoes = new QHBoxLayout;
  g.adiciona = Cria<QPushButton>(g.grupo, ("btnAdd" + s).toLatin1().constData(), U("Adicionar"));
  g.adiciona->setToolTip(U("Adiciona ") + U(objeto));
  g.remove = Cria<QPushButton>(g.grupo, ("btnRemove" + s).toLatin1().constData(), U("Remover"));
  g.remove->setToolTip(U("Remove ") + U(objeto));
  botoes->addWidget(g.adiciona);
  botoes->addWidget(g.remove);
  g.layout->addLayout(botoes);
  g.lista = Lista(g.grupo, ("lsv" + s).toLatin1().constData(), coluna);
  g.layout->addWidget(g.lista, 1);
  return g;
}

// With digitos the validator lets through digits only, which shuts out signs and decimal points
// but still allows an empty field; LeNumero deals with that one when the field is left.
QLineEdit *Edit(QWidget *pai, const char *nome, int maximo, bool digitos = false)
{
  auto *e = Cria<QLineEdit>(pai, nome);
  e->setMaxLength(maximo);
  if (digitos)
    e->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), e));
  return e;
}

// The shortest decimal text that reads back as the number, plain unless the exponent is below -4
// or beyond the digits.
QString Curto(double v)
{
  // The longest text "%.17g" can give for a double has 24 characters, such as
  // -1.7976931348623157e+308, so 32 bytes hold it with its terminator.
  char texto[32];
  // Tries one digit more each time until the text converts back to the same double; 17 significant
  // digits are enough for any finite one. For 0.25 one digit gives 0.2, which differs, and two
  // give 0.25. For 20 one digit already gives 2e+01, which reads back as 20 and is kept.
  for (int digitos = 1; digitos <= 17; ++digitos) {
    std::snprintf(texto, sizeof texto, "%.*g", digitos, v);
    if (std::strtod(texto, nullptr) == v)
      break;
  }
  return QString::fromLatin1(texto);
}

// Gives -1 for empty text, for text that is no whole number and for values outside int, such as
// 3000000000. LeNumero refuses it along with the other values that are not positive.
int ComoInteiro(const QString &texto)
{
  bool ok = false;
  const long long v = texto.trimmed().toLongLong(&ok);
  return ok && v <= INT_MAX && v >= INT_MIN ? static_cast<int>(v) : -1;
}

} // namespace

const DistribuicaoMC &Distribuicao(int indice)
{
  return Distribuicoes[indice >= 0 && indice < NumeroDistribuicoes ? indice : NumeroDistribuicoes];
}

// Kept in a replaceable function object, so the way of opening the results can be swapped;
// btnOutShowClick checks that it is not empty before calling it.
std::function<void(const QString &)> TwMONTECARLO::AbreNoPrograma = [](const QString &arquivo) {
  QDesktopServices::openUrl(QUrl::fromLocalFile(arquivo));
};

// ---- Construction ------------------------------------------------------------------------------

TwMONTECARLO::TwMONTECARLO(QWidget *dono)
    : DialogoBase(dono, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                            Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
  // The order matters here: the widgets are created, then the signals connected, and only then is
  // the default study built and loaded, because CarregaEstudo writes into the widgets and the
  // check box handlers write into DocEstudo.
  setObjectName("wMONTECARLO");
  setWindowTitle(U("Análise Probabilística (Monte Carlo)"));
  auto *raiz = new QVBoxLayout(this);
  raiz->setContentsMargins(0, 0, 0, 0);
  raiz->setSpacing(0);

  pnlBar = Cria<QWidget>(this, "pnlBar");
  pnlBar->setFixedHeight(40);
  auto *barra = new QHBoxLayout(pnlBar);
  barra->setContentsMargins(4, 4, 4, 4);
  btnOpen = Botao(pnlBar, "btnOpen", "Abrir", "Abrir Arquivo de Dados de Simulação");
  btnSave = Botao(pnlBar, "btnSave", "Salvar", "Salvar Arquivo de Dados de Simulação");
  btnExec = Botao(pnlBar, "btnExec", "Executar", "Executa a Simulação Monte Carlo");
  btnStop = Botao(pnlBar, "btnStop", "Parar", "Executa a Simulação Monte Carlo");
  btnHelp = Botao(pnlBar, "btnHelp", "&Ajuda", nullptr);
  btnClose = Botao(pnlBar, "btnClose", "Fechar", "Fecha a ferramenta");
  btnClose->setDefault(true);
  for (QPushButton *b : {btnOpen, btnSave, btnExec, btnStop, btnHelp, btnClose})
    barra->addWidget(b);
  barra->addStretch(1);
  raiz->addWidget(pnlBar);

  pnlMain = Cria<QWidget>(this, "pnlMain");
  auto *principal = new QVBoxLayout(pnlMain);
  principal->setContentsMargins(4, 0, 4, 4);
  auto *grupos = new QHBoxLayout;
  principal->addLayout(grupos);

  // Devices.
  const GrupoLista devices = CriaGrupoLista(pnlMain, "grbDevices", "Device", " Sorteio em Parâmetros de Cargas e Geradores ",
                                            "um Equipamento", "Equipamento");
  grbDevices = devices.grupo;
  btnAddDevice = devices.adiciona;
  btnRemoveDevice = devices.remove;
  lsvDevice = devices.lista;
  QVBoxLayout *dev = devices.layout;
  pnlDevice = Cria<QWidget>(grbDevices, "pnlDevice");
  auto *painel = new QVBoxLayout(pnlDevice);
  painel->setContentsMargins(0, 0, 0, 0);
  auto *param = new QGridLayout;
  cmbParameter = Cria<QComboBox>(pnlDevice, "cmbParameter");
  edtInitVal = Cria<QLineEdit>(pnlDevice, "edtInitVal");
  edtInitVal->setReadOnly(true);
  edtInitVal->setFocusPolicy(Qt::NoFocus);
  param->addWidget(Cria<QLabel>(pnlDevice, "lblParameter", U("Parâmetro do Modelo :")), 0, 0);
  param->addWidget(cmbParameter, 0, 1);
  param->addWidget(Cria<QLabel>(pnlDevice, "lblInitVal", U("Valor Inicial :")), 1, 0);
  param->addWidget(edtInitVal, 1, 1);
  painel->addLayout(param);
  grbSort = Cria<QGroupBox>(pnlDevice, "grbSort", U(" Multiplicador Aleatório "));
  auto *sorteio = new QGridLayout(grbSort);
  cmbPDF = Cria<QComboBox>(grbSort, "cmbPDF");
  for (int i = 0; i < NumeroDistribuicoes; ++i)
    cmbPDF->addItem(U(Distribuicoes[i].nome));
  lblPDFparm1 = Cria<QLabel>(grbSort, "lblPDFparm1");
  lblPDFparm2 = Cria<QLabel>(grbSort, "lblPDFparm2");
  edtPDFparm1 = Cria<QLineEdit>(grbSort, "edtPDFparm1");
  edtPDFparm2 = Cria<QLineEdit>(grbSort, "edtPDFparm2");
  sorteio->addWidget(Cria<QLabel>(grbSort, "lblPDF", U("Distrib. de Probabilidades :")), 0, 0, 1, 2);
  sorteio->addWidget(cmbPDF, 1, 0, 1, 2);
  sorteio->addWidget(lblPDFparm1, 2, 0);
  sorteio->addWidget(edtPDFparm1, 2, 1);
  sorteio->addWidget(lblPDFparm2, 3, 0);
  sorteio->addWidget(edtPDFparm2, 3, 1);
  sorteio->setColumnStretch(0, 1);
  edtPDFparm1->setFixedWidth(70);
  edtPDFparm2->setFixedWidth(70);
  painel->addWidget(grbSort);
  dev->addWidget(pnlDevice);
  // Stays hidden until lsvDeviceSelectItem finds the entry of a row, since its fields edit the
  // selected device and mean nothing without one.
  pnlDevice->hide();
  grupos->addWidget(grbDevices);

  // Meters.
  const GrupoLista medidores = CriaGrupoLista(pnlMain, "grbMedd", "Medidor", " Medidores && Gráficos", "um Medidor", "Medidor");
  grbMedd = medidores.grupo;
  btnAddMedidor = medidores.adiciona;
  btnRemoveMedidor = medidores.remove;
  lsvMedidor = medidores.lista;
  grupos->addWidget(grbMedd);

  // Options.
  grbOptions = Cria<QGroupBox>(pnlMain, "grbOptions", U(" Opções "));
  grbOptions->setFixedSize(LarguraGrupo, AlturaGrupo);
  auto *opc = new QVBoxLayout(grbOptions);
  auto *casos = new QHBoxLayout;
  edtNumCases = Edit(grbOptions, "edtNumCases", 13, true);
  casos->addWidget(Cria<QLabel>(grbOptions, "lblNumCases", U("Número de Casos Sorteados :")));
  casos->addWidget(edtNumCases);
  opc->addLayout(casos);
  chkDynSim = Cria<QCheckBox>(grbOptions, "chkDynSim", U(" Executar Simulação Dinâmica nos casos"));
  chkDynSim->setChecked(true);
  opc->addWidget(chkDynSim);
  pgcOptions = Cria<QTabWidget>(grbOptions, "pgcOptions");
  // Both page titles side by side in the group's width.
  pgcOptions->setStyleSheet("QTabBar::tab { padding: 4px 5px; }");
  tbsFlow = Cria<QWidget>(pgcOptions, "tbsFlow");
  auto *fluxo = new QFormLayout(tbsFlow);
  cmbTens = Cria<QComboBox>(tbsFlow, "cmbTens");
  // Same order as Tensoes, which cmbTensChange indexes with the position chosen here.
  cmbTens->addItems({U("Caso Base"), U("Perfil Plano"), U("Linearizado"), U("Automático")});
  edtFTolConvg = Edit(tbsFlow, "edtFTolConvg", 13);
  edtFMaxIters = Edit(tbsFlow, "edtFMaxIters", 13, true);
  chkFCTAP = Cria<QCheckBox>(tbsFlow, "chkFCTAP", U(" LTCs Bloqueados"));
  chkFCTAP->setChecked(true);
  chkFLIMT = Cria<QCheckBox>(tbsFlow, "chkFLIMT", U(" Limitadores Desligados"));
  chkFCREM = Cria<QCheckBox>(tbsFlow, "chkFCREM", U(" Controles Remotos Bloqueados"));
  chkFCREM->setChecked(true);
  fluxo->addRow(U("Tensões Iniciais :"), cmbTens);
  fluxo->addRow(U("Tolerância Máxima (pu) :"), edtFTolConvg);
  fluxo->addRow(U("N° Máximo de Iterações :"), edtFMaxIters);
  fluxo->addRow(chkFCTAP);
  fluxo->addRow(chkFLIMT);
  fluxo->addRow(chkFCREM);
  tbsDynamic = Cria<QWidget>(pgcOptions, "tbsDynamic");
  auto *dinamica = new QFormLayout(tbsDynamic);
  edtEndTime = Edit(tbsDynamic, "edtEndTime", 12);
  edtTimeStep = Edit(tbsDynamic, "edtTimeStep", 12);
  edtDTolConvg = Edit(tbsDynamic, "edtDTolConvg", 13);
  edtDMaxIters = Edit(tbsDynamic, "edtDMaxIters", 13);
  btnEventos = Cria<QPushButton>(tbsDynamic, "btnEventos", U("Eventos de Simulação ..."));
  btnEventos->setToolTip(U("Controle de Eventos"));
  dinamica->addRow(U("Tempo Final (s) :"), edtEndTime);
  dinamica->addRow(U("Passo de Simulação (s) :"), edtTimeStep);
  dinamica->addRow(U("Tolerância Máxima (pu) :"), edtDTolConvg);
  dinamica->addRow(U("N° Máximo de Iterações :"), edtDMaxIters);
  dinamica->addRow(btnEventos);
  pgcOptions->addTab(tbsFlow, U("Fluxo de Potência"));
  pgcOptions->addTab(tbsDynamic, U("Simulação Dinâmica"));
  pgcOptions->setCurrentWidget(tbsFlow);
  opc->addWidget(pgcOptions, 1);
  auto *saida = new QHBoxLayout;
  btnOutFile = Cria<QPushButton>(grbOptions, "btnOutFile", U("Arquivo de Resultados ..."));
  btnOutFile->setToolTip(U("Arquivo Excel de Saída"));
  btnOutShow = Cria<QPushButton>(grbOptions, "btnOutShow", U("..."));
  btnOutShow->setToolTip(U("Exibir no Excel"));
  btnOutShow->setFixedWidth(AlturaBotao);
  saida->addWidget(btnOutFile, 1);
  saida->addWidget(btnOutShow);
  opc->addLayout(saida);
  lblFileName = Cria<QLabel>(grbOptions, "lblFileName");
  opc->addWidget(lblFileName);
  chkShowLog = Cria<QCheckBox>(grbOptions, "chkShowLog", U(" Exibir mensagens de LOG detalhadas"));
  chkShowLog->setChecked(true);
  opc->addWidget(chkShowLog);
  grupos->addWidget(grbOptions);
  grupos->addStretch(1);

  redLog = Cria<QTextEdit>(pnlMain, "redLog");
  redLog->setReadOnly(true);
  redLog->setLineWrapMode(QTextEdit::NoWrap);
  redLog->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  redLog->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  QFont fonte(U("Courier New"));
  fonte.setStyleHint(QFont::Monospace);
  fonte.setPixelSize(12);
  redLog->setFont(fonte);
  redLog->setMinimumHeight(214);
  principal->addWidget(redLog, 1);
  raiz->addWidget(pnlMain, 1);

  stbMain = Cria<QStatusBar>(this, "stbMain");
  stbMain->setSizeGripEnabled(false);
  const int larguras[3] = {264, 268, 260};
  // Labels numbered from 1 in their object names but from 0 in stbPainel, which is the numbering
  // Status and DefineStatus take.
  for (int i = 0; i < 3; ++i) {
    stbPainel[i] = Cria<QLabel>(stbMain, QString("stbPainel%1").arg(i + 1).toUtf8().constData());
    stbPainel[i]->setFixedWidth(larguras[i]);
    stbMain->addWidget(stbPainel[i]);
  }
  // A child of the first status label placed by hand, outside any layout: 4 pixels in from the
  // left and 264 - 8 = 256 wide, which leaves 4 on the right.
  pbrProgresso = Cria<QProgressBar>(stbPainel[0], "pbrProgresso");
  pbrProgresso->setGeometry(4, 0, larguras[0] - 8, stbMain->sizeHint().height());
  pbrProgresso->setTextVisible(false);
  pbrProgresso->hide();
  raiz->addWidget(stbMain);

  // These fields are validated and stored when they lose the focus, through eventFilter. A new
  // editable field needs a place both in this list and in the table there.
  for (QLineEdit *e : {edtPDFparm1, edtPDFparm2, edtNumCases, edtFTolConvg, edtFMaxIters, edtEndTime,
                       edtTimeStep, edtDTolConvg, edtDMaxIters})
    e->installEventFilter(this);
  connect(btnOpen, &QPushButton::clicked, this, &TwMONTECARLO::btnOpenClick);
  connect(btnSave, &QPushButton::clicked, this, &TwMONTECARLO::btnSaveClick);
  connect(btnExec, &QPushButton::clicked, this, &TwMONTECARLO::btnExecClick);
  connect(btnStop, &QPushButton::clicked, this, &TwMONTECARLO::btnStopClick);
  connect(btnHelp, &QPushButton::clicked, this, [] { Ajuda(160); });
  LigaResultado(btnClose, ResultadoFechar);
  connect(btnAddDevice, &QPushButton::clicked, this, &TwMONTECARLO::btnAddDeviceClick);
  connect(btnRemoveDevice, &QPushButton::clicked, this, &TwMONTECARLO::btnRemoveDeviceClick);
  connect(lsvDevice, &QTreeWidget::currentItemChanged, this,
          [this](QTreeWidgetItem *atual, QTreeWidgetItem *anterior) {
            // The row that lost the selection when none took it, as the list reports it.
            if (atual)
              lsvDeviceSelectItem(atual, true);
            else if (anterior)
              lsvDeviceSelectItem(anterior, false);
          });
  // Covers the selection being emptied while the current row stays the same, a change that
  // currentItemChanged does not report.
  connect(lsvDevice, &QTreeWidget::itemSelectionChanged, this, [this] {
    if (lsvDevice->selectedItems().isEmpty() && lsvDevice->currentItem())
      lsvDeviceSelectItem(lsvDevice->currentItem(), false);
  });
  // activated fires only for a choice made by the user, so the setCurrentIndex calls that load a
  // study or a device do not come back through these handlers.
  connect(cmbParameter, &QComboBox::activated, this, &TwMONTECARLO::cmbParameterChange);
  connect(cmbPDF, &QComboBox::activated, this, &TwMONTECARLO::cmbPDFChange);
  connect(btnAddMedidor, &QPushButton::clicked, this, &TwMONTECARLO::btnAddMedidorClick);
  connect(btnRemoveMedidor, &QPushButton::clicked, this, &TwMONTECARLO::btnRemoveMedidorClick);
  // toggled also fires when code changes the state, so CarregaEstudo reaches these handlers; they
  // then write back the value that was just read, which leaves the study the same.
  connect(chkDynSim, &QCheckBox::toggled, this, &TwMONTECARLO::chkDynSimClick);
  connect(chkShowLog, &QCheckBox::toggled, this, &TwMONTECARLO::chkShowLogClick);
  connect(cmbTens, &QComboBox::activated, this, &TwMONTECARLO::cmbTensChange);
  connect(chkFCTAP, &QCheckBox::toggled, this, &TwMONTECARLO::chkFCTAPClick);
  connect(chkFLIMT, &QCheckBox::toggled, this, &TwMONTECARLO::chkFLIMTClick);
  connect(chkFCREM, &QCheckBox::toggled, this, &TwMONTECARLO::chkFCREMClick);
  connect(btnEventos, &QPushButton::clicked, this, &TwMONTECARLO::btnEventosClick);
  connect(btnOutFile, &QPushButton::clicked, this, &TwMONTECARLO::sbtOUTFileClick);
  connect(btnOutShow, &QPushButton::clicked, this, &TwMONTECARLO::btnOutShowClick);

  resize(794, 691);

  // The system is written into its own document once, as it stands when the dialog is built.
  // Without a current system DocSistema gets no SEE element.
  if (SistemaAtual)
    writesee(DocSistema.append_child("SEE"), SistemaAtual);
  // The root has to hang from DocEstudo before anything is stored, because No and Entrada start
  // from its document element.
  pugi::xml_node estudo = DocEstudo.append_child("MONTE_CARLO");
  EstudoPadrao(estudo);
  CarregaEstudo(estudo);
  // Sets the captions of the two parameters for the distribution shown at the start. No row is
  // selected yet, so nothing is written to the study.
  cmbPDFChange();
}

TwMONTECARLO::~TwMONTECARLO()
{
  // The thread was given a pointer to this dialog, so it is destroyed first, while the widgets and
  // documents are still there.
  Thread.reset();
}

// Turns the loss of focus of a field into a call to its Exit handler. Executa also calls it
// directly to store the field being edited. The event is not consumed: it goes on to the base
// class in every case.
bool TwMONTECARLO::eventFilter(QObject *alvo, QEvent *evento)
{
  if (evento->type() == QEvent::FocusOut) {
    using Handler = void (TwMONTECARLO::*)();
    const std::pair<QLineEdit *, Handler> saidas[] = {
        {edtPDFparm1, &TwMONTECARLO::edtPDFparm1Exit}, {edtPDFparm2, &TwMONTECARLO::edtPDFparm2Exit},
        {edtNumCases, &TwMONTECARLO::edtNumCasesExit}, {edtFTolConvg, &TwMONTECARLO::edtFTolConvgExit},
        {edtFMaxIters, &TwMONTECARLO::edtFMaxItersExit}, {edtEndTime, &TwMONTECARLO::edtEndTimeExit},
        {edtTimeStep, &TwMONTECARLO::edtTimeStepExit}, {edtDTolConvg, &TwMONTECARLO::edtDTolConvgExit},
        {edtDMaxIters, &TwMONTECARLO::edtDMaxItersExit}};
    for (const auto &[edt, h] : saidas)
      if (alvo == edt && isEnabled())
        (this->*h)();
  }
  return DialogoBase::eventFilter(alvo, evento);
}

void TwMONTECARLO::resizeEvent(QResizeEvent *e)
{
  DialogoBase::resizeEvent(e);
  // The file name is shortened to the width of the label, so it has to be cut again when the
  // window changes size.
  MostraArquivo(arquivoResultados_);
}

// With no run in progress the question is skipped. During a run btnClose is disabled, so even
// after a "yes" the dialog stays open until HabilitaControles has enabled the button again.
bool TwMONTECARLO::PodeFechar(int)
{
  return ConfirmaInterrupcao() && btnClose->isEnabled();
}

// Looks for the substation first and then for the device inside it. The result is null without a
// current system or when the substation is not found, and TrocaModelo accepts that null.
DEVICE *TwMONTECARLO::BuscaDispositivo(const QString &dispositivo, const QString &subestacao)
{
  if (!SistemaAtual)
    return nullptr;
  SUBEST *s = SistemaAtual->area()->buscasubest(subestacao.toUtf8().constData());
  return s ? s->buscadevice(dispositivo.toUtf8().constData(), nullptr) : nullptr;
}

// ---- The study ---------------------------------------------------------------------------------

void TwMONTECARLO::EstudoPadrao(pugi::xml_node raiz)
{
  // Each attribute the dialog edits later must be created here, because Escreve changes existing
  // attributes and never adds one. Version 1 is the number AbreEstudo accepts.
  raiz.append_attribute("version") = 1;
  pugi::xml_node opcoes = raiz.append_child("OPTIONS");
  pugi::xml_node fluxo = opcoes.append_child("LDFLOW");
  fluxo.append_attribute("InitVolt") = "CBASE";
  fluxo.append_attribute("TolConvg") = 0.001;
  fluxo.append_attribute("MaxIters") = 20;
  fluxo.append_attribute("LtcLock") = true;
  fluxo.append_attribute("LmtLock") = false;
  fluxo.append_attribute("CrmLock") = true;
  pugi::xml_node dinamica = opcoes.append_child("DINSIM");
  dinamica.append_attribute("EndTime") = 1.0;
  dinamica.append_attribute("TimeStep") = 0.001;
  dinamica.append_attribute("TolConvg") = 0.0002;
  dinamica.append_attribute("MaxIters") = 20;
  dinamica.append_child("EVENTS");
  pugi::xml_node prb = opcoes.append_child("PRBSIM");
  prb.append_attribute("NumCases") = 1000;
  prb.append_attribute("DynSim") = true;
  prb.append_attribute("ShowLog") = true;
  // The results go beside the open case under its name. completeBaseName drops only the last
  // extension, so a case "rede.v2.dat" suggests "rede.v2.xlsx". With no case open the name stays
  // empty, and Executa refuses to start until one is chosen.
  QString arquivo;
  const QString caso = wINTERF ? wINTERF->ArquivoAtual() : QString();
  if (!caso.isEmpty()) {
    const QFileInfo f(caso);
    arquivo = f.path() + '/' + f.completeBaseName() + ".xlsx";
  }
  opcoes.append_child("OUTPUT").append_attribute("file") = arquivo.toUtf8().constData();
  raiz.append_child("SORT");
  raiz.append_child("SAVE");
}

// The path is relative to the root element, as in "OPTIONS/LDFLOW". A missing element gives an
// empty node, on which pugixml reads return defaults and writes do nothing.
pugi::xml_node TwMONTECARLO::No(const char *caminho) const
{
  return DocEstudo.document_element().first_element_by_path(caminho);
}

// Only changes an attribute that already exists; with an empty node or a missing attribute the
// call does nothing and reports nothing.
void TwMONTECARLO::Escreve(pugi::xml_node elemento, const char *atributo, const QString &valor)
{
  if (pugi::xml_attribute a = elemento.attribute(atributo))
    a.set_value(valor.toUtf8().constData());
}

// Fills the widgets from the study and rebuilds both lists. A missing attribute shows its default
// without being added to the document. Returns false if SORT holds anything but EQUIP or SAVE
// anything but MEDD, yet it still goes through to the end, so on failure the caller has to load a
// good study again.
bool TwMONTECARLO::CarregaEstudo(pugi::xml_node raiz)
{
  const pugi::xml_node fluxo = raiz.first_element_by_path("OPTIONS/LDFLOW");
  edtFTolConvg->setText(FormatFloat("0.########", fluxo.attribute("TolConvg").as_double(0.001)));
  edtFMaxIters->setText(FormatFloat("0", fluxo.attribute("MaxIters").as_int(20)));
  {
    const QSignalBlocker b(cmbTens);
    cmbTens->setCurrentIndex(0);
    // Compared in upper case, so "flats" also selects index 1. A text that matches none of the
    // four keeps index 0.
    const QString tensao = QString::fromUtf8(fluxo.attribute("InitVolt").as_string()).toUpper();
    for (int i = 0; i < 4; ++i)
      if (tensao == Tensoes[i])
        cmbTens->setCurrentIndex(i);
  }
  chkFCTAP->setChecked(fluxo.attribute("LtcLock").as_bool(false));
  chkFLIMT->setChecked(fluxo.attribute("LmtLock").as_bool(false));
  chkFCREM->setChecked(fluxo.attribute("CrmLock").as_bool(false));

  const pugi::xml_node dinamica = raiz.first_element_by_path("OPTIONS/DINSIM");
  edtEndTime->setText(FormatFloat("0.000##", dinamica.attribute("EndTime").as_double(1.0)));
  edtTimeStep->setText(FormatFloat("0.000##", dinamica.attribute("TimeStep").as_double(0.001)));
  edtDTolConvg->setText(FormatFloat("0.########", dinamica.attribute("TolConvg").as_double(0.0002)));
  edtDMaxIters->setText(FormatFloat("0", dinamica.attribute("MaxIters").as_int(20)));

  const pugi::xml_node prb = raiz.first_element_by_path("OPTIONS/PRBSIM");
  edtNumCases->setText(QString::number(prb.attribute("NumCases").as_int(1000)));
  chkDynSim->setChecked(prb.attribute("DynSim").as_bool(false));
  // Set here as well as in chkDynSimClick, because toggled does not fire when the box already had
  // the loaded state.
  pgcOptions->setTabVisible(pgcOptions->indexOf(tbsDynamic), chkDynSim->isChecked());
  chkShowLog->setChecked(prb.attribute("ShowLog").as_bool(false));

  // Without the attribute the previous file name stays on display; an attribute that is present
  // but empty clears it.
  if (pugi::xml_attribute f = raiz.first_element_by_path("OPTIONS/OUTPUT").attribute("file"))
    MostraArquivo(QString::fromUtf8(f.as_string()));

  bool ok = true;
  lsvDevice->clear();
  // The list was just emptied, so the panel would be showing a device that no longer has a row.
  pnlDevice->hide();
  for (pugi::xml_node e : raiz.child("SORT").children()) {
    // Once false, ok stays false for the rest of the loop, while the rows go on being added.
    ok = ok && std::string(e.name()) == "EQUIP";
    AdicionaLinhaLista(lsvDevice, U(e.attribute("name").as_string()), U(e.attribute("subs").as_string()));
  }
  lsvMedidor->clear();
  for (pugi::xml_node e : raiz.child("SAVE").children()) {
    ok = ok && std::string(e.name()) == "MEDD";
    AdicionaLinhaLista(lsvMedidor, U(e.attribute("name").as_string()), U(e.attribute("subs").as_string()));
  }
  return ok;
}

// Replaces the current study only if the file parses, has an accepted version and loads
// completely. Otherwise the previous study comes back, in the document and in the widgets.
bool TwMONTECARLO::AbreEstudo(const QString &caminho)
{
  pugi::xml_document copia;
  // A deep copy, needed because loading into DocEstudo discards what it held.
  copia.reset(DocEstudo);
  DocEstudo.reset();
  const pugi::xml_parse_result r =
      DocEstudo.load_file(QFile::encodeName(caminho).constData(), pugi::parse_default, pugi::encoding_auto);
  bool ok = static_cast<bool>(r) && DocEstudo.document_element();
  if (ok) {
    const pugi::xml_node raiz = DocEstudo.document_element();
    const std::string versao = raiz.attribute("version").as_string("1");
    // Only the leading whole number counts: "1.5" reads as 1 and is accepted, "2" is refused, and
    // a file without the attribute counts as 1. CarregaEstudo is not reached when the version is
    // refused.
    ok = std::strtol(versao.c_str(), nullptr, 10) == 1 && CarregaEstudo(raiz);
  }
  if (!ok) {
    // The document is restored before the widgets, since the check boxes write into DocEstudo as
    // they change. The reload is needed because a failed CarregaEstudo has already altered fields
    // and lists.
    DocEstudo.reset(copia);
    CarregaEstudo(DocEstudo.document_element());
  }
  return ok;
}

bool TwMONTECARLO::GravaEstudo(const QString &caminho)
{
  // Indented with tabs and written without the XML declaration. False means the file could not be
  // saved, and btnSaveClick reports it.
  return DocEstudo.save_file(QFile::encodeName(caminho).constData(), "\t",
                             pugi::format_indent | pugi::format_no_declaration, pugi::encoding_auto);
}

// ---- Lists -------------------------------------------------------------------------------------

QTreeWidgetItem *TwMONTECARLO::AdicionaLinhaLista(QTreeWidget *lista, const QString &nome, const QString &subestacao)
{
  // Constructing the item with the tree as parent appends it and hands it to the tree, which
  // deletes it on clear.
  auto *item = new QTreeWidgetItem(lista, {nome, subestacao});
  return item;
}

// Both texts must match exactly, including case. The two Add handlers use it to refuse a repeated
// pair, which would make Entrada find only the first of two entries.
QTreeWidgetItem *TwMONTECARLO::AchaLinha(QTreeWidget *lista, const QString &nome, const QString &subestacao)
{
  for (int i = 0; i < lista->topLevelItemCount(); ++i) {
    QTreeWidgetItem *it = lista->topLevelItem(i);
    if (it->text(0) == nome && it->text(1) == subestacao)
      return it;
  }
  return nullptr;
}

// The lists allow a single selection, so the first item is the only one; null means nothing is
// selected.
QTreeWidgetItem *TwMONTECARLO::LinhaSelecionada(QTreeWidget *lista) const
{
  const QList<QTreeWidgetItem *> s = lista->selectedItems();
  return s.isEmpty() ? nullptr : s.first();
}

// Finds the XML entry behind a row, with lista being "SORT" or "SAVE". A null row or a pair with
// no entry gives an empty node, which tests as false. The node is a handle into DocEstudo, so
// writing through it changes the study even though the method is const.
pugi::xml_node TwMONTECARLO::Entrada(const char *lista, QTreeWidgetItem *linha) const
{
  if (!linha)
    return {};
  const QByteArray nome = linha->text(0).toUtf8(), subs = linha->text(1).toUtf8();
  for (pugi::xml_node e : DocEstudo.document_element().child(lista).children())
    if (nome == e.attribute("name").as_string() && subs == e.attribute("subs").as_string())
      return e;
  return {};
}

// Keeps the LFLOW model of the device in ModeloSelecionado and releases the one held before, so
// pointers to the earlier model or its parameters must not be used after this call. A null device
// or one without data leaves no model.
MODEL *TwMONTECARLO::TrocaModelo(DEVICE *d)
{
  ModeloSelecionado.reset(d && d->data() ? d->data()->model("LFLOW") : nullptr);
  return ModeloSelecionado.get();
}

// Shows the value of the parameter multiplied by the factor of its unit. The blank at the end of
// the format separates the number from the unit. With no model or no such parameter the field is
// cleared.
void TwMONTECARLO::MostraValorInicial(const QString &parametro)
{
  PARM *p = ModeloSelecionado ? ModeloSelecionado->parm(parametro.toUtf8().constData()) : nullptr;
  if (!p) {
    edtInitVal->clear();
    return;
  }
  const QString unidade = U(p->unid());
  edtInitVal->setText(FormatFloat("0.#### ", p->valor() * FatorUnidade(unidade)) + unidade);
}

void TwMONTECARLO::btnAddDeviceClick()
{
  TwSELECTOR seletor(this, Texto(1161), SistemaAtual ? SistemaAtual->area() : nullptr);
  seletor.Opcoes = {TwSELECTOR::selSubestacoes, TwSELECTOR::selCargas, TwSELECTOR::selGeradores};
  if (seletor.exec() != Resultado::Ok)
    return;
  if (seletor.Dispositivos.empty()) {
    MsgErroId(1161);
    return;
  }
  DEVICE *d = seletor.Dispositivos.front();
  const QString nome = DoMotor(d->name());
  const QString subs = d->container() ? DoMotor(d->container()->name()) : QString();
  // Checked before anything changes, so a refused duplicate leaves both the study and the selected
  // model as they were.
  if (AchaLinha(lsvDevice, nome, subs)) {
    MsgErroId(1163);
    return;
  }
  // parm counts from 1, and the new entry starts with the first parameter, so a model with none
  // can't be used.
  MODEL *m = TrocaModelo(d);
  if (!m || m->maxparm() == 0) {
    MsgErroId(1169);
    return;
  }
  // The entry goes into the document before the row is selected, because lsvDeviceSelectItem looks
  // it up to fill the panel. The defaults are row 1, Normal, with mean 1 and deviation 0.25, which
  // centres the random multiplier on the initial value.
  pugi::xml_node e = DocEstudo.document_element().child("SORT").append_child("EQUIP");
  e.append_attribute("name") = nome.toUtf8().constData();
  e.append_attribute("subs") = subs.toUtf8().constData();
  e.append_attribute("param") = m->parm(1)->name();
  e.append_attribute("PDF") = 1;
  e.append_attribute("P1") = 1.0;
  e.append_attribute("P2") = 0.25;
  QTreeWidgetItem *linha = AdicionaLinhaLista(lsvDevice, nome, subs);
  {
    // Without the blocker currentItemChanged would fill the panel here and the direct call below
    // would do it a second time.
    const QSignalBlocker b(lsvDevice);
    lsvDevice->setCurrentItem(linha);
  }
  lsvDeviceSelectItem(linha, true);
}

// Loads the panel from the entry of the given row. The flag saying whether the row was selected or
// left is ignored: both cases show that row. If the row has no entry, the panel stays as it is.
void TwMONTECARLO::lsvDeviceSelectItem(QTreeWidgetItem *item, bool)
{
  const pugi::xml_node e = Entrada("SORT", item);
  if (!e)
    return;
  TrocaModelo(BuscaDispositivo(item->text(0), item->text(1)));
  const QString parametro = U(e.attribute("param").as_string());
  cmbParameter->clear();
  // Parameter numbers run from 1 to maxparm inclusive, while the combo positions start at 0.
  if (ModeloSelecionado)
    for (int i = 1; i <= ModeloSelecionado->maxparm(); ++i)
      cmbParameter->addItem(U(ModeloSelecionado->parm(i)->name()));
  // findText gives -1 when the model has no parameter of that name, and the combo then shows no
  // choice.
  cmbParameter->setCurrentIndex(cmbParameter->findText(parametro));
  MostraValorInicial(parametro);
  // Keeps a number from the file within what the combo can show: 9 becomes the last distribution,
  // index 6, and -3 becomes -1, which shows none.
  cmbPDF->setCurrentIndex(std::clamp(e.attribute("PDF").as_int(0), -1, NumeroDistribuicoes - 1));
  edtPDFparm1->setText(FormatFloat("0.####", e.attribute("P1").as_double(0)));
  edtPDFparm2->setText(FormatFloat("0.####", e.attribute("P2").as_double(0)));
  cmbPDFChange();
  pnlDevice->show();
}

// Stores the chosen parameter and shows its initial value. The model is fetched again for the
// selected row, so the value comes from that row's device and not from the last one loaded.
void TwMONTECARLO::cmbParameterChange()
{
  QTreeWidgetItem *linha = LinhaSelecionada(lsvDevice);
  pugi::xml_node e = Entrada("SORT", linha);
  if (!e)
    return;
  TrocaModelo(BuscaDispositivo(linha->text(0), linha->text(1)));
  Escreve(e, "param", cmbParameter->currentText());
  MostraValorInicial(cmbParameter->currentText());
}

// Adapts the captions to the distribution and stores its number. Index 6 is Poisson, whose second
// name in the table is empty, so the second parameter is hidden. With no row selected only the
// captions change.
void TwMONTECARLO::cmbPDFChange()
{
  const int i = cmbPDF->currentIndex();
  const DistribuicaoMC &d = Distribuicao(i);
  lblPDFparm2->setVisible(i != 6);
  edtPDFparm2->setVisible(i != 6);
  lblPDFparm1->setText(U("Parâmetro \"") + U(d.parametro1) + U("\" :"));
  lblPDFparm2->setText(U("Parâmetro \"") + U(d.parametro2) + U("\" :"));
  if (pugi::xml_node e = Entrada("SORT", LinhaSelecionada(lsvDevice)))
    Escreve(e, "PDF", QString::number(i));
}

// Text that is not a number is refused and the focus returns to the field, leaving the stored P1
// as it was. Limits are not checked here, because they depend on the distribution, which may still
// change; EntradaInvalida applies them when a run starts.
void TwMONTECARLO::edtPDFparm1Exit()
{
  if (!EhNumero(edtPDFparm1->text())) {
    MsgErroId(1009);
    edtPDFparm1->setFocus();
    return;
  }
  if (pugi::xml_node e = Entrada("SORT", LinhaSelecionada(lsvDevice)))
    Escreve(e, "P1", edtPDFparm1->text());
}

// Follows the same rule as the first parameter: only a number reaches P2, and its limits wait for
// EntradaInvalida.
void TwMONTECARLO::edtPDFparm2Exit()
{
  if (!EhNumero(edtPDFparm2->text())) {
    MsgErroId(1009);
    edtPDFparm2->setFocus();
    return;
  }
  if (pugi::xml_node e = Entrada("SORT", LinhaSelecionada(lsvDevice)))
    Escreve(e, "P2", edtPDFparm2->text());
}

// The XML entry goes first because Entrada needs the texts of the row to find it. Deleting the
// item also takes it out of the list.
void TwMONTECARLO::btnRemoveDeviceClick()
{
  if (QTreeWidgetItem *linha = LinhaSelecionada(lsvDevice)) {
    if (pugi::xml_node e = Entrada("SORT", linha))
      e.parent().remove_child(e);
    // Deleting the row would make another one current and bring the panel back through
    // lsvDeviceSelectItem; with the signals blocked, no row loads itself.
    const QSignalBlocker b(lsvDevice);
    delete linha;
  }
  pnlDevice->hide();
}

void TwMONTECARLO::btnAddMedidorClick()
{
  // The limit is tested before the selector opens, so the user is not asked for a meter that can't
  // be added.
  if (lsvMedidor->topLevelItemCount() >= MaxMedidores) {
    MsgErroId(1170);
    return;
  }
  TwSELECTOR seletor(this, Texto(1164), SistemaAtual ? SistemaAtual->area() : nullptr);
  seletor.Opcoes = {TwSELECTOR::selMedidores};
  if (seletor.exec() != Resultado::Ok)
    return;
  if (seletor.Dispositivos.empty()) {
    MsgAvisoId(1166);
    return;
  }
  DEVICE *m = seletor.Dispositivos.front();
  const QString nome = DoMotor(m->name());
  const QString subs = m->container() ? DoMotor(m->container()->name()) : QString();
  if (AchaLinha(lsvMedidor, nome, subs)) {
    MsgErroId(1165);
    return;
  }
  // No handler is connected to lsvMedidor, so unlike the device list the row can be made current
  // before its entry exists.
  lsvMedidor->setCurrentItem(AdicionaLinhaLista(lsvMedidor, nome, subs));
  pugi::xml_node e = DocEstudo.document_element().child("SAVE").append_child("MEDD");
  e.append_attribute("name") = nome.toUtf8().constData();
  e.append_attribute("subs") = subs.toUtf8().constData();
}

void TwMONTECARLO::btnRemoveMedidorClick()
{
  QTreeWidgetItem *linha = LinhaSelecionada(lsvMedidor);
  if (!linha)
    return;
  // The entry is found by the texts of the row, so it is removed before the row is deleted.
  if (pugi::xml_node e = Entrada("SAVE", linha))
    e.parent().remove_child(e);
  delete linha;
}

// ---- Options -----------------------------------------------------------------------------------

bool TwMONTECARLO::LeNumero(QLineEdit *edt, bool inteiro, double &valor)
{
  // Accepts only finite numbers above zero. Unreadable text arrives as -1 for whole numbers and 0
  // for the others, so one test catches it along with zero and negatives, and NaN fails it too. On
  // refusal valor has already been overwritten and must not be used.
  if (inteiro)
    valor = ComoInteiro(edt->text());
  else
    valor = EhNumero(edt->text()) ? TextoParaReal(edt->text()) : 0.0;
  if (valor > 0 && std::isfinite(valor))
    return true;
  MsgErroId(1009);
  edt->setFocus();
  return false;
}

// A refused value leaves the attribute with its last good number. Whole numbers pass through a
// double without loss, as any int fits in one; the others are stored as the shortest text that
// gives the same value, so 0.0002 stays "0.0002".
void TwMONTECARLO::EscreveNumero(QLineEdit *edt, const char *elemento, const char *atributo, bool inteiro)
{
  double v = 0;
  if (LeNumero(edt, inteiro, v))
    Escreve(No(elemento), atributo, inteiro ? QString::number(static_cast<int>(v)) : Curto(v));
}

// Each of these handlers must name an element and attribute that EstudoPadrao creates, otherwise
// Escreve drops the value. The last argument tells whether the field takes a whole number.
void TwMONTECARLO::edtNumCasesExit() { EscreveNumero(edtNumCases, "OPTIONS/PRBSIM", "NumCases", true); }
void TwMONTECARLO::edtFTolConvgExit() { EscreveNumero(edtFTolConvg, "OPTIONS/LDFLOW", "TolConvg", false); }
void TwMONTECARLO::edtFMaxItersExit() { EscreveNumero(edtFMaxIters, "OPTIONS/LDFLOW", "MaxIters", true); }
void TwMONTECARLO::edtEndTimeExit() { EscreveNumero(edtEndTime, "OPTIONS/DINSIM", "EndTime", false); }
void TwMONTECARLO::edtTimeStepExit() { EscreveNumero(edtTimeStep, "OPTIONS/DINSIM", "TimeStep", false); }
void TwMONTECARLO::edtDTolConvgExit() { EscreveNumero(edtDTolConvg, "OPTIONS/DINSIM", "TolConvg", false); }
void TwMONTECARLO::edtDMaxItersExit() { EscreveNumero(edtDMaxIters, "OPTIONS/DINSIM", "MaxIters", true); }

// Besides storing the choice, hides the dynamic simulation page when it does not apply; Executa
// then skips the tests on steps and events too.
void TwMONTECARLO::chkDynSimClick()
{
  Escreve(No("OPTIONS/PRBSIM"), "DynSim", chkDynSim->isChecked() ? "true" : "false");
  pgcOptions->setTabVisible(pgcOptions->indexOf(tbsDynamic), chkDynSim->isChecked());
}

void TwMONTECARLO::chkShowLogClick()
{
  Escreve(No("OPTIONS/PRBSIM"), "ShowLog", chkShowLog->isChecked() ? "true" : "false");
}

// The guard keeps an empty combo, index -1, from reaching outside Tensoes.
void TwMONTECARLO::cmbTensChange()
{
  const int i = cmbTens->currentIndex();
  if (i >= 0 && i < 4)
    Escreve(No("OPTIONS/LDFLOW"), "InitVolt", U(Tensoes[i]));
}

void TwMONTECARLO::chkFCTAPClick()
{
  Escreve(No("OPTIONS/LDFLOW"), "LtcLock", chkFCTAP->isChecked() ? "true" : "false");
}

void TwMONTECARLO::chkFLIMTClick()
{
  Escreve(No("OPTIONS/LDFLOW"), "LmtLock", chkFLIMT->isChecked() ? "true" : "false");
}

void TwMONTECARLO::chkFCREMClick()
{
  Escreve(No("OPTIONS/LDFLOW"), "CrmLock", chkFCREM->isChecked() ? "true" : "false");
}

// Edits the events through a temporary list: they are read from the XML, changed in the editor and
// written back in place of the old elements.
void TwMONTECARLO::btnEventosClick()
{
  pugi::xml_node elemento = No("OPTIONS/DINSIM/EVENTS");
  auto lista = std::make_unique<EVENTS>();
  EVENTS *p = lista.get();
  if (elemento && SistemaAtual)
    readevents(elemento, &p, SistemaAtual, nullptr);
  {
    // The editor works on the list by pointer, and this block ends its life before the list is
    // written out and released.
    TwEVENTOS editor(nullptr, lista.get());
    editor.exec();
  }
  if (!elemento)
    return;
  elemento.remove_children();
  if (SistemaAtual)
    writeevents(elemento, lista.get(), SistemaAtual, nullptr);
}

// ---- Files -------------------------------------------------------------------------------------

void TwMONTECARLO::MostraArquivo(const QString &caminho)
{
  // The full path is kept in arquivoResultados_ and in the tooltip; the label gets a version cut
  // in the middle. This does not touch the study, so a caller that picks a new file must also
  // store it.
  arquivoResultados_ = caminho;
  // Before the window is laid out the label may have hardly any width, so at least 256 - 24 = 232
  // pixels are assumed.
  const int largura = std::max(lblFileName->width(), LarguraGrupo - 24);
  lblFileName->setText(lblFileName->fontMetrics().elidedText(caminho, Qt::ElideMiddle, largura));
  lblFileName->setToolTip(caminho);
}

void TwMONTECARLO::sbtOUTFileClick()
{
  PedidoArquivo p;
  p.salvar = true;
  p.filtro = Texto(1902);
  p.extensao = "xlsx";
  // Opens the dialog in the folder of the current results file.
  p.pasta = QFileInfo(arquivoResultados_).path();
  if (!DialogoArquivo(p))
    return;
  MostraArquivo(p.nome);
  Escreve(No("OPTIONS/OUTPUT"), "file", p.nome);
}

// Also called by TerminoAnalise when a run ends. It does nothing, without a message, if the name
// does not end in .xlsx, the file does not exist or no opener is set.
void TwMONTECARLO::btnOutShowClick()
{
  if (arquivoResultados_.endsWith(".xlsx", Qt::CaseInsensitive) && QFileInfo(arquivoResultados_).isFile() &&
      AbreNoPrograma)
    AbreNoPrograma(arquivoResultados_);
}

void TwMONTECARLO::btnSaveClick()
{
  PedidoArquivo p;
  p.salvar = true;
  p.filtro = Texto(1905);
  p.extensao = "apx";
  // GravaEstudo runs only if a name was chosen, so cancelling the dialog gives no error message.
  if (DialogoArquivo(p) && !GravaEstudo(p.nome))
    MsgErroId(1168);
}

void TwMONTECARLO::btnOpenClick()
{
  PedidoArquivo p;
  p.filtro = Texto(1905);
  p.deveExistir = true;
  // Cancelling is silent here as well. When the message does appear, AbreEstudo has already put
  // the previous study back.
  if (DialogoArquivo(p) && !AbreEstudo(p.nome))
    MsgErroId(1167);
}

// ---- The run -----------------------------------------------------------------------------------

QString TwMONTECARLO::EntradaInvalida() const
{
  // Returns the message for the first entry whose parameters its distribution can't use, or an
  // empty text if all of them pass. It reads the document and not the widgets, so values loaded
  // from a file are checked as well.
  for (pugi::xml_node e : DocEstudo.document_element().child("SORT").children()) {
    const int pdf = e.attribute("PDF").as_int(0);
    const double p1 = e.attribute("P1").as_double(0), p2 = e.attribute("P2").as_double(0);
    // Weibull needs a first parameter other than zero, the normal and both half-normal a positive
    // deviation, and Uniforme an upper limit above the lower: 0.8 and 1.2 pass, 1.2 and 1.2 do
    // not. Beta and Poisson only need finite numbers. The form !(a > b) also refuses NaN, for
    // which every ordering comparison is false.
    const bool ruim = pdf < 0 || pdf >= NumeroDistribuicoes || (pdf == 0 && p1 == 0) ||
                      (pdf >= 1 && pdf <= 3 && !(p2 > 0)) || (pdf == 5 && !(p2 > p1)) || !std::isfinite(p1) ||
                      !std::isfinite(p2);
    if (ruim)
      return U("Parâmetros inválidos para a distribuição \"%1\" do equipamento \"%2\" da subestação \"%3\".")
          .arg(U(Distribuicao(pdf).nome), U(e.attribute("name").as_string()), U(e.attribute("subs").as_string()));
  }
  return {};
}

void TwMONTECARLO::btnExecClick()
{
  // Seeds with the clock in seconds, so runs started at different moments get different seeds;
  // calling Executa directly lets the caller choose one.
  Executa(static_cast<std::uint32_t>(std::time(nullptr)));
}

// Checks the study, then commits to the run. A false result means no thread was started; the
// results file is touched only after the other checks have passed.
bool TwMONTECARLO::Executa(std::uint32_t semente)
{
  if (Executando)
    return false;
  // An edit still being typed in is taken first.
  if (auto *f = qobject_cast<QLineEdit *>(focusWidget())) {
    // Handed straight to the filter instead of being sent to the field, so the value is stored
    // while the focus stays where it is.
    QFocusEvent saida(QEvent::FocusOut);
    eventFilter(f, &saida);
  }
  if (lsvDevice->topLevelItemCount() == 0) {
    MsgErroId(1162);
    return false;
  }
  if (lsvMedidor->topLevelItemCount() == 0) {
    MsgErroId(1166);
    return false;
  }
  const pugi::xml_node prb = No("OPTIONS/PRBSIM");
  // The limits on time and events matter only if the cases include the dynamic simulation.
  if (prb.attribute("DynSim").as_bool(false)) {
    const pugi::xml_node d = No("OPTIONS/DINSIM");
    // The number of steps is the final time over the step: 1.0 / 0.001 = 1000. A missing step
    // counts as 1e-8, which makes 100000000 steps for one second.
    if (d.attribute("EndTime").as_double(1.0) / d.attribute("TimeStep").as_double(1e-8) > MaxPassos) {
      MsgErroId(1183);
      return false;
    }
    if (!d.child("EVENTS").first_child()) {
      MsgErroId(1184);
      return false;
    }
  }
  if (prb.attribute("NumCases").as_int(0) > MaxCasos) {
    MsgErroId(1185);
    return false;
  }
  if (const QString erro = EntradaInvalida(); !erro.isEmpty()) {
    MsgErro(erro);
    return false;
  }
  // Asked only after the other checks, so the user is not made to agree to an overwrite for a run
  // that would be refused anyway.
  if (QFileInfo(arquivoResultados_).isFile() && MsgConfirmacaoId(1186) != Resposta::Sim)
    return false;
  {
    // Opening with Truncate proves that the file can be written before a long run begins, but it
    // also empties the old results, so it must stay after the confirmation. The block closes the
    // file before the thread starts.
    QFile f(arquivoResultados_);
    if (arquivoResultados_.isEmpty() || !f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
      MsgErro(Texto(1181) + "\n" + Texto(1182));
      return false;
    }
  }
  DesabilitaControles();
  redLog->clear();
  AdicionaLinha(Texto(1175), palette().color(QPalette::WindowText));
  // Set before the thread starts, so that from its first moment a second Executa is refused and
  // ConfirmaInterrupcao knows there is a run to ask about.
  Executando = true;
  // Destroys the previous thread before the new one is built; the assignment alone would create
  // the new one while the old still existed.
  Thread.reset();
  Thread = std::make_unique<TMONTECARLOThread>(this, semente);
  Thread->Inicia();
  return true;
}

// Returns true when nothing is running or the user agrees to stop. Agreeing asks the thread to
// stop but does not wait for it, so callers must still check whether it is running.
bool TwMONTECARLO::ConfirmaInterrupcao()
{
  if (!Thread || !Executando)
    return true;
  // The cases stand still while the question is open. The time it stays open goes to AdiaInicio
  // afterwards.
  Thread->Pausa();
  QElapsedTimer aberta;
  aberta.start();
  const int r = MsgConfirmacao(Texto(1160) + "\n" + Texto(1187));
  // The message box runs its own event loop, so the run may have ended in the meantime; both
  // Thread and Executando are tested again.
  if (Thread) {
    Thread->AdiaInicio(aberta.elapsed());
    if (r == Resposta::Sim && Executando) {
      Thread->Interrompe();
      Executando = false;
    }
    // Needed after either answer: the thread was paused above and has to go on, be it with the
    // cases or to its end after Interrompe.
    Thread->Continua();
  }
  return r == Resposta::Sim;
}

// While the thread is still running the controls stay disabled, and TerminoAnalise enables them at
// the end. They are enabled here only when there is no running thread left to wait for.
void TwMONTECARLO::btnStopClick()
{
  if (ConfirmaInterrupcao() && !(Thread && Thread->Rodando()))
    HabilitaControles();
}

// Undoes DesabilitaControles and clears what the run showed in the status bar. The first panel has
// no text to clear, only the progress bar to hide.
void TwMONTECARLO::HabilitaControles()
{
  for (QWidget *w : std::initializer_list<QWidget *>{btnOpen, btnSave, btnExec, btnClose, grbDevices, grbMedd, grbOptions})
    w->setEnabled(true);
  pbrProgresso->hide();
  stbPainel[1]->clear();
  stbPainel[2]->clear();
}

// Must list the same widgets as HabilitaControles. Disabling a group box disables all its fields,
// so the study can't be edited during a run. btnStop, btnHelp and the log stay usable, and the
// disabled btnClose makes PodeFechar refuse to close.
void TwMONTECARLO::DesabilitaControles()
{
  for (QWidget *w : std::initializer_list<QWidget *>{btnOpen, btnSave, btnExec, btnClose, grbDevices, grbMedd, grbOptions})
    w->setEnabled(false);
}

void TwMONTECARLO::AdicionaLog(const QString &texto, const QColor &cor)
{
  // Uses a cursor of its own, so text is added at the end of the log without moving the user's
  // cursor or selection. No line break is added here.
  QTextCursor c(redLog->document());
  c.movePosition(QTextCursor::End);
  QTextCharFormat f;
  f.setForeground(cor);
  c.insertText(texto, f);
}

// Panels are numbered from 0 to 2, and the index is not checked.
QString TwMONTECARLO::Status(int painel) const
{
  return stbPainel[painel]->text();
}

void TwMONTECARLO::DefineStatus(int painel, const QString &texto)
{
  stbPainel[painel]->setText(texto);
}

// Closes a run: the controls come back, the elapsed time goes to the log and the results file is
// opened if it can be. Executando is cleared here so that Executa accepts a new run.
void TwMONTECARLO::TerminoAnalise(const QString &decorrido)
{
  const QColor texto = palette().color(QPalette::WindowText);
  HabilitaControles();
  AdicionaLinha(QString(88, '-'), texto);
  // The text with id 1179 serves as the format and must hold exactly one %s. asprintf takes both
  // the format and that argument as UTF-8, hence the two conversions.
  AdicionaLinha(QString::asprintf(Texto(1179).toUtf8().constData(), decorrido.toUtf8().constData()), texto);
  redLog->setFocus();
  redLog->moveCursor(QTextCursor::End);
  redLog->ensureCursorVisible();
  Executando = false;
  btnOutShowClick();
}
