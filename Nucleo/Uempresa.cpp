/*
 * Shows one company in a dialog and writes a single thing back, its name. The constructor builds
 * the fields and the seven grids, then MostraEmpresa fills them, asking GradeDe for each device
 * which grid its group and type belong to. The dialog keeps only a pointer to the company, which
 * must outlive it. Nothing in the company changes until BitBtnOKClick runs.
 */
#include "Nucleo/Uempresa.h"

#include "Nucleo/Plataforma/Codificacao.h"
#include "Nucleo/Plataforma/Cria.h"
#include "Nucleo/Servicos.h"
#include "see/nvdevc.h"
#include "see/nvsee.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cstring>

namespace {

constexpr int AJUDA = 62;
// Pixel widths of the columns, read by index in NovaGrade, so there must be one entry per column.
constexpr int LARGURAS[] = {34, 99, 81};

// Exact, case-sensitive match; strcmp allows neither pointer to be null, so a device's group and
// type must both be set.
bool Igual(const char *a, const char *b) { return std::strcmp(a, b) == 0; }

// Adds a page holding one read-only grid; the tabs stand in the order of the calls. The grid is
// the page's child, which lets the constructor find a page through parentWidget().
QTableWidget *NovaGrade(QTabWidget *paginas, const char *nome, const char *pagina, const QString &titulo)
{
  auto *aba = Cria<QWidget>(paginas, pagina);
  auto *g = Cria<QTableWidget>(aba, nome, 1, 3);
  g->setHorizontalHeaderLabels({"No.", "Tipo", "Nome"});
  for (int c = 0; c < 3; ++c)
    g->setColumnWidth(c, LARGURAS[c]);
  g->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  g->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  g->verticalHeader()->hide();
  g->verticalHeader()->setDefaultSectionSize(g->fontMetrics().height() + 4);
  g->setSelectionBehavior(QAbstractItemView::SelectRows);
  g->setSelectionMode(QAbstractItemView::SingleSelection);
  g->setEditTriggers(QAbstractItemView::NoEditTriggers);
  g->setWordWrap(false);
  (new QVBoxLayout(aba))->addWidget(g);
  paginas->addTab(aba, titulo);
  return g;
}

} // namespace

TwEMPRESA::TwEMPRESA(QWidget *dono, EMPRESA *empresa)
    : DialogoBase(dono, Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowTitleHint |
                            Qt::WindowCloseButtonHint),
      empresa_(empresa)
{
  setObjectName("wEMPRESA");
  setWindowTitle("Dados da Empresa");

  auto *identificacao = Cria<QGroupBox>(this, "GroupBoxIdentificacao", " Identificação ");
  EditNome = Cria<QLineEdit>(identificacao, "EditNome");
  EditMDevice = Cria<QLineEdit>(identificacao, "EditMDevice");
  EditMContainer = Cria<QLineEdit>(identificacao, "EditMContainer");
  EditMDevice->setReadOnly(true);
  EditMContainer->setReadOnly(true);
  auto *campos = new QFormLayout(identificacao);
  campos->addRow(Cria<QLabel>(identificacao, "LabelNome", "Nome..........:"), EditNome);
  campos->addRow(Cria<QLabel>(identificacao, "LabelMDevice", "Equipamentos:"), EditMDevice);
  campos->addRow(Cria<QLabel>(identificacao, "LabelMContainer", "Subestações.:"), EditMContainer);

  auto *dispositivos = Cria<QGroupBox>(this, "GroupBoxDispositivos", " Dispositivos ");
  PageDispositivos = Cria<QTabWidget>(dispositivos, "PageDispositivos");
  PageDispositivos->setUsesScrollButtons(false);  // every page caption in view
  PageDispositivos->addTab(Cria<QWidget>(PageDispositivos, "TabGerais"), "Gerais");
  GridPtos = NovaGrade(PageDispositivos, "GridPtos", "TabPontos", "Pontos");
  GridShunts = NovaGrade(PageDispositivos, "GridShunts", "TabShunts", "Shunts");
  GridSeries = NovaGrade(PageDispositivos, "GridSeries", "TabSeries", "Séries");
  GridLogicos = NovaGrade(PageDispositivos, "GridLogicos", "TabLogicos", "Lógicos");
  GridMedidores = NovaGrade(PageDispositivos, "GridMedidores", "TabMedidores", "Medidores");
  GridProtecao = NovaGrade(PageDispositivos, "GridProtecao", "TabProtecao", "Proteção");
  GridLTs = NovaGrade(PageDispositivos, "GridLTs", "TabLTs", "Linhas Conexão");
  // The grid's parent is its tab page, so the dialog opens on the shunts rather than on the empty
  // first page.
  PageDispositivos->setCurrentWidget(GridShunts->parentWidget());
  (new QVBoxLayout(dispositivos))->addWidget(PageDispositivos);

  btnAjuda = Cria<QPushButton>(this, "btnAjuda", "&Ajuda");
  BitBtnOK = Cria<QPushButton>(this, "BitBtnOK", "   OK");
  BitBtnCancelar = Cria<QPushButton>(this, "BitBtnCancelar", "Cancelar");
  BitBtnOK->setDefault(true);
  // Push buttons in a dialog are auto-default and would take over Enter when focused; with that
  // off, OK stays the default button.
  btnAjuda->setAutoDefault(false);
  BitBtnCancelar->setAutoDefault(false);

  auto *botoes = new QHBoxLayout;
  botoes->addWidget(btnAjuda);
  botoes->addStretch(1);
  botoes->addWidget(BitBtnOK);
  botoes->addWidget(BitBtnCancelar);
  auto *l = new QVBoxLayout(this);
  l->addWidget(identificacao);
  l->addWidget(dispositivos, 1);
  l->addLayout(botoes);
  // Ties the dialog to the layout's size hint, so the user cannot resize it.
  l->setSizeConstraint(QLayout::SetFixedSize);

  connect(btnAjuda, &QPushButton::clicked, this, [] { Ajuda(AJUDA); });
  connect(BitBtnOK, &QPushButton::clicked, this, &TwEMPRESA::BitBtnOKClick);
  LigaResultado(BitBtnCancelar, Resultado::Cancela);

  // Runs last because it writes into the fields and grids created above.
  MostraEmpresa();
}

QTableWidget *TwEMPRESA::GradeDe(DEVICE *d) const
{
  const char *grupo = d->group(), *tipo = d->type();
  if (Igual(grupo, "BARMTO"))
    return GridPtos;
  if (Igual(grupo, "SHUNT"))
    return GridShunts;
  // A device of group SERIE and type LT must fail this test to reach GridLTs below; any other
  // SERIE type stops here. The next test looks at the type alone, so it does not require the group
  // to be SERIE.
  if (Igual(grupo, "SERIE") && !Igual(tipo, "LT"))
    return GridSeries;
  if (Igual(tipo, "LT"))
    return GridLTs;
  if (Igual(grupo, "LOGICO"))
    return GridLogicos;
  if (Igual(grupo, "MEDIDOR"))
    return GridMedidores;
  if (Igual(grupo, "RELE"))
    return GridProtecao;
  return nullptr;
}

void TwEMPRESA::MostraEmpresa()
{
  // The name is shown trimmed, so pressing OK without typing still stores it without its outer
  // blanks.
  EditNome->setText(Aparado(DoMotor(empresa_->name())));
  EditMDevice->setText(QString::number(unsigned(empresa_->maxdevice())));
  EditMContainer->setText(QString::number(unsigned(empresa_->maxcontainer())));

  // Every grid GradeDe can return has to be listed here; one left out would keep its old rows and
  // a spare blank one.
  QTableWidget *const grades[] = {GridPtos, GridShunts, GridSeries, GridLogicos,
                                   GridMedidores, GridProtecao, GridLTs};
  for (QTableWidget *g : grades) {
    LimpaGrade(g);
    g->setEnabled(false);
  }
  // The last row is always the empty one that the next device fills.
  for (int i = 1; i <= empresa_->maxdevice(); ++i) {
    DEVICE *d = empresa_->device(i);
    QTableWidget *g = GradeDe(d);
    // A device without a grid is skipped but still counted in EditMDevice, so that number can
    // exceed the rows of all grids together.
    if (!g)
      continue;
    // For a grid's first device rowCount() is 1, so linha is 0, the row is numbered 1 and the grid
    // grows to 2 rows, the second blank.
    const int linha = g->rowCount() - 1;
    g->setItem(linha, 0, new QTableWidgetItem(QString::number(linha + 1)));
    g->setItem(linha, 1, new QTableWidgetItem(NomeTipoDispositivo(DoMotor(d->type()))));
    g->setItem(linha, 2, new QTableWidgetItem(DoMotor(d->name())));
    g->setRowCount(linha + 2);
  }
  for (QTableWidget *g : grades) {
    // Drops the spare blank row: three devices leave 4 rows, cut to 3. A grid that received no
    // device has one row and keeps it.
    if (g->rowCount() > 1)
      g->setRowCount(g->rowCount() - 1);
    g->setEnabled(true);
  }
}

void TwEMPRESA::BitBtnOKClick()
{
  // The name is stored before done() ends the dialog, so a caller that refills its list after
  // exec() reads the new one.
  empresa_->setname(ParaMotor(Aparado(EditNome->text())).c_str());
  done(Resultado::Ok);
}
