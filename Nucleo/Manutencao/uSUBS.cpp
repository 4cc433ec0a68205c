/*
 * Shows one substation as a set of grid pages and carries out the changes made there. CriaPagina
 * builds the frame of a page, and an object derived from PaginaSUBS fills its grid and handles its
 * clicks. They share subest_, the substation on show, which MostraSubestacao sets. An edit changes
 * the engine's objects, has the topology built again, reloads the pages with
 * MostraSubestacao(nullptr) and then selects the object, in that order, because a reload returns
 * to the points page.
 */
#include "Nucleo/Manutencao/uSUBS.h"

#include "Nucleo/Globais.h"
#include "Nucleo/Manutencao/PaginaLinhas.h"
#include "Nucleo/Manutencao/PaginaLogicos.h"
#include "Nucleo/Manutencao/PaginaMedidores.h"
#include "Nucleo/Manutencao/PaginaMutuas.h"
#include "Nucleo/Manutencao/PaginaProtecao.h"
#include "Nucleo/Manutencao/PaginaSeries.h"
#include "Nucleo/Manutencao/PaginaShunts.h"
#include "Nucleo/Manutencao/Ubarmto.h"
#include "Nucleo/Manutencao/Urtu.h"
#include "Nucleo/Plataforma/Caixas.h"
#include "Nucleo/Plataforma/Codificacao.h"
#include "Nucleo/Plataforma/Cria.h"
#include "Nucleo/Plataforma/Dialogo.h"
#include "Nucleo/Plataforma/GradeTexto.h"
#include "Nucleo/Plataforma/Numeros.h"
#include "Nucleo/Plataforma/PaginasMultilinha.h"
#include "Nucleo/Plataforma/Textos.h"
#include "Nucleo/Servicos.h"
#include "Nucleo/UFramePopupButton.h"
#include "Nucleo/Uinterf.h"
#include "Nucleo/Uprocuragrid.h"
#include "see/devcpmd.h"
#include "see/models/models.h"
#include "see/nvdevc.h"
#include "see/nvdevcs.h"
#include "see/nvgrafo.h"
#include "see/nvsee.h"
#include "see/state/state.h"
#include "see/view/pict.h"
#include "utils/verifica.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cmath>

TwSUBS *wSUBS = nullptr;
// Empty until Instala sets it; the communication page tests it before each use, since calling an
// empty std::function throws.
std::function<int(QWidget *, int, RTU *)> TwSUBS::EditorRTU;

// ---- Points by phase model ----------------------------------------------------------------------

void TwSUBS::MontaTopologia()
{
  // Brings the topology up to date after points or devices change. The point counts below depend
  // on it; without a current system it does nothing.
  if (SistemaAtual)
    SistemaAtual->montatopologia(1);
}

namespace {

// Counts on the topology as it stands. The caller must have updated it first, which lets
// HabilitaMenusAdicionar take two counts for one update.
int ContaPontos(SUBEST *subest, int modelo)
{
  GRAFO *g = subest->grafo();
  int n = 0;
  for (int i = 1; i <= g->maxno(); ++i)
    if (ModeloNo(g->no(i)) == modelo)
      ++n;
  return n;
}

} // namespace

int ContaPontosModelo(SUBEST *subest, int modelo)
{
  TwSUBS::MontaTopologia();
  return ContaPontos(subest, modelo);
}

// Returns the number of the k-th point that fits the model, with k counted from 1, or 0 when there
// are fewer.
int PontoDoModelo(SUBEST *subest, int k, int modelo)
{
  TwSUBS::MontaTopologia();
  GRAFO *g = subest->grafo();
  for (int i = 1; i <= g->maxno(); ++i) {
    NO *no = g->no(i);
    const bool qualifica = modelo == 3 ? no->typ() == 'B' || no->barra() != nullptr : ModeloNo(no) == modelo;
    // The order of the test matters: k goes down only for points that qualify. With k = 2 and the
    // third and fifth nodes qualifying, the id of the fifth is returned.
    if (qualifica && --k == 0)
      return no->id();
  }
  return 0;
}

// ---- Page base ----------------------------------------------------------------------------------

PaginaSUBS::PaginaSUBS(TwSUBS *painel, PaginaSubs pagina)
    : QObject(painel), Painel(painel), Pagina(pagina), Quadro(painel->Quadro(pagina)), Grade(Quadro.Grade)
{
}

// Default for pages that do not match rows to objects: Seleciona then changes the page but selects
// no row.
bool PaginaSUBS::MostraObjeto(int, const void *) const
{
  return false;
}

SUBEST *PaginaSUBS::Subestacao() const
{
  return Painel->Subestacao();
}

// ---- The points page ----------------------------------------------------------------------------

namespace {

// 180 divided by pi.
constexpr double RadianosParaGraus = 57.29577951308232;

// Bus bars ("--Barramento--" with name and voltage) and plain points ("  --- Ponto ---").
class PaginaPontos : public PaginaSUBS
{
public:
  // Uses the menus of its frame, so CriaPagina must already have run for this page with both menu
  // names given.
  explicit PaginaPontos(TwSUBS *painel) : PaginaSUBS(painel, PgPontos)
  {
    ExibirNo = painel->AdicionaFiltro(PgPontos, "ExibirNo", QStringLiteral("Exibir Nós"));
    ExibirBarramento = painel->AdicionaFiltro(PgPontos, "ExibirBarramento", QStringLiteral("Exibir Barramentos"));
    Quadro.Menu->addSeparator();
    painel->AdicionaLocalizar(PgPontos, "pmnuPtoSearch");
    QAction *mono = Cria<QAction>(Quadro.MenuAdicionar, "AdicionarBarramento", QStringLiteral("Adicionar Barramento"));
    QAction *tri = Cria<QAction>(Quadro.MenuAdicionar, "AdicionarBarramento3Ph", QStringLiteral("Adicionar Barramento 3Ph"));
    Quadro.MenuAdicionar->addAction(mono);
    Quadro.MenuAdicionar->addAction(tri);
    connect(mono, &QAction::triggered, this, [this] { AdicionarBarramentoClick(false); });
    connect(tri, &QAction::triggered, this, [this] { AdicionarBarramentoClick(true); });
    connect(Grade, &QTableWidget::cellDoubleClicked, this, [this] { GridPtosDblClick(); });
    connect(Quadro.Excluir, &QPushButton::clicked, this, [this] { BitBtnExcluirPtoClick(); });
  }

  void Mostra() override
  {
    Grade->Inicia();
    GRAFO *g = Subestacao()->grafo();
    const bool barras = ExibirBarramento->isChecked(), nos = ExibirNo->isChecked();
    // Nodes count from 1. A bus bar whose own filter is off still gets a plain point row while
    // "Exibir Nós" is on; with both filters off it gets none.
    for (int i = 1; i <= g->maxno(); ++i) {
      NO *no = g->no(i);
      BARMTO *b = no->typ() == 'B' ? no->barmto() : nullptr;
      if (b && barras) {
        const int l = Grade->NovaLinha();
        Grade->PoeCelula(l, 0, QStringLiteral("--Barramento--"));
        // This cell is more than display: Ponto reads the number back from it to find the node of
        // a row.
        Grade->PoeCelula(l, 1, QString::number(static_cast<unsigned>(no->id())));
        Grade->PoeCelula(l, 2, DoMotor(b->name()));
        Grade->PoeCelula(l, 3, Status(b));
      } else if (nos) {
        const int l = Grade->NovaLinha();
        Grade->PoeCelula(l, 0, QStringLiteral("  --- Ponto ---"));
        Grade->PoeCelula(l, 1, QString::number(static_cast<unsigned>(no->id())));
      }
    }
    Grade->Termina();
  }

  // Compares addresses as void pointers, so the object must have been converted to NO before it
  // got here. SelectPto does that; a BARMTO pointer passed straight as void could hold another
  // address for the same object.
  bool MostraObjeto(int linha, const void *objeto) const override
  {
    return Ponto(linha) == objeto;
  }

private:
  static QString Status(BARMTO *b)
  {
    STATEbar *st = b->state();
    // A bus bar without a state shows as zero voltage.
    const complex v = st ? complex(st->tensaopos(1000)) : complex();
    // The angle of a zero voltage has no meaning and is shown as 0. Otherwise atan2 gives the
    // angle in the right quadrant: real part 0 and imaginary part 1 show magnitude 1 and 90
    // degrees.
    const double ang = v.real() == 0.0 && v.imag() == 0.0 ? 0.0 : std::atan2(v.imag(), v.real()) * RadianosParaGraus;
    return FormatFloat("0.0000", std::abs(v)) + " ( " + FormatFloat("0.000", ang) + QStringLiteral("° )");
  }

  NO *Ponto(int linha) const
  {
    bool ok = false;
    const int id = Grade->Celula(linha, 1).toInt(&ok);
    // Text that is not a number, as in an empty row, gives null instead of looking for point 0.
    return ok ? Subestacao()->buscano(id) : nullptr;
  }
  // Null when the grid is empty; the handlers below all stop on it.
  NO *Selecionado() const { return Grade->Vazia() ? nullptr : Ponto(Grade->Linha()); }

  void GridPtosDblClick()
  {
    NO *no = Selecionado();
    if (!no)
      return;
    TwBARMTO dlg(Painel->Dono(), 0, no);
    // The topology is built again only on OK, but the pages reload either way. The reload goes
    // before the selection because it refills the grid and would lose the selected row.
    if (dlg.exec() == Resultado::Ok)
      TwSUBS::MontaTopologia();
    Painel->MostraSubestacao(nullptr);
    Painel->SelectPto(no);
  }

  void AdicionarBarramentoClick(bool trifasico)
  {
    SUBEST *s = Subestacao();
    // Takes the lowest free point number: with 1, 2 and 4 in use, the new bar gets 3.
    int n = 1;
    while (s->buscano(n))
      ++n;
    const QString nome = trifasico ? Texto(1148) + Texto(1150) : Texto(1148);
    auto *barra = new BARMTO(n, ParaMotor(nome).c_str(), 1.0, trifasico ? 3 : 1);
    if (EMPRESA *e = s->owner())
      e->adddevice(barra);
    s->addbarmto(barra);
    // The bar is already part of the substation while its dialog is open, so the topology must
    // include it by then.
    TwSUBS::MontaTopologia();
    TwBARMTO dlg(Painel->Dono(), 1, barra);
    if (dlg.exec() != Resultado::Ok) {
      // Cancel takes the bar out again and updates the topology. The grid needs no reload, as it
      // was not refilled while the bar existed.
      s->delbarmto(barra);
      TwSUBS::MontaTopologia();
      return;
    }
    TwSUBS::MontaTopologia();
    Painel->MostraSubestacao(nullptr);
    Painel->SelectPto(barra);
  }

  void BitBtnExcluirPtoClick()
  {
    NO *no = Selecionado();
    if (!no)
      return;
    // Plain points cannot be deleted from this page, only bus bars.
    if (no->typ() != 'B' || !no->barmto()) {
      MsgErroId(1207);
      return;
    }
    if (MsgConfirmacaoId(1208) != Resposta::Sim)
      return;
    // Anything still connected to the bar, whether a branch or a one-terminal device, blocks the
    // deletion. This and the test for relays and meters must come before delbarmto.
    if (no->maxramo() > 0 || no->maxgrnd() > 0) {
      MsgErroId(1210);
      return;
    }
    if (Painel->RecusaExclusao(no))
      return;
    Subestacao()->delbarmto(no->barmto());
    // The topology is updated by this reload, because HabilitaMenusAdicionar calls
    // ContaPontosModelo.
    Painel->MostraSubestacao(nullptr);
  }

  QAction *ExibirNo, *ExibirBarramento;
};

// Remote units: name and the number of input and output channels of the unit's model.
class PaginaComunicacao : public PaginaSUBS
{
public:
  // This page has no menus: CriaPagina got null for both, so Adicionar is a plain button and the
  // Menu fields must not be used here.
  explicit PaginaComunicacao(TwSUBS *painel) : PaginaSUBS(painel, PgComunicacao)
  {
    connect(Grade, &QTableWidget::cellDoubleClicked, this, [this] { GridComunicacaoDblClick(); });
    connect(Quadro.Adicionar, &QPushButton::clicked, this, [this] { AdicionarRtuClick(); });
    connect(Quadro.Excluir, &QPushButton::clicked, this, [this] { BitBtnExcluirRtuClick(); });
  }

  void Mostra() override
  {
    // The button follows the hook, so it stays grey while no editor for remote units is installed.
    Quadro.Adicionar->setEnabled(static_cast<bool>(TwSUBS::EditorRTU));
    Grade->Inicia();
    SUBEST *s = Subestacao();
    for (int i = 1; i <= s->maxrtu(); ++i) {
      RTU *u = s->rtu(i);
      MODEL *m = u->model();
      const int l = Grade->NovaLinha();
      Grade->PoeCelula(l, 0, DoMotor(u->name()));
      // A unit without a model is listed with 0 channels.
      Grade->PoeCelula(l, 1, QString::number(m ? m->ninp() : 0));
      Grade->PoeCelula(l, 2, QString::number(m ? m->nout() : 0));
      // Keeps the unit with the row, which is where Selecionada gets it from.
      Grade->PoeObjeto(l, u);
    }
    Grade->Termina();
  }

private:
  // The unit of the selected row (namesakes are told apart).
  RTU *Selecionada() const
  {
    return Grade->Vazia() ? nullptr : Grade->ObjetoLinha<RTU>(Grade->Linha());
  }

  void GridComunicacaoDblClick()
  {
    RTU *u = Selecionada();
    if (!u || !TwSUBS::EditorRTU)
      return;
    // Argument 0 edits an existing unit; AdicionarRtuClick passes 1 for a new one.
    if (TwSUBS::EditorRTU(Painel->Dono(), 0, u) == Resultado::Ok)
      TwSUBS::MontaTopologia();
    Painel->MostraSubestacao(nullptr);
    Painel->SelectRtu(u);
  }

  void AdicionarRtuClick()
  {
    if (!TwSUBS::EditorRTU)
      return;
    SUBEST *s = Subestacao();
    auto *u = new RTU(ParaMotor(Texto(1311)).c_str());
    // The unit joins the owner of the substation, if there is one, before it joins the substation
    // itself.
    if (EMPRESA *e = s->owner())
      e->adddevice(u);
    s->addrtu(u);
    TwSUBS::MontaTopologia();
    if (TwSUBS::EditorRTU(Painel->Dono(), 1, u) != Resultado::Ok) {
      // Mirrors the cancel of a new bus bar: the unit goes out, the topology is updated and the
      // grid stays as it was.
      s->delrtu(u);
      TwSUBS::MontaTopologia();
      return;
    }
    TwSUBS::MontaTopologia();
    Painel->MostraSubestacao(nullptr);
    Painel->SelectRtu(u);
  }

  void BitBtnExcluirRtuClick()
  {
    RTU *u = Selecionada();
    if (!u || MsgConfirmacaoId(1312) != Resposta::Sim)
      return;
    Subestacao()->delrtu(u);
    Painel->MostraSubestacao(nullptr);
  }
};

// A page whose content has not come yet: headers and one empty row.
class PaginaVazia : public PaginaSUBS
{
public:
  PaginaVazia(TwSUBS *painel, PaginaSubs p) : PaginaSUBS(painel, p) {}
  void Mostra() override
  {
    // Started and ended with no row between, the sequence the other pages use around their rows.
    Grade->Inicia();
    Grade->Termina();
  }
};

// Matched with the menu captions letter for letter, and the three-phase entries are found from the
// same texts plus " 3Ph". If a caption changes here or in a menu but not in both,
// HabilitaMenusAdicionar stops controlling that entry.
const char *const AdicionarMonofasicos[] = {
    "Adicionar Gerador",       "Adicionar Carga",         "Adicionar Capacitor",
    "Adicionar Reator",        "Adicionar Shunt Genérico", "Adicionar Transformador",
    "Adicionar LTC",           "Adicionar Ramal",         "Adicionar Série Genérico",
    "Adicionar Disjuntor",     "Adicionar Seccionador",   "Adicionar Linha Trans."};

} // namespace

// ---- The panel ----------------------------------------------------------------------------------

TwSUBS::TwSUBS(QTreeWidget *arvoreRede, QWidget *pai)
    : PainelRede("wSUBS", QStringLiteral("Topologia/Subestação"), pai), arvore_(arvoreRede)
{
  LabelEmpresa = Cria<QLabel>(Identificacao, "LabelEmpresa", QStringLiteral("Empresa :"));
  ComboEmpresa = Cria<QComboBox>(Identificacao, "ComboEmpresa");
  ComboEmpresa->setMinimumContentsLength(16);
  LinhaIdentificacao->addSpacing(8);
  LinhaIdentificacao->addWidget(LabelEmpresa);
  LinhaIdentificacao->addWidget(ComboEmpresa, 1);

  PageSUBS_LTS = Cria<PaginasMultilinha>(PanelMain, "PageSUBS_LTS");
  // The widths follow the order of the headers, one for each column. All frames must be made
  // before the page objects further down, which look up their frame in their constructor.
  CriaPagina(PgPontos, "TabPontos", "Pontos (Barramentos/Nós)", "GridPtos", {"Tipo", "Num.", "Nome", "Status"},
             {100, 71, 100, 174}, "pmnuPto", "pmnuAddPtos", "FramePopupButtonPto", "Adicionar Elemento",
             "BitBtnExcluirPto", "Excluir Elemento");
  CriaPagina(PgShunts, "TabShunts", "Dispositivos Shunts", "GridShunts",
             {"Tipo", "Nome", "Pto. 01", "Circuito", "Adicional"}, {100, 100, 59, 54, 131}, "pmnuShunt",
             "pmnuAddShunt", "FramePopupButtonShunt", "Adicionar Dispositivo", "BitBtnExcluirShunt",
             "Excluir Dispositivo");
  CriaPagina(PgSeries, "TabSeries", "Dispositivos Séries", "GridSeries",
             {"Tipo", "Nome", "Pto. 01", "Pto. 02", "Circuito"}, {100, 100, 70, 65, 66}, "pmnuSerie",
             "pmnuAddSerie", "FramePopupButtonSerie", "Adicionar Dispositivo", "BitBtnExcluirSerie",
             "Excluir Dispositivo");
  CriaPagina(PgLogicos, "TabLogicos", "Dispositivos Lógicos", "GridLogicos",
             {"Tipo", "Nome", "Pto. 01", "Pto. 02", "Circuito", "Status"}, {100, 100, 56, 57, 49, 100},
             "pmnuLogico", "pmnuAddLogico", "FramePopupButtonLogico", "Adicionar Dispositivo",
             "BitBtnExcluirLogico", "Excluir Dispositivo");
  CriaPagina(PgMedidores, "TabMedidores", " Medidores", "GridMEDC", {"Tipo", "Nome", "Regist.", "Term./Disp."},
             {100, 100, 61, 147}, "pmnuMedidor", "pmnuAddMedidor", "FramePopupButtonMedidor",
             "Adicionar Medidor", "BitBtnMedidorExcluir", "Excluir Medidor");
  CriaPagina(PgProtecao, "TabProtecao", "Proteção", "GridProtecao", {"Tipo", "Nome", "Disjuntor", "Medida", "Ação"},
             {75, 172, 100, 126, 100}, "pmnuProtecao", "pmnuAddProtecao", "FramePopupButtonProtecao",
             "Adicionar Relé", "BitBtnProtecaoExcluir", "Excluir Relé");
  CriaPagina(PgComunicacao, "TabComunicacao", "Comunicação", "GridRtus",
             {"Nome", "Canais de Entrada", "Canais de Saída"}, {100, 137, 131}, nullptr, nullptr,
             "BitBtnAdicionarRtu", "Adicionar IED", "BitBtnExcluirRtu", "Excluir Dispositivo");
  CriaPagina(PgLinhas, "TabLinhas", "Linhas de Conexão", "GridCnx",
             {"Nome", "Área Destino", "Subestação Destino", "Pto. Int.", "Pto. Ext.", "Circuito"},
             {102, 100, 102, 50, 50, 46}, "pmnuLT", "pmnuAddLT", "FramePopupButtonLT", "Adicionar Elemento",
             "BitBtnExcluirLT", "Excluir Elemento");
  CriaPagina(PgMutuas, "TabMutuas", "Mútuas de Linhas", "GridMutuas",
             {"Nome", "Linha Transmissão 1", "Linha Transmissão 2", "Inv. Pol."}, {232, 156, 145, 43}, nullptr,
             nullptr, "BitBtnAdicionarMutua", "Adicionar Mútua", "BitBtnDelMutua", "Excluir Mútua");

  MontaPainel(PageSUBS_LTS);

  // textEdited fires for typing only, so the setText in MostraSubestacao does not rename the
  // substation.
  connect(EditNomeID, &QLineEdit::textEdited, this, [this] { EditNomeIDKeyUp(); });
  // Selecting the owner from code in MostraSubestacao does not trigger this, so showing a
  // substation does not reassign it.
  connect(ComboEmpresa, &QComboBox::activated, this, [this](int i) { ComboEmpresaChange(i); });

  // The content of each page. The units of the other pages install theirs here.
  InstalaPagina(PgPontos, new PaginaPontos(this));
  // The page objects are QObject children of the panel and are destroyed with it.
  InstalaPagina(PgComunicacao, new PaginaComunicacao(this));
  InstalaPagina(PgLogicos, new PaginaLogicos(this));
  InstalaPagina(PgMedidores, new PaginaMedidores(this));
  InstalaPagina(PgShunts, new PaginaShunts(this));
  InstalaPagina(PgSeries, new PaginaSeries(this));
  InstalaPagina(PgLinhas, new PaginaLinhas(this));
  InstalaPagina(PgMutuas, new PaginaMutuas(this));
  InstalaPagina(PgProtecao, new PaginaProtecao(this));

  // Pages still without content get an empty one, so MostraPagina and Seleciona can use any slot
  // without a null test.
  for (int p = 0; p < NumeroPaginasSubs; ++p)
    if (!paginas_[p])
      paginas_[p] = new PaginaVazia(this, PaginaSubs(p));
  CustomizeForm();
  PageSUBS_LTS->setCurrentIndex(PgPontos);
}

// Builds the tab of one page and records its widgets in quadros_. The null arguments choose the
// form: no menu name means no context menu, and no menuAdicionar means a plain button in place of
// the pop-up one.
void TwSUBS::CriaPagina(PaginaSubs p, const char *aba, const QString &titulo, const char *grade,
                        const QStringList &cabecalhos, const QList<int> &larguras, const char *menu,
                        const char *menuAdicionar, const char *adicionar, const QString &textoAdicionar,
                        const char *excluir, const QString &textoExcluir)
{
  QuadroPagina &q = quadros_[p];
  q.Aba = Cria<QWidget>(PageSUBS_LTS, aba);
  q.Grade = Cria<GradeTexto>(q.Aba, grade, cabecalhos, larguras);
  if (menu) {
    q.Menu = Cria<QMenu>(this, menu);
    q.Grade->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(q.Grade, &QWidget::customContextMenuRequested, this, [this, p](const QPoint &pos) {
      // Looked up by page number when the menu opens, as the local reference q is gone by then.
      const QuadroPagina &qp = quadros_[p];
      // For a scrolling widget such as the grid, Qt gives the position relative to the viewport,
      // so it is the viewport that converts it.
      qp.Menu->popup(qp.Grade->viewport()->mapToGlobal(pos));
    });
  }
  QWidget *botao;
  // Just one of Popup and Adicionar is filled. MenuAdicionar is set only on this path, and
  // HabilitaMenusAdicionar skips frames without it.
  if (menuAdicionar) {
    q.MenuAdicionar = Cria<QMenu>(this, menuAdicionar);
    q.Popup = new TFramePopupButton(q.Aba);
    q.Popup->setObjectName(adicionar);
    q.Popup->ButtonPopUp->setText(textoAdicionar);
    q.Popup->SetPopupMenu(q.MenuAdicionar);
    // At least 109 wide, more if the caption needs it: a button asking for 130 gets 130.
    q.Popup->setMinimumSize(std::max(109, q.Popup->ButtonPopUp->sizeHint().width()), 22);
    botao = q.Popup;
  } else {
    q.Adicionar = Cria<QPushButton>(q.Aba, adicionar, textoAdicionar);
    botao = q.Adicionar;
  }
  q.Excluir = Cria<QPushButton>(q.Aba, excluir, textoExcluir);

  auto *botoes = new QHBoxLayout;
  botoes->addWidget(botao);
  botoes->addWidget(q.Excluir);
  botoes->addStretch(1);
  auto *l = new QVBoxLayout(q.Aba);
  l->setContentsMargins(4, 4, 4, 4);
  l->addWidget(q.Grade, 1);
  l->addLayout(botoes);
  PageSUBS_LTS->addTab(q.Aba, titulo);
}

void TwSUBS::InstalaPagina(PaginaSubs p, PaginaSUBS *pagina)
{
  paginas_[p] = pagina;
}

// Connects the panel to the rest of the program. The hooks hold this pointer, so the panel must
// live for as long as they can be called.
void TwSUBS::Instala()
{
  EditorRTU = &TwRTU::Executa;
  Paineis.MostraSubestacao = [this](SUBEST *s) -> QWidget * {
    MostraSubestacao(s);
    return this;
  };
  Paineis.SelecionaDispositivo = [this](DEVICE *d) { SelecionaDispositivo(d); };
  // The area panel answers for areas.
  Paineis.MostraInicio = [this, outro = Paineis.MostraInicio](CONTAINER *c) {
    // Only the substation on show is handled here. Any other container goes to the handler that
    // was in place before, which was copied when this hook was made, so that handler must be
    // installed earlier than this one.
    if (c && c == subest_) {
      PageSUBS_LTS->setCurrentIndex(PgPontos);
      quadros_[PgPontos].Grade->SelecionaLinha(0);
    } else if (outro) {
      outro(c);
    }
  };
}

QWidget *TwSUBS::Dono() const
{
  return PanelMain->window();
}

// Loads a substation into all pages. Null means the one already on show, which is how the pages
// reload after an edit; there must then be a current one, or VERIFICA fails.
void TwSUBS::MostraSubestacao(SUBEST *subest)
{
  if (subest)
    subest_ = subest;
  VERIFICA(subest_);
  CasoGravado = false;
  EditNoID->setText(QString::number(static_cast<unsigned>(subest_->id())));
  EditNomeID->setText(DoMotor(subest_->name()));
  // Runs before the pages fill because it also brings the topology up to date, so they read
  // current data.
  HabilitaMenusAdicionar();
  for (PaginaSubs p : {PgPontos, PgLinhas, PgMutuas, PgShunts, PgSeries, PgLogicos, PgMedidores, PgProtecao,
                       PgComunicacao})
    MostraPagina(p);
  // Each reload ends on the points page, so a caller that wants another page or row selects it
  // afterwards.
  PageSUBS_LTS->setCurrentIndex(PgPontos);
  PreencheComboEmpresas(ComboEmpresa, false);
  SelecionaObjetoCombo(ComboEmpresa, subest_->owner());
}

void TwSUBS::MostraPagina(PaginaSubs p)
{
  // Before the first substation is shown there is nothing to list, and a filter toggled then has
  // no effect.
  if (subest_)
    paginas_[p]->Mostra();
}

// Brings the page forward even when there is no object or the grid is empty. After that the first
// row that matches is selected; with no match the selection stays where it was.
void TwSUBS::Seleciona(PaginaSubs p, const void *objeto)
{
  PageSUBS_LTS->setCurrentIndex(p);
  GradeTexto *g = quadros_[p].Grade;
  if (!objeto || g->Vazia())
    return;
  for (int l = 0; l < g->rowCount(); ++l)
    if (paginas_[p]->MostraObjeto(l, objeto)) {
      g->SelecionaLinha(l);
      return;
    }
}

void TwSUBS::SelectPto(NO *ponto) { Seleciona(PgPontos, ponto); }
void TwSUBS::SelectShunt(DEVICE *device) { Seleciona(PgShunts, device); }
void TwSUBS::SelectSerie(DEVICE *device) { Seleciona(PgSeries, device); }
void TwSUBS::SelectLogico(DEVICE *device) { Seleciona(PgLogicos, device); }
void TwSUBS::SelectMedidor(DEVICE *medidor) { Seleciona(PgMedidores, medidor); }
void TwSUBS::SelectProtecao(DEVICE *rele) { Seleciona(PgProtecao, rele); }
void TwSUBS::SelectRtu(RTU *) {}
void TwSUBS::SelectLT(LT *linha) { Seleciona(PgLinhas, linha); }
void TwSUBS::SelectMutua(MUTUA *mutua) { Seleciona(PgMutuas, mutua); }

void TwSUBS::SelecionaDispositivo(DEVICE *d)
{
  // The first cast that fits decides the page, so the order matters for a device that belongs to
  // more than one of these classes. Keep the specific ones, such as LT and LOGICO, before SERIE
  // and SHUNT. A device that fits none changes nothing.
  if (auto *lt = dynamic_cast<LT *>(d))
    SelectLT(lt);
  else if (dynamic_cast<MEDIDOR *>(d))
    SelectMedidor(d);
  else if (dynamic_cast<RELE *>(d))
    SelectProtecao(d);
  else if (auto *b = dynamic_cast<BARMTO *>(d))
    SelectPto(b);
  else if (dynamic_cast<LOGICO *>(d))
    SelectLogico(d);
  else if (dynamic_cast<SERIE *>(d))
    SelectSerie(d);
  else if (dynamic_cast<SHUNT *>(d))
    SelectShunt(d);
}

void TwSUBS::HabilitaMenusAdicionar()
{
  if (!subest_)
    return;
  // One update serves both counts: nothing changes between them.
  const bool mono = ContaPontosModelo(subest_, 1) > 0;
  const bool tri = ContaPontos(subest_, 3) > 0;
  // Built once, on the first call, and reused for later substations.
  static const QStringList monofasicos = [] {
    QStringList l;
    for (const char *t : AdicionarMonofasicos)
      l << QString::fromUtf8(t);
    return l;
  }();
  const QString sufixo = QStringLiteral(" 3Ph");
  for (const QuadroPagina &q : quadros_) {
    if (!q.MenuAdicionar)
      continue;
    for (QAction *a : q.MenuAdicionar->actions()) {
      const QString t = a->text();
      // Single-phase entries need at least one single-phase point, and three-phase ones a
      // three-phase point. "Adicionar Carga 3Ph" loses its last 4 characters, matches "Adicionar
      // Carga" and follows tri. Captions outside the table, such as "Adicionar Barramento", stay
      // enabled, so an empty substation can get its first point.
      if (monofasicos.contains(t))
        a->setEnabled(mono);
      else if (t.endsWith(sufixo) && monofasicos.contains(t.chopped(sufixo.size())))
        a->setEnabled(tri);
    }
  }
}

QAction *TwSUBS::AdicionaFiltro(PaginaSubs p, const char *nome, const QString &texto)
{
  // The page must have a context menu, since the action is created in it.
  QMenu *menu = quadros_[p].Menu;
  QAction *a = Cria<QAction>(menu, nome, texto);
  a->setCheckable(true);
  // Checked before the signal is connected: pages call this from their constructor, when they are
  // not yet in paginas_ and cannot be shown.
  a->setChecked(true);
  menu->addAction(a);
  connect(a, &QAction::toggled, this, [this, p] { MostraPagina(p); });
  return a;
}

QAction *TwSUBS::AdicionaLocalizar(PaginaSubs p, const char *nome)
{
  QMenu *menu = quadros_[p].Menu;
  QAction *a = Cria<QAction>(menu, nome, QStringLiteral("Localizar"));
  menu->addAction(a);
  connect(a, &QAction::triggered, this, [this, p] {
    TwPROCURAGRID dlg(Dono(), quadros_[p].Grade);
    dlg.exec();
  });
  return a;
}

namespace {

// Tells whether a relay of the substation passes the test, stopping at the first that does. Relays
// count from 1, and without a substation the answer is no.
template <class F>
bool AlgumRele(SUBEST *s, F mede)
{
  for (int i = 1; s && i <= s->maxrele(); ++i)
    if (mede(s->rele(i)))
      return true;
  return false;
}

// The same search over the meters of the substation.
template <class F>
bool AlgumMedidor(SUBEST *s, F mede)
{
  for (int i = 1; s && i <= s->maxmedidor(); ++i)
    if (mede(s->medidor(i)))
      return true;
  return false;
}

} // namespace

bool TwSUBS::ExisteReleCnc(NO *ponto) const
{
  // Points are tested with medeno and devices with mede; the overloads pick the right one from the
  // pointer type.
  return AlgumRele(subest_, [ponto](RELE *r) { return r->medeno(ponto); });
}

bool TwSUBS::ExisteReleCnc(DEVICE *device) const
{
  return AlgumRele(subest_, [device](RELE *r) { return r->mede(device); });
}

bool TwSUBS::ExisteMedidorCnc(NO *ponto) const
{
  return AlgumMedidor(subest_, [ponto](MEDIDOR *m) { return m->medeno(ponto); });
}

bool TwSUBS::ExisteMedidorCnc(DEVICE *device) const
{
  return AlgumMedidor(subest_, [device](MEDIDOR *m) { return m->mede(device); });
}

// Returns true when the deletion must not go on, after telling the user why. Relays are tested
// first, so an object measured by both a relay and a meter gives message 1498 and not 1448.
template <class T>
bool TwSUBS::Recusa(T *objeto) const
{
  const int n = ExisteReleCnc(objeto) ? 1498 : ExisteMedidorCnc(objeto) ? 1448 : 0;
  if (n)
    MsgErroId(n);
  return n != 0;
}

bool TwSUBS::RecusaExclusao(NO *ponto) const
{
  // The parameter type fixes T as NO, so a bus bar passed here is tested as a point. The overload
  // below does the same for devices.
  return Recusa(ponto);
}

bool TwSUBS::RecusaExclusao(DEVICE *device) const
{
  return Recusa(device);
}

// Runs at each change the user types, so the name in the tree, the substation and its drawing
// follow the field without an OK.
void TwSUBS::EditNomeIDKeyUp()
{
  if (!subest_)
    return;
  const QString nome = Aparado(EditNomeID->text());
  // The panel may have no tree, or the tree no item for this substation; the rename goes on
  // without it.
  if (QTreeWidgetItem *no = arvore_ ? NoArvore(arvore_, subest_) : nullptr)
    no->setText(0, nome);
  subest_->setname(ParaMotor(nome).c_str());
  if (PICT *p = subest_->pict())
    p->setname(ParaMotor(EditNomeID->text()).c_str());
  CasoGravado = false;
}

void TwSUBS::ComboEmpresaChange(int indice)
{
  if (!subest_)
    return;
  // Leaves the old company before joining the new one, so the substation is not listed under both.
  // Item 0 stops after this step and leaves it without an owner.
  if (EMPRESA *dono = subest_->owner())
    dono->delcontainer(subest_);
  if (indice > 0)
    if (EMPRESA *e = ObjetoCombo<EMPRESA>(ComboEmpresa, indice))
      e->addcontainer(subest_, nullptr);
  CasoGravado = false;
}
