// The program's pictures and the network picture list.
//
// Every picture lives in the program's resource file as an SVG drawing (":/imagens/<name>.svg",
// a PNG where no drawing exists) and is drawn at the size a widget asks; a picture the file lacks
// is an empty pixmap or icon, never an error. Windows ask for pictures only through Figura, Icone
// and ListaFiguras, by name: a single picture ("logo", "acao/salvar") or an entry of a named list
// ("see/12", the generator of the network list). ListasFiguras names every list, its length and
// the entries in use; the tests check that each of those and each name the code asks for resolves.
//
// IconsSEE holds the network pictures (":/imagens/see/<index>.svg") that the import windows'
// trees show; the Indice functions map a node, device or container to its position there (-1 for
// none).
#ifndef NUCLEO_UICONS_H
#define NUCLEO_UICONS_H

#include <QColor>
#include <QIcon>
#include <QList>
#include <QObject>
#include <QPixmap>
#include <QSize>

class CONTAINER;
class DEVICE;
class NO;

// The picture at its own size, or drawn to fit the size given keeping its proportions.
QPixmap Figura(const QString &nome);
QPixmap Figura(const QString &nome, const QSize &tamanho);
// The picture as an icon drawn at every size it is shown; its disabled and selected looks are the
// style's, derived from it.
QIcon Icone(const QString &nome);
bool ExisteFigura(const QString &nome);
// A square picture of the given side: the text in white bold over a rounded field of the colour,
// as the network pictures draw their kinds.
QPixmap FiguraSigla(const QString &texto, const QColor &cor, int lado = 16);

// A named list of pictures: entry i is the picture "<nome>/<i>".
struct ListaFigura
{
  const char *nome;
  int tamanho;         // number of entries
  int lado;            // side in pixels the windows show them at
  const char *usadas;  // the entries in use, "0-32,65": each has a picture
};
const QList<ListaFigura> &ListasFiguras();
// The entries of a list as icons, an empty icon where the list has no picture; an unknown list
// gives an empty list.
QList<QIcon> ListaFiguras(const QString &nome);
// The indexes that a list's "usadas" text names.
QList<int> IndicesUsados(const ListaFigura &lista);

class TwICONS : public QObject
{
  Q_OBJECT

public:
  static constexpr int NumeroIconsSEE = 81;

  explicit TwICONS(QObject *pai = nullptr);

  QList<QIcon> IconsSEE;

  static int IndicePonto(const NO *no);
  static int IndiceDispositivo(DEVICE *device);
  static int IndiceContainer(const CONTAINER *container);
};

extern TwICONS *wICONS;

#endif
