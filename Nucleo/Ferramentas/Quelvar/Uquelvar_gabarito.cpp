/*
 * Edits a simulation template held by the caller through a three-column table. Each edit is
 * written to the template's relay list first, and PreencheGrade then rewrites the cells from that
 * list, so the list is the truth and the cells mirror it. Clicks on the flags arrive through the
 * event filter on the table's viewport, while the buttons add and remove entries. The delegate
 * turns the "1"/"0" texts into glyphs at paint time, so the code goes on reading flags as text.
 */
#include "Nucleo/Ferramentas/Quelvar/Uquelvar_gabarito.h"

#include "Nucleo/Ferramentas/Quelvar/Uquelvar_teste.h"
#include "Nucleo/Plataforma/Caixas.h"
#include "Nucleo/Plataforma/Codificacao.h"
#include "Nucleo/Plataforma/Controles.h"
#include "Nucleo/Plataforma/Cria.h"
#include "Nucleo/Uicons.h"

#include "see/devcpmd.h"

#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

constexpr int LarguraColuna = 100;
constexpr int LadoFigura = 24;
// 26 pixels: in a row covering y 0 to 25 the centre is 12, so the glyph starts at 12 - 12 = 0 and
// ends at 23, clear of the line that paint draws at 25.
constexpr int AlturaLinha = LadoFigura + 2;

// Flag cells show their glyph (0 clear, 1 set) in place of the text; the title row is grey.
class DelegadoGabarito : public QStyledItemDelegate
{
public:
  // The glyphs are loaded once here, so painting a cell only looks one up.
  explicit DelegadoGabarito(QObject *pai) : QStyledItemDelegate(pai), figuras_(ListaFiguras("gabarito")) {}

  // Three cases: a title, a plain text cell (column 0 or an empty one) and a flag. All of them end
  // with the cell's border lines.
  void paint(QPainter *p, const QStyleOptionViewItem &opcao, const QModelIndex &i) const override
  {
    const QString texto = i.data().toString();
    if (i.row() == 0) {
      p->fillRect(opcao.rect, opcao.palette.window());
      QStyleOptionViewItem o = opcao;
      // Title cells are selectable like the others, so the selected state is dropped here to keep
      // the row grey when it is the current one.
      o.state &= ~QStyle::State_Selected;
      o.font.setBold(true);
      QStyledItemDelegate::paint(p, o, i);
    } else if (i.column() == 0 || texto.isEmpty()) {
      QStyledItemDelegate::paint(p, opcao, i);
    } else {
      QStyleOptionViewItem o = opcao;
      o.text.clear();
      initStyleOption(&o, i);
      // initStyleOption has just filled the text from the model. Without clearing it again the
      // digit would show together with the glyph.
      o.text.clear();
      // Draws the background and the selection highlight only. It relies on the widget that the
      // view puts in the option.
      o.widget->style()->drawControl(QStyle::CE_ItemViewItem, &o, p, o.widget);
      // Text that is no number converts to 0 and shows the clear glyph. With too short a list,
      // value() gives an empty icon instead of reading out of range.
      const QIcon &icone = figuras_.value(texto.toInt() == 0 ? 0 : 1);
      const QRect r(opcao.rect.center() - QPoint(LadoFigura / 2, LadoFigura / 2), QSize(LadoFigura, LadoFigura));
      icone.paint(p, r);
    }
    // The table's own grid is switched off, so each cell draws its bottom and right edge. The
    // painter is shared between cells, hence the save and restore around the pen.
    p->save();
    p->setPen(opcao.palette.color(QPalette::Midlight));
    p->drawLine(opcao.rect.bottomLeft(), opcao.rect.bottomRight());
    p->drawLine(opcao.rect.topRight(), opcao.rect.bottomRight());
    p->restore();
  }

private:
  QList<QIcon> figuras_;
};

// Replaces the cell's item. The table owns the new item and deletes the previous one, so an item
// pointer must not be kept across a refill.
void PoeCelula(QTableWidget *g, int linha, int coluna, const QString &texto)
{
  auto *item = new QTableWidgetItem(texto);
  item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
  if (coluna > 0)
    item->setTextAlignment(Qt::AlignCenter);
  g->setItem(linha, coluna, item);
}

// A cell that was never filled reads as empty text, which toInt() turns into 0, the same as a
// clear flag.
QString Celula(const QTableWidget *g, int linha, int coluna)
{
  const QTableWidgetItem *item = g->item(linha, coluna);
  return item ? item->text() : QString();
}

} // namespace

TwQUELVAR_GABARITO::TwQUELVAR_GABARITO(QWidget *dono, simulacao::DadosSimulacao *gabarito,
                                       const std::vector<RELE *> &reles)
    : DialogoBase(dono), gabarito_(gabarito)
{
  setObjectName("wQUELVAR_GABARITO");
  setWindowTitle("Análise de Proteção de Geradores");
  resize(361, 399);
  auto *raiz = new QVBoxLayout(this);
  raiz->setContentsMargins(0, 0, 0, 0);
  raiz->setSpacing(0);

  pnlGabarito = Cria<QWidget>(this, "pnlGabarito");
  Fundo(pnlGabarito, Qt::white);
  auto *corpo = new QGridLayout(pnlGabarito);
  corpo->setContentsMargins(25, 35, 25, 12);
  lblComboRele = Cria<QLabel>(pnlGabarito, "lblComboRele", "Relé:");
  cmbReles = Cria<QComboBox>(pnlGabarito, "cmbReles");
  cmbReles->setFixedWidth(145);
  btnAdicionarRele = Cria<QPushButton>(pnlGabarito, "btnAdicionarRele", "Adicionar");
  btnRemover = Cria<QPushButton>(pnlGabarito, "btnRemover", "Remover Relé");
  for (QPushButton *b : {btnAdicionarRele, btnRemover})
    b->setMinimumSize(83, 25);
  auto *escolha = new QHBoxLayout;
  escolha->addSpacing(15);
  escolha->addWidget(lblComboRele);
  escolha->addWidget(cmbReles);
  escolha->addStretch(1);
  corpo->addLayout(escolha, 0, 0);
  corpo->addWidget(btnAdicionarRele, 0, 1);
  corpo->addWidget(btnRemover, 1, 1);

  gridGabarito = Cria<QTableWidget>(pnlGabarito, "gridGabarito");
  gridGabarito->setColumnCount(3);
  // The title row exists from the start, so the titles show even when there is no template.
  gridGabarito->setRowCount(1);
  gridGabarito->horizontalHeader()->hide();
  gridGabarito->verticalHeader()->hide();
  gridGabarito->verticalHeader()->setDefaultSectionSize(AlturaLinha);
  gridGabarito->setShowGrid(false);
  gridGabarito->setSelectionMode(QAbstractItemView::SingleSelection);
  gridGabarito->setSelectionBehavior(QAbstractItemView::SelectRows);
  gridGabarito->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // setItemDelegate does not take ownership; the parent given here is what frees the delegate.
  gridGabarito->setItemDelegate(new DelegadoGabarito(gridGabarito));
  for (int c = 0; c < 3; ++c)
    gridGabarito->setColumnWidth(c, LarguraColuna);
  gridGabarito->setMinimumSize(306, 161);
  // Mouse events of an item view go to its viewport, so a filter on the table itself would not see
  // them.
  gridGabarito->viewport()->installEventFilter(this);
  corpo->addWidget(gridGabarito, 2, 0, 1, 2);
  corpo->setRowStretch(2, 1);
  raiz->addWidget(pnlGabarito, 1);

  PanelOpcoes = Cria<QFrame>(this, "PanelOpcoes");
  static_cast<QFrame *>(PanelOpcoes)->setFrameShape(QFrame::StyledPanel);
  PanelOpcoes->setFixedHeight(45);
  auto *opcoes = new QHBoxLayout(PanelOpcoes);
  opcoes->setContentsMargins(8, 0, 24, 0);
  btnAjuda = Cria<QPushButton>(PanelOpcoes, "btnAjuda", "&Ajuda");
  btnOk = Cria<QPushButton>(PanelOpcoes, "btnOk", "Ok");
  btnFechar = Cria<QPushButton>(PanelOpcoes, "btnFechar", "Fechar");
  for (QPushButton *b : {btnAjuda, btnOk, btnFechar})
    b->setFixedSize(75, 25);
  opcoes->addWidget(btnAjuda);
  opcoes->addStretch(1);
  opcoes->addWidget(btnOk);
  opcoes->addSpacing(28);
  opcoes->addWidget(btnFechar);
  raiz->addWidget(PanelOpcoes);

  connect(btnAdicionarRele, &QPushButton::clicked, this, [this] { btnAdicionarReleClick(); });
  connect(btnRemover, &QPushButton::clicked, this, [this] { btnRemoverClick(); });
  connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
  connect(btnFechar, &QPushButton::clicked, this, [this] { btnFecharClick(); });
  connect(btnAjuda, &QPushButton::clicked, this, [] { Ajuda(150); });

  // The combo and NomesReles are filled in step, so the combo's index is also the index into
  // NomesReles that btnAdicionarReleClick uses. Each relay pointer must be non-null.
  for (RELE *r : reles) {
    NomesReles << DoMotor(r->name());
    cmbReles->addItem(NomesReles.back());
  }
  const QStringList titulos = QString("Relé,Sensibiliza,Opera").split(',');
  for (int c = 0; c < 3; ++c)
    PoeCelula(gridGabarito, 0, c, titulos[c]);
  PreencheGrade();
}

// Two relays give three rows, an empty list leaves the title row alone, and shrinking the row
// count deletes the surplus items. Row 0 is not written here.
void TwQUELVAR_GABARITO::PreencheGrade()
{
  if (!gabarito_)
    return;
  const int n = static_cast<int>(gabarito_->reles.size());
  gridGabarito->setRowCount(n + 1);
  for (int i = 0; i < n; ++i) {
    const simulacao::ReleSimulacao &r = gabarito_->reles[i];
    PoeCelula(gridGabarito, i + 1, 0, r.nome);
    PoeCelula(gridGabarito, i + 1, 1, r.sensibiliza ? "1" : "0");
    PoeCelula(gridGabarito, i + 1, 2, r.opera ? "1" : "0");
  }
}

// The release is only observed: it still goes on to the base class. A position outside the cells
// becomes -1, which gridGabaritoMouseUp rejects.
bool TwQUELVAR_GABARITO::eventFilter(QObject *alvo, QEvent *evento)
{
  if (alvo == gridGabarito->viewport() && evento->type() == QEvent::MouseButtonRelease) {
    auto *m = static_cast<QMouseEvent *>(evento);
    const QModelIndex i = gridGabarito->indexAt(m->position().toPoint());
    gridGabaritoMouseUp(m->button(), i.isValid() ? i.row() : -1, i.isValid() ? i.column() : -1);
  }
  return DialogoBase::eventFilter(alvo, evento);
}

void TwQUELVAR_GABARITO::gridGabaritoMouseUp(Qt::MouseButton botao, int linha, int coluna)
{
  if (linha <= 0 || botao != Qt::LeftButton || !gabarito_ || linha > static_cast<int>(gabarito_->reles.size()))
    return;
  // Makes the clicked row current, which is the row btnRemoverClick will remove.
  gridGabarito->setCurrentCell(linha, coluna);
  simulacao::ReleSimulacao &r = gabarito_->reles[linha - 1];
  if (coluna == 1) {
    // The new value is the inverse of the cell's text: "0" gives true and "1" gives false. This
    // needs cell and entry to agree, which the refill after every edit ensures. A click in column
    // 0 changes no flag.
    r.sensibiliza = Celula(gridGabarito, linha, 1).toInt() == 0;
  } else if (coluna == 2) {
    r.opera = Celula(gridGabarito, linha, 2).toInt() == 0;
    if (r.opera)
      r.sensibiliza = true;
  }
  PreencheGrade();
}

void TwQUELVAR_GABARITO::btnAdicionarReleClick()
{
  // The index is -1 when the combo is empty.
  const int i = cmbReles->currentIndex();
  if (i < 0 || i >= NomesReles.size() || !gabarito_)
    return;
  const QString nome = NomesReles[i];
  for (int l = 0; l < gridGabarito->rowCount(); ++l)
    for (int c = 0; c < gridGabarito->columnCount(); ++c)
      if (Celula(gridGabarito, l, c).compare(nome, Qt::CaseInsensitive) == 0)
        return;
  AdicionaReleSimulacao(*gabarito_, nome, false, false);
  PreencheGrade();
}

// Row 3 removes entry 2. The title row, no current row (-1) and a row past the list are all
// refused before the erase.
void TwQUELVAR_GABARITO::btnRemoverClick()
{
  const int linha = gridGabarito->currentRow();
  if (linha <= 0 || !gabarito_ || linha > static_cast<int>(gabarito_->reles.size()))
    return;
  gabarito_->reles.erase(gabarito_->reles.begin() + (linha - 1));
  PreencheGrade();
}

// Without a template the click does nothing and the dialog stays open.
void TwQUELVAR_GABARITO::btnOkClick()
{
  if (gabarito_)
    done(Resultado::Ok);
}

void TwQUELVAR_GABARITO::btnFecharClick() { done(Resultado::Cancela); }
