// Fault at a point of a line: the page "Em Linha de Transmissão", the split of the chosen line into
// two sections joined at a fault bus (DivideLinha) and its undoing (RestauraLinha).
//
// The split checks everything that can refuse it before it changes the network. Each object it
// makes is noted as soon as it is in the network, so that RestauraLinha undoes any part of a split
// that failed on the way (an engine error, a singular voltage matrix) as well as a whole one.
#include "Nucleo/Aplicativos/ShortCkt/Ushortckt.h"
#include "Nucleo/Aplicativos/ShortCkt/Ushortckt_divisao.h"

#include "Nucleo/Config/Uselector.h"
#include "Nucleo/Globais.h"
#include "Nucleo/Plataforma/Caixas.h"
#include "Nucleo/Plataforma/Codificacao.h"
#include "Nucleo/Plataforma/Cria.h"
#include "Nucleo/Plataforma/Textos.h"
#include "Nucleo/Servicos.h"
#include "Nucleo/Uicons.h"
#include "Nucleo/Uinterf.h"
#include "Nucleo/Umsg.h"
#include "apps/shortckt.h"
#include "io/ioxml/iomodel.h"
#include "io/ioxml/savexml.h"
#include "see/data/data.h"
#include "see/devcmut.h"
#include "see/models/grpbuilt.h"
#include "see/nvdevcs.h"
#include "see/nvsee.h"
#include "see/state/state.h"
#include "utils/numeric/denso.h"
#include "utils/numeric/excecao.h"
#include "utils/verifica.h"

#include <QFile>
#include <QFileInfo>
#include <QVBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QToolButton>

#include <memory>

using namespace curto;

namespace {

// Engine text as a QString; a null name becomes an empty text.
QString Nome(const char *texto) { return DoMotor(texto ? texto : ""); }

// The picture of the chosen line: two substations, their bus bars and the line between them,
// the terminal-2 substation at the right edge of the picture.
class DesenhoLinha : public QWidget
{
public:
  DesenhoLinha(QWidget *pai, TwSHORTCKT *janela) : QWidget(pai), j_(janela) {}

protected:
  void paintEvent(QPaintEvent *) override
  {
    if (!j_->LinhaEscolhida())
      return;
    // The drawing is laid out for a width of 326. At 426, d is 100 and the right-hand box spans
    // 376 to 422, keeping 4 pixels from the edge; at the page's minimum of 270, d is -56 and the
    // box starts at 220, still clear of the left one.
    const int d = width() - 326;  // the right-hand substation follows the width
    QPainter p(this);
    p.setPen(QPen(Qt::black, 1, Qt::DotLine));
    p.drawRect(QRect(QPoint(2, 14), QPoint(48, 40)));
    p.drawRect(QRect(QPoint(276 + d, 14), QPoint(322 + d, 40)));
    p.setPen(QPen(Qt::black, 5, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(8, 20, 42, 20);
    p.drawLine(282 + d, 20, 316 + d, 20);
    p.setPen(QPen(Qt::black, 2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    const QPoint linha[4] = {{39, 20}, {39, 36}, {285 + d, 36}, {285 + d, 20}};
    p.drawPolyline(linha, 4);
  }

private:
  TwSHORTCKT *j_;
};

// The line page's controls placed by its width: the chooser and "Save" on top, the substations'
// names, the distance and the picture with the end nodes and the distance bar below.
class PaginaLinha : public QWidget
{
public:
  PaginaLinha(QWidget *pai, TwSHORTCKT *janela) : QWidget(pai), j_(janela)
  {
    setObjectName("pnlLinha");
    setMinimumSize(270, 70);
  }

protected:
  void resizeEvent(QResizeEvent *) override
  {
    const int w = width();
    j_->Label1->setGeometry(0, 2, 96, 18);
    j_->btnSelLine->setGeometry(96, 0, 24, 22);
    j_->btnSaveSys->setGeometry(w - 56, 0, 56, 22);
    // The name gets what the chooser and the save button leave: at w = 400 it runs from 124 to
    // 340, and the button starts at 344.
    j_->lblSelLine->setGeometry(124, 2, w - 124 - 60, 18);
    j_->lblSub01->setGeometry(0, 24, 136, 16);
    j_->lblSub02->setGeometry(w - 136, 24, 136, 16);
    j_->lblDistancia->setGeometry((w - 70) / 2, 24, 70, 16);
    j_->ptbLine->setGeometry(0, 28, w, 42);
    // The node labels are children of ptbLine, so these coordinates count from the picture, whose
    // top is at 28, and not from the page.
    j_->lblBus01->setGeometry(5, 23, 40, 16);
    j_->lblBus02->setGeometry(w - 45, 23, 40, 16);
    j_->tkbDistancia->setGeometry(54, 42, w - 108, 18);
  }

private:
  TwSHORTCKT *j_;
};

// The stored definitions of fonte (one per application set) and its installed model, each
// through ajusta into a fresh model of its kind, given to destino: the installed one installed.
// ajusta returns false when the model cannot be adjusted: a stored definition is then left out,
// the installed model fails the split (EXCEPTION).
template <class M, class F> void CopiaModelos(DEVICE *fonte, DEVICE *destino, M *instalado, F ajusta)
{
  DATA *d = fonte->data();
  for (int i = 1; i <= d->maxxml(); ++i) {
    VLXML *x = d->xml(i);
    std::unique_ptr<MODEL> guardado(x->model());
    auto *origem = dynamic_cast<M *>(guardado.get());
    // Definitions of another model kind and those with an empty tag are not carried over to
    // destino.
    if (!origem || !*x->tag())
      continue;
    std::unique_ptr<MODEL> novo(newmodel(origem->name()));
    auto *m = dynamic_cast<M *>(novo.get());
    if (!m)
      continue;
    TwSHORTCKT::CopiaParametros(origem, m);
    if (!ajusta(m))
      continue;
    m->atualiza(0, 0);
    guardamodelo(destino, m, x->tag(), x->padrao());
  }
  std::unique_ptr<MODEL> novo(newmodel(instalado->name()));
  auto *m = dynamic_cast<M *>(novo.get());
  VERIFICA(m);
  TwSHORTCKT::CopiaParametros(instalado, m);
  if (!ajusta(m))
    throw EXCEPTION("Modelo nao pode ser seccionado no ponto de defeito");
  m->atualiza(0, 0);
  destino->setmodel(m);
  // destino holds the model once setmodel has returned, so ownership is given up here and not
  // earlier; m stays usable below.
  novo.release();
  // When the loop left destino without a definition for the active application, the installed
  // model is stored under that application's tag as well.
  if (!AplicativoAtivo.isEmpty() && !IndiceAtributoAplicacao(destino, ParaMotor(AplicativoAtivo).c_str()))
    guardamodelo(destino, m, ParaMotor(AplicativoAtivo).c_str(), 0);
}

} // namespace

void TwSHORTCKT::CopiaParametros(MODEL *de, MODEL *para)
{
  // A string literal is not null, so these checks rest on the pointers alone; the text merely
  // labels them.
  VERIFICA(de && "mdlFrom");
  VERIFICA(para && "mdlTo");
  // Parameters are numbered from 1 and matched in the target by name, not by position.
  for (int i = 1; i <= de->maxparm(); ++i) {
    PARM *p = de->parm(i);
    if (p && p->lista && !p->expr())
      para->setvalor(p->name(), p->v, nullptr);
  }
}

// ---- The page --------------------------------------------------------------------------------------

void TwSHORTCKT::CriaPaginaLinha()
{
  auto *pagina = new QVBoxLayout(tabLine);
  pagina->setContentsMargins(3, 2, 3, 0);
  auto *area = new PaginaLinha(tabLine, this);
  ptbLine = new DesenhoLinha(area, this);
  ptbLine->setObjectName("ptbLine");
  Label1 = Cria<QLabel>(area, "Label1", "Selecione a Linha: ");
  btnSelLine = Cria<QToolButton>(area, "btnSelLine");
  btnSelLine->setIcon(Icone("acao/multisel"));
  btnSelLine->setText("...");
  btnSelLine->setToolTip("Selecionar Linha...");
  lblSelLine = Cria<QLabel>(area, "lblSelLine");
  lblSub01 = Cria<QLabel>(area, "lblSub01");
  lblSub02 = Cria<QLabel>(area, "lblSub02");
  lblSub02->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  lblDistancia = Cria<QLabel>(area, "lblDistancia", "CC 50%");
  lblDistancia->setAlignment(Qt::AlignCenter);
  lblDistancia->hide();
  lblBus01 = Cria<QLabel>(ptbLine, "lblBus01");
  lblBus01->setAlignment(Qt::AlignCenter);
  lblBus02 = Cria<QLabel>(ptbLine, "lblBus02");
  lblBus02->setAlignment(Qt::AlignCenter);
  tkbDistancia = Cria<QSlider>(area, "tkbDistancia", Qt::Horizontal);
  // Narrower than the 0 to 1 that DivideLinha accepts: a point chosen here leaves some length on
  // both sides of it.
  tkbDistancia->setRange(1, 99);
  tkbDistancia->setValue(50);
  tkbDistancia->setTickPosition(QSlider::NoTicks);
  tkbDistancia->hide();
  btnSaveSys = Cria<QPushButton>(area, "btnSaveSys", "Save");
  btnSaveSys->setToolTip("Salva o sistema com linhas/mutuas auxiliares");
  btnSaveSys->setEnabled(false);
  // Added last, when the controls that PaginaLinha::resizeEvent places through the window's
  // pointers have been made.
  pagina->addWidget(area);

  connect(btnSelLine, &QToolButton::clicked, this, &TwSHORTCKT::btnSelLineClick);
  // Connected after setValue(50), so building the page does not run tkbDistanciaChange and its
  // clearing of results.
  connect(tkbDistancia, &QSlider::valueChanged, this, &TwSHORTCKT::tkbDistanciaChange);
  connect(btnSaveSys, &QPushButton::clicked, this, &TwSHORTCKT::btnSaveSysClick);
}

void TwSHORTCKT::btnSelLineClick()
{
  // The worker must be stopped first, since undoing a split drops app and rebuilds the topology.
  if (!ConfirmaInterrupcao() || !SistemaAtual)
    return;
  // Undone before the selector opens, so that the auxiliary sections are not offered as lines and
  // ltcc is back in service.
  RestauraLinha();
  {
    TwSELECTOR sel(this, Texto(1082), SistemaAtual->area());
    sel.SetMultiSelect(false);
    sel.Opcoes = {TwSELECTOR::selLinhas};
    if (ltcc)
      sel.AdicionaSelecionado(ltcc);
    // Cancelling keeps the present line, but the split is already undone by then, so the results
    // are cleared below in either case.
    if (sel.exec() == Resultado::Ok && !sel.Dispositivos.empty())
      DefineLinha(dynamic_cast<LT *>(sel.Dispositivos.front()));
  }
  LimpaResultados();
  ptbLine->update();
}

void TwSHORTCKT::DefineLinha(LT *linha)
{
  // Must run before ltcc changes: the undo works on the switches of the line that was split.
  RestauraLinha();
  ltcc = linha;
  // A refused line ends as no line, so the labels below are cleared and stay empty.
  if (ltcc && !dynamic_cast<LTpi *>(ltcc->model())) {
    MsgErroId(1084);
    ltcc = nullptr;
  }
  for (QLabel *l : {lblSelLine, lblSub01, lblSub02, lblBus01, lblBus02})
    l->clear();
  lblBus01->setToolTip({});
  lblBus02->setToolTip({});
  if (ltcc) {
    lblSelLine->setText(Nome(ltcc->name()));
    lblSub01->setText(ltcc->subest01() ? Nome(ltcc->subest01()->name()) : QString());
    lblSub02->setText(ltcc->subest02() ? Nome(ltcc->subest02()->name()) : QString());
    if (ltcc->no01())
      lblBus01->setText(QString::number(static_cast<unsigned>(ltcc->no01()->id())));
    if (ltcc->no02())
      lblBus02->setText(QString::number(static_cast<unsigned>(ltcc->no02()->id())));
    lblBus01->setToolTip(ltcc->barra01() ? Nome(ltcc->barra01()->name()) : QString());
    lblBus02->setToolTip(ltcc->barra02() ? Nome(ltcc->barra02()->name()) : QString());
  }
  ptbLine->update();
  ActionListUpdate();
}

void TwSHORTCKT::tkbDistanciaChange(int posicao)
{
  lblDistancia->setText(QString::asprintf("CC %d%%", posicao));
  // The results belong to the former fault point.
  LimpaResultados();
}

void TwSHORTCKT::btnSaveSysClick()
{
  if (!ltcc || !SistemaAtual)
    return;
  PedidoArquivo p;
  p.salvar = true;
  p.titulo = QStringLiteral("Salvar");
  p.filtro = "Casos FDX|*.fdx";
  p.extensao = "fdx";
  p.confirmaSobrescrita = true;
  // Starts in the folder of the open case; a new case has none yet, so the current directory is
  // used.
  p.pasta = wINTERF && !wINTERF->CasoNovo && !wINTERF->ArquivoCaso.isEmpty()
                ? QFileInfo(wINTERF->ArquivoCaso).absolutePath()
                : QStringLiteral(".");
  if (!DialogoArquivo(p))
    return;
  bool gravado;
  {
    Espera espera("Salvando arquivo de dados ...");
    // Writes the network as it stands, so while the line is split the file holds the auxiliary
    // sections and couplings too. The inner block ends the wait notice before an error message can
    // open.
    gravado = savesee(QFile::encodeName(p.nome).constData(), SistemaAtual, "KAVEL");
  }
  if (!gravado)
    MsgErro("Não foi possível gravar o arquivo " + p.nome + "\n" + MotivoFalhaGravacao(p.nome));
}

// ---- Split and restore -----------------------------------------------------------------------------

bool TwSHORTCKT::DivideLinha(double dist)
{
  VERIFICA(dist >= 0.0 && "_dist >= 0.0");
  VERIFICA(dist <= 1.0 && "_dist <= 1.0");
  VERIFICA(ltcc && "ltcc != NULL");
  // A second split needs RestauraLinha first; otherwise the pointers to the first pair of sections
  // would be lost.
  VERIFICA(!ltaux[TERM01] && "ltaux(TERM01) == NULL");
  VERIFICA(!ltaux[TERM02] && "ltaux(TERM02) == NULL");

  // Everything that can refuse the split, before anything changes.
  auto *fonte = dynamic_cast<LTpi *>(ltcc->model());
  auto *area1 = dynamic_cast<AREA *>(ltcc->area01());
  auto *area2 = dynamic_cast<AREA *>(ltcc->area02());
  auto *dono = dynamic_cast<AREA *>(ltcc->container());
  auto *sub1 = dynamic_cast<SUBEST *>(ltcc->subest01());
  auto *sub2 = dynamic_cast<SUBEST *>(ltcc->subest02());
  BARRA *barraA = ltcc->barra01(), *barraB = ltcc->barra02();
  if (!fonte) {
    MsgErroId(1084);
    return false;
  }
  if (!area1 || !area2 || !dono || !sub1 || !sub2 || !barraA || !barraB || !SistemaAtual) {
    MsgErro(QStringLiteral("A linha %1 não está ligada a duas barras da rede.").arg(Nome(ltcc->name())));
    return false;
  }
  // A cut of line L at 0.3 gives "L {30%}" and "L {70%}"; at 0.5 both would read "L {50%}", so
  // they get the endings _I and _F.
  const NomesDivisao nomes = NomeiaDivisao(Nome(ltcc->name()), dist);
  for (const QString &n : {nomes.linha1, nomes.linha2})
    if (SistemaAtual->area()->buscaltnome(ParaMotor(n).c_str())) {
      MsgErro(QStringLiteral("Já existe na rede uma linha de nome %1.").arg(n));
      return false;
    }
  // A coupling to be split, worked out now so that the changes below need no further test of its
  // model or stretch.
  struct Trecho
  {
    unsigned indice;
    MUTUA *mutua;
    MUTUAlt *modelo;
    PartesMutua partes;
  };
  std::vector<Trecho> trechos;
  for (int i = 1; i <= ltcc->mutuas.n; ++i) {
    MUTUA *m = ltcc->mutuas[i];
    if (!m->usuario)
      continue;
    auto *mm = dynamic_cast<MUTUAlt *>(m->model());
    if (!mm) {
      MsgErro(QStringLiteral("Modelo incompatível da mútua %1.").arg(Nome(m->name())));
      return false;
    }
    // The chosen line may be either side of the coupling; its own stretch is I1 to F1 as first
    // line and I2 to F2 as second.
    const bool primeira = m->lt01() == ltcc;
    // For a stretch from 0.2 to 0.8 cut at 0.35, the parts are 0.15 / 0.6 = 0.25 and 0.45 / 0.6 =
    // 0.75. A cut at 0.9 misses the stretch: the first part is 1 and the second is absent.
    const auto partes = DivideTrecho(mm->valor(primeira ? "I1" : "I2"), mm->valor(primeira ? "F1" : "F2"), dist);
    if (!partes) {
      MsgErroId(1288);
      return false;
    }
    trechos.push_back({unsigned(i), m, mm, *partes});
  }
  // The end voltages are copied by value before the switching and the new topology. The node count
  // is that of end 1; nodes that end 2 lacks count as zero volts.
  const int n = barraA->state()->nodes();
  Vet<complex> va(n), vb(n);
  for (int i = 1; i <= n; ++i) {
    va[i] = barraA->state()->tensao(i);
    vb[i] = i <= barraB->state()->nodes() ? complex(barraB->state()->tensao(i)) : complex(0.0);
  }

  QString erro;
  try {
    // Two sections from the chosen line's ends to the fault bus of a new substation.
    const std::string tag = ParaMotor(AplicativoAtivo);
    auto secao = [&](const QString &nome) {
      auto *l = new LT(ParaMotor(nome).c_str(), ltcc->cir(), ltcc->model3ph());
      l->setvnom(ltcc->vnom());
      l->setsnom(ltcc->snom());
      l->setsmax(ltcc->smax());
      return l;
    };
    std::unique_ptr<LT> l1(secao(nomes.linha1)), l2(secao(nomes.linha2));
    subfalta_ = dono->addsubest(new SUBEST(0, " "));
    auto *secaoFalta =
        subfalta_->addbarmto(new BARMTO(1, ParaMotor(nomes.barra).c_str(), ltcc->vnom(), ltcc->model3ph()));
    // A line the area refuses stays with its owner here.
    ltaux[TERM01] = area1->addlt(l1.get(), sub1, ltcc->no01()->id(), subfalta_, 1);
    l1.release();
    // The fault bus is terminal 1 of this section but terminal 2 of the first one; the voltage
    // calculation below relies on that orientation.
    ltaux[TERM02] = area2->addlt(l2.get(), subfalta_, 1, sub2, ltcc->no02()->id());
    l2.release();
    if (EMPRESA *e = ltcc->owner()) {
      e->adddevice(ltaux[TERM01]);
      e->adddevice(ltaux[TERM02]);
      e->addcontainer(subfalta_, nullptr);
      e->adddevice(secaoFalta);
    }

    // The chosen line isolated at both ends.
    for (int k : {TERM01, TERM02}) {
      LOGICO *sw = ltcc->logico(k);
      // 'N' means no switch at this end, 'C' one that is energized and 'O' one that is not.
      // DesfazDivisao chooses its action by these letters.
      chaveterm[size_t(k)] = !sw ? 'N' : sw->energizado() ? 'C' : 'O';
    }
    // Both ends are noted before either is changed, so an error between the two still leaves the
    // undo a full record. An 'O' end is open already and needs nothing.
    for (int k : {TERM01, TERM02}) {
      if (chaveterm[size_t(k)] == 'C') {
        ltcc->logico(k)->state()->abre(0, 0);
      } else if (chaveterm[size_t(k)] == 'N') {
        auto *d = new DISJNT(k == TERM01 ? "AUX1" : "AUX2", 1, 0, ltcc->model3ph());
        ltcc->inserelogico(d, k, 0);
        // Set once the breaker is in place, so that the undo does not try to remove one whose
        // insertion threw.
        inserida_[size_t(k)] = true;
      }
    }

    // The sections' models: the line's, cut to their lengths with the long-line correction.
    for (int k : {TERM01, TERM02}) {
      // The shares add up to 1: a cut at 0.3 gives sections of 0.3 and 0.7.
      const double x = k == TERM01 ? dist : 1.0 - dist;
      CopiaModelos(ltcc, ltaux[size_t(k)], fonte, [x](LTpi *m) { return m->secciona(x, true); });
    }

    // The line's couplings split over the sections, each part scaled to its share.
    for (const Trecho &t : trechos) {
      for (int k : {TERM01, TERM02}) {
        const std::optional<double> &parte = k == TERM01 ? t.partes.inicial : t.partes.final_;
        // The stretch lies wholly on the other section, so this one gets no coupling.
        if (!parte)
          continue;
        // The index keeps the names of couplings of the same name apart: number 2, named M, gives
        // "M {2_I}" and "M {2_F}".
        const QString nome = k == TERM01 ? NomeMutuaInicial(Nome(t.mutua->name()), t.indice)
                                         : NomeMutuaFinal(Nome(t.mutua->name()), t.indice);
        auto m = std::make_unique<MUTUA>(ParaMotor(nome).c_str(), 1);
        const double f = *parte;
        // A factor of 1 means the whole stretch falls on this section, and the copied model is
        // used uncut.
        CopiaModelos(t.mutua, m.get(), t.modelo, [f](MUTUAlt *mm) { return f >= 1.0 || mm->secciona(f); });
        m->setinvrs(t.mutua->invrs());
        // The section first: once it holds the coupling, deleting the section deletes it.
        const bool primeira = t.mutua->lt01() == ltcc;
        // The section takes the side the chosen line had and the other line keeps its own, so the
        // copied model's first and second line data stay with the right lines.
        LT *outra = primeira ? t.mutua->lt02() : t.mutua->lt01();
        VERIFICA(outra && outra != ltaux[size_t(k)]);
        if (!(primeira ? m->setLT01(ltaux[size_t(k)]) : m->setLT02(ltaux[size_t(k)])))
          throw EXCEPTION("Mutua recusada pela linha");
        // The section holds the coupling from here on; if the next call refuses, the undo removes
        // it together with the section.
        MUTUA *presa = m.release();
        if (!(primeira ? presa->setLT02(outra) : presa->setLT01(outra)))
          throw EXCEPTION("Mutua recusada pela linha");
      }
    }

    // The fault bus's voltage before the fault: the open-circuit voltage fed from both ends.
    STATEser *s1 = ltaux[TERM01]->state(), *s2 = ltaux[TERM02]->state();
    // Solves y * v = corrente, the current balance at the fault bus with nothing drawn there.
    // Example with one node and no shunt: va = 1, vb = 0.9 and series admittances of 4 (first
    // section) and 4/3 (second) give 5.2 / 5.333 = 0.975.
    Mat<complex> y(n, n);
    Vet<complex> corrente(n);
    for (int i = 1; i <= n; ++i)
      for (int j = 1; j <= n; ++j) {
        corrente[i] += s2->admtmutua(1, i, j) * vb[j] + s1->admtmutua(2, i, j) * va[j];
        // admtmutua links the two ends and admt is the part at the fault end itself; the diagonal
        // balance needs both, while corrente above takes just the link to the far voltages.
        y(i, j) += s2->admt(1, i, j) + s1->admt(2, i, j) + s2->admtmutua(1, i, j) + s1->admtmutua(2, i, j);
      }
    // Inverts y in place. A singular matrix raises no exception, so the error text is set here and
    // leads to the same undo.
    if (!y.inversa()) {
      erro = Texto(1085);
    } else {
      STATEbar *st = secaoFalta->state();
      for (int i = 1; i <= n && i <= st->nodes(); ++i) {
        complex v = 0.0;
        for (int j = 1; j <= n; ++j)
          v += y(i, j) * corrente[j];
        st->tensao(i) = v;
      }
      // app was built on the network before the split, so it is dropped before the topology is
      // rebuilt.
      app.reset();
      SistemaAtual->montatopologia(1);
      // The old bus pointers belong to the former topology. The fault section is asked for its bus
      // after the rebuild; without one the list stays empty, which counts as a failure below.
      BarrasSelecionadas.clear();
      if (BARRA *b = secaoFalta->barra())
        BarrasSelecionadas.push_back(b);
    }
  } catch (const EXCEPTION &e) {
    erro = DoMotor(e.msg());
  } catch (const std::exception &e) {
    erro = QString::fromLocal8Bit(e.what());
  }
  if (!erro.isEmpty() || BarrasSelecionadas.empty()) {
    // Undone before the message opens, so the network is whole again while the user reads it; an
    // error of the undo is added to the text.
    const QString desfeito = DesfazDivisao();
    MsgErro((erro.isEmpty() ? Texto(1085) : erro) + (desfeito.isEmpty() ? QString() : "\n" + desfeito));
    return false;
  }
  radAllBus->setChecked(true);
  // The selection must stay the single fault bus; DesfazDivisao enables the button again.
  btnSelBus->setEnabled(false);
  return true;
}

void TwSHORTCKT::RestauraLinha()
{
  const QString erro = DesfazDivisao();
  if (!erro.isEmpty())
    MsgErro(erro);
}

QString TwSHORTCKT::DesfazDivisao()
{
  PosicaoDivisao = 0;
  // One of the three is enough to show that a split began. If the area refused the first section,
  // just subfalta_ is set: the switch letters are still 'N' with nothing inserted, so the steps
  // below remove the substation and leave the line's ends alone. With none set, app and the
  // selection stay as they are.
  if (!ltaux[TERM01] && !ltaux[TERM02] && !subfalta_)
    return {};
  VERIFICA(ltcc && "ltcc != NULL");
  QString erro;
  try {
    for (int k : {TERM01, TERM02}) {
      if (chaveterm[size_t(k)] == 'C') {
        if (LOGICO *sw = ltcc->logico(k))
          sw->state()->fecha(0, 0);
      } else if (chaveterm[size_t(k)] == 'N' && inserida_[size_t(k)]) {
        ltcc->retiralogico(k);
      }
      // Resetting each end as it is done keeps a later call, after an error further on, from
      // undoing it twice.
      chaveterm[size_t(k)] = 'N';
      inserida_[size_t(k)] = false;
    }
    // The sections go before the substation because they end at its bus.
    for (int k : {TERM01, TERM02}) {
      if (LT *l = ltaux[size_t(k)])
        if (auto *a = dynamic_cast<AREA *>(l->container()))
          a->dellt(l);
      ltaux[size_t(k)] = nullptr;
    }
    if (subfalta_)
      if (auto *a = dynamic_cast<AREA *>(subfalta_->parent()))
        a->delsubest(subfalta_);
    subfalta_ = nullptr;
    // An application built on the split network still refers to the deleted objects, so it goes
    // before the rebuild.
    app.reset();
    if (SistemaAtual)
      SistemaAtual->montatopologia(1);
  } catch (const EXCEPTION &e) {
    erro = DoMotor(e.msg());
  } catch (...) {
    erro = Texto(1020);
  }
  // Also done after an error: the listed bus may have belonged to the removed substation.
  BarrasSelecionadas.clear();
  radSelBus->setChecked(true);
  btnSelBus->setEnabled(true);
  return erro;
}
