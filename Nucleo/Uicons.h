// The program's pictures and the network picture list.
//
// Pictures come from the program's resource file (":/imagens/<name>.png"); a picture the file
// lacks is an empty pixmap or icon, never an error. IconsSEE holds the 81 network pictures
// (":/imagens/see/<index>.png") that the import windows' trees show; the Indice functions map a
// node, device or container to its position there (-1 for none).
#ifndef NUCLEO_UICONS_H
#define NUCLEO_UICONS_H

#include <QColor>
#include <QIcon>
#include <QList>
#include <QObject>
#include <QPixmap>

class CONTAINER;
class DEVICE;
class NO;

QPixmap Figura(const QString &nome);
// A square picture of the given side: the text in white bold over a rounded field of the colour,
// as the network pictures draw their kinds.
QPixmap FiguraSigla(const QString &texto, const QColor &cor, int lado = 16);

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
