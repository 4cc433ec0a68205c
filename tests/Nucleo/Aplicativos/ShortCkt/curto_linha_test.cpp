// Fault at a point of a line on cases built through the engine: the names and couplings the split
// makes, its refusals leaving the network untouched, the restore giving back the case as it was,
// the fault current against the two Thévenin paths, the split case saved and loaded back, and the
// line page.
#include "Nucleo/Aplicativos/ShortCkt/Ushortckt.h"
#include "Nucleo/Config/Uselector.h"
#include "Nucleo/Plataforma/Configuracao.h"
#include "Nucleo/Uperf.h"
#include "curto.h"
#include "roteiro.h"
#include "tests/planilha.h"

#include "apps/shortckt.h"
#include "io/ioxml/iograph.h"
#include "io/ioxml/iomodel.h"
#include "io/ioxml/loadxml.h"
#include "io/ioxml/savexml.h"
#include "see/devcmut.h"
#include "see/models/grpbuilt.h"

#include <QCheckBox>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

using namespace curto_teste;

namespace {

// The whole network as the case writer puts it.
std::string Texto(SEE *see)
{
  pugi::xml_document d;
  writesee(d.append_child("SEE"), see);
  std::ostringstream s;
  d.save(s);
  return s.str();
}

using LinhaCurto = JanelaCurto;

// F-A of the five-bus case in phases, owned by the company, stored for the load flow as every
// coupled line must be, coupled with F-B over the stretch [inicio, fim] of F-A.
struct CasoMutua : CasoCurto
{
  MUTUA *m = nullptr;
  CasoMutua(double inicio, double fim)
  {
    for (const char *n : {"F-A", "F-B"})
      guardamodelo(lt[n], lt[n]->model(), "LFLOW", 1);
    m = new MUTUA("M", 1);
    MODEL *mm = newmodel("MUTUA3ph#pi:seq");
    mm->setvalor("Rmutzer", 0.01, nullptr);
    mm->setvalor("Xmutzer", 0.12, nullptr);
    mm->setvalor("I1", inicio, nullptr);
    mm->setvalor("F1", fim, nullptr);
    guardamodelo(m, mm, "LFLOW", 1);
    m->setmodel(mm);
    EXPECT_TRUE(m->setLT01(lt["F-A"]));
    EXPECT_TRUE(m->setLT02(lt["F-B"]));
    cia->adddevice(lt["F-A"]);
    see->montatopologia(1);
    // As a converged load flow leaves them: the sections hold their buses' voltages.
    for (auto &[n, b] : barra)
      for (int i = 1; i <= b->state()->nodes(); ++i)
        b->barmto(1)->state()->tensao(i) = b->state()->tensao(i);
  }
};

// Two sources behind zA and zB joined by one line L of zL, no charging, positive sequence, both
// ends at 1 pu: the fault point sees (zA + x zL) in parallel with (zB + (1 - x) zL).
struct DuasFontes : RedeAtual
{
  const complex zA{0.002, 0.1}, zB{0.004, 0.25}, zL{0.01, 0.08};
  SUBEST *sa, *sb;
  LT *l;
  DuasFontes()
  {
    AREA *a = raiz()->addarea(new AREA(1, "Norte"));
    sa = subest(a, 1, "SA");
    sb = subest(a, 2, "SB");
    sa->addbarmto(new BARMTO(1, "A", 138.0, MOD_SEQPOS));
    sb->addbarmto(new BARMTO(2, "B", 138.0, MOD_SEQPOS));
    int no = 1;
    for (auto [s, z] : {std::pair{sa, zA}, std::pair{sb, zB}}) {
      auto *g = static_cast<GERADOR *>(s->addshunt(new GERADOR("G", 0, MOD_SEQPOS), no++));
      g->setmodel(Passivo("GERADOR#sc", true));
      Sequencias(g->state(), 0.0, 1.0 / z, 1.0 / z);
    }
    l = a->addlt(new LT("L", 0, MOD_SEQPOS), sa, 1, sb, 2);
    MODEL *m = newmodel("LT#pi");
    l->setmodel(m);
    m->setvalor("R", zL.real(), nullptr);
    m->setvalor("X", zL.imag(), nullptr);
    m->setvalor("B", 0.0, nullptr);
    see->montatopologia(1);
    for (SUBEST *s : {sa, sb}) {
      s->barra(1)->state()->tensao(1) = 1.0;
      s->barra(1)->barmto(1)->state()->tensao(1) = 1.0;
    }
  }
};

} // namespace

// Names of the sections and the fault bus, and the couplings each split makes with their scale,
// for a coupling over 0.2-0.6 of the line; the restore gives back the case byte for byte.
TEST_F(LinhaCurto, NomesEMutuasDaDivisao)
{
  struct Mutua
  {
    const char *nome;
    double fator;
  };
  const struct Caso
  {
    double inicio, fim;
    int posicao;
    const char *linha1, *linha2, *barra;
    std::vector<Mutua> mutuas;
  } casos[] = {
      {0.2, 0.6, 50, "F-A {50%}_I", "F-A {50%}_F", "CC F-A {50%}", {{"M {1_I}", 0.75}, {"M {1_F}", 0.25}}},
      {0.2, 0.6, 30, "F-A {30%}", "F-A {70%}", "CC F-A {30%}", {{"M {1_I}", 0.25}, {"M {1_F}", 0.75}}},
      {0.2, 0.6, 40, "F-A {40%}", "F-A {60%}", "CC F-A {40%}", {{"M {1_I}", 0.5}, {"M {1_F}", 0.5}}},
      {0.2, 0.6, 10, "F-A {10%}", "F-A {90%}", "CC F-A {10%}", {{"M {1_F}", 1.0}}},
      {0.2, 0.6, 80, "F-A {80%}", "F-A {20%}", "CC F-A {80%}", {{"M {1_I}", 1.0}}},
      {0.2, 0.6, 60, "F-A {60%}", "F-A {40%}", "CC F-A {60%}", {{"M {1_I}", 1.0}}},
  };
  for (const Caso &c : casos) {
    SCOPED_TRACE(c.posicao);
    CasoMutua &caso = NovoCaso<CasoMutua>(c.inicio, c.fim);
    const std::string antes = Texto(caso.see.get());
    Abre();
    j->DefineLinha(caso.lt["F-A"]);
    ASSERT_EQ(j->LinhaEscolhida(), caso.lt["F-A"]);
    ASSERT_TRUE(j->DivideLinha(c.posicao * 0.01));
    LT *l1 = j->LinhaAuxiliar(TwSHORTCKT::TERM01), *l2 = j->LinhaAuxiliar(TwSHORTCKT::TERM02);
    ASSERT_TRUE(l1 && l2);
    EXPECT_STREQ(l1->name(), c.linha1);
    EXPECT_STREQ(l2->name(), c.linha2);
    ASSERT_EQ(j->Selecionadas().size(), 1u);
    EXPECT_STREQ(j->Selecionadas()[0]->name(), c.barra);
    // The company of the line owns what the split made.
    EXPECT_EQ(l1->owner(), caso.cia);
    EXPECT_EQ(l2->owner(), caso.cia);
    EXPECT_EQ(j->Selecionadas()[0]->barmto(1)->owner(), caso.cia);
    EXPECT_EQ(j->Selecionadas()[0]->container()->owner(), caso.cia);
    EXPECT_TRUE(j->radAllBus->isChecked());
    EXPECT_FALSE(j->btnSelBus->isEnabled());
    // Sections: the line's data cut to their lengths (the long-line correction is small here).
    auto *m1 = dynamic_cast<LTpi *>(l1->model());
    ASSERT_TRUE(m1);
    EXPECT_NEAR(m1->valor("Xpos"), 0.08 * c.posicao * 0.01, 1e-4);
    EXPECT_STREQ(l1->barra01()->name(), "F");
    EXPECT_STREQ(l2->barra02()->name(), "A");
    // The chosen line is isolated by the breakers put at its ends.
    EXPECT_EQ(j->ChaveTerminal(1), 'N');
    EXPECT_EQ(j->ChaveTerminal(2), 'N');
    EXPECT_STREQ(caso.lt["F-A"]->logico(1)->name(), "AUX1");
    EXPECT_STREQ(caso.lt["F-A"]->logico(2)->name(), "AUX2");
    EXPECT_STRNE(caso.lt["F-A"]->barra01()->name(), "F");

    std::vector<std::pair<std::string, double>> feitas;
    for (LT *l : {l1, l2})
      for (int i = 1; i <= l->mutuas.n; ++i) {
        MUTUA *m = l->mutuas[i];
        if (!m->usuario)
          continue;  // the group's own equivalents
        EXPECT_EQ(m->lt01(), l);
        EXPECT_EQ(m->lt02(), caso.lt["F-B"]);
        EXPECT_DOUBLE_EQ(m->model()->valor("I1"), c.inicio);
        EXPECT_DOUBLE_EQ(m->model()->valor("F1"), c.fim);
        feitas.emplace_back(m->name(), m->model()->valor("Xmutzer") / 0.12);
      }
    ASSERT_EQ(feitas.size(), c.mutuas.size());
    for (size_t k = 0; k < feitas.size(); ++k) {
      EXPECT_EQ(feitas[k].first, c.mutuas[k].nome);
      EXPECT_NEAR(feitas[k].second, c.mutuas[k].fator, 1e-12);
    }

    j->RestauraLinha();
    EXPECT_EQ(j->LinhaAuxiliar(1), nullptr);
    EXPECT_EQ(j->Divisao(), 0);
    EXPECT_TRUE(j->radSelBus->isChecked());
    EXPECT_TRUE(j->Selecionadas().empty());
    EXPECT_STREQ(caso.lt["F-A"]->barra01()->name(), "F");
    EXPECT_TRUE(Texto(caso.see.get()) == antes);
    j.reset();
  }
}

// Refusals change nothing: a coupling whose stretch does not go forward (1288) and a line of
// another model (1084); the next run tries again.
TEST_F(LinhaCurto, RecusasNaoAlteramARede)
{
  CasoMutua &caso = NovoCaso<CasoMutua>(0.6, 0.6);
  const std::string antes = Texto(caso.see.get());
  Abre();
  j->DefineLinha(caso.lt["F-A"]);
  j->pgcDefeito->setCurrentWidget(j->tabLine);
  roteiro().EsperaCaixa(Resposta::Ok, "Distância inicial do trecho de mútua maior que distância final.");
  j->btnExec->click();
  EXPECT_FALSE(j->Rodando());
  EXPECT_EQ(j->Divisao(), 0);
  EXPECT_EQ(j->LinhaAuxiliar(1), nullptr);
  EXPECT_TRUE(Texto(caso.see.get()) == antes);
  roteiro().EsperaCaixa(Resposta::Ok, "Distância inicial");
  j->btnExec->click();
  EXPECT_EQ(roteiro().Pedidos().size(), 2u);

  caso.lt["B-C"]->setmodel(Passivo("LT#outro"));
  roteiro().EsperaCaixa(Resposta::Ok, "Modelo imcompativel de Linha de Transmissão");
  j->DefineLinha(caso.lt["B-C"]);
  EXPECT_EQ(j->LinhaEscolhida(), nullptr);
  EXPECT_TRUE(j->lblSelLine->text().isEmpty());
  EXPECT_FALSE(j->btnExec->isEnabled());
  EXPECT_TRUE(Texto(caso.see.get()) == antes);
}

// An engine error once the split has begun (the coupled line's stored model is not a line model,
// so the coupling cannot reach it): everything made so far is undone, the error shown and the run
// not started. A split left standing when the window is deleted is undone as well.
TEST_F(LinhaCurto, FalhaNoMeioDesfazTudo)
{
  CasoMutua &caso = NovoCaso<CasoMutua>(0.2, 0.6);
  std::unique_ptr<MODEL> outro(newmodel("CAPACTR3ph#ser"));
  guardamodelo(caso.lt["F-B"], outro.get(), "LFLOW", 1);
  const std::string antes = Texto(caso.see.get());
  Abre();
  j->DefineLinha(caso.lt["F-A"]);
  j->pgcDefeito->setCurrentWidget(j->tabLine);
  j->tkbDistancia->setValue(40);
  roteiro().EsperaCaixa(Resposta::Ok, "Modelo imcompativel de Linha de Transmissao com Mutua");
  j->btnExec->click();
  ASSERT_EQ(roteiro().Pedidos().size(), 1u);
  EXPECT_FALSE(j->Rodando());
  EXPECT_TRUE(j->Faltas().empty());
  EXPECT_EQ(j->Divisao(), 0);
  EXPECT_EQ(j->LinhaAuxiliar(1), nullptr);
  EXPECT_EQ(caso.lt["F-A"]->logico(1), nullptr);
  EXPECT_TRUE(Texto(caso.see.get()) == antes);

  guardamodelo(caso.lt["F-B"], caso.lt["F-B"]->model(), "LFLOW", 1);
  const std::string refeito = Texto(caso.see.get());
  ASSERT_TRUE(j->DivideLinha(0.4));
  EXPECT_FALSE(Texto(caso.see.get()) == refeito);
  j.reset();
  EXPECT_TRUE(Texto(caso.see.get()) == refeito);
}

// The fault at 30 % of a short line: the fault bus alone, its voltage fed from both ends, the
// current of the two Thévenin paths; a second run at the same point reuses the split, another
// point splits again, the bus page and back splits again, and closing gives the case back.
TEST_F(LinhaCurto, CorrenteDosDoisCaminhos)
{
  DuasFontes &caso = NovoCaso<DuasFontes>();
  const std::string antes = Texto(caso.see.get());
  Abre();
  j->pgcDefeito->setCurrentWidget(j->tabLine);
  EXPECT_FALSE(j->tkbDistancia->isVisible());
  j->DefineLinha(caso.l);
  EXPECT_TRUE(j->tkbDistancia->isVisible());
  EXPECT_EQ(j->lblSelLine->text(), "L");
  EXPECT_EQ(j->lblSub01->text(), "SA");
  EXPECT_EQ(j->lblSub02->text(), "SB");
  EXPECT_EQ(j->lblBus01->text(), "1");
  EXPECT_EQ(j->lblBus02->toolTip(), "B");
  for (int posicao : {30, 75}) {
    SCOPED_TRACE(posicao);
    j->tkbDistancia->setValue(posicao);
    EXPECT_EQ(j->lblDistancia->text(), QString("CC %1%").arg(posicao));
    Executa();
    EXPECT_EQ(j->Divisao(), posicao);
    ASSERT_EQ(j->Faltas().size(), 1u);
    const STFault &f = j->Faltas()[0];
    EXPECT_EQ(f.Nome, QString("CC L {%1%}").arg(posicao));
    EXPECT_NEAR(f.VPre[3], 1.0, 1e-9);
    const double x = posicao * 0.01;
    const complex zth = 1.0 / (1.0 / (caso.zA + x * caso.zL) + 1.0 / (caso.zB + (1 - x) * caso.zL));
    EXPECT_NEAR(f.IFalta[3], std::abs(1.0 / zth), 1e-6 * f.IFalta[3]);
    ASSERT_TRUE(j->Aplicativo());
    EXPECT_NEAR(std::abs(j->Aplicativo()->corrente1(1000)), f.IFalta[3], 1e-9);
    EXPECT_TRUE(j->btnSaveSys->isEnabled());
    if (posicao == 30)
      SalvaFoto(j.get(), "curto_linha");
  }
  // The reports in their line form, naming the line and its substations.
  j->ArvoreFaltas->setCurrentIndex(j->ArvoreFaltas->model()->index(0, 0));
  QTRY_VERIFY(!j->Tensoes().empty());
  QTemporaryDir pasta;
  ASSERT_TRUE(j->GravaTexto(pasta.filePath("r.txt")).isEmpty());
  QFile r(pasta.filePath("r.txt"));
  ASSERT_TRUE(r.open(QIODevice::ReadOnly));
  const QString texto = QString::fromLatin1(r.readAll());
  EXPECT_TRUE(texto.contains(QStringLiteral("DEFEITOS SHUNT EM LINHAS DO SISTEMA")));
  EXPECT_EQ(texto.count(QStringLiteral("LINHA SOB DEFEITO : NOME [L                         ]    SUBESTAÇÃO 1 "
                                       "[SA             ]    SUBESTAÇÃO 2 [SB             ]\r\n")),
            2);
  EXPECT_TRUE(texto.contains("CC L {75%}"));
  ASSERT_EQ(j->GravaPlanilha(pasta.filePath("r.xlsx")), 0);
  PlanilhaLida p(pasta.filePath("r.xlsx").toStdString());
  EXPECT_EQ(p.Le("Curto", 0, 2).texto, "RELATÓRIO DE CÁLCULO DE DEFEITOS SHUNT EM LINHAS DO SISTEMA ELÉTRICO");
  EXPECT_EQ(p.Le("Contribuições", 0, 3).texto,
            "RELATÓRIO DE CONTRIBUIÇÕES DE CORRENTE DE DEFEITO EM UMA LINHA DO SISTEMA ELÉTRICO");
  // Same point again: the split stands.
  LT *secao = j->LinhaAuxiliar(1);
  j->chkImpedanciaDefeito->click();
  Executa();
  EXPECT_EQ(j->LinhaAuxiliar(1), secao);
  // The bus page restores; back on the line page the same point splits again.
  j->pgcDefeito->setCurrentWidget(j->tabBus);
  EXPECT_EQ(j->Divisao(), 0);
  EXPECT_TRUE(Texto(caso.see.get()) == antes);
  j->pgcDefeito->setCurrentWidget(j->tabLine);
  Executa();
  EXPECT_EQ(j->Divisao(), 75);
  EXPECT_FALSE(Texto(caso.see.get()) == antes);
  j->btnClose->click();
  EXPECT_TRUE(Texto(caso.see.get()) == antes);
}

// The line picker: its caption, a line chosen, then cancelled with the line kept.
TEST_F(LinhaCurto, EscolheLinha)
{
  DuasFontes &caso = NovoCaso<DuasFontes>();
  Abre();
  j->pgcDefeito->setCurrentWidget(j->tabLine);
  EXPECT_FALSE(j->btnExec->isEnabled());
  NoProximoModal([](QWidget *w) {
    auto *sel = qobject_cast<TwSELECTOR *>(w);
    ASSERT_NE(sel, nullptr);
    EXPECT_EQ(sel->windowTitle(), "Selecione a Linha para calcular curto-circuito");
    const QAbstractItemModel *m = sel->ttvSEE->model();
    const QModelIndexList l = m->match(m->index(0, 0, {}), Qt::DisplayRole, "L", 1,
                                       Qt::MatchStartsWith | Qt::MatchRecursive);
    ASSERT_EQ(l.size(), 1);
    sel->ttvSEE->setCurrentIndex(l[0]);
    sel->btnOK->click();
  });
  j->btnSelLine->click();
  EXPECT_EQ(j->LinhaEscolhida(), caso.l);
  EXPECT_EQ(j->lblSelLine->text(), "L");
  EXPECT_TRUE(j->btnExec->isEnabled());
  NoProximoModal([](QWidget *w) { qobject_cast<QDialog *>(w)->reject(); });
  j->btnSelLine->click();
  EXPECT_EQ(j->LinhaEscolhida(), caso.l);
}

// "Save" while split writes the case with the sections and the open breakers, which loads back;
// a folder that does not exist shows why; after the restore no breaker is left.
TEST_F(LinhaCurto, SalvaRedeDividida)
{
  DuasFontes &caso = NovoCaso<DuasFontes>();
  Abre();
  j->pgcDefeito->setCurrentWidget(j->tabLine);
  j->DefineLinha(caso.l);
  Executa();
  QTemporaryDir pasta;
  const QString arquivo = pasta.filePath("dividido.fdx");
  roteiro().EsperaArquivo(arquivo);
  j->btnSaveSys->click();
  ASSERT_FALSE(roteiro().Pedidos().empty());
  EXPECT_EQ(roteiro().Pedidos()[0].arquivo.filtro, "Casos FDX|*.fdx");
  QFile f(arquivo);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray texto = f.readAll();
  for (const char *n : {"AUX1", "AUX2", "L {50%}_I", "L {50%}_F", "CC L {50%}"})
    EXPECT_TRUE(texto.contains(n)) << n;
  ASSERT_EQ(openlibmodels(VZ_SOURCE_DIR "/LIBS/LIBMODELS.xml"), 0);
  openlibgraphs(VZ_SOURCE_DIR "/LIBS/LIBGRAPHS.xml");
  SEE lido("lido");
  EXPECT_EQ(loadsee(arquivo.toLocal8Bit().constData(), &lido, "KAVEL"), 0);
  EXPECT_TRUE(lido.area()->buscaltnome("L {50%}_I"));

  const QString ruim = pasta.filePath("nao/existe.fdx");
  roteiro().EsperaArquivo(ruim);
  roteiro().EsperaCaixa(Resposta::Ok, "A pasta do arquivo não existe.");
  j->btnSaveSys->click();
  EXPECT_EQ(roteiro().Pedidos().size(), 3u);
  EXPECT_FALSE(QFile::exists(ruim));

  j->RestauraLinha();
  EXPECT_EQ(caso.l->logico(1), nullptr);
  EXPECT_EQ(caso.l->logico(2), nullptr);
  EXPECT_STREQ(caso.l->barra01()->name(), "A");
}
