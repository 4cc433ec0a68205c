// The axis-limits dialog: field checks key by key, the red line, "Ok" and "Cancelar".
#include "Nucleo/Graficos/Uvsim_dimensoes.h"
#include "Nucleo/Plataforma/TGrafico.h"
#include "roteiro.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Drives the axis-limits dialog against a real chart, typing into its four edit fields and
// pressing its buttons, all looked up by object name. The fixture gives each test a new chart with
// X from 0 to 10 and left Y from 1 to 5, and a dialog is then built on that chart. One table test
// reads the error label, the text colour and the state of "Ok" after each typed field. The others
// follow what "Ok" writes to the chart, what it refuses, and that "Cancelar" leaves the chart as
// it was.
struct Dimensoes : testing::Test
{
  Dimensoes()
  {
    g.DefineLimites(Eixo::Inferior, 0, 10);
    g.DefineLimites(Eixo::Esquerdo, 1, 5);
  }
  QLineEdit *Campo(TwVSIM_DIMENSOES &d, const char *nome) { return d.findChild<QLineEdit *>(nome); }
  // Replaces the field's text key by key (as typed).
  void Digita(TwVSIM_DIMENSOES &d, const char *nome, const QString &texto)
  {
    // findChild returns null for an unknown name and the result is used at once, so `nome` must
    // match the dialog's object name exactly.
    QLineEdit *e = Campo(d, nome);
    e->setFocus();
    e->selectAll();
    // The deletion and the characters go in as key events, so the dialog also meets the partial
    // texts: "0.001" passes through an empty field, "0" and "0.0". The expectations describe the
    // state after the last key.
    QTest::keyClick(e, Qt::Key_Delete);
    QTest::keyClicks(e, texto);
  }
  QString Erro(TwVSIM_DIMENSOES &d) { return d.findChild<QLabel *>("lblErro")->text(); }
  bool Vermelho(TwVSIM_DIMENSOES &d, const char *nome) { return Campo(d, nome)->palette().color(QPalette::Text) == Qt::red; }
  bool OkHabilitado(TwVSIM_DIMENSOES &d) { return d.findChild<QPushButton *>("ButtonOk")->isEnabled(); }
  TGrafico g;
};

} // namespace

TEST_F(Dimensoes, SemGraficoNaoHaDialogo)
{
  try {
    TwVSIM_DIMENSOES d(nullptr, false, nullptr);
    FAIL();
  } catch (const std::exception &e) {
    EXPECT_STREQ(e.what(), "Grafico Indefinido!");
  }
}

TEST_F(Dimensoes, CadaTeclaVerificada)
{
  struct Passo
  {
    const char *campo;
    const char *texto;
    const char *erro;    // empty: accepted
    // Fields that must be red after a refused step. The other fields are not looked at then; after
    // an accepted step none of the four may be red.
    std::vector<const char *> vermelhos;
  };
  struct Caso
  {
    const char *nome;
    bool logY, temporalX;
    // Steps run in order on one dialog, so each starts from what the earlier ones left. After "x"
    // is refused as the X maximum, a good "2" in the X minimum is still refused, because its
    // partner cannot be read.
    std::vector<Passo> passos;
  } casos[] = {
      {"letters", false, false, {{"edtXMin", "abc", "Numero Invalido!", {"edtXMin"}}}},
      {"partner not a number", false, false,
       {{"edtXMax", "x", "Numero Invalido!", {"edtXMax"}}, {"edtXMin", "2", "Numero Invalido!", {"edtXMax"}}}},
      {"logarithmic Y", true, false,
       {{"edtYMin", "0", "Para escala logaritmica o valor deve ser positivo!", {"edtYMin"}},
        {"edtYMin", "-1", "Para escala logaritmica o valor deve ser positivo!", {"edtYMin"}},
        {"edtYMin", "0.001", "", {}}}},
      {"time scale X", false, true, {{"edtXMin", "0", "Escala temporal deve ser > 0.", {"edtXMin"}}}},
      {"approximately equal", false, false,
       {{"edtYMin", "5", "Valor minimo = igual aproximadamente igual ao maximo!", {"edtYMin", "edtYMax"}},
        {"edtYMax", "6", "", {}},
        {"edtYMin", "5", "", {}},
        {"edtYMax", "5.000000001", "Valor minimo = igual aproximadamente igual ao maximo!", {"edtYMin", "edtYMax"}},
        {"edtYMax", "5.0001", "", {}}}},
      {"minimum against the accepted maximum", false, false,
       {{"edtXMax", "-3", "Valor maximo < minimo!", {"edtXMin", "edtXMax"}},
        {"edtXMin", "9", "", {}},   // still compared with the accepted maximum, 10
        {"edtXMin", "11", "Valor minimo > maximo!", {"edtXMin", "edtXMax"}}}},
      {"an error on one axis cleared by a field of the other", false, false,
       {{"edtXMin", "abc", "Numero Invalido!", {"edtXMin"}}, {"edtYMax", "7", "", {}}}},
  };
  for (const Caso &c : casos) {
    SCOPED_TRACE(c.nome);
    TGrafico h;
    h.DefineLimites(Eixo::Inferior, 0, 10);
    h.DefineLogaritmico(Eixo::Esquerdo, c.logY);
    h.DefineLimites(Eixo::Esquerdo, 1, 5);
    TwVSIM_DIMENSOES d(nullptr, false, &h);
    d.EscalaTemporalX(c.temporalX);
    d.show();
    for (const Passo &p : c.passos) {
      SCOPED_TRACE(std::string(p.campo) + " " + p.texto);
      Digita(d, p.campo, p.texto);
      EXPECT_EQ(Erro(d), p.erro);
      EXPECT_EQ(d.findChild<QLabel *>("lblErro")->isVisible(), *p.erro != 0);
      EXPECT_EQ(OkHabilitado(d), *p.erro == 0);
      for (const char *v : p.vermelhos)
        EXPECT_TRUE(Vermelho(d, v)) << v;
      // An accepted field clears the red on both axes. In the last case "abc" is still in the X
      // minimum when the Y maximum 7 is accepted, yet no field stays red and "Ok" comes back.
      if (!*p.erro) {
        for (const char *v : {"edtXMin", "edtXMax", "edtYMin", "edtYMax"})
          EXPECT_FALSE(Vermelho(d, v)) << v;
      }
    }
  }
}

TEST_F(Dimensoes, MostraLimitesDoGraficoEOkAplica)
{
  g.DefineLimites(Eixo::Inferior, 0.000000001, 1234.5);
  TwVSIM_DIMENSOES d(nullptr, true, &g);
  d.show();
  EXPECT_EQ(d.windowTitle(), "Limites de Exibição do Gráfico");
  EXPECT_EQ(Campo(d, "edtXMin")->text(), "0");
  EXPECT_EQ(Campo(d, "edtXMax")->text(), "1234.5");
  EXPECT_EQ(Campo(d, "edtYMin")->text(), "1");
  Digita(d, "edtYMin", "2");
  Digita(d, "edtXMin", "0.5");
  d.findChild<QPushButton *>("ButtonOk")->click();
  // "Ok" ends the dialog with 1 and "Cancelar" with 2, which is not QDialog::Rejected (0), so
  // callers must compare with these numbers.
  EXPECT_EQ(d.result(), 1);
  EXPECT_EQ(d.MinimoX(), 0.5);
  EXPECT_EQ(d.MaximoX(), 1234.5);
  EXPECT_EQ(d.MinimoY(), 2.0);
  EXPECT_EQ(d.MaximoY(), 5.0);
  EXPECT_EQ(g.Minimo(Eixo::Esquerdo), 2.0);
  EXPECT_EQ(g.Minimo(Eixo::Inferior), 0.5);
}

TEST_F(Dimensoes, OkRecusaCampoInvalidoOuMinimoNaoAbaixoDoMaximo)
{
  TwVSIM_DIMENSOES d(nullptr, true, &g);
  d.show();
  // A bad X field left behind, then a Y field accepted: "Ok" is enabled again but refuses.
  Digita(d, "edtXMax", "abc");
  Digita(d, "edtYMax", "6");
  // click() does nothing on a disabled button, so without this check a refusal by "Ok" could not
  // be told from a press that never arrived.
  ASSERT_TRUE(OkHabilitado(d));
  d.findChild<QPushButton *>("ButtonOk")->click();
  EXPECT_TRUE(d.isVisible());
  EXPECT_EQ(Erro(d), "Numero Invalido!");
  EXPECT_FALSE(OkHabilitado(d));
  EXPECT_EQ(g.Maximo(Eixo::Esquerdo), 5.0);   // the chart untouched

  // A minimum above a maximum that slipped through after a rejected field.
  Digita(d, "edtXMax", "3");     // accepted: 3 is above the accepted minimum 0
  Digita(d, "edtXMin", "2");     // accepted
  Digita(d, "edtXMax", "1");     // refused (below 2) but left in the field
  Digita(d, "edtYMin", "1.5");   // accepted: "Ok" enabled
  // The press has to judge the texts now in the fields, 2 and 1, and not the pair last accepted, 2
  // and 3.
  d.findChild<QPushButton *>("ButtonOk")->click();
  EXPECT_TRUE(d.isVisible());
  EXPECT_FALSE(OkHabilitado(d));
  EXPECT_EQ(Erro(d), "Valor maximo < minimo!");
}

TEST_F(Dimensoes, CancelarNaoMudaNada)
{
  TwVSIM_DIMENSOES d(nullptr, true, &g);
  d.show();
  Digita(d, "edtXMin", "4");
  d.findChild<QPushButton *>("ButtonCancelar")->click();
  EXPECT_EQ(d.result(), 2);
  EXPECT_EQ(g.Minimo(Eixo::Inferior), 0.0);
}

TEST_F(Dimensoes, Foto)
{
  TwVSIM_DIMENSOES d(nullptr, false, &g);
  EXPECT_EQ(d.objectName(), "wVSIM_DIMENSOES");
  d.show();
  // 0.5 is below the left minimum of 1, so the picture shows the dialog with its error on display.
  Digita(d, "edtYMax", "0.5");
  SalvaFoto(&d, "wVSIM_DIMENSOES");
  EXPECT_GE(d.width(), 303);
}
