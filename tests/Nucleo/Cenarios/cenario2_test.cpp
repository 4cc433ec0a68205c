// Scenario 2: the load flow of IEEE 118 from its dialog, then the report window opened from the
// main window: its bus table against the engine's states and the independent reference solution
// (1e-4 pu, 0.01 degree), and its two files (workbook and text) written and read back.
#include "Nucleo/Aplicativos/Uflow_rela.h"
#include "Nucleo/Aplicativos/uFLOW.h"
#include "Nucleo/Plataforma/Caixas.h"
#include "cenarios.h"
#include "io/import/anaredeapoio.h"
#include "planilha.h"
#include "see/state/state.h"

#include <QCheckBox>
#include <QFile>
#include <QFrame>
#include <QToolButton>
#include <QTreeView>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

namespace {

using Solucao = SOLUCAO;

// The bus rows of the text report: number, voltage and angle after the component mark.
std::map<int, Solucao> BarrasDoTexto(const QString &arquivo)
{
  std::map<int, Solucao> r;
  QFile f(arquivo);
  if (!f.open(QIODevice::ReadOnly))
    return r;
  for (const QByteArray &bruta : f.readAll().split('\n')) {
    const QString linha = QString::fromLatin1(bruta).trimmed();
    if (linha.startsWith("****"))
      continue;
    if (linha.startsWith("==") && !r.empty())
      break;
    bool ok = false;
    const int numero = linha.section(' ', 0, 0).toInt(&ok);
    const qsizetype marca = linha.indexOf(" + ", 40);
    if (!ok || marca < 0)
      continue;
    const QStringList campos = linha.mid(marca + 3).split(' ', Qt::SkipEmptyParts);
    if (campos.size() >= 2)
      r[numero] = {campos[0].toDouble(), campos[1].toDouble()};
  }
  return r;
}

} // namespace

TEST_F(Cenario, FluxoRelatorioEArquivos)
{
  Importa(IEEE118);
  ASSERT_NE(SistemaAtual, nullptr);

  QColor cor;
  NoProximoModal([&](QWidget *w) {
    auto *d = qobject_cast<TwFLOW *>(w);
    ASSERT_NE(d, nullptr);
    // The reference's options: reactive limits off, taps and remote controls fixed.
    d->chkLIMT->setChecked(true);
    EXPECT_TRUE(d->chkCTAP->isChecked());
    EXPECT_TRUE(d->chkCREM->isChecked());
    d->btnExec->click();
    cor = d->PanelIters->palette().color(QPalette::Window);
    SalvaFoto(d, "cenario2-wFLOW");
    d->btnClose->click();
  });
  janela_->actAppLoadFlow->trigger();
  ASSERT_EQ(cor, QColor(0, 255, 0));

  const std::map<int, Solucao> ref = referencia(std::string(VZ_DATA_DIR) + "/pwf/reference/IEEE118.csv");
  ASSERT_EQ(ref.size(), 118u);
  const QString planilha = Em("estado.xlsx"), texto = Em("estado.txt");
  std::map<int, Solucao> mostradas;
  NoProximoModal([&](QWidget *w) {
    auto *j = qobject_cast<TwFLOW_RELA *>(w);
    ASSERT_NE(j, nullptr);
    for (const STBarra &b : j->listaBarras) {
      SCOPED_TRACE(b.Numero);
      BARMTO *s = SistemaAtual->area()->buscabarmtoid(b.Numero);
      ASSERT_NE(s, nullptr);
      const complex v = s->barra()->state()->tensaopos(1000);
      EXPECT_EQ(b.V[0], std::abs(v));
      EXPECT_EQ(b.AngV[0], std::atan2(v.imag(), v.real()) * 57.29577951308232);
      mostradas[b.Numero] = {b.V[0], b.AngV[0]};
    }
    // The grid shows every bus.
    EXPECT_EQ(w->findChild<QTreeView *>("arvoreBarras")->model()->rowCount(), 118);

    roteiro().EsperaArquivo(planilha);
    roteiro().EsperaCaixa(Resposta::Ok, "Arquivo Microsoft Excel gravado.");
    w->findChild<QToolButton *>("sbtSalvarPlanilha")->click();
    roteiro().EsperaArquivo(texto);
    roteiro().EsperaCaixa(Resposta::Ok, "Relatório texto gravado.");
    w->findChild<QToolButton *>("sbtSalvarTexto")->click();
    SalvaFoto(w, "cenario2-wFLOW_RELA");
    w->findChild<QToolButton *>("sbtFechar")->click();
  });
  janela_->actReportState->trigger();

  ASSERT_EQ(mostradas.size(), ref.size());
  for (const auto &[n, s] : ref) {
    SCOPED_TRACE(n);
    ASSERT_TRUE(mostradas.count(n));
    EXPECT_NEAR(mostradas[n].v, s.v, 1e-4);
    EXPECT_NEAR(mostradas[n].a, s.a, 0.01);
  }

  // The workbook's bus sheet: a row per bus from the fifth, number, voltage and angle.
  PlanilhaLida p(planilha.toStdString());
  ASSERT_TRUE(p.Aberta());
  std::map<int, Solucao> lidas;
  for (int l = 4; l < p.NumeroLinhas("Barras"); ++l) {
    const PlanilhaLida::Celula n = p.Le("Barras", l, 0);
    if (n.numero)
      lidas[int(n.valor)] = {p.Le("Barras", l, 5).valor, p.Le("Barras", l, 6).valor};
  }
  ASSERT_EQ(lidas.size(), mostradas.size());
  for (const auto &[n, s] : mostradas) {
    EXPECT_DOUBLE_EQ(lidas[n].v, s.v) << n;
    EXPECT_DOUBLE_EQ(lidas[n].a, s.a) << n;
  }

  // The text: four decimals of voltage, two of angle.
  const std::map<int, Solucao> doTexto = BarrasDoTexto(texto);
  ASSERT_EQ(doTexto.size(), mostradas.size());
  for (const auto &[n, s] : mostradas) {
    EXPECT_NEAR(doTexto.at(n).v, s.v, 0.5e-4 + 1e-12) << n;
    EXPECT_NEAR(doTexto.at(n).a, s.a, 0.5e-2 + 1e-12) << n;
  }
  SalvaFoto(janela_.get(), "cenario2-wINTERF");
}
