#include "Nucleo/Uicons.h"

#include "see/devcpmd.h"
#include "see/nvdevcs.h"
#include "see/nvdistr.h"
#include "see/nvgrafo.h"
#include "see/nvsee.h"
#include "see/state/state.h"

#include <QFile>
#include <QFont>
#include <QPainter>

#include <typeinfo>

TwICONS *wICONS = nullptr;

// The resource file lives in a static library: it is registered on first use.
static void RegistraFiguras()
{
  static const bool feito = [] {
    Q_INIT_RESOURCE(imagens);
    return true;
  }();
  (void)feito;
}

QPixmap Figura(const QString &nome)
{
  RegistraFiguras();
  QString caminho = ":/imagens/" + nome + ".png";
  return QFile::exists(caminho) ? QPixmap(caminho) : QPixmap();
}

QPixmap FiguraSigla(const QString &texto, const QColor &cor, int lado)
{
  QPixmap p(lado, lado);
  p.fill(Qt::transparent);
  QPainter g(&p);
  g.setRenderHint(QPainter::Antialiasing);
  g.setPen(cor.darker(140));
  g.setBrush(cor);
  g.drawRoundedRect(QRectF(0.5, 0.5, lado - 1, lado - 1), lado / 6.0, lado / 6.0);
  QFont f("Liberation Sans");
  f.setPixelSize(texto.size() > 1 ? lado * 7 / 16 : lado * 10 / 16);
  f.setBold(true);
  g.setFont(f);
  g.setPen(Qt::white);
  g.drawText(QRect(0, 0, lado, lado), Qt::AlignCenter, texto);
  return p;
}

TwICONS::TwICONS(QObject *pai) : QObject(pai)
{
  setObjectName("wICONS");
  for (int i = 0; i < NumeroIconsSEE; ++i) {
    QPixmap p = Figura("see/" + QString::number(i));
    IconsSEE << (p.isNull() ? QIcon() : QIcon(p));
  }
}

int TwICONS::IndicePonto(const NO *no)
{
  if (!no)
    return -1;
  return no->typ() == 'B' ? 9 : no->typ() == 'N' ? 10 : -1;
}

namespace {

template <class T>
bool Exata(const DEVICE *d)
{
  return typeid(*d) == typeid(T);
}

int Chave(DEVICE *d, int aberta)
{
  auto *s = static_cast<LOGICO *>(d)->state();
  return s && s->fechado(0) ? aberta + 1 : aberta;
}

} // namespace

int TwICONS::IndiceDispositivo(DEVICE *d)
{
  if (!d)
    return -1;
  if (Exata<LT>(d)) return 7;
  if (Exata<BARMTO>(d)) return 9;
  if (Exata<GERADOR>(d)) return 12;
  if (Exata<CAPACTR>(d)) return 13;
  if (Exata<REATOR>(d)) return 14;
  if (Exata<CARGA>(d)) return 15;
  if (Exata<ALIMTDR>(d)) return 16;
  if (Exata<DISP_SHT>(d)) return 17;
  if (Exata<OLTC>(d)) return 18;
  if (Exata<TRANSF>(d)) return 19;
  if (Exata<DISP_SER>(d)) return 20;
  if (Exata<DISJNT>(d)) return Chave(d, 23);
  if (Exata<SECCND>(d)) return Chave(d, 25);
  if (Exata<FUSIVEL>(d)) return Chave(d, 27);
  if (Exata<DISP_LOG>(d)) return 29;
  if (dynamic_cast<MEDIDOR *>(d)) return 30;
  if (dynamic_cast<RELE *>(d)) return 31;
  if (dynamic_cast<SCADA *>(d)) return 6;  // before RTU: a SCADA unit is a remote unit too
  if (dynamic_cast<RTU *>(d)) return 32;
  if (dynamic_cast<CCO *>(d)) return 5;
  return -1;
}

int TwICONS::IndiceContainer(const CONTAINER *c)
{
  if (!c)
    return -1;
  const std::type_info &t = typeid(*c);
  if (t == typeid(EMPRESA)) return 1;
  if (t == typeid(REGIAO)) return 2;
  if (t == typeid(AREA)) return 3;
  if (t == typeid(COSEE)) return 4;
  if (t == typeid(SUBEST)) return 8;
  if (t == typeid(MODULO)) return 21;
  return -1;
}
