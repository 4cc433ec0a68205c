// The performance report: the stages of the last study that reported its timings, each with its
// time in seconds. A study calls Inicia with its title, then Adiciona once per stage in order;
// each report replaces the previous one.
#ifndef NUCLEO_UPERF_H
#define NUCLEO_UPERF_H

#include "Nucleo/Plataforma/Dialogo.h"

#include <vector>

class QPushButton;
class QTableWidget;

class TwPERF : public DialogoBase
{
  Q_OBJECT

public:
  struct PerfRecord
  {
    QString etapa;
    double tempo;
  };

  explicit TwPERF(QWidget *pai = nullptr);

  void Inicia(const QString &titulo);
  void Adiciona(const QString &etapa, double tempo);
  int NumeroLinhas() const { return static_cast<int>(linhas_.size()); }
  const QString &Titulo() const { return titulo_; }
  const std::vector<PerfRecord> &Linhas() const { return linhas_; }

protected:
  void FormShow() override;

private:
  QString titulo_;
  std::vector<PerfRecord> linhas_;
  QTableWidget *lstViewPerf;
  QPushButton *ButtonOk;
};

extern TwPERF *wPERF;

#endif
