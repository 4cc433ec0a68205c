// Case-file entry and containers: the envelope codes, the safe save, the in-memory copy, and the
// companies, regions, areas, operation centres and substations (attributes, owners, bays, node
// entries) read and written pass by pass.
#include "io/ioxml/loadxml.h"
#include "io/ioxml/savexml.h"

#include "caso_fix.h"
#include "xmllint.h"

#include "io/ioxml/iograph.h"
#include "io/ioxml/iomodel.h"
#include "see/data/data.h"
#include "see/nvdevcs.h"
#include "see/nvsee.h"
#include "utils/numeric/excecao.h"
#include "utils/values/monofas.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <sys/resource.h>

namespace
{

struct Elem {
  pugi::xml_document doc;
  explicit Elem(const std::string &xml) { EXPECT_TRUE(doc.load_string(xml.c_str())) << xml; }
  pugi::xml_node e() { return doc.document_element(); }
};

// Reads a document through every pass into the network.
void le(SEE &see, const std::string &xml)
{
  Elem x(xml);
  readsee(x.e(), &see, -1);
}

// ---- Envelope -------------------------------------------------------------------------------------

TEST(Envelope, Codigos)
{
  if (!caso::abrebibliotecas())
    GTEST_SKIP() << "the symbol library is not available";
  struct Caso {
    const char *texto;
    const char *sign;
    int codigo;
  } casos[] = {
      {"<SEE dscr='x'/>", "KAVEL", -4},
      {"<SEE version=''/>", "KAVEL", -4},
      {"<SEE version='2'/>", "KAVEL", -4},
      {"<SEE version='0x3'/>", "KAVEL", -4},
      {"<SEE version='3'/>", "KAVEL", 0},
      {"<SEE version='3x'/>", "KAVEL", 0},
      {"<SEE version='3.5'/>", "KAVEL", 0},
      {"<SEE version='  3'/>", "KAVEL", 0},
      {"<SEE version='3' sign='kavel'/>", "KAVEL", -5},
      {"<SEE version='3' sign='KAVEL'/>", "KAVEL", 0},
      {"<SEE version='3' sign=''/>", "KAVEL", 0},
      {"<SEE version='3' sign=''/>", nullptr, 0},
      {"<SEE version='3' sign='X'/>", nullptr, -5},
      {"<SEE version='3'/>", nullptr, 0},
      {"<CASO version='3'/>", "KAVEL", 0},
      {"", "KAVEL", 1},
  };
  std::string path = caso::arquivo("envelope.fdx");
  for (const Caso &c : casos) {
    caso::grava(path, c.texto);
    SEE see("Novo Sistema");
    EXPECT_EQ(loadsee(path.c_str(), &see, c.sign), c.codigo) << c.texto << " / " << (c.sign ? c.sign : "null");
    if (c.codigo != 0) {
      // Refused before reading: the network is as it was made.
      EXPECT_STREQ(see.name(), "Novo Sistema") << c.texto;
    }
  }

  caso::grava(path, "<SEE version='3'><AREA></SEE>");
  SEE see("s");
  EXPECT_GT(loadsee(path.c_str(), &see, "KAVEL"), 1);
  EXPECT_EQ(loadsee(caso::arquivo("nao_existe.fdx").c_str(), &see, "KAVEL"), -1);
  EXPECT_EQ(loadsee(path.c_str(), nullptr, "KAVEL"), -9);
}

TEST(Envelope, RaizDeOutroNomeELidaComoSEE)
{
  if (!caso::abrebibliotecas())
    GTEST_SKIP() << "the symbol library is not available";
  std::string path = caso::arquivo("outro.fdx");
  caso::grava(path, "<CASO version='3' dscr='Rede'><EMPR name='E'/><AREA name='A'/><AREA name='B'/></CASO>");
  SEE see("Novo Sistema");
  ASSERT_EQ(loadsee(path.c_str(), &see, "KAVEL"), 0);
  EXPECT_STREQ(see.name(), "Rede");
  ASSERT_EQ(see.maxempresa(), 1);
  EXPECT_STREQ(see.empresa(1)->name(), "E");
  // Only the first AREA child is the root area.
  EXPECT_STREQ(see.area()->name(), "A");
  EXPECT_EQ(see.area()->maxarea(), 0);
}

TEST(Envelope, BibliotecasAusentes)
{
  std::string path = caso::arquivo("bibliotecas.fdx");
  caso::grava(path, "<SEE version='3'/>");
  SEE see("s");
  closelibmodels();
  closelibgraphs();
  EXPECT_EQ(loadsee(nullptr, &see, "KAVEL"), -9);
  EXPECT_EQ(loadsee(path.c_str(), &see, "KAVEL"), -6);
  ASSERT_EQ(openlibmodels(VZ_SOURCE_DIR "/LIBS/LIBMODELS.xml"), 0);
  EXPECT_EQ(loadsee(path.c_str(), &see, "KAVEL"), -7);
  closelibmodels();
  EXPECT_FALSE(libmodelsaberta());
  caso::abrebibliotecas();
}

// Every pass walks the file in order: each reports its start and then the offset of each area and
// substation element it reaches; a hook that throws ends the read, which leaves nothing behind.
TEST(Envelope, AvancoDaLeitura)
{
  if (!caso::abrebibliotecas())
    GTEST_SKIP() << "the symbol library is not available";
  const std::string texto = "<SEE version='3'><AREA name='A'><SUBS name='S1'/><AREA name='B'><SUBS name='S2'/>"
                            "</AREA></AREA></SEE>";
  const std::string path = caso::arquivo("avanco.fdx");
  caso::grava(path, texto);
  auto em = [&](const char *elemento) { return static_cast<long long>(texto.find(elemento)) + 1; };
  std::vector<std::pair<int, long long>> esperado = {{0, 0}, {1, 0}};
  for (int p = 2; p <= 9; ++p)
    esperado.insert(esperado.end(), {{p, 0}, {p, em("<SUBS name='S1'")}, {p, em("<AREA name='B'")}, {p, em("<SUBS name='S2'")}});

  std::vector<std::pair<int, long long>> chamadas;
  avancoleitura = [&](int passo, long long posicao) { chamadas.emplace_back(passo, posicao); };
  SEE see("s");
  ASSERT_EQ(loadsee(path.c_str(), &see, "KAVEL"), 0);
  EXPECT_EQ(chamadas, esperado);

  avancoleitura = [](int passo, long long) {
    if (passo == 3)
      throw EXCEPTION("parado");
  };
  SEE outra("s");
  EXPECT_THROW(loadsee(path.c_str(), &outra, "KAVEL"), EXCEPTION);
  avancoleitura = nullptr;
  EXPECT_EQ(passoleitura, 0);
  EXPECT_EQ(seeleitura, nullptr);
  SEE terceira("s");
  ASSERT_EQ(loadsee(path.c_str(), &terceira, "KAVEL"), 0);
  EXPECT_EQ(caso::descreve(&terceira), caso::descreve(&see));
}

// ---- Saving ---------------------------------------------------------------------------------------

TEST(Gravacao, FormatoDoEnvelope)
{
  SEE see("Rede & cia");
  std::string path = caso::arquivo("formato.fdx");
  ASSERT_TRUE(savesee(path.c_str(), &see, "KAVEL"));
  std::string t = caso::le(path);
  EXPECT_EQ(t.rfind("<SEE dscr=\"Rede &amp; cia\" sign=\"KAVEL\" version=\"3\">\n\t<AREA id=\"0\"", 0), 0u) << t;
  EXPECT_EQ(t.find("<?xml"), std::string::npos);

  ASSERT_TRUE(savesee(path.c_str(), &see, nullptr));
  EXPECT_EQ(caso::le(path).find("sign="), std::string::npos);
  ASSERT_TRUE(savesee(path.c_str(), &see, ""));
  EXPECT_NE(caso::le(path).find("sign=\"\" version=\"3\""), std::string::npos);

  EXPECT_FALSE(savesee(nullptr, &see, "KAVEL"));
  EXPECT_FALSE(savesee(path.c_str(), nullptr, "KAVEL"));
  EXPECT_FALSE(savesee(caso::arquivo("sem/pasta.fdx").c_str(), &see, "KAVEL"));
}

std::size_t arquivosna(const std::string &pasta)
{
  std::size_t n = 0;
  for ([[maybe_unused]] const auto &e : std::filesystem::directory_iterator(pasta))
    ++n;
  return n;
}

// A save that cannot be completed reports failure and leaves the previous case, and no stray
// file, behind.
TEST(Gravacao, FalhaPreservaOCasoAnterior)
{
  std::string pasta = caso::arquivo("falha/");
  std::filesystem::create_directories(pasta);
  std::string path = pasta + "caso.fdx";
  SEE pequeno("p");
  ASSERT_TRUE(savesee(path.c_str(), &pequeno, "KAVEL"));
  std::string antes = caso::le(path);
  ASSERT_LT(antes.size(), 200u);

  SEE grande("g");
  caso::montacontainers(grande);
  for (int i = 0; i < 50; ++i)
    grande.area()->addsubest(new SUBEST(i, "Uma subestacao de nome comprido o bastante"));

  // A disk that fills up: writes past the limit fail.
  rlimit antigo;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &antigo), 0);
  auto sinal = std::signal(SIGXFSZ, SIG_IGN);
  rlimit limite = antigo;
  limite.rlim_cur = 512;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limite), 0);
  bool gravou = savesee(path.c_str(), &grande, "KAVEL");
  setrlimit(RLIMIT_FSIZE, &antigo);
  std::signal(SIGXFSZ, sinal);

  EXPECT_FALSE(gravou);
  EXPECT_EQ(caso::le(path), antes);
  EXPECT_EQ(arquivosna(pasta), 1u);

  // The target cannot be replaced: a folder stands in its place.
  std::string pastaalvo = pasta + "alvo.fdx";
  std::filesystem::create_directories(pastaalvo);
  EXPECT_FALSE(savesee(pastaalvo.c_str(), &grande, "KAVEL"));
  EXPECT_EQ(arquivosna(pasta), 2u);

  ASSERT_TRUE(savesee(path.c_str(), &grande, "KAVEL"));
  EXPECT_NE(caso::le(path), antes);
}

// ---- Containers round trip ------------------------------------------------------------------------

TEST(Copia, EmMemoriaTemNomeVazioEIndependeDaFonte)
{
  auto fonte = std::make_unique<SEE>("Original");
  caso::montacontainers(*fonte);
  pugi::xml_document doc;
  writesee(doc.append_child("SEE"), fonte.get());
  EXPECT_EQ(lint::erros(doc), "");

  SEE copia("Novo Sistema");
  readsee(doc.document_element(), &copia, -1);
  EXPECT_STREQ(copia.name(), "");
  EXPECT_EQ(seeleitura, nullptr);
  std::string esperado = caso::descreve(fonte.get());
  esperado.replace(0, esperado.find('\n'), "SEE ''");
  EXPECT_EQ(caso::descreve(&copia), esperado);

  // Nothing is shared: changing and then deleting the source leaves the copy as read.
  fonte->empresa(1)->setname("outra");
  fonte->area()->area(1)->subest(1)->setname("outra");
  fonte.reset();
  EXPECT_EQ(caso::descreve(&copia), esperado);

  // A second copy from the same document is the same.
  SEE outra("x");
  readsee(doc.document_element(), &outra, -1);
  EXPECT_EQ(caso::descreve(&outra), esperado);
}

TEST(Containers, ArquivoIdaEVoltaMantemIdsEEByteIdentico)
{
  if (!caso::abrebibliotecas())
    GTEST_SKIP() << "the symbol library is not available";
  SEE see("Caso");
  caso::montacontainers(see);
  std::string p1 = caso::arquivo("cont1.fdx"), p2 = caso::arquivo("cont2.fdx");
  ASSERT_TRUE(savesee(p1.c_str(), &see, "KAVEL"));
  std::string t1 = caso::le(p1);
  EXPECT_NE(t1.find("<EMPR id=\"4294967295\" name=\"E2\""), std::string::npos) << t1;

  SEE lido("Novo Sistema");
  ASSERT_EQ(loadsee(p1.c_str(), &lido, "KAVEL"), 0);
  EXPECT_EQ(caso::descreve(&lido), caso::descreve(&see));
  EXPECT_EQ(lido.empresa(2)->id(), -1);
  ASSERT_TRUE(savesee(p2.c_str(), &lido, "KAVEL"));
  EXPECT_EQ(caso::le(p2), t1);
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_file(p2.c_str()));
  EXPECT_EQ(lint::erros(doc), "");
}

TEST(Containers, EscritaDaArvore)
{
  SEE see("s");
  caso::montacontainers(see);
  pugi::xml_document doc;
  writesee(doc.append_child("SEE"), &see);
  std::string t = caso::texto(doc);
  // Companies before the root area; in an area, centres, substations, then sub-areas, then the
  // area's own data; a centre without owner has empty empr and regi.
  EXPECT_NE(t.find("<SEE>\n\t<EMPR id=\"1\" name=\"E1\" dscr=\"Empresa um\">\n\t\t<REGI id=\"11\" name=\"R1\" "
                   "dscr=\"\" />\n\t\t<REGI id=\"4294967295\" name=\"R2\" dscr=\"norte\" />"),
            std::string::npos)
      << t;
  EXPECT_NE(t.find("<COS id=\"5\" name=\"C1\" dscr=\"\" empr=\"E1\" regi=\"R1\">"), std::string::npos) << t;
  EXPECT_NE(t.find("<COS id=\"6\" name=\"C2\" dscr=\"\" empr=\"\" regi=\"\">"), std::string::npos) << t;
  EXPECT_NE(t.find("<SUBS id=\"1\" name=\"S1\" dscr=\"primeira\" empr=\"E1\" regi=\"R2\">"), std::string::npos);
  EXPECT_NE(t.find("<SUBS id=\"4294967295\" name=\"S2\" dscr=\"\" empr=\"E2\" regi=\"\">"), std::string::npos);
  pugi::xml_node a1 = doc.child("SEE").child("AREA").child("AREA");
  std::string filhos;
  for (pugi::xml_node c : a1.children())
    if (std::string(c.name()) != "CANVAS")
      filhos += std::string(c.name()) + " ";
  EXPECT_EQ(filhos, "COS SUBS AREA DATA ");
}

// Owners and regions are found by exact name, the first of a name winning; what finds nothing
// leaves the container without owner or region.
TEST(Containers, DonoERegiaoPorNome)
{
  SEE see("s");
  le(see, "<SEE><EMPR name='E'><REGI name='R'/><REGI name='R' id='2'/></EMPR><EMPR name='E' id='9'/>"
          "<EMPR name='F'><REGI/></EMPR>"
          "<AREA><COS name='C1' empr='E' regi='R'/><COS name='C2' empr='X' regi='R'/>"
          "<COS name='C3' empr='E' regi='r'/><COS name='C4' empr='F' regi=''/>"
          "<SUBS name='S1' empr='E' regi='R'/><SUBS name='S2' empr='e' regi='R'/><SUBS/></AREA></SEE>");
  EMPRESA *e = see.empresa(1);
  AREA *a = see.area();
  ASSERT_EQ(a->maxcosee(), 4);
  ASSERT_EQ(a->maxsubest(), 3);
  EXPECT_EQ(a->cosee(1)->owner(), e);
  EXPECT_EQ(e->regiaode(a->cosee(1)), e->regiao(1));
  EXPECT_EQ(a->cosee(2)->owner(), nullptr);
  EXPECT_EQ(a->cosee(3)->owner(), e);
  EXPECT_EQ(e->regiaode(a->cosee(3)), nullptr);
  // A region without attributes has an empty name, which an empty regi finds.
  EMPRESA *f = see.empresa(3);
  EXPECT_EQ(f->regiao(1)->id(), 0);
  EXPECT_EQ(f->regiaode(a->cosee(4)), f->regiao(1));
  EXPECT_EQ(a->subest(1)->owner(), e);
  EXPECT_EQ(e->regiaode(a->subest(1)), e->regiao(1));
  EXPECT_EQ(a->subest(2)->owner(), nullptr);
  SUBEST *vazia = a->subest(3);
  EXPECT_EQ(vazia->id(), 0);
  EXPECT_STREQ(vazia->name(), "");
  EXPECT_EQ(vazia->owner(), nullptr);
  EXPECT_EQ(vazia->maxmodulo(), 0);
}

TEST(Containers, AreasAninhadasESubestacoesHomonimas)
{
  SEE see("s");
  le(see, "<SEE><AREA id='1' name='R'><AREA name='A'><SUBS name='S'><MODU name='M1'/></SUBS>"
          "<SUBS name='S'><MODU name='M2'/></SUBS><AREA name='B' id='4294967295'/></AREA>"
          "<GERD name='G'/><AREA name='A'/></AREA><AREA name='ignorada'/></SEE>");
  AREA *r = see.area();
  EXPECT_EQ(r->id(), 1);
  ASSERT_EQ(r->maxarea(), 2);
  AREA *a = r->area(1);
  ASSERT_EQ(a->maxarea(), 1);
  EXPECT_EQ(a->area(1)->id(), -1);
  // Both substations exist, but from the bays' pass on the elements go to the first of the name.
  ASSERT_EQ(a->maxsubest(), 2);
  EXPECT_EQ(a->subest(1)->maxmodulo(), 2);
  EXPECT_EQ(a->subest(2)->maxmodulo(), 0);
  EXPECT_EQ(r->area(2)->maxsubest(), 0);
  EXPECT_EQ(see.area()->maxcosee(), 0);
}

// A hostile nesting of areas is refused before it exhausts the stack, and the reading state does
// not outlive the read.
TEST(Containers, AninhamentoExcessivoRecusado)
{
  std::string xml = "<SEE><AREA>";
  for (int i = 0; i < 5000; ++i)
    xml += "<AREA>";
  for (int i = 0; i < 5000; ++i)
    xml += "</AREA>";
  xml += "</AREA></SEE>";
  Elem x(xml);
  int passo = passoleitura;
  auto see = std::make_unique<SEE>("s");
  EXPECT_THROW(readsee(x.e(), see.get(), -1), EXCEPTION);
  EXPECT_EQ(seeleitura, nullptr);
  EXPECT_EQ(passoleitura, passo);
  see.reset();

  SEE bom("b");
  le(bom, "<SEE><AREA><AREA><AREA name='fundo'/></AREA></AREA></SEE>");
  EXPECT_STREQ(bom.area()->area(1)->area(1)->name(), "fundo");
}

// ---- Substations ----------------------------------------------------------------------------------

// Busbar node 1, breaker D1 1-2, transformer 2-3, load at 2, switches D2 3-4, two named "DUP"
// (4-5 and 5-6) and one without a name (6-7).
struct Subestacao : ::testing::Test {
  SEE see{"s"};
  SUBEST *s = see.area()->addsubest(new SUBEST(1, "S"));
  BARMTO *barra = s->addbarmto(new BARMTO(1, "B1", 138.0, MOD_PHASES));
  LOGICO *d1 = s->addlogico(new DISJNT("D1", 0, 1, MOD_PHASES), 1, 2);
  SERIE *tr = s->addserie(new TRANSF("TR", 0, 138.0, 13.8, MOD_PHASES), 2, 3);
  SHUNT *carga = s->addshunt(new CARGA("CG", 0, MOD_PHASES), 2);
  LOGICO *d2 = s->addlogico(new SECCND("D2", 0, 1, MOD_PHASES), 3, 4);
  LOGICO *dup1 = s->addlogico(new DISJNT("DUP", 0, 1, MOD_PHASES), 4, 5);
  LOGICO *dup2 = s->addlogico(new DISJNT("DUP", 0, 1, MOD_PHASES), 5, 6);
  LOGICO *semnome = s->addlogico(new DISP_LOG("", 0, 1, MOD_PHASES), 6, 7);

  Subestacao() { seeleitura = &see; }
  ~Subestacao() override { seeleitura = nullptr; }

  std::string chaves(MODULO *m)
  {
    std::string t;
    for (int i = 1; i <= m->maxdevice(); ++i)
      t += std::string("[") + m->device(i)->name() + "]";
    return t;
  }
};

TEST_F(Subestacao, ModulosPelasChavesDoTexto)
{
  ASSERT_STREQ(semnome->name(), "");
  // Bays stand before the devices in the file: the three sweeps make that irrelevant.
  Elem x("<SUBS><MODU id='4294967295' name='M1' dscr='d'><DLOG>D1</DLOG><DISJ>D2</DISJ><DLOG>d1</DLOG>"
         "<DLOG>NADA</DLOG><DEVC type='TRANSF' name='TR'/><DEVC type='CARGA' name='CG'/></MODU>"
         "<MODU name='M2'><DLOG>DUP</DLOG></MODU><MODU name='M3'><DLOG></DLOG><DEVC type='X' name=''/></MODU>"
         "<GERD name='G'/></SUBS>");
  readsubs(x.e(), s, 3);
  ASSERT_EQ(s->maxmodulo(), 3);
  MODULO *m1 = s->modulo(1);
  EXPECT_EQ(m1->id(), -1);
  EXPECT_STREQ(m1->name(), "M1");
  EXPECT_STREQ(m1->dscr(), "d");
  // Any child's text names a switch; letter case counts; DEVC entries are not read.
  EXPECT_EQ(chaves(m1), "[D1][D2]");
  EXPECT_EQ(chaves(s->modulo(2)), "[DUP]");
  EXPECT_EQ(s->modulo(2)->device(1), dup1);
  // A switch without a name is in the bay once, from its DLOG, not again from the DEVC.
  EXPECT_EQ(s->modulo(3)->maxdevice(), 1);
  EXPECT_EQ(s->modulo(3)->device(1), semnome);
}

TEST_F(Subestacao, EscritaDoModuloEReleitura)
{
  MODULO *m = s->addmodulo(new MODULO(2, "M"));
  m->addlogico(d1);
  MODULO *v = s->addmodulo(new MODULO(3, "V"));
  v->addlogico(semnome);
  pugi::xml_document doc;
  pugi::xml_node e = doc.append_child("SUBS");
  writesubs(e, s);
  std::string t = caso::texto(e.child("MODU"));
  EXPECT_EQ(t, "<MODU id=\"2\" name=\"M\" dscr=\"\">\n\t<DLOG>D1</DLOG>\n"
               "\t<DEVC type=\"TRANSF\" name=\"TR\" />\n\t<DEVC type=\"CARGA\" name=\"CG\" />\n"
               "\t<DEVC type=\"BARMTO\" name=\"B1\" />\n</MODU>\n");

  // Read back into the same switches, the bays come back alike, the unnamed switch once.
  SEE outra("o");
  SUBEST *r = outra.area()->addsubest(new SUBEST(1, "S"));
  LOGICO *rd1 = r->addlogico(new DISJNT("D1", 0, 1, MOD_PHASES), 1, 2);
  LOGICO *rsn = r->addlogico(new DISP_LOG("", 0, 1, MOD_PHASES), 6, 7);
  readsubs(e, r, 3);
  ASSERT_EQ(r->maxmodulo(), 2);
  ASSERT_EQ(r->modulo(1)->maxdevice(), 1);
  EXPECT_EQ(r->modulo(1)->device(1), rd1);
  ASSERT_EQ(r->modulo(2)->maxdevice(), 1);
  EXPECT_EQ(r->modulo(2)->device(1), rsn);
}

TEST_F(Subestacao, EscritaSemGruposNemDono)
{
  pugi::xml_document doc;
  pugi::xml_node e = doc.append_child("SUBS");
  writesubs(e, s);
  EXPECT_STREQ(e.attribute("empr").value(), "");
  EXPECT_STREQ(e.attribute("regi").value(), "");
  EXPECT_FALSE(e.child("PROT"));
  EXPECT_FALSE(e.child("MEDC"));
  EXPECT_TRUE(e.child("DATA"));
  // Nodes exist, none plain with data: an empty NODES.
  ASSERT_TRUE(e.child("NODES"));
  EXPECT_FALSE(e.child("NODES").first_child());
  EXPECT_EQ(lint::erros(doc), "");

  SEE vazia("v");
  SUBEST *sv = vazia.area()->addsubest(new SUBEST(0, ""));
  pugi::xml_document d2;
  pugi::xml_node e2 = d2.append_child("SUBS");
  writesubs(e2, sv);
  EXPECT_FALSE(e2.child("NODES"));
}

TEST_F(Subestacao, EntradasDeNos)
{
  new VLINT("n", s->buscano(3)->data());
  new VLREAL("b", barra->data());
  pugi::xml_document doc;
  pugi::xml_node e = doc.append_child("SUBS");
  writesubs(e, s);
  // Only plain nodes with data or a picture; busbar nodes never.
  std::string ids;
  for (pugi::xml_node n : e.child("NODES").children("NO"))
    ids += std::string(n.attribute("id").value()) + " ";
  EXPECT_EQ(ids, "3 ");

  // Read back: entries find nodes in the pass after the lines; a busbar node takes data too; an
  // unknown id and a second NODES are passed over.
  Elem x("<SUBS><NODES><NO id='3'><DATA><INT id='n' value='5'/></DATA></NO>"
         "<NO id='1'><DATA><STR id='s' value='v'/></DATA></NO><NO id='99'><DATA><INT id='z'/></DATA></NO></NODES>"
         "<NODES><NO id='2'><DATA><INT id='w'/></DATA></NO></NODES></SUBS>");
  readsubs(x.e(), s, 3);
  EXPECT_EQ(s->buscano(3)->data()->maxvalor(), 1);
  readsubs(x.e(), s, 5);
  EXPECT_EQ(s->buscano(3)->data()->maxvalor(), 2);
  EXPECT_EQ(barra->data()->maxvalor(), 2);
  EXPECT_EQ(s->buscano(2)->data()->maxvalor(), 0);
  EXPECT_EQ(s->buscano(99), nullptr);
}

} // namespace
