/*
 * Lists the substation's relays by type filter and creates, edits and deletes them. As a row
 * stores only its relay's position in the substation's list, Rele must resolve it against the
 * current list, and the grid is refilled after each change that could shift positions. The
 * constructor also gives the shunt page its relay-creating function, so this page has to be built
 * before that function is used.
 */
#include "Nucleo/Manutencao/PaginaProtecao.h"

#include "Nucleo/Manutencao/PaginaShunts.h"
#include "Nucleo/Manutencao/Urele.h"
#include "Nucleo/Plataforma/Caixas.h"
#include "Nucleo/Plataforma/Codificacao.h"
#include "Nucleo/Plataforma/Cria.h"
#include "Nucleo/Plataforma/GradeTexto.h"
#include "Nucleo/Servicos.h"
#include "see/devcpmd.h"
#include "see/models/grpio.h"
#include "see/nvsee.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>

namespace {

// Mostra writes the list position here and Rele reads it back, so both must use the same column.
constexpr int ColunaPosicao = 5;

// The filter items, in menu order: object name suffix and caption suffix.
const char *const Filtros[][2] = {
    {"RL21", "21"}, {"RL24", "24"}, {"RL25", "25"}, {"RL27", "27"},   {"RL32", "32"},   {"RL40", "40"},
    {"RL46", "46"}, {"RL47", "47"}, {"RL49", "49"}, {"RL50", "50"},   {"RL51", "51"},   {"RL51G", "51G"},
    {"RL51V", "51V"}, {"RL59", "59"}, {"RL59G", "59G"}, {"RL81u", "81u"}, {"RL81o", "81o"}, {"RL99", "99"}};

// The add items: object name suffix, caption suffix and function index.
struct Adicao
{
  const char *tipo, *texto;
  int funcao;
};
const Adicao Adicoes[] = {{"RL21", "21", 2},   {"RL24", "24", 3},   {"RL25", "25", 4},    {"RL27", "27", 5},
                          {"RL32", "32", 6},   {"RL40", "40", 7},   {"RL46", "46", 8},    {"RL47", "47", 9},
                          {"RL49", "49", 10},  {"RL50", "50", 11},  {"RL51", "51", 12},   {"RL51G", "51G", 13},
                          {"RL51V", "51V", 14}, {"RL59", "59", 15}, {"RL59G", "59G", 16}, {"RL81u", "81U", 18},
                          {"RL81o", "81O", 19}, {"RL87", "87", 20}, {"RL99", "99", 21}};

// Types the editor opens.
bool Editavel(const QByteArray &tipo)
{
  static const char *const tipos[] = {"RL21", "RL24", "RL25",  "RL27", "RL32", "RL40",  "RL46",
                                      "RL47", "RL49", "RL50",  "RL51", "RL51G", "RL51V", "RL59",
                                      "RL59G", "RL78", "RL81u", "RL81o", "RL87", "RL99"};
  for (const char *t : tipos)
    if (tipo == t)
      return true;
  return false;
}

QString Acao(int modo)
{
  // Any mode other than 1 or 2 reads as Monitoração.
  return modo == 1 ? QStringLiteral("Operação") : modo == 2 ? QStringLiteral("Alarme") : QStringLiteral("Monitoração");
}

} // namespace

PaginaProtecao::PaginaProtecao(TwSUBS *painel) : PaginaSUBS(painel, PgProtecao)
{
  for (const auto &f : Filtros)
    filtros_[f[0]] = painel->AdicionaFiltro(PgProtecao, (QByteArray("ExibirProtecao") + f[0]).constData(),
                                             QStringLiteral("Exibir Relés RL ") + f[1]);
  for (const Adicao &a : Adicoes) {
    QAction *item = Cria<QAction>(Quadro.MenuAdicionar, (QByteArray("Adicionar") + a.tipo).constData(),
                                  QStringLiteral("Adicionar RL ") + a.texto);
    Quadro.MenuAdicionar->addAction(item);
    // The item for function 21 is created and connected but kept out of sight.
    item->setVisible(a.funcao != 21);
    // Only the function index is copied into the handler, so it doesn't depend on the loop
    // variable.
    connect(item, &QAction::triggered, this, [this, f = a.funcao] { PopupMenuAdicionaProtecaoRL(f); });
  }
  connect(Grade, &QTableWidget::cellDoubleClicked, this, [this] { GridProtecaoDblClick(); });
  connect(Quadro.Excluir, &QPushButton::clicked, this, [this] { BitBtnProtecaoExcluirClick(); });

  // The shunt page's generator-protection items create their relays here.
  PaginaShunts::CriaRele = [](int funcao, SUBEST *s, NO *ponto, DEVICE *gerador) -> DEVICE * {
    return ::CriaRele(funcao, s, ponto, gerador);
  };
}

// An RL51G relay shows only when both its own item and that of RL51 are checked. A type without an
// item, such as RL87, always shows. The "RL51" entry must stay in Filtros, because at() throws on
// a missing key.
bool PaginaProtecao::Exibe(const QByteArray &tipo) const
{
  // The neutral and voltage-restrained overcurrent relays also follow the item of RL51.
  if ((tipo == "RL51G" || tipo == "RL51V") && !filtros_.at("RL51")->isChecked())
    return false;
  const auto it = filtros_.find(tipo);
  return it == filtros_.end() || it->second->isChecked();
}

void PaginaProtecao::Mostra()
{
  Grade->Inicia();
  SUBEST *s = Subestacao();
  for (int i = 1; i <= s->maxrele(); ++i) {
    RELE *r = s->rele(i);
    const QByteArray tipo = r->type();
    if (!Exibe(tipo))
      continue;
    MODEL *m = r->model();
    // A relay may have no model, or an output of another class; either way the breaker column
    // reads "Sem Equipamento".
    auto *o = m ? dynamic_cast<oRELE *>(m->saida) : nullptr;
    DEVICE *dj = o ? o->disjnt() : nullptr;
    const int l = Grade->NovaLinha();
    Grade->PoeCelula(l, 0, NomeTipoDispositivo(QString::fromLatin1(tipo)));
    Grade->PoeCelula(l, 1, DoMotor(r->name()));
    Grade->PoeCelula(l, 2, dj ? DoMotor(dj->name()) : QStringLiteral("Sem Equipamento"));
    Grade->PoeCelula(l, 3, DescricaoConexaoRele(r));
    Grade->PoeCelula(l, 4, Acao(r->modo(-1)));
    // The position counts hidden relays too: if relay 1 is filtered out, the first row stores 2.
    Grade->PoeCelula(l, ColunaPosicao, QString::asprintf("%i", i));
  }
  Grade->Termina();
}

// Returns null for text that isn't a number or for a position outside 1 to maxrele, as after the
// list has shrunk.
RELE *PaginaProtecao::Rele(int linha) const
{
  bool ok = false;
  const int i = Grade->Celula(linha, ColunaPosicao).toInt(&ok);
  SUBEST *s = Subestacao();
  return ok && i >= 1 && i <= s->maxrele() ? s->rele(i) : nullptr;
}

RELE *PaginaProtecao::Selecionado() const
{
  return Grade->Vazia() || Grade->Linha() < 0 ? nullptr : Rele(Grade->Linha());
}

bool PaginaProtecao::MostraObjeto(int linha, const void *objeto) const
{
  return Rele(linha) == objeto;
}

void PaginaProtecao::GridProtecaoDblClick()
{
  RELE *r = Selecionado();
  // Checked before the dialog is built, so an unlisted type leaves the grid and the selection
  // untouched.
  if (!r || !Editavel(r->type()))
    return;
  {
    TwRELE dlg(Painel->Dono(), r, 0);
    dlg.exec();
  }
  Mostra();
  Painel->SelectProtecao(r);
}

void PaginaProtecao::PopupMenuAdicionaProtecaoRL(int funcao)
{
  RELE *r = ::CriaRele(funcao, Subestacao());
  // CriaRele can return null, in which case no page is refreshed.
  if (!r)
    return;
  // The new relay needs a row before SelectProtecao can find it; the points page is refreshed in
  // between.
  Mostra();
  Painel->MostraPagina(PgPontos);
  Painel->SelectProtecao(r);
}

void PaginaProtecao::BitBtnProtecaoExcluirClick()
{
  if (Grade->Vazia() || MsgConfirmacaoId(1499) != Resposta::Sim)
    return;
  RELE *r = Selecionado();
  if (!r)
    return;
  // A relay that a meter reads is kept, and message 1448 is shown instead.
  if (Painel->ExisteMedidorCnc(r)) {
    MsgErroId(1448);
    return;
  }
  // The row is noted before the deletion because the refill rebuilds the grid.
  const int linha = Grade->Linha();
  Subestacao()->delrele(r);
  TwSUBS::MontaTopologia();
  Mostra();
  // Deleting the last row leaves the old index past the end: of rows 0 to 3, removing 3 leaves
  // three rows, and 3 >= 3 moves the selection to row 0.
  if (linha >= Grade->rowCount())
    Grade->SelecionaLinha(0);
}
