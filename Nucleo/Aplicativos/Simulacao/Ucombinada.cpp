/*
 * Extends the fast simulation window with a second step field, a page of method macros and the
 * wall-clock timing of runs. The constructor reworks widgets that the base window has already
 * built, so it depends on their layout. The macros have no store besides the rows of lstMacro,
 * which sort themselves by time and are emptied when a run ends. Edits are checked when their
 * field loses focus, through the event filter, and dtempoCompleta holds the last accepted step.
 * The overrides of the show, settings and run hooks call the base first, except the end of a run,
 * which logs its time before handing over.
 */
#include "Nucleo/Aplicativos/Simulacao/Ucombinada.h"

#include "Nucleo/Aplicativos/Simulacao/Uapp_combinada.h"
#include "Nucleo/Plataforma/Caixas.h"
#include "Nucleo/Plataforma/Chaves.h"
#include "Nucleo/Plataforma/Configuracao.h"
#include "Nucleo/Plataforma/Cria.h"
#include "Nucleo/Plataforma/Numeros.h"
#include "Nucleo/Uicons.h"
#include "utils/global.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// These texts serve as values as well as captions: the combo box is searched for them and compared
// with Completa, and a macro row stores them in its operation column. The places that use them
// must keep sharing these constants.
const QString Rapida = QStringLiteral("Rápida");
const QString Completa = QStringLiteral("Completa");
const QString MetodoInicial = QStringLiteral("Método de Simulação Inicial");
const QString MetodoAtual = QStringLiteral("Método de Simulação Atual");

// The order must agree with the three header labels and column widths given to lstMacro in the
// constructor.
enum ColunaMacro { ColunaImagem = 0, ColunaTempo = 1, ColunaOperacao = 2 };

// A macro row, kept in ascending time.
class LinhaMacro : public QTreeWidgetItem
{
public:
  using QTreeWidgetItem::QTreeWidgetItem;
  // Qt's sort calls this in place of its own text comparison, which would put "10" before "9". It
  // compares the times whichever column the view sorts by.
  bool operator<(const QTreeWidgetItem &outra) const override
  {
    return TwCOMBINADA::lstMacroCompare(text(ColunaTempo), outra.text(ColunaTempo)) < 0;
  }
};

// Text that is not a number counts as 0, so such a row sorts together with time 0 instead of
// breaking the order.
double Valor(const QString &texto)
{
  return EhNumero(texto) ? TextoParaReal(texto) : 0.0;
}

// Qt hands out palette and font as constant references, so each is copied, changed in one
// attribute and set back; the other colours and font attributes stay as they were.
void Cor(QLabel *l, const QColor &c, int pixels)
{
  QPalette p = l->palette();
  p.setColor(QPalette::WindowText, c);
  l->setPalette(p);
  QFont f = l->font();
  f.setPixelSize(pixels);
  l->setFont(f);
}

} // namespace

TwCOMBINADA::TwCOMBINADA(QWidget *dono) : TwFASTSIM(dono)
{
  setObjectName("wCOMBINADA");
  setWindowTitle(QStringLiteral("Simulação Dinâmica Combinada"));
  LabelTitulo->setText(windowTitle());
  // The default is also what CarregaConfiguracao falls back to when the stored step is absent or
  // unusable.
  dtempoCompletaPadrao = 0.005;
  dtempoCompleta = dtempoCompletaPadrao;

  // Method labels in the information strip.
  lblAppSimulacaoTitulo = Cria<QLabel>(PanelInfo, "lblAppSimulacaoTitulo", MetodoInicial);
  // The font has to be set before the width is measured below, because fontMetrics follows the
  // label's current font.
  Cor(lblAppSimulacaoTitulo, Qt::gray, 11);
  // Room for the longer of its two captions.
  lblAppSimulacaoTitulo->setMinimumWidth(
      std::max(lblAppSimulacaoTitulo->fontMetrics().horizontalAdvance(MetodoInicial),
               lblAppSimulacaoTitulo->fontMetrics().horizontalAdvance(MetodoAtual)));
  lblAppSimulacao = Cria<QLabel>(PanelInfo, "lblAppSimulacao", Rapida);
  Cor(lblAppSimulacao, QColor(0, 128, 0), 16);
  auto *metodo = new QVBoxLayout;
  metodo->addWidget(lblAppSimulacaoTitulo);
  metodo->addWidget(lblAppSimulacao);
  auto *info = static_cast<QHBoxLayout *>(PanelInfo->layout());
  // Index of the last item but one. With 5 items it is 3: the spacing goes in at 3, the method
  // column at 4, and the old items 3 and 4 move to 5 and 6. The spacing is an item of its own,
  // hence the + 1.
  const int antesDaFolga = info->count() - 2;
  info->insertSpacing(antesDaFolga, 20);
  info->insertLayout(antesDaFolga + 1, metodo);

  // The two steps under one caption.
  lblDT->setText(QStringLiteral("Passos de Simulação (segs)"));
  Label1 = Cria<QLabel>(TabParametros, "Label1", Rapida + ":");
  Label5 = Cria<QLabel>(TabParametros, "Label5", Completa + ":");
  edtDTempoCompleta = Cria<QLineEdit>(TabParametros, "edtDTempoCompleta", QStringLiteral("0.005"));
  edtDTempoCompleta->setMaxLength(12);
  edtDTempoCompleta->setFixedWidth(edtDT->width());
  edtDTempoCompleta->setAlignment(Qt::AlignRight);
  if (auto *campos = TabParametros->findChild<QFormLayout *>()) {
    // The row stays -1 when edtDT is not in the form, and the form is then left as it is.
    int linha = -1;
    QFormLayout::ItemRole papel;
    campos->getWidgetPosition(edtDT, &linha, &papel);
    if (linha >= 0) {
      // takeRow detaches the row but keeps lblDT and edtDT alive, where removeRow would delete
      // them. The two layout items it returns belong to the caller, so they are deleted here. If
      // the step was on row 2, the caption takes row 2, the fast step row 3 and the complete step
      // row 4, and the rows below move down by two.
      const QFormLayout::TakeRowResult antigo = campos->takeRow(linha);
      delete antigo.labelItem;
      delete antigo.fieldItem;
      campos->insertRow(linha, lblDT);
      campos->insertRow(linha + 1, Label1, edtDT);
      campos->insertRow(linha + 2, Label5, edtDTempoCompleta);
    }
  }

  // Second options page: switching and macros.
  TabAlternar = Cria<QWidget>(PageOpcoes, "TabAlternar");
  PageOpcoes->addTab(TabAlternar, QStringLiteral("Alternar Simulação"));
  chkAlternarAuto = Cria<QCheckBox>(TabAlternar, "chkAlternarAuto",
                                    QStringLiteral("Alternar automaticamente via MPE"));
  chkAlternarAuto->setChecked(true);
  edtTempoMacro = Cria<QLineEdit>(TabAlternar, "edtTempoMacro");
  edtTempoMacro->setToolTip(QStringLiteral("Tempo"));
  edtTempoMacro->setPlaceholderText(QStringLiteral("Tempo"));
  edtTempoMacro->setFixedWidth(60);
  cmbTipoMacro = Cria<QComboBox>(TabAlternar, "cmbTipoMacro");
  cmbTipoMacro->addItems({Completa, Rapida});
  cmbTipoMacro->setCurrentIndex(0);
  btnAddMacro = Cria<QPushButton>(TabAlternar, "btnAddMacro", QStringLiteral("Adicionar"));
  // In a dialog, Enter typed in a field could otherwise press this button.
  btnAddMacro->setAutoDefault(false);
  lstMacro = Cria<QTreeWidget>(TabAlternar, "lstMacro");
  lstMacro->setColumnCount(3);
  lstMacro->setHeaderLabels({QString(), QStringLiteral("Tempo"), QStringLiteral("Operação")});
  lstMacro->setRootIsDecorated(false);
  lstMacro->setSelectionBehavior(QAbstractItemView::SelectRows);
  lstMacro->setSelectionMode(QAbstractItemView::SingleSelection);
  lstMacro->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // A click on a header would change the sort column or direction; with clicks off the rows stay
  // ascending by time.
  lstMacro->header()->setSectionsClickable(false);
  lstMacro->header()->setStretchLastSection(false);
  lstMacro->setColumnWidth(ColunaImagem, 30);
  lstMacro->setColumnWidth(ColunaOperacao, 110);
  lstMacro->header()->setSectionResizeMode(ColunaTempo, QHeaderView::Stretch);
  lstMacro->setSortingEnabled(true);
  lstMacro->sortByColumn(ColunaTempo, Qt::AscendingOrder);
  lstMacro->header()->setSortIndicatorShown(false);
  btnRemMacro = Cria<QPushButton>(TabAlternar, "btnRemMacro", QStringLiteral("Remover Selecionado"));
  btnRemMacro->setAutoDefault(false);
  auto *novo = new QHBoxLayout;
  novo->addWidget(edtTempoMacro);
  novo->addWidget(cmbTipoMacro, 1);
  novo->addWidget(btnAddMacro);
  auto *remove = new QHBoxLayout;
  remove->addStretch(1);
  remove->addWidget(btnRemMacro);
  auto *alternar = new QVBoxLayout(TabAlternar);
  alternar->setContentsMargins(6, 6, 6, 6);
  alternar->addWidget(chkAlternarAuto);
  alternar->addLayout(novo);
  alternar->addWidget(lstMacro, 1);
  alternar->addLayout(remove);

  // Help of its own.
  disconnect(btnAjuda, &QPushButton::clicked, nullptr, nullptr);
  // The disconnect above drops every receiver of this click, including the fast window's handler
  // for topic 67, so it must come before this connect. Without it one click would ask for both
  // topics.
  connect(btnAjuda, &QPushButton::clicked, this, [] { Ajuda(68); });

  connect(chkAlternarAuto, &QCheckBox::clicked, this, &TwCOMBINADA::chkAlternarAutoClick);
  connect(btnAddMacro, &QPushButton::clicked, this, &TwCOMBINADA::btnAddMacroClick);
  connect(btnRemMacro, &QPushButton::clicked, this, &TwCOMBINADA::btnRemMacroClick);
  connect(lstMacro, &QTreeWidget::itemSelectionChanged, this, &TwCOMBINADA::lstMacroClick);
  for (QWidget *w : std::initializer_list<QWidget *>{edtTempoMacro, edtDTempoCompleta, lstMacro})
    w->installEventFilter(this);

  // Wide enough for the information strip's added column.
  setMinimumSize(std::max(minimumWidth(), layout()->minimumSize().width()), 625);
  resize(minimumWidth(), 625);
}

// Compares by value: "10" against "9" gives 1, and "2" against "2.0" gives 0.
int TwCOMBINADA::lstMacroCompare(const QString &tempo1, const QString &tempo2)
{
  const double a = Valor(tempo1), b = Valor(tempo2);
  return a > b ? 1 : a < b ? -1 : 0;
}

// ---- Settings -----------------------------------------------------------------------------------

void TwCOMBINADA::CarregaConfiguracao(const QString &secao)
{
  TwFASTSIM::CarregaConfiguracao(secao);
  const QVariant v = Configuracao().value(ChaveEm(secao, Chave::DTempoCompleta));
  // ok tells a text that does not convert from a real number. A missing key, "abc", 0 and -0.01
  // all end in the default step.
  bool ok = false;
  const double d = v.toDouble(&ok);
  // Only a step a run could take.
  dtempoCompleta = v.isValid() && ok && std::isfinite(d) && d > 0.0 ? d : dtempoCompletaPadrao;
  edtDTempoCompleta->setText(TextoGeral(dtempoCompleta));
}

// Writes the last accepted step, not the text of the field, which may still be in the middle of an
// edit.
void TwCOMBINADA::GravaConfiguracao(const QString &secao)
{
  TwFASTSIM::GravaConfiguracao(secao);
  Configuracao().setValue(ChaveEm(secao, Chave::DTempoCompleta), dtempoCompleta);
}

// ---- Show and run -------------------------------------------------------------------------------

void TwCOMBINADA::FormShow()
{
  TwFASTSIM::FormShow();
  btnRemMacro->setEnabled(false);
  // setChecked emits no clicked signal, so the handler is called by hand to bring AlternarAuto and
  // the macro controls in line with the check box.
  chkAlternarAutoClick();
}

void TwCOMBINADA::HabilitaControles(bool rodando)
{
  TwFASTSIM::HabilitaControles(rodando);
  for (QWidget *w : std::initializer_list<QWidget *>{edtDTempoCompleta, edtTempoMacro, cmbTipoMacro,
                                                     btnAddMacro, lstMacro, btnRemMacro})
    w->setEnabled(!rodando);
}

// Only the thread class differs from the fast window. ConfiguraMetodo is inherited, so the link
// still passes on the reference mode and generator.
TSimulacaoThread *TwCOMBINADA::CriaThread(simulacao::Link *link)
{
  return TSimulacaoThread::Cria<TCombinadaThread>(link);
}

void TwCOMBINADA::IniciaSimulacao()
{
  TwFASTSIM::IniciaSimulacao();
  lblAppSimulacaoTitulo->setText(MetodoAtual);
  // Started after the base call returns, so the time the base spends there is not counted.
  InicioProcessamento.start();
}

void TwCOMBINADA::FinalizaSimulacao()
{
  // A clock that was never started gives 0 instead of a meaningless reading. elapsed counts
  // milliseconds: 1500 becomes 1.5 s.
  TempoProcessamento = InicioProcessamento.isValid() ? InicioProcessamento.elapsed() * 0.001 : 0.0;
  simulacao::LogSimulacao registro;
  registro.tempo = temposimulacao;
  registro.mensagem = QStringLiteral("Tempo de processamento: ") + FormatFloat("#0.0000", TempoProcessamento);
  RegistraLog(registro);
  TwFASTSIM::FinalizaSimulacao();
  {
    // Emptying is no click: the remove button stays as the run's end left it.
    QSignalBlocker bloqueio(lstMacro);
    lstMacro->clear();
  }
  edtTempoMacro->setText(FormatFloat("0.#####", tempoInicial));
  lblAppSimulacaoTitulo->setText(MetodoInicial);
  lblAppSimulacao->setText(Rapida);
  Cor(lblAppSimulacao, QColor(0, 128, 0), 16);
}

// ---- Options ------------------------------------------------------------------------------------

void TwCOMBINADA::chkAlternarAutoClick()
{
  // Manual macros and automatic switching exclude each other, so ticking the box turns the macro
  // controls off. Rows already in the list stay; only the entry fields are reset.
  AlternarAuto = chkAlternarAuto->isChecked();
  edtTempoMacro->clear();
  cmbTipoMacro->setCurrentIndex(cmbTipoMacro->findText(Completa));
  for (QWidget *w : std::initializer_list<QWidget *>{edtTempoMacro, cmbTipoMacro, btnAddMacro, lstMacro})
    w->setEnabled(!AlternarAuto);
}

// A time that is not a number, not finite or before the start of the simulation is replaced by the
// start time, in the field too. The entry fields then propose the next macro: after "5" with
// Completa and a step of 1, they show 6 and Rápida.
void TwCOMBINADA::btnAddMacroClick()
{
  QString texto = edtTempoMacro->text().trimmed();
  double tempo = EhNumero(texto) ? TextoParaReal(texto) : NAN;
  if (!std::isfinite(tempo) || tempo < tempoInicial) {
    tempo = tempoInicial;
    texto = FormatFloat("0.#####", tempo);
    edtTempoMacro->setText(texto);
  }
  // The row must be a LinhaMacro, since a plain item would be sorted by its text. Both texts are
  // set before it joins the list, so the sorted insertion already sees its time.
  auto *linha = new LinhaMacro;
  const QList<QIcon> imagens = ListaFiguras("categoria");
  if (!imagens.isEmpty())
    linha->setIcon(ColunaImagem, imagens.front());
  linha->setText(ColunaTempo, texto);
  linha->setText(ColunaOperacao, cmbTipoMacro->currentText());
  lstMacro->addTopLevelItem(linha);
  lstMacro->setCurrentItem(linha);
  btnRemMacro->setEnabled(true);
  edtTempoMacro->setText(FormatFloat("0.#####", tempo + passoTempo));
  cmbTipoMacro->setCurrentIndex(cmbTipoMacro->findText(cmbTipoMacro->currentText() == Completa ? Rapida : Completa));
}

// The current row can be deselected and still be current, so both conditions are tested.
void TwCOMBINADA::lstMacroClick()
{
  btnRemMacro->setEnabled(lstMacro->currentItem() && lstMacro->currentItem()->isSelected());
}

// Repeats the selection test because the Delete key also leads here, whatever the state of the
// button.
void TwCOMBINADA::btnRemMacroClick()
{
  QTreeWidgetItem *linha = lstMacro->currentItem();
  if (!linha || !linha->isSelected())
    return;
  // Deleting an item also takes it out of the tree; linha must not be used afterwards.
  delete linha;
  if (lstMacro->topLevelItemCount() == 0)
    btnRemMacro->setEnabled(false);
}

// Rewrites a valid time in the common format and clears the field when the time is negative or not
// a number.
void TwCOMBINADA::edtTempoMacroExit()
{
  const QString texto = edtTempoMacro->text().trimmed();
  if (!texto.isEmpty() && EhNumero(texto) && TextoParaReal(texto) >= 0.0)
    edtTempoMacro->setText(FormatFloat("0.#####", TextoParaReal(texto)));
  else
    edtTempoMacro->clear();
}

// An accepted text stays as typed. Zero, negative or unreadable input leaves dtempoCompleta alone
// and puts its value back in the field; NAN sends unreadable text down that same path.
void TwCOMBINADA::edtDTempoCompletaExit()
{
  const QString texto = edtDTempoCompleta->text();
  const double v = EhNumero(texto) ? TextoParaReal(texto) : NAN;
  if (std::isfinite(v) && v > 0.0)
    dtempoCompleta = v;
  else
    edtDTempoCompleta->setText(TextoGeral(dtempoCompleta));
}

// Loss of focus is handled and then passed on, so the base filter and the field itself still see
// it. Delete on the list ends here: returning true keeps the key from the tree.
bool TwCOMBINADA::eventFilter(QObject *alvo, QEvent *evento)
{
  if (evento->type() == QEvent::FocusOut) {
    if (alvo == edtTempoMacro)
      edtTempoMacroExit();
    else if (alvo == edtDTempoCompleta)
      edtDTempoCompletaExit();
  } else if (evento->type() == QEvent::KeyPress && alvo == lstMacro &&
             static_cast<QKeyEvent *>(evento)->key() == Qt::Key_Delete) {
    btnRemMacroClick();
    return true;
  }
  return TwFASTSIM::eventFilter(alvo, evento);
}
