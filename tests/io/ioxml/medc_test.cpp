// Meter elements of the case file: every class written and read back, the text written, the
// defaults and refusals of the reader, and the measured point resolved in substations and feeders.
#include "io/ioxml/iograph.h"
#include "io/ioxml/loadxml_medc.h"
#include "io/ioxml/savexml_medc.h"
#include "medc_fix.h"
#include "see/view/canvas.h"
#include "see/view/pict.h"
#include "xmllint.h"

#include <functional>
#include <pugixml.hpp>

namespace
{

using namespace medc;

// The returned node is only a handle into doc, so doc must outlive it, and loading another text
// into the same document invalidates nodes taken from the earlier one. A text that fails to parse
// is reported with its content, but the caller still goes on with whatever first child is left.
pugi::xml_node le(pugi::xml_document &doc, const char *texto)
{
  EXPECT_TRUE(doc.load_string(texto)) << texto;
  return doc.first_child();
}

// Reads every child of a MEDC element into the container, as the case reader does.
void lemedc(pugi::xml_node medc, CONTAINER *c)
{
  // Document order becomes list order, which the tests rely on when they index medidor(1),
  // medidor(2) and so on. An element that is no meter class takes no index, so the ones after it
  // move up.
  for (pugi::xml_node x : medc.children())
    readmedc(x, c);
}

struct Caso {
  const char *nome;
  // Builds and attaches the meter in the network given; sets the fields the element carries.
  std::function<MEDIDOR *(Rede &)> cria;
  // Must agree with where cria attaches the meter: true makes the test read the element into the
  // feeder AL of the copy, false into SE1.
  bool alimentador = false;
};

// Moves the common fields away from what a reader would leave by default (recording 512, online 1,
// not inverted, no owner), so a field lost on the way shows up as a difference in descreve.
MEDIDOR *com(MEDIDOR *m, Rede &r)
{
  m->setcls(0.0123456789);
  m->setregistro(0);
  m->setonline(0);
  m->setinvrs(1);
  // The sum is 0.30000000000000004 in double precision, not 0.3. It survives only if the telemetry
  // value is written with 17 significant digits, and descreve prints it with as many.
  m->setscada(0.1 + 0.2);
  // The owner is saved by company name, so the reader must find "EMP" in the other network for the
  // owners to compare equal.
  r.emp->adddevice(m);
  return m;
}

TEST(Medc, OitoClassesIdaEVolta)
{
  const std::vector<Caso> casos = {
      {"VOLT linha, angulo", [](Rede &r) { return com(r.s1.s->addmedidorno(new VOLT("V", 12, 1), 2), r); }},
      {"VOLT neutro invertido",
       [](Rede &r) {
         // Cases that skip com() cover the opposite values: class defaults and no owner. This one
         // also changes the unit text, which contains a space, to show that it is carried as
         // given.
         MEDIDOR *m = r.s1.s->addmedidorno(new VOLT("V8", 8, 0), 1);
         m->setunidd("kV fase");
         return m;
       }},
      {"AMPR", [](Rede &r) { return com(r.s1.s->addmedidordevice(new AMPR("A", 8, 1), r.s1.tr, 2), r); }},
      {"FREQ da barra", [](Rede &r) { return com(r.s1.s->addmedidorno(new FREQ("F", 'B'), 3), r); }},
      {"FREQ da ilha", [](Rede &r) { return r.s1.s->addmedidorno(new FREQ("FS", 'S'), 2); }},
      {"MW", [](Rede &r) { return com(r.s1.s->addmedidordevice(new MW("P"), r.s1.carga, 1), r); }},
      {"MVAR", [](Rede &r) { return com(r.s1.s->addmedidordevice(new MVAR("Q"), r.s1.ger, 1), r); }},
      {"MVA", [](Rede &r) { return com(r.s1.s->addmedidordevice(new MVA("S"), r.s1.tr, 1), r); }},
      {"STAT", [](Rede &r) { return com(r.s1.s->addmedidordevice(new STAT("E"), r.s1.dj, 0), r); }},
      {"EXPORT",
       [](Rede &r) {
         auto *x = new EXPORT("X", "Pm");
         return com(r.s1.s->addmedidordevice(x, r.s1.ger, 1), r);
       }},
      {"desligado", [](Rede &r) { return com(r.s1.s->addmedidordevice(new MW("P0"), nullptr, 0), r); }},
      {"AMPR na linha", [](Rede &r) { return r.s1.s->addmedidordevice(new AMPR("AL", 3, 0), r.lx, 1); }},
      {"alimentador, no", [](Rede &r) { return com(r.al->addmedidorno(new VOLT("AV", 4, 0), 101), r); }, true},
      {"alimentador, device",
       [](Rede &r) { return com(r.al->addmedidordevice(new AMPR("AA", 2, 0), r.ca, 1), r); }, true},
  };
  for (const Caso &c : casos) {
    SCOPED_TRACE(c.nome);
    // Two separate networks of the same shape: nothing read back can share a pointer with the
    // original, which is why descreve compares names and node numbers rather than addresses.
    Rede orig, copia;
    MEDIDOR *m = c.cria(orig);
    ASSERT_NE(m, nullptr);
    pugi::xml_document doc;
    writemedc(doc.append_child("MEDC"), m);
    EXPECT_EQ(lint::erros(doc), "");

    // Set only after writing, and declared after copia so that it is destroyed first: the global
    // lookup pointer is cleared before the network it points to goes away.
    Lendo lendo(&copia.see);
    // A feeder and a substation pointer have no common type for the conditional, so one arm is
    // cast explicitly. The feeder goes through dCONTAINER, the same route its CONTAINER address
    // takes elsewhere in these tests.
    CONTAINER *alvo = c.alimentador ? static_cast<CONTAINER *>(static_cast<dCONTAINER *>(copia.al)) : copia.s1.s;
    lemedc(doc.child("MEDC"), alvo);
    // The same object as alvo, seen through the base that holds the meter list.
    PROTeMEDC *h = c.alimentador ? static_cast<PROTeMEDC *>(copia.al) : copia.s1.s;
    // Stops here when nothing was read, since the lines below use entry 1 without a null check.
    ASSERT_EQ(h->maxmedidor(), 1);
    EXPECT_EQ(descreve(h->medidor(1)), descreve(m));
    EXPECT_EQ(h->medidor(1)->container(), alvo);
  }
}

TEST(Medc, TextoEscrito)
{
  Rede r;
  // Only this meter gets the values of com(). The export and status meters stay as constructed, so
  // their expected texts below show what untouched fields look like when written.
  auto *v = com(r.s1.s->addmedidorno(new VOLT("V", 9, 0), 2), r);
  auto *x = r.s1.s->addmedidordevice(new EXPORT("X", "Pm"), r.s1.ger, 1);
  auto *st = r.s1.s->addmedidordevice(new STAT("E"), r.s1.dj, 2);
  pugi::xml_document doc;
  pugi::xml_node medc = doc.append_child("MEDC");
  for (MEDIDOR *m : {static_cast<MEDIDOR *>(v), static_cast<MEDIDOR *>(x), static_cast<MEDIDOR *>(st)})
    writemedc(medc, m);

  // Attributes are joined in document order, each followed by a space, so the comparisons fix the
  // order as well as the names and values.
  auto atributos = [](pugi::xml_node e) {
    std::string s;
    for (pugi::xml_attribute a : e.attributes())
      s += std::string(a.name()) + "=" + a.value() + " ";
    return s;
  };
  auto filhos = [](pugi::xml_node e) {
    std::string s;
    for (pugi::xml_node c : e.children())
      s += std::string(c.name()) + " ";
    return s;
  };
  pugi::xml_node e = medc.child("VOLT");
  // Component 9 is written as "ab" and angle 0 as "N". The class 0.0123456789 is cut to eight
  // significant digits, giving 0.012345679, while the scada value below keeps seventeen.
  EXPECT_EQ(atributos(e), "name=V cmp=ab ang=N cls=0.012345679 regstr=N empr=EMP ");
  EXPECT_EQ(atributos(e.child("CNX")), "no=2 ");
  EXPECT_EQ(atributos(e.child("SCADA")), "online=N scada=0.30000000000000004 unidd=KV invrs=S ");
  EXPECT_EQ(filhos(e), "CNX SCADA DATA ");

  e = medc.child("EXPT");
  // The empty empr is written out rather than omitted. Recording is "N" for this meter built in
  // code, whereas an element read without regstr gets a capacity of 512.
  EXPECT_EQ(atributos(e), "name=X cls=0.01 regstr=N empr= ");
  // The variable name takes the place of the terminal: the meter was attached to terminal 1, yet
  // no trm is written.
  EXPECT_EQ(atributos(e.child("CNX")), "devc=G stt=Pm ");
  EXPECT_EQ(atributos(e.child("SCADA")), "online=S scada=0 unidd=PU invrs=N ");
  EXPECT_EQ(atributos(medc.child("STAT").child("CNX")), "devc=DJ ") << "no terminal for a status";
  EXPECT_EQ(lint::erros(doc), "");
}

// The stored value is not the live one: a meter whose measured point is dead keeps it on save.
TEST(Medc, ValorScadaDeMedidorDesenergizado)
{
  Rede r;
  MEDIDOR *m = r.s1.s->addmedidordevice(new MW("P"), r.s1.carga, 1);
  m->setscada(0.75);
  // Establishes that the live reading and the stored 0.75 differ; otherwise the check below could
  // not tell which of the two was saved.
  ASSERT_EQ(m->medida(UNID_PU), 0.0) << "no island yet: the point is dead";
  pugi::xml_document doc;
  writemedc(doc.append_child("MEDC"), m);
  EXPECT_DOUBLE_EQ(doc.child("MEDC").child("MW").child("SCADA").attribute("scada").as_double(), 0.75);
}

TEST(Medc, PadroesDaLeitura)
{
  Rede r;
  Lendo lendo(&r.see);
  Mensagens msg;
  pugi::xml_document doc;
  lemedc(le(doc, "<MEDC>"
                 "<VOLT name='V1'><CNX no='2'/></VOLT>"
                 "<XYZ name='nada'/>"
                 "<VOLT name='V2' cmp='xyz' ang='s'/>"
                 "<VOLT name='V3' cmp='-' ang='S'><SCADA online='N' scada='0.5'/></VOLT>"
                 "<FREQ name='F'><CNX no='1'/></FREQ>"
                 "<EXPT name='X1'/>"
                 "<EXPT name='X2'><CNX devc='G'/></EXPT>"
                 "<MW name='P' regstr='N' cls='0.02' empr='NENHUMA'><CNX devc='C' trm='-1'/></MW>"
                 "</MEDC>"),
         r.s1.s);
  // XYZ takes no place in the list, so V1, V2 and V3 are 1 to 3, F is 4, X1 and X2 are 5 and 6,
  // and P is 7.
  ASSERT_EQ(r.s1.s->maxmedidor(), 7) << "the element of no meter class is skipped";
  EXPECT_EQ(msg.n(), 1u);

  auto *v1 = static_cast<VOLT *>(r.s1.s->medidor(1));
  EXPECT_EQ(descreve(v1), "VOLT V1 cmp=1 ang=0 no=2 cls=0 reg=512 empr=- online=1 invrs=0 unidd=KV scada=0")
      << "no cls gives 0, not the class's default; no SCADA keeps the constructed telemetry";
  EXPECT_EQ(descreve(r.s1.s->medidor(2)), "VOLT V2 cmp=1 ang=0 no=0 cls=0 reg=512 empr=- online=1 invrs=0 unidd=KV scada=0")
      << "an unknown component is the positive sequence, only \"S\" is the angle";
  EXPECT_EQ(descreve(r.s1.s->medidor(3)), "VOLT V3 cmp=2 ang=1 no=0 cls=0 reg=512 empr=- online=0 invrs=1 unidd= scada=0.5")
      << "SCADA without invrs is inverted; without unidd the unit text is empty";
  EXPECT_EQ(static_cast<FREQ *>(r.s1.s->medidor(4))->tipo(), 'S');
  // Follows the input block to its variable without null checks, so it suits export meters only;
  // even an emptied variable is still an object, with an empty name.
  auto var = [](MEDIDOR *m) { return std::string(static_cast<iMODEL *>(entrada(m))->var()->name()); };
  EXPECT_EQ(var(r.s1.s->medidor(5)), "export") << "no CNX keeps the default variable";
  EXPECT_EQ(var(r.s1.s->medidor(6)), "") << "a CNX without stt empties it";
  EXPECT_EQ(static_cast<INPDEVC *>(entrada(r.s1.s->medidor(6)))->device(), r.s1.ger);
  // The terminal -1 comes out as 1, and a company the network lacks leaves the meter without
  // owner. With no SCADA child the class's own unit, MW, stays.
  EXPECT_EQ(descreve(r.s1.s->medidor(7)), "MW P devc=C trm=1 cls=0.02 reg=0 empr=- online=1 invrs=0 unidd=MW scada=0");

  // Written back, the island frequency says "S" and recording "S".
  pugi::xml_document out;
  writemedc(out.append_child("MEDC"), r.s1.s->medidor(4));
  EXPECT_STREQ(out.first_child().first_child().attribute("type").value(), "S");
  EXPECT_STREQ(out.first_child().first_child().attribute("regstr").value(), "S");
}

// Values no meter class can take are left out and reported; the meter is still read.
TEST(Medc, ValoresForaDaFaixa)
{
  Rede r;
  Lendo lendo(&r.see);
  Mensagens msg;
  // One character past the longest unit text accepted: 46 is refused here, and the 45 of meter Q
  // is the limit that still fits.
  std::string longa(46, 'u');
  std::string xml = "<MEDC>"
                    "<VOLT name='V0' cmp='ext'/><VOLT name='V15' cmp='akn'/><VOLT name='V14' cmp='ac'/>"
                    "<AMPR name='A9' cmp='ab' ang='S'/><AMPR name='A8' cmp='n-'/>"
                    "<MW name='P'><SCADA unidd='" + longa + "'/></MW>"
                    "<MW name='Q'><SCADA unidd='" + std::string(45, 'k') + "'/></MW>"
                    "</MEDC>";
  pugi::xml_document doc;
  lemedc(le(doc, xml.c_str()), r.s1.s);
  ASSERT_EQ(r.s1.s->maxmedidor(), 7);
  // One each for "ext" and "akn" on a voltage meter, "ab" on a current meter, and the 46-character
  // unit. V14, A8 and Q are accepted silently.
  EXPECT_EQ(msg.n(), 4u);
  EXPECT_EQ(static_cast<VOLT *>(r.s1.s->medidor(1))->tipo(), 1);
  EXPECT_EQ(static_cast<VOLT *>(r.s1.s->medidor(2))->tipo(), 1);
  EXPECT_EQ(static_cast<VOLT *>(r.s1.s->medidor(3))->tipo(), 14);
  // "ab" is component 9, which a voltage meter takes but a current meter does not, so the
  // component stays at 1. The refusal is limited to that field: ang='S' of the same element is
  // still applied.
  EXPECT_EQ(static_cast<AMPR *>(r.s1.s->medidor(4))->tipo(), 1);
  EXPECT_EQ(static_cast<AMPR *>(r.s1.s->medidor(4))->angulo(), 1);
  EXPECT_EQ(static_cast<AMPR *>(r.s1.s->medidor(5))->tipo(), 8);
  EXPECT_STREQ(r.s1.s->medidor(6)->unidd(), "MW") << "a unit text too long keeps the class's";
  EXPECT_EQ(std::string(r.s1.s->medidor(7)->unidd()), std::string(45, 'k'));
}

// The measured device: the substation's own, then the lines connected to it; an export meter
// looks among the substation's own only. A line with both ends in the substation reads end 2.
TEST(Medc, DeviceMedidoNaSubestacao)
{
  Rede r;
  Lendo lendo(&r.see);
  pugi::xml_document doc;
  lemedc(le(doc, "<MEDC>"
                 "<AMPR name='A'><CNX devc='LX' trm='2'/></AMPR>"
                 "<EXPT name='X'><CNX devc='LX' stt='P'/></EXPT>"
                 "<AMPR name='B'><CNX devc='LL' trm='1'/></AMPR>"
                 "<MVA name='C'><CNX devc='NADA' trm='1'/></MVA>"
                 "<AMPR name='D'><CNX devc='CA' trm='1'/></AMPR>"
                 "</MEDC>"),
         r.s1.s);
  ASSERT_EQ(r.s1.s->maxmedidor(), 5);
  // The unchecked cast holds because all five elements are of classes whose input is a device,
  // bound or not.
  auto ligado = [&](int i) { return static_cast<INPDEVC *>(entrada(r.s1.s->medidor(i))); };
  EXPECT_EQ(ligado(1)->device(), r.lx);
  // The file says trm='2', but end 2 of LX is in SE2; for a line the terminal comes from where it
  // connects, not from the attribute.
  EXPECT_EQ(ligado(1)->terminal(), 1) << "the end of the line in this substation";
  EXPECT_EQ(ligado(2)->device(), nullptr);
  EXPECT_EQ(ligado(3)->device(), r.ll);
  EXPECT_EQ(ligado(3)->terminal(), 2);
  EXPECT_EQ(ligado(4)->device(), nullptr) << "unbound, still listed";
  EXPECT_EQ(ligado(5)->device(), nullptr) << "a device of the feeder is not the substation's";

  // In a feeder, the feeder's own devices.
  lemedc(le(doc, "<MEDC><MW name='P'><CNX devc='CA' trm='1'/></MW><STAT name='S'><CNX devc='DJA' trm='7'/></STAT>"
                 "<VOLT name='V'><CNX no='101'/></VOLT></MEDC>"),
         static_cast<dCONTAINER *>(r.al));
  ASSERT_EQ(r.al->maxmedidor(), 3);
  EXPECT_EQ(static_cast<INPDEVC *>(entrada(r.al->medidor(1)))->device(), r.ca);
  // Looked up by name because the fixture keeps no pointer to this breaker. Its trm='7' does not
  // prevent the binding.
  EXPECT_STREQ(static_cast<INPDEVC *>(entrada(r.al->medidor(2)))->device()->name(), "DJA");
  EXPECT_EQ(static_cast<INPNO *>(entrada(r.al->medidor(3)))->no()->id(), 101);
}

// Extra pictures name the kind of the container whose drawing holds them.
TEST(Medc, FigurasExtrasComOTipoDoDono)
{
  Rede r;
  MEDIDOR *m = r.s1.s->addmedidorno(new VOLT("V", 1, 0), 1);
  m->addpict(new PICT("P", PICT_LIVRE), r.s1.s);
  m->addpict(new PICT("E1", PICT_LIVRE), r.a2);
  m->addpict(new PICT("E2", PICT_LIVRE), r.s2.s);
  m->addpict(new PICT("E3", PICT_LIVRE), static_cast<dCONTAINER *>(r.al));
  // Four pictures were added but three count as extra: P, on the meter's own substation, is the
  // main picture.
  ASSERT_EQ(m->maxpictextra(), 3);
  pugi::xml_document doc;
  writemedc(doc.append_child("MEDC"), m);
  std::string s;
  // A question mark is put after any entry that lacks its PICT child, so a missing drawing also
  // breaks the comparison.
  for (pugi::xml_node a : doc.first_child().first_child().children("ADDPICT"))
    s += std::string(a.attribute("name").value()) + ":" + a.attribute("type").value() + (a.child("PICT") ? " " : "? ");
  EXPECT_EQ(s, "A2:AREA SE2:SUBEST AL:ALIMTDR ");

  // Read back, each extra picture lies on the drawing it came from; a container that is not
  // found gives the root area's drawing.
  pugi::xml_node e = doc.first_child().first_child();
  // Adds a fourth extra picture under a name no container has, with a copy of the first extra's
  // drawing so that only the lookup can fail.
  pugi::xml_node perdida = e.append_child("ADDPICT");
  perdida.append_attribute("name").set_value("NADA");
  perdida.append_attribute("type").set_value("SUBEST");
  perdida.append_copy(e.child("ADDPICT").child("PICT"));
  PICT *teste = nullptr;
  // A trial read: without a working picture reader the checks below would fail for a reason
  // unrelated to meters, so the test is skipped instead.
  if (!readpict(e.child("PICT"), &teste))
    GTEST_SKIP() << "the drawing reader reads no picture";
  // The trial picture was never attached to a meter or canvas, so the test frees it itself.
  delete teste;
  Rede copia;
  Lendo lendo(&copia.see);
  readmedc(e, copia.s1.s);
  MEDIDOR *l = copia.s1.s->medidor(1);
  ASSERT_NE(l->pict(), nullptr);
  // The main picture is expected on layer 900 and the extras on layer 100, which the text built
  // below includes.
  EXPECT_EQ(l->pict()->layer(), 900);
  EXPECT_EQ(l->pict()->canvas(), copia.s1.s->canvas());
  std::string lido;
  for (int i = 1; i <= l->maxpictextra(); ++i) {
    CANVAS *c = l->pictextra(i)->canvas();
    // A picture without canvas, or a canvas without owner, becomes "-" in the text, so a failure
    // shows as a readable difference instead of a crash.
    auto *dono = c ? static_cast<CONTAINER *>(c->owner()) : nullptr;
    lido += std::string(dono ? dono->name() : "-") + ":" + (dono ? dono->classe() : "-") + ":" +
            std::to_string(l->pictextra(i)->layer()) + " ";
  }
  // The last entry is the picture whose container NADA was not found: it lies on area "A", the
  // root. The other three keep the order in which they were written.
  EXPECT_EQ(lido, "A2:AREA:100 SE2:SUBEST:100 AL:ALIMTDR:100 A:AREA:100 ");
}

} // namespace
