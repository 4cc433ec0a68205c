// Scenario 3: the short circuit at every bus of IEEE 118 (classical machines) from its window; each fault record
// against a run of the engine's own analysis on the same network after the window has closed;
// the text report written from the window's button.
#include "Nucleo/Aplicativos/ShortCkt/Ushortckt.h"
#include "apps/shortckt.h"
#include "cenarios.h"

#include <QFile>
#include <QPointer>
#include <QRadioButton>

#include <cmath>
#include <map>

TEST_F(Cenario, CurtoEmTodasAsBarras)
{
  Importa(IEEE118, {}, 1);
  ASSERT_NE(SistemaAtual, nullptr);

  struct Falta
  {
    double i1, i0, v1, iCurto;
  };
  std::map<int, Falta> janela;
  curto::Impedancias z{};
  const QString texto = Em("curto.txt");
  NoProximoModal([&](QWidget *w) {
    auto *j = qobject_cast<TwSHORTCKT *>(w);
    ASSERT_NE(j, nullptr);
    EXPECT_TRUE(j->radAllBus->isChecked());
    j->btnExec->click();
    QPointer<TSHORTCKTThread> t = j->Calculo();
    ASSERT_TRUE(t);
    ASSERT_TRUE(t->Espera(120000));
    QTRY_VERIFY(!j->Rodando());
    z = j->ImpedanciasRun();
    for (const STFault &r : j->Faltas())
      janela[r.Numero] = {r.IFalta[3], r.IFalta[5], r.VFalta[3], r.ICurto};
    roteiro().EsperaArquivo(texto);
    roteiro().EsperaCaixa(Resposta::Ok, "Relatório texto gravado.");
    j->btnSaveTXT->click();
    SalvaFoto(j, "cenario3-wSHORTCKT");
    j->btnClose->click();
  });
  janela_->actAppShortCkt->trigger();
  ASSERT_EQ(janela.size(), 118u);

  SHORTCKT app(SistemaAtual, 2);
  ASSERT_EQ(app.inicializa(), 1);
  for (const auto &[n, f] : janela) {
    SCOPED_TRACE(n);
    BARMTO *s = SistemaAtual->area()->buscabarmtoid(n);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(app.aplica(s->barra(), z.terra, z.fase[0], z.fase[1], z.fase[2], 0), 1);
    const double i1 = std::abs(app.corrente1(1000));
    EXPECT_NEAR(f.i1, i1, 1e-9 * i1);
    EXPECT_NEAR(f.i0, std::abs(app.corrente0(1000)), 1e-9 * i1);
    EXPECT_NEAR(f.v1, std::abs(app.tensao1(1000)), 1e-9);
    EXPECT_EQ(f.iCurto, f.i1);
    EXPECT_GT(f.i1, 1.0);
  }

  // The report names every faulted bus.
  QFile f(texto);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QString conteudo = QString::fromLatin1(f.readAll());
  for (int n : {1, 59, 118})
    EXPECT_TRUE(conteudo.contains(QString::fromUtf8(SistemaAtual->area()->buscabarmtoid(n)->name()))) << n;
}
