// Services every window shares: model activation, display units and captions, network lookups,
// window placement, folder operations, and filling trees, combo boxes, grids and lists from the
// network. All run on the GUI thread; they keep no state.
//
// Objects ride on items as a void pointer under Qt::UserRole (ObjetoItem/ObjetoCombo): an item is
// read back as the type it was stored with. Tree nodes of the network carry CONTAINER pointers.
#ifndef NUCLEO_SERVICOS_H
#define NUCLEO_SERVICOS_H

#include "Nucleo/Plataforma/Caixas.h"

#include <QComboBox>
#include <QString>
#include <QTreeWidgetItem>
#include <QVariant>

#include <functional>

class QHeaderView;
class QLabel;
class QTableWidget;
class QTreeWidget;
class QWidget;

class AREA;
class CONTAINER;
class DEVICE;
class GRAFO;
class NO;
class SEE;
class SUBEST;

// Roles of the items these services fill: the picture of a node (index in the view's picture
// list) and the state picture of a list row.
inline constexpr int PapelImagem = Qt::UserRole + 1;
inline constexpr int PapelImagemEstado = Qt::UserRole + 2;
// Picture index a list's column header shows (-1 none; 0 and 1 the two sort arrows).
inline constexpr int PapelImagemCabecalho = Qt::UserRole + 3;

template <class T>
QVariant VarianteObjeto(T *objeto)
{
  return QVariant::fromValue(static_cast<void *>(const_cast<std::remove_const_t<T> *>(objeto)));
}
template <class T>
T *ObjetoItem(const QTreeWidgetItem *item, int coluna = 0)
{
  return item ? static_cast<T *>(item->data(coluna, Qt::UserRole).value<void *>()) : nullptr;
}
template <class T>
T *ObjetoCombo(const QComboBox *combo, int indice)
{
  return static_cast<T *>(combo->itemData(indice, Qt::UserRole).value<void *>());
}

// Activates the named model set ("LFLOW" or "DYNAMIC") on the network behind the wait window;
// false, after an error box, when the activation failed.
bool AtivaModelos(SEE *sistema, const QString &aplicativo);

double FatorUnidade(const QString &unidade);
QString NomeTipoDispositivo(const QString &codigo);
// 1-based position of the device's first stored model definition tagged with the name; 0 if none.
int IndiceAtributoAplicacao(DEVICE *device, const char *aplicativo);
int ContaNomesIguais(CONTAINER *container, DEVICE *objeto, const char *nome);
// The container whose panel shows the object: a line's terminal-1 substation; the container of
// the node graph a series device, switch, shunt device or bus-bar section lies in; any other
// device's own container. Null when there is none.
CONTAINER *ContainerDoObjeto(DEVICE *objeto);
// Leading and trailing blanks and control characters removed.
QString Aparado(const QString &texto);

void GravaPosicaoJanela(QWidget *janela, const QString &secao);
void RestauraPosicaoJanela(QWidget *janela, const QString &secao);

// Folder operations on UTF-8 paths; symbolic links are removed, never followed.
int CriaDiretorio(const std::string &caminho);
void EsvaziaDiretorio(const std::string &caminho);
int RemoveDiretorio(const std::string &caminho);

// A tree's own order for the network nodes PreencheArvoreSistema sorts: below zero when a comes
// before b. Without one, nodes order by their text, ignoring case.
using ComparacaoArvore = int (*)(const QTreeWidgetItem *a, const QTreeWidgetItem *b);
void DefineComparacaoArvore(QTreeWidget *arvore, ComparacaoArvore comparacao);

// Gives the node its picture index (PapelImagem) and, when its tree carries a picture list
// (property "imagens"), that picture.
void DefineImagemNo(QTreeWidgetItem *no, int imagem);

void PreencheArvoreSistema(QTreeWidget *arvore);
void PreencheArvoreContainers(QTreeWidget *arvore, CONTAINER *container, QTreeWidgetItem *no);
void PreencheArvoreSubestacoes(QTreeWidget *arvore, AREA *area, QTreeWidgetItem *no);
void SelecionaNoArvore(QTreeWidget *arvore, const void *objeto);
// The node that carries the object: the current node when it does, else the first one found; null
// when none does.
QTreeWidgetItem *NoArvore(QTreeWidget *arvore, const void *objeto);

// Adds an item with its object; a combo box a filler made sorted keeps its items in text order.
void AdicionaItemCombo(QComboBox *combo, const QString &texto, void *objeto);
void PreencheComboEmpresas(QComboBox *combo, bool todas);
// The phase model of a point: its bus bar's, else its bus's; 0 for a plain point outside a bus.
int ModeloNo(NO *no);
void PreencheComboPontos(QComboBox *combo, GRAFO *grafo, bool limpa);
void PreencheComboPontosCodigo1(QComboBox *combo, GRAFO *grafo, bool limpa);
void PreencheComboPontosCodigo3(QComboBox *combo, GRAFO *grafo, bool limpa);
void PreencheComboDispositivos(QComboBox *combo, SUBEST *subest, bool comLinhas, bool limpa,
                               bool comBarras);
void PreencheComboLinhasTrifasicas(QComboBox *combo, SUBEST *subest, bool limpa);
void PreencheComboGeradores(QComboBox *combo, CONTAINER *container, bool limpa);
void PreencheComboLogicos(QComboBox *combo, GRAFO *grafo, bool limpa);
void SelecionaItemCombo(QComboBox *combo, const QString &texto);
// The item that carries the object; item 0 when none does.
void SelecionaObjetoCombo(QComboBox *combo, const void *objeto);

// A grid's header is its horizontal header: emptied, the grid keeps one empty row.
void LimpaGrade(QTableWidget *grade);

// Sorting a list (a QTreeWidget of top-level rows, column 0 the caption) by a clicked column.
// The comparison gets the two rows and the column; by default ComparaItensLista with the order
// the column's picture gave before the click.
using ComparacaoLista = std::function<int(QTreeWidgetItem *, QTreeWidgetItem *)>;
void OrdenaColunaLista(QTreeWidget *lista, int coluna, ComparacaoLista comparacao = {});
int ComparaItensLista(QTreeWidgetItem *item1, QTreeWidgetItem *item2, int ordem, int coluna);
// The ascending comparison of two cell texts that ComparaItensLista makes: numerically when both
// are numbers, else as text with ASCII letters folded.
int ComparaTextosLista(const QString &t1, const QString &t2);
int ImagemCabecalho(QTreeWidget *lista, int coluna);
void MarcaOrdemCabecalho(QHeaderView *cabecalho, int coluna, bool ascendente, int imagemColuna);

// The title band of a panel: white bold text, centred on dark blue.
QLabel *RotuloTitulo(QWidget *pai, const char *nome, const QString &texto);

#endif
