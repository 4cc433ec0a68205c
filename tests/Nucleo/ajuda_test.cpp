// The help pages: every context the windows open has its page, every link of every page resolves,
// and the table of contents reaches every page.
#include "Nucleo/Plataforma/Caixas.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

namespace {

const QString Pasta = QString(VZ_SOURCE_DIR) + "/help/";

QString Le(const QString &caminho)
{
  QFile f(caminho);
  return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

QString Pagina(int contexto)
{
  return QFileInfo(ArquivoAjuda(contexto)).fileName();
}

} // namespace

TEST(Ajuda, ArquivoDeCadaContexto)
{
  EXPECT_TRUE(ArquivoAjuda(77).endsWith("/help/77.html"));
  EXPECT_TRUE(ArquivoAjuda(0).endsWith("/help/0.html"));
  EXPECT_TRUE(ArquivoAjuda(AjudaConteudo).endsWith("/help/index.html"));
}

// The contexts the windows' help buttons and menus open.
TEST(Ajuda, CadaContextoDasJanelasTemPagina)
{
  const int contextos[] = {AjudaConteudo, 0, 5, 48, 59, 60, 61, 62, 63, 67, 68, 69, 70, 71, 72,
                           73, 74, 75, 77, 78, 79, 80, 81, 90, 91, 92, 93, 94, 96, 97, 98,
                           122, 148, 149, 150, 160};
  for (int c : contextos)
    EXPECT_TRUE(QFile::exists(Pasta + Pagina(c))) << c;
}

// The contexts the code asks for, read from the sources: Ajuda(n), or Ajuda(NOME) with NOME set
// to a number in the same file; an argument computed at run time is covered by the list above.
TEST(Ajuda, ContextosPedidosPeloCodigoTemPagina)
{
  static const QRegularExpression chamada(R"re(\bAjuda\(\s*([A-Za-z_][A-Za-z_0-9]*|\d+)\s*\))re");
  int resolvidos = 0;
  QDirIterator it(QString(VZ_SOURCE_DIR) + "/Nucleo", {"*.cpp", "*.h"}, QDir::Files,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString arquivo = it.next();
    const QString texto = Le(arquivo);
    for (auto m = chamada.globalMatch(texto); m.hasNext();) {
      const QString arg = m.next().captured(1);
      bool numero = false;
      int contexto = arg.toInt(&numero);
      if (arg == "AjudaConteudo") {
        contexto = AjudaConteudo;
      } else if (!numero) {
        const QRegularExpression definicao("\\b" + arg + R"re(\s*(?:=|\{|\()\s*(\d+)\s*[;},)])re");
        const auto d = definicao.match(texto);
        if (!d.hasMatch())
          continue;
        contexto = d.captured(1).toInt();
      }
      ++resolvidos;
      EXPECT_TRUE(QFile::exists(Pasta + Pagina(contexto))) << arquivo.toStdString() << ": " << contexto;
    }
  }
  EXPECT_GT(resolvidos, 3);
}

// Links between pages and to the style sheet resolve, anchors included; every page links the
// style sheet, has a title and can be reached from the table of contents.
TEST(Ajuda, LinksResolvemEOIndiceAlcancaTodas)
{
  static const QRegularExpression ref(R"re(\b(?:href|src)\s*=\s*"([^"]*)")re");
  static const QRegularExpression id(R"re(\bid\s*=\s*"([^"]*)")re");
  const QStringList paginas = QDir(Pasta).entryList({"*.html"}, QDir::Files);
  ASSERT_TRUE(paginas.contains("index.html"));
  QMap<QString, QSet<QString>> alvos;
  for (const QString &p : paginas) {
    const QString texto = Le(Pasta + p);
    SCOPED_TRACE(p.toStdString());
    EXPECT_TRUE(texto.contains(R"(<link rel="stylesheet" href="estilo.css">)"));
    EXPECT_TRUE(texto.contains("<title>") && texto.contains("<h1>"));
    EXPECT_TRUE(texto.contains(R"(<meta charset="utf-8">)"));
    QSet<QString> ids;
    for (auto m = id.globalMatch(texto); m.hasNext();)
      ids.insert(m.next().captured(1));
    for (auto m = ref.globalMatch(texto); m.hasNext();) {
      const QString destino = m.next().captured(1);
      if (destino.contains("://") || destino.startsWith("mailto:"))
        continue;
      const QString arquivo = destino.section('#', 0, 0), ancora = destino.section('#', 1);
      EXPECT_FALSE(arquivo.contains("..")) << destino.toStdString();
      const QString alvo = arquivo.isEmpty() ? p : arquivo;
      EXPECT_TRUE(QFile::exists(Pasta + alvo)) << destino.toStdString();
      if (!ancora.isEmpty()) {
        QSet<QString> idsAlvo;
        for (auto n = id.globalMatch(Le(Pasta + alvo)); n.hasNext();)
          idsAlvo.insert(n.next().captured(1));
        EXPECT_TRUE(idsAlvo.contains(ancora)) << destino.toStdString();
      }
      if (alvo.endsWith(".html"))
        alvos[p].insert(alvo);
    }
  }
  QSet<QString> alcancadas{"index.html"};
  QStringList fila{"index.html"};
  while (!fila.isEmpty())
    for (const QString &a : alvos.value(fila.takeFirst()))
      if (!alcancadas.contains(a)) {
        alcancadas.insert(a);
        fila << a;
      }
  for (const QString &p : paginas)
    EXPECT_TRUE(alcancadas.contains(p)) << p.toStdString() << " is not reached from the index";
}
