// The envelope of a model element: identifier, form and tag.
#include "io/ioxml/iomodel.h"
#include "see/models/models.h"

#include <memory>

#include <gtest/gtest.h>

namespace
{

// Writes a model into an element and reads that same element back, so writer and reader must agree
// on the envelope. The id has to be the first attribute.
TEST(IoModel, EnvelopeIdaEVolta)
{
  MODEL m("GERADOR#Mdl:PV", nullptr);
  m.settag("DYNAMIC");
  pugi::xml_document doc;
  pugi::xml_node e = doc.append_child("MODEL");
  EXPECT_TRUE(writemodel(e, &m, 0));
  EXPECT_STREQ(e.first_attribute().name(), "id");
  EXPECT_STREQ(e.attribute("id").value(), "GERADOR#Mdl:PV");
  EXPECT_STREQ(e.attribute("source").value(), "USERS");
  EXPECT_STREQ(e.attribute("tag").value(), "DYNAMIC");

  std::unique_ptr<MODEL> lido(readmodel(e));
  ASSERT_NE(lido, nullptr);
  EXPECT_STREQ(lido->name(), "GERADOR#Mdl:PV");
  EXPECT_STREQ(lido->lib(), "USERS");

  // With no tag set, the attribute must be left out rather than written empty; a missing pugixml
  // attribute tests as false.
  MODEL semtag("X", nullptr);
  pugi::xml_node e2 = doc.append_child("MODEL");
  writemodel(e2, &semtag, 0);
  EXPECT_FALSE(e2.attribute("tag"));
}

// A missing source reads as USERS, but a present, empty one gives no model, and case matters:
// 'users' is refused.
TEST(IoModel, FormaDoElemento)
{
  struct Caso {
    const char *xml;
    const char *lib; // null: no model
  } casos[] = {
      {"<MODEL id='A'/>", "USERS"},
      {"<MODEL id='A' source='USERS' tag='T'/>", "USERS"},
      {"<MODEL id='A' source='LIBRY'/>", nullptr},
      {"<MODEL id='A' source='SMODEL'/>", nullptr},
      {"<MODEL id='A' source='BUILT'/>", nullptr},
      {"<MODEL id='A' source=''/>", nullptr},
      {"<MODEL id='A' source='users'/>", nullptr},
  };
  for (const Caso &c : casos) {
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(c.xml));
    std::unique_ptr<MODEL> m(readmodel(doc.document_element()));
    // A refused form must return null without throwing, since an exception would end the test
    // here. The continue keeps the null pointer from the checks below.
    if (!c.lib) {
      EXPECT_EQ(m, nullptr) << c.xml;
      continue;
    }
    ASSERT_NE(m, nullptr) << c.xml;
    EXPECT_STREQ(m->lib(), c.lib) << c.xml;
    // A model defined in place gets its tag from the element holding it.
    EXPECT_EQ(m->tag(), nullptr) << c.xml;
  }
}

} // namespace
