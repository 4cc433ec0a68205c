// The log lists: message categories, the row of a record, batches, saving, and the event log
// window over the whole simulation log.
#include "Nucleo/Aplicativos/Simulacao/Ulink_simulacao.h"
#include "Nucleo/Aplicativos/Simulacao/Ulog.h"
#include "Nucleo/Aplicativos/Simulacao/Ulog_simulacao.h"
#include "Nucleo/Globais.h"
#include "Nucleo/Plataforma/Textos.h"
#include "roteiro.h"
#include "tests/Nucleo/rede.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using simulacao::LinhaLog;
using simulacao::LogSimulacao;

LogSimulacao Registro(double t, const QString &mensagem, const QString &tipo = {}, void *objeto = nullptr)
{
  LogSimulacao r;
  r.tempo = t;
  r.tipo = tipo;
  // The same address goes into both fields with no adjustment, as a cast from void* makes none.
  // Only the field that matches the caller's pointer type is usable.
  r.dispositivoLog = static_cast<DEVICE *>(objeto);
  r.noLog = static_cast<NO *>(objeto);
  r.mensagem = mensagem;
  return r;
}

QStringList Linhas(const QString &caminho)
{
  QFile f(caminho);
  // An expectation, because the fatal assertions of gtest need a function that returns void. Empty
  // parts are skipped below, so the final line break adds no extra line.
  EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << caminho.toStdString();
  return QString::fromLatin1(f.readAll()).split("\r\n", Qt::SkipEmptyParts);
}

TEST(CategoriaMensagem, FrasesNaOrdem)
{
  // Matching is literal and case-sensitive. DESSENSIBILIZOU contains SENSIBILIZOU, yet gets 0 and
  // not 2, so that rule cannot be a plain search anywhere in the text; the one for divergencia
  // does match in the middle.
  const struct
  {
    const char *mensagem;
    int categoria;
  } casos[] = {
      {"O numero de ilhas mudou de 1 para 2.", 3},
      {"Alternou para a simulação completa", 3},
      {"N?O CONVERGENCIA DETECTADA", 4},
      {"Divergencia detectada.", 0},  // capital D
      {"passo com divergencia", 4},
      {"simulacao INTERROMPIDA pelo usuário", 4},
      {"A simulação apresenta inconsistências.", 0},  // accented: no literal '?'
      {"A simula??o apresenta inconsist?ncias.", 4},
      {"APLICADO CURTO-CIRCUITO EM BARRA", 1},
      {"OPEROU RELE DE PROTECAO", 1},
      {"TERIA OPERADO RELE", 1},
      {"APLICADA CURVA EM PAR?METRO DE EQUIPAMENTO", 0},
      {"APLICADA CURVA EM PARAMETRO DE EQUIPAMENTO", 1},
      {"DESSENSIBILIZOU RELE DE PROTECAO", 0},
      {"SENSIBILIZOU RELE DE PROTECAO", 2},
      // The first rule that matches wins.
      {"O numero de ilhas mudou; OPEROU RELE", 3},
      {"Simulação iniciada.", 0},
      {"", 0},
  };
  for (const auto &c : casos)
    EXPECT_EQ(CategoriaMensagem(QString::fromUtf8(c.mensagem)), c.categoria) << c.mensagem;
}

TEST(ListViewAdaptador, LinhaDeUmRegistro)
{
  RedeAtual rede;
  SUBEST *se = rede.subest(rede.raiz(), 1, "SE-A");
  BARMTO *b = rede.barra(se, 7);
  // One bar seen through two of its bases. The two pointers may hold different addresses, so
  // neither can stand in for the other through a void*.
  NO *no = b;
  DEVICE *d = b;

  // Times show at least three decimals and at most five: 1.5 gives 1.500 and 0.1234567 is rounded
  // to 0.12346. Without a type the object is ignored, and without an object the type is, but the
  // category still comes from the message.
  const struct
  {
    const char *nome;
    LogSimulacao registro;
    std::array<const char *, 4> textos; // time, substation, equipment, name
    int categoria;
  } casos[] = {
      {"tempo curto", Registro(1.5, "x"), {"1.500", "", "", ""}, 0},
      {"tempo longo", Registro(0.1234567, "x"), {"0.12346", "", "", ""}, 0},
      {"DEVC sem objeto", Registro(2.0, "OPEROU RELE", "DEVC"), {"2.000", "", "", ""}, 1},
      {"sem tipo com objeto", Registro(2.0, "x", "", d), {"2.000", "", "", ""}, 0},
      {"NO", Registro(3.0, "x", "NO", no), {"3.000", "SE-A", "NO", "7"}, 0},
      {"DEVC", Registro(3.0, "x", "DEVC", d), {"3.000", "SE-A", "BARMTO", "B7"}, 0},
  };
  for (const auto &c : casos) {
    SCOPED_TRACE(c.nome);
    // Both object fields as the sink fills them: the one the kind names is read.
    LogSimulacao r = c.registro;
    // Registro stored one address in both fields, so the field the type names is set again from a
    // properly converted pointer before it is read.
    if (r.tipo == "NO")
      r.noLog = no;
    if (r.tipo == "DEVC" || r.tipo.isEmpty())
      r.dispositivoLog = r.dispositivoLog ? d : nullptr;
    LinhaLog l;
    ASSERT_TRUE(simulacao::ListViewAdaptador::PreencheItem(&r, &l));
    // Column 0 carries no text, so the four expected texts are compared with columns 1 to 4.
    EXPECT_EQ(l.textos[0], "");
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(l.textos[static_cast<std::size_t>(i + 1)], QString::fromUtf8(c.textos[static_cast<std::size_t>(i)]));
    EXPECT_EQ(l.textos[5], r.mensagem);
    EXPECT_EQ(l.categoria, c.categoria);
  }
  LinhaLog l;
  // A null record or a null row is refused with false instead of being read.
  EXPECT_FALSE(simulacao::ListViewAdaptador::PreencheItem(nullptr, &l));
  const LogSimulacao r = Registro(1, "x");
  EXPECT_FALSE(simulacao::ListViewAdaptador::PreencheItem(&r, nullptr));
}

TEST(ListViewAdaptador, ColunasLotesESalva)
{
  QTableView lista;
  // The columns the list had before are replaced by the six.
  QStandardItemModel antigo(0, 5);
  // The view does not own this model, so replacing it leaves the object to the test's own scope.
  lista.setModel(&antigo);
  simulacao::ListViewAdaptador a(&lista);
  a.ConfiguraColunas();
  ASSERT_EQ(lista.model(), a.Modelo());
  QStringList titulos;
  for (int i = 0; i < a.Modelo()->columnCount(); ++i)
    titulos << a.Modelo()->headerData(i, Qt::Horizontal).toString();
  EXPECT_EQ(titulos, QStringList({"", "Tempo", "Subestação", "Equipamento", "Nome", "Mensagem"}));
  EXPECT_EQ(lista.columnWidth(0), 25);
  EXPECT_EQ(lista.columnWidth(1), 60);

  a.Preenche({});
  EXPECT_EQ(a.Modelo()->rowCount(), 0);

  // Rows added one by one arrive in one batch once the event loop turns.
  int insercoes = 0;
  // Counts insertions, not rows: five added records must cause a single signal.
  QObject::connect(a.Modelo(), &QAbstractItemModel::rowsInserted, &lista, [&] { ++insercoes; });
  for (int i = 0; i < 5; ++i)
    a.Adiciona(Registro(0.5 * i, QString("registro %1").arg(i)));
  // Nothing is in the model yet; the rows wait until the event loop turns.
  EXPECT_EQ(a.Modelo()->rowCount(), 0);
  QCoreApplication::processEvents();
  EXPECT_EQ(a.Modelo()->rowCount(), 5);
  EXPECT_EQ(insercoes, 1);
  EXPECT_EQ(a.Modelo()->index(4, 5).data().toString(), "registro 4");
  EXPECT_EQ(a.Modelo()->index(4, 1).data().toString(), "2.000");

  // Text and CSV, without title lines: the column captions, then the rows.
  QTemporaryDir pasta;
  const QString txt = pasta.filePath("log.txt"), csv = pasta.filePath("log.csv");
  // The number is the filter the script picks in the save dialog: 1 writes text and 3, further
  // down, writes CSV.
  roteiro().EsperaArquivo(txt, 1);
  a.Salva();
  const QStringList texto = Linhas(txt);
  // One line of captions and the five rows.
  ASSERT_EQ(texto.size(), 6);
  EXPECT_TRUE(texto[0].contains("Mensagem"));
  EXPECT_TRUE(texto[1].contains("registro 0"));
  EXPECT_TRUE(texto[5].contains("2.000"));
  ASSERT_FALSE(roteiro().Pedidos().empty());
  EXPECT_EQ(roteiro().Pedidos().back().arquivo.titulo, "Salvar");
  EXPECT_EQ(roteiro().Pedidos().back().arquivo.nome, "Log");
  roteiro().EsperaArquivo(csv, 3);
  a.Salva();
  const QStringList linhasCsv = Linhas(csv);
  ASSERT_EQ(linhasCsv.size(), 6);
  EXPECT_EQ(linhasCsv[2], ",0.500,,,,registro 1");

  // A file that cannot be written: the box, with its reason.
  roteiro().EsperaArquivo(pasta.filePath("falta/log.txt"), 1);
  roteiro().EsperaCaixa(Resposta::Ok, "N?o foi poss?vel salvar o arquivo!");
  a.Salva();
  EXPECT_EQ(a.Modelo()->rowCount(), 5);
}

struct JanelaLog : ::testing::Test
{
  // The log outlives each test, so it is emptied on both sides and no test sees another's records.
  JanelaLog() { LogsSimulacao.Limpa(); }
  ~JanelaLog() override { LogsSimulacao.Limpa(); }
};

TEST_F(JanelaLog, MostraTodoOLogELimpa)
{
  TwLOG w;
  EXPECT_EQ(w.windowTitle(), "Relatório de Eventos");
  w.show();
  EXPECT_EQ(w.lstViewLog->model()->rowCount(), 0);
  EXPECT_FALSE(w.ButtonSalvar->isEnabled());
  EXPECT_FALSE(w.ButtonLimpar->isEnabled());
  // Hidden while the records are written, because the list is filled when the window is shown.
  w.hide();

  // Two runs' records, in the order written.
  for (int corrida = 0; corrida < 2; ++corrida)
    for (int i = 0; i < 3; ++i)
      AdicionaLogSimulacao(i, QString(), nullptr, QString("corrida %1 registro %2").arg(corrida).arg(i));
  w.show();
  ASSERT_EQ(w.lstViewLog->model()->rowCount(), 6);
  // Three records per run: row 4 is run 4 / 3 = 1, record 4 % 3 = 1.
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(w.lstViewLog->model()->index(i, 5).data().toString(),
              QString("corrida %1 registro %2").arg(i / 3).arg(i % 3));
  EXPECT_TRUE(w.ButtonSalvar->isEnabled());
  EXPECT_TRUE(w.ButtonLimpar->isEnabled());

  // Saved as text, it reads back row by row.
  QTemporaryDir pasta;
  roteiro().EsperaArquivo(pasta.filePath("r.txt"), 1);
  w.ButtonSalvar->click();
  // The captions plus the six records.
  EXPECT_EQ(Linhas(pasta.filePath("r.txt")).size(), 7);
  EXPECT_EQ(roteiro().Pedidos().back().arquivo.titulo, "Salvar Relatório");
  // Only the prefix is checked, since the rest comes from the current date and time.
  EXPECT_TRUE(roteiro().Pedidos().back().arquivo.nome.startsWith("Log "));

  // Answering no leaves both the global log and the list as they were; answering yes, below,
  // empties the two together.
  roteiro().EsperaCaixa(Resposta::Nao, Texto(1114));
  w.ButtonLimpar->click();
  EXPECT_EQ(LogsSimulacao.Tamanho(), 6u);
  EXPECT_EQ(w.lstViewLog->model()->rowCount(), 6);

  roteiro().EsperaCaixa(Resposta::Sim, Texto(1114));
  w.ButtonLimpar->click();
  EXPECT_EQ(LogsSimulacao.Tamanho(), 0u);
  EXPECT_EQ(w.lstViewLog->model()->rowCount(), 0);
  EXPECT_FALSE(w.ButtonSalvar->isEnabled());
  EXPECT_FALSE(w.ButtonLimpar->isEnabled());

  // Closing only hides; the next showing refills.
  AdicionaLogSimulacao(9.0, QString(), nullptr, "depois");
  w.reject();
  EXPECT_EQ(w.result(), TwLOG::Fechar);
  w.show();
  // One row, because the earlier records were cleared: showing the window reads the log afresh and
  // does not add to the old rows.
  EXPECT_EQ(w.lstViewLog->model()->rowCount(), 1);
}

TEST_F(JanelaLog, NomeDoArquivoProposto)
{
  // Day 13 cannot be taken for a month, so the expected text also fixes the order of the date.
  // Slashes and colons become dashes, as Windows does not accept them in file names.
  const QDateTime quando(QDate(2021, 12, 13), QTime(2, 30, 15));
  EXPECT_EQ(TwLOG::NomeArquivo(quando, QLocale(QLocale::Portuguese, QLocale::Brazil)),
            "Log 13-12-2021 02-30-15");
}

TEST_F(JanelaLog, CasoFechadoEsvaziaRegistros)
{
  TemposRegistrados.add(0.0);
  TemposRegistrados.add(0.1);
  AdicionaLogSimulacao(0.1, QString(), nullptr, "x");
  TwLOG w;
  // LimpaRegistrosSimulacao reaches the open window through this global. It is set back to null
  // before the test ends, or it would point to a destroyed window.
  wLOG = &w;
  w.show();
  ASSERT_EQ(w.lstViewLog->model()->rowCount(), 1);
  LimpaRegistrosSimulacao();
  wLOG = nullptr;
  EXPECT_EQ(TemposRegistrados.n, 0);
  EXPECT_EQ(LogsSimulacao.Tamanho(), 0u);
  EXPECT_EQ(w.lstViewLog->model()->rowCount(), 0);
}

TEST_F(JanelaLog, Foto)
{
  // Rows 0, 4 and 8 carry a category 1 message and the others category 0, so the picture shows
  // both kinds.
  for (int i = 0; i < 12; ++i)
    AdicionaLogSimulacao(0.01 * i, QString(), nullptr,
                         i % 4 == 0 ? QString("APLICADO CURTO-CIRCUITO EM BARRA") : QString("Simulação iniciada."));
  TwLOG w;
  SalvaFoto(&w, "wLOG");
}

} // namespace
