// The full and fast simulation windows on small cases built through the engine: the options a
// run's thread gets, runs against the engine's own steps, the option checks, stop and close, the
// events import, the settings per kind, and their pictures.
#include "caso.h"
#include "completa.h"
#include "janela.h"

#include "Nucleo/Aplicativos/Simulacao/Uapp_dynsim.h"
#include "Nucleo/Aplicativos/Simulacao/Udynsim.h"
#include "Nucleo/Aplicativos/Simulacao/Ufastsim.h"
#include "Nucleo/Plataforma/Codificacao.h"
#include "Nucleo/Plataforma/Configuracao.h"
#include "Nucleo/Plataforma/Numeros.h"
#include "Nucleo/Plataforma/Textos.h"
#include "Nucleo/Servicos.h"
#include "apps/linearz/fastsim/fastsim.h"
#include "io/ioxml/ioevent.h"
#include "roteiro.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

using namespace simteste;

// Threads never started whose options a test reads back.
template <class Base>
class Sondada : public Base
{
public:
  // Public, so TSimulacaoThread::Cria can build the probe. The using-declarations below republish
  // the base's options, which lets a test read them straight off the object.
  Sondada() = default;
  using TSimulacaoThread::amostras;
  using TSimulacaoThread::cargaZcte;
  using TSimulacaoThread::dt;
  using TSimulacaoThread::enviaLog;
  using TSimulacaoThread::graficos;
  using TSimulacaoThread::maxIter;
  using TSimulacaoThread::monitoraReles;
  using TSimulacaoThread::mostraLimitadores;
  using TSimulacaoThread::mostraTapes;
  using TSimulacaoThread::registraCurvas;
  using TSimulacaoThread::Tf;
  using TSimulacaoThread::To;
  using TSimulacaoThread::tolFim;
  using TSimulacaoThread::toler;
  using TSimulacaoThread::travaControleRemoto;
  using TSimulacaoThread::travaLimitador;
  using TSimulacaoThread::travaRele;
  using TSimulacaoThread::travaTap;
};

// The thread a run of the window would get, configured by the window's link.
template <class T>
std::unique_ptr<Sondada<T>> Configurada(TwSIMULACAO &w)
{
  // The link goes to Cria together with the window it is bound to, and is not deleted here. The
  // thread comes back configured but not running, and the unique_ptr destroys it without a start.
  auto *link = new simulacao::LinkGeral;
  link->SetJanela(&w);
  return std::unique_ptr<Sondada<T>>(TSimulacaoThread::Cria<Sondada<T>>(link));
}

TEST_F(Janela, OpcoesChegamAThread)
{
  Usa(std::make_unique<Caso>());
  TwDYNSIM w;
  w.show();
  // The method goes first because changing it rewrites the step, the tolerance and the iteration
  // count; typed earlier, those values would be lost.
  w.ComboMetodo->setCurrentIndex(1);
  Digita(w.edtTf, "2.5");
  Digita(w.edtDT, "0.01");
  Digita(w.edtTOLER, "0.001");
  Digita(w.edtITERS, "7");
  // The box is checked before the threshold is typed: while it is unchecked the field is disabled
  // and the threshold counts as 0.
  w.chkVZcte->click();
  Digita(w.edtVZcte, "0.29");
  // A click flips a box from its opening state, so the lock and display flags expected below
  // depend on how the window opens as well as on these clicks.
  w.chkCTAP->click();
  w.chkPROT->click();
  w.chkVisTap->click();
  w.chkStab->click();
  // Selecting the meter's node is what fills medidoresMonitorados; the thread's plot switch and
  // sample lists, checked further down, follow from that list.
  w.TreeMeds->setCurrentItem(NoArvore(w.TreeMeds, caso->v2));
  ASSERT_EQ(w.medidoresMonitorados, std::vector<MEDIDOR *>{caso->v2});

  auto t = Configurada<TDynAThread>(w);
  EXPECT_EQ(t->maxIter, 7);
  EXPECT_EQ(t->To, 0.0);
  EXPECT_EQ(t->Tf, 2.5);
  EXPECT_EQ(t->dt, 0.01);
  EXPECT_EQ(t->toler, 0.001);
  // Neither this tolerance nor the start time was typed above: both are what the window hands over
  // untouched.
  EXPECT_EQ(t->tolFim, 1e-7);
  EXPECT_FALSE(t->travaTap);
  EXPECT_FALSE(t->travaLimitador);
  EXPECT_TRUE(t->travaRele);
  EXPECT_TRUE(t->travaControleRemoto);
  EXPECT_DOUBLE_EQ(t->cargaZcte, 0.29);
  EXPECT_TRUE(t->enviaLog);
  EXPECT_TRUE(t->registraCurvas);
  EXPECT_FALSE(t->monitoraReles);
  EXPECT_TRUE(t->graficos);
  // The thread holds the address of the meter's own sample list, not a copy, so the meter has to
  // outlive it.
  EXPECT_EQ(t->amostras, std::vector<List<double> *>{&caso->v2->amostras});
  EXPECT_TRUE(t->mostraTapes);
  EXPECT_FALSE(t->mostraLimitadores);
  // The engine's method number is the combo's index plus one: index 1 gives 2.
  EXPECT_EQ(t->MetodoDinamico, 2);
  EXPECT_TRUE(t->DetectaInstabilidade);

  // The threshold: the spin's position only while checked.
  const struct
  {
    bool marcada;
    int posicao;
    double limiar;
  } limiares[] = {{false, 70, 0.0}, {true, 0, 0.0}, {true, 150, 1.5}};
  // The spin counts hundredths, so 150 gives 1.5. Position 70 gives 0.0 because its box is
  // unchecked, and a checked box at 0 gives 0.0 as well.
  for (const auto &c : limiares) {
    w.chkVZcte->setChecked(c.marcada);
    w.UpDownVZcte->setValue(c.posicao);
    EXPECT_DOUBLE_EQ(Configurada<TDynSThread>(w)->cargaZcte, c.limiar) << c.posicao;
  }
}

TEST_F(Janela, GeradorDeReferencia)
{
  Usa(std::make_unique<Caso>());
  TwFASTSIM w;
  w.show();
  const QString g1 = DoMotor(caso->a.g->name()), g2 = DoMotor(caso->b.g->name());
  ASSERT_EQ(w.cmbGerdRef->count(), 2);
  EXPECT_EQ(w.cmbGerdRef->itemText(0), g1);
  EXPECT_EQ(w.cmbGerdRef->itemText(1), g2);
  // Entry 0 is current from the moment the window opens, yet the thread below gets no generator:
  // being displayed does not count as being chosen.
  EXPECT_EQ(w.cmbGerdRef->currentIndex(), 0);
  // Untouched: the reference mode without a chosen generator.
  auto t = Configurada<TFastThread>(w);
  EXPECT_EQ(t->ModoReferencia, 1);
  EXPECT_EQ(t->GeradorReferencia, nullptr);
  EXPECT_EQ(t->dt, 1.0);
  EXPECT_EQ(t->Tf, 60.0);
  EXPECT_EQ(t->toler, 0.0001);

  w.cmbGerdRef->setCurrentIndex(1);
  // Options reach a thread while Cria builds it, so each change in the window needs a new one; the
  // assignment destroys the previous probe.
  t = Configurada<TFastThread>(w);
  EXPECT_EQ(t->ModoReferencia, 1);
  EXPECT_EQ(t->GeradorReferencia, caso->b.g);

  // "Sem Referência": mode 0 and no generator.
  w.cmbGerdRef->addItem(QStringLiteral("Sem Referência"));
  // The list was filled with just the case's two generators, so the entry added by hand lands at
  // index 2.
  w.cmbGerdRef->setCurrentIndex(2);
  t = Configurada<TFastThread>(w);
  EXPECT_EQ(t->ModoReferencia, 0);
  EXPECT_EQ(t->GeradorReferencia, nullptr);
}

// With nothing to list, the thread gets the same as from an untouched list: reference mode 1 and a
// null generator, not mode 0.
TEST_F(Janela, RedeSemGeradoresDaListaVazia)
{
  Bancada b;
  TwFASTSIM w;
  w.show();
  EXPECT_EQ(w.cmbGerdRef->count(), 0);
  auto t = Configurada<TFastThread>(w);
  EXPECT_EQ(t->ModoReferencia, 1);
  EXPECT_EQ(t->GeradorReferencia, nullptr);
}

// Runs the same case twice for each method, once through the window and once by calling the
// engine's steps, and requires the same samples from both. The settings and the event must stay
// identical on the two sides for the comparison to mean anything.
TEST_F(Janela, CompletaGravaComoOMotorDireto)
{
  for (Metodo m : {Metodo::AlternadoI, Metodo::AlternadoII, Metodo::Simultaneo}) {
    SCOPED_TRACE(Nome(m));
    // Recorded times and log records live in globals that outlast a run. The counts below are for
    // one run alone, so each run starts from a clean state.
    Limpa();
    Seis caso(false);
    caso.eventos.addevento(new ABDJ(caso.dj, 0.1, true, true, true));
    caso.r.see.montatopologia(1);
    // The window takes no arguments and finds its case through these two globals, so they are set
    // before it is built.
    SistemaAtual = &caso.r.see;
    EventosAtuais = &caso.eventos;
    {
      TwDYNSIM w;
      w.show();
      EXPECT_EQ(w.edtTo->text(), "0");
      EXPECT_EQ(w.edtTf->text(), "10");
      // The cast relies on the values of Metodo following the order of the combo's entries.
      w.ComboMetodo->setCurrentIndex(static_cast<int>(m));
      Destrava(w);
      Digita(w.edtTf, "0.3");
      Digita(w.edtDT, "0.01");
      Executa(w);
      // 0.3 s in steps of 0.01 is 30 steps, and the starting instant is recorded too, which makes
      // 31.
      EXPECT_EQ(TemposRegistrados.n, 31);
      // The next run is proposed from the time reached, 10 s long, in the step's format.
      EXPECT_EQ(w.tempoInicial, temposimulacao);
      EXPECT_EQ(w.tempoFinal, temposimulacao + 10.0);
      EXPECT_EQ(w.edtTo->text(), "0.30");
      EXPECT_EQ(w.edtTf->text(), "10.30");
      EXPECT_EQ(w.lblTempo2->text(), FormatFloat("#0.000", temposimulacao));
      // Every record of the run reached the list, in order.
      const auto registros = LogsSimulacao.Copia();
      // An assertion, since the loop below indexes rows by the log's size; column 5 holds the
      // message.
      ASSERT_EQ(w.lstViewLog->model()->rowCount(), static_cast<int>(registros.size()));
      for (std::size_t i = 0; i < registros.size(); ++i)
        EXPECT_EQ(w.lstViewLog->model()->index(static_cast<int>(i), 5).data().toString(),
                  registros[i].mensagem);
      EXPECT_EQ(notificaevento, nullptr);
    }
    // The event hook is null once the window's run is over. The direct run has no window to set
    // it, so the log sink is put back by hand.
    notificaevento = &AdicionaLogSimulacao;
    Limpa();
    // A second case with the same event, because the meters of the first already hold the samples
    // to compare against.
    Seis direto(false);
    direto.eventos.addevento(new ABDJ(direto.dj, 0.1, true, true, true));
    Direto(m, direto.r.see, &direto.eventos, 0.0, 0.3, 0.01);
    MesmasAmostras(caso.medidores, direto.medidores, 31);
  }
}

TEST_F(Janela, RapidaGravaComoOMotorDireto)
{
  Usa(std::make_unique<Caso>());
  // The event falls in the middle of the 10 s run, so the comparison covers steps on both sides of
  // it.
  caso->eventos.addevento(new ABDJ(caso->dj, 5.0, true, true, true));
  {
    TwFASTSIM w;
    w.show();
    EXPECT_EQ(w.edtTf->text(), "60");
    EXPECT_EQ(w.edtDT->text(), "1");
    Destrava(w);
    Digita(w.edtTf, "10");
    Digita(w.edtDT, "0.01");
    Executa(w);
    // 10 s at 0.01 is 1000 steps plus the starting instant. The direct run below is therefore
    // asked for 1000 steps.
    EXPECT_EQ(TemposRegistrados.n, 1001);
    EXPECT_EQ(w.edtTo->text(), "10.00");
    // The proposal adds the window's usual 60 s to the time reached, 10 + 60, not the 10 s just
    // run.
    EXPECT_EQ(w.edtTf->text(), "70.00");
  }

  Caso direto;
  direto.eventos.addevento(new ABDJ(direto.dj, 5.0, true, true, true));
  RapidaDireta(direto, 1, 0.01, 1000);
  ASSERT_EQ(caso->v2->amostras.n, 1001);
  // The engine's lists count from 1, so the last sample is at index n. The values are compared
  // exactly, without tolerance: both paths must do the same arithmetic in the same order.
  for (int i = 1; i <= 1001; ++i) {
    ASSERT_EQ(caso->v2->amostras[i], direto.v2->amostras[i]) << i;
    ASSERT_EQ(caso->v3->amostras[i], direto.v3->amostras[i]) << i;
  }
}

TEST_F(Janela, PararEFecharDuranteACorrida)
{
  Usa(std::make_unique<Caso>());
  TwFASTSIM w;
  w.show();
  // 100000 s at a step of 0.01 is ten million steps, long enough for the run to be still going
  // when the closing attempts and the stop arrive.
  Digita(w.edtTf, "100000");
  Digita(w.edtDT, "0.01");
  w.btnEXEC->click();
  // The thread object is deleted after the run ends; a QPointer turns null then, where a plain
  // pointer would dangle.
  QPointer<TSimulacaoThread> t = w.Thread();
  ASSERT_TRUE(t);
  // Closing while running does nothing, by the close box or Escape.
  w.close();
  EXPECT_TRUE(w.isVisible());
  QTest::keyClick(&w, Qt::Key_Escape);
  EXPECT_TRUE(w.isVisible());
  EXPECT_FALSE(w.btnFechar->isEnabled());

  w.btnEXIT->click();
  ASSERT_TRUE(t->Espera(120000));
  // Deferred deletions wait for an event loop at the right level, so they are delivered explicitly
  // before the window's state is checked.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_LT(temposimulacao, 100000.0);
  EXPECT_FALSE(w.Rodando());
  EXPECT_TRUE(w.btnFechar->isEnabled());
  // A stopped run counts like a finished one: the next start is the time actually reached.
  EXPECT_EQ(w.tempoInicial, temposimulacao);

  // A stop while the run goes on: it ends after the step under way, the window put back.
  Digita(w.edtTf, "100000");
  w.btnEXEC->click();
  t = w.Thread();
  ASSERT_TRUE(t);
  // The timer fires only when events are processed, which happens while Espera waits. The click
  // therefore lands on a run that has had time to advance, unlike the immediate stop above.
  QTimer::singleShot(200, &w, [&w] { w.btnEXIT->click(); });
  ASSERT_TRUE(t->Espera(120000));
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_LT(temposimulacao, 100000.0);
  EXPECT_EQ(w.tempoInicial, temposimulacao);
  EXPECT_EQ(w.edtTo->text(), FormatFloat("0.00", temposimulacao));
  w.close();
  EXPECT_FALSE(w.isVisible());
}

TEST_F(Janela, TextosRecusadosVoltam)
{
  TwDYNSIM w;
  w.show();
  // Enables the threshold field, which several rows below type into.
  w.chkVZcte->click();
  const struct
  {
    // A pointer to member lets one table cover different fields; they are declared in the base
    // window, hence the TwSIMULACAO type.
    QLineEdit *TwSIMULACAO::*campo;
    const char *texto, *mostra;
  } casos[] = {
      {&TwSIMULACAO::edtTf, "abc", "10"},
      {&TwSIMULACAO::edtTf, "-1", "10"},
      {&TwSIMULACAO::edtTf, "0.001", "10"}, // below the step
      {&TwSIMULACAO::edtDT, "20", "0.005"}, // above the end time
      {&TwSIMULACAO::edtDT, "0", "0.005"},
      {&TwSIMULACAO::edtTOLER, "-0.1", "0.0002"},
      {&TwSIMULACAO::edtITERS, "2.5", "20"},
      {&TwSIMULACAO::edtITERS, "0", "20"},
      {&TwSIMULACAO::edtVZcte, "3", "2.00"},
      {&TwSIMULACAO::edtVZcte, "-1", "0.00"},
      {&TwSIMULACAO::edtVZcte, "0.29", "0.29"},
      {&TwSIMULACAO::edtVZcte, "0.756", "0.76"},
      {&TwSIMULACAO::edtVZcte, "x", "0.76"}, // the spin's value again
  };
  // The rows share one window and run in order. A refused text brings back the last accepted
  // value, so 0.001 s is refused against the 0.005 step and the field shows 10 again. The
  // threshold is instead brought into 0 to 2 and rounded to hundredths: 3 shows 2.00 and 0.756
  // shows 0.76, which is what the later "x" falls back to.
  for (const auto &c : casos) {
    Digita(w.*c.campo, c.texto);
    EXPECT_EQ((w.*c.campo)->text(), c.mostra) << c.texto;
  }
  EXPECT_EQ(w.tempoFinal, 10.0);
  EXPECT_EQ(w.passoTempo, 0.005);
  EXPECT_EQ(w.maxIteracoes, 20);
  EXPECT_EQ(w.UpDownVZcte->value(), 76);

  // Accepted: the values the run gets; an end before the start is taken as it is.
  Digita(w.edtTf, "5");
  Digita(w.edtDT, "0.05");
  Digita(w.edtITERS, "12");
  EXPECT_EQ(w.tempoFinal, 5.0);
  EXPECT_EQ(w.passoTempo, 0.05);
  EXPECT_EQ(w.maxIteracoes, 12);
  // The spin's positions and the field.
  Digita(w.edtVZcte, "3");
  EXPECT_EQ(w.UpDownVZcte->value(), 200);
  Digita(w.edtVZcte, "-1");
  EXPECT_EQ(w.UpDownVZcte->value(), 0);
  Digita(w.edtVZcte, "0.29");
  // In floating point 0.29 * 100 is slightly below 29, so a conversion that merely cut the
  // fraction would give 28; the position has to be rounded.
  EXPECT_EQ(w.UpDownVZcte->value(), 29);
  EXPECT_DOUBLE_EQ(w.CargaZcte(), 0.29);
  w.chkVZcte->click();
  EXPECT_FALSE(w.edtVZcte->isEnabled());
  EXPECT_FALSE(w.UpDownVZcte->isEnabled());
  // Unchecking wins over the position: the spin was last set to 29, yet the threshold is exactly
  // 0.
  EXPECT_EQ(w.CargaZcte(), 0.0);
}

// The general text keeps 0.00001 in plain notation and switches to an exponent for 1e-6 and for
// 2.5e15, with a capital E and no plus sign.
TEST_F(Janela, TextosGeraisEFormatosDeTempo)
{
  const struct
  {
    double v;
    const char *geral, *formato;
  } casos[] = {
      {0.005, "0.005", "0.000"}, {0.01, "0.01", "0.00"},  {1.0, "1", "0"},
      {0.0002, "0.0002", "0.0000"}, {1e-6, "1E-6", "0000"}, {0.00001, "0.00001", "0.00000"},
      {12.5, "12.5", "00.0"},      {2.5e15, "2.5E15", "0.0000"},
  };
  for (const auto &c : casos) {
    EXPECT_EQ(TwSIMULACAO::TextoGeral(c.v), c.geral) << c.v;
    // The time format is the general text with each character but the decimal point turned into 0.
    // So 12.5 gives 00.0, and 1E-6, which has no point, gives 0000.
    EXPECT_EQ(TwSIMULACAO::FormatoTempo(c.v), c.formato) << c.v;
  }
}

TEST_F(Janela, MetodoPropoeSeusValores)
{
  // A stored step that matches none of the proposals, so the field shows whether its value came
  // from the settings or from a method.
  Configuracao().setValue("Simulacao/Completa/dtempo", 0.02);
  TwDYNSIM w;
  w.show();
  EXPECT_EQ(w.edtDT->text(), "0.02");
  const struct
  {
    int indice;
    const char *passo, *toler, *titulo;
  } casos[] = {
      {2, "0.01", "0.0001", "Simulação Dinâmica Completa (Método Simultâneo)"},
      {1, "0.005", "0.0002", "Simulação Dinâmica Completa (Método Alternado)"},
  };
  // The window opens at index 0, so each row really changes the index; setting the current one
  // again would signal nothing.
  for (const auto &c : casos) {
    w.ComboMetodo->setCurrentIndex(c.indice);
    EXPECT_EQ(w.metodo, c.indice + 1);
    EXPECT_EQ(w.edtDT->text(), c.passo);
    EXPECT_EQ(w.edtTOLER->text(), c.toler);
    EXPECT_EQ(w.edtITERS->text(), "20");
    EXPECT_EQ(w.windowTitle(), QString::fromUtf8(c.titulo));
    EXPECT_EQ(w.LabelTitulo->text(), QString::fromUtf8(c.titulo));
  }
  // Closed with the simultaneous method: its step is kept, and the next opening shows it with
  // the first method.
  w.ComboMetodo->setCurrentIndex(2);
  w.btnFechar->click();
  EXPECT_FALSE(w.isVisible());
  // Closing writes the step on screen over the stored one: 0.02 at the start, 0.01 now.
  EXPECT_EQ(Configuracao().value("Simulacao/Completa/dtempo").toDouble(), 0.01);
  TwDYNSIM outra;
  outra.show();
  EXPECT_EQ(outra.edtDT->text(), "0.01");
  EXPECT_EQ(outra.ComboMetodo->currentIndex(), 0);
  EXPECT_EQ(outra.metodo, 1);
}

TEST_F(Janela, ConfiguracoesPorTipo)
{
  {
    // The window lives in its own block, so it has stored its settings and is gone before the next
    // one reads them.
    TwDYNSIM w;
    w.show();
    Digita(w.edtDT, "0.002");
    Digita(w.edtITERS, "31");
    w.arquivoEventos = "/pasta/eventos.fex";
    // The window state is stored as a number: 3 for maximized here, and 1 after showNormal further
    // down.
    w.showMaximized();
    w.btnFechar->click();
  }
  QSettings &c = Configuracao();
  EXPECT_EQ(c.value("Simulacao/Status").toInt(), 3);
  EXPECT_EQ(c.value("Simulacao/UltimoEventoImportado").toString(), "/pasta/eventos.fex");
  EXPECT_EQ(c.value("Simulacao/Completa/maxiters").toString(), "31");
  {
    TwDYNSIM w;
    w.show();
    EXPECT_TRUE(w.isMaximized());
    EXPECT_EQ(w.edtDT->text(), "0.002");
    EXPECT_EQ(w.edtITERS->text(), "31");
    EXPECT_EQ(w.arquivoEventos, "/pasta/eventos.fex");
    w.showNormal();
    w.btnFechar->click();
  }
  EXPECT_EQ(c.value("Simulacao/Status").toInt(), 1);
  // The fast window keeps its own, and a stored value that is no count or no step gives the
  // default.
  c.setValue("Simulacao/Rapida/maxiters", "2.5");
  c.setValue("Simulacao/Rapida/dtempo", "abc");
  c.setValue("Simulacao/Rapida/maxtoler", -1.0);
  {
    TwFASTSIM w;
    w.show();
    EXPECT_EQ(w.edtDT->text(), "1");
    EXPECT_EQ(w.edtTOLER->text(), "0.0001");
    EXPECT_EQ(w.edtITERS->text(), "20");
    Digita(w.edtITERS, "44");
    w.btnFechar->click();
  }
  EXPECT_EQ(c.value("Simulacao/Rapida/maxiters").toString(), "44");
  // Each kind has its own group of keys, so the 44 stored by the fast window leaves the full one's
  // 31 alone.
  EXPECT_EQ(c.value("Simulacao/Completa/maxiters").toString(), "31");
}

TEST_F(Janela, ImportaEventos)
{
  Usa(std::make_unique<Caso>());
  QTemporaryDir pasta;
  const QString bom = pasta.filePath("dois.fex");
  {
    EVENTS lista;
    lista.addevento(new ABDJ(caso->dj, 1.0, true, true, true));
    lista.addevento(new FEDJ(caso->dj, 2.0, true, true, true));
    // The file to import is written by the engine itself from a temporary list, so the case's own
    // list is still empty when the imports start.
    ASSERT_TRUE(saveevents(bom.toUtf8().constData(), &lista, &caso->r.see, nullptr));
  }
  // The QFile is destroyed on return, which flushes and closes it, so the content is on disk
  // before the path is used.
  auto escreve = [&](const char *nome, const char *conteudo) {
    const QString caminho = pasta.filePath(nome);
    QFile f(caminho);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(conteudo);
    return caminho;
  };
  const QString versao = escreve("versao.fex", "<EVENTS version=\"2\"/>");
  const QString xml = escreve("xml.fex", "<EVENTS version=\"1\"><ABDJ");
  const QString outro = escreve("outro.fex", "<OUTRO version=\"1\"/>");
  EVENTS vazia;
  EVENTS *pv = &vazia;
  // The engine reads the cut-off file first, to learn the position it reports; the text expected
  // from the window is built from that number.
  const int posicao = loadevents(xml.toUtf8().constData(), &pv, &caso->r.see, nullptr);
  ASSERT_GT(posicao, 0);

  TwFASTSIM w;
  w.show();
  for (int vez = 1; vez <= 2; ++vez) {
    // The answer is queued before the click, because the click does not return until the file
    // dialog has been answered.
    roteiro().EsperaArquivo(bom);
    w.btnImportar->click();
    // An import appends to the case's list instead of replacing it: two events after the first
    // pass, four after the second.
    EXPECT_EQ(caso->eventos.lista.n, 2 * vez);
  }
  EXPECT_EQ(w.arquivoEventos, bom);
  // The dialog opens on the last file.
  roteiro().EsperaArquivoCancelado();
  w.btnImportar->click();
  EXPECT_EQ(roteiro().Pedidos().back().arquivo.nome, "dois.fex");
  EXPECT_EQ(roteiro().Pedidos().back().arquivo.filtro, "Arquivo de Eventos|*.fex");

  // The first line of each error box: the message with the file's name, without its folder, in
  // place of %s.
  auto inconsistente = [](const QString &caminho) {
    return Texto(1031).replace("%s", QFileInfo(caminho).fileName()) + "\n";
  };
  // The three files are refused for different reasons: the version, XML cut short, and a foreign
  // root element. Only the second adds a position, shown as one more than the engine's count.
  const struct
  {
    QString caminho, texto;
  } erros[] = {
      {versao, inconsistente(versao) + Texto(1016)},
      {xml, inconsistente(xml) + "\n" + Texto(1018) + " " + QString::number(posicao + 1)},
      {outro, inconsistente(outro)},
  };
  for (const auto &e : erros) {
    roteiro().EsperaArquivo(e.caminho);
    roteiro().EsperaCaixa(Resposta::Ok);
    w.btnImportar->click();
    EXPECT_EQ(roteiro().TextosCaixas().back(), e.texto);
    // A refused file adds nothing, so the four events of the earlier imports remain.
    EXPECT_EQ(caso->eventos.lista.n, 4);
  }
}

TEST_F(Janela, BotoesAbremSuasJanelas)
{
  Usa(std::make_unique<Caso>());
  TwDYNSIM w;
  w.show();
  const struct
  {
    QPushButton *botao;
    const char *classe;
  } casos[] = {
      {w.btnEventos, "TwEVENTOS"},
      {w.btnLOG, "TwLOG"},
      {w.btnPLOT, "TwVSIM_MEDIDOR"},
      {w.btnTorcao, "TwVSIM_TORCAO"},
  };
  for (const auto &c : casos) {
    bool aberta = false;
    // Armed before the click, since a modal window blocks it. The reject lets the click return,
    // and a button that opens nothing leaves aberta false.
    NoProximoModal([&](QWidget *modal) {
      aberta = QString(modal->metaObject()->className()) == c.classe;
      static_cast<QDialog *>(modal)->reject();
    });
    c.botao->click();
    EXPECT_TRUE(aberta) << c.classe;
  }
}

TEST_F(Janela, AbrirEsvaziaOLog)
{
  Usa(std::make_unique<Caso>());
  // Logged before the window exists, to show that opening it discards the records of earlier runs.
  AdicionaLogSimulacao(0.0, QString(), nullptr, "de antes");
  TwDYNSIM w;
  w.show();
  EXPECT_EQ(LogsSimulacao.Tamanho(), 0u);
  EXPECT_EQ(w.lblTotalIlhas->text(), "1");
  EXPECT_EQ(w.lblNomeMedidor->text(), "Selecione um Medidor");
  EXPECT_EQ(w.lblTempo2->text(), "0.00");
}

TEST_F(Janela, Fotos)
{
  Usa(std::make_unique<Caso>());
  {
    TwDYNSIM w;
    SalvaFoto(&w, "wDYNSIM");
  }
  TwFASTSIM w;
  SalvaFoto(&w, "wFASTSIM");
  Destrava(w);
  Digita(w.edtTf, "10");
  Digita(w.edtDT, "0.01");
  caso->eventos.addevento(new ABDJ(caso->dj, 5.0, true, true, true));
  // The last picture is taken after a run, so it shows the window with its log and the newly
  // proposed times.
  Executa(w);
  SalvaFoto(&w, "wFASTSIM-depois");
}

} // namespace
