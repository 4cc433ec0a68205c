// The factory builds every built-in identifier with its class, name, representation and argument.
#include "io/ioxml/iomodel.h"
#include "io/ioxml/iomodelbuilt.h"
#include "see/models/grpbuilt.h"
#include "see/models/grpbuiltcrg.h"
#include "see/models/grpbuilttrf.h"

#include <gtest/gtest.h>

#include <memory>

// Each table row supplies both the identifier to build and the values expected of the result, so
// this proves that table and constructors agree, not that a row is right.
TEST(ModelosInternos, FabricaConstroiCadaIdentificador)
{
  // Indices run from 1 to this count, inclusive. Adding or removing a row means changing the
  // number here.
  ASSERT_EQ(nmodelosbuilt(), 29);
  for (int i = 1; i <= nmodelosbuilt(); ++i) {
    MODELOBUILT *e = modelobuilt(i);
    ASSERT_NE(e->cria, nullptr) << e->id;
    std::unique_ptr<MODEL> m(newmodel(e->id));
    ASSERT_NE(m, nullptr) << e->id;
    EXPECT_STREQ(m->classe(), e->classe) << e->id;
    EXPECT_STREQ(m->name(), e->id);
    EXPECT_STREQ(m->lib(), "BUILT") << e->id;
    // Loads and shunts take no arguments and are positive sequence.
    EXPECT_EQ(m->model3ph(), e->modelo ? e->modelo : 1) << e->id;
    // Each class exposes its constructor argument through a different getter, so the casts pick
    // the one to compare with the row. A model of any other class counts as 0, and its row must
    // hold 0 too.
    int arg = -1;
    if (auto *t = dynamic_cast<TRANSFpi *>(m.get()))
      arg = t->codigo();
    else if (auto *l = dynamic_cast<LTpi *>(m.get()))
      arg = l->seq();
    else if (auto *u = dynamic_cast<MUTUAlt *>(m.get()))
      arg = u->seq();
    else if (auto *c = dynamic_cast<CAPREATser *>(m.get()))
      arg = c->reator();
    else
      arg = 0;
    EXPECT_EQ(arg, e->arg) << e->id;
    EXPECT_NE(dynamic_cast<BUILTIN *>(m.get()), nullptr) << e->id;
  }
  // The feeder is a constant-power load under its own name.
  std::unique_ptr<MODEL> f(newmodel("ALIMTDR#pcte"));
  EXPECT_NE(dynamic_cast<CARGApcte *>(f.get()), nullptr);
}

// Literal values check the row itself: representation 3 and code 4 must come out both from the
// factory and from an element with source BUILT.
TEST(ModelosInternos, TransformadorDeltaEstrelaAterrada)
{
  pugi::xml_document doc;
  doc.load_string("<MODEL id='TRANSF3ph#pi:D-Yg' source='BUILT'/>");
  for (MODEL *lido : {newmodel("TRANSF3ph#pi:D-Yg"), readmodel(doc.first_child())}) {
    std::unique_ptr<MODEL> m(lido);
    auto *t = dynamic_cast<TRANSFpi *>(m.get());
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->model3ph(), 3);
    EXPECT_EQ(t->codigo(), 4);
    EXPECT_STREQ(t->lib(), "BUILT");
  }
}
