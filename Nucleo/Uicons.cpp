#include "Nucleo/Uicons.h"

#include "see/devcpmd.h"
#include "see/nvdevcs.h"
#include "see/nvdistr.h"
#include "see/nvgrafo.h"
#include "see/nvsee.h"
#include "see/state/state.h"

#include <QApplication>
#include <QFile>
#include <QFont>
#include <QIconEngine>
#include <QPainter>
#include <QPixmapCache>
#include <QStyle>
#include <QStyleOption>
#include <QSvgRenderer>

#include <typeinfo>

TwICONS *wICONS = nullptr;

// The resource file lives in a static library: it is registered on first use (outside any
// namespace, where the macro declares the registration function).
static void RegistraFiguras()
{
  static const bool feito = [] {
    Q_INIT_RESOURCE(imagens);
    return true;
  }();
  (void)feito;
}

namespace {

QString Caminho(const QString &nome, const char *extensao)
{
  return ":/imagens/" + nome + extensao;
}

// The drawing of a picture, null when it has none; PNG pictures have no drawing.
QSvgRenderer *Desenho(const QString &nome)
{
  RegistraFiguras();
  static QHash<QString, QSvgRenderer *> desenhos;
  auto it = desenhos.constFind(nome);
  if (it != desenhos.constEnd())
    return *it;
  QSvgRenderer *r = nullptr;
  const QString caminho = Caminho(nome, ".svg");
  if (QFile::exists(caminho)) {
    r = new QSvgRenderer(caminho, qApp);
    if (!r->isValid()) {
      delete r;
      r = nullptr;
    }
  }
  desenhos.insert(nome, r);
  return r;
}

QPixmap Desenha(QSvgRenderer *r, QSize tamanho)
{
  QPixmap p(tamanho);
  p.fill(Qt::transparent);
  QPainter g(&p);
  r->render(&g, QRectF(QPointF(0, 0), tamanho));
  return p;
}

// Draws the picture at every size an icon is asked for; the looks of the other modes come from
// the style.
class MotorFigura : public QIconEngine
{
public:
  explicit MotorFigura(const QString &nome) : nome_(nome) {}

  void paint(QPainter *g, const QRect &r, QIcon::Mode modo, QIcon::State estado) override
  {
    const qreal escala = g->device() ? g->device()->devicePixelRatioF() : 1.0;
    QPixmap p = pixmap(r.size() * escala, modo, estado);
    p.setDevicePixelRatio(escala);
    g->drawPixmap(r, p);
  }

  QSize actualSize(const QSize &caixa, QIcon::Mode, QIcon::State) override
  {
    return Figura(nome_).size().scaled(caixa, Qt::KeepAspectRatio).boundedTo(caixa);
  }

  QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
  {
    return {Figura(nome_).size()};
  }

  QPixmap pixmap(const QSize &caixa, QIcon::Mode modo, QIcon::State estado) override
  {
    const QSize t = actualSize(caixa, modo, estado);
    const QString chave = QStringLiteral("vz:%1:%2x%3:%4")
                              .arg(nome_)
                              .arg(t.width())
                              .arg(t.height())
                              .arg(int(modo));
    QPixmap p;
    if (QPixmapCache::find(chave, &p))
      return p;
    p = Figura(nome_, t);
    if (modo != QIcon::Normal && modo != QIcon::Active && !p.isNull() && qobject_cast<QApplication *>(qApp)) {
      QStyleOption opcao;
      opcao.palette = QApplication::palette();
      p = QApplication::style()->generatedIconPixmap(modo, p, &opcao);
    }
    QPixmapCache::insert(chave, p);
    return p;
  }

  QIconEngine *clone() const override { return new MotorFigura(nome_); }
  QString key() const override { return QStringLiteral("VeltrazonFigura"); }

private:
  QString nome_;
};

} // namespace

QPixmap Figura(const QString &nome)
{
  if (QSvgRenderer *r = Desenho(nome))
    return Desenha(r, r->defaultSize());
  const QString png = Caminho(nome, ".png");
  return QFile::exists(png) ? QPixmap(png) : QPixmap();
}

QPixmap Figura(const QString &nome, const QSize &tamanho)
{
  if (tamanho.isEmpty())
    return {};
  if (QSvgRenderer *r = Desenho(nome))
    return Desenha(r, r->defaultSize().scaled(tamanho, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
  QPixmap p = Figura(nome);
  return p.isNull() || p.size() == tamanho ? p
                                           : p.scaled(tamanho, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

bool ExisteFigura(const QString &nome)
{
  RegistraFiguras();
  return Desenho(nome) || QFile::exists(Caminho(nome, ".png"));
}

QIcon Icone(const QString &nome)
{
  return ExisteFigura(nome) ? QIcon(new MotorFigura(nome)) : QIcon();
}

const QList<ListaFigura> &ListasFiguras()
{
  // The windows' picture lists, by the indexes their items carry.
  static const QList<ListaFigura> listas = {
      {"see", 92, 16, "0-32,65,91"},         // network objects (TwICONS); 91 the expand item
      {"arvore", 2, 16, "0-1"},              // main tree: area, substation
      {"ordem", 2, 16, "0-1"},               // column sort arrows: up, down
      {"marca", 4, 16, "1-3"},               // tick states: unticked, ticked, partly ticked
      {"seletor", 25, 16, "0,3-19,22-24"},   // network picker
      {"localiz", 9, 16, "0-2,4-8"},         // network search: kinds of object found
      {"progresso", 7, 74, "0-6"},           // busy frame: idle, then six animation frames
      {"areapainel", 12, 16, "0-11"},        // area panel: the count columns
      {"winds", 15, 16, "0-4,6-8,12-14"},    // one-line diagram tool bar
      {"defeito", 10, 80, "0-9"},            // short circuit: fault types ABC-T ... CA
      {"curtobarra", 4, 16, "0-3"},          // short circuit: buses, faulted buses
      {"curtodisp", 13, 16, "1-12"},         // short circuit: circuit kinds
      {"modal", 4, 12, "0-3"},               // modal analysis: stability classes
      {"fluxorela", 13, 16, "0-12"},         // load-flow report grids
      {"container", 4, 16, "0-3"},           // container picker: area, substation, company, island
      {"equivalente", 5, 16, "0-4"},         // network equivalent trees
      {"alteracao", 4, 16, "0-3"},           // load change: area, substation, load, generator
      {"agrupar", 6, 16, "0,1,3,5"},         // load-change report grouping
      {"vismodel", 12, 16, "0,2,4,6,10,11"}, // model viewer
      {"categoria", 5, 14, "0-4"},           // simulation log message categories
      {"medidores", 3, 16, "0-2"},           // meter trees: islands, meter
      {"ilhas", 2, 16, "0-1"},               // island report: inactive, active
      {"eventos", 11, 16, "0-10"},           // event list: sort arrows, then the kinds
      {"dispositivos", 12, 16, "0-11"},      // event dialogs' device picker
      {"estadorele", 5, 16, "0-4"},          // protection study: relay states
      {"navegar", 4, 16, "0-3"},             // first, previous, next, last
      {"gabarito", 2, 24, "0-1"},            // expected-response flags: clear, set
      {"geradores", 1, 48, "0"},             // generator picker
  };
  return listas;
}

QList<int> IndicesUsados(const ListaFigura &lista)
{
  QList<int> r;
  for (const QString &faixa : QString::fromLatin1(lista.usadas).split(',', Qt::SkipEmptyParts)) {
    const QStringList limites = faixa.split('-');
    const int de = limites.first().toInt(), ate = limites.last().toInt();
    for (int i = de; i <= ate; ++i)
      r << i;
  }
  return r;
}

QList<QIcon> ListaFiguras(const QString &nome)
{
  QList<QIcon> r;
  for (const ListaFigura &l : ListasFiguras())
    if (nome == QLatin1String(l.nome))
      for (int i = 0; i < l.tamanho; ++i)
        r << Icone(nome + '/' + QString::number(i));
  return r;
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
  IconsSEE = ListaFiguras("see").mid(0, NumeroIconsSEE);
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
