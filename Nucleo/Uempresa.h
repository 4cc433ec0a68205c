// "Dados da Empresa": one company's name, the counts of the devices and containers it owns, and
// its devices in one grid per kind ("Pontos", "Shunts", "Séries", "Lógicos", "Medidores",
// "Proteção", "Linhas Conexão"; "Gerais" is empty). OK renames the company with the name typed,
// trimmed, whatever it is (an empty one too); Cancelar changes nothing.
#ifndef NUCLEO_UEMPRESA_H
#define NUCLEO_UEMPRESA_H

#include "Nucleo/Plataforma/Dialogo.h"

class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;
class DEVICE;
class EMPRESA;

class TwEMPRESA : public DialogoBase
{
  Q_OBJECT

public:
  // The company is not owned.
  TwEMPRESA(QWidget *dono, EMPRESA *empresa);

  QLineEdit *EditNome;
  QLineEdit *EditMDevice;
  QLineEdit *EditMContainer;
  QTabWidget *PageDispositivos;
  QTableWidget *GridPtos;
  QTableWidget *GridShunts;
  QTableWidget *GridSeries;
  QTableWidget *GridLogicos;
  QTableWidget *GridMedidores;
  QTableWidget *GridProtecao;
  QTableWidget *GridLTs;
  QPushButton *btnAjuda;
  QPushButton *BitBtnOK;
  QPushButton *BitBtnCancelar;

private:
  void MostraEmpresa();
  // The grid of the device's kind; null for a kind no page shows.
  QTableWidget *GradeDe(DEVICE *device) const;
  void BitBtnOKClick();

  EMPRESA *empresa_;
};

#endif
