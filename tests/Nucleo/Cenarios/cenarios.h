// The program end to end: the main window driven as its users work, on the shared ANAREDE card
// files. Each scenario builds the window against its own copy of LIBS/ (JanelaPrincipal) and
// skips itself when the shared data is absent. Pictures go to imagens/cenario<n>-<window>.png.
#ifndef TESTS_NUCLEO_CENARIOS_CENARIOS_H
#define TESTS_NUCLEO_CENARIOS_CENARIOS_H

#include "Nucleo/Globais.h"
#include "Nucleo/Import/Uanarede.h"
#include "Nucleo/Servicos.h"
#include "Nucleo/janela_fix.h"
#include "roteiro.h"
#include "see/nvdevc.h"
#include "see/nvsee.h"

#include <QComboBox>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest/QTest>

#include <gtest/gtest.h>

inline const QString IEEE118 = QString(VZ_DATA_DIR) + "/pwf/IEEE118.PWF";

class Cenario : public JanelaPrincipal
{
protected:
  void SetUp() override
  {
    JanelaPrincipal::SetUp();
    if (!QFileInfo::exists(IEEE118))
      GTEST_SKIP() << "sem os dados compartilhados: " << IEEE118.toStdString();
    janela_ = std::make_unique<TwINTERF>();
    janela_->setWindowState(Qt::WindowNoState);
    janela_->resize(1000, 640);
    janela_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(janela_.get()));
  }

  QString Em(const char *nome) const { return QString::fromStdString((pasta_ / nome).string()); }

  // The card file through "Importar ANAREDE" with the generators' dynamic model of the list's
  // entry (0: constant impedance, 1: classical): chosen, read and accepted; the window's picture
  // under the name given.
  void Importa(const QString &arquivo, const QString &foto = {}, int modeloGeradores = 0)
  {
    bool aberta = false;
    NoProximoModal([&](QWidget *w) {
      auto *j = qobject_cast<TwANAREDE *>(w);
      ASSERT_NE(j, nullptr);
      aberta = true;
      j->cmbGenModel->setCurrentIndex(modeloGeradores);
      roteiro().EsperaArquivo(arquivo);
      j->btnLOAD->click();
      ASSERT_TRUE(j->btnOK->isEnabled());
      if (!foto.isEmpty())
        SalvaFoto(j, foto);
      j->btnOK->click();
    });
    janela_->actFileImportAnarede->trigger();
    EXPECT_TRUE(aberta);
  }

  // IEEE 118 imported and saved as a case of the test's folder; its path.
  QString CasoIEEE118(const char *nome = "ieee118.fdx")
  {
    Importa(IEEE118);
    const QString caso = Em(nome);
    roteiro().EsperaArquivo(caso);
    janela_->actFileSaveAs->trigger();
    EXPECT_TRUE(CasoGravado);
    return caso;
  }

  // The substations of the network tree and the bus bars they hold.
  std::pair<int, int> SubestacoesEBarras() const
  {
    int subestacoes = 0, barras = 0;
    for (QTreeWidgetItemIterator it(janela_->tvwSee); *it; ++it)
      if (auto *s = dynamic_cast<SUBEST *>(ObjetoItem<CONTAINER>(*it))) {
        ++subestacoes;
        for (int i = 1; i <= s->maxdevice(); ++i)
          barras += dynamic_cast<BARMTO *>(s->device(i)) != nullptr;
      }
    return {subestacoes, barras};
  }
};

#endif
