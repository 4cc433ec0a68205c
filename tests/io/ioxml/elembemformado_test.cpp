// Every case-file element written here, in one document, passes an outside well-formedness check.
#include "io/ioxml/loadxml_data.h"
#include "io/ioxml/savexml_data.h"
#include "io/ioxml/savexml_estado.h"
#include "see/data/data.h"
#include "see/models/models.h"
#include "see/nvdevcs.h"
#include "xmllint.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{

// The bus-bar, generator, switch and load elements all hang under one root, so a single check at
// the end covers each writer called.
TEST(ElementosBemFormados, EstadoGruposEDados)
{
  EXIGE_XMLLINT();
  pugi::xml_document doc;
  pugi::xml_node raiz = doc.append_child("SEE");
  raiz.append_attribute("version").set_value(3u);

  // The loop number is both the bus id and the phase model, so all three sets of voltage attribute
  // names reach the document.
  for (int m = 1; m <= 3; ++m) {
    BARMTO b(m, "B", 13.8, m);
    writesttv(raiz.append_child("BARMTO"), b.state());
  }
  GERADOR g("G", 0, 3);
  g.state()->setpotenciafase(pot(-0.5, 0.1), -1, 2);
  writesttpq(raiz.append_child("GERD"), g.state(), -1, -1);
  DISJNT d("D", 0, 0, 3);
  writesit(raiz.append_child("DISJ"), d.state());

  CARGA c("C", 0, 1);
  // The parser turns the escapes into raw characters, so the writers get bare markup signs, quotes
  // and a non-ASCII letter and must escape them again.
  pugi::xml_document fonte;
  ASSERT_TRUE(fonte.load_string("<CARG><MODEL id='CARGA#&amp;&lt;x&gt;' group='LFLOW &quot;a&quot;' default='S'/>"
                                "<DATA><STR id='&lt;nome&gt;' value='a &amp; b &quot;c&quot; &apos;d&apos; ç'/>"
                                "<REAL id='r' value='1e-300' unid='&amp;'/><INT id='i' value='-7'/>"
                                "<DATE id='t' value='-0.5'/></DATA></CARG>"));
  readmdl(fonte.document_element(), &c);
  readdata(fonte.document_element(), c.data());
  pugi::xml_node e = raiz.append_child("CARG");
  writemdl(e, &c);
  writedata(e, c.data());
  // Without this count, values dropped on reading would leave less to check and the test would
  // still pass.
  ASSERT_EQ(c.data()->maxvalor(), 4);
  EXPECT_EQ(lint::erros(doc), "");
}

} // namespace
