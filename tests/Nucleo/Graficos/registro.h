// The graph recorder tests' case: the two-machine case of the simulation tests with meters added
// by hand, samples set by hand, recorded times 0, 1, 2; and helpers to plot a meter.
#ifndef TESTS_NUCLEO_GRAFICOS_REGISTRO_H
#define TESTS_NUCLEO_GRAFICOS_REGISTRO_H

#include "Nucleo/Aplicativos/Simulacao/caso.h"
#include "Nucleo/Graficos/Uvsim_medidor.h"
#include "Nucleo/Graficos/Uvsim_torcao.h"
#include "Nucleo/Graficos/Uvsimref.h"
#include "Nucleo/Plataforma/Configuracao.h"
#include "roteiro.h"

#include <QAction>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include <cmath>

#include <gtest/gtest.h>

namespace {

constexpr double pi = 3.14159265358979323846;

inline void Tempos(const std::vector<double> &t)
{
  TemposRegistrados.clear();
  for (double x : t)
    TemposRegistrados.add(x);
}

inline void Amostras(MEDIDOR *m, const std::vector<double> &v)
{
  m->setregistro(1);
  m->amostras.clear();
  for (double x : v)
    m->amostras.add(x);
}

// The two-machine case of the simulation tests with meters of every kind; samples are set by
// hand, the recorded times are 0, 1, 2.
struct Registro : ::testing::Test
{
  simteste::Caso caso;
  CARGA *carga = nullptr;

  Registro()
  {
    Configuracao().remove(Chave::SecaoGrafico);
    Tempos({0, 1, 2});
  }
  ~Registro() override
  {
    SistemaAtual = nullptr;
    EventosAtuais = nullptr;
    TemposRegistrados.clear();
  }
  template <class M>
  M *NoPonto(M *m, int barra)
  {
    return static_cast<M *>(caso.r.se->addmedidorno(m, barra));
  }
  template <class M>
  M *Em(M *m, DEVICE *d)
  {
    return static_cast<M *>(caso.r.se->addmedidordevice(m, d, 1));
  }
  void Monta()
  {
    caso.r.see.montatopologia(1);
    SistemaAtual = &caso.r.see;
    EventosAtuais = &caso.eventos;
  }
};

// Children texts of a node of the window's tree.
inline QStringList Filhos(const ArvoreMedidores *a, const QModelIndex &no)
{
  QStringList r;
  for (int i = 0; i < a->rowCount(no); ++i)
    r << a->Texto(a->index(i, 0, no));
  return r;
}

inline QTreeView *TreeMEDC(QWidget &j) { return j.findChild<QTreeView *>("TreeMEDC"); }

inline void Solta(TwVSIM &j, MEDIDOR *m, TGrafico *g, bool direito = false)
{
  j.PlotaNo(j.Arvore()->NoDoMedidor(m), g, direito);
}

} // namespace

#endif
