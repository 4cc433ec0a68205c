/*
 * Reads a VORN file into the shared BufferVorn, lists its stations with their point counts, draws
 * the network fed by the selected station and converts a chosen feeder into a device. Carrega
 * fills the buffer, PreencheAlimentadores makes one row per station, selecting a row runs
 * PreencheRedeVorn, and Converte takes the record behind a tree item. Rows and tree items hold
 * plain pointers to the buffer's records, so they must not be used once the buffer is emptied.
 * Messages from the buffer reach the log through wVORN, which Desliga disconnects.
 */
#include "Nucleo/Import/Vorn/Uvorn.h"

#include "Nucleo/Globais.h"
#include "Nucleo/Import/LogImportacao.h"
#include "Nucleo/Import/Vorn/iovorn.h"
#include "Nucleo/Plataforma/Caixas.h"
#include "Nucleo/Plataforma/Codificacao.h"
#include "Nucleo/Plataforma/Cria.h"
#include "Nucleo/Servicos.h"
#include "Nucleo/Umsg.h"
#include "see/nvdevc.h"
#include "see/nvsee.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QItemSelectionModel>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <unordered_set>

TwVORN *wVORN = nullptr;

namespace {

void NotificaVorn(int contagem, const std::string &texto, const std::string &status)
{
  // A plain function serves as the callback, so it finds the window through the global; with no
  // window the message is dropped.
  if (wVORN)
    wVORN->RegistraLog(contagem, DoMotor(texto), DoMotor(status));
}

const TwALIMENTADORES::Descricao DESCRICAO{"wVORN", "Importar Arquivo VORN (Kavel)", "VORN", "asc", 60,
                                           223, 220, 160, 137, 332, 320};

// The count columns share what the list's described width leaves after the others.
constexpr int LarguraContagem = 22;

// A point's kind, its station's name and how the tree shows it.
const std::string &TipoPonto(const PNO *p)
{
  // Static because the function returns a reference. Any tipo other than 1 counts as a
  // transformer.
  static const std::string trafo = "TRANSF";
  return p->tipo == 1 ? static_cast<const NODE *>(p)->tip : trafo;
}

const std::string &Estacao(const PNO *p)
{
  // The casts rest on tipo alone: 1 must be a NODE and anything else a TRAF.
  return p->tipo == 1 ? static_cast<const NODE *>(p)->pos : static_cast<const TRAF *>(p)->pos;
}

int ImagemPonto(const PNO *p)
{
  const std::string &t = TipoPonto(p);
  if (t == "FONTE")
    return TwALIMENTADORES::ImgBarra;
  if (t == "ALIMENT")
    return TwALIMENTADORES::ImgAlimentador;
  if (t == "TRANSF")
    return TwALIMENTADORES::ImgTrafo;
  // A node without its role in the file keeps the reader's default, "SIMPLE".
  if (t == "SIMPLES" || t == "SIMPLE")
    return TwALIMENTADORES::ImgNo;
  return -1;
}

} // namespace

TwVORN::TwVORN(QWidget *pai)
    : TwALIMENTADORES(pai, DESCRICAO,
                      Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint)
{
  // The buffer is global and outlives the window, so the callback registered here has to be
  // withdrawn by Desliga.
  wVORN = this;
  BufferVorn.notifica = NotificaVorn;
  BufferVorn.setaplicativoestatico(GrupoEstatico);
  BufferVorn.setaplicativodinamico(GrupoDinamico);

  chkAL->setEnabled(false);
  // Seven columns, in the order in which PreencheAlimentadores fills textos.
  CriaModelo({{"", -1, 1},
              {"Nome de ID.", -1, 130},
              {"Tipo", -1, 75},
              {"", ImgBarra, LarguraContagem},
              {"", ImgTrafo, LarguraContagem},
              {"", ImgAlimentador, LarguraContagem},
              {"", ImgNo, 58}});
  connect(ListView->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          &TwVORN::ListViewVORNSelectItem);

  QFont fonte = Log->font();
  fonte.setPointSize(9);
  Log->setFont(fonte);
  mnuExp = Cria<QAction>(Log, "mnuExp", "Exportar arquivo");
  Log->addAction(mnuExp);
  Log->setContextMenuPolicy(Qt::ActionsContextMenu);
  connect(mnuExp, &QAction::triggered, this, &TwVORN::mnuExpClick);

  chkCalculo = Cria<QCheckBox>(PanelBUTTONS, "chkCalculo",
                               QString::fromUtf8("Ativar cálculo de parâmetros para troncos desconhecidos"));
  auto *controles = new QVBoxLayout;
  controles->addWidget(chkCalculo);
  MontaPainelInferior(controles);
  resize(665, 529);
}

TwVORN::~TwVORN()
{
  Desliga();
}

void TwVORN::Desliga()
{
  // Called on closing and again by the destructor. The test makes the second call do nothing and
  // leaves the registration of another window alone.
  if (wVORN != this)
    return;
  wVORN = nullptr;
  BufferVorn.notifica = nullptr;
}

void TwVORN::FormClose(int)
{
  Desliga();
}

QString TwVORN::Carrega(const std::string &arquivo)
{
  BufferVorn.limpa();
  // An empty text means the file was read.
  return loadvorn(arquivo.c_str()) ? QString() : DoMotor(errovorn(2));
}

void TwVORN::PreencheAlimentadores()
{
  std::vector<ModeloAlimentadores::Linha> linhas;
  for (SUBS *s : BufferVorn.subs) {
    int fontes = 0, trafos = 0, cabecas = 0, proprios = 0, soltos = 0;
    for (PNO *p : s->pontos) {
      const std::string &tipo = TipoPonto(p);
      // Each comparison adds 0 or 1. proprios counts the points that name this station as theirs,
      // since the list may also hold points of others.
      fontes += tipo == "FONTE";
      cabecas += tipo == "ALIMENT";
      trafos += p->tipo == 2;
      proprios += Estacao(p) == s->nome;
      soltos += p->nivel == 0;
    }
    // 12 own points out of 15, with 2 not reached, show as "12/15(2)".
    QString pontos = QStringLiteral("%1/%2").arg(proprios).arg(s->pontos.n);
    // Points the walk from the source did not reach.
    if (s->fonte && soltos > 0)
      pontos += QStringLiteral("(%1)").arg(soltos);
    ModeloAlimentadores::Linha l;
    l.registro = s;
    l.textos = {QString(), DoMotor(s->nome), DoMotor(s->tip), QString::number(fontes), QString::number(trafos),
                QString::number(cabecas), pontos};
    // A station without a source is struck out; one with a source is red unless exactly one of its
    // points is of kind "FONTE".
    l.riscada = !s->fonte;
    if (s->fonte && fontes != 1)
      l.cor = Qt::red;
    linhas.push_back(std::move(l));
  }
  Modelo()->Preenche(std::move(linhas));
  SelecionaPrimeira();
}

void TwVORN::ListViewVORNSelectItem(const QModelIndex &atual)
{
  // Cleared first, so a station without a source, or no selection, leaves an empty tree.
  TreeViewIO->clear();
  const auto *s = atual.isValid() ? static_cast<const SUBS *>(Modelo()->linha(atual.row()).registro) : nullptr;
  if (s && s->fonte)
    PreencheRedeVorn(s->fonte);
}

// From the source, depth first in each point's segment order, through segments whose switches
// are not open, never back to the point it came from: a point of another station shows the
// network mark and ends that way, a point already shown the loop mark. An explicit stack keeps
// long feeders off the call stack.
void TwVORN::PreencheRedeVorn(PNO *fonte)
{
  TreeViewIO->setUpdatesEnabled(false);
  // Built apart and added whole: the view then takes the items in one go.
  QTreeWidgetItem *raiz = NovoItem(nullptr, nullptr, DoMotor(fonte->nome), ImagemPonto(fonte), Registro, fonte);
  // The source counts as shown from the start, so a path leading back to it gets the loop mark.
  std::unordered_set<const PNO *> mostrados{fonte};
  struct Quadro
  {
    PNO *p;
    QTreeWidgetItem *item;
    int segmento; // next, 1-based
  };
  std::vector<Quadro> pilha{{fonte, raiz, 1}};
  while (!pilha.empty()) {
    // This reference into the vector dies when push_back reallocates, so the push has to remain
    // the last step of the pass.
    Quadro &q = pilha.back();
    if (q.segmento > q.p->segmentos.n) {
      pilha.pop_back();
      continue;
    }
    SEGM *e = q.p->segmentos[q.segmento++];
    if (VORN::estadochave(e, 1) == 0 || VORN::estadochave(e, 2) == 0)
      continue;
    // The far end is the one whose name is not this point's; a segment naming it at neither end is
    // skipped.
    PNO *f = e->nome1 == q.p->nome ? e->ponto2 : e->nome2 == q.p->nome ? e->ponto1 : nullptr;
    if (!f || f == q.p->pai)
      continue;
    // Tested before the loop check and not recorded in mostrados, so a foreign point can get the
    // mark once for each segment that reaches it.
    if (Estacao(f) != Estacao(q.p)) {
      NovoItem(nullptr, q.item, QString::fromUtf8("<<< REDE DE DISTRIBUIÇÃO >>>"), ImgRede, Registro, f);
      continue;
    }
    // insert tests and records in one step: false means the point was already shown.
    if (!mostrados.insert(f).second) {
      NovoItem(nullptr, q.item, "<<< LOOP >>>", -1, SemObjeto, nullptr);
      continue;
    }
    // Feeder heads are labelled with eti, all other points with their name.
    const QString texto = DoMotor(TipoPonto(f) == "ALIMENT" ? static_cast<const NODE *>(f)->eti : f->nome);
    QTreeWidgetItem *filho = NovoItem(nullptr, q.item, texto, ImagemPonto(f), Registro, f);
    pilha.push_back({f, filho, 1});
  }
  TreeViewIO->addTopLevelItem(raiz);
  TreeViewIO->expandAll();
  TreeViewIO->setCurrentItem(raiz);
  TreeViewIO->setUpdatesEnabled(true);
}

bool TwVORN::Converte(DEVICE *alvo, QTreeWidgetItem *alimentador)
{
  // Loop marks carry no record and are turned down here; network marks do carry one, the foreign
  // point.
  auto *cabeca = TipoItem(alimentador) == Registro ? ObjetoItem<PNO>(alimentador) : nullptr;
  if (!cabeca || !alvo)
    return false;
  std::string motivo;
  {
    Espera espera("Importando dados do VORN ...");
    motivo = convert(BufferVorn, alvo, cabeca, chkCalculo->isChecked(), "NORMAL");
  }
  // The conversion logs every refusal but this one.
  if (!motivo.empty() && !dynamic_cast<SUBEST *>(alvo->container()))
    RegistraLog(0, " . " + DoMotor(motivo), "IGNORADO");
  // True even when the conversion was refused: false only says that there was no usable feeder or
  // target, and the refusal itself is in the log.
  return true;
}

void TwVORN::mnuExpClick()
{
  PedidoArquivo pedido;
  pedido.salvar = true;
  pedido.confirmaSobrescrita = true;
  if (DialogoArquivo(pedido))
    ExportaLog(pedido.nome);
}

bool TwVORN::ExportaLog(const QString &arquivo)
{
  QString texto = "-------------------------------------------------\n"
                  "-          Log de Importação do VORN            -\n"
                  "-------------------------------------------------\n\n";
  for (const QString &linha : Log->Linhas())
    texto += linha + '\n';
  const QByteArray bytes = ParaArquivo8Bits(texto);
  QFile f(arquivo);
  // QFile buffers its writes, so a full disk may show only at flush; hence all three tests before
  // reporting success.
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size() || !f.flush()) {
    MsgErro(QString::fromUtf8("Não foi possível gravar o arquivo ") + arquivo + "\n" + f.errorString());
    return false;
  }
  return true;
}
