// The network equivalent window: its two trees and captions through a series of moves, the
// boundary branches, the arrow buttons, the double click, "Aceitar" with the case's events,
// "Cancelar", the failures of a construction and the main window's action.
#include "redeequivalente.h"

#include "Nucleo/Aplicativos/Uflow_rela.h"
#include "Nucleo/Plataforma/Textos.h"
#include "Nucleo/Uinterf.h"
#include "apps/events.h"
#include "apps/eventscc.h"
#include "io/ioxml/savexml.h"
#include "roteiro.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QtTest/QTest>

#include <sstream>

using namespace arvoreeq;

namespace {

// Gives the tests below their two shared helpers: Escrito turns a case into text, so a test can
// show that the case did not change, and Verificar runs the check step that has to succeed before
// "Aceitar" is enabled.
class JanelaEquivalente : public casoteste::ComBiblioteca
{
protected:
  // The case as written to a file, to compare it before and after.
  static std::string Escrito(SEE *see)
  {
    // The comparison covers exactly what writesee emits; a change in state that the writer does
    // not store would not show up in the text.
    pugi::xml_document d;
    writesee(d.append_child("SEE"), see);
    std::ostringstream s;
    d.save(s);
    return s.str();
  }
  // "Verificar" with its report closed at once; whether the report showed the equivalent.
  static bool Verificar(TwEQUIVALENTE &j)
  {
    // Stays false when no report opens at all, so a caller expecting true also catches a check
    // that stopped early.
    bool mostrou = false;
    // The handler has to be registered before the click: the report is modal, and click() does not
    // return until it has been closed.
    NoProximoModal([&](QWidget *w) {
      auto *r = qobject_cast<TwFLOW_RELA *>(w);
      // A failed ASSERT leaves only this lambda, not the test; mostrou then stays false and the
      // caller's expectation fails too.
      ASSERT_TRUE(r);
      // Read while the report is still open, because the equivalent is the current system only for
      // that time; afterwards SistemaAtual is the original case again, as the tests check.
      mostrou = SistemaAtual == j.sistemaEquivalente.get() && SistemaAtual;
      r->close();
    });
    j.btnCheck->click();
    return mostrou;
  }
};

// Converts to CONTAINER * before the type is lost. A direct conversion from a derived pointer to
// const void * may give another address when the class has several bases, and the search in the
// tree compares addresses.
const void *C(CONTAINER *c)
{
  return c;
}

} // namespace

// Runs one window through a chain of moves. Each step starts from the trees, lists and selections
// that the step before left behind, so the rows of the table cannot be reordered or removed on
// their own.
TEST_F(JanelaEquivalente, MovimentosEntreOsSistemas)
{
  RedeEquivalente r;
  TwEQUIVALENTE j;
  BARRA *b1 = r.barra(r.se1, 1), *b2 = r.barra(r.se2, 2), *b3 = r.barra(r.se2, 3);
  BARRA *b4 = r.barra(r.se4, 4), *b5 = r.barra(r.se5, 5);
  // Numbers 1 and 11 of SE1 resolve to the same BARRA, which is why the captions count five buses
  // and not six.
  ASSERT_EQ(b1, r.barra(r.se1, 11));

  // The full tree, with two spaces of indent per level. It is expected again whenever all the
  // buses are on one side.
  const Textos todas = {"Area Base", "  Norte", "    Vale", "      SE2", "        [ 2 ] B2", "        [ 3 ] B3",
                             "    SE1", "      [ 1 ] B1", "  Sul", "    SE4", "      [ 4 ] B4", "    SE5",
                             "      [ 5 ] B5"};
  EXPECT_EQ(j.pnlInternTop->text().toStdString(), "  Sistema Interno (Retido) : 0 Barras, 0 Injeções Equivalentes");
  EXPECT_EQ(j.pnlExternTop->text().toStdString(), "  Sistema Externo (Equivalentado) : 5 Barras");
  EXPECT_EQ(Linhas(j.arvoreInterna), Textos());
  EXPECT_EQ(Linhas(j.arvoreExterna), todas);
  EXPECT_TRUE(j.btnCheck->isEnabled());
  EXPECT_FALSE(j.btnOK->isEnabled());

  // One move and the complete state expected after it, so that a side effect in the other tree is
  // noticed as well.
  struct Passo
  {
    const char *nome;
    bool paraInterno;
    // The arrays behind these lists live as long as the table, because its elements are
    // initialised in place. A Passo copied out of it must not outlive it.
    std::initializer_list<const void *> selecao;
    // In these rows the injections equal the number of branch lines in braces in the internal
    // tree: bus 2 alone has { T23 } and { L12 }, hence 2.
    int internas, injecoes;
    Textos interna, externa;
    Textos selecionados;  // in the destination
  };
  // The internal buses after each row are {2}, {}, {1}, {1, 4, 5}, {1, 4, 5}, all five, and {}. In
  // the fourth row L14A and L14B stop being boundary branches because both their ends are now
  // inside, so the injections fall from 3 to 1.
  const Passo passos[] = {
      {"one bus of a substation goes in with its substation and areas",
       true,
       {b2},
       1,
       2,
       {"Area Base", "  Norte", "    Vale", "      SE2", "        [ 2 ] B2", "          { T23 }", "          { L12 }"},
       {"Area Base", "  Norte", "    Vale", "      SE2", "        [ 3 ] B3", "    SE1", "      [ 1 ] B1", "  Sul",
        "    SE4", "      [ 4 ] B4", "    SE5", "      [ 5 ] B5"},
       {"[ 2 ] B2"}},
      {"and back: its boundary goes, the containers hide", false, {b2}, 0, 0, {}, todas, {"[ 2 ] B2"}},
      {"two parallel lines give two boundary branches",
       true,
       {C(r.se1)},
       1,
       3,
       {"Area Base", "  Norte", "    SE1", "      [ 1 ] B1", "        { L12 }", "        { L14A }", "        { L14B }"},
       {"Area Base", "  Norte", "    Vale", "      SE2", "        [ 2 ] B2", "        [ 3 ] B3", "  Sul", "    SE4",
        "      [ 4 ] B4", "    SE5", "      [ 5 ] B5"},
       {"SE1"}},
      {"an area moves with everything below it",
       true,
       {C(r.sul)},
       3,
       1,
       {"Area Base", "  Norte", "    SE1", "      [ 1 ] B1", "        { L12 }", "  Sul", "    SE4", "      [ 4 ] B4",
        "    SE5", "      [ 5 ] B5"},
       {"Area Base", "  Norte", "    Vale", "      SE2", "        [ 2 ] B2", "        [ 3 ] B3"},
       {"SE1", "Sul"}},
      {"a boundary branch moved is only made again",
       false,
       {r.l12},
       3,
       1,
       {"Area Base", "  Norte", "    SE1", "      [ 1 ] B1", "        { L12 }", "  Sul", "    SE4", "      [ 4 ] B4",
        "    SE5", "      [ 5 ] B5"},
       {"Area Base", "  Norte", "    Vale", "      SE2", "        [ 2 ] B2", "        [ 3 ] B3"},
       {"[ 2 ] B2"}},
      {"the root area moves every bus", true, {C(r.see->area())}, 5, 0, todas, {}, {"Area Base"}},
      {"and back", false, {C(r.see->area())}, 0, 0, {}, todas, {"Area Base"}},
  };
  for (const Passo &p : passos) {
    SCOPED_TRACE(p.nome);
    QTreeView *origem = p.paraInterno ? j.arvoreExterna : j.arvoreInterna;
    QTreeView *destino = p.paraInterno ? j.arvoreInterna : j.arvoreExterna;
    Seleciona(origem, p.selecao);
    // Calls the handlers directly, since the enabled state of the buttons depends on the focus and
    // this window is never shown.
    p.paraInterno ? j.btnToIntClick() : j.btnToExtClick();
    EXPECT_EQ(Linhas(j.arvoreInterna), p.interna);
    EXPECT_EQ(Linhas(j.arvoreExterna), p.externa);
    EXPECT_EQ(j.barrasInternas.Conta(), p.internas);
    // No bus may be lost or listed twice: the two lists together always hold the five buses of the
    // case.
    EXPECT_EQ(j.barrasExternas.Conta(), 5 - p.internas);
    EXPECT_EQ(j.numInjEquiv, p.injecoes);
    EXPECT_EQ(j.pnlInternTop->text(),
              QString("  Sistema Interno (Retido) : %1 Barras, %2 Injeções Equivalentes").arg(p.internas).arg(p.injecoes))
        << j.pnlInternTop->text().toStdString();
    EXPECT_EQ(j.pnlExternTop->text(), QString("  Sistema Externo (Equivalentado) : %1 Barras").arg(5 - p.internas))
        << j.pnlExternTop->text().toStdString();
    // A move clears the selection of its source only. In the destination it adds to what was
    // selected, which is why "SE1" is still there beside "Sul" in the fourth row.
    EXPECT_EQ(Selecionados(origem), Textos());
    EXPECT_EQ(Selecionados(destino), p.selecionados);
    EXPECT_TRUE(j.btnCheck->isEnabled());
    // Any move makes an earlier check worthless, so "Aceitar" stays disabled until the next
    // successful one.
    EXPECT_FALSE(j.btnOK->isEnabled());
  }
  // The lists keep the order in which the buses joined.
  Seleciona(j.arvoreExterna, {b4, b2});
  j.btnToIntClick();
  Seleciona(j.arvoreExterna, {b1});
  j.btnToIntClick();
  // B4 was named first in the selection, yet B2 comes first within that move; B1, moved later,
  // goes to the end although its number is lower.
  EXPECT_EQ(j.barrasInternas.Lista(), (std::vector<BARRA *>{b2, b4, b1}));
  EXPECT_EQ(j.barrasExternas.Lista(), (std::vector<BARRA *>{b3, b5}));
}

TEST_F(JanelaEquivalente, RamoDeFronteiraMostraSuaPotenciaEODuploCliqueAchaABarraExterna)
{
  RedeManual r;
  TwEQUIVALENTE j;
  // With SA inside and SB outside, the four branches tested below cross the boundary.
  Seleciona(j.arvoreExterna, {C(r.sa)});
  j.btnToIntClick();
  // What each branch brings into its internal bus, in MVA; L42 ends at the internal bus.
  const Textos esperados = {"(-25.000 -j 4.333) MVA { L13 }", "(-50.000 -j 10.000) MVA { L24 }",
                                 "(30.000 +j 5.000) MVA { L42 }", "(0.000 -j 0.000) MVA { LZ }"};
  Textos textos;
  // The casts give the four pointers one common type, and with it the base address under which the
  // tree is searched. L24 takes 50 MW out of its internal bus and reads -50, while L42 delivers 30
  // MW and reads 30.
  for (SERIE *s : {static_cast<SERIE *>(r.l13), static_cast<SERIE *>(r.l24), static_cast<SERIE *>(r.l42),
                   static_cast<SERIE *>(r.lz)})
    textos.push_back(Acha(j.arvoreInterna, s).data().toString().toStdString());
  EXPECT_EQ(textos, esperados);
  // The two buses of SA get different node kinds, so code that handles bus nodes has to accept
  // both NoBarraFases and NoBarra.
  EXPECT_EQ(Acha(j.arvoreInterna, r.sa->buscano(1)->barra()).data(TwEQUIVALENTE::PapelTipo).toInt(),
            TwEQUIVALENTE::NoBarraFases);
  EXPECT_EQ(Acha(j.arvoreInterna, r.sa->buscano(2)->barra()).data(TwEQUIVALENTE::PapelTipo).toInt(),
            TwEQUIVALENTE::NoBarra);

  // Double-clicking a boundary branch reveals its external bus; another node does nothing.
  BARRA *b4 = r.sb->buscano(4)->barra();
  // Starts collapsed, so that the expansion checked at the end can only come from the double
  // click.
  j.arvoreExterna->collapseAll();
  Seleciona(j.arvoreExterna, {C(r.sb)});
  // The signal is emitted by hand. SB was selected just before, so an unchanged selection shows
  // that a substation node is ignored.
  emit j.arvoreInterna->doubleClicked(Acha(j.arvoreInterna, C(r.sa)));
  EXPECT_EQ(Selecionados(j.arvoreExterna), Textos{"SB"});
  emit j.arvoreInterna->doubleClicked(Acha(j.arvoreInterna, r.l42));
  EXPECT_EQ(Selecionados(j.arvoreExterna), Textos{"[ 4 ] B4"});
  EXPECT_EQ(j.arvoreExterna->currentIndex(), Acha(j.arvoreExterna, b4));
  // Climbs from the bus's parent to the root, because a single collapsed ancestor would keep the
  // bus hidden.
  for (QModelIndex i = Acha(j.arvoreExterna, b4).parent(); i.isValid(); i = i.parent())
    EXPECT_TRUE(j.arvoreExterna->isExpanded(i));
}

TEST_F(JanelaEquivalente, SetasSeguemOFocoEASelecao)
{
  RedeEquivalente r;
  TwEQUIVALENTE j;
  j.show();
  QApplication::setActiveWindow(&j);
  // Keyboard focus is only given inside an active window; without this wait the setFocus calls
  // below could have no effect and the arrows would not follow.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&j));

  j.arvoreExterna->setFocus();
  Seleciona(j.arvoreExterna, {C(r.vale)});
  EXPECT_TRUE(j.btnToInt->isEnabled());
  EXPECT_FALSE(j.btnToExt->isEnabled());
  j.btnToIntClick();
  // The external tree keeps the focus with nothing selected.
  EXPECT_FALSE(j.btnToInt->isEnabled());
  EXPECT_FALSE(j.btnToExt->isEnabled());

  // The area moved is selected in the internal tree.
  j.arvoreInterna->setFocus();
  EXPECT_TRUE(j.btnToExt->isEnabled());
  Seleciona(j.arvoreInterna, {r.l12});  // a boundary branch alone holds no bus
  EXPECT_FALSE(j.btnToExt->isEnabled());
  // The branch adds nothing, but Vale holds buses, and one such node in the selection is enough to
  // enable the arrow.
  Seleciona(j.arvoreInterna, {r.l12, C(r.vale)});
  EXPECT_TRUE(j.btnToExt->isEnabled());
  EXPECT_FALSE(j.btnToInt->isEnabled());
  j.arvoreExterna->setFocus();
  EXPECT_FALSE(j.btnToExt->isEnabled());
}

TEST_F(JanelaEquivalente, AceitarTornaOEquivalenteOCasoComOsEventosQueRestam)
{
  RedeEquivalente r;
  // The pointer is kept only to be compared later; after "Aceitar" the list it points to must not
  // be used.
  EVENTS *eventos = EventosAtuais = new EVENTS;
  // Only this event can survive: D1 is in SE1, inside the retained Norte. The other two are the
  // ones announced as discarded, leaving 3 - 2 = 1.
  eventos->addevento(new ABDJ(r.d1, 1.0, true, true, true));
  eventos->addevento(new APCB(r.se4->buscano(4), 1.5, complex(0.0), complex(1e9), complex(1e9), complex(1e9)));
  auto *mdpr = new MDPR(r.c4, 2.0);
  mdpr->setparm("P");
  eventos->addevento(mdpr);

  auto j = std::make_unique<TwEQUIVALENTE>();
  Seleciona(j->arvoreExterna, {C(r.norte)});
  j->btnToIntClick();
  EXPECT_TRUE(Verificar(*j));
  EXPECT_EQ(SistemaAtual, r.see.get());
  ASSERT_TRUE(j->btnOK->isEnabled());

  // Taken now, because accepting hands the system over and leaves sistemaEquivalente null.
  SEE *equivalente = j->sistemaEquivalente.get();
  (void)r.see.release();  // the window deletes the case it replaced when it closes
  // The expected box has to be announced before the click that opens it.
  roteiro().EsperaCaixa(Resposta::Ok, "2 evento(s)");
  j->btnOK->click();
  EXPECT_EQ(j->result(), Resultado::Ok);
  EXPECT_EQ(SistemaAtual, equivalente);
  EXPECT_EQ(AplicativoAtivo, "LFLOW");
  EXPECT_EQ(j->sistemaEquivalente, nullptr);
  // The network object takes over the new current case and frees it at the end. The window,
  // declared later, is destroyed before it.
  r.see.reset(SistemaAtual);

  ASSERT_NE(EventosAtuais, eventos);
  std::unique_ptr<EVENTS> novos(EventosAtuais);
  // The list now belongs to novos, so the global must not keep a pointer that is about to dangle.
  EventosAtuais = nullptr;
  ASSERT_EQ(novos->lista.n, 1);
  // The list counts from 1, so this is its first and only event.
  auto *abre = dynamic_cast<ABDJ *>(novos->lista[1]);
  ASSERT_TRUE(abre);
  SUBEST *se1 = equivalente->area()->buscasubest("SE1");
  ASSERT_TRUE(se1);
  // The event has to point to the D1 of the equivalent, found by name; r.d1 belongs to the case
  // that was replaced.
  EXPECT_EQ(abre->devc, se1->buscalogico("D1"));
  EXPECT_DOUBLE_EQ(abre->tempo, 1.0);
}

TEST_F(JanelaEquivalente, CancelarDeixaOCasoComoEstava)
{
  RedeEquivalente r;
  // A value other than "LFLOW", so that a check which switched the application and did not restore
  // it would be noticed.
  AplicativoAtivo = "DYNAMIC";
  const std::string antes = Escrito(r.see.get());
  {
    // The inner scope destroys the window before the last comparisons, so they also cover what its
    // closing does to the case.
    TwEQUIVALENTE j;
    Seleciona(j.arvoreExterna, {r.barra(r.se2, 2), C(r.se1)});
    j.btnToIntClick();
    EXPECT_TRUE(Verificar(j));
    EXPECT_EQ(AplicativoAtivo, "DYNAMIC");
    // A move after "Verificar" asks for another.
    Seleciona(j.arvoreExterna, {C(r.se4)});
    j.btnToIntClick();
    EXPECT_FALSE(j.btnOK->isEnabled());
    EXPECT_TRUE(j.btnCheck->isEnabled());
    EXPECT_TRUE(Verificar(j));
    j.btnCancel->click();
    EXPECT_EQ(j.result(), Resultado::Cancela);
    EXPECT_EQ(j.sistemaEquivalente, nullptr);
  }
  EXPECT_EQ(SistemaAtual, r.see.get());
  EXPECT_EQ(AplicativoAtivo, "DYNAMIC");
  EXPECT_EQ(Escrito(r.see.get()), antes);
}

TEST_F(JanelaEquivalente, FalhaDaConstrucaoNomeiaACausaENaoDeixaNada)
{
  RedeEquivalente r;
  const std::string antes = Escrito(r.see.get());
  TwEQUIVALENTE j;
  Seleciona(j.arvoreExterna, {C(r.se1)});
  j.btnToIntClick();

  // The copy lost a substation that holds an external bus.
  pugi::xml_node sul = j.copiaCaso.first_child().find_child_by_attribute("AREA", "name", "Sistema")
                           .find_child_by_attribute("AREA", "name", "Sul");
  ASSERT_TRUE(sul);
  // Only the XML copy held by the window is damaged. With just SE1 inside, bus 5 is external, and
  // its substation can no longer be found when the equivalent is built.
  sul.remove_child(sul.find_child_by_attribute("SUBS", "name", "SE5"));
  roteiro().EsperaCaixa(Resposta::Ok, "SE5");
  EXPECT_FALSE(j.Verifica());
  EXPECT_EQ(j.sistemaEquivalente, nullptr);
  // Unlike a move, a failed check also disables "Verificar": repeating it on the same division
  // would fail again.
  EXPECT_FALSE(j.btnCheck->isEnabled());
  EXPECT_FALSE(j.btnOK->isEnabled());
  EXPECT_EQ(SistemaAtual, r.see.get());
  EXPECT_EQ(AplicativoAtivo, "LFLOW");
  EXPECT_EQ(Escrito(r.see.get()), antes);
}

TEST_F(JanelaEquivalente, ModeloAusenteDaBibliotecaENomeado)
{
  RedeEquivalente r;
  TwEQUIVALENTE j;
  Seleciona(j.arvoreExterna, {C(r.se1)});
  j.btnToIntClick();

  // A library without the classical machine: L12 brings power into bus 1.
  pugi::xml_document lib;
  ASSERT_TRUE(lib.load_file((std::string(VZ_SOURCE_DIR) + "/LIBS/LIBMODELS.xml").c_str()));
  pugi::xml_node raiz = lib.first_child();
  // The assertion makes sure the model was really there, otherwise the failure expected below
  // would prove nothing about its absence.
  ASSERT_TRUE(raiz.remove_child(raiz.find_child_by_attribute("id", "MaqSincr#Mdl:I")));
  const std::string arquivo = std::string(getenv("TEST_TMPDIR") ? getenv("TEST_TMPDIR") : "/tmp/") + "semmaquina.xml";
  ASSERT_TRUE(lib.save_file(arquivo.c_str()));
  closelibmodels();
  ASSERT_EQ(openlibmodels(arquivo.c_str()), 0);
  roteiro().EsperaCaixa(Resposta::Ok, "O Modelo MaqSincr#Mdl:I não foi cadastrado");
  EXPECT_FALSE(j.Verifica());
  // The library is shared by the whole process, so the complete one is loaded again before the
  // test ends.
  closelibmodels();
  ASSERT_EQ(openlibmodels((std::string(VZ_SOURCE_DIR) + "/LIBS/LIBMODELS.xml").c_str()), 0);
  EXPECT_EQ(j.sistemaEquivalente, nullptr);
  EXPECT_EQ(SistemaAtual, r.see.get());
}

// Has no expectations of its own; it saves the window as it opens and again after two moves.
TEST_F(JanelaEquivalente, Fotos)
{
  RedeEquivalente r;
  TwEQUIVALENTE j;
  SalvaFoto(&j, "wEQUIVALENTE");
  Seleciona(j.arvoreExterna, {C(r.se1), r.barra(r.se2, 2)});
  j.btnToIntClick();
  Seleciona(j.arvoreExterna, {C(r.se5)});
  j.btnToIntClick();
  SalvaFoto(&j, "wEQUIVALENTE_movimentos");
}
