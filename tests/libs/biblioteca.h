// What the library tests share: the model library open for a whole suite, and for every test the
// device view of the bare device objects installed and the message hook replaced (silenced unless
// the fixture gives its own), both put back afterwards.
#ifndef TESTS_LIBS_BIBLIOTECA_H
#define TESTS_LIBS_BIBLIOTECA_H

#include "io/ioxml/iomodel.h"
#include "see/models/servmdl.h"
#include "see/nvdevc.h"
#include "utils/global.h"

#include <string>

#include <gtest/gtest.h>

namespace biblioteca
{

class Vista : public VISTADEVICE
{
public:
  const char *grupo(DEVICE *d) override { return d->group(); }
  const char *nome(DEVICE *d) override { return d->name(); }
  const char *classe(DEVICE *d) override { return d->type(); }
  CONTAINER *container(DEVICE *d) override { return d->container(); }
  const char *nome(CONTAINER *) override { return ""; }
  const char *classe(CONTAINER *) override { return ""; }
  STATE *state(DEVICE *d) override { return d->state(); }
};

inline void calado(int, const char *, void *, const char *) {}

template <class Base = ::testing::Test> class ComBiblioteca : public Base
{
protected:
  static void SetUpTestSuite()
  {
    ASSERT_EQ(openlibmodels((std::string(VZ_SOURCE_DIR) + "/LIBS/LIBMODELS.xml").c_str()), 0);
  }
  static void TearDownTestSuite() { closelibmodels(); }
  void SetUp() override
  {
    antes_ = vistadevice();
    setvistadevice(&vista_);
    msg_ = notificamsg;
    notificamsg = mensagens_;
  }
  void TearDown() override
  {
    setvistadevice(antes_);
    notificamsg = msg_;
  }

  // The message hook while a test runs.
  decltype(notificamsg) mensagens_ = calado;

private:
  Vista vista_;
  VISTADEVICE *antes_ = nullptr;
  decltype(notificamsg) msg_ = nullptr;
};

} // namespace biblioteca

#endif
