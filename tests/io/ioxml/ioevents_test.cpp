// The events file: load codes, binding of names, attribute rules, plain and group mode, round trip.
#include "io/ioxml/ioevent.h"

#include "apps/events.h"
#include "apps/eventscc.h"
#include "tests/apps/events/rede.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

using namespace evteste;

namespace
{

namespace fs = std::filesystem;

// Each test gets its own network, an empty list and a folder removed at the end. Loads add to
// `lista` and do not replace its content, so a test that loads in a loop has to clear the list
// between rounds.
struct ArquivoEventos : ComRegistro {
  Rede r;
  EVENTS lista;
  // `loadevents` takes the address of a list pointer, so a variable holding the pointer is needed.
  EVENTS *pl = &lista;
  fs::path pasta;

  ArquivoEventos()
  {
    pasta = fs::temp_directory_path() / ("vz_ioevents_" + std::to_string(getpid()));
    fs::create_directories(pasta);
  }
  ~ArquivoEventos() override
  {
    // The overload with an error code does not throw when the removal fails, which matters inside
    // a destructor.
    std::error_code ec;
    fs::remove_all(pasta, ec);
  }
  std::string arquivo(const std::string &nome, const std::string &conteudo)
  {
    fs::path p = pasta / nome;
    std::ofstream(p, std::ios::binary) << conteudo;
    return p.string();
  }
  static std::string le(const std::string &caminho)
  {
    std::ifstream f(caminho, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }
  // Loads one event element inside a root of version 1.
  int carrega(const std::string &corpo)
  {
    // The string returned by `arquivo` lives until the end of the full expression, so its
    // `c_str()` stays valid during the load. Each call writes e.fex anew.
    return loadevents(arquivo("e.fex", "<EVENTS version=\"1\">" + corpo + "</EVENTS>").c_str(), &pl, &r.see,
                      nullptr);
  }
  template <class T> T *evento(int i)
  {
    // Lists count from 1. The result is null when the position is past the end or when the event
    // there is of another kind, so one null check covers both; `i` must be at least 1.
    return i <= lista.lista.n ? dynamic_cast<T *>(lista.lista[i]) : nullptr;
  }
  std::vector<std::string> avisos()
  {
    // Only the texts are copied, in the order they were recorded, so a comparison with a full
    // vector checks number, order and wording at once.
    std::vector<std::string> v;
    for (auto &m : mensagens())
      v.push_back(m.msg);
    return v;
  }
};

TEST_F(ArquivoEventos, ReadsEveryKindAndReportsWhatItCannotBind)
{
  // The code is 0 although three entries cannot be bound: what the network lacks is reported as a
  // message and does not fail the load.
  ASSERT_EQ(loadevents(VZ_SOURCE_DIR "/tests/io/ioxml/dados/eventos.fex", &pl, &r.see, nullptr), 0);
  ASSERT_EQ(lista.lista.n, 9);

  APCB *ap = evento<APCB>(1);
  ASSERT_NE(ap, nullptr);
  EXPECT_EQ(ap->no, static_cast<NO *>(r.b2));
  EXPECT_DOUBLE_EQ(ap->time(), 0.1);
  EXPECT_EQ(ap->zccg, complex(0.0, 0.01));
  EXPECT_EQ(ap->tipo(), 5);
  ASSERT_NE(evento<RMCB>(2), nullptr);
  APCL *al = evento<APCL>(3);
  ASSERT_NE(al, nullptr);
  EXPECT_EQ(al->devc, static_cast<DEVICE *>(r.lt1));
  EXPECT_DOUBLE_EQ(al->dist, 0.7); // counted from the named substation at terminal 2
  EXPECT_EQ(al->zccg, complex(0.1, 0.0));
  EXPECT_EQ(al->subest(), r.s1);
  ASSERT_NE(evento<RMCL>(4), nullptr);
  ABDJ *ab = evento<ABDJ>(5);
  ASSERT_NE(ab, nullptr);
  EXPECT_EQ(ab->devc, static_cast<DEVICE *>(r.dj));
  // Phases are separate flags, and this event opens a and c only.
  EXPECT_TRUE(ab->fasea && !ab->faseb && ab->fasec);
  FEDJ *fe = evento<FEDJ>(6);
  ASSERT_NE(fe, nullptr);
  EXPECT_TRUE(fe->fasea && fe->faseb && fe->fasec);
  MDPR *md = evento<MDPR>(7);
  ASSERT_NE(md, nullptr);
  EXPECT_EQ(md->parm, "P");
  EXPECT_DOUBLE_EQ(md->valorant, 2.0);
  EXPECT_DOUBLE_EQ(md->valornovo, 3.5);
  DGPR *dg = evento<DGPR>(8);
  ASSERT_NE(dg, nullptr);
  EXPECT_DOUBLE_EQ(dg->degrau, 0.05);
  ASSERT_EQ(dg->devcs.n, 1);
  EXPECT_EQ(dg->devcs[1]->devc, static_cast<DEVICE *>(r.carga));
  CVPR *cv = evento<CVPR>(9);
  ASSERT_NE(cv, nullptr);
  EXPECT_EQ(cv->parm, "Kp");
  ASSERT_EQ(cv->tempos.n, 2); // the point not after the previous one is dropped
  EXPECT_DOUBLE_EQ(cv->valores[2], 1.5);
  ASSERT_EQ(cv->devcs.n, 1);
  EXPECT_DOUBLE_EQ(cv->devcs[1]->valor, 10.0);

  // The DGPR message concerns one device entry, not necessarily the whole event: a DGPR whose
  // devices all fail to bind still stays in the list, as `ParameterListsAndCurves` shows.
  EXPECT_EQ(avisos(), (std::vector<std::string>{
                          "EVENTO DGPR IGNORADO: SUBESTACAO \"SE9\" NAO ENCONTRADA",
                          "EVENTO APCB IGNORADO: SUBESTACAO \"SE9\" NAO ENCONTRADA",
                          "EVENTO RMCB IGNORADO: NO 77 NAO ENCONTRADO NA SUBESTACAO \"SE1\"",
                      }));
  EXPECT_EQ(mensagens()[0].tipo, "EVENTS");
}

TEST_F(ArquivoEventos, LoadCodes)
{
  const std::string rmcb = "<RMCB time=\"0\" subs=\"SE1\" no=\"1\"/>";
  EXPECT_EQ(loadevents(nullptr, &pl, &r.see, nullptr), -9);
  // This file is valid, so the -9 of the next calls can come only from the null argument. A null
  // list pointer and a pointer to a null list are both refused.
  std::string ok = arquivo("ok.fex", "<EVENTS>" + rmcb + "</EVENTS>");
  EXPECT_EQ(loadevents(ok.c_str(), &pl, nullptr, nullptr), -9);
  EXPECT_EQ(loadevents(ok.c_str(), nullptr, &r.see, nullptr), -9);
  EVENTS *nulo = nullptr;
  EXPECT_EQ(loadevents(ok.c_str(), &nulo, &r.see, nullptr), -9);
  EXPECT_EQ(loadevents((pasta / "falta.fex").string().c_str(), &pl, &r.see, nullptr), -1);
  EXPECT_GE(loadevents(arquivo("vazio.fex", "").c_str(), &pl, &r.see, nullptr), 1);
  int pos = loadevents(arquivo("texto.fex", "<EVENTS version=\"1\"><RMCB time=\"0\" </EVENTS>").c_str(), &pl,
                       &r.see, nullptr);
  // The opening tag `<EVENTS version="1">` is 20 characters long, so an offset of 20 or more
  // places the error in the RMCB element and not in the root.
  EXPECT_GE(pos, 20);
  // Version 2 and a version that is not a number give the same code, -4.
  EXPECT_EQ(loadevents(arquivo("v2.fex", "<EVENTS version=\"2\">" + rmcb + "</EVENTS>").c_str(), &pl, &r.see,
                       nullptr),
            -4);
  EXPECT_EQ(loadevents(arquivo("vx.fex", "<EVENTS version=\"x\">" + rmcb + "</EVENTS>").c_str(), &pl, &r.see,
                       nullptr),
            -4);
  // The version is right here, so the root's name alone brings -10.
  EXPECT_EQ(loadevents(arquivo("raiz.fex", "<OUTRO version=\"1\">" + rmcb + "</OUTRO>").c_str(), &pl, &r.see,
                       nullptr),
            -10);
  // None of the failed loads may have added an event, although several of the files hold a valid
  // RMCB.
  EXPECT_EQ(lista.lista.n, 0);
  EXPECT_EQ(loadevents(ok.c_str(), &pl, &r.see, nullptr), 0); // no version reads as 1
  // Only the whole part of the version counts: 1.9 is taken as 1.
  EXPECT_EQ(loadevents(arquivo("v1x.fex", "<EVENTS version=\"1.9\">" + rmcb + "</EVENTS>").c_str(), &pl,
                       &r.see, nullptr),
            0);
  // Two loads succeeded with one event each, and the second added to the first.
  EXPECT_EQ(lista.lista.n, 2);
}

TEST_F(ArquivoEventos, LoadingKeepsTheEventsTheListHolds)
{
  lista.addevento(new RMCB(r.b1, 0.5));
  lista.addevento(new RMCB(r.b1, 2.0));
  // The file gives time 1 before time 0.5, so the order checked below has to come from sorting on
  // insertion and not from the file.
  ASSERT_EQ(carrega("<RMCB time=\"1\" subs=\"SE1\" no=\"2\"/><RMCB time=\"0.5\" subs=\"SE1\" no=\"2\"/>"), 0);
  ASSERT_EQ(lista.lista.n, 4);
  std::vector<double> t;
  for (DISTURB *e : lista.lista)
    t.push_back(e->time());
  EXPECT_EQ(t, (std::vector<double>{0.5, 0.5, 1.0, 2.0}));
  EXPECT_EQ(static_cast<RMCB *>(lista.lista[1])->no, static_cast<NO *>(r.b1)); // equal times keep their order
  EXPECT_EQ(static_cast<RMCB *>(lista.lista[2])->no, static_cast<NO *>(r.b2));
}

TEST_F(ArquivoEventos, BusFaultImpedancesAndTheSingleAdmittanceAttribute)
{
  // The eight values all differ, so a swapped pair would show. Both elements carry them and differ
  // only in `ycc` and time.
  const std::string rx =
      " Rccg=\"1\" Xccg=\"2\" Rcca=\"3\" Xcca=\"4\" Rccb=\"5\" Xccb=\"6\" Rccc=\"7\" Xccc=\"8\"";
  ASSERT_EQ(carrega("<APCB time=\"0\" subs=\"SE1\" no=\"1\" ycc=\"0.5\"" + rx + "/>" +
                    "<APCB time=\"1\" subs=\"SE1\" no=\"1\" ycc=\"0\"" + rx + "/>"),
            0);
  ASSERT_EQ(lista.lista.n, 2);
  APCB *a = evento<APCB>(1), *b = evento<APCB>(2);
  // With `ycc` at 0.5 the phase values 3 to 8 are not used: ground gets 1, phase a gets a purely
  // imaginary 2, and phases b and c get zero.
  EXPECT_EQ(a->zccg, complex(1.0, 0.0));
  EXPECT_EQ(a->zcca, complex(0.0, 2.0));
  EXPECT_EQ(a->zccb, 0.0);
  EXPECT_EQ(a->zccc, 0.0);
  // A `ycc` of zero selects the R and X attributes instead, paired in the order ground, a, b, c.
  EXPECT_EQ(b->zccg, complex(1.0, 2.0));
  EXPECT_EQ(b->zcca, complex(3.0, 4.0));
  EXPECT_EQ(b->zccb, complex(5.0, 6.0));
  EXPECT_EQ(b->zccc, complex(7.0, 8.0));
}

TEST_F(ArquivoEventos, LineFaultPositionIsLimitedAndCountedFromTerminalOne)
{
  struct Caso {
    const char *subs, *lt, *dist;
    double pos;
  };
  // `dist` is a percentage measured from the substation named in the element, while the event
  // keeps a fraction from terminal 1, limited to 0.01 to 0.99. On LT1, 30 from SE1 gives 0.3, and
  // 30 from SE2 gives 1 - 0.3 = 0.7. The limits act at both ends: 0 from SE1 becomes 0.01, and -5
  // from SE2 becomes 0.99.
  for (Caso c :
       {Caso{"SE1", "LT1", "0", 0.01}, Caso{"SE1", "LT1", "100", 0.99}, Caso{"SE1", "LT1", "30", 0.3},
        Caso{"SE2", "LT1", "30", 0.7}, Caso{"SE2", "LT1", "-5", 0.99}, Caso{"SE1", "LT2", "30", 0.3}}) {
    SCOPED_TRACE(std::string(c.subs) + " " + c.lt + " " + c.dist);
    // Without this the event of the previous round would still be in the list and the count of one
    // would fail.
    lista.clear();
    ASSERT_EQ(carrega(std::string("<APCL time=\"0\" subs=\"") + c.subs + "\" lt=\"" + c.lt + "\" dist=\"" +
                      c.dist + "\"/>"),
              0);
    ASSERT_EQ(lista.lista.n, 1);
    // A tolerance is used because 1 - 0.3 need not equal 0.7 to the last bit.
    EXPECT_NEAR(evento<APCL>(1)->dist, c.pos, 1e-12);
  }
  lista.clear();
  // LT2 binds when named from SE1, as the last case above shows, but not from SE2. The second
  // element names a line that does not exist, and the load still returns 0.
  ASSERT_EQ(
      carrega(
          "<APCL time=\"0\" subs=\"SE2\" lt=\"LT2\" dist=\"30\"/><RMCL time=\"0\" subs=\"SE1\" lt=\"LTX\"/>"),
      0);
  EXPECT_EQ(lista.lista.n, 0);
  EXPECT_EQ(avisos().back(), "EVENTO RMCL IGNORADO: LINHA \"LTX\" NAO ENCONTRADA NA SUBESTACAO \"SE1\"");
}

TEST_F(ArquivoEventos, BreakerPhases)
{
  struct Caso {
    std::string atributo;
    bool a, b, c;
  };
  // Letters count in either case and in any order, and unknown ones are passed over, so "xCb"
  // selects b and c. An empty or absent attribute means all three phases.
  for (const Caso &c : {Caso{" fase=\"ac\"", true, false, true}, Caso{" fase=\"\"", true, true, true},
                        Caso{"", true, true, true}, Caso{" fase=\"xCb\"", false, true, true}}) {
    SCOPED_TRACE(c.atributo);
    lista.clear();
    ASSERT_EQ(carrega("<FEDJ time=\"0\" subs=\"SE1\" disj=\"DJ\"" + c.atributo + "/>"), 0);
    FEDJ *e = evento<FEDJ>(1);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->fasea, c.a);
    EXPECT_EQ(e->faseb, c.b);
    EXPECT_EQ(e->fasec, c.c);
  }
  lista.clear();
  // "xyz" is not empty but holds no phase letter, so it selects nothing and the event is dropped,
  // unlike an empty `fase`. The second element names something that is not found as a switching
  // device.
  ASSERT_EQ(carrega("<ABDJ time=\"0\" subs=\"SE1\" disj=\"DJ\" fase=\"xyz\"/><ABDJ time=\"0\" subs=\"SE1\" "
                    "disj=\"TR\"/>"),
            0);
  EXPECT_EQ(lista.lista.n, 0);
  EXPECT_EQ(avisos(),
            (std::vector<std::string>{
                "EVENTO ABDJ IGNORADO: NENHUMA FASE SELECIONADA EM \"xyz\"",
                "EVENTO ABDJ IGNORADO: EQUIPAMENTO DE MANOBRA \"TR\" NAO ENCONTRADO NA SUBESTACAO \"SE1\"",
            }));
}

TEST_F(ArquivoEventos, ParameterListsAndCurves)
{
  ASSERT_EQ(
      carrega(
          "<DGPR time=\"0\" parm=\"P\" value=\"5\"><SUBS name=\"SE9\" devc=\"C\"/><SUBS name=\"SE1\" "
          "devc=\"DJ\"/></DGPR>"
          "<CVPR time=\"0\" parm=\"Kp\"/>"
          "<CVPR time=\"0\" parm=\"Kp\"><CURV><PTO u=\"2\" y=\"1\"/><PTO u=\"1\" y=\"1\"/></CURV></CVPR>"),
      0);
  // Of the three elements, the CVPR without a curve is dropped. The DGPR stays even though neither
  // of its two devices was accepted.
  ASSERT_EQ(lista.lista.n, 2);
  EXPECT_EQ(evento<DGPR>(1)->devcs.n, 0); // kept with no device
  // The file gives the step as a percentage and the event keeps a fraction: 5 becomes 0.05.
  EXPECT_DOUBLE_EQ(evento<DGPR>(1)->degrau, 0.05);
  // The second point has u = 1, which does not come after u = 2, so only the first is kept.
  EXPECT_EQ(evento<CVPR>(2)->tempos.n, 1);
  EXPECT_EQ(avisos(),
            (std::vector<std::string>{
                "EVENTO DGPR IGNORADO: SUBESTACAO \"SE9\" NAO ENCONTRADA",
                "EVENTO DGPR: DISPOSITIVO \"DJ\" DA SUBESTACAO \"SE1\" NAO ACEITO PARA O PARAMETRO \"P\"",
                "EVENTO CVPR IGNORADO: CURVA SEM PONTOS PARA O PARAMETRO \"Kp\"",
            }));
}

TEST_F(ArquivoEventos, NumbersThatAreNotFiniteLeaveTheEventOut)
{
  // Each element is judged by itself: two are dropped with the name of the bad attribute in the
  // message, the third is read, and the load returns 0.
  ASSERT_EQ(carrega("<RMCB time=\"nan\" subs=\"SE1\" no=\"1\"/><MDPR time=\"0\" parm=\"P\" value=\"inf\" "
                    "subs=\"SE1\" devc=\"C\"/>"
                    "<RMCB time=\"0x\" subs=\"SE1\" no=\"1\"/>"),
            0);
  EXPECT_EQ(lista.lista.n, 1); // "0x" reads as its leading number
  EXPECT_EQ(avisos(), (std::vector<std::string>{"EVENTO RMCB IGNORADO: VALOR INVALIDO EM time",
                                                "EVENTO MDPR IGNORADO: VALOR INVALIDO EM value"}));
}

TEST_F(ArquivoEventos, RoundTripInPlainMode)
{
  r.dj->setname("DJ-ção");
  // Time and impedance carry more digits than the writer keeps, so the rounding can be seen in the
  // text and after the reload. The value 1e6 checks that no exponent is written.
  lista.addevento(new APCB(r.b2, 1.2345678, complex(0.1, 0.2), complex(1e6, 0), complex(0.3, -0.4),
                           complex(0, 1.23456789)));
  lista.addevento(new RMCB(r.b1, 2.0));
  lista.addevento(new APCL(r.lt1, 0.5, 0.123456, complex(0, 0), complex(1, 1), complex(2, 2), complex(3, 3)));
  lista.addevento(new RMCL(r.lt1, 0.6));
  lista.addevento(new ABDJ(r.dj, 0.7, true, false, true));
  lista.addevento(new FEDJ(r.dj, 0.8, true, true, true));
  // `addevento` returns the event it was given, so the cast to the kind just created holds.
  MDPR *md = static_cast<MDPR *>(lista.addevento(new MDPR(r.carga, 0.9)));
  md->setparm("Kp");
  md->valornovo = 1.0 / 3.0;
  DGPR *dg = static_cast<DGPR *>(lista.addevento(new DGPR(1.0)));
  dg->setparm("P");
  dg->degrau = 0.125;
  dg->adddevc(r.carga);
  // The device is added twice on purpose: a DGPR does not merge repeated entries, and the reload
  // below expects two.
  dg->adddevc(r.carga);
  CVPR *cv = static_cast<CVPR *>(lista.addevento(new CVPR(1.1)));
  cv->setparm("Kp");
  cv->addpto(0.0, 1.0);
  cv->addpto(1.5, 0.25);
  cv->adddevc(r.carga);

  std::string caminho = (pasta / "ida.evt").string();
  ASSERT_TRUE(saveevents(caminho.c_str(), &lista, &r.see, nullptr));
  std::string texto = le(caminho);
  // A search from the end limited to position 0 matches only at the start, so this checks how the
  // file begins. The line fault comes first because the list is ordered by time, although the bus
  // fault was added before it. The position 0.123456 is written as a percentage with two decimals,
  // 12.35.
  EXPECT_EQ(
      texto.rfind("<EVENTS version=\"1\">\n\t<APCL time=\"0.5\" subs=\"SE1\" lt=\"LT1\" dist=\"12.35\"", 0),
      0u)
      << texto;
  // Time keeps six significant digits, 1.2345678 becoming 1.23457, and impedances keep eight,
  // 1.23456789 becoming 1.2345679. No `ycc` is written here, and the reload takes the R and X
  // pairs.
  EXPECT_NE(
      texto.find(
          "<APCB time=\"1.23457\" subs=\"SE1\" no=\"2\" Rccg=\"0.1\" Xccg=\"0.2\" Rcca=\"1000000\" Xcca=\"0\""
          " Rccb=\"0.3\" Xccb=\"-0.4\" Rccc=\"0\" Xccc=\"1.2345679\" />"),
      std::string::npos)
      << texto;
  // Phases are written in capitals. When all three are selected the attribute is left out, which
  // the reader takes as all three.
  EXPECT_NE(texto.find("<ABDJ time=\"0.7\" subs=\"SE1\" disj=\"DJ-ção\" fase=\"AC\" />"), std::string::npos);
  EXPECT_NE(texto.find("<FEDJ time=\"0.8\" subs=\"SE1\" disj=\"DJ-ção\" />"), std::string::npos);
  EXPECT_NE(texto.find("<MDPR time=\"0.9\" parm=\"Kp\" value=\"0.33333333\" subs=\"SE1\" devc=\"C\" />"),
            std::string::npos);
  // The fraction 0.125 goes out as 12.5 percent, the inverse of what the reader does.
  EXPECT_NE(texto.find("<DGPR time=\"1\" parm=\"P\" value=\"12.5\">\n\t\t<SUBS name=\"SE1\" devc=\"C\" />"),
            std::string::npos);
  EXPECT_NE(texto.find("<CURV norm=\"\">\n\t\t\t<PTO u=\"0\" y=\"1\" />\n\t\t\t<PTO u=\"1.5\" y=\"0.25\" />"),
            std::string::npos);

  EVENTS volta;
  EVENTS *pv = &volta;
  // The reload goes into a second list, so original and copy can be compared position by position.
  ASSERT_EQ(loadevents(caminho.c_str(), &pv, &r.see, nullptr), 0);
  // No message may appear: every name written must bind again in the same network, accented
  // letters included.
  EXPECT_TRUE(mensagens().empty());
  ASSERT_EQ(volta.lista.n, lista.lista.n);
  // `typeid` of the dereferenced pointer gives the kind of the object itself. Both lists are
  // ordered by time, so equal positions hold matching events.
  for (int i = 1; i <= lista.lista.n; ++i)
    EXPECT_EQ(typeid(*volta.lista[i]), typeid(*lista.lista[i])) << i;
  // Positions follow time: 0.5 for the line fault is first, 1.23457 for the bus fault is eighth
  // and 2.0 is last.
  auto *ap = dynamic_cast<APCB *>(volta.lista[8]);
  ASSERT_NE(ap, nullptr);
  EXPECT_DOUBLE_EQ(ap->time(), 1.23457);
  EXPECT_EQ(ap->no, static_cast<NO *>(r.b2));
  EXPECT_EQ(ap->zcca, complex(1e6, 0));
  EXPECT_EQ(ap->zccc, complex(0, 1.2345679));
  auto *al = dynamic_cast<APCL *>(volta.lista[1]);
  // The position comes back as 0.1235, the value rounded in the file, and not as the original
  // 0.123456.
  EXPECT_DOUBLE_EQ(al->dist, 0.1235);
  EXPECT_EQ(al->zccb, complex(2, 2));
  auto *ab = dynamic_cast<ABDJ *>(volta.lista[3]);
  EXPECT_EQ(ab->devc, static_cast<DEVICE *>(r.dj));
  EXPECT_TRUE(ab->fasea && !ab->faseb && ab->fasec);
  auto *m2 = dynamic_cast<MDPR *>(volta.lista[5]);
  EXPECT_EQ(m2->parm, "Kp");
  // Eight digits leave an error of about 3.3e-9, inside the tolerance of 1e-8.
  EXPECT_NEAR(m2->valornovo, 1.0 / 3.0, 1e-8);
  auto *d2 = dynamic_cast<DGPR *>(volta.lista[6]);
  EXPECT_DOUBLE_EQ(d2->degrau, 0.125);
  EXPECT_EQ(d2->devcs.n, 2);
  auto *c2 = dynamic_cast<CVPR *>(volta.lista[7]);
  ASSERT_EQ(c2->tempos.n, 2);
  EXPECT_DOUBLE_EQ(c2->tempos[2], 1.5);
  EXPECT_DOUBLE_EQ(c2->valores[2], 0.25);
  EXPECT_EQ(c2->devcs.n, 1);
  EXPECT_EQ(dynamic_cast<RMCB *>(volta.lista[9])->no, static_cast<NO *>(r.b1));
}

TEST_F(ArquivoEventos, WriterLeavesOutWhatItCannotName)
{
  // Neither object is put into a substation, so the writer has no `subs` name to give for the
  // events that point to them.
  NO solto(5);
  CARGA fora("F", 0, 1);
  lista.addevento(new RMCB(&solto, 0.0));
  lista.addevento(new MDPR(&fora, 0.1));
  ABDJ *ab = static_cast<ABDJ *>(lista.addevento(new ABDJ(r.dj, 0.2, true, true, true)));
  // The phases are cleared after the event is in the list, so that the writer meets an event with
  // none selected.
  ab->fasea = ab->faseb = ab->fasec = false;
  lista.addevento(new RMCL(r.lt1, 0.3));
  pugi::xml_document doc;
  pugi::xml_node raiz = doc.append_child("EVENTS");
  raiz.append_child("ANTES");
  // Leaving events out does not make the write fail: it returns true, and the messages tell what
  // is missing.
  ASSERT_TRUE(writeevents(raiz, &lista, &r.see, nullptr));
  std::vector<std::string> nomes;
  for (pugi::xml_node c : raiz.children())
    nomes.push_back(c.name());
  EXPECT_EQ(nomes, (std::vector<std::string>{"ANTES", "RMCL"})); // appended after what was there
  EXPECT_EQ(avisos(), (std::vector<std::string>{"EVENTO RMCB NAO GRAVADO: NO SEM SUBESTACAO",
                                                "EVENTO MDPR NAO GRAVADO: DISPOSITIVO SEM SUBESTACAO",
                                                "EVENTO ABDJ NAO GRAVADO: NENHUMA FASE SELECIONADA"}));
  EXPECT_FALSE(writeevents(raiz, &lista, nullptr, nullptr));
  // The target node itself must be an EVENTS element; RMCL is refused.
  EXPECT_FALSE(writeevents(raiz.child("RMCL"), &lista, &r.see, nullptr));

  std::string caminho = (pasta / "nada.evt").string();
  // With no network the save fails before a file is created, so no empty file is left behind.
  EXPECT_FALSE(saveevents(caminho.c_str(), &lista, nullptr, nullptr));
  EXPECT_FALSE(fs::exists(caminho));
  // The folder "falta" does not exist, so the file cannot be created and the save returns false.
  EXPECT_FALSE(saveevents((pasta / "falta" / "x.evt").string().c_str(), &lista, &r.see, nullptr));
}

TEST_F(ArquivoEventos, GroupMode)
{
  pugi::xml_document doc;
  // Two groups share the id "b", which lets the test see whether a read stops at the first match.
  ASSERT_TRUE(doc.load_string("<EVENTS>"
                              "<EVENTS id=\"a\"><RMCB time=\"9\" subs=\"SE1\" no=\"1\"/></EVENTS>"
                              "<EVENTS id=\"b\"><RMCB time=\"1\" subs=\"SE1\" no=\"1\"/></EVENTS>"
                              "<EVENTS id=\"b\"><RMCB time=\"2\" subs=\"SE1\" no=\"2\"/></EVENTS>"
                              "</EVENTS>"));
  pugi::xml_node raiz = doc.document_element();
  lista.addevento(new RMCB(r.b2, 0.25));
  lista.addevento(new RMCL(r.lt1, 0.5));

  // The group of that id is emptied and rewritten; the others stay.
  ASSERT_TRUE(writeevents(raiz, &lista, &r.see, "a"));
  // No group has the id "c", so one is appended after the others.
  ASSERT_TRUE(writeevents(raiz, &lista, &r.see, "c"));
  std::vector<std::string> grupos;
  for (pugi::xml_node g : raiz.children())
    grupos.push_back(std::string(g.attribute("id").as_string()) + ":" +
                     std::to_string(std::distance(g.begin(), g.end())));
  // Group a went from one event to two, and the time of 0.25 checked below shows that the old
  // event at time 9 is gone.
  EXPECT_EQ(grupos, (std::vector<std::string>{"a:2", "b:1", "b:1", "c:2"}));
  EXPECT_STREQ(raiz.first_child().first_child().name(), "RMCB");
  EXPECT_DOUBLE_EQ(raiz.first_child().first_child().attribute("time").as_double(), 0.25);

  EVENTS l;
  EVENTS *p = &l;
  EXPECT_TRUE(readevents(raiz, &p, &r.see, "b")); // every group of the id
  EXPECT_EQ(l.lista.n, 2);
  // An id that no group carries makes the read fail.
  EXPECT_FALSE(readevents(raiz, &p, &r.see, "z"));
  EXPECT_TRUE(readevents(raiz, &p, &r.see, "")); // plain: nested groups are passed over
  EXPECT_TRUE(readevents(raiz, &p, &r.see, nullptr));
  // The two plain reads succeed but add nothing, because the root's children are all groups at
  // this point.
  EXPECT_EQ(l.lista.n, 2);

  // In group mode a child that is not a group fails the read and the write; groups before it
  // add nothing.
  raiz.append_child("RMCB");
  // Group a stands before the stray RMCB and holds two events. The count of 2 after this call
  // shows that the children are checked before any event is added.
  EXPECT_FALSE(readevents(raiz, &p, &r.see, "a"));
  EXPECT_EQ(l.lista.n, 2);
  EXPECT_FALSE(writeevents(raiz, &lista, &r.see, "a"));
  EXPECT_FALSE(readevents(raiz.first_child().first_child(), &p, &r.see, nullptr)); // not EVENTS

  // A saved group file reads back through its group.
  std::string caminho = (pasta / "grupo.fex").string();
  ASSERT_TRUE(saveevents(caminho.c_str(), &lista, &r.see, "g1"));
  EVENTS volta;
  EVENTS *pv = &volta;
  // A group that is not in the file gives -10, the same code as a wrong root.
  EXPECT_EQ(loadevents(caminho.c_str(), &pv, &r.see, "g2"), -10);
  // Without an id the file is read in plain mode: its only child is a group, so the load succeeds
  // with an empty list.
  EXPECT_EQ(loadevents(caminho.c_str(), &pv, &r.see, nullptr), 0);
  EXPECT_EQ(volta.lista.n, 0);
  EXPECT_EQ(loadevents(caminho.c_str(), &pv, &r.see, "g1"), 0);
  EXPECT_EQ(volta.lista.n, 2);
}

} // namespace
