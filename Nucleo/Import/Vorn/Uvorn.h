// "Importar Arquivo VORN (Kavel)": brings distribution feeders of a VORN database file into the
// open case. The list shows the file's stations with their sources, transformers, feeder heads and
// points; the tree, the chosen station's network from its source, crossing no open switch and
// stopping where it enters another station's points or comes back to a point already shown.
// Dropping a point of the tree on a bus bar or a load converts the feeder below it. The log's
// pop-up menu writes it to a text file.
#ifndef NUCLEO_IMPORT_VORN_UVORN_H
#define NUCLEO_IMPORT_VORN_UVORN_H

#include "Nucleo/Import/Ualimentadores.h"

class QModelIndex;
struct PNO;

class TwVORN : public TwALIMENTADORES
{
  Q_OBJECT

public:
  explicit TwVORN(QWidget *pai = nullptr);
  ~TwVORN() override;

  QCheckBox *chkCalculo;
  QAction *mnuExp;

  // The log written to the file; false (after an error box) when it could not be.
  bool ExportaLog(const QString &arquivo);

protected:
  QString Carrega(const std::string &arquivo) override;
  void PreencheAlimentadores() override;
  bool Converte(DEVICE *alvo, QTreeWidgetItem *alimentador) override;
  void FormClose(int resultado) override;

private:
  void ListViewVORNSelectItem(const QModelIndex &atual);
  void PreencheRedeVorn(PNO *fonte);
  void mnuExpClick();
  void Desliga();
};

// The window being shown, which the VORN log reaches.
extern TwVORN *wVORN;

#endif
