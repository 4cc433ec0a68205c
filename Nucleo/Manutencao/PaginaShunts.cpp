/*
 * Lists the devices connected to one point of the substation graph and runs the commands on the
 * selected row. A row is tied to its device by two numbers, the point's id and the position in
 * that point's connection list, which Shunt looks up again at each use. Edits, additions and
 * removals refill the page so that these positions stay right, and select a row only afterwards.
 * Breaker insertion continues on the switching-device page, and generator relays are made through
 * the CriaRele hook, which is empty until another unit sets it.
 */
#include "Nucleo/Manutencao/PaginaShunts.h"

#include "Nucleo/Manutencao/PaginaLogicos.h"
#include "Nucleo/Manutencao/Ushunt.h"
#include "Nucleo/Plataforma/Caixas.h"
#include "Nucleo/Plataforma/Codificacao.h"
#include "Nucleo/Plataforma/Cria.h"
#include "Nucleo/Plataforma/Dialogo.h"
#include "Nucleo/Plataforma/GradeTexto.h"
#include "Nucleo/Plataforma/Numeros.h"
#include "Nucleo/Servicos.h"
#include "see/nvdevcs.h"
#include "see/nvgrafo.h"
#include "see/nvsee.h"
#include "see/state/state.h"
#include "utils/global.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>

#include <cstring>

std::function<DEVICE *(int, SUBEST *, NO *, DEVICE *)> PaginaShunts::CriaRele;

namespace {

// Hidden column after the five shown; its number means something only together with the point in
// column 2.
constexpr int ColunaPosicao = 5;

// Wraps the constructor call in a function, since C++ gives no pointer to a constructor and the
// add table needs one signature for all kinds.
template <class T>
SHUNT *Novo(const char *nome, int cir, int modelo)
{
  return new T(nome, cir, modelo);
}

// Multiplies the state's total power by MVAbase and turns its sign so that each kind shows its
// usual direction as positive. A generator whose s is -50 - j10 shows 50 MW and 10 Mvar, and a
// capacitor with an imaginary part of -30 shows 30 Mvar. Without a state, or for another type, the
// text is empty.
QString Adicional(SHUNT *d)
{
  STATEsht *st = d->state();
  if (!st)
    return {};
  const complex s = complex(st->potenciatotal(1000)) * MVAbase;
  const QByteArray tipo = d->type();
  auto mw = [](double p, double q) {
    return FormatFloat("0.00", p) + QStringLiteral(" MW/ ") + FormatFloat("0.00", q) + QStringLiteral(" Mvar");
  };
  if (tipo == "GERADOR")
    return mw(-s.real(), -s.imag());
  if (tipo == "CARGA" || tipo == "ALIMTDR" || tipo == "DISP_SHT")
    return mw(s.real(), s.imag());
  if (tipo == "CAPACTR")
    return FormatFloat("0.00", -s.imag()) + QStringLiteral(" Mvar");
  if (tipo == "REATOR")
    return FormatFloat("0.00", s.imag()) + QStringLiteral(" Mvar");
  return {};
}

} // namespace

void AbreDisjuntorInserido(TwSUBS *painel, PaginaSubs pagina, LOGICO *disjuntor)
{
  // The topology comes first, so that the pages below are filled from the network with the breaker
  // in it.
  TwSUBS::MontaTopologia();
  for (PaginaSubs p : {PgPontos, PgLogicos, pagina})
    painel->MostraPagina(p);
  // Needs the refilled page, as the breaker had no row before; the double-click handler called
  // next then works on this selection.
  painel->SelectLogico(disjuntor);
  // The cast relies on the page registered as PgLogicos being a PaginaLogicos.
  static_cast<PaginaLogicos *>(painel->Pagina(PgLogicos))->GridLogicosDblClick();
}

// Builds filters, context menu and add menu. The context menu is updated by pmnuShuntPopup each
// time it is about to open, because the relay entry depends on the selected row.
PaginaShunts::PaginaShunts(TwSUBS *painel) : PaginaSUBS(painel, PgShunts)
{
  ExibirGerador = painel->AdicionaFiltro(PgShunts, "ExibirGerador", QStringLiteral("Exibir Geradores"));
  ExibirCarga = painel->AdicionaFiltro(PgShunts, "ExibirCarga", QStringLiteral("Exibir Cargas"));
  ExibirCapacitor = painel->AdicionaFiltro(PgShunts, "ExibirCapacitor", QStringLiteral("Exibir Capacitores"));
  ExibirReator = painel->AdicionaFiltro(PgShunts, "ExibirReator", QStringLiteral("Exibir Reatores"));
  ExibirShuntGenerico =
      painel->AdicionaFiltro(PgShunts, "ExibirShuntGenerico", QStringLiteral("Exibir Shunt Genérico"));
  ExibirAlimentador = painel->AdicionaFiltro(PgShunts, "ExibirAlimentador", QStringLiteral("Exibir Alimentadores"));
  // Mostra has no entry for this filter, so feeders are listed whatever its state.
  ExibirAlimentador->setVisible(false);
  ExibirAlimentador->setEnabled(false);
  Quadro.Menu->addSeparator();
  painel->AdicionaLocalizar(PgShunts, "pmnuShuntSearch");
  Quadro.Menu->addSeparator();
  QAction *disjuntor = Cria<QAction>(Quadro.Menu, "pmnuShuntInsertDisj01", QStringLiteral("Inserir Disjuntor"));
  Quadro.Menu->addAction(disjuntor);
  connect(disjuntor, &QAction::triggered, this, [this] { pmnuShuntInsertDisj01Click(); });
  pmnuShuntProtecaoGerador = Cria<QMenu>(Quadro.Menu, "pmnuShuntProtecaoGerador");
  pmnuShuntProtecaoGerador->setTitle(QStringLiteral("Inserir Proteção de Gerador"));
  // addMenu returns the action that stands for the submenu; it is kept because pmnuShuntPopup
  // shows, hides and enables the submenu through it.
  pmnuShuntInsertProtecaoGerador = Quadro.Menu->addMenu(pmnuShuntProtecaoGerador);
  pmnuShuntInsertProtecaoGerador->setObjectName("pmnuShuntInsertProtecaoGerador");
  struct Rele
  {
    const char *nome, *texto;
    int funcao;
  };
  // The last number of each row is the relay function index, handed on unchanged to CriaRele.
  for (const Rele &r : {Rele{"pmnuShuntInsertProtecaoGeradorRL40", "Relé de Perda de Excitação (RL 40)", 7},
                        Rele{"pmnuShuntInsertProtecaoGeradorRL51G", "Relé de Sobrecorrente de Neutro (RL 51G)", 13},
                        Rele{"pmnuShuntInsertProtecaoGeradorRL59G", "Relé de Sobretensão de Neutro (RL 59G)", 16}}) {
    QAction *a = Cria<QAction>(pmnuShuntProtecaoGerador, r.nome, QString::fromUtf8(r.texto));
    pmnuShuntProtecaoGerador->addAction(a);
    // Copies only the index, since r ends with the loop.
    connect(a, &QAction::triggered, this, [this, f = r.funcao] { pmnuShuntInsertProtecaoGeradorRLClick(f); });
  }
  connect(Quadro.Menu, &QMenu::aboutToShow, this, [this] { pmnuShuntPopup(); });

  struct Item
  {
    const char *nome, *texto;
    Fabrica cria;
    const char *novo;
    int modelo;
  };
  // Each row gives the factory, the starting name and the phase model, 1 or 3. The lambda keeps
  // its own copy of the row, as the list is destroyed after the loop.
  for (const Item &i : {Item{"AdicionarGerador", "Adicionar Gerador", &Novo<GERADOR>, "Novo Gerador", 1},
                        Item{"AdicionarGerador3", "Adicionar Gerador 3Ph", &Novo<GERADOR>, "Novo Gerador3", 3},
                        Item{"AdicionarCarga", "Adicionar Carga", &Novo<CARGA>, "Nova Carga", 1},
                        Item{"AdicionarCarga3", "Adicionar Carga 3Ph", &Novo<CARGA>, "Nova Carga3", 3},
                        Item{"AdicionarCapacitor", "Adicionar Capacitor", &Novo<CAPACTR>, "Novo Capacitor", 1},
                        Item{"AdicionarCapacitor3", "Adicionar Capacitor 3Ph", &Novo<CAPACTR>, "Novo Capacitor3", 3},
                        Item{"AdicionarReator", "Adicionar Reator", &Novo<REATOR>, "Novo Reator", 1},
                        Item{"AdicionarReator3", "Adicionar Reator 3Ph", &Novo<REATOR>, "Novo Reator3", 3},
                        Item{"AdicionarShunt", "Adicionar Shunt Genérico", &Novo<DISP_SHT>, "Novo Shunt", 1},
                        Item{"AdicionarShunt3", "Adicionar Shunt Genérico 3Ph", &Novo<DISP_SHT>, "Novo Shunt3", 3}}) {
    QAction *a = Cria<QAction>(Quadro.MenuAdicionar, i.nome, QString::fromUtf8(i.texto));
    Quadro.MenuAdicionar->addAction(a);
    connect(a, &QAction::triggered, this, [this, i] { AdicionarShuntClick(i.cria, i.novo, i.modelo); });
  }
  // It names no device: kept out of sight.
  QAction *alimentador =
      Cria<QAction>(Quadro.MenuAdicionar, "AdicionarAlimentador", QStringLiteral("Adicionar Alimentador"));
  alimentador->setVisible(false);
  Quadro.MenuAdicionar->addAction(alimentador);

  connect(Grade, &QTableWidget::cellDoubleClicked, this, [this] { GridShuntDblClick(); });
  connect(Quadro.Excluir, &QPushButton::clicked, this, [this] { BitBtnExcluirShuntClick(); });
}

void PaginaShunts::Mostra()
{
  Grade->Inicia();
  GRAFO *g = Subestacao()->grafo();
  const std::pair<QAction *, const char *> filtros[] = {{ExibirGerador, "GERADOR"},
                                                        {ExibirCarga, "CARGA"},
                                                        {ExibirCapacitor, "CAPACTR"},
                                                        {ExibirReator, "REATOR"},
                                                        {ExibirShuntGenerico, "DISP_SHT"}};
  // The outer index i walks the graph's node list and is not the id shown in column 2. Both loops
  // count from 1 and include the upper bound.
  for (int i = 1; i <= g->maxno(); ++i) {
    NO *no = g->no(i);
    for (int k = 1; k <= no->maxgrnd(); ++k) {
      SHUNT *d = no->grnd(k)->shunt();
      // Connections that are not shunt devices are passed over but still count in k.
      if (!d)
        continue;
      bool oculto = false;
      for (const auto &[filtro, tipo] : filtros)
        if (!filtro->isChecked() && std::strcmp(d->type(), tipo) == 0)
          oculto = true;
      if (oculto)
        continue;
      const int l = Grade->NovaLinha();
      Grade->PoeCelula(l, 0, NomeTipoDispositivo(DoMotor(d->type())));
      Grade->PoeCelula(l, 1, DoMotor(d->name()));
      Grade->PoeCelula(l, 2, QString::number(static_cast<unsigned>(no->id())));
      Grade->PoeCelula(l, 3, QString::number(static_cast<unsigned>(d->cir())));
      Grade->PoeCelula(l, 4, Adicional(d));
      // k starts again at 1 for each point: the third connection of point 12 is stored as 12 in
      // column 2 and 3 here.
      Grade->PoeCelula(l, ColunaPosicao, QString::number(k));
    }
  }
  Grade->Termina();
}

// Finds the point by its id and then the connection by its position. The text of column 2 is thus
// part of the key, and a change to how it is written must keep it readable as a number.
SHUNT *PaginaShunts::Shunt(int linha) const
{
  bool ok1 = false, ok2 = false;
  NO *no = Subestacao()->buscano(Grade->Celula(linha, 2).toInt(&ok1));
  const int k = Grade->Celula(linha, ColunaPosicao).toInt(&ok2);
  // The null test on the point has to stand before maxgrnd() is called on it.
  if (!ok1 || !ok2 || !no || k < 1 || k > no->maxgrnd())
    return nullptr;
  return no->grnd(k)->shunt();
}

SHUNT *PaginaShunts::Selecionado() const
{
  return Grade->Vazia() ? nullptr : Shunt(Grade->Linha());
}

bool PaginaShunts::MostraObjeto(int linha, const void *objeto) const
{
  SHUNT *d = Shunt(linha);
  // Compares DEVICE addresses, so objeto must have been converted to DEVICE * by the caller.
  return d && static_cast<DEVICE *>(d) == objeto;
}

void PaginaShunts::GridShuntDblClick()
{
  SHUNT *d = Selecionado();
  if (!d)
    return;
  TwSHUNT dlg(Painel->Dono(), 0, d);
  dlg.exec();
  // The dialog may have changed the name, point or power, so the rows are built again before the
  // device is looked for.
  Painel->MostraPagina(PgShunts);
  Painel->SelectShunt(d);
}

void PaginaShunts::AdicionarShuntClick(Fabrica cria, const char *nome, int modelo)
{
  SUBEST *s = Subestacao();
  // 0 means that no point of this phase model was found; the command then ends with nothing
  // created.
  const int ponto = PontoDoModelo(s, 1, modelo);
  if (ponto == 0)
    return;
  int c = 1;
  // Circuits are counted per point: with 1 and 2 in use at this one, the new device gets 3.
  while (s->grafo()->buscagrnd(ponto, c))
    ++c;
  SHUNT *d = cria(nome, c, modelo);
  if (EMPRESA *e = s->owner())
    e->adddevice(d);
  s->addshunt(d, ponto);
  // When this returns false, delshunt has already been called on d, which must not be used any
  // more.
  if (ConfirmaDispositivoNovo<TwSHUNT>(Painel, PgShunts, d, [&] { s->delshunt(d); }))
    Painel->SelectShunt(d);
}

void PaginaShunts::BitBtnExcluirShuntClick()
{
  SHUNT *d = Selecionado();
  // The question comes before the check for relays and meters, and each of the three tests can end
  // the command with nothing changed.
  if (!d || MsgConfirmacaoId(1239) != Resposta::Sim || Painel->RecusaExclusao(d))
    return;
  Subestacao()->delshunt(d);
  // No island list may keep the deleted device.
  TwSUBS::MontaTopologia();
  Painel->MostraPagina(PgShunts);
}

void PaginaShunts::pmnuShuntInsertDisj01Click()
{
  SHUNT *d = Selecionado();
  // A breaker or other element already in front of the device needs a yes before another is put
  // in.
  if (!d || (d->logico() && MsgConfirmacaoId(1291) != Resposta::Sim))
    return;
  // Same phase model as the device, and its name after "DJ-": "G1" gives "DJ-G1".
  auto *dj = new DISJNT(("DJ-" + std::string(d->name())).c_str(), 1, 1, d->model3ph());
  d->inserelogico(dj, 0);
  if (EMPRESA *e = Subestacao()->owner())
    e->adddevice(dj);
  AbreDisjuntorInserido(Painel, PgShunts, dj);
}

void PaginaShunts::pmnuShuntPopup()
{
  if (Grade->Vazia())
    return;
  SHUNT *d = Selecionado();
  const bool gerador = d && std::strcmp(d->type(), "GERADOR") == 0;
  // Visibility follows the selected device, while the enabled state follows whether relay creation
  // has been installed.
  pmnuShuntInsertProtecaoGerador->setVisible(gerador);
  pmnuShuntInsertProtecaoGerador->setEnabled(static_cast<bool>(CriaRele));
}

void PaginaShunts::pmnuShuntInsertProtecaoGeradorRLClick(int funcao)
{
  SHUNT *d = Selecionado();
  // Calling an empty std::function throws std::bad_function_call, hence the second test.
  if (!d || !CriaRele)
    return;
  DEVICE *rele = CriaRele(funcao, Subestacao(), d->no(), d);
  // Null means that no relay came out of it, so no page is refilled.
  if (!rele)
    return;
  // The protection page must hold the new relay before SelectProtecao can find its row.
  Painel->MostraPagina(PgProtecao);
  Painel->MostraPagina(PgPontos);
  Painel->SelectProtecao(rele);
}
