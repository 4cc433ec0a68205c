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
    setvistadevice(vistadevicerede());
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
  VISTADEVICE *antes_ = nullptr;
  decltype(notificamsg) msg_ = nullptr;
};

} // namespace biblioteca

#endif
