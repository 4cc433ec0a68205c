/*
 * Dialog that raises or lowers loads by a percentage or an absolute amount, over the whole system
 * or over the devices selected in a tree. Slider, entry and label of a column are kept in step
 * under the flag programa_, and a tree selection spreads to parents and children under
 * propagando_. The same two entries serve both modes, so the values of the mode being left are
 * saved before those of the other are shown. Ok checks the entries, scales them, lets Aplica
 * change the devices and then shows the report.
 */
#include "Nucleo/Ferramentas/Ualteracao.h"

#include "Nucleo/Ferramentas/AlteracaoCarga.h"
#include "Nucleo/Ferramentas/Urelatorio.h"
#include "Nucleo/Globais.h"
#include "Nucleo/Plataforma/Caixas.h"
#include "Nucleo/Plataforma/Codificacao.h"
#include "Nucleo/Plataforma/Cria.h"
#include "Nucleo/Plataforma/Numeros.h"
#include "Nucleo/Plataforma/Textos.h"
#include "Nucleo/Servicos.h"
#include "Nucleo/Uicons.h"
#include "see/nvdevc.h"
#include "see/nvsee.h"
#include "utils/global.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelection>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionSlider>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include <cmath>
#include <cstring>

namespace {

// TextoPercentual compares formatted text with the literal "0.00", so a change of this format must
// be matched there.
const char *const FORMATO = "0.00";

// The values are stored in PapelImagem and also index the "alteracao" icon list, so their order
// must follow that list.
enum Imagem { ImgArea = 0, ImgSubest = 1, ImgCarga = 2, ImgGerador = 3 };

// Device nodes sort with the network tree's: by text, ignoring case.
class ItemDispositivo : public QTreeWidgetItem
{
public:
  using QTreeWidgetItem::QTreeWidgetItem;
  bool operator<(const QTreeWidgetItem &outro) const override
  {
    return QString::compare(text(0), outro.text(0), Qt::CaseInsensitive) < 0;
  }
};

// A node without the role reads as 0, the same as ImgArea, and so is never taken for a device.
int ImagemNo(const QTreeWidgetItem *no) { return no->data(0, PapelImagem).toInt(); }

bool Numero(const QLineEdit *e) { return EhNumero(e->text()); }

// The text must have passed Numero first; AtualizaPorEdit leaves that test to its callers.
double Valor(const QLineEdit *e) { return TextoParaReal(e->text()); }

// A title panel: text centred in a sunken frame.
QLabel *Painel(QWidget *pai, const char *nome, const char *texto)
{
  auto *p = Cria<QLabel>(pai, nome, QString::fromUtf8(texto));
  p->setAlignment(Qt::AlignCenter);
  p->setFrameShape(QFrame::StyledPanel);
  p->setFrameShadow(QFrame::Sunken);
  return p;
}

} // namespace

// ---- BarraPercentual ------------------------------------------------------------------------------

BarraPercentual::BarraPercentual(QWidget *pai) : QSlider(Qt::Vertical, pai) {}

void BarraPercentual::MostraCursor(bool mostra)
{
  cursor_ = mostra;
  update();
}

void BarraPercentual::paintEvent(QPaintEvent *e)
{
  // The hidden handle is a matter of painting only: the slider keeps its value and range, and the
  // groove and tick marks are still drawn by the style.
  if (cursor_) {
    QSlider::paintEvent(e);
    return;
  }
  QPainter p(this);
  QStyleOptionSlider opcao;
  initStyleOption(&opcao);
  opcao.subControls = QStyle::SC_SliderGroove | QStyle::SC_SliderTickmarks;
  style()->drawComplexControl(QStyle::CC_Slider, &opcao, &p, this);
}

// ---- TwALTERACAO ----------------------------------------------------------------------------------

TwALTERACAO::TwALTERACAO(QWidget *pai)
    : DialogoBase(pai, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowCloseButtonHint)
{
  setObjectName("wALTERACAO");
  setWindowTitle("Alteração Automática de Carga");

  // Scope column.
  PanelAbrangencia = Cria<QWidget>(this, "PanelAbrangencia");
  PanelTitulo = Cria<QLabel>(PanelAbrangencia, "PanelTitulo", QString::fromUtf8("Abrangência"));
  PanelTitulo->setAlignment(Qt::AlignCenter);
  PanelTitulo->setAutoFillBackground(true);
  QPalette teal = PanelTitulo->palette();
  teal.setColor(QPalette::Window, QColor(0, 128, 128));
  teal.setColor(QPalette::WindowText, Qt::white);
  PanelTitulo->setPalette(teal);
  QFont fonteTitulo("Tahoma");
  fonteTitulo.setPixelSize(13);
  fonteTitulo.setBold(true);
  PanelTitulo->setFont(fonteTitulo);
  PanelTitulo->setMargin(4);
  PanelAbrangInterno = Cria<QWidget>(PanelAbrangencia, "PanelAbrangInterno");
  radGlobal = Cria<QRadioButton>(PanelAbrangInterno, "radGlobal", "Global");
  radSelecionados = Cria<QRadioButton>(PanelAbrangInterno, "radSelecionados", "Selecionados");
  radGlobal->setChecked(true);
  trvDisp = Cria<QTreeWidget>(PanelAbrangInterno, "trvDisp");
  trvDisp->setHeaderHidden(true);
  trvDisp->setSelectionMode(QAbstractItemView::ExtendedSelection);
  trvDisp->setEditTriggers(QAbstractItemView::NoEditTriggers);
  trvDisp->setIndentation(10);
  trvDisp->setMouseTracking(true);
  trvDisp->setProperty("imagens", QVariant::fromValue(ListaFiguras("alteracao")));
  lblDicaSelecao = Cria<QLabel>(PanelAbrangInterno, "lblDicaSelecao",
                                "Selecione pressionando CTRL para selecionar mais de um dispositivo.");
  lblDicaSelecao->setWordWrap(true);
  // Wide enough for the hint in two lines.
  PanelAbrangencia->setMinimumWidth(
      lblDicaSelecao->fontMetrics().horizontalAdvance(lblDicaSelecao->text()) / 2);
  auto *interno = new QVBoxLayout(PanelAbrangInterno);
  interno->addWidget(radGlobal);
  interno->addWidget(radSelecionados);
  interno->addWidget(trvDisp, 1);
  interno->addWidget(lblDicaSelecao);
  auto *abrangencia = new QVBoxLayout(PanelAbrangencia);
  abrangencia->setContentsMargins(0, 0, 0, 0);
  abrangencia->setSpacing(0);
  abrangencia->addWidget(PanelTitulo);
  abrangencia->addWidget(PanelAbrangInterno, 1);

  // Value columns.
  pnlAcrescimos = Cria<QWidget>(this, "pnlAcrescimos");
  chkAbsoluto = Cria<QCheckBox>(pnlAcrescimos, "chkAbsoluto", QString::fromUtf8("Acréscimo/Decréscimo de Valor Absoluto"));
  chkIguais = Cria<QCheckBox>(pnlAcrescimos, "chkIguais", "Alterar o mesmo percentual para Carga Ativa e Reativa");
  QFont fontePercentual("Tahoma");
  fontePercentual.setPixelSize(19);
  // Builds one column and stores its widgets through the reference parameters, which are the
  // dialog's own members. The suffix completes the object names, and the tag (1 active, 2
  // reactive) is the one Lado uses to find the column again.
  auto coluna = [&](const char *sufixo, int tag, const char *titulo, QGroupBox *&grupo, QLabel *&painel,
                    QLabel *&acr, QLabel *&perc, BarraPercentual *&track, QGroupBox *&manual,
                    QLabel *&man, QLineEdit *&edt, QLabel *&erro) {
    auto nome = [&](const char *prefixo) { return (QByteArray(prefixo) + sufixo); };
    grupo = Cria<QGroupBox>(pnlAcrescimos, nome("grpAcrescimo").constData());
    painel = Painel(grupo, nome("pnlCarga").constData(), titulo);
    acr = Cria<QLabel>(grupo, nome("lblPercAcr").constData(), "Percentual a Acrescentar:");
    perc = Cria<QLabel>(grupo, nome("lblPerc").constData(), "0%");
    perc->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    perc->setFont(fontePercentual);
    track = new BarraPercentual(grupo);
    track->setObjectName(nome("trackPerc"));
    track->setProperty("tag", tag);
    // The slider limits what it is given to this range while entry and label do not: while 250 is
    // being typed, the label reads "+ 250.00 %" and the slider stands at 100.
    track->setRange(-100, 100);
    track->setPageStep(10);
    track->setTickInterval(50);
    track->setTickPosition(QSlider::TicksBothSides);
    track->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    manual = Cria<QGroupBox>(grupo, nome("grpManual").constData(), QString::fromUtf8("Acréscimo Manual"));
    man = Cria<QLabel>(manual, nome("lblPercMan").constData(), "Percentual a Acrescentar (%):");
    edt = Cria<QLineEdit>(manual, nome("edtPerc").constData(), "0.0");
    edt->setAlignment(Qt::AlignRight);
    edt->setProperty("tag", tag);
    erro = Cria<QLabel>(manual, nome("lblErro").constData(), QString::fromUtf8("* Entrada inválida!"));
    erro->setProperty("tag", tag);
    QPalette vermelho = erro->palette();
    vermelho.setColor(QPalette::WindowText, Qt::red);
    erro->setPalette(vermelho);
    QSizePolicy guarda = erro->sizePolicy();
    // Keeps the label's room in the layout while it is hidden, so the column does not jump when an
    // error appears or goes.
    guarda.setRetainSizeWhenHidden(true);
    erro->setSizePolicy(guarda);
    erro->hide();

    auto *lm = new QVBoxLayout(manual);
    lm->addWidget(man);
    lm->addWidget(edt);
    lm->addWidget(erro);
    auto *meio = new QHBoxLayout;
    meio->addWidget(perc, 1);
    meio->addWidget(track);
    auto *lg = new QVBoxLayout(grupo);
    lg->addWidget(painel);
    lg->addWidget(acr);
    lg->addLayout(meio, 1);
    lg->addWidget(manual);
  };
  coluna("Ativa", 1, "Carga Ativa (P)", grpAcrescimoAtiva, pnlCargaAtiva, lblPercAcrAtiva, lblPercAtiva,
         trackPercAtiva, grpManualAtiva, lblPercManAtiva, edtPercAtiva, lblErroAtiva);
  coluna("Reativa", 2, "Carga Reativa (Q)", grpAcrescimoReativa, pnlCargaReativa, lblPercAcrReativa,
         lblPercReativa, trackPercReativa, grpManualReativa, lblPercManReativa, edtPercReativa,
         lblErroReativa);
  auto *colunas = new QHBoxLayout;
  colunas->addWidget(grpAcrescimoAtiva);
  colunas->addWidget(grpAcrescimoReativa);
  auto *acrescimos = new QVBoxLayout(pnlAcrescimos);
  acrescimos->setContentsMargins(0, 0, 0, 0);
  acrescimos->addWidget(chkAbsoluto);
  acrescimos->addWidget(chkIguais);
  acrescimos->addLayout(colunas, 1);

  // Buttons.
  pnlBotoes = Cria<QWidget>(this, "pnlBotoes");
  btnOk = Cria<QPushButton>(pnlBotoes, "btnOk", "&Ok");
  btnOk->setDefault(true);
  btnCancelar = Cria<QPushButton>(pnlBotoes, "btnCancelar", "&Cancelar");
  btnLimpar = Cria<QPushButton>(pnlBotoes, "btnLimpar", "&Limpar");
  btnAjuda = Cria<QPushButton>(pnlBotoes, "btnAjuda", "&Ajuda");
  auto *botoes = new QHBoxLayout(pnlBotoes);
  botoes->setContentsMargins(0, 0, 0, 0);
  botoes->addWidget(btnLimpar);
  botoes->addStretch(1);
  botoes->addWidget(btnOk);
  botoes->addWidget(btnCancelar);
  botoes->addWidget(btnAjuda);

  auto *topo = new QHBoxLayout;
  topo->addWidget(PanelAbrangencia, 1);
  topo->addWidget(pnlAcrescimos);
  auto *l = new QVBoxLayout(this);
  l->addLayout(topo, 1);
  l->addWidget(pnlBotoes);

  // The three entry signals differ: textChanged also fires for text set by the program and only
  // refreshes the error mark, textEdited fires for typing alone and moves slider and label, and
  // editingFinished comes with Enter or loss of focus and normalises the text.
  for (int tag : {1, 2}) {
    const Coluna c = Lado(tag);
    connect(c.track, &QSlider::valueChanged, this, [this, tag] { trackPercAtivaChange(tag); });
    connect(c.edt, &QLineEdit::textChanged, this, [this, tag] { edtPercAtivaChange(tag); });
    connect(c.edt, &QLineEdit::textEdited, this, [this, tag] { edtPercAtivaKeyUp(tag); });
    connect(c.edt, &QLineEdit::editingFinished, this, [this, tag] { edtPercAtivaExit(tag); });
  }
  // The signal is clicked, not toggled, so setting a box or radio button from code does not run
  // its handler; FormCreate relies on this and calls radGlobalClick itself.
  connect(chkIguais, &QCheckBox::clicked, this, &TwALTERACAO::chkIguaisClick);
  connect(chkAbsoluto, &QCheckBox::clicked, this, &TwALTERACAO::chkAbsolutoClick);
  connect(radGlobal, &QRadioButton::clicked, this, &TwALTERACAO::radGlobalClick);
  connect(radSelecionados, &QRadioButton::clicked, this, &TwALTERACAO::radGlobalClick);
  connect(trvDisp->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &TwALTERACAO::trvDispChange);
  connect(btnOk, &QPushButton::clicked, this, &TwALTERACAO::btnOkClick);
  LigaResultado(btnCancelar, Resultado::Cancela);
  connect(btnLimpar, &QPushButton::clicked, this, &TwALTERACAO::btnLimparClick);
  connect(btnAjuda, &QPushButton::clicked, this, [] { Ajuda(72); });

  AtualizaRotulosManuais();
  MostraPercentuais();
  FormCreate();
}

// Any tag other than 1 gives the reactive column. The struct holds copies of the pointers, so the
// widgets must already exist.
TwALTERACAO::Coluna TwALTERACAO::Lado(int tag) const
{
  return tag == 1 ? Coluna{trackPercAtiva, edtPercAtiva, lblPercAtiva, lblErroAtiva}
                  : Coluna{trackPercReativa, edtPercReativa, lblPercReativa, lblErroReativa};
}

// Runs f with programa_ set, so that slider moves made by the code are not taken for the user's by
// trackPercAtivaChange. The earlier value is put back instead of false, which keeps the flag set
// when one call runs inside another.
template <class F>
void TwALTERACAO::PeloPrograma(F f)
{
  const bool antes = programa_;
  programa_ = true;
  f();
  programa_ = antes;
}

// ---- Creation and show ----------------------------------------------------------------------------

void TwALTERACAO::FormCreate()
{
  // Brings global_ and the enabled state of the tree in line with the radio button checked in the
  // constructor.
  radGlobalClick();
  chkIguais->setChecked(iguais_);
  if (SistemaAtual)
    PreencheArvore();
  else
    DesabilitaTudo();
}

void TwALTERACAO::FormShow()
{
  // Covers a system that is loaded but has no device to alter; FormCreate has already dealt with
  // the absence of a system.
  if (SistemaAtual && ListaDispositivos(FiltroTodos).empty()) {
    MsgErroId(1650);
    DesabilitaTudo();
  }
}

void TwALTERACAO::DesabilitaTudo()
{
  // Cancel and Help stay enabled, so the dialog can still be closed.
  for (QWidget *w : {PanelAbrangencia, pnlAcrescimos, static_cast<QWidget *>(btnOk),
                     static_cast<QWidget *>(btnLimpar)})
    w->setEnabled(false);
}

void TwALTERACAO::PreencheArvore()
{
  // Fills the tree with the network first and then hangs the devices under their substations.
  // propagando_ is set meanwhile, so selection changes during the filling schedule no propagation.
  const QList<QIcon> icones = ListaFiguras("alteracao");
  propagando_ = true;
  PreencheArvoreSistema(trvDisp);
  // The iterator goes on into the children just added, and the image test passes over them because
  // they are not substations.
  for (QTreeWidgetItemIterator it(trvDisp); *it; ++it) {
    QTreeWidgetItem *no = *it;
    if (ImagemNo(no) != ImgSubest)
      continue;
    for (DEVICE *d : ListaDispositivosSubestacao(ObjetoItem<SUBEST>(no), FiltroTodos)) {
      // Any device whose type is not "CARGA" is marked as a generator, which is what
      // HabilitaGeradores later goes by.
      const int imagem = std::strcmp(d->type(), "CARGA") == 0 ? ImgCarga : ImgGerador;
      auto *item = new ItemDispositivo(no, {DoMotor(d->name())});
      item->setData(0, Qt::UserRole, VarianteObjeto(d));
      item->setData(0, PapelImagem, imagem);
      item->setIcon(0, icones[imagem]);
    }
  }
  trvDisp->sortItems(0, Qt::AscendingOrder);
  // Released before the first node is made current, so that a selection change caused by that is
  // propagated to the nodes below.
  propagando_ = false;
  if (trvDisp->topLevelItemCount() > 0)
    trvDisp->setCurrentItem(trvDisp->topLevelItem(0));
  trvDisp->expandAll();
  trvDisp->scrollToTop();
}

// ---- Percentage labels and synchronisation --------------------------------------------------------

QString TwALTERACAO::TextoPercentual(double x)
{
  // The sign is chosen only after rounding, so a tiny value shows no sign: 0.004 gives " 0 %",
  // while -12.5 gives "- 12.50 %".
  const QString v = FormatFloat(FORMATO, std::abs(x));
  if (v == "0.00")
    return " 0 %";
  return (x > 0 ? "+ " : "- ") + v + " %";
}

// Green for zero and above, red below, darkened towards black as the value nears zero. For -50 the
// factor is 0.5 and (200, 90, 90) becomes (100, 45, 45); at 0 the text is black.
QColor TwALTERACAO::CorPercentual(double x)
{
  const QColor base = x >= 0 ? QColor(90, 150, 90) : QColor(200, 90, 90);
  // Full colour from 100 % on.
  const float c = std::min(std::abs(static_cast<float>(x)) * 0.01f, 1.0f);
  auto canal = [c](int v) { return static_cast<int>(std::floor(v * c)); };
  return QColor(canal(base.red()), canal(base.green()), canal(base.blue()));
}

void TwALTERACAO::AtualizaRotulo(QLabel *rotulo, double x)
{
  rotulo->setText(TextoPercentual(x));
  QPalette p = rotulo->palette();
  p.setColor(QPalette::WindowText, CorPercentual(x));
  rotulo->setPalette(p);
}

void TwALTERACAO::trackPercAtivaChange(int tag)
{
  if (!programa_)
    AtualizaPorTrack(tag);
}

void TwALTERACAO::AtualizaPorTrack(int tag)
{
  const Coluna c = Lado(tag);
  const double x = c.track->value();
  // The active entry is written before it is copied to the reactive one, so both columns end with
  // the same text. Moving the reactive slider fires its own change signal, which programa_
  // silences.
  PeloPrograma([&] {
    c.edt->setText(FormatFloat(FORMATO, x));
    AtualizaRotulo(c.rotulo, x);
    if (tag == 1 && iguais_) {
      AtualizaRotulo(lblPercReativa, x);
      edtPercReativa->setText(edtPercAtiva->text());
      trackPercReativa->setValue(trackPercAtiva->value());
    }
  });
}

// Carries a typed value to slider and label. The entry being typed in is not rewritten, so the
// cursor is not disturbed; only a linked reactive entry is replaced.
void TwALTERACAO::AtualizaPorEdit(int tag)
{
  const Coluna c = Lado(tag);
  const double x = Valor(c.edt);
  // Limited before the conversion because a double outside the range of int has no defined result.
  // The slider takes whole numbers, cut towards zero: 12.75 puts it at 12 while the label shows "+
  // 12.75 %".
  const int a = static_cast<int>(std::clamp(std::trunc(x), -1000.0, 1000.0));
  PeloPrograma([&] {
    AtualizaRotulo(c.rotulo, x);
    c.track->setValue(a);
    if (tag == 1 && iguais_) {
      AtualizaRotulo(lblPercReativa, x);
      trackPercReativa->setValue(a);
      edtPercReativa->setText(edtPercAtiva->text());
    }
  });
}

// ---- Entries --------------------------------------------------------------------------------------

void TwALTERACAO::MostraErro(int tag)
{
  const Coluna c = Lado(tag);
  c.erro->show();
  QPalette p = c.edt->palette();
  p.setColor(QPalette::Text, Qt::red);
  c.edt->setPalette(p);
}

void TwALTERACAO::LimpaErro(int tag)
{
  const Coluna c = Lado(tag);
  c.erro->hide();
  QPalette p = c.edt->palette();
  // The normal colour comes from the dialog's palette, since the entry's own text colour may still
  // be the red set by MostraErro.
  p.setColor(QPalette::Text, palette().color(QPalette::WindowText));
  c.edt->setPalette(p);
}

// Not guarded by programa_, so a reactive entry that receives a copy of an invalid text is flagged
// as well.
void TwALTERACAO::edtPercAtivaChange(int tag)
{
  if (Numero(Lado(tag).edt))
    LimpaErro(tag);
  else
    MostraErro(tag);
}

void TwALTERACAO::edtPercAtivaKeyUp(int tag)
{
  // In absolute mode the slider and the percentage label do not follow the entry; the error mark
  // is still kept up by edtPercAtivaChange.
  if (absoluto_)
    return;
  if (Numero(Lado(tag).edt)) {
    AtualizaPorEdit(tag);
    LimpaErro(tag);
  } else {
    MostraErro(tag);
  }
}

void TwALTERACAO::edtPercAtivaExit(int tag)
{
  // Limits are applied on leaving the entry, not while typing, so that half-typed numbers are not
  // altered. In percentage mode 250 becomes "100.00"; in absolute mode it stays "250.00". Text
  // that is not a number is left for the user to correct.
  const Coluna c = Lado(tag);
  if (!Numero(c.edt)) {
    MostraErro(tag);
    return;
  }
  LimpaErro(tag);
  double x = Valor(c.edt);
  if (!absoluto_)
    x = std::clamp(x, -100.0, 100.0);
  PeloPrograma([&] { c.edt->setText(FormatFloat(FORMATO, x)); });
  // Repeated after the limit, because typing had already shown the unlimited value in the label
  // and, with equal percentages, in the reactive column.
  if (!absoluto_)
    AtualizaPorEdit(tag);
}

// ---- Modes ----------------------------------------------------------------------------------------

void TwALTERACAO::AtualizaRotulosManuais()
{
  lblPercManAtiva->setText(Texto(absoluto_ ? 1654 : 1656));
  lblPercManReativa->setText(Texto(absoluto_ ? 1655 : 1656));
}

void TwALTERACAO::chkIguaisClick()
{
  iguais_ = chkIguais->isChecked();
  if (iguais_)
    IgualaReativa();
  else
    LiberaReativa();
}

void TwALTERACAO::HabilitaReativa(bool habilita)
{
  for (QWidget *w : {static_cast<QWidget *>(pnlCargaReativa), static_cast<QWidget *>(trackPercReativa),
                     static_cast<QWidget *>(edtPercReativa), static_cast<QWidget *>(lblPercReativa),
                     static_cast<QWidget *>(lblPercAcrReativa), static_cast<QWidget *>(lblPercManReativa)})
    w->setEnabled(habilita);
}

void TwALTERACAO::IgualaReativa()
{
  // Locks the reactive column and copies the active one into it. An invalid text is copied too,
  // but the label then keeps its last value because there is no number to show.
  HabilitaReativa(false);
  PeloPrograma([&] {
    trackPercReativa->setValue(trackPercAtiva->value());
    edtPercReativa->setText(edtPercAtiva->text());
    if (Numero(edtPercReativa))
      AtualizaRotulo(lblPercReativa, Valor(edtPercReativa));
  });
}

// Only unlocks; the reactive column keeps the values last copied into it.
void TwALTERACAO::LiberaReativa() { HabilitaReativa(true); }

void TwALTERACAO::chkAbsolutoClick()
{
  absoluto_ = chkAbsoluto->isChecked();
  if (absoluto_)
    ModoAbsoluto();
  else
    ModoPercentual();
  AtualizaRotulosManuais();
}

void TwALTERACAO::HabilitaPercentuais(bool habilita)
{
  // Acts on both columns, and so also enables the reactive controls that IgualaReativa locks.
  // Callers that need the lock must set it again afterwards.
  for (BarraPercentual *t : {trackPercAtiva, trackPercReativa}) {
    t->setEnabled(habilita);
    t->MostraCursor(habilita);
  }
  for (QLabel *l : {lblPercAtiva, lblPercReativa, lblPercAcrAtiva, lblPercAcrReativa})
    l->setEnabled(habilita);
}

void TwALTERACAO::GuardaEntradas(float &P, float &Q) const
{
  // An entry that is not a number keeps its text, flagged, and saves nothing.
  if (Numero(edtPercAtiva))
    P = static_cast<float>(Valor(edtPercAtiva));
  if (Numero(edtPercReativa))
    Q = static_cast<float>(Valor(edtPercReativa));
}

void TwALTERACAO::ModoAbsoluto()
{
  // The reactive amount is entered on its own in this mode, so its entry is unlocked. iguais_
  // keeps its value, which lets ModoPercentual restore the link. This comes before
  // HabilitaPercentuais(false), since unlocking would enable the reactive slider again.
  if (iguais_)
    LiberaReativa();
  chkIguais->setEnabled(false);
  HabilitaPercentuais(false);
  // Must precede MostraValoresAbsolutos, which overwrites the same entries. With 10.00 typed as a
  // percentage, percentualP_ takes 10 and the entry then shows absolutoP_.
  GuardaEntradas(percentualP_, percentualQ_);
  MostraValoresAbsolutos();
  HabilitaGeradores(false);
}

void TwALTERACAO::ModoPercentual()
{
  // Comes before IgualaReativa because it enables both columns; in the other order the linked
  // reactive slider would end up unlocked.
  HabilitaPercentuais(true);
  if (iguais_)
    IgualaReativa();
  chkIguais->setEnabled(true);
  GuardaEntradas(absolutoP_, absolutoQ_);
  // Needs the percentages saved on entering absolute mode, and brings entries, labels and sliders
  // back to them together.
  MostraPercentuais();
  HabilitaGeradores(true);
}

void TwALTERACAO::MostraValoresAbsolutos()
{
  PeloPrograma([&] {
    // The labels are blanked because the entries now hold amounts in MW and Mvar, which have no
    // percentage to show.
    lblPercAtiva->clear();
    lblPercReativa->clear();
    if (Numero(edtPercAtiva))
      edtPercAtiva->setText(FormatFloat(FORMATO, absolutoP_));
    if (Numero(edtPercReativa))
      edtPercReativa->setText(FormatFloat(FORMATO, absolutoQ_));
  });
}

void TwALTERACAO::MostraPercentuais()
{
  PeloPrograma([&] {
    const float valores[] = {percentualP_, percentualQ_};
    for (int tag : {1, 2}) {
      const Coluna c = Lado(tag);
      // A column with an invalid text is skipped whole, so its flagged text, label and slider stay
      // as they are.
      if (!Numero(c.edt))
        continue;
      const double x = valores[tag - 1];
      c.edt->setText(FormatFloat(FORMATO, x));
      AtualizaRotulo(c.rotulo, x);
      c.track->setValue(static_cast<int>(std::trunc(x)));
    }
  });
}

void TwALTERACAO::HabilitaGeradores(bool habilita)
{
  // The enabled flag is more than appearance: Aplica passes over nodes without it. A generator
  // selected through its substation is therefore not altered directly in absolute mode, though its
  // node remains selected.
  for (QTreeWidgetItemIterator it(trvDisp); *it; ++it)
    if (ImagemNo(*it) == ImgGerador)
      (*it)->setFlags(habilita ? (*it)->flags() | Qt::ItemIsEnabled : (*it)->flags() & ~Qt::ItemIsEnabled);
  trvDisp->viewport()->update();
}

// ---- Scope and tree -------------------------------------------------------------------------------

void TwALTERACAO::radGlobalClick()
{
  // Serves both radio buttons, so it reads the state instead of relying on which was clicked.
  // Choosing the selected scope starts again from the first top-level node, dropping an earlier
  // selection.
  global_ = radGlobal->isChecked();
  trvDisp->setEnabled(!global_);
  lblDicaSelecao->setEnabled(!global_);
  if (!global_)
    SelecionaRaiz();
}

void TwALTERACAO::SelecionaRaiz()
{
  if (trvDisp->topLevelItemCount() == 0)
    return;
  trvDisp->clearSelection();
  // Only this node is selected here; the selection change schedules the propagation that takes in
  // everything below it.
  trvDisp->setCurrentItem(trvDisp->topLevelItem(0), 0, QItemSelectionModel::ClearAndSelect);
}

void TwALTERACAO::trvDispChange(const QItemSelection &, const QItemSelection &)
{
  // Changes made by Propaga itself arrive here too and must not schedule another round.
  if (!propagando_)
    AgendaPropagacao();
}

void TwALTERACAO::AgendaPropagacao()
{
  // A click makes its node current before selecting, the keyboard after: the node is known once
  // both are done.
  if (pendente_)
    return;
  // Several selection changes within one event share a single propagation, which the zero timer
  // runs once control is back in the event loop.
  pendente_ = true;
  QTimer::singleShot(0, this, &TwALTERACAO::PropagaPendente);
}

void TwALTERACAO::PropagaPendente()
{
  // btnOkClick may have done the work before the timer fires; the late call then finds nothing
  // pending.
  if (!pendente_)
    return;
  pendente_ = false;
  if (QTreeWidgetItem *no = trvDisp->currentItem()) {
    propagando_ = true;
    Propaga(no);
    propagando_ = false;
  }
}

void TwALTERACAO::Propaga(QTreeWidgetItem *no)
{
  // The state is read once and then imposed on the whole subtree. Deselecting one of three
  // selected loads, for example, deselects its substation and then the nodes above, while the
  // other two loads stay selected.
  const bool selecionado = no->isSelected();
  // Up: a node all of whose children are selected is selected, any other is not.
  for (QTreeWidgetItem *n = no; QTreeWidgetItem *pai = n->parent(); n = pai) {
    bool todos = true;
    for (int i = 0; i < pai->childCount() && todos; ++i)
      todos = pai->child(i)->isSelected();
    // Nodes further up depend on this one's state, so when it does not change the climb can end.
    if (pai->isSelected() == todos)
      break;
    pai->setSelected(todos);
  }
  // Down: everything below takes the node's state, in one selection of each node's children.
  QItemSelection abaixo;
  // An explicit stack replaces recursion; the order of visits does not matter because the ranges
  // are gathered before being applied.
  std::vector<QTreeWidgetItem *> pilha{no};
  while (!pilha.empty()) {
    QTreeWidgetItem *n = pilha.back();
    pilha.pop_back();
    if (n->childCount() == 0)
      continue;
    // A selection range lies under a single parent, so each node with children adds one range from
    // first to last child. A root with two substations that both hold devices gives three ranges.
    abaixo.select(trvDisp->indexFromItem(n->child(0)), trvDisp->indexFromItem(n->child(n->childCount() - 1)));
    for (int i = 0; i < n->childCount(); ++i)
      pilha.push_back(n->child(i));
  }
  if (!abaixo.isEmpty())
    trvDisp->selectionModel()->select(abaixo, selecionado ? QItemSelectionModel::Select
                                                          : QItemSelectionModel::Deselect);
}

// ---- Apply and clear ------------------------------------------------------------------------------

void TwALTERACAO::btnOkClick()
{
  // Ok may be clicked before the timer has run; without this call the nodes below the last one
  // clicked could be missing from the selection that is applied.
  PropagaPendente();
  // Both entries must be numbers before any device is touched, the linked or disabled one
  // included.
  if (!Numero(edtPercAtiva) || !Numero(edtPercReativa)) {
    MsgErroId(1651);
    return;
  }
  // A percentage becomes a fraction, MW and Mvar become per unit.
  const double escala = absoluto_ ? MVAbase : 100.0;
  // 10 % becomes 0.10. In absolute mode, with MVAbase at 100, 50 MW becomes 0.5 per unit.
  const double P = Valor(edtPercAtiva) / escala, Q = Valor(edtPercReativa) / escala;
  TwRELATORIO relatorio(parentWidget());
  // On false the dialog stays open with its entries, so the user can choose devices and try again.
  if (!Aplica(relatorio, P, Q))
    return;
  // The dialog is ended before the report runs. The report is a child of this dialog's parent, not
  // of the dialog, and as a local object it lasts until exec returns.
  done(Resultado::Ok);
  relatorio.exec();
}

bool TwALTERACAO::Aplica(TwRELATORIO &relatorio, double P, double Q)
{
  // Assigned only in absolute mode; the percentage paths leave it as constructed and redistribute
  // nothing here.
  Redistribuicao balanco;
  if (global_) {
    relatorio.AdicionaTodos();
    if (absoluto_)
      balanco = AlterarCargaGlobalAbsoluta(P, Q);
    else
      AlterarCargaGlobalPercentual(P, Q, FiltroTodos);
    relatorio.AtualizaTodos();
  } else {
    double cargaP = 0.0, cargaQ = 0.0;
    // The total is taken before the loop, because the loop changes the loads and
    // RedistribuirGeracao is given the system's load as it was before.
    SomaCargaSistema(cargaP, cargaQ);
    int alterados = 0;
    for (QTreeWidgetItemIterator it(trvDisp, QTreeWidgetItemIterator::Selected); *it; ++it) {
      const int imagem = ImagemNo(*it);
      // Selected areas and substations are only containers; their devices are counted through
      // their own selected nodes. Disabled generators are left out here.
      if ((imagem != ImgCarga && imagem != ImgGerador) || !((*it)->flags() & Qt::ItemIsEnabled))
        continue;
      DEVICE *d = ObjetoItem<DEVICE>(*it);
      relatorio.AdicionaDispositivo(d);
      // P and Q go in full to each device and are not shared out among them, which is why the
      // redistribution below uses alterados * P.
      if (absoluto_)
        AlterarCargaAbsoluta(d, P, Q);
      else
        AlterarCargaPercentual(d, P, Q);
      relatorio.AtualizaDispositivo(d);
      ++alterados;
    }
    // Reached, for instance, when only a substation without devices is selected. Nothing has been
    // changed yet, so returning false leaves the system as it was.
    if (alterados == 0) {
      MsgErroId(1653);
      return false;
    }
    if (absoluto_) {
      relatorio.AdicionaGeradores();
      // Three loads changed by 0.1 per unit each give a total of 0.3 to spread over the
      // generators.
      balanco = RedistribuirGeracao(alterados * P, alterados * Q, cargaP, cargaQ, false);
      relatorio.AtualizaGeradores();
    }
  }
  // The loads are already altered at this point, so this only warns and the method still returns
  // true. Both occurrences of %1 take the same text, such as "ativa e reativa".
  if (!balanco.Completa()) {
    QStringList partes;
    if (balanco.ativaNaoRedistribuida)
      partes << "ativa";
    if (balanco.reativaNaoRedistribuida)
      partes << "reativa";
    MsgAviso(QString::fromUtf8("A carga %1 total do sistema é nula: a variação de potência %1 das "
                               "cargas não foi redistribuída entre os geradores.")
                 .arg(partes.join(" e ")));
  }
  return true;
}

void TwALTERACAO::btnLimparClick()
{
  if (radSelecionados->isChecked())
    SelecionaRaiz();
  // Clears the values remembered for both modes, so switching mode afterwards does not bring an
  // old number back.
  percentualP_ = percentualQ_ = absolutoP_ = absolutoQ_ = 0;
  // Written directly because MostraPercentuais skips entries that are not numbers; an invalid text
  // would otherwise survive the clearing.
  PeloPrograma([&] {
    for (QLineEdit *e : {edtPercAtiva, edtPercReativa})
      e->setText(FormatFloat(FORMATO, 0.0));
  });
  MostraPercentuais();
  // MostraPercentuais has just written " 0 %" into the labels, which stay blank in absolute mode.
  if (absoluto_) {
    lblPercAtiva->clear();
    lblPercReativa->clear();
  }
}
