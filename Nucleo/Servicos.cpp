/*
 * Gives the windows their common services: switching the engine's data to an application,
 * describing network objects, storing window placement, handling folders, and filling and sorting
 * trees, combo boxes and lists. The network comes from SistemaAtual or from the object passed in
 * and is walked with indexes that start at 1. Tree nodes and combo items carry a pointer to their
 * network object under Qt::UserRole, by which SelecionaNoArvore, NoArvore and SelecionaObjetoCombo
 * find them again. These pointers do not keep the objects alive, so a tree or combo must be
 * refilled once its objects are gone.
 */
#include "Nucleo/Servicos.h"

#include "Nucleo/Globais.h"
#include "Nucleo/Plataforma/Codificacao.h"
#include "Nucleo/Plataforma/Configuracao.h"
#include "Nucleo/Plataforma/Numeros.h"
#include "Nucleo/Plataforma/Textos.h"
#include "Nucleo/Uicons.h"
#include "Nucleo/Umsg.h"
#include "see/data/data.h"
#include "see/nvdevcs.h"
#include "see/nvgrafo.h"
#include "see/nvsee.h"
#include "see/state/state.h"
#include "utils/global.h"
#include "utils/numeric/excecao.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <vector>

namespace fs = std::filesystem;

// ---- Models, units, captions, lookups ---------------------------------------------------------

bool AtivaModelos(SEE *sistema, const QString &aplicativo)
{
  // AplicativoAtivo names the application whose data the engine holds now; asking for it again
  // costs nothing and does not look at sistema.
  if (aplicativo == AplicativoAtivo)
    return true;
  if (!sistema)
    return false;
  QString erro;
  bool falhou = false;
  try {
    if (wMSG && aplicativo == "LFLOW")
      wMSG->Mensagem(Texto(1022), -1, 100);
    else if (wMSG && aplicativo == "DYNAMIC")
      wMSG->Mensagem(Texto(1025), -1, 100);
    sistema->ativadata(ParaMotor(aplicativo).c_str());
    // Set only after ativadata returned. Both handlers clear it instead, because a failed switch
    // may have left the engine between two applications, and the empty name makes the next call
    // load the data again.
    AplicativoAtivo = aplicativo;
  } catch (const EXCEPTION &e) {
    falhou = true;
    erro = DoMotor(e.msg());
    AplicativoAtivo.clear();
  } catch (...) {
    falhou = true;
    erro = Texto(1120);
    AplicativoAtivo.clear();
  }
  // Closed on success and on failure alike, and before the error box opens, so the progress
  // message does not stay beside it.
  if (wMSG)
    wMSG->close();
  if (!falhou)
    return true;
  // Other applications fail without a box; their caller has just the false result to go by.
  if (aplicativo == "LFLOW")
    MsgErro(Texto(1023) + "\n\n" + erro);
  else if (aplicativo == "DYNAMIC")
    MsgErro(Texto(1026) + "\n\n" + erro);
  return false;
}

// The factor between a per-unit value and the given unit. A unit that is not listed gives 1, which
// leaves the value as it is.
double FatorUnidade(const QString &unidade)
{
  static const QStringList potencias = {"MW", "MVAR", "MVAr", "Mvar"};
  if (unidade == "%" || unidade == "%pu")
    return 100;
  if (potencias.contains(unidade))
    return MVAbase;
  // A trailing blank marks the power of a single phase: "MW " loses its last character, is found
  // as "MW" and gives a third of MVAbase.
  if (unidade.endsWith(' ') && potencias.contains(unidade.chopped(1)))
    return MVAbase / 3;
  if (unidade == "Hz")
    return Hzbase;
  return 1;
}

QString NomeTipoDispositivo(const QString &codigo)
{
  static const std::map<QString, QString> nomes = {
      {"BARMTO", "Barramento"},   {"GERADOR", "Gerador"}, {"CARGA", "Carga"},
      {"CAPACTR", "Capac."},      {"REATOR", "Reator"},   {"DISP_SHT", "Generico"},
      {"MOTOR", "Motor"},         {"TRANSFgnd", "Trafo Aterram."},
      {"TRANSF", "Trafo"},        {"OLTC", "LTC"},        {"DISP_SER", "Generico"},
      {"RAMAL", "Ramal"},         {"DISJNT", "Disjuntor"}, {"SECCND", "Seccionad."},
      {"RL81u", "Rele 81U"},      {"RL81o", "Rele 81O"},
  };
  static const QStringList reles = {"RL21", "RL24", "RL25", "RL27", "RL32", "RL40",
                                    "RL46", "RL47", "RL49", "RL50", "RL51", "RL51V",
                                    "RL51G", "RL59", "RL59G", "RL78", "RL99"};
  // The table goes first because some relay codes have a name of their own there. The remaining
  // relays are named from their code, so "RL51V" becomes "Rele 51V", and an unknown code is
  // returned unchanged.
  auto it = nomes.find(codigo);
  if (it != nomes.end())
    return it->second;
  if (reles.contains(codigo))
    return "Rele " + codigo.mid(2);
  return codigo;
}

// Returns an index that starts at 1, as the engine's do, so 0 is free to mean a null argument, a
// device without data or a tag not found.
int IndiceAtributoAplicacao(DEVICE *device, const char *aplicativo)
{
  DATA *d = device ? device->data() : nullptr;
  if (!d || !aplicativo)
    return 0;
  for (int i = 1; i <= d->maxxml(); ++i)
    if (std::strcmp(d->xml(i)->tag(), aplicativo) == 0)
      return i;
  return 0;
}

// Counts the other objects that bear this name, with case respected; objeto itself is skipped, so
// an object keeping its own name gives 0. In a substation its devices are compared. In an area the
// lines are, and only when objeto is a line; every other pairing gives 0.
int ContaNomesIguais(CONTAINER *container, DEVICE *objeto, const char *nome)
{
  if (!container || !nome)
    return 0;
  int n = 0;
  if (auto *s = dynamic_cast<SUBEST *>(container)) {
    for (int i = 1; i <= s->maxdevice(); ++i)
      if (s->device(i) != objeto && std::strcmp(s->device(i)->name(), nome) == 0)
        ++n;
  } else if (auto *a = dynamic_cast<AREA *>(container); a && dynamic_cast<LT *>(objeto)) {
    for (int i = 1; i <= a->maxlt(); ++i)
      if (a->lt(i) != objeto && std::strcmp(a->lt(i)->name(), nome) == 0)
        ++n;
  }
  return n;
}

// A line answers with its first substation. Branches, grounds and nodes are reached through their
// graph, whose container is returned, or null where a link of that chain is missing. Any other
// device knows its own container.
CONTAINER *ContainerDoObjeto(DEVICE *objeto)
{
  if (!objeto)
    return nullptr;
  GRAFO *grafo = nullptr;
  if (auto *lt = dynamic_cast<LT *>(objeto))
    return lt->subest01();
  if (auto *ramo = dynamic_cast<RAMO *>(objeto))
    grafo = ramo->grafo();
  else if (auto *grnd = dynamic_cast<GRND *>(objeto))
    grafo = grnd->no() ? grnd->no()->grafo() : nullptr;
  else if (auto *no = dynamic_cast<NO *>(objeto))
    grafo = no->grafo();
  else
    return objeto->container();
  return grafo ? grafo->container() : nullptr;
}

// Drops control characters as well as blanks, both ends only. Unlike QString::trimmed it keeps a
// no-break space, which is above U+0020.
QString Aparado(const QString &texto)
{
  qsizetype ini = 0, fim = texto.size();
  while (ini < fim && texto[ini].unicode() <= ' ')
    ++ini;
  while (fim > ini && texto[fim - 1].unicode() <= ' ')
    --fim;
  return texto.mid(ini, fim - ini);
}

// ---- Placement --------------------------------------------------------------------------------

void GravaPosicaoJanela(QWidget *janela, const QString &secao)
{
  QSettings &c = Configuracao();
  Qt::WindowStates estado = janela->windowState();
  if (estado & Qt::WindowMinimized) {
    // Only Status is written here and for a maximised window, so the rectangle of the last normal
    // placement stays stored.
    c.setValue(ChaveEm(secao, Chave::Status), 2);
  } else if (estado & (Qt::WindowMaximized | Qt::WindowFullScreen)) {
    c.setValue(ChaveEm(secao, Chave::Status), 3);
  } else {
    // normalGeometry is the unmaximised rectangle of a top-level window and is empty for a child
    // widget, which therefore falls back to geometry.
    QRect g = janela->isWindow() && !janela->normalGeometry().isEmpty() ? janela->normalGeometry()
                                                                         : janela->geometry();
    c.setValue(ChaveEm(secao, Chave::Top), g.top());
    c.setValue(ChaveEm(secao, Chave::Left), g.left());
    c.setValue(ChaveEm(secao, Chave::Width), g.width());
    c.setValue(ChaveEm(secao, Chave::Height), g.height());
    c.setValue(ChaveEm(secao, Chave::Status), 1);
  }
}

void RestauraPosicaoJanela(QWidget *janela, const QString &secao)
{
  QSettings &c = Configuracao();
  // A value that is stored but is not a whole number counts as missing and gives the default too.
  auto le = [&](const char *chave, int padrao) {
    bool ok = false;
    int v = c.value(ChaveEm(secao, chave), padrao).toInt(&ok);
    return ok ? v : padrao;
  };
  QRect g = janela->geometry();
  int status = le(Chave::Status, 0);
  int top = le(Chave::Top, g.top());
  int left = le(Chave::Left, g.left());
  int width = le(Chave::Width, g.width());
  int height = le(Chave::Height, g.height());
  // Comes before the state, so a window that opens maximised has this rectangle to return to. A
  // Status of 0, the default, leaves the state untouched.
  janela->setGeometry(left, top, width, height);
  switch (status) {
  case 1:
    janela->setWindowState(janela->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
    break;
  case 2:
    // Once shown: a window minimised before it exists on screen would come up normal.
    QTimer::singleShot(0, janela, [janela] {
      // The window is also the timer's context object, so the call is dropped if the window is
      // destroyed first.
      janela->setWindowState(janela->windowState() | Qt::WindowMinimized);
    });
    break;
  case 3:
    janela->setWindowState((janela->windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
    break;
  default:
    break;
  }
}

// ---- Folders ----------------------------------------------------------------------------------

int CriaDiretorio(const std::string &caminho)
{
  std::error_code ec;
  // Creates the parents one at a time, since create_directory makes a single level. For "C:/a/b"
  // the first separator is skipped because it follows the colon, the second creates "C:/a", and
  // the return line creates "C:/a/b". Failures on the way, such as a parent that already exists,
  // are ignored.
  for (size_t i = 0; i < caminho.size(); ++i) {
    char c = caminho[i];
    if ((c == '/' || c == '\\') && i > 0 && caminho[i - 1] != ':')
      fs::create_directory(caminho.substr(0, i), ec);
  }
  // Gives 1 only when this call made the last folder; one that already existed gives 0.
  return !caminho.empty() && fs::create_directory(caminho, ec) ? 1 : 0;
}

void EsvaziaDiretorio(const std::string &caminho)
{
  std::error_code ec;
  // symlink_status looks at the link itself, so a link to a folder is refused here and its target
  // keeps its contents.
  if (!fs::is_directory(fs::symlink_status(caminho, ec)))
    return;
  // The paths are gathered first because removing entries under a running directory_iterator
  // leaves it unspecified what it still visits.
  std::vector<fs::path> entradas;
  for (fs::directory_iterator it(caminho, ec), fim; !ec && it != fim; it.increment(ec))
    entradas.push_back(it->path());
  for (const fs::path &p : entradas)
    fs::remove_all(p, ec);  // links are removed, never followed
}

int RemoveDiretorio(const std::string &caminho)
{
  std::error_code ec;
  if (!fs::is_directory(fs::symlink_status(caminho, ec)))
    return 0;
  EsvaziaDiretorio(caminho);
  // A plain remove takes only an empty folder, so an entry that could not be deleted makes the
  // result 0.
  return fs::remove(caminho, ec) ? 1 : 0;
}

// ---- Trees ------------------------------------------------------------------------------------

namespace {

// The tree's dynamic property that holds the comparison function as an integer. Without it the
// conversion gives a null pointer, and the nodes order by text.
const char *const propriedadeComparacao = "comparacaoArvore";

// Network tree nodes order by the tree's comparison, else by their text ignoring case.
class ItemArvore : public QTreeWidgetItem
{
public:
  using QTreeWidgetItem::QTreeWidgetItem;
  bool operator<(const QTreeWidgetItem &outro) const override
  {
    if (QTreeWidget *arvore = treeWidget())
      if (auto c = reinterpret_cast<ComparacaoArvore>(arvore->property(propriedadeComparacao).value<quintptr>()))
        return c(this, &outro) < 0;
    return QString::compare(text(0), outro.text(0), Qt::CaseInsensitive) < 0;
  }
};

// A null pai makes a top-level node. The image comes after the node is in the tree, because
// DefineImagemNo takes the icons from the tree that holds it.
QTreeWidgetItem *NovoNo(QTreeWidget *arvore, QTreeWidgetItem *pai, const QString &texto,
                        CONTAINER *objeto, int imagem)
{
  auto *item = pai ? new ItemArvore(pai) : new ItemArvore(arvore);
  item->setText(0, texto);
  item->setData(0, Qt::UserRole, VarianteObjeto(objeto));
  DefineImagemNo(item, imagem);
  return item;
}

} // namespace

void DefineImagemNo(QTreeWidgetItem *no, int imagem)
{
  // The number is kept even if no icon can be shown: the tree may have no "imagens" property, or
  // the number may lie outside its list, in which case the present icon stays.
  no->setData(0, PapelImagem, imagem);
  QTreeWidget *arvore = no->treeWidget();
  QVariant imagens = arvore ? arvore->property("imagens") : QVariant();
  if (imagens.isValid()) {
    QList<QIcon> lista = imagens.value<QList<QIcon>>();
    if (imagem >= 0 && imagem < lista.size())
      no->setIcon(0, lista[imagem]);
  }
}

// Nothing is sorted here; the comparison takes effect at the next sort, such as the one ending
// PreencheArvoreSistema. A null comparison brings the text order back.
void DefineComparacaoArvore(QTreeWidget *arvore, ComparacaoArvore comparacao)
{
  arvore->setProperty(propriedadeComparacao, QVariant::fromValue(reinterpret_cast<quintptr>(comparacao)));
}

void PreencheArvoreSistema(QTreeWidget *arvore)
{
  arvore->setUpdatesEnabled(false);
  {
    // Clearing and refilling would otherwise report changes of the current item while the tree is
    // half built. Listeners hear nothing of the new contents, so the caller refreshes whatever
    // depends on the selection.
    QSignalBlocker bloqueio(arvore);
    arvore->clear();
    if (SistemaAtual && SistemaAtual->area()) {
      AREA *raiz = SistemaAtual->area();
      QTreeWidgetItem *no = NovoNo(arvore, nullptr, DoMotor(raiz->name()), raiz, 0);
      PreencheArvoreContainers(arvore, raiz, no);
    }
    // One sort at the end orders the siblings at every level, so the fill functions may add nodes
    // in engine order.
    arvore->sortItems(0, Qt::AscendingOrder);
  }
  arvore->setUpdatesEnabled(true);
}

// Goes down the nested containers by recursion, then adds the substations when the container is an
// area. Containers get image 0 and substations image 1.
void PreencheArvoreContainers(QTreeWidget *arvore, CONTAINER *container, QTreeWidgetItem *no)
{
  for (int i = 1; i <= container->maxcontainer(); ++i) {
    CONTAINER *filho = container->container(i);
    QTreeWidgetItem *item = NovoNo(arvore, no, DoMotor(filho->name()), filho, 0);
    PreencheArvoreContainers(arvore, filho, item);
  }
  if (auto *area = dynamic_cast<AREA *>(container))
    PreencheArvoreSubestacoes(arvore, area, no);
}

void PreencheArvoreSubestacoes(QTreeWidget *arvore, AREA *area, QTreeWidgetItem *no)
{
  for (int i = 1; i <= area->maxsubest(); ++i) {
    SUBEST *s = area->subest(i);
    QString nome = Aparado(DoMotor(s->name()));
    // Filling the tree also changes the network: the trimmed name is written back, so that later
    // comparisons by name see the same text as the node.
    s->setname(ParaMotor(nome).c_str());
    NovoNo(arvore, no, nome, s, 1);
  }
}

// Takes the first node holding the object. When none does, the current node stays as it was.
void SelecionaNoArvore(QTreeWidget *arvore, const void *objeto)
{
  for (QTreeWidgetItemIterator it(arvore); *it; ++it) {
    if ((*it)->data(0, Qt::UserRole).value<void *>() == objeto) {
      arvore->setCurrentItem(*it);
      (*it)->setExpanded(true);
      return;
    }
  }
}

QTreeWidgetItem *NoArvore(QTreeWidget *arvore, const void *objeto)
{
  // The current node is tried first, which spares the walk and prefers it if several nodes hold
  // the same object.
  QTreeWidgetItem *atual = arvore->currentItem();
  if (atual && atual->data(0, Qt::UserRole).value<void *>() == objeto)
    return atual;
  for (QTreeWidgetItemIterator it(arvore); *it; ++it)
    if ((*it)->data(0, Qt::UserRole).value<void *>() == objeto)
      return *it;
  return nullptr;
}

// ---- Combo boxes ------------------------------------------------------------------------------

namespace {

const char *const propriedadeOrdenado = "ordenado";

// Marks the combo as ordered, which makes AdicionaItemCombo insert by text from then on. With
// limpa false the items already there must be in that order, since the insertion point is found by
// halving.
void Prepara(QComboBox *combo, bool limpa)
{
  if (limpa)
    combo->clear();
  combo->setProperty(propriedadeOrdenado, true);
}

// A modelo of 0 takes every node. The ids are ordered as text, so 10 comes before 9. A null grafo
// adds nothing, but the combo has been cleared by then if limpa asked for it.
void PreencheComboPontosModelo(QComboBox *combo, GRAFO *grafo, bool limpa, int modelo)
{
  Prepara(combo, limpa);
  if (!grafo)
    return;
  for (int i = 1; i <= grafo->maxno(); ++i) {
    NO *no = grafo->no(i);
    if (modelo == 0 || ModeloNo(no) == modelo)
      AdicionaItemCombo(combo, QString::number(static_cast<unsigned>(no->id())), no);
  }
}

} // namespace

// A node of type 'B' has its model in the bus data, any other in the state of its bar. A missing
// link gives 0, which matches neither of the filters 1 and 3.
int ModeloNo(NO *no)
{
  if (no->typ() == 'B') {
    BARMTO *b = no->barmto();
    return b ? b->model3ph() : 0;
  }
  BARRA *barra = no->barra();
  return barra && barra->state() ? barra->state()->model3ph() : 0;
}

void AdicionaItemCombo(QComboBox *combo, const QString &texto, void *objeto)
{
  QVariant dado = QVariant::fromValue(objeto);
  if (!combo->property(propriedadeOrdenado).toBool()) {
    combo->addItem(texto, dado);
    return;
  }
  // After the items of equal text already there.
  int ini = 0, fim = combo->count();
  // With "A", "b", "C" and a new "B", the middle is "b", which is equal, so ini becomes 2; then
  // "C" is greater, fim becomes 2 and the item goes in at 2, right after "b".
  while (ini < fim) {
    int meio = (ini + fim) / 2;
    if (QString::compare(texto, combo->itemText(meio), Qt::CaseInsensitive) < 0)
      fim = meio;
    else
      ini = meio + 1;
  }
  combo->insertItem(ini, texto, dado);
}

void PreencheComboEmpresas(QComboBox *combo, bool todas)
{
  combo->clear();
  // Prepara is not called, so in a combo that no other fill has marked as ordered this entry stays
  // first and the companies follow in system order. Its null object stands for no particular
  // company.
  AdicionaItemCombo(combo, todas ? "Todas" : "Sem Empresa", nullptr);
  if (!SistemaAtual)
    return;
  for (int i = 1; i <= SistemaAtual->maxempresa(); ++i) {
    EMPRESA *e = SistemaAtual->empresa(i);
    AdicionaItemCombo(combo, DoMotor(e->name()), e);
  }
}

void PreencheComboPontos(QComboBox *combo, GRAFO *grafo, bool limpa)
{
  PreencheComboPontosModelo(combo, grafo, limpa, 0);
}

void PreencheComboPontosCodigo1(QComboBox *combo, GRAFO *grafo, bool limpa)
{
  PreencheComboPontosModelo(combo, grafo, limpa, 1);
}

void PreencheComboPontosCodigo3(QComboBox *combo, GRAFO *grafo, bool limpa)
{
  PreencheComboPontosModelo(combo, grafo, limpa, 3);
}

// Devices are chosen by group, buses only on request. Lines come from a separate list of the
// substation, and their items hold the line's pointer in the same way.
void PreencheComboDispositivos(QComboBox *combo, SUBEST *subest, bool comLinhas, bool limpa,
                               bool comBarras)
{
  Prepara(combo, limpa);
  for (int i = 1; i <= subest->maxdevice(); ++i) {
    DEVICE *d = subest->device(i);
    QString grupo = d->group();
    if (grupo == "SHUNT" || grupo == "SERIE" || (comBarras && grupo == "BARMTO"))
      AdicionaItemCombo(combo, Aparado(DoMotor(d->name())), d);
  }
  if (comLinhas)
    for (int i = 1; i <= subest->maxlt(); ++i)
      AdicionaItemCombo(combo, Aparado(DoMotor(subest->lt(i)->name())), subest->lt(i));
}

void PreencheComboLinhasTrifasicas(QComboBox *combo, SUBEST *subest, bool limpa)
{
  Prepara(combo, limpa);
  for (int i = 1; i <= subest->maxlt(); ++i)
    if (subest->lt(i)->model3ph() == 3)
      AdicionaItemCombo(combo, DoMotor(subest->lt(i)->name()), subest->lt(i));
}

void PreencheComboGeradores(QComboBox *combo, CONTAINER *container, bool limpa)
{
  Prepara(combo, limpa);
  for (int i = 1; i <= container->maxdevice(); ++i) {
    DEVICE *d = container->device(i);
    if (std::strcmp(d->type(), "GERADOR") == 0)
      AdicionaItemCombo(combo, Aparado(DoMotor(d->name())), d);
  }
}

void PreencheComboLogicos(QComboBox *combo, GRAFO *grafo, bool limpa)
{
  Prepara(combo, limpa);
  for (int i = 1; i <= grafo->maxramo(); ++i) {
    RAMO *r = grafo->ramo(i);
    // Only branches of type 'L' are asked for their device; one without a device or with an empty
    // name is left out.
    DEVICE *d = r->typ() == 'L' ? r->device() : nullptr;
    if (d && d->name()[0])
      AdicionaItemCombo(combo, DoMotor(d->name()), d);
  }
}

// Blanks around either text are ignored but case counts. A text not found clears the selection,
// whereas SelecionaObjetoCombo falls back to the first item.
void SelecionaItemCombo(QComboBox *combo, const QString &texto)
{
  QString alvo = Aparado(texto);
  for (int i = 0; i < combo->count(); ++i)
    if (Aparado(combo->itemText(i)) == alvo) {
      combo->setCurrentIndex(i);
      return;
    }
  combo->setCurrentIndex(-1);
}

void SelecionaObjetoCombo(QComboBox *combo, const void *objeto)
{
  // Chosen before the search, so a null or unknown object ends on the first item.
  combo->setCurrentIndex(0);
  if (!objeto)
    return;
  for (int i = 0; i < combo->count(); ++i)
    if (combo->itemData(i, Qt::UserRole).value<void *>() == objeto) {
      combo->setCurrentIndex(i);
      return;
    }
}

// ---- Grids and lists --------------------------------------------------------------------------

void LimpaGrade(QTableWidget *grade)
{
  grade->setEnabled(false);
  // Keeps the headers; the grid is left with one empty row, not with none.
  grade->clearContents();
  grade->setRowCount(1);
  grade->setEnabled(true);
}

int ImagemCabecalho(QTreeWidget *lista, int coluna)
{
  QVariant v = lista->headerItem()->data(coluna, PapelImagemCabecalho);
  return v.isValid() ? v.toInt() : -1;
}

namespace {

// The number is stored whatever it is, but only 0 and 1 have an arrow icon; any other removes the
// icon.
void PoeImagemCabecalho(QTreeWidget *lista, int coluna, int imagem)
{
  QTreeWidgetItem *h = lista->headerItem();
  h->setData(coluna, PapelImagemCabecalho, imagem);
  h->setIcon(coluna, imagem == 0 || imagem == 1 ? Icone("ordem/" + QString::number(imagem)) : QIcon());
}

// Case-insensitive comparison that folds ASCII letters only.
int ComparaTexto(const QString &a, const QString &b)
{
  // Accented letters keep their case difference: "a" equals "A", but "é" and "É" differ.
  auto dobra = [](QChar c) {
    char16_t u = c.unicode();
    return u >= 'a' && u <= 'z' ? char16_t(u - 32) : u;
  };
  qsizetype n = std::min(a.size(), b.size());
  for (qsizetype i = 0; i < n; ++i) {
    char16_t x = dobra(a[i]), y = dobra(b[i]);
    if (x != y)
      return x < y ? -1 : 1;
  }
  // Equal up to the shorter length, so the shorter text goes first: "AB" before "ABC".
  return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

} // namespace

int ComparaItensLista(QTreeWidgetItem *item1, QTreeWidgetItem *item2, int ordem, int coluna)
{
  int r;
  if (coluna == 0) {
    auto estado = [](QTreeWidgetItem *i) {
      QVariant v = i->data(0, PapelImagemEstado);
      // The state image is compared as text, so 10 comes before 2, and an item without one counts
      // as -1 and precedes them all.
      return QString::number(v.isValid() ? v.toInt() : -1);
    };
    r = ComparaTexto(estado(item1), estado(item2));
  } else {
    r = ComparaTextosLista(item1->text(coluna), item2->text(coluna));
  }
  // An ordem of 1 sorts ascending and any other value descending, which OrdenaColunaLista relies
  // on when it passes -1.
  return ordem == 1 ? r : -r;
}

// Two numbers compare by value, so "9" comes before "10"; if either text is not a number both
// compare as text. The tolerance is at least 1e-12 and grows with the smaller magnitude: near
// 1000000 it is about 1e-6.
int ComparaTextosLista(const QString &t1, const QString &t2)
{
  if (EhNumero(t1) && EhNumero(t2)) {
    double a = TextoParaReal(t1), b = TextoParaReal(t2);
    double tol = std::max(1e-12, 1e-12 * std::min(std::fabs(a), std::fabs(b)));
    return std::fabs(a - b) <= tol ? 0 : a < b ? -1 : 1;
  }
  return ComparaTexto(t1, t2);
}

void OrdenaColunaLista(QTreeWidget *lista, int coluna, ComparacaoLista comparacao)
{
  // The image before the click decides the direction, the new image shows it. A column without an
  // arrow has -1: it sorts descending and gets image 1. The next click finds 1, sorts ascending
  // and sets 0; the one after finds 0, sorts descending and sets 1 again.
  int antes = ImagemCabecalho(lista, coluna);
  int imagem = antes == 1 ? 0 : antes == 0 ? 1 : antes;
  if (imagem < 0 || imagem > 1) {
    // A column that had no arrow takes it from whichever column did. Header images above 1 are not
    // arrows, so they stay, also on the clicked column.
    for (int c = 0; c < lista->columnCount(); ++c)
      if (ImagemCabecalho(lista, c) <= 1)
        PoeImagemCabecalho(lista, c, -1);
    imagem = ImagemCabecalho(lista, coluna) <= 1 ? 1 : ImagemCabecalho(lista, coluna);
  }
  PoeImagemCabecalho(lista, coluna, imagem);

  if (!comparacao)
    comparacao = [antes, coluna](QTreeWidgetItem *a, QTreeWidgetItem *b) {
      return ComparaItensLista(a, b, antes, coluna);
    };
  lista->setUpdatesEnabled(false);
  {
    QSignalBlocker bloqueio(lista);
    QTreeWidgetItem *atual = lista->currentItem();
    QList<QTreeWidgetItem *> itens;
    // Taken from the end so that the remaining rows need not shift, then reversed, because
    // stable_sort keeps equal items in their earlier order only if it is given that order.
    // Children travel with their top-level item and are not sorted.
    while (lista->topLevelItemCount() > 0)
      itens << lista->takeTopLevelItem(lista->topLevelItemCount() - 1);
    std::reverse(itens.begin(), itens.end());
    std::stable_sort(itens.begin(), itens.end(), [&](QTreeWidgetItem *a, QTreeWidgetItem *b) {
      return comparacao(a, b) < 0;
    });
    lista->addTopLevelItems(itens);
    // Taking the items out moved the current one; it is put back while signals are still blocked,
    // so no change is reported.
    if (atual)
      lista->setCurrentItem(atual);
  }
  lista->setUpdatesEnabled(true);
}

// An imagemColuna of -1 means the column shows no image of its own, and Qt's sort arrow is used.
// Otherwise the arrow is hidden unless it already sits on this column.
void MarcaOrdemCabecalho(QHeaderView *cabecalho, int coluna, bool ascendente, int imagemColuna)
{
  if (imagemColuna == -1) {
    cabecalho->setSortIndicatorShown(true);
    cabecalho->setSortIndicator(coluna, ascendente ? Qt::AscendingOrder : Qt::DescendingOrder);
  } else if (cabecalho->sortIndicatorSection() != coluna) {
    // Only the given column may keep an arrow.
    cabecalho->setSortIndicatorShown(false);
  }
}

QLabel *RotuloTitulo(QWidget *pai, const char *nome, const QString &texto)
{
  auto *titulo = new QLabel(texto, pai);
  titulo->setObjectName(QString::fromUtf8(nome));
  titulo->setAlignment(Qt::AlignCenter);
  // Without this the label would not paint the Window colour set below.
  titulo->setAutoFillBackground(true);
  QPalette cores = titulo->palette();
  cores.setColor(QPalette::Window, QColor(0, 0, 160));
  cores.setColor(QPalette::WindowText, Qt::white);
  titulo->setPalette(cores);
  QFont negrito = titulo->font();
  negrito.setBold(true);
  titulo->setFont(negrito);
  // Measured after the bold font is set, since the hint depends on it; a hint of 16 gives a height
  // of at least 22.
  titulo->setMinimumHeight(titulo->sizeHint().height() + 6);
  return titulo;
}
