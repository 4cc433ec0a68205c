// Models lent to bulk readers: a model kept per definition is put back after each use, so an
// import and a case load give the same case files, byte for byte, with one model per definition
// as with one model built per device.
#include "io/import/anarede.h"
#include "io/import/anaredeconv.h"
#include "io/ioxml/iomodel.h"
#include "io/ioxml/iomodelbuilt.h"
#include "io/ioxml/iomodelfoto.h"
#include "io/ioxml/loadxml.h"
#include "io/ioxml/savexml.h"

#include "../ioxml/caso_fix.h"
#include "bench/gerador.h"
#include "anaredeapoio.h"
#include "see/data/data.h"
#include "see/models/models.h"
#include "see/nvdevc.h"
#include "see/nvdevcs.h"
#include "see/nvsee.h"
#include "utils/global.h"
#include "utils/numeric/excecao.h"

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace
{

struct Prototipos {
  explicit Prototipos(bool on) { setprototipos(on); }
  ~Prototipos() { setprototipos(true); }
};

std::string texto(MODEL *m)
{
  pugi::xml_document d;
  pugi::xml_node e = d.append_child("MODEL");
  writemodel(e, m, 1);
  std::ostringstream s;
  d.save(s, "", pugi::format_raw);
  return s.str();
}

std::string grava(SEE &see, const std::string &nome)
{
  const std::string p = caso::arquivo(nome);
  EXPECT_TRUE(savesee(p.c_str(), &see, "KAVEL"));
  return caso::le(p);
}

// The file written after loading the case file with prototypes on or off.
std::string recarrega(const std::string &arquivo, bool on, const std::string &nome)
{
  Prototipos p(on);
  SEE lido("Novo Sistema");
  EXPECT_EQ(loadsee(caso::arquivo(arquivo).c_str(), &lido, "KAVEL"), 0);
  return grava(lido, nome);
}

class Emprestimo : public ::testing::TestWithParam<const char *>
{
};

} // namespace

// Each public ANAREDE file, converted with every machine choice in both representations (remote
// controls included, which bind the models and are never lent again), gives the same case file
// with and without prototypes; so does loading it, and loading it again once its generators hold
// detailed groups (nested library models).
TEST_P(Emprestimo, ImportacaoECargaIguaisSemPrototipos)
{
  const std::string arquivo = std::string(VZ_DATA_DIR) + "/pwf/" + GetParam();
  if (!std::filesystem::exists(arquivo))
    GTEST_SKIP() << "sem o arquivo " << arquivo;
  ASSERT_TRUE(caso::abrebibliotecas());
  Silencio s;
  const std::string base = std::string("proto_") + std::to_string(std::hash<std::string>{}(GetParam()));
  for (int rep : {1, 3})
    for (int maq : {0, 1, 4, 6}) {
      SCOPED_TRACE("rep " + std::to_string(rep) + " maquina " + std::to_string(maq));
      std::string arquivos[2];
      for (bool on : {false, true}) {
        Prototipos p(on);
        ANAREDE a;
        ASSERT_GT(importa(a, arquivo), 0);
        SEE see("caso");
        a.converte(&see, rep, maq);
        arquivos[on] = grava(see, base + (on ? "_on.fdx" : "_off.fdx"));
        if (on && maq == 1 && rep == 1) {
          gerador::detalha(see);
          grava(see, base + "_det.fdx");
        }
      }
      ASSERT_EQ(arquivos[1], arquivos[0]);
      EXPECT_EQ(recarrega(base + "_off.fdx", true, base + "_r1.fdx"),
                recarrega(base + "_off.fdx", false, base + "_r0.fdx"));
    }
  EXPECT_EQ(recarrega(base + "_det.fdx", true, base + "_d1.fdx"),
            recarrega(base + "_det.fdx", false, base + "_d0.fdx"));
}

INSTANTIATE_TEST_SUITE_P(Amostras, Emprestimo,
                         ::testing::Values("9barras1.pwf", "pwfjl-9bus.pwf", "d_16barras_Med.pwf",
                                           "d_33barras.pwf", "IEEE118.PWF", "pwfjl-3bus.pwf",
                                           "9barrascc.pwf"),
                         [](const auto &info) {
                           std::string n = info.param;
                           for (char &c : n)
                             if (!std::isalnum((unsigned char)c))
                               c = '_';
                           return n;
                         });

// A model put back writes as it did when built, whatever values, units and initial states its
// user set (parameters with dependants included); one whose expression changed cannot be put back.
TEST(FotoModelo, RestauraValoresERecusaExpressao)
{
  ASSERT_TRUE(caso::abrebibliotecas());
  for (const char *id : {"MaqSincr#Mdl:IV", "RegTensao#IEEE ST2A", "OLTC#Mdl:Pi", "GERADOR#Mdl:PV"}) {
    SCOPED_TRACE(id);
    std::unique_ptr<MODEL> m(newmodel(id));
    ASSERT_TRUE(m);
    const std::string antes = texto(m.get());
    FOTOMODELO foto(m.get());
    ASSERT_TRUE(foto.completa());
    for (int i = 1; i <= m->maxparm(); ++i) {
      PARM *p = m->parm(i);
      if (!p->expr())
        m->setvalor(p->name(), p->val() * 1.5 + 0.25, i % 2 ? "MW" : nullptr);
    }
    for (int i = 1; i <= m->nvars(); ++i)
      m->setvar(i, 0.125 * i);
    ASSERT_NE(texto(m.get()), antes);
    ASSERT_TRUE(foto.restaura());
    EXPECT_EQ(texto(m.get()), antes);
    for (int i = 1; i <= m->maxparm(); ++i)
      if (!m->parm(i)->expr()) {
        m->parm(i)->setexpr("1+1");
        break;
      }
    EXPECT_FALSE(foto.restaura());
  }
}

// A built-in model derives its hidden parameters from its data through its own setter, which
// refuses some values and throws on others: whatever its user set, in whatever order, it is put
// back to write (hidden parameters included) as when built, and is lent again.
TEST(FotoModelo, RestauraModelosInternos)
{
  Silencio s;
  INDICEMODELOS indice;
  for (int i = 1; i <= nmodelosbuilt(); ++i) {
    const char *id = modelobuilt(i)->id;
    SCOPED_TRACE(id);
    MODEL *m;
    std::string antes;
    {
      MODELOEMPRESTADO a = emprestamodelo(id);
      ASSERT_TRUE(a);
      m = a.get();
      antes = texto(m);
      // Backwards, so that impedances pass through zero and taps and counts through refused values.
      for (int k = m->maxparm(); k >= 1; --k) {
        PARM *p = m->parm(k);
        if (!p->lista)
          continue;
        for (double v : {0.0, -p->val(), p->val() * 1.5 + 0.25}) {
          try {
            m->setvalor(p->name(), v, k % 2 ? "MW" : nullptr);
          } catch (const EXCEPTION &) {
          }
        }
      }
      ASSERT_NE(texto(m), antes);
    }
    MODELOEMPRESTADO b = emprestamodelo(id);
    EXPECT_EQ(b.get(), m);
    EXPECT_EQ(texto(b.get()), antes);
  }
}

// Every library and built-in model, also with a tag holding the characters an attribute
// escapes, reads as text as its document saves it; one holding a nested model written in full is
// left to the document.
TEST(TextoModelo, IgualAoDocumento)
{
  ASSERT_TRUE(caso::abrebibliotecas());
  auto documento = [](MODEL *m, int force) {
    pugi::xml_document d;
    writemodel(d.append_child("MODEL"), m, force);
    std::ostringstream s;
    d.save(s, "", pugi::format_raw | pugi::format_no_declaration);
    return s.str();
  };
  std::vector<std::string> ids;
  for (pugi::xml_node e : libmodels()->document_element().children("MODEL"))
    ids.emplace_back(e.attribute("id").value());
  for (int i = 1; i <= nmodelosbuilt(); ++i)
    ids.emplace_back(modelobuilt(i)->id);
  Silencio s;
  INDICEMODELOS indice;
  int n = 0, nodocumento = 0;
  for (const std::string &id : ids) {
    std::unique_ptr<MODEL> m(newmodel(id.c_str()));
    if (!m)
      continue;
    ++n;
    for (int variante = 0; variante < 3; ++variante) {
      if (variante == 1)
        m->settag("a<b>&c\"d'e\tf\ng\x01h\x1fé");
      if (variante == 2) {
        MODEL *u = new MODEL("Proprio", nullptr);
        u->setlib("USERS");
        m->addblc(u, 1);
      }
      for (int force : {0, 1}) {
        std::string t;
        if (textomodelo(m.get(), force, t)) {
          ASSERT_EQ(t, documento(m.get(), force)) << id << " " << variante;
        } else {
          ASSERT_EQ(variante, 2) << id;
          ++nodocumento;
        }
      }
    }
  }
  EXPECT_GT(n, 100);
  EXPECT_GT(nodocumento, 100);
}

// Within a bulk reader's scope a model given back is lent again; one still lent, or lent outside
// a scope, is a model of its own.
TEST(FotoModelo, EmprestaODevolvido)
{
  ASSERT_TRUE(caso::abrebibliotecas());
  MODEL *fora1 = nullptr;
  {
    MODELOEMPRESTADO a = emprestamodelo("CARGA#Mdl:ZIP");
    ASSERT_TRUE(a);
    fora1 = a.get();
    MODELOEMPRESTADO b = emprestamodelo("CARGA#Mdl:ZIP");
    EXPECT_NE(b.get(), fora1);
  }
  INDICEMODELOS indice;
  MODEL *primeiro;
  {
    MODELOEMPRESTADO a = emprestamodelo("CARGA#Mdl:ZIP");
    primeiro = a.get();
    a->setvalor("P", 7.0, nullptr);
    MODELOEMPRESTADO b = emprestamodelo("CARGA#Mdl:ZIP");
    EXPECT_NE(b.get(), primeiro);
  }
  MODELOEMPRESTADO c = emprestamodelo("CARGA#Mdl:ZIP");
  EXPECT_EQ(c.get(), primeiro);
  EXPECT_NE(c->valor("P"), 7.0);
  EXPECT_FALSE(emprestamodelo("nao existe"));
}
