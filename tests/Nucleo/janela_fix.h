// The main window's test fixture: each test builds the window against its own copy of LIBS/,
// which it may break, with the logo form docked and no panel hooks; a case left unsaved is
// dropped without the save prompt when the test ends.
#ifndef TESTS_NUCLEO_JANELA_FIX_H
#define TESTS_NUCLEO_JANELA_FIX_H

#include "Nucleo/Globais.h"
#include "Nucleo/Plataforma/Configuracao.h"
#include "Nucleo/Uinterf.h"
#include "Nucleo/Ukavelmodels.h"
#include "Nucleo/Ulogo.h"
#include "Nucleo/Uprocuralibs.h"
#include "roteiro.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QTimer>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

// Runs f on the library-file dialog once it is shown modally; start-up spins the event loop
// before it gets there, so the first turns may find no modal window.
inline void NoDialogo(std::function<void(TwPROCURALIBS *)> f, int tentativas = 500)
{
  QTimer::singleShot(10, qApp, [f, tentativas] {
    auto *dlg = qobject_cast<TwPROCURALIBS *>(QApplication::activeModalWidget());
    if (dlg)
      f(dlg);
    else if (tentativas > 0)
      NoDialogo(f, tentativas - 1);
    else
      ADD_FAILURE() << "the library-file dialog never showed";
  });
}

class JanelaPrincipal : public testing::Test
{
protected:
  void SetUp() override
  {
    pasta_ = fs::path(getenv("TEST_TMPDIR") ? getenv("TEST_TMPDIR") : "/tmp") /
             testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(pasta_);
    fs::create_directories(pasta_ / "LIBS");
    for (const char *f : {"LIBMODELS.xml", "LIBGRAPHS.xml", "LIBCABLES.xml"})
      fs::copy_file(fs::path(VZ_SOURCE_DIR) / "LIBS" / f, pasta_ / "LIBS" / f);
    Configuracao().clear();
    Inicio.EsperaAbertura = false;
    Inicio.PastaPrograma = QString::fromStdString(pasta_.string());
    FimSolicitado = false;
    wLOGO = new TwLOGO;
  }

  void TearDown() override
  {
    if (janela_) {
      CasoGravado = true;
      janela_->close();
      janela_.reset();
    }
    delete wLOGO;
    wLOGO = nullptr;
    delete wKAVELMODELS;
    Paineis = {};
    fs::remove_all(pasta_);
  }

  // Copies examples/<exemplo> into the test's folder (as <nome> when given), makes the main window
  // and opens the copy through "Abrir"; the copy's path.
  fs::path AbreExemplo(const char *exemplo, const char *nome = nullptr)
  {
    const fs::path caso = pasta_ / (nome ? nome : exemplo);
    fs::copy_file(fs::path(VZ_SOURCE_DIR) / "examples" / exemplo, caso);
    janela_ = std::make_unique<TwINTERF>();
    roteiro().EsperaArquivo(QString::fromStdString(caso.string()));
    janela_->actFileOpen->trigger();
    return caso;
  }

  QString Lib(const char *nome) const
  {
    return QString::fromStdString((pasta_ / "LIBS" / nome).string());
  }
  QStringList Log() const
  {
    return janela_->redtLog->toPlainText().split('\n', Qt::SkipEmptyParts);
  }
  QString Caminho(const char *chave) const
  {
    return Configuracao().value(ChaveEm(Chave::SecaoCaminhos, chave)).toString();
  }

  fs::path pasta_;
  std::unique_ptr<TwINTERF> janela_;
};

#endif
