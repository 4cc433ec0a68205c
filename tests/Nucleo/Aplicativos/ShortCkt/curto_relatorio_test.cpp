// The short-circuit text report: its three sections against a file written by hand, the fault
// type and impedance texts, and the window's save commands on the five-bus case.
#include "Nucleo/Aplicativos/ShortCkt/Ushortckt_relatorio.h"
#include "Nucleo/Plataforma/Codificacao.h"
#include "Nucleo/Plataforma/Configuracao.h"
#include "Nucleo/Uperf.h"
#include "curto.h"
#include "roteiro.h"

#include <QAction>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

using namespace curto_teste;

namespace {

class RelatorioCurto : public testing::Test
{
protected:
  void SetUp() override
  {
    Configuracao().clear();
    wPERF = new TwPERF;
    curto::TensaoPu = curto::CorrentePu = curto::PotenciaPu = true;
    curto::TipoDefeito = curto::AT;
  }
  void TearDown() override
  {
    delete wPERF;
    wPERF = nullptr;
    curto::TipoDefeito = curto::ABCT;
  }
};

QByteArray Junta(const QList<QByteArray> &linhas)
{
  QByteArray r;
  for (const QByteArray &l : linhas)
    r += l + "\r\n";
  return r;
}

QByteArray Le(const QString &arquivo)
{
  QFile f(arquivo);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QList<QByteArray> Secoes(const std::vector<STFault> &f, const std::vector<STVolt> &v,
                         const std::vector<STCircuit> &c, const curto::ContextoRelatorio &ctx)
{
  QList<QByteArray> linhas;
  curto::RelatorioFaltas(linhas, f, ctx);
  linhas << QByteArray();
  if (!v.empty())
    curto::RelatorioTensoes(linhas, v, ctx);
  linhas << QByteArray();
  if (!v.empty())
    curto::RelatorioContribuicoes(linhas, c, v, ctx);
  return linhas;
}

} // namespace

// A bus in phases (six rows), one in positive sequence with names wider than their columns (cut)
// and a current wider than its column (kept whole, pushing the rest of its line), the faulted bus's
// equivalent impedances, a one-terminal device with a four-digit circuit.
TEST_F(RelatorioCurto, TresSecoesComoOArquivoEscritoAMao)
{
  STFault f1;
  f1.Modelo = 3;
  f1.Nos = "1", f1.Nome = "F", f1.Subestacao = "SF", f1.Empresa = "CIA";
  f1.VPre = {1.03, 1.03, 1.03, 1.03, 0, 0}, f1.AngVPre = {0, -120, 120, 0, 0, 0};
  f1.VFalta = {0.5, 1.1, 1.05, 0.8, 0.25, 0.1}, f1.AngVFalta = {-5, -125, 118, -3, 178, 170};
  f1.IFalta = {4.5, 0, 0, 1.5, 1.5, 1.5}, f1.AngIFalta = {-80, 0, 0, -80, -80, -80};
  f1.ICurto = 4.635, f1.Vnom = 138;
  STFault f2;
  f2.Modelo = 1;
  f2.Nos = "2", f2.Nome = "Barra de nome muito longo", f2.Subestacao = "SA";
  f2.Empresa = "Companhia de energia longa";
  f2.VPre[3] = 1.0, f2.AngVPre[3] = -2, f2.VFalta[3] = 0.6, f2.AngVFalta[3] = -6.5;
  f2.IFalta[3] = 12345678, f2.AngIFalta[3] = -85.25, f2.ICurto = 3.2, f2.Vnom = 138;

  STVolt v1;
  v1.Modelo = 3, v1.Faltosa = true;
  v1.Nos = "1", v1.Nome = "F", v1.Subestacao = "SF", v1.Empresa = "CIA";
  v1.VPre = f1.VPre, v1.AngVPre = f1.AngVPre, v1.VFalta = f1.VFalta, v1.AngVFalta = f1.AngVFalta;
  v1.R1 = 0.0012346, v1.X1 = 0.1, v1.R2 = 0.002, v1.X2 = 0.11, v1.R0 = 0, v1.X0 = 0.05;
  STVolt v2;
  v2.Nos = "2", v2.Nome = "A", v2.Subestacao = "SA";
  v2.VPre[3] = 1.0, v2.AngVPre[3] = -2, v2.VFalta[3] = 0.7, v2.AngVFalta[3] = -4;

  STCircuit c1;
  c1.Modelo = 3, c1.Serie = true;
  c1.Nome = "F-A", c1.Circuito = 1, c1.Subestacao01 = "SF", c1.Nome01 = "F";
  c1.Subestacao02 = "SA", c1.Nome02 = "A", c1.Empresa = "CIA";
  c1.I01 = c1.I02 = {2, 0.1, 0.1, 0.8, 0.7, 0.6};
  c1.AngI01 = {-80, 100, 100, -80, -80, -80}, c1.AngI02 = {100, -80, -80, 100, 100, 100};
  STCircuit c2;
  c2.Nome = "CA", c2.Circuito = 1234, c2.Subestacao02 = "SA", c2.Nome02 = "A";
  c2.I02[3] = 0.25, c2.AngI02[3] = -30;

  // The same records faulted at a bus and at a point of a line (its name cut to its column).
  for (const bool emLinha : {false, true}) {
    SCOPED_TRACE(emLinha);
    curto::ContextoRelatorio ctx;
    ctx.comImpedancia = true;
    ctx.zdefeito = complex(0.01, -0.2);
    ctx.emLinha = emLinha;
    ctx.linha = QStringLiteral("Linha de transmissão muito longa");
    ctx.subestacao1 = QStringLiteral("Subestação Norte");
    ctx.subestacao2 = "SA";
    const QByteArray obtido = Junta(Secoes({f1, f2}, {v1, v2}, {c1, c2}, ctx));
    const QByteArray esperado = Le(VZ_SOURCE_DIR "/tests/Nucleo/Aplicativos/ShortCkt/" +
                                   QString(emLinha ? "relatorio_texto_linha.txt" : "relatorio_texto.txt"));
    ASSERT_FALSE(esperado.isEmpty());
    const QList<QByteArray> a = obtido.split('\n'), e = esperado.split('\n');
    ASSERT_EQ(a.size(), e.size());
    for (qsizetype i = 0; i < a.size(); ++i)
      EXPECT_EQ(a[i].toStdString(), e[i].toStdString()) << "line " << i + 1;
  }
}

// The fault type's label, the impedance text (or the solid word of each section) and the short-
// circuit power, blank for the faults between phases.
TEST_F(RelatorioCurto, TipoImpedanciaEPotencia)
{
  struct Caso
  {
    int tipo;
    bool impedancia;
    complex z;
    const char *faltas, *outras;  // starts of the type lines of the fault and voltage sections
    bool potencia;
  } casos[] = {
      {curto::ABCT, false, 0.0, "Tipo de Defeito : ABC-T [sólido]", "TIPO DE DEFEITO   : ABC-T [SÓLIDO]", true},
      {curto::CT, true, complex(0.0, 0.1), "Tipo de Defeito : C-T   [Zf = 0.0000+j0.1000 pu]      Tensão",
       "TIPO DE DEFEITO   : C-T   [Zf = 0.0000+j0.1000 pu]    ", true},
      {curto::ABT, true, complex(0.01, -0.2), "Tipo de Defeito : AB-T  [Zf = 0.0100-j0.2000 pu]  ",
       "TIPO DE DEFEITO   : AB-T  [Zf = 0.0100-j0.2000 pu]  ", false},
      {curto::CA, false, 0.0, "Tipo de Defeito : CA    [sólido]                      Tensão",
       "TIPO DE DEFEITO   : CA    [SÓLIDO]  ", false},
  };
  STFault f;
  f.Nos = "1", f.Nome = "F", f.ICurto = 2.5;
  STVolt v;
  v.Faltosa = true;
  for (const Caso &c : casos) {
    curto::TipoDefeito = c.tipo;
    curto::ContextoRelatorio ctx;
    ctx.comImpedancia = c.impedancia;
    ctx.zdefeito = c.z;
    const QList<QByteArray> l = Secoes({f}, {v}, {}, ctx);
    ASSERT_EQ(l.size(), 7 + 1 + 9 + 1 + 7) << c.tipo;
    EXPECT_TRUE(l[2].startsWith(ParaWindows1252(QString::fromUtf8(c.faltas)))) << l[2].toStdString();
    EXPECT_TRUE(l[10].startsWith(ParaWindows1252(QString::fromUtf8(c.outras)))) << l[10].toStdString();
    EXPECT_TRUE(l[20].startsWith(ParaWindows1252(QString::fromUtf8(c.outras)))) << l[20].toStdString();
    EXPECT_EQ(l[6].mid(97, 8), c.potencia ? QByteArray("   2.500") : QByteArray(8, ' ')) << c.tipo;
    for (int i : {2, 10, 20})
      EXPECT_EQ(l[i].size(), l[i - 2].size()) << c.tipo << " " << i;
  }
}

// Units in kV and A: phase rows divided by the square root of 3, sequence rows not.
TEST_F(RelatorioCurto, UnidadesFisicas)
{
  curto::TensaoPu = curto::CorrentePu = curto::PotenciaPu = false;
  STFault f;
  f.Modelo = 3, f.Vnom = 100;
  f.VPre = {1, 1, 1, 1, 0, 0}, f.IFalta = {1, 0, 0, 1, 0, 0}, f.ICurto = 1;
  QList<QByteArray> l;
  curto::RelatorioFaltas(l, {f}, {});
  EXPECT_TRUE(l[4].contains("[   kV][ graus] [   kV][ graus] [    A][ graus] [   MVA]")) << l[4].toStdString();
  EXPECT_EQ(l[6].mid(49, 7), " 57.735");
  EXPECT_EQ(l[9].mid(49, 7), "100.000");
  EXPECT_EQ(l[6].mid(81, 7), "    577");
}

// The window: save commands follow the fault rows; with no row chosen the file holds the fault
// section and two empty lines; with a row, the three sections of the window's lists; the menu
// item writes what the button does; a cancelled dialog writes nothing.
TEST_F(RelatorioCurto, SalvarTextoNaJanela)
{
  curto::TipoDefeito = curto::ABCT;
  CasoCurto caso;
  auto j = std::make_unique<TwSHORTCKT>();
  j->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(j.get()));
  EXPECT_FALSE(j->btnSaveTXT->isEnabled());
  EXPECT_FALSE(j->mnuSaveTXT->isEnabled());
  j->btnExec->click();
  QPointer<TSHORTCKTThread> t = j->Calculo();
  ASSERT_TRUE(t);
  ASSERT_TRUE(t->Espera(60000));
  QTRY_VERIFY(!j->Rodando());
  EXPECT_TRUE(j->btnSaveTXT->isEnabled());
  EXPECT_TRUE(j->mnuSaveTXT->isEnabled());
  EXPECT_TRUE(j->btnSaveXLS->isEnabled());
  EXPECT_TRUE(j->mnuSaveXLS->isEnabled());

  QTemporaryDir dir;
  const QString a = dir.filePath("a.txt"), b = dir.filePath("b.txt");
  const curto::ContextoRelatorio ctx = j->ContextoDoRelatorio();
  roteiro().EsperaArquivo(a);
  roteiro().EsperaCaixa(Resposta::Ok, "Relatório texto gravado.");
  j->btnSaveTXT->click();
  ASSERT_EQ(roteiro().Pedidos().size(), 2u);
  const PedidoArquivo &p = roteiro().Pedidos()[0].arquivo;
  EXPECT_EQ(p.titulo, "Salvar Relatório");
  EXPECT_EQ(p.filtro, "Arquivo Texto (*.txt)|*.txt");
  EXPECT_TRUE(p.nome.isEmpty());
  EXPECT_EQ(Le(a), Junta(Secoes(j->Faltas(), {}, {}, ctx)));
  EXPECT_TRUE(Le(a).endsWith("\r\n\r\n\r\n"));

  QAbstractItemModel *m = j->ArvoreFaltas->model();
  j->ArvoreFaltas->setCurrentIndex(m->index(0, 0, {}));
  QTRY_VERIFY(!j->Tensoes().empty());
  roteiro().EsperaArquivo(b);
  roteiro().EsperaCaixa(Resposta::Ok, "Relatório texto gravado.");
  j->mnuSaveTXT->trigger();
  const QByteArray tudo = Le(b);
  EXPECT_EQ(tudo, Junta(Secoes(j->Faltas(), j->Tensoes(), j->Circuitos(), ctx)));
  EXPECT_TRUE(tudo.contains("BARRA SOB DEFEITO : ID [1           ]     NOME [F              ]"));

  roteiro().EsperaArquivo(a);
  roteiro().EsperaCaixa(Resposta::Ok);
  j->btnSaveTXT->click();
  EXPECT_EQ(Le(a), tudo);

  QFile::remove(a);
  roteiro().EsperaArquivoCancelado();
  j->btnSaveTXT->click();
  EXPECT_FALSE(QFile::exists(a));
}
