// The sequential load flow: one load flow, one recorded time and one sample per meter for every
// step of the range, the curve-driven parameters set per step, the log, the refusal of ranges it
// cannot run, and its two buttons.
#include "Nucleo/Aplicativos/Useqflow.h"
#include "Nucleo/Globais.h"
#include "Nucleo/Uinterf.h"
#include "../Ferramentas/caso.h"
#include "roteiro.h"

#include "apps/events.h"
#include "see/devcpmd.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <vector>

#include <gtest/gtest.h>

namespace {

using casoteste::CASO;

// The case with a voltage meter at SE2 and an event list whose curve drives the load C2's "P"
// (base 0.5): factor 2 up to 10 s, rising to 4 at 20 s; a step event on its "Q" that the sequence
// must leave alone.
struct Sequencia : casoteste::ComBiblioteca
{
  std::unique_ptr<CASO> c;
  VOLT *v2 = nullptr;
  EVENTS eventos;
  CVPR *curva = nullptr;

  void SetUp() override
  {
    casoteste::ComBiblioteca::SetUp();
    c = std::make_unique<CASO>();
    v2 = static_cast<VOLT *>(c->se2->addmedidorno(new VOLT("V2", 1, 0), 1));
    c->see->montatopologia(1);
    curva = new CVPR(0.0);
    curva->setparm("P");
    curva->adddevc(c->c2);
    curva->addpto(10.0, 2.0);
    curva->addpto(20.0, 4.0);
    eventos.addevento(curva);
    auto *degrau = new DGPR(0.0);
    degrau->setparm("Q");
    degrau->adddevc(c->c2);
    degrau->degrau = 0.5;
    eventos.addevento(degrau);
    EventosAtuais = &eventos;
    TemposRegistrados.clear();
    temposimulacao = 0.0;
  }
  void TearDown() override
  {
    EventosAtuais = nullptr;
    TemposRegistrados.clear();
    c.reset();
    casoteste::ComBiblioteca::TearDown();
  }

  std::vector<double> Tempos() const
  {
    return std::vector<double>(TemposRegistrados.begin(), TemposRegistrados.end());
  }
  std::vector<double> Amostras() const { return std::vector<double>(v2->amostras.begin(), v2->amostras.end()); }
};

void Mostra(TwSEQFLOW &d)
{
  d.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
}

void Faixa(TwSEQFLOW &d, const char *inicial, const char *passo, const char *final)
{
  d.edtIterInitial->setText(inicial);
  d.edtIterStep->setText(passo);
  d.edtIterFinal->setText(final);
}

QStringList Coluna(const TwFLOW::ModeloLista *m, int coluna)
{
  QStringList r;
  for (int i = 0; i < m->Linhas(); ++i)
    r << m->Linha(i).value(coluna);
  return r;
}

} // namespace

TEST_F(Sequencia, FaixaPadraoRodaOnzeFluxosEUmaSegundaAcrescenta)
{
  TwSEQFLOW d;
  Mostra(d);
  EXPECT_EQ(d.edtIterInitial->text(), "0");
  EXPECT_EQ(d.edtIterStep->text(), "1");
  EXPECT_EQ(d.edtIterFinal->text(), "10");
  d.btnExec->click();

  QStringList passos;
  for (int t = 0; t <= 10; ++t)
    passos << QString::number(t);
  EXPECT_EQ(Coluna(d.Log, 1), passos + QStringList{"--"});
  EXPECT_EQ(Coluna(d.Log, 2).count("Iteração Executada"), 11);
  EXPECT_EQ(Coluna(d.Log, 2).last(), "Concluído Fluxo de Potência Sequencial");
  EXPECT_EQ(Tempos(), std::vector<double>({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  const std::vector<double> amostras = Amostras();
  ASSERT_EQ(amostras.size(), 11u);
  // The load holds at the curve's first value until 10 s: the voltage stays (within what the
  // tolerance leaves); every step converged.
  for (double a : amostras)
    EXPECT_NEAR(a, amostras[0], 1e-7);
  EXPECT_EQ(d.PanelIters->palette().color(QPalette::Window), QColor(0, 255, 0));
  EXPECT_EQ(c->c2->model()->valor("P"), 0.5 * 2.0);
  EXPECT_EQ(c->c2->model()->valor("Q"), 0.2);
  EXPECT_EQ(temposimulacao, 10.0);
  SalvaFoto(&d, "fluxo_sequencial");

  // Past 10 s the curve rises: a heavier load, a lower voltage.
  Faixa(d, "15", "5", "20");
  d.btnExec->click();
  EXPECT_EQ(Tempos().size(), 13u);
  ASSERT_EQ(Amostras().size(), 13u);
  EXPECT_EQ(c->c2->model()->valor("P"), 0.5 * 4.0);
  EXPECT_LT(Amostras()[11], amostras[0]);
  EXPECT_LT(Amostras()[12], Amostras()[11]);
}

TEST_F(Sequencia, Faixas)
{
  struct Caso
  {
    const char *inicial, *passo, *final;
    std::vector<double> tempos;
  };
  const Caso casos[] = {
      {"0", "5", "12", {0, 5, 10}},
      {"7", "1", "7", {7}},
      {"11", "1", "10", {}},
      {" 3 ", "100", "4", {3}},
  };
  for (const Caso &k : casos) {
    SCOPED_TRACE(std::string(k.inicial) + " " + k.passo + " " + k.final);
    TemposRegistrados.clear();
    v2->limpa();
    TwSEQFLOW d;
    Mostra(d);
    Faixa(d, k.inicial, k.passo, k.final);
    d.btnExec->click();
    EXPECT_EQ(Tempos(), k.tempos);
    EXPECT_EQ(Amostras().size(), k.tempos.size());
    QStringList esperado;
    for (double t : k.tempos)
      esperado << QString::number(t);
    EXPECT_EQ(Coluna(d.Log, 1), esperado << "--");
  }
}

TEST_F(Sequencia, FaixaInvalidaERecusadaAntesDeQualquerPasso)
{
  struct Caso
  {
    const char *inicial, *passo, *final;
    const char *campo;
  };
  const Caso casos[] = {
      {"0", "0", "10", "\"Passo\""},
      {"0", "-1", "10", "\"Passo\""},
      {"-1", "1", "10", "\"Valor Inicial\""},
      {"0", "1", "-5", "\"Valor Final\""},
      {"0", "1.5", "10", "\"Passo\""},
      {"a", "1", "10", "\"Valor Inicial\""},
      {"0", "1", "", "\"Valor Final\""},
      {"0", "1", "99999999999", "\"Valor Final\""},
  };
  TwSEQFLOW d;
  Mostra(d);
  for (const Caso &k : casos) {
    SCOPED_TRACE(std::string(k.inicial) + " " + k.passo + " " + k.final);
    Faixa(d, k.inicial, k.passo, k.final);
    roteiro().EsperaCaixa(Resposta::Ok, QString::fromUtf8(k.campo));
    d.btnExec->click();
    roteiro().Encerra();
    EXPECT_EQ(d.Log->Linhas(), 0);
    EXPECT_TRUE(Tempos().empty());
    EXPECT_EQ(v2->amostras.n, 0);
  }
}

// A step whose load flow fails shows its box, then the meters record and the sequence goes on.
TEST_F(Sequencia, PassoQueFalhaAindaRegistra)
{
  TwSEQFLOW d;
  Mostra(d);
  d.edtITERS->setText("0");
  d.edtITERSExit();
  Faixa(d, "0", "1", "1");
  roteiro().EsperaCaixa(Resposta::Ok, "não convergiu");
  roteiro().EsperaCaixa(Resposta::Ok, "não convergiu");
  d.btnExec->click();
  EXPECT_EQ(Amostras().size(), 2u);
  EXPECT_EQ(Coluna(d.Log, 1), QStringList({"0", "1", "--"}));
}

TEST_F(Sequencia, EventosEMedidores)
{
  TwSEQFLOW d;
  Mostra(d);
  AplicativoAtivo = "DYNAMIC";
  NoProximoModal([](QWidget *w) {
    EXPECT_EQ(w->objectName(), "wEVENTOS");
    w->close();
  });
  d.btnEvents->click();
  EXPECT_EQ(AplicativoAtivo, "LFLOW");
  EXPECT_TRUE(c->c2->model());

  NoProximoModal([](QWidget *w) {
    EXPECT_TRUE(w->inherits("TwVSIM_MEDIDOR"));
    w->close();
  });
  d.btnGraphics->click();

  roteiro().EsperaAjuda(74);
  d.btnAjuda->click();
}
