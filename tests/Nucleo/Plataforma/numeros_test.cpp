// Number formatting and reading, text tables and encodings of the platform layer.
#include "Nucleo/Plataforma/Caixas.h"
#include "Nucleo/Plataforma/Codificacao.h"
#include "Nucleo/Plataforma/Numeros.h"
#include "Nucleo/Plataforma/Textos.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

#include <clocale>
#include <cmath>

#include <gtest/gtest.h>

// Checks number formatting and reading, the numbered text table, the conversion to Windows-1252
// and the translation of file filters. Most tests run a table of inputs with expected results. The
// text-table test instead scans the program's sources for the numbers they use, so it needs the
// source tree at run time.
TEST(FormatFloat, Padroes)
{
  // A 0 forces a digit and a # drops trailing zeros: with "0.000##", 0.01 gives "0.010" and
  // 0.0123456 gives "0.01235". Rounding follows the decimal value, half away from zero, so 2.675
  // gives "2.68" although its binary value lies slightly below. Rounding comes before grouping:
  // 999.99999 becomes "1,000".
  struct Caso
  {
    const char *padrao;
    double valor;
    const char *esperado;
  } casos[] = {
      {"#0.000", 0.0004, "0.000"},
      {"#0.000", 12.3456, "12.346"},
      {"#0.000", -0.0004, "0.000"},      // rounds to zero: no sign
      {"0.000", -1.0005, "-1.001"},      // half away from zero
      {"0.00", 2.675, "2.68"},
      {"0.00", 0.125, "0.13"},
      {"0.00", -0.125, "-0.13"},
      {"0.#####", 2.0, "2"},
      {"0.#####", 0.1 + 0.2, "0.3"},
      {"0.#####", 1234567.123456, "1234567.12346"},
      {"0.#####", -0.000004, "0"},
      {"0.000##", 0.01, "0.010"},
      {"0.000##", 0.0123456, "0.01235"},
      {"0", 2.5, "3"},
      {"0", -2.5, "-3"},
      {"0", 0.0, "0"},
      {"0", -0.0, "0"},
      {"0.", 12.7, "13"},
      {"#,##0.####", 1234567.5, "1,234,567.5"},
      {"#,##0.####", 999.99999, "1,000"},
      {"# ##0.#", 1234.56, "1 234.6"},
      {"# ##0.#", 12, "12"},
      {"#0.00", 99.995, "100.00"},
      {"0.0000", 1e-9, "0.0000"},
      {"0.0000", 123456789012.5, "123456789012.5000"},
      {"0.######", 1e20, "100000000000000000000"},
      {"0.000000", 0.9999995, "1.000000"},
  };
  for (const Caso &c : casos)
    EXPECT_EQ(FormatFloat(c.padrao, c.valor), c.esperado) << c.padrao << " " << c.valor;
  // Values that are not finite ignore the pattern.
  EXPECT_EQ(FormatFloat("0.00", NAN), "NAN");
  EXPECT_EQ(FormatFloat("0.00", -INFINITY), "-INF");
}

TEST(TextoParaReal, LeSoPontoDecimal)
{
  struct Caso
  {
    const char *texto;
    bool numero;
    double valor;
  } casos[] = {
      {"", true, 0},        {"   ", true, 0},     {"1.5", true, 1.5},  {" -2.25 ", true, -2.25},
      {"+3", true, 3},      {".5", true, 0.5},    {"5.", true, 5},     {"1e3", true, 1000},
      {"1.5E-2", true, 0.015}, {"1e-400", true, 0},
      {"1,5", false, 0},    {"abc", false, 0},    {"1e", false, 0},    {"1.2.3", false, 0},
      {"-", false, 0},      {".", false, 0},      {"inf", false, 0},   {"nan", false, 0},
      {"0x10", false, 0},   {"1e999", false, 0},  {"1 2", false, 0},   {"--1", false, 0},
  };
  for (const Caso &c : casos) {
    // Blank text reads as 0 but does not count as a number, so the two functions differ there.
    // Underflow such as 1e-400 is accepted as 0, while the overflow 1e999 is refused.
    EXPECT_EQ(EhNumero(c.texto), c.numero && QString(c.texto).trimmed() != "") << c.texto;
    if (c.numero)
      EXPECT_DOUBLE_EQ(TextoParaReal(c.texto), c.valor) << c.texto;
    else
      EXPECT_THROW(TextoParaReal(c.texto), ErroConversao) << c.texto;
  }
}

TEST(TextoParaReal, IgnoraLocaleDoUsuario)
{
  if (!std::setlocale(LC_NUMERIC, "pt_BR.UTF-8"))
    GTEST_SKIP() << "locale pt_BR.UTF-8 ausente";
  EXPECT_DOUBLE_EQ(TextoParaReal("1.25"), 1.25);
  EXPECT_FALSE(EhNumero("1,25"));
  EXPECT_EQ(FormatFloat("0.00", 1.25), "1.25");
  // setlocale acts on the whole process, so the C locale is restored for the tests that follow.
  std::setlocale(LC_NUMERIC, "C");
}

// Every number the GUI's sources ask of the string table is in it.
TEST(Textos, NumerosPedidosExistem)
{
  // Matches calls with a literal number, such as MsgErroId(1101), and captures the number. Calls
  // that pass a variable are not covered.
  QRegularExpression chamada(R"(\b(?:Texto|Msg(?:Erro|Aviso|Atencao|Confirmacao)Id)\(\s*(\d+))");
  int vistos = 0;
  QDirIterator it(VZ_SOURCE_DIR "/Nucleo", {"*.cpp", "*.h"}, QDir::Files,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    QFile f(it.next());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QString fonte = QString::fromUtf8(f.readAll());
    for (auto m = chamada.globalMatch(fonte); m.hasNext();) {
      int n = m.next().captured(1).toInt();
      ++vistos;
      EXPECT_TRUE(ExisteTexto(n)) << n << " em " << f.fileName().toStdString();
    }
  }
  // Without a single match the loop above would pass without checking anything.
  EXPECT_GT(vistos, 0);
  EXPECT_EQ(Texto(1001), "Erro");
  EXPECT_EQ(Texto(1002), "Atenção");
  EXPECT_EQ(Texto(1109).count('\n'), 2);
  EXPECT_TRUE(Texto(9).isEmpty());
  auto nums = NumerosTextos();
  EXPECT_TRUE(std::is_sorted(nums.begin(), nums.end()));
  // In a sorted list equal numbers are neighbours, so finding no equal pair proves that no number
  // appears twice.
  EXPECT_EQ(std::adjacent_find(nums.begin(), nums.end()), nums.end());
}

TEST(Codificacao, Windows1252ComCrLf)
{
  QString t = QString::fromUtf8("Tensão € “x” ✓\nfim\r\nok");
  QByteArray b = ParaArquivo8Bits(t);
  // A lone line feed becomes CR LF while an existing CR LF is not doubled. The check mark does not
  // exist in Windows-1252 and turns into a question mark.
  EXPECT_EQ(b, QByteArray("Tens\xE3o \x80 \x93x\x94 ?\r\nfim\r\nok"));
  EXPECT_EQ(DeWindows1252(ParaWindows1252(QString::fromUtf8("ação – ÿ"))),
            QString::fromUtf8("ação – ÿ"));
  EXPECT_EQ(DoMotor(ParaMotor(QString::fromUtf8("Subestação"))), QString::fromUtf8("Subestação"));
  EXPECT_TRUE(DoMotor(static_cast<const char *>(nullptr)).isEmpty());
}

TEST(Caixas, FiltroDeArquivo)
{
  EXPECT_EQ(FiltroQt("Arquivo Texto (*.txt)|*.txt"), "Arquivo Texto (*.txt)");
  // Descriptions and patterns alternate between the bars, and semicolons become blanks. A
  // description that already shows its pattern, as in the case above, does not get it twice.
  EXPECT_EQ(FiltroQt("Casos|*.fdx;*.xml|Todos|*.*"), "Casos (*.fdx *.xml);;Todos (*.*)");
  EXPECT_EQ(FiltroQt(""), "");
}
