// "Importar Arquivo ADEPT": brings feeders of an ADEPT data file into the open case. The list
// shows the file's sources with the counts at each source node; the tree, the chosen source's node
// with one network entry per branch there. Dropping the feeder on a bus bar converts it there; on
// a load, after the load is reduced by the file's loads raised by the loss percentages. The check
// box chooses a conversion device by device ("NORMAL") or inside one feeder device ("COMPACT").
#ifndef NUCLEO_IMPORT_ADEPT_UADEPT_H
#define NUCLEO_IMPORT_ADEPT_UADEPT_H

#include "Nucleo/Import/Ualimentadores.h"

class QLineEdit;
class QModelIndex;
struct NODES;

class TwADEPT : public TwALIMENTADORES
{
  Q_OBJECT

public:
  explicit TwADEPT(QWidget *pai = nullptr);
  ~TwADEPT() override;

  QLineEdit *EdtPerdasMW, *EdtPerdasMvar;

protected:
  QString Carrega(const std::string &arquivo) override;
  void PreencheAlimentadores() override;
  bool Converte(DEVICE *alvo, QTreeWidgetItem *alimentador) override;
  void FormClose(int resultado) override;

private:
  void ListViewADEPTSelectItem(const QModelIndex &atual);
  void PreencheRedeAdept(NODES *no);
  void Desliga();
};

// The window being shown, which the ADEPT log reaches.
extern TwADEPT *wADEPT;

#endif
