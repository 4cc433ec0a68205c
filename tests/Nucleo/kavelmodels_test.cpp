// The device-model catalogue: its fixed content, lookups, translations and that the library can
// build what it offers.
#include "Nucleo/Ukavelmodels.h"
#include "io/ioxml/iomodel.h"
#include "see/models/models.h"
#include "utils/numeric/excecao.h"

#include <map>
#include <memory>
#include <set>
#include <string>

#include <gtest/gtest.h>

namespace {

// The pointers lead into d itself, so they hold only while d lives and its owner keeps it.
std::vector<const ListaMDLKAVEL *> Listas(const DEVKAVEL &d)
{
  return {&d.ModelosFluxo, &d.ModelosDinamicos, &d.ModelosFluxo3ph, &d.ModelosDinamicos3ph};
}

// Every kind and component with its lists.
std::vector<const DEVKAVEL *> Todos(const TwKAVELMODELS &k)
{
  // Each kind is followed by its components. The walk goes one level down and does not look for
  // components of components.
  std::vector<const DEVKAVEL *> v;
  for (const auto &d : k.Dispositivos) {
    v.push_back(d.get());
    for (const auto &c : d->Componentes)
      v.push_back(c.get());
  }
  return v;
}

// Counts entries, not distinct models: an identifier that stands in two lists counts twice.
size_t Entradas(const TwKAVELMODELS &k)
{
  size_t n = 0;
  for (const DEVKAVEL *d : Todos(k))
    for (const ListaMDLKAVEL *l : Listas(*d))
      n += l->size();
  return n;
}

} // namespace

TEST(Catalogo, ConteudoFixo)
{
  TwKAVELMODELS k;
  ASSERT_EQ(k.Dispositivos.size(), 11u);
  const char *chaves[] = {"TRANSF", "OLTC", "LT", "MUTUA", "RAMAL", "DISP_SER",
                          "GERADOR", "CARGA", "REATOR", "CAPACTR", "DISP_SHT"};
  // The order of the kinds is part of the fixed content, and other checks use it, such as index 6
  // for GERADOR.
  for (size_t i = 0; i < 11; ++i)
    EXPECT_EQ(k.Dispositivos[i]->Chave, chaves[i]);
  // Eleven kinds plus the four components of GERADOR make fifteen, so no other kind has
  // components.
  EXPECT_EQ(Todos(k).size(), 15u);
  EXPECT_EQ(Entradas(k), 120u);

  // Preenche on a filled catalogue changes nothing.
  EXPECT_TRUE(k.Preenche());
  EXPECT_EQ(k.Dispositivos.size(), 11u);
  EXPECT_EQ(Entradas(k), 120u);

  const DEVKAVEL *ger = k.Procura("GERADOR");
  ASSERT_NE(ger, nullptr);
  ASSERT_EQ(ger->Componentes.size(), 4u);
  const char *componentes[] = {"MAQ_SINC", "REG_TENSAO", "REG_VELOC", "REG_ESTAB"};
  for (size_t i = 0; i < 4; ++i) {
    const DEVKAVEL &c = *ger->Componentes[i];
    EXPECT_EQ(c.Chave, componentes[i]);
    // The user-defined entry closes both dynamic lists of every component. The emptiness assertion
    // comes first because back() on an empty list is undefined.
    for (const ListaMDLKAVEL *l : {&c.ModelosDinamicos, &c.ModelosDinamicos3ph}) {
      ASSERT_FALSE(l->empty());
      EXPECT_EQ(l->back()->Id, "DDU");
      EXPECT_EQ(l->back()->Descricao, "Disp.Def.Usuário");
    }
  }
  EXPECT_EQ(k.Descricao("GERADOR", "GERADOR#GRP"), "DINÂMICO Síncrono");
  EXPECT_EQ(k.Procura("REG_ESTAB")->ModelosDinamicos.front()->Id, "NO_MODEL");
  // The hydro governor comes before the thermal one in phase model 3 only.
  const DEVKAVEL *veloc = k.Procura("REG_VELOC");
  EXPECT_EQ(veloc->ModelosDinamicos[1]->Id, "CtrlVeloc#Mdl:Termo");
  EXPECT_EQ(veloc->ModelosDinamicos3ph[1]->Id, "RegVeloc#Hidro-01");
  EXPECT_EQ(k.Procura("REG_TENSAO")->ModelosDinamicos3ph.size(), 4u);

  // Each entry names its holder; within a holder a caption names one identifier and back.
  for (const DEVKAVEL *d : Todos(k)) {
    // The maps are made anew for each holder and shared by its four lists. The same identifier may
    // therefore appear in several lists, but with one caption, while another holder may caption it
    // differently.
    std::map<QString, QString> porId, porDescricao;
    for (const ListaMDLKAVEL *l : Listas(*d))
      for (const auto &m : *l) {
        EXPECT_EQ(m->Dispositivo, d->Chave) << m->Id.toStdString();
        EXPECT_TRUE(m->Fonte == "BUILT" || m->Fonte == "LIBRY");
        EXPECT_FALSE(m->Marca);
        EXPECT_TRUE(m->Filhos.empty());
        // When the key is already there, emplace leaves the first value and returns it, so the
        // check compares this entry with the first one seen.
        auto [i, novoId] = porId.emplace(m->Id, m->Descricao);
        EXPECT_EQ(i->second, m->Descricao) << d->Chave.toStdString() << " " << m->Id.toStdString();
        // The reverse direction matters because Identificador has to get from a caption back to a
        // single identifier.
        auto [j, novaDescr] = porDescricao.emplace(m->Descricao, m->Id);
        EXPECT_EQ(j->second, m->Id) << d->Chave.toStdString() << " " << m->Descricao.toStdString();
      }
  }
  EXPECT_EQ(k.Procura("TRANSF")->ModelosFluxo[0]->Fonte, "BUILT");
  EXPECT_EQ(k.Procura("TRANSF")->ModelosFluxo[1]->Fonte, "LIBRY");
}

TEST(Catalogo, ProcuraETraducoes)
{
  TwKAVELMODELS k;
  // The comparison is of addresses: Procura hands out the catalogue's own object, for a kind as
  // well as for a component inside one.
  EXPECT_EQ(k.Procura("GERADOR"), k.Dispositivos[6].get());
  EXPECT_EQ(k.Procura("REG_TENSAO"), k.Dispositivos[6]->Componentes[1].get());
  // A model identifier, a key in lower case, an empty key and an unknown word all give null, so
  // keys are matched exactly and models are not searched.
  for (const char *nada : {"MaqSincr#Mdl:I", "transf", "", "Trafo"})
    EXPECT_EQ(k.Procura(nada), nullptr) << nada;

  // The first two rows show why the holder is needed: "LT#pi" reads "LT Modelo Pi Nominal" under
  // LT but "Ramal Modelo Pi" under DISP_SER. Each row is checked in both directions.
  struct Caso
  {
    const char *chave, *id, *descricao;
  } casos[] = {
      {"LT", "LT#pi", "LT Modelo Pi Nominal"},
      {"DISP_SER", "LT#pi", "Ramal Modelo Pi"},
      {"CARGA", "CARGA#zcte", "Modelo Z Constante"},
      {"CARGA", "CARGA3ph#Mdl:Zcte:D", "Modelo Z Constante D"},
      {"MAQ_SINC", "MaqSincr3ph#Mdl:V", "Modelo V Yg"},
      {"GERADOR", "GERADOR#Mdl:PV", "(PV) Contr. Tensão"},
  };
  for (const Caso &c : casos) {
    EXPECT_EQ(k.Descricao(c.chave, c.id), c.descricao) << c.chave << " " << c.id;
    EXPECT_EQ(k.Identificador(c.chave, c.descricao), c.id) << c.chave << " " << c.descricao;
  }
  // What the catalogue does not know stands as given.
  EXPECT_EQ(k.Descricao("CARGA", "CARGA#Mdl:Propria"), "CARGA#Mdl:Propria");
  EXPECT_EQ(k.Descricao("NADA", "LT#pi"), "LT#pi");
  EXPECT_EQ(k.Identificador("NADA", "Modelo Pi"), "Modelo Pi");
  EXPECT_EQ(k.Identificador("LT", "Modelo Inexistente"), "Modelo Inexistente");

  // Choice lists by phase model and study set.
  const DEVKAVEL *mutua = k.Procura("MUTUA");
  // A valid phase model and study set without entries gives an empty list, not null.
  EXPECT_TRUE(mutua->Modelos(1, "LFLOW")->empty());
  EXPECT_EQ(mutua->Modelos(3, "LFLOW")->size(), 2u);
  const DEVKAVEL *serie = k.Procura("DISP_SER");
  EXPECT_TRUE(serie->Modelos(1, "DYNAMIC")->empty());
  EXPECT_TRUE(serie->Modelos(3, "DYNAMIC")->empty());
  // Phase model 2 and the study set "OUTRO" are unknown and give null, so a caller must test the
  // pointer before it reads the list.
  EXPECT_EQ(serie->Modelos(2, "LFLOW"), nullptr);
  EXPECT_EQ(serie->Modelos(1, "OUTRO"), nullptr);
}

TEST(Catalogo, RemocaoSoDoQueEstaNaLista)
{
  TwKAVELMODELS k;
  DEVKAVEL *carga = k.Procura("CARGA");
  // This entry has an identifier that the catalogue knows but is not itself in a list. Removal
  // goes by the object's address, so it must be refused.
  MDLKAVEL fora("CARGA#zcte");
  MDLKAVEL *dinamico = carga->ModelosDinamicos.front().get();
  EXPECT_FALSE(carga->DelFluxo(dinamico)); // the same identifier in another list is another entry
  EXPECT_FALSE(carga->DelFluxo(&fora));
  // The two refused removals left the list as it was.
  EXPECT_EQ(carga->ModelosFluxo.size(), 4u);
  EXPECT_TRUE(carga->DelDinamico(dinamico));
  EXPECT_EQ(carga->ModelosDinamicos.size(), 2u);
  // The same rule holds for kinds: an equal key on another object removes nothing.
  DEVKAVEL outro("CARGA");
  EXPECT_FALSE(k.DelDispositivo(&outro));
  // The catalogue owns this object, so carga must not be used after the removal.
  EXPECT_TRUE(k.DelDispositivo(carga));
  EXPECT_EQ(k.Dispositivos.size(), 10u);
  EXPECT_EQ(k.Procura("CARGA"), nullptr);
}

// Every identifier offered, but the user-defined mark and the empty stabiliser, has a model.
TEST(Catalogo, IdentificadoresQueABibliotecaConstroi)
{
  // The library must be open before newmodel is called below, and 0 is the result of a successful
  // load.
  ASSERT_EQ(openlibmodels(VZ_SOURCE_DIR "/LIBS/LIBMODELS.xml"), 0);
  TwKAVELMODELS k;
  std::set<std::string> faltam, vistos;
  for (const DEVKAVEL *d : Todos(k))
    for (const ListaMDLKAVEL *l : Listas(*d))
      for (const auto &m : *l) {
        std::string id = m->Id.toStdString();
        // The insertion fails for an identifier already seen, so one that stands in several lists
        // is built once.
        if (id == "DDU" || id == "NO_MODEL" || !vistos.insert(id).second)
          continue;
        try {
          // The pointer deletes the model at the end of each pass. A null result and an exception
          // are both noted, and the loop goes on, so one run reports every missing identifier.
          std::unique_ptr<MODEL> modelo(newmodel(id.c_str()));
          if (!modelo)
            faltam.insert(id);
        } catch (const EXCEPTION &e) {
          faltam.insert(id + " (" + e.msg() + ")");
        }
      }
  // Closed before the result is checked, so the library does not stay open for later tests.
  closelibmodels();
  std::string lista;
  for (const std::string &f : faltam)
    lista += f + "\n";
  EXPECT_TRUE(faltam.empty()) << "sem modelo na biblioteca:\n" << lista;
}
