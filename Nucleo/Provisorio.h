// PROVISIONAL, to be replaced by the shared GUI services (Globais.h, Ulogo.h, Servicos.h) when they
// land: the current case's globals, the logo form and window placement, with the same names.
#ifndef NUCLEO_PROVISORIO_H
#define NUCLEO_PROVISORIO_H

#include <QString>
#include <QWidget>

class QFrame;
class SEE;

extern SEE *SistemaAtual;
extern QString AplicativoAtivo;

class TwLOGO : public QWidget
{
  Q_OBJECT

public:
  explicit TwLOGO(QWidget *pai = nullptr);

  QFrame *PanelMain;
};

extern TwLOGO *wLOGO;

void GravaPosicaoJanela(QWidget *janela, const QString &secao);
void RestauraPosicaoJanela(QWidget *janela, const QString &secao);

#endif
