// The substation panel docked in the main window on the example case duas-areas.fdx, showing its
// substation CENTRO-138 (a line, a meter and an overcurrent relay).
#ifndef TESTS_NUCLEO_MANUTENCAO_CENTRO_JANELA_H
#define TESTS_NUCLEO_MANUTENCAO_CENTRO_JANELA_H

#include "../janela_fix.h"
#include "Nucleo/Manutencao/uSUBS.h"
#include "see/nvsee.h"

#include <QTreeWidget>
#include <QtTest/QTest>

#include <memory>

class CentroNaJanela : public JanelaPrincipal
{
protected:
  void SetUp() override
  {
    JanelaPrincipal::SetUp();
    fs::copy_file(fs::path(VZ_SOURCE_DIR) / "examples" / "duas-areas.fdx", pasta_ / "duas-areas.fdx");
    janela_ = std::make_unique<TwINTERF>();
    subs_ = std::make_unique<TwSUBS>(janela_->tvwSee);
    subs_->Instala();
    janela_->setWindowState(Qt::WindowNoState);
    janela_->resize(870, 560);
    janela_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(janela_.get()));
    ASSERT_TRUE(janela_->AbrirCaso(QString::fromStdString((pasta_ / "duas-areas.fdx").string())));
    QCoreApplication::processEvents();
    auto achados = janela_->tvwSee->findItems("CENTRO-138", Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_FALSE(achados.isEmpty());
    janela_->tvwSee->setCurrentItem(achados[0]);
    centro_ = SistemaAtual->area()->buscasubest("CENTRO-138");
    ASSERT_EQ(subs_->Subestacao(), centro_);
  }
  void TearDown() override
  {
    // The window first: it gives the docked panel back to its form.
    JanelaPrincipal::TearDown();
    subs_.reset();
  }

  std::unique_ptr<TwSUBS> subs_;
  SUBEST *centro_ = nullptr;
};

#endif
