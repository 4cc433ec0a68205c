/*
 * Shows the substation's meters and creates, edits and removes them. Each add command picks a
 * default target and builds a meter of the right class, then hands it to Completa with a function
 * that attaches it; Completa runs the steps shared by all kinds, including undoing the addition on
 * Cancel. Rows carry raw meter pointers, so edit and delete go through Medidor, which checks the
 * pointer against the substation's current list before anything dereferences it. Accepted changes
 * clear CasoGravado.
 */
#include "Nucleo/Manutencao/PaginaMedidores.h"

#include "Nucleo/Manutencao/Uampr.h"
#include "Nucleo/Manutencao/Uexport.h"
#include "Nucleo/Manutencao/Uvolt.h"
#include "Nucleo/Plataforma/Caixas.h"
#include "Nucleo/Plataforma/Codificacao.h"
#include "Nucleo/Plataforma/Cria.h"
#include "Nucleo/Plataforma/Dialogo.h"
#include "Nucleo/Plataforma/GradeTexto.h"
#include "Nucleo/Servicos.h"
#include "Nucleo/Uinterf.h"
#include "Nucleo/Usee.h"
#include "see/devcpmd.h"
#include "see/models/grpio.h"
#include "see/nvdevcs.h"
#include "see/nvgrafo.h"
#include "see/nvsee.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>

#include <cstring>

namespace {

// The order is shared with exibir_ and with the filter table in the constructor: index k must mean
// the same type in all three, or a menu item would hide the wrong meters.
const char *const TiposMedidor[] = {"VOLT", "FREQ", "MVA", "MW", "MVAR", "AMPR", "STAT", "EXPORT"};

const QString SemEquipamento = QStringLiteral("Sem Equipamento");

// What the meter's first input reads: a point's number or a device's name; empty for nothing.
QString Leitura(MEDIDOR *m)
{
  // Inputs are numbered from 1, so the count is tested before entradas[1] is read. An input of
  // either kind that points to nothing falls through to the empty result.
  MODEL *md = m->model();
  BLCINP *e = md && md->entradas.n() > 0 ? md->entradas[1] : nullptr;
  if (auto *n = dynamic_cast<INPNO *>(e); n && n->no())
    return QString::number(static_cast<unsigned>(n->no()->id()));
  if (auto *d = dynamic_cast<INPDEVC *>(e); d && d->device())
    return DoMotor(d->device()->name());
  return {};
}

// The dialog of the meter's type: its modal result, 0 when the type has none.
int EditaMedidor(QWidget *dono, int novo, MEDIDOR *m)
{
  const QByteArray tipo = m->type();
  if (tipo == "VOLT" || tipo == "FREQ") {
    TwVOLT dlg(dono, novo, m);
    return dlg.exec();
  }
  if (tipo == "MVA" || tipo == "MW" || tipo == "MVAR" || tipo == "AMPR" || tipo == "STAT") {
    TwAMPR dlg(dono, novo, m);
    return dlg.exec();
  }
  if (tipo == "EXPORT") {
    TwEXPORT dlg(dono, novo, m);
    return dlg.exec();
  }
  return 0;
}

} // namespace

PaginaMedidores::PaginaMedidores(TwSUBS *painel) : PaginaSUBS(painel, PgMedidores)
{
  static const char *const filtros[][2] = {
      {"ExibirVOLT", "Exibir Medidores VOLT"}, {"ExibirFREQ", "Exibir Medidores FREQ"},
      {"ExibirMVA", "Exibir Medidores MVA"},   {"ExibirMW", "Exibir Medidores MW"},
      {"ExibirMVAR", "Exibir Medidores MVAR"}, {"ExibirAMPR", "Exibir Medidores AMPR"},
      {"ExibirSTAT", "Exibir Medidores STAT"}, {"ExibirEXPORT", "Exibir Medidores de Sinal"}};
  for (size_t i = 0; i < exibir_.size(); ++i)
    exibir_[i] = painel->AdicionaFiltro(PgMedidores, filtros[i][0], QString::fromUtf8(filtros[i][1]));
  // Index 6 is STAT in the shared order.
  exibir_[6]->setEnabled(false);
  Quadro.Menu->addSeparator()->setVisible(false);
  painel->AdicionaLocalizar(PgMedidores, "pmnuMedidorSearch")->setVisible(false);

  QMenu *menu = Quadro.MenuAdicionar;
  auto item = [menu](const char *nome, const char *texto) {
    QAction *a = Cria<QAction>(menu, nome, QString::fromUtf8(texto));
    menu->addAction(a);
    return a;
  };
  connect(item("AdicionarVOLT", "Adicionar Med. VOLT"), &QAction::triggered, this, [this] { AdicionarVOLTClick(false); });
  connect(item("AdicionarFREQ", "Adicionar Med. FREQ"), &QAction::triggered, this, [this] { AdicionarVOLTClick(true); });
  for (const char *tipo : {"MVA", "MW", "MVAR", "AMPR"}) {
    const QByteArray nome = QByteArray("Adicionar") + tipo, texto = QByteArray("Adicionar Med. ") + tipo;
    // Capturing the pointer is enough because tipo refers to a string literal; nome and texto are
    // local to this pass of the loop and are used only while the item is being created.
    connect(item(nome.constData(), texto.constData()), &QAction::triggered, this, [this, tipo] { PopupAdicionaMedMVA(tipo); });
  }
  item("AdicionarSTAT", "Adicionar Med. STAT")->setEnabled(false);
  connect(item("AdicionarEXPORT", "Adicionar Med. Sinal"), &QAction::triggered, this, [this] { AdicionarEXPORTClick(); });

  connect(Grade, &QTableWidget::cellDoubleClicked, this, [this] { GridMEDCDblClick(); });
  connect(Quadro.Excluir, &QPushButton::clicked, this, [this] { BitBtnMedidorExcluirClick(); });
}

void PaginaMedidores::Mostra()
{
  Grade->Inicia();
  SUBEST *s = Subestacao();
  for (int i = 1; i <= s->maxmedidor(); ++i) {
    MEDIDOR *m = s->medidor(i);
    const QString tipo = NomeTipoDispositivo(DoMotor(m->type()));
    bool oculto = false;
    // A type that matches no entry leaves oculto false, so meters of unlisted types stay visible
    // whatever the filters say.
    for (size_t k = 0; k < exibir_.size(); ++k)
      if (tipo == TiposMedidor[k])
        oculto = !exibir_[k]->isChecked();
    if (oculto)
      continue;
    const QString leitura = Leitura(m);
    const int l = Grade->NovaLinha();
    Grade->PoeObjeto(l, m);
    Grade->PoeCelula(l, 0, tipo);
    Grade->PoeCelula(l, 1, DoMotor(m->name()));
    Grade->PoeCelula(l, 2, m->amostras.capacidade() > 0 ? QStringLiteral("Sim") : QStringLiteral("Não"));
    Grade->PoeCelula(l, 3, leitura.isEmpty() ? SemEquipamento : leitura);
    // The position in the meter list, not the row number: with meter 1 hidden, the first row holds
    // 2.
    Grade->PoeCelula(l, 4, QString::number(i));
    // GridMEDCDblClick tests this flag rather than the text of column 3, which could also be the
    // name of a device.
    Grade->PoeCelula(l, 5, leitura.isEmpty() ? QStringLiteral("0") : QStringLiteral("1"));
  }
  Grade->Termina();
}

bool PaginaMedidores::MostraObjeto(int linha, const void *objeto) const
{
  return Grade->Objeto(linha) == objeto;
}

// The row's pointer is only compared, not dereferenced, until it is found in the substation's
// list, so a row left over from a removed meter yields null.
MEDIDOR *PaginaMedidores::Medidor(int linha) const
{
  if (Grade->Vazia() || linha < 0)
    return nullptr;
  auto *m = Grade->ObjetoLinha<MEDIDOR>(linha);
  SUBEST *s = Subestacao();
  for (int i = 1; m && i <= s->maxmedidor(); ++i)
    if (s->medidor(i) == m)
      return m;
  return nullptr;
}

void PaginaMedidores::GridMEDCDblClick()
{
  MEDIDOR *m = Medidor(Grade->Linha());
  // A meter that reads nothing isn't opened for editing.
  if (!m || Grade->Celula(Grade->Linha(), 5) == "0")
    return;
  if (EditaMedidor(Painel->Dono(), 0, m) == Resultado::Ok)
    CasoGravado = false;
  Painel->MostraPagina(PgMedidores);
  Painel->SelectMedidor(m);
}

// The order matters: the meter is registered with the owner, if there is one, and attached by
// liga, and the topology is rebuilt, all before the dialog opens, so the dialog works on a
// connected meter. Cancel takes the meter out and rebuilds again, after which the pointer must not
// be used. The ponto flag also refreshes the points page, for meters attached to a point.
void PaginaMedidores::Completa(MEDIDOR *medidor, const std::function<void(SUBEST *)> &liga, bool ponto)
{
  SUBEST *s = Subestacao();
  medidor->setcls(0.01);
  medidor->setregistro(1);
  if (EMPRESA *e = s->owner())
    e->adddevice(medidor);
  liga(s);
  TwSUBS::MontaTopologia();
  if (EditaMedidor(Painel->Dono(), 1, medidor) == Resultado::Cancela) {
    s->delmedidor(medidor);
    TwSUBS::MontaTopologia();
    return;
  }
  CasoGravado = false;
  Painel->MostraPagina(PgMedidores);
  if (ponto)
    Painel->MostraPagina(PgPontos);
  Painel->SelectMedidor(medidor);
}

void PaginaMedidores::AdicionarVOLTClick(bool frequencia)
{
  GRAFO *g = Subestacao()->grafo();
  // The default target is point 1, so a missing or empty graph ends the command before a meter is
  // created.
  if (!g || g->maxno() == 0) {
    MsgErroId(1617);
    return;
  }
  const int no = g->no(1)->id();
  MEDIDOR *m = frequencia ? static_cast<MEDIDOR *>(new FREQ("Novo Medidor FREQ", 'B'))
                          : new VOLT("Novo Medidor VOLT", 1, 0);
  // The captures are copies, and Completa calls the function before it returns.
  Completa(m, [m, no](SUBEST *s) { s->addmedidorno(m, no); }, true);
}

void PaginaMedidores::PopupAdicionaMedMVA(const char *tipo)
{
  SUBEST *s = Subestacao();
  DEVICE *alvo = nullptr;
  int term = 0;
  // The first suitable device in list order wins: with a TRANSF second and a CARGA third, the
  // transformer is taken. Transformers pass terminal 1; the other targets, lines included, keep
  // terminal 0.
  for (int i = 1; !alvo && i <= s->maxdevice(); ++i) {
    DEVICE *d = s->device(i);
    const QByteArray t = d->type();
    if (t == "GERADOR" || t == "CARGA" || t == "REATOR" || t == "CAPACTR")
      alvo = d;
    else if (t == "TRANSF" || t == "OLTC")
      alvo = d, term = 1;
  }
  if (!alvo) {
    // Lines are considered only when no device in the substation's own list qualifies.
    const std::vector<LT *> linhas = LinhasDoDispositivo(s);
    if (!linhas.empty())
      alvo = linhas.front();
  }
  if (!alvo) {
    MsgErroId(1444);
    return;
  }
  const QByteArray t = tipo;
  const std::string nome = "Novo Medidor " + t.toStdString();
  // AMPR is the fallback for any text other than the first three, so a further type added to the
  // menu needs its own case here.
  MEDIDOR *m = t == "MVA"    ? static_cast<MEDIDOR *>(new MVA(nome.c_str()))
               : t == "MW"   ? static_cast<MEDIDOR *>(new MW(nome.c_str()))
               : t == "MVAR" ? static_cast<MEDIDOR *>(new MVAR(nome.c_str()))
                             : new AMPR(nome.c_str(), 1, 0);
  Completa(m, [m, alvo, term](SUBEST *s) { s->addmedidordevice(m, alvo, term); }, false);
}

void PaginaMedidores::AdicionarEXPORTClick()
{
  SUBEST *s = Subestacao();
  DEVICE *candidato = nullptr;
  QString sinal;
  // Stops at the first signal found, which leaves candidato on the device that supplied it. If the
  // loop runs out, candidato is the last device tried and sinal is still empty.
  for (int i = 1; sinal.isEmpty() && i <= s->maxdevice(); ++i) {
    DEVICE *d = s->device(i);
    if (std::strcmp(d->group(), "SHUNT") != 0 && std::strcmp(d->group(), "SERIE") != 0)
      continue;
    candidato = d;
    ModeloDeSinais m(d);
    sinal = PrimeiroSinal(m.modelo, true);
  }
  // Relays are tried only when no shunt or series device offered a signal; a relay then replaces
  // the earlier candidate.
  for (int i = 1; sinal.isEmpty() && i <= s->maxrele(); ++i) {
    candidato = s->rele(i);
    sinal = PrimeiroSinal(s->rele(i)->model(), false);
  }
  // Two different failures: no candidate at all gives message 1446, candidates without a usable
  // signal give 1447.
  if (!candidato) {
    MsgErroId(1446);
    return;
  }
  if (sinal.isEmpty()) {
    MsgErroId(1447);
    return;
  }
  auto *m = new EXPORT("Novo Medidor de Sinal", ParaMotor(sinal).c_str());
  Completa(m, [m, candidato](SUBEST *s) { s->addmedidordevice(m, candidato, 1); }, false);
}

void PaginaMedidores::BitBtnMedidorExcluirClick()
{
  MEDIDOR *m = Medidor(Grade->Linha());
  if (!m || MsgConfirmacaoId(1449) != Resposta::Sim)
    return;
  Subestacao()->delmedidor(m);
  TwSUBS::MontaTopologia();
  CasoGravado = false;
  // The refill drops the row that still carries the removed meter's pointer.
  Painel->MostraPagina(PgMedidores);
}
