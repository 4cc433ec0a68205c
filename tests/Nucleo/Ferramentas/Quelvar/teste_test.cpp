// The protection test on the generator-protection example: the test file, the template dialog,
// the inconsistency report, the contingency list of the study window and the reload of the case
// between two contingencies.
#include "Nucleo/Eventos/Ueventos.h"
#include "Nucleo/Ferramentas/Quelvar/Uquelvar.h"
#include "Nucleo/Ferramentas/Quelvar/Uquelvar_gabarito.h"
#include "Nucleo/Ferramentas/Quelvar/Uquelvar_relatorio.h"
#include "Nucleo/Ferramentas/Quelvar/Uquelvar_teste.h"
#include "Nucleo/Ferramentas/Quelvar/Uquelvar_topologia.h"
#include "Nucleo/Plataforma/Codificacao.h"
#include "Nucleo/Uinterf.h"
#include "Nucleo/Uprompt.h"
#include "Nucleo/Usee.h"
#include "see/models/models.h"
#include "roteiro.h"
#include "protecao.h"

#include "apps/events.h"
#include "apps/eventscc.h"
#include "io/ioxml/iograph.h"
#include "io/ioxml/iomodel.h"
#include "io/ioxml/loadxml.h"
#include "see/devcpmd.h"
#include "see/nvdevcs.h"
#include "utils/global.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <QtTest/QTest>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTemporaryDir>
#include <QTreeView>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

using simulacao::ContingenciaSimulacao;
using simulacao::DadosSimulacao;
using simulacao::ListaContingencias;

// Fixture for the tests that need the protection case but no window. It adds to CasoProtecao a
// temporary folder, builders for contingencies and files, and the cleanup of the global event
// list. The network `see` and the generator `ug` come from the base, and PaginaTeste builds the
// study window on top.
class TesteProtecao : public CasoProtecao
{
protected:
  // The base goes first because the tests work on the case it prepares. A failed ASSERT returns
  // from this function alone, so a derived SetUp has to ask for itself whether this one failed.
  void SetUp() override
  {
    CasoProtecao::SetUp();
    ASSERT_TRUE(pasta.isValid());
  }
  // EventosAtuais is a global that some tests fill with `new`, and it is freed here. Resetting it
  // to null keeps the next test from seeing a dangling pointer; where no test set it, deleting
  // null does nothing.
  void TearDown() override
  {
    CasoProtecao::TearDown();
    delete EventosAtuais;
    EventosAtuais = nullptr;
  }

  // Searches the network that `see` holds at the moment of the call. After a reload, `see` must be
  // pointed at the new network before this is used, or the search runs on the old one.
  LOGICO *Dj(const char *nome) { return see->area()->buscasubest("UTE PROTECAO")->buscalogico(nome); }
  // Builds a contingency with an empty template and `eventos` breaker events on DJ-UG at 0.1, 0.2,
  // 0.3 and so on. With 0 the event list stays empty, which is a valid contingency for the file
  // and for the run.
  ContingenciaSimulacao Contingencia(const QString &nome, int eventos)
  {
    ContingenciaSimulacao c;
    c.nome = nome;
    for (int i = 0; i < eventos; ++i)
      c.eventos->addevento(new ABDJ(Dj("DJ-UG"), 0.1 * (i + 1), true, true, true));
    return c;
  }
  QString Arquivo(const char *nome) const { return pasta.filePath(nome); }
  // The file is closed, and so flushed, when `f` goes out of scope, so the caller can read it
  // right away. The ASSERT leaves this helper only: the calling test goes on after a failed open.
  void Escreve(const QString &arquivo, const QByteArray &texto)
  {
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(texto);
  }
  // Keeps the list's order, so comparing the result checks the sequence of the contingencies as
  // well as their names.
  static QStringList Nomes(const ListaContingencias &l)
  {
    QStringList r;
    for (const auto &c : l)
      r << c.nome;
    return r;
  }

  // One folder per test, since gtest builds a new fixture for each; its destructor removes the
  // folder with the files written there.
  QTemporaryDir pasta;
};

// ---- Test file -----------------------------------------------------------------------------------

TEST_F(TesteProtecao, FileRoundTripKeepsNamesEventsAndTemplates)
{
  ListaContingencias lista;
  lista.push_back(Contingencia("Abertura ç", 2));
  lista.push_back(Contingencia("Sem eventos ã", 0));
  AdicionaReleSimulacao(*lista[0].gabarito, "21-UG ção", true, false);
  AdicionaReleSimulacao(*lista[0].gabarito, "51", true, true);
  // A status and a simulated response are set before saving so that the checks at the end mean
  // something: after reading, the status must be Pronto and the simulated list empty, so neither
  // result of a run survives the round trip.
  lista[0].status = simulacao::status::Sucesso;
  AdicionaReleSimulacao(*lista[0].simulado, "51", true, true);
  const QString arquivo = Arquivo("teste.fgx");
  ASSERT_TRUE(GravarTesteProtecao(arquivo, see.get(), lista));

  QFile f(arquivo);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // The raw bytes are checked because a round trip alone would also pass if writer and reader
  // shared a wrong encoding. The ç of the name must be stored as the two UTF-8 bytes C3 A7.
  const QByteArray bytes = f.readAll();
  EXPECT_TRUE(bytes.startsWith("<QUELVAR>")) << bytes.left(40).constData();
  EXPECT_TRUE(bytes.contains("<CONTINGENCIA nome=\"Abertura \xc3\xa7\">"));
  EXPECT_TRUE(bytes.contains("\n    <EVENTS"));
  EXPECT_TRUE(bytes.contains("<RELE nome=\"51\" sens=\"S\" oper=\"S\" />"));

  ListaContingencias lida;
  // An entry already in the list shows that a successful reading replaces the list instead of
  // appending to it.
  lida.push_back(Contingencia("antiga", 1));
  ASSERT_TRUE(CarregarTesteProtecao(arquivo, lida, see.get()));
  ASSERT_EQ(Nomes(lida), (QStringList{"Abertura ç", "Sem eventos ã"}));
  EXPECT_EQ(lida[0].eventos->lista.n, 2);
  // The event list counts from 1, so index 1 is the first event. Comparing the breaker's pointer
  // shows that the event was tied to the device of this network, not to a copy.
  EXPECT_EQ(static_cast<ABDJ *>(lida[0].eventos->lista[1])->devc, Dj("DJ-UG"));
  EXPECT_EQ(lida[1].eventos->lista.n, 0);
  ASSERT_EQ(lida[0].gabarito->reles.size(), 2u);
  EXPECT_EQ(lida[0].gabarito->reles[0].nome, "21-UG ção");
  EXPECT_TRUE(lida[0].gabarito->reles[0].sensibiliza);
  EXPECT_FALSE(lida[0].gabarito->reles[0].opera);
  EXPECT_TRUE(lida[0].gabarito->reles[1].opera);
  EXPECT_TRUE(lida[1].gabarito->reles.empty());
  for (const auto &c : lida) {
    EXPECT_EQ(c.status, simulacao::status::Pronto);
    EXPECT_TRUE(c.simulado->reles.empty());
  }
}

TEST_F(TesteProtecao, ReaderSkipsDropsAndStopsAsItShould)
{
  const char *ev = "<EVENTS/>";
  struct Caso
  {
    const char *nome;
    QByteArray xml;
    bool resultado;
    QStringList nomes;
    int reles; // template entries of the first contingency read; -1 not checked
  };
  // The cases fix how far a fault reaches. A bad relay entry costs that entry: of x, y, the
  // unnamed one, z and ok, just ok is counted, hence 1. An unknown element inside GABARITO costs
  // the whole contingency, yet after GABARITO it does no harm. Stray text under the root fails the
  // reading, and "antiga" stays although "a" had been read by then. In the Windows-1252 case the
  // byte E7 is not followed by a UTF-8 continuation byte, which makes the name invalid as UTF-8.
  const Caso casos[] = {
      {"empty root empties the list", "<QUELVAR/>", true, {}, -1},
      {"missing template or events drops only that one",
       QByteArray("<QUELVAR><CONTINGENCIA nome=\"a\">") + ev + "</CONTINGENCIA>" +
           "<CONTINGENCIA nome=\"b\"><GABARITO/></CONTINGENCIA>" + "<CONTINGENCIA nome=\"c\">" + ev +
           "<GABARITO/></CONTINGENCIA></QUELVAR>",
       true,
       {"c"},
       0},
      {"relay flags other than S and N, and empty names, are skipped",
       QByteArray("<QUELVAR><CONTINGENCIA nome=\"a\">") + ev +
           "<GABARITO><RELE nome=\"x\" sens=\"s\" oper=\"N\"/><RELE nome=\"y\" sens=\"SIM\" oper=\"N\"/>"
           "<RELE nome=\"\" sens=\"S\" oper=\"S\"/><RELE nome=\"z\" sens=\"N\"/><RELE nome=\"ok\" sens=\"N\" oper=\"S\"/>"
           "</GABARITO></CONTINGENCIA></QUELVAR>",
       true,
       {"a"},
       1},
      {"a template cut short drops its contingency",
       QByteArray("<QUELVAR><CONTINGENCIA nome=\"a\">") + ev +
           "<GABARITO><RELE nome=\"x\" sens=\"S\" oper=\"N\"/><OUTRO/></GABARITO></CONTINGENCIA>"
           "<CONTINGENCIA nome=\"b\">" + ev + "<GABARITO/></CONTINGENCIA></QUELVAR>",
       true,
       {"b"},
       0},
      {"empty name skipped, comment harmless",
       QByteArray("<QUELVAR><CONTINGENCIA nome=\"\">") + ev + "<GABARITO/></CONTINGENCIA><!-- x -->" +
           "<CONTINGENCIA nome=\"b\">" + ev + "<GABARITO/><OUTRO/></CONTINGENCIA></QUELVAR>",
       true,
       {"b"},
       0},
      {"a name not UTF-8 is Windows-1252",
       QByteArray("<QUELVAR><CONTINGENCIA nome=\"Fun\xe7\xe3o\">") + ev + "<GABARITO/></CONTINGENCIA></QUELVAR>",
       true,
       {"Função"},
       0},
      {"a text node ends the reading", QByteArray("<QUELVAR><CONTINGENCIA nome=\"a\">") + ev +
                                           "<GABARITO/></CONTINGENCIA>texto</QUELVAR>",
       false, {"antiga"}, -1},
      {"another root", "<TESTE/>", false, {"antiga"}, -1},
  };
  for (const Caso &c : casos) {
    SCOPED_TRACE(c.nome);
    const QString arquivo = Arquivo("leitura.fgx");
    Escreve(arquivo, c.xml);
    ListaContingencias lista;
    lista.push_back(Contingencia("antiga", 0));
    EXPECT_EQ(CarregarTesteProtecao(arquivo, lista, see.get()), c.resultado);
    EXPECT_EQ(Nomes(lista), c.nomes);
    // The EXPECT on the names does not stop the test, so an unexpectedly empty list has to be
    // caught here before element 0 is read.
    if (c.reles >= 0 && !lista.empty()) {
      EXPECT_EQ(static_cast<int>(lista[0].gabarito->reles.size()), c.reles);
    }
  }
  // No case may have opened a dialog, the failing ones included. The reader reports a file that is
  // no test through its result, and telling the user is left to the caller, as the page does in
  // SaveAndOpenThroughThePage.
  EXPECT_TRUE(roteiro().Pedidos().empty());
}

TEST_F(TesteProtecao, ParseErrorShowsItsPositionAndKeepsTheList)
{
  const QString arquivo = Arquivo("quebrado.fgx");
  // Neither element is closed, so this is broken XML and not merely a file with the wrong content.
  // That is the case in which the reader itself shows a message.
  Escreve(arquivo, "<QUELVAR><CONTINGENCIA nome=\"a\">");
  ListaContingencias lista;
  lista.push_back(Contingencia("antiga", 0));
  // The answer is queued before the call because the box opens while CarregarTesteProtecao is
  // still running. The expected text ends just before the position.
  roteiro().EsperaCaixa(Resposta::Ok, "O arquivo quebrado.fgx apresenta inconsistências.\n\nPosição do erro no arquivo: ");
  EXPECT_FALSE(CarregarTesteProtecao(arquivo, lista, see.get()));
  EXPECT_EQ(Nomes(lista), QStringList{"antiga"});
}

// ---- Comparison and report -----------------------------------------------------------------------

TEST_F(TesteProtecao, ReportComparesTemplatesWithSimulatedResponses)
{
  ListaContingencias lista;
  lista.push_back(Contingencia("Falta", 0));
  lista.push_back(Contingencia("Vazia", 0));
  lista.push_back(Contingencia("Certa", 0));
  // Template and simulated response of "Falta". The entries below cover one relay per situation,
  // and the rows checked further on follow the order of the template entries.
  DadosSimulacao &g = *lista[0].gabarito, &s = *lista[0].simulado;
  AdicionaReleSimulacao(g, "RL51-UG", true, false);        // simulated operated: red
  AdicionaReleSimulacao(g, "RL27-UG", false, false);       // never changed: consistent
  AdicionaReleSimulacao(g, "RL59-UG", true, true);         // picked up then operated in two entries
  AdicionaReleSimulacao(g, "RL81-UG", false, false);       // alarmed only
  // Sensibiliza is false here, yet the report row reads SIM for it: a relay that operated also
  // counts as having picked up. The template says picked up but not operated, so the difference is
  // in Opera alone.
  AdicionaReleSimulacao(s, "RL51-UG", false, true);
  AdicionaReleSimulacao(s, "RL59-UG", false, true);
  AdicionaReleSimulacao(s, "RL59-UG", true, false);
  AdicionaReleSimulacao(s, "RL81-UG", false, false);
  AdicionaReleSimulacao(s, "rl27-ug", true, true);         // other case: another relay
  AdicionaReleSimulacao(s, "RL99", true, true);            // not in the template
  AdicionaReleSimulacao(*lista[2].gabarito, "RL21", false, false);
  EXPECT_TRUE(ContingenciaInconsistente(lista[0]));
  EXPECT_FALSE(ContingenciaInconsistente(lista[1]));
  EXPECT_FALSE(ContingenciaInconsistente(lista[2]));

  DadosGerador d;
  d.Nome = "UG-1";
  d.Subestacao = "UTE PROTECAO";
  TwQUELVAR_RELATORIO r(nullptr, d, lista);
  EXPECT_EQ(r.edtGerador->text(), "UG-1");
  EXPECT_EQ(r.edtSubestacao->text(), "UTE PROTECAO");
  // Later changes do not reach the window.
  lista[0].gabarito->reles.clear();
  QAbstractItemModel *m = r.Arvore->model();
  ASSERT_EQ(m->rowCount(), 3);
  const QModelIndex falta = m->index(0, 0);
  // Four rows for four template entries. RL99 and the lower-case rl27-ug exist in the simulated
  // response alone and add no row, so the template decides what is compared.
  ASSERT_EQ(m->rowCount(falta), 4);
  EXPECT_EQ(m->rowCount(m->index(1, 0)), 0);
  // The columns are the relay, Sensibiliza simulated and template, then Opera simulated and
  // template. For RL51-UG the last two are SIM and NÃO, which is the inconsistency.
  auto linha = [&](int k) {
    QStringList t;
    for (int c = 0; c < 5; ++c)
      t << m->index(k, c, falta).data().toString();
    return t;
  };
  EXPECT_EQ(linha(0), (QStringList{"RL51-UG", "SIM", "SIM", "SIM", "NÃO"}));
  EXPECT_EQ(linha(1), (QStringList{"RL27-UG", "NÃO", "NÃO", "NÃO", "NÃO"}));
  EXPECT_EQ(linha(2), (QStringList{"RL59-UG", "SIM", "SIM", "SIM", "SIM"}));
  EXPECT_EQ(linha(3), (QStringList{"RL81-UG", "NÃO", "NÃO", "NÃO", "NÃO"}));
  // A row without a foreground of its own yields an invalid QColor, which differs from red, so the
  // test works for unmarked rows too.
  auto vermelho = [&](const QModelIndex &i) { return i.data(Qt::ForegroundRole).value<QColor>() == QColor(Qt::red); };
  EXPECT_TRUE(vermelho(falta));
  EXPECT_TRUE(vermelho(m->index(0, 0, falta)));
  for (int k : {1, 2, 3})
    EXPECT_FALSE(vermelho(m->index(k, 0, falta))) << k;
  EXPECT_FALSE(vermelho(m->index(1, 0)));
  EXPECT_FALSE(vermelho(m->index(2, 0)));
  EXPECT_EQ(m->index(0, 1).data().toString(), QString());
  SalvaFoto(&r, "quelvar_relatorio");

  // The text report through "Salvar como Texto".
  const QString txt = Arquivo("relatorio.txt");
  roteiro().EsperaArquivo(txt);
  roteiro().EsperaCaixa(Resposta::Ok, "Relatório texto gravado.");
  r.sbtSalvarTexto->click();
  EXPECT_EQ(roteiro().Pedidos()[0].arquivo.filtro, "Arquivo Texto (*.txt)|*.txt");
  QFile f(txt);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // The text ends in a line break, so the split leaves an empty last element. That element is
  // counted below and is skipped by the check for carriage returns.
  const QList<QByteArray> linhas = f.readAll().split('\n');
  // Six header lines, "[Falta]" with its four relays, "[Vazia]", "[Certa]" with its one relay, and
  // the empty rest after the last line break: 15.
  ASSERT_EQ(linhas.size(), 6 + 1 + 4 + 1 + 1 + 1 + 1);
  for (int i = 0; i + 1 < linhas.size(); ++i)
    EXPECT_TRUE(linhas[i].endsWith('\r')) << i;
  auto texto = [&](int i) { return DeWindows1252(linhas[i].chopped(1)); };
  EXPECT_EQ(texto(0), QString(86, '='));
  EXPECT_EQ(texto(1), QString(29, ' ') + "Relatório de Inconsistências" + QString(29, ' '));
  EXPECT_EQ(texto(2), "[Contingência]");
  EXPECT_EQ(texto(3), "    Relé                 Sensibiliza   Sensibiliza      Opera      Opera              ");
  EXPECT_EQ(texto(4), "                          (simulado)    (gabarito)    (simulado) (gabarito)           ");
  EXPECT_EQ(texto(5), QString(86, '='));
  EXPECT_EQ(texto(6), "[Falta]");
  EXPECT_EQ(texto(7), "    " + QString("RL51-UG").leftJustified(25) + QString("SIM").leftJustified(14) +
                          QString("SIM").leftJustified(14) + QString("SIM").leftJustified(11) +
                          QString("NÃO").leftJustified(17));
  // The indent of 4 and the columns of 25, 14, 14, 11 and 17 add up to 85. With the carriage
  // return the line takes 86 bytes; in UTF-8 the Ã would need two bytes and make it 87.
  EXPECT_EQ(texto(7).size(), 85);
  EXPECT_EQ(linhas[7].size(), 86); // NÃO is three bytes in the code page
  EXPECT_EQ(texto(11), "[Vazia]");
  EXPECT_EQ(texto(12), "[Certa]");
  EXPECT_TRUE(linhas.back().isEmpty());
}

TEST_F(TesteProtecao, ReportTextCutsLongNamesAndHasOnlyItsHeaderWhenEmpty)
{
  QList<QByteArray> linhas;
  TwQUELVAR_RELATORIO::RelatorioInconsistencias({}, linhas);
  EXPECT_EQ(linhas.size(), 6);
  for (int i : {0, 1, 3, 4, 5})
    EXPECT_EQ(DeWindows1252(linhas[i]).size(), 86) << i;

  TwQUELVAR_RELATORIO::Contingencia c{"K", {{"ABCDEFGHIJKLMNOPQRSTUVWXY", "SIM", "NÃO", "NÃO", "NÃO"},
                                            {"ABC", "NÃO", "NÃO", "NÃO", "NÃO"}}};
  linhas.clear();
  TwQUELVAR_RELATORIO::RelatorioInconsistencias({c}, linhas);
  // Six header lines, the name of the contingency and its two relays.
  ASSERT_EQ(linhas.size(), 9);
  // The 25-letter name would fill its column completely. It is cut to 17 characters, A to Q, and
  // padded with 8 blanks, so the following columns keep their place.
  EXPECT_EQ(DeWindows1252(linhas[7]).mid(4, 25), "ABCDEFGHIJKLMNOPQ        ");
  EXPECT_EQ(DeWindows1252(linhas[8]).mid(4, 25), "ABC" + QString(22, ' '));
}

TEST_F(TesteProtecao, ReportSaveFailureIsShown)
{
  TwQUELVAR_RELATORIO r(nullptr, DadosGerador{}, {});
  // Opening a file for writing does not create missing folders, so this path makes the save fail.
  // The file dialog comes first and the message after it, in the order queued here.
  roteiro().EsperaArquivo(Arquivo("nao/existe/relatorio.txt"));
  roteiro().EsperaCaixa(Resposta::Ok, "Não foi possível gravar o arquivo");
  r.sbtSalvarTextoClick();
}

// ---- Template dialog -----------------------------------------------------------------------------

TEST_F(TesteProtecao, TemplateDialogEditsTheTemplateInPlace)
{
  std::vector<RELE *> reles = RelesDoDispositivo(ug);
  ASSERT_GE(reles.size(), 2u);
  DadosSimulacao g;
  AdicionaReleSimulacao(g, "rl de fora", false, false);
  const QString primeiro = DoMotor(reles[0]->name());
  // The first relay's name in lower case. The dialog must take it for the same relay and refuse to
  // add it again, whereas the report treats names that differ in case as different relays.
  AdicionaReleSimulacao(g, primeiro.toLower(), false, false);
  // The dialog receives a pointer to `g` and works on it directly, so the test can read each
  // change from `g` while the dialog is open. `g` has to outlive the dialog.
  TwQUELVAR_GABARITO dlg(nullptr, &g, reles);
  EXPECT_EQ(dlg.cmbReles->count(), static_cast<int>(reles.size()));
  QTableWidget *grade = dlg.gridGabarito;
  auto celula = [&](int l, int c) { return grade->item(l, c) ? grade->item(l, c)->text() : QString(); };
  // Row 0 holds the titles, so grid row n shows template entry n - 1. Row 3 below is therefore
  // g.reles[2].
  ASSERT_EQ(grade->rowCount(), 3);
  EXPECT_EQ(celula(0, 0) + "," + celula(0, 1) + "," + celula(0, 2), "Relé,Sensibiliza,Opera");

  // The first relay is there already (other case); the second is added once.
  dlg.cmbReles->setCurrentIndex(0);
  dlg.btnAdicionarRele->click();
  EXPECT_EQ(g.reles.size(), 2u);
  dlg.cmbReles->setCurrentIndex(1);
  dlg.btnAdicionarRele->click();
  dlg.btnAdicionarRele->click();
  ASSERT_EQ(g.reles.size(), 3u);
  EXPECT_EQ(celula(3, 0), DoMotor(reles[1]->name()));
  // With no relay chosen in the box the button must add nothing.
  dlg.cmbReles->setCurrentIndex(-1);
  dlg.btnAdicionarRele->click();
  EXPECT_EQ(g.reles.size(), 3u);

  // Opera sets Sensibiliza; clearing Sensibiliza leaves Opera; header, right button, column 0 flip nothing.
  dlg.gridGabaritoMouseUp(Qt::LeftButton, 3, 2);
  EXPECT_TRUE(g.reles[2].opera);
  EXPECT_TRUE(g.reles[2].sensibiliza);
  EXPECT_EQ(celula(3, 1) + celula(3, 2), "11");
  dlg.gridGabaritoMouseUp(Qt::LeftButton, 3, 1);
  EXPECT_FALSE(g.reles[2].sensibiliza);
  EXPECT_TRUE(g.reles[2].opera);
  dlg.gridGabaritoMouseUp(Qt::RightButton, 3, 1);
  dlg.gridGabaritoMouseUp(Qt::LeftButton, 0, 1);
  dlg.gridGabaritoMouseUp(Qt::LeftButton, -1, -1);
  dlg.gridGabaritoMouseUp(Qt::LeftButton, 1, 0);
  EXPECT_FALSE(g.reles[2].sensibiliza);
  EXPECT_FALSE(g.reles[0].sensibiliza);
  // The click on column 0 flips no flag but still moves the current row to 1, and the removal
  // further down acts on the current row.
  EXPECT_EQ(grade->currentRow(), 1);

  // A real click on a flag cell.
  SalvaFoto(&dlg, "quelvar_gabarito");
  const QRect r = grade->visualRect(grade->model()->index(1, 1));
  // The release is sent to the viewport because visualRect gives viewport coordinates. It lands on
  // row 1, column 1, which is Sensibiliza of g.reles[0], and no press is needed for the flag to
  // flip.
  QMouseEvent solta(QEvent::MouseButtonRelease, r.center(), grade->viewport()->mapToGlobal(r.center()), Qt::LeftButton,
                    Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(grade->viewport(), &solta);
  EXPECT_TRUE(g.reles[0].sensibiliza);

  // Remove the current row; the header row removes nothing.
  dlg.btnRemoverClick();
  ASSERT_EQ(g.reles.size(), 2u);
  // Row 1, "rl de fora", is gone and the entries behind it moved up by one. The relay added in
  // this test is now g.reles[1], which the last check relies on.
  EXPECT_EQ(g.reles[0].nome, primeiro.toLower());
  grade->setCurrentCell(0, 0);
  dlg.btnRemoverClick();
  EXPECT_EQ(g.reles.size(), 2u);

  // "Fechar" keeps the edits.
  dlg.hide();
  // Registered before exec, which does not return until the dialog is closed.
  NoProximoModal([](QWidget *w) { static_cast<TwQUELVAR_GABARITO *>(w)->btnFechar->click(); });
  // The window closes with the result of a cancel, but there is nothing to roll back because the
  // edits went straight into the template. A caller must not read this result as "unchanged".
  EXPECT_EQ(dlg.exec(), Resultado::Cancela);
  EXPECT_EQ(g.reles.size(), 2u);
  EXPECT_TRUE(g.reles[1].opera);
}

// ---- The test page of the study window -----------------------------------------------------------

class PaginaTeste : public TesteProtecao
{
protected:
  // The base SetUp may have skipped or failed, and returning from it does not stop this one.
  // Without the check the window would be built on a generator that may not be there.
  void SetUp() override
  {
    TesteProtecao::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return;
    janela = std::make_unique<TwQUELVAR>(nullptr, ug);
    janela->show();
    janela->PageContexto->setCurrentWidget(janela->TabAnalise);
  }
  // The window goes before the base is torn down, because it works on the generator and the
  // network of the case. If SetUp returned early there is no window and the reset does nothing.
  void TearDown() override
  {
    janela.reset();
    TesteProtecao::TearDown();
  }
  // Inserts through the event list window: with `eventos` events added, closed by Ok or Cancelar.
  void Insere(int eventos, bool ok = true)
  {
    LOGICO *dj = Dj("DJ-UG");
    // The callback must be in place before the action is triggered, since the trigger returns only
    // after the modal window has closed. The breaker was looked up beforehand and is captured by
    // value.
    NoProximoModal([dj, eventos, ok](QWidget *w) {
      auto *e = static_cast<TwEVENTOS *>(w);
      for (int i = 0; i < eventos; ++i)
        e->Eventos->addevento(new ABDJ(dj, 0.1, true, true, true));
      (ok ? e->btnOk : e->btnFechar)->click();
    });
    janela->actInserirPerturbacao->trigger();
  }
  // Reads columns 1 to 4: number, name, status and template count, so index 1 of the result is the
  // name and index 3 the count. A row that does not exist gives an empty list.
  QStringList Linha(int i) const
  {
    QStringList t;
    QTreeWidgetItem *item = janela->LVPerturbacoes->topLevelItem(i);
    for (int c = 1; c < 5 && item; ++c)
      t << item->text(c);
    return t;
  }
  void Seleciona(int i) { janela->LVPerturbacoes->setCurrentItem(janela->LVPerturbacoes->topLevelItem(i)); }

  std::unique_ptr<TwQUELVAR> janela;
};

TEST_F(PaginaTeste, InsertRenameDeleteAndTemplateCount)
{
  TwQUELVAR &w = *janela;
  EXPECT_TRUE(w.ModoTeste);
  const QString reles = QString::number(w.Reles.size());
  ASSERT_EQ(reles, "16");
  // Neither way may insert: Cancelar discards the event that was added, and Ok with no events
  // creates no contingency.
  Insere(1, false);
  Insere(0, true);
  EXPECT_TRUE(w.Contingencias.empty());
  EXPECT_EQ(w.LVPerturbacoes->topLevelItemCount(), 0);
  for (int i = 0; i < 4; ++i)
    Insere(1 + i);
  ASSERT_EQ(w.Contingencias.size(), 4u);
  EXPECT_EQ(Linha(0), (QStringList{"1", "Contingência 1", "Pronto", "0/" + reles}));
  EXPECT_EQ(Linha(3), (QStringList{"4", "Contingência 4", "Pronto", "0/" + reles}));
  EXPECT_EQ(w.Contingencias[3].eventos->lista.n, 4);
  // Four insertions leave the first row selected; the selection does not follow the newest entry.
  EXPECT_EQ(w.ContingenciaSelecionada(), 0);

  // Delete: nothing without a selected row; No keeps it; Yes removes it.
  w.LVPerturbacoes->clearSelection();
  w.actExcluirPerturbacao->trigger();
  Seleciona(0);
  roteiro().EsperaCaixa(Resposta::Nao, "Tem certeza que deseja excluir o Evento?");
  w.actExcluirPerturbacao->trigger();
  EXPECT_EQ(w.Contingencias.size(), 4u);
  roteiro().EsperaCaixa(Resposta::Sim, "Tem certeza que deseja excluir o Evento?");
  w.mnuDeletar->trigger();
  ASSERT_EQ(w.Contingencias.size(), 3u);
  // The number in the first column is the position and closes up after a deletion, while the name
  // stays as it was given.
  EXPECT_EQ(Linha(0), (QStringList{"1", "Contingência 2", "Pronto", "0/" + reles}));
  // The next insertion repeats the last name.
  Insere(1);
  // The default name takes its number from the length of the list: three are left, so the new one
  // is 4 again. Names are therefore not unique and cannot serve as a key.
  EXPECT_EQ(w.Contingencias[3].nome, "Contingência 4");
  EXPECT_EQ(w.Contingencias[2].nome, "Contingência 4");

  // Rename by double click; a cancelled prompt keeps the name.
  Seleciona(1);
  NoProximoModal([](QWidget *m) {
    auto *p = static_cast<TwPROMPT *>(m);
    EXPECT_EQ(p->windowTitle(), "Editar nome da contingência");
    EXPECT_EQ(p->EditPrompt->text(), "Contingência 3");
    p->EditPrompt->setText("Curto na barra");
    p->ButtonOk->click();
  });
  // The signal is emitted directly in place of a real double click. Row 1 is "Contingência 3"
  // because the first contingency was deleted above.
  emit w.LVPerturbacoes->itemDoubleClicked(w.LVPerturbacoes->topLevelItem(1), 2);
  EXPECT_EQ(Linha(1)[1], "Curto na barra");
  Seleciona(1);
  NoProximoModal([](QWidget *m) { static_cast<TwPROMPT *>(m)->ButtonCancelar->click(); });
  w.RenomearContingencia(1);
  EXPECT_EQ(w.Contingencias[1].nome, "Curto na barra");

  // The template: two relays added, the count follows.
  Seleciona(1);
  NoProximoModal([](QWidget *m) {
    auto *g = static_cast<TwQUELVAR_GABARITO *>(m);
    for (int i : {0, 1}) {
      g->cmbReles->setCurrentIndex(i);
      g->btnAdicionarRele->click();
    }
    g->btnOk->click();
  });
  w.actAbrirGabaritoPerturbacao->trigger();
  EXPECT_EQ(Linha(1)[3], "2/" + reles);

  // Emptying the events with Ok leaves the contingency with an empty list.
  Seleciona(0);
  NoProximoModal([](QWidget *m) {
    auto *e = static_cast<TwEVENTOS *>(m);
    e->Eventos->clear();
    e->btnOk->click();
  });
  w.mnuEditarEventos->trigger();
  // Editing differs from inserting here: confirming an empty event list keeps the contingency,
  // whereas an insertion with no events is dropped.
  EXPECT_EQ(w.Contingencias.size(), 4u);
  EXPECT_EQ(w.Contingencias[0].eventos->lista.n, 0);
  SalvaFoto(&w, "quelvar_teste");

  // Delete all: asks, then the list is empty and a second one asks nothing.
  roteiro().EsperaCaixa(Resposta::Sim, "Tem certeza que deseja excluir TODOS os Eventos?");
  w.actExcluirTudoPerturbacao->trigger();
  EXPECT_TRUE(w.Contingencias.empty());
  EXPECT_EQ(w.LVPerturbacoes->topLevelItemCount(), 0);
  w.actExcluirTudoPerturbacao->trigger();

  // The tool bar's buttons carry their own names.
  for (const char *b : {"tbtnInserir", "tbtnAbrirArquivo", "tbtnSalvar", "tbtnEditar", "tbnGabarito", "tbtnExcluir",
                        "tbtnExcluirTodos"})
    EXPECT_NE(w.tbarMain->findChild<QToolButton *>(b), nullptr) << b;

  // "Executar Simulação" with nothing to run does nothing; help is topic 150.
  w.btnEXEC->click();
  EXPECT_FALSE(w.SimulandoContingencias());
  roteiro().EsperaAjuda(150);
  w.btnAjudaTesteDaProtecao->click();
}

TEST_F(PaginaTeste, RunOfAllRefusedByTheMonitoringChecksRunsNothing)
{
  TwQUELVAR &w = *janela;
  Insere(1);
  // Monitoring is switched on with no meter chosen, which the checks before a run refuse.
  w.Monitoracao = 1;
  w.MedidoresMonitorados.clear();
  roteiro().EsperaCaixa(Resposta::Ok, "Nenhum Medidor Selecionado");
  w.actSimularTodos->trigger();
  EXPECT_FALSE(w.SimulandoContingencias());
  EXPECT_EQ(w.Contingencias[0].status, simulacao::status::Pronto);
  // The same network object is still current and no file is left in the temporary folder, so the
  // refusal left no trace of a reload behind.
  EXPECT_EQ(SistemaAtual, see.get());
  EXPECT_TRUE(QDir(w.PastaTemporaria()).entryList(QDir::Files).isEmpty());
}

TEST_F(PaginaTeste, SaveAndOpenThroughThePage)
{
  TwQUELVAR &w = *janela;
  // Nothing to save: no dialog.
  w.actSalvarPerturbacao->trigger();
  Insere(2);
  AdicionaReleSimulacao(*w.Contingencias[0].gabarito, "RL51", true, false);
  const QString arquivo = Arquivo("lista.fgx");
  roteiro().EsperaArquivo(arquivo);
  w.actSalvarPerturbacao->trigger();
  EXPECT_EQ(roteiro().Pedidos().back().arquivo.filtro, "Arquivo de Lista de Contingências (*.fgx)|*.fgx");
  roteiro().EsperaArquivo(Arquivo("nao/existe/lista.fgx"));
  roteiro().EsperaCaixa(Resposta::Ok, "Não foi possível gravar o arquivo");
  w.actSalvarPerturbacao->trigger();

  // Called directly, without the question that the menu action asks. With the list emptied, the
  // single contingency checked below can come only from the file.
  w.ExcluirContingencias();
  roteiro().EsperaArquivo(arquivo);
  w.actAbrirArquivoPerturbacao->trigger();
  ASSERT_EQ(w.Contingencias.size(), 1u);
  EXPECT_EQ(Linha(0), (QStringList{"1", "Contingência 1", "Pronto", "1/16"}));

  // A file that is no test: 1661 with the path, the list unchanged.
  const QString outro = Arquivo("outro.fgx");
  // Well-formed, and with the right root, but the text node makes the reader return false without
  // a message, so the box expected here is the page's own.
  Escreve(outro, "<QUELVAR>texto</QUELVAR>");
  roteiro().EsperaArquivo(outro);
  roteiro().EsperaCaixa(Resposta::Ok, "Não foi possível carregar arquivo de Contingências: " + outro);
  w.actAbrirArquivoPerturbacao->trigger();
  EXPECT_EQ(w.Contingencias.size(), 1u);
}

TEST_F(PaginaTeste, ReloadReadsTheBasisIntoANewNetworkCarryingEventsAndEdits)
{
  TwQUELVAR &w = *janela;
  RELE *rele = w.Reles.front();
  // The name is kept because the relay object belongs to the network that the reload replaces.
  // After the reload the pointer `rele` must not be used, and the relay is found again by name.
  const QString nomeRele = DoMotor(rele->name());
  PARM *pickup = ParametroRele(rele, "pickup");
  ASSERT_NE(pickup, nullptr);
  // This value exists in memory alone. It reaches the new network only if the basis is written
  // from the live network and not taken from the case as it was loaded.
  pickup->setval(1.2345);
  Insere(1);
  Insere(3);
  EventosAtuais = new EVENTS;
  EventosAtuais->addevento(new ABDJ(Dj("DJ-TR"), 0.5, true, true, true));
  CasoGravado = false;
  QDir().mkpath("tmp");
  Escreve("tmp/keep.txt", "x");

  // The basis has to be written first, since SimularContingencias reads it back into a new
  // network.
  ASSERT_TRUE(w.GravaCasoBase());
  ASSERT_TRUE(w.SimularContingencias());
  (void)see.release(); // deleted by the reload
  // The old network was released without being deleted, as the reload has done that already; a
  // plain reset would delete it twice. From here the fixture owns the new network and Dj searches
  // it.
  see.reset(SistemaAtual);

  EXPECT_EQ(w.Contingencias[0].eventos->lista.n, 1);
  EXPECT_EQ(w.Contingencias[1].eventos->lista.n, 3);
  // Dj now returns the breaker of the new network, so equality shows that the events were moved
  // over to it and do not point into the deleted one.
  EXPECT_EQ(static_cast<ABDJ *>(w.Contingencias[1].eventos->lista[2])->devc, Dj("DJ-UG"));
  ASSERT_EQ(EventosAtuais->lista.n, 1);
  EXPECT_EQ(static_cast<ABDJ *>(EventosAtuais->lista[1])->devc, Dj("DJ-TR"));
  ASSERT_NE(w.Gerador, nullptr);
  EXPECT_EQ(DoMotor(w.Gerador->name()), "UG-1");
  EXPECT_EQ(w.RegistroGerador->Gerador, w.Gerador);
  EXPECT_EQ(w.Reles.size(), 16u);
  RELE *novo = nullptr;
  for (RELE *r : w.Reles)
    if (DoMotor(r->name()) == nomeRele)
      novo = r;
  ASSERT_NE(novo, nullptr);
  EXPECT_DOUBLE_EQ(ParametroRele(novo, "pickup")->valor(), 1.2345);
  EXPECT_FALSE(CasoGravado);
  EXPECT_EQ(AplicativoAtivo, "LFLOW");
  EXPECT_EQ(temposimulacao, 0.0);
  EXPECT_TRUE(QFile::exists("tmp/keep.txt"));
  // The basis stays in the folder because the steps were called one by one here. A complete run
  // removes it, as the test of the run of all checks.
  EXPECT_EQ(QDir(w.PastaTemporaria()).entryList(QDir::Files), QStringList{"caso.fdx"});
  EXPECT_EQ(w.PageContexto->currentWidget(), w.TabAnalise);
  QFile::remove("tmp/keep.txt");
  QDir().rmdir("tmp");
}

TEST_F(PaginaTeste, FailedReloadKeepsNetworkAndWindow)
{
  TwQUELVAR &w = *janela;
  Insere(1);
  ASSERT_TRUE(w.GravaCasoBase());
  // Replaces the valid basis with one whose signature is foreign. Loading must fail before the
  // current network is given up, so `see`, the generator and the events remain usable.
  Escreve(w.PastaTemporaria() + "/caso.fdx", "<SEE sign=\"OUTRO\" version=\"3\"/>");
  roteiro().EsperaCaixa(Resposta::Ok, "O arquivo caso.fdx apresenta inconsistências.\n\nAssinatura");
  EXPECT_FALSE(w.SimularContingencias());
  EXPECT_EQ(SistemaAtual, see.get());
  EXPECT_EQ(w.Gerador, ug);
  EXPECT_EQ(static_cast<ABDJ *>(w.Contingencias[0].eventos->lista[1])->devc, Dj("DJ-UG"));
  EXPECT_EQ(w.Reles.size(), 16u);

  // A basis without the studied generator: the run stops and the study closes.
  ASSERT_TRUE(w.GravaCasoBase());
  // Only the name in the register changes. The basis itself loads, so the network is replaced, and
  // the failure comes later, when the generator is searched by name. That is why `see` has to be
  // handed over again below.
  w.RegistroGerador->Nome = "UG-9";
  roteiro().EsperaCaixa(Resposta::Ok, "O gerador UG-9 não foi encontrado");
  EXPECT_FALSE(w.SimularContingencias());
  (void)see.release();
  see.reset(SistemaAtual);
  EXPECT_EQ(w.Gerador, nullptr);
  // Gives the event loop 20 ms, because the window need not be closed yet when
  // SimularContingencias returns.
  QTest::qWait(20);
  EXPECT_FALSE(w.isVisible());
}

} // namespace

namespace {

// Serves the run of all until its report shows, hands the report to `relatorio` and closes it.
bool EsperaRelatorio(const std::function<void(TwQUELVAR_RELATORIO *)> &relatorio)
{
  // The run lives on the event loop, so the test has to spin one. Every 20 ms the timer looks for
  // the report as the active modal window, and it also fires inside the report's own modal loop.
  // Closing the report lets that loop end, after which this one quits.
  QEventLoop laco;
  bool visto = false;
  QTimer sonda;
  QObject::connect(&sonda, &QTimer::timeout, &laco, [&] {
    auto *r = qobject_cast<TwQUELVAR_RELATORIO *>(QApplication::activeModalWidget());
    if (!r || visto)
      return;
    // Set before the callback, which may process events itself; a further tick must not serve the
    // report a second time.
    visto = true;
    relatorio(r);
    r->sbtFechar->click();
    laco.quit();
  });
  sonda.start(20);
  // Upper limit of three minutes; the function then returns false. The loop is the timer's context
  // object, so a pending timeout is dropped once the loop is destroyed.
  QTimer::singleShot(180000, &laco, &QEventLoop::quit);
  laco.exec();
  return visto;
}

TEST_F(PaginaTeste, RunOfAllSimulatesEveryContingencyFromTheSameBasis)
{
  TwQUELVAR &w = *janela;
  w.Opcoes.fim = 0.5;
  RELE *alterado = w.Reles.back();
  const QString nomeAlterado = DoMotor(alterado->name());
  ParametroRele(alterado, "Tr")->setval(9.87);
  CasoGravado = false;
  EventosAtuais = new EVENTS;
  NO *ponto = w.Topologia->Ponto1();
  EventosAtuais->addevento(new APCB(ponto, 0.3, {0, 0}, {0, 0}, {0, 0}, {0, 0}));
  QDir().mkpath("tmp");
  Escreve("tmp/keep.txt", "x");

  ContingenciaSimulacao falta;
  falta.nome = "Falta";
  falta.eventos->addevento(new APCB(ponto, 0.1, {0, 0}, {0, 0}, {0, 0}, {0, 0}));
  falta.eventos->addevento(new RMCB(ponto, 0.2));
  // The template expects no reaction from any relay, so a single pick-up during this contingency
  // makes it inconsistent.
  for (RELE *r : w.Reles)
    AdicionaReleSimulacao(*falta.gabarito, DoMotor(r->name()), false, false);
  w.Contingencias.push_back(std::move(falta));
  w.Contingencias.push_back(Contingencia("Sem eventos", 0));
  // The reverse case: the template expects a pick-up, but nothing happens in a contingency without
  // events.
  AdicionaReleSimulacao(*w.Contingencias[1].gabarito, DoMotor(w.Reles[0]->name()), true, false);
  w.Contingencias.push_back(Contingencia("Parada", 0));
  // The contingencies were put into the vector directly, past the page's actions, so the visible
  // list has to be brought up to date by hand.
  w.AtualizarListaContingencias();

  // At each start: the contingency's own events run, over the edited relay.
  std::vector<double> ajustes;
  std::vector<int> eventos;
  int paradas = 0;
  // The relay is searched by name at each start because the reload between contingencies creates
  // new relay objects. The value 9.87 must be found all three times, which shows that every reload
  // starts from the edited network.
  QObject::connect(&w, &TwQUELVAR::dinamicaIniciando, &w, [&] {
    eventos.push_back(EventosAtuais->lista.n);
    for (RELE *r : w.Reles)
      if (DoMotor(r->name()) == nomeAlterado)
        ajustes.push_back(ParametroRele(r, "Tr")->valor());
    // The last one runs long enough to be stopped for sure.
    if (w.ContingenciaAtual == 1)
      w.Opcoes.fim = 60.0;
    // The click is put off until control is back in the event loop, so that it meets a run under
    // way and not one still being started. `paradas` grows by 1 only if the stop button is enabled
    // by then.
    if (w.ContingenciaAtual == 2)
      QTimer::singleShot(0, &w, [&w, &paradas] {
        paradas += w.btnPararSimulacao->isEnabled();
        w.btnPararSimulacao->click();
      });
  });

  QStringList relatorioNomes;
  std::vector<bool> vermelhos;
  w.btnEXEC->click();
  ASSERT_TRUE(EsperaRelatorio([&](TwQUELVAR_RELATORIO *r) {
    QAbstractItemModel *m = r->Arvore->model();
    for (int i = 0; i < m->rowCount(); ++i) {
      relatorioNomes << m->index(i, 0).data().toString();
      vermelhos.push_back(m->index(i, 0).data(Qt::ForegroundRole).value<QColor>() == QColor(Qt::red));
    }
    SalvaFoto(r, "quelvar_relatorio_teste");
  }));
  (void)see.release(); // replaced by the reloads
  see.reset(SistemaAtual);

  // The counts are those of the contingencies, 2, 0 and 0. The event of the case itself, set up
  // above, must not be mixed in, or the numbers would be 3, 1 and 1.
  EXPECT_EQ(eventos, (std::vector<int>{2, 0, 0}));
  EXPECT_EQ(paradas, 1);
  EXPECT_EQ(ajustes, (std::vector<double>{9.87, 9.87, 9.87}));
  ASSERT_EQ(w.Contingencias.size(), 3u);
  EXPECT_EQ(w.Contingencias[0].status, simulacao::status::Sucesso);
  EXPECT_EQ(w.Contingencias[1].status, simulacao::status::Sucesso);
  EXPECT_EQ(w.Contingencias[2].status, simulacao::status::Interrompido);
  EXPECT_FALSE(w.Contingencias[0].simulado->reles.empty());
  EXPECT_EQ(relatorioNomes, (QStringList{"Falta", "Sem eventos", "Parada"}));
  // "Falta" reacted against an all-silent template and "Sem eventos" lacks the expected pick-up.
  // "Parada" has an empty template, so there is nothing to compare and it stays unmarked although
  // it was interrupted.
  EXPECT_EQ(vermelhos, (std::vector<bool>{true, true, false}));
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(vermelhos[i], ContingenciaInconsistente(w.Contingencias[i])) << i;
  EXPECT_EQ(Linha(2)[2], "Interrompido");
  SalvaFoto(&w, "quelvar_teste_executado");
  EXPECT_EQ(w.ContingenciaAtual, 0u);
  EXPECT_EQ(w.ContingenciaSelecionada(), 0);
  EXPECT_EQ(w.PageContexto->currentWidget(), w.TabAnalise);
  EXPECT_FALSE(w.SimulandoContingencias());
  // The events come back unapplied on the reloaded network; the case stays unsaved.
  EXPECT_EQ(w.Contingencias[0].eventos->lista.n, 2);
  // Running the contingency applies its events, so this flag shows that they were put back to
  // their initial state for the next run.
  EXPECT_FALSE(w.Contingencias[0].eventos->lista[1]->applied());
  ASSERT_EQ(EventosAtuais->lista.n, 1);
  // `ponto` belonged to a network that no longer exists, so the event is compared with the point
  // that the topology holds now.
  EXPECT_EQ(static_cast<APCB *>(EventosAtuais->lista[1])->no, w.Topologia->Ponto1());
  EXPECT_FALSE(CasoGravado);
  EXPECT_EQ(temposimulacao, 0.0);
  EXPECT_TRUE(QFile::exists("tmp/keep.txt"));
  // The basis is deleted at the end of the run, while the foreign file in tmp is left alone.
  EXPECT_TRUE(QDir(w.PastaTemporaria()).entryList(QDir::Files).isEmpty());
  QFile::remove("tmp/keep.txt");
  QDir().rmdir("tmp");
}

} // namespace
