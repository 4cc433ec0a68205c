// The program's pictures: every list entry in use and every picture name the windows' code asks
// for resolves to a picture that is not blank; the icons derive their disabled look. Contact
// sheets of the lists and of every drawing go to imagens/ in the test folder, to be looked at.
#include "Nucleo/Uicons.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

namespace {

// Opaque pixels of a picture: a drawing that failed to draw has none.
int PixelsVisiveis(const QPixmap &p)
{
  const QImage i = p.toImage().convertToFormat(QImage::Format_ARGB32);
  int n = 0;
  for (int y = 0; y < i.height(); ++y)
    for (int x = 0; x < i.width(); ++x)
      n += qAlpha(i.pixel(x, y)) > 0;
  return n;
}

// Pictures side by side with their names under them, enlarged by the scale.
void SalvaFolha(const QString &arquivo, const QStringList &nomes, int escala)
{
  int lado = 16;
  for (const QString &n : nomes)
    lado = std::max({lado, Figura(n).width(), Figura(n).height()});
  const int celula = std::max(lado * escala, 84) + 12, colunas = std::max(1, 1200 / celula);
  const int linhas = (static_cast<int>(nomes.size()) + colunas - 1) / colunas;
  QImage folha(colunas * celula, linhas * (celula + 14), QImage::Format_ARGB32);
  folha.fill(Qt::white);
  QPainter g(&folha);
  QFont f("DejaVu Sans");
  f.setPixelSize(10);
  g.setFont(f);
  for (int k = 0; k < nomes.size(); ++k) {
    const QPixmap p = Figura(nomes[k]);
    const QPoint canto((k % colunas) * celula + 6, (k / colunas) * (celula + 14) + 4);
    g.fillRect(QRect(canto, p.size() * escala), QColor(242, 244, 246));
    g.drawImage(QRect(canto, p.size() * escala), p.toImage());
    g.setPen(Qt::black);
    g.drawText(canto + QPoint(0, p.height() * escala + 12), nomes[k]);
  }
  g.end();
  QDir().mkpath("imagens");
  EXPECT_TRUE(folha.save("imagens/" + arquivo + ".png"));
}

QString Nome(const ListaFigura &l, int i)
{
  return QString::fromLatin1(l.nome) + '/' + QString::number(i);
}

} // namespace

TEST(Figuras, EntradasEmUsoDasListas)
{
  QSet<QString> nomes;
  for (const ListaFigura &l : ListasFiguras()) {
    SCOPED_TRACE(l.nome);
    EXPECT_FALSE(nomes.contains(l.nome)) << "two lists of one name";
    nomes.insert(l.nome);
    const QList<int> usadas = IndicesUsados(l);
    ASSERT_FALSE(usadas.isEmpty());
    QStringList folha;
    for (int i : usadas) {
      ASSERT_LT(i, l.tamanho);
      const QPixmap p = Figura(Nome(l, i), QSize(l.lado, l.lado));
      ASSERT_FALSE(p.isNull()) << Nome(l, i).toStdString();
      EXPECT_EQ(std::max(p.width(), p.height()), l.lado) << Nome(l, i).toStdString();
      EXPECT_GT(PixelsVisiveis(p), 0) << Nome(l, i).toStdString();
      folha << Nome(l, i);
    }
    const QList<QIcon> icones = ListaFiguras(l.nome);
    ASSERT_EQ(icones.size(), l.tamanho);
    for (int i = 0; i < l.tamanho; ++i)
      EXPECT_EQ(icones[i].isNull(), !usadas.contains(i)) << Nome(l, i).toStdString();
    SalvaFolha("lista-" + QString::fromLatin1(l.nome), folha, l.lado <= 24 ? 4 : 1);
  }
  EXPECT_TRUE(ListaFiguras("nenhuma").isEmpty());
  EXPECT_TRUE(Figura("nenhuma").isNull());
  EXPECT_TRUE(Icone("nenhuma").isNull());
}

// Every drawing of the resource file draws something at its own size.
TEST(Figuras, TodosOsDesenhosDesenham)
{
  QStringList desenhos;
  Figura("logo"); // registers the resource file
  QDirIterator it(":/imagens", {"*.svg"}, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    QString n = it.next().mid(QString(":/imagens/").size());
    n.chop(4);
    desenhos << n;
  }
  ASSERT_GT(desenhos.size(), 100);
  desenhos.sort();
  QSet<QString> listas;
  for (const ListaFigura &l : ListasFiguras())
    listas.insert(l.nome);
  QStringList pequenos, grandes;
  for (const QString &n : desenhos) {
    SCOPED_TRACE(n.toStdString());
    const QPixmap p = Figura(n);
    ASSERT_FALSE(p.isNull());
    EXPECT_GT(PixelsVisiveis(p), p.width() * p.height() / 50);
    if (!listas.contains(n.section('/', 0, 0))) // list entries have their own sheets
      (std::max(p.width(), p.height()) <= 24 ? pequenos : grandes) << n;
  }
  SalvaFolha("desenhos-pequenos", pequenos, 3);
  SalvaFolha("desenhos-grandes", grandes, 1);
}

// The names and lists the windows' code asks for, read from the sources: a literal given to
// Figura or Icone, or any literal that begins with a picture folder or list ("acao/salvar" in a
// table of actions), must resolve; a literal followed by '+' names a list ("see/" + index) that
// must be registered.
TEST(Figuras, NomesPedidosPeloCodigoExistem)
{
  QSet<QString> listas, pastas;
  for (const ListaFigura &l : ListasFiguras())
    listas.insert(l.nome);
  Figura("logo"); // registers the resource file
  for (const QString &p : QDir(":/imagens").entryList(QDir::Dirs | QDir::NoDotAndDotDot))
    pastas.insert(p);
  ASSERT_TRUE(pastas.contains("acao"));
  static const QRegularExpression chamada(R"re(\b(Figura|Icone|ListaFiguras)\(\s*"([^"/]*)"\s*[,)])re");
  static const QRegularExpression caminho(R"re("([a-z]+)/([^"]*)"\s*(\+?))re");
  int pedidos = 0;
  QDirIterator it(QString(VZ_SOURCE_DIR) + "/Nucleo", {"*.cpp", "*.h"}, QDir::Files,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString arquivo = it.next();
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Include lines name source folders ("see/nvsee.h"), never pictures.
    static const QRegularExpression inclusao("^\\s*#\\s*include[^\\n]*", QRegularExpression::MultilineOption);
    const QString texto = QString::fromUtf8(f.readAll()).replace(inclusao, QString());
    auto onde = [&](const QRegularExpressionMatch &r) {
      const int linha = static_cast<int>(texto.left(r.capturedStart()).count('\n')) + 1;
      return QString("%1:%2 %3").arg(arquivo).arg(linha).arg(r.captured(0)).toStdString();
    };
    for (auto m = chamada.globalMatch(texto); m.hasNext();) {
      const auto r = m.next();
      SCOPED_TRACE(onde(r));
      ++pedidos;
      if (r.captured(1) == "ListaFiguras")
        EXPECT_TRUE(listas.contains(r.captured(2)));
      else
        EXPECT_TRUE(ExisteFigura(r.captured(2)));
    }
    for (auto m = caminho.globalMatch(texto); m.hasNext();) {
      const auto r = m.next();
      const QString pasta = r.captured(1), resto = r.captured(2);
      if (!listas.contains(pasta) && !pastas.contains(pasta))
        continue;
      SCOPED_TRACE(onde(r));
      ++pedidos;
      if (r.captured(3) == "+")
        EXPECT_TRUE(resto.isEmpty() && listas.contains(pasta));
      else
        EXPECT_TRUE(ExisteFigura(pasta + '/' + resto));
    }
  }
  EXPECT_GT(pedidos, 20);
}

TEST(Figuras, IconeDerivaOAspectoDesabilitado)
{
  const QIcon i = Icone("acao/salvar");
  ASSERT_FALSE(i.isNull());
  const QImage normal = i.pixmap(24, QIcon::Normal).toImage();
  const QImage desabilitado = i.pixmap(24, QIcon::Disabled).toImage();
  EXPECT_EQ(normal.size(), QSize(24, 24));
  EXPECT_EQ(desabilitado.size(), QSize(24, 24));
  EXPECT_NE(normal, desabilitado);
  EXPECT_GT(PixelsVisiveis(QPixmap::fromImage(desabilitado)), 0);
  // Drawn again at each size, not scaled from one picture.
  EXPECT_EQ(i.pixmap(48).size(), QSize(48, 48));
  EXPECT_EQ(Icone("abertura").pixmap(QSize(250, 250)).size(), QSize(250, 155));
}
