// Helpers of the editors' dialog tests: a modal run with an action on the dialog once shown, and
// the texts of a grid's column.
#ifndef TESTS_NUCLEO_MANUTENCAO_DIALOGOS_H
#define TESTS_NUCLEO_MANUTENCAO_DIALOGOS_H

#include "Nucleo/Plataforma/GradeTexto.h"
#include "roteiro.h"

#include <QStringList>

#include <functional>

template <class D>
int ExecutaModal(D &dlg, std::function<void(D *)> acao)
{
  NoProximoModal([acao](QWidget *w) { acao(static_cast<D *>(w)); });
  return dlg.exec();
}

inline QStringList ColunaGrade(GradeTexto *g, int c)
{
  QStringList r;
  for (int l = 0; l < g->rowCount(); ++l)
    r << g->Celula(l, c);
  return r;
}

#endif
