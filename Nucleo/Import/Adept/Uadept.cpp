/*
 * Lists the sources read from an ADEPT file and converts the chosen one onto a device of the case.
 * Carrega reads the file into the shared DadosAdept, and PreencheAlimentadores turns its sources
 * into table rows that each carry their SOURCE. Selecting a row rebuilds the tree around that
 * source's node, and Converte gets from the tree item back to the node and its source. While the
 * window is open, wADEPT and DadosAdept.notifica route the reader's log messages to it; Desliga
 * undoes both.
 */
#include "Nucleo/Import/Adept/Uadept.h"

#include "Nucleo/Import/Adept/ioadept.h"
#include "Nucleo/Import/Adept/ioadeptconv.h"
#include "Nucleo/Plataforma/Caixas.h"
#include "Nucleo/Plataforma/Codificacao.h"
#include "Nucleo/Plataforma/Cria.h"
#include "Nucleo/Plataforma/Numeros.h"
#include "Nucleo/Servicos.h"
#include "Nucleo/Umsg.h"
#include "see/nvdevc.h"
#include "utils/numeric/excecao.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTreeWidget>

#include <unordered_map>

TwADEPT *wADEPT = nullptr;

namespace {

// Plain function, since notifica carries no window with it; the window is found through wADEPT.
// Null texts are logged as empty ones.
void NotificaAdept(int contagem, const char *texto, const char *status)
{
  if (wADEPT)
    wADEPT->RegistraLog(contagem, DoMotor(texto ? texto : ""), DoMotor(status ? status : ""));
}

const TwALIMENTADORES::Descricao DESCRICAO{"wADEPT", "Importar Arquivo ADEPT", "ADEPT", "dat", 61,
                                           200, 200, 130, 284, 332, 0};

constexpr int LarguraContagem = 35;

} // namespace

TwADEPT::TwADEPT(QWidget *pai)
    : TwALIMENTADORES(pai, DESCRICAO,
                      Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint)
{
  wADEPT = this;
  DadosAdept.notifica = NotificaAdept;

  TreeViewSUBS->setIndentation(26);
  // The column order must match the eight texts PreencheAlimentadores builds for each row: blank,
  // name, status, then nodes, switches, transformers, loads and capacitors.
  CriaModelo({{"", -1, 1},
              {"Nome de ID.", -1, 100},
              {"Status"},
              {"", ImgNo, LarguraContagem},
              {"", 22, LarguraContagem},
              {"", ImgTrafo, LarguraContagem},
              {"", ImgCarga, LarguraContagem},
              {"", 13, LarguraContagem}});
  // Has to follow CriaModelo: a Qt view has no selection model until it is given a model, and
  // setting another model later would replace it and lose this connection.
  connect(ListView->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          &TwADEPT::ListViewADEPTSelectItem);

  EdtPerdasMW = Cria<QLineEdit>(PanelBUTTONS, "EdtPerdasMW", "3.0");
  EdtPerdasMvar = Cria<QLineEdit>(PanelBUTTONS, "EdtPerdasMvar", "10.0");
  auto *perdas = new QGridLayout;
  perdas->addWidget(Cria<QLabel>(PanelBUTTONS, "lblPerdasMW", "Perdas  Ativas..........:"), 0, 0);
  perdas->addWidget(EdtPerdasMW, 0, 1);
  perdas->addWidget(Cria<QLabel>(PanelBUTTONS, "lblPorcentoMW", "%"), 0, 2);
  perdas->addWidget(Cria<QLabel>(PanelBUTTONS, "lblPerdasMvar", "Perdas Retivas.........:"), 1, 0);
  perdas->addWidget(EdtPerdasMvar, 1, 1);
  perdas->addWidget(Cria<QLabel>(PanelBUTTONS, "lblPorcentoMvar", "%"), 1, 2);
  MontaPainelInferior(perdas);
  resize(671, 622);
}

TwADEPT::~TwADEPT()
{
  Desliga();
}

// Runs from both FormClose and the destructor; the second call finds wADEPT no longer equal to
// this and returns. The same test keeps an older window from cutting off the log of a newer one
// that has taken over wADEPT.
void TwADEPT::Desliga()
{
  if (wADEPT != this)
    return;
  wADEPT = nullptr;
  DadosAdept.notifica = nullptr;
}

void TwADEPT::FormClose(int)
{
  Desliga();
}

QString TwADEPT::Carrega(const std::string &arquivo)
{
  // Empties the shared data first, so the records of a file loaded earlier do not mix with the new
  // ones. A null string reports success, and other results become the reader's error text.
  DadosAdept.limpa();
  const int r = LerArquivoAdept(arquivo);
  return r == ADEPT_OK ? QString() : DoMotor(textoerroadept(r));
}

// Counts at each source's node: the node and one more per branch leaving it, then the switches
// and transformers among those branches, the loads and capacitors at the node. A tie switch
// ("TS") counts as a switch only.
void TwADEPT::PreencheAlimentadores()
{
  // nos starts at 1 for the source's own node. For example, three branches of types "S", "T" and
  // "TS" leaving it give 4 nodes, 2 switches and 1 transformer.
  struct Contagem
  {
    int nos = 1, chaves = 0, trafos = 0, cargas = 0, capacitores = 0;
  };
  std::unordered_map<const SOURCE *, Contagem> contagens;
  // Creates an entry for every source up front, so one without branches, loads or capacitors still
  // gets its row, and the lookup below can tell listed sources from others.
  for (SOURCE *f : DadosAdept.fontes)
    contagens[f];
  // Gives the counts of the source sitting at a node, or null when the node is null, has no
  // source, or has one that is not in the list. Elements elsewhere in the network are therefore
  // left out.
  auto de = [&](const NODES *no) -> Contagem * {
    auto c = no && no->fonte ? contagens.find(no->fonte) : contagens.end();
    return c == contagens.end() ? nullptr : &c->second;
  };
  for (BRANCH *b : DadosAdept.ramos)
    if (Contagem *c = de(b->pno1)) {
      ++c->nos;
      if (b->tipo.find('S') != std::string::npos)
        ++c->chaves;
      if (b->tipo.find('T') != std::string::npos && b->tipo != "TS")
        ++c->trafos;
    }
  for (CAPCS *cp : DadosAdept.capacitores)
    if (Contagem *c = de(cp->no))
      ++c->capacitores;
  for (LOADS *cg : DadosAdept.cargas)
    if (Contagem *c = de(cg->no))
      ++c->cargas;

  std::vector<ModeloAlimentadores::Linha> linhas;
  for (SOURCE *f : DadosAdept.fontes) {
    const Contagem &c = contagens[f];
    ModeloAlimentadores::Linha l;
    l.registro = f;
    l.textos = {QString(), DoMotor(f->nome), f->estado != 0 ? "ON" : "OFF", QString::number(c.nos),
                QString::number(c.chaves), QString::number(c.trafos), QString::number(c.cargas),
                QString::number(c.capacitores)};
    // No branch leaves the source's node.
    if (c.nos == 1)
      l.cor = Qt::red;
    linhas.push_back(std::move(l));
  }
  Modelo()->Preenche(std::move(linhas));
  SelecionaPrimeira();
}

// Clears the tree before anything else, so it stays empty when no row is current or when no node
// bears the source's name.
void TwADEPT::ListViewADEPTSelectItem(const QModelIndex &atual)
{
  TreeViewIO->clear();
  const auto *fonte = atual.isValid() ? static_cast<const SOURCE *>(Modelo()->linha(atual.row()).registro) : nullptr;
  if (!fonte)
    return;
  std::string nome = fonte->nome;
  if (NODES *no = DadosAdept.buscano(nome))
    PreencheRedeAdept(no);
}

void TwADEPT::PreencheRedeAdept(NODES *no)
{
  TreeViewIO->setUpdatesEnabled(false);
  QTreeWidgetItem *raiz = NovoItem(TreeViewIO, nullptr, DoMotor(no->nome), no->fonte ? ImgBarra : ImgNo, Registro, no);
  // These entries carry the same node as the root, so Converte reaches the same source whichever
  // of them is dropped.
  for (int i = 0; i < no->ramosno.n; ++i)
    NovoItem(TreeViewIO, raiz, QString::fromUtf8("<<< REDE DE DISTRIBUIÇÃO >>>"), ImgRede, Registro, no);
  TreeViewIO->expandAll();
  TreeViewIO->setCurrentItem(raiz);
  TreeViewIO->setUpdatesEnabled(true);
}

// Accepts only an item whose node has a source; otherwise, or without a target, it returns false
// before changing anything.
bool TwADEPT::Converte(DEVICE *alvo, QTreeWidgetItem *alimentador)
{
  const auto *no = TipoItem(alimentador) == Registro ? ObjetoItem<NODES>(alimentador) : nullptr;
  SOURCE *fonte = no ? no->fonte : nullptr;
  if (!fonte || !alvo)
    return false;
  const char *modo = chkAL->isChecked() ? "NORMAL" : "COMPACT";

  if (auto *barra = dynamic_cast<BARMTO *>(alvo)) {
    // Set to 1 when the bar has a picture, else 0. The loss fields are not read for a bar, so bad
    // text in them does not stop this conversion.
    DadosAdept.ajustadesenho = barra->pict() ? 1 : 0;
  } else {
    // Both fields are parsed before either is stored, so bad text in the second leaves the
    // source's percentages as they were.
    double ativas, reativas;
    try {
      ativas = TextoParaReal(EdtPerdasMW->text().trimmed());
      reativas = TextoParaReal(EdtPerdasMvar->text().trimmed());
    } catch (const ErroConversao &e) {
      MsgErro(QString::fromStdString(e.what()));
      return false;
    }
    fonte->perdasativas = ativas;
    fonte->perdasreativas = reativas;
    auto *carga = dynamic_cast<SHUNT *>(alvo);
    // A load takes the drawing setting from the first section of its bar; a target that is not a
    // SHUNT, or has no bar, gives 0.
    BARMTO *primeira = carga && carga->barra() ? carga->barra()->barmto(1) : nullptr;
    DadosAdept.ajustadesenho = primeira && primeira->pict() ? 1 : 0;
  }

  // Declared outside the block so that the error box opens only after espera has been destroyed
  // and the waiting state is over.
  QString erro;
  {
    Espera espera("Importando dados do ADEPT ...");
    try {
      ConverterAlimentadorAdeptEquipamento(DadosAdept, alvo, fonte, modo);
    } catch (const EXCEPTION &e) {
      erro = DoMotor(e.msg());
    }
  }
  if (!erro.isEmpty())
    MsgErro(erro);
  return true;
}
