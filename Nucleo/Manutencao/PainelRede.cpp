/*
 * Builds the frame that the derived panels share, in two steps. The constructor makes the title
 * and the identity row, and MontaPainel later puts them above the panel's own pages, so a panel
 * can add controls to the row in between.
 */
#include "Nucleo/Manutencao/PainelRede.h"

#include "Nucleo/Plataforma/Cria.h"
#include "Nucleo/Servicos.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>

PainelRede::PainelRede(const char *nome, const QString &titulo, QWidget *pai) : QWidget(pai)
{
  setObjectName(nome);
  PanelMain = Cria<QFrame>(this, "PanelMain");
  PanelTitulo = RotuloTitulo(PanelMain, "PanelTitulo", titulo);
  TabIdentificacao = Cria<QTabWidget>(PanelMain, "TabIdentificacao");
  Identificacao = Cria<QWidget>(TabIdentificacao, "TabSheetIdentificacao");
  LabelNoID = Cria<QLabel>(Identificacao, "LabelNoID", QStringLiteral("No.ID:"));
  EditNoID = Cria<QLineEdit>(Identificacao, "EditNoID");
  EditNoID->setReadOnly(true);
  EditNoID->setMaximumWidth(70);
  LabelNomeID = Cria<QLabel>(Identificacao, "LabelNomeID", QStringLiteral("Nome ID:"));
  EditNomeID = Cria<QLineEdit>(Identificacao, "EditNomeID");
  LinhaIdentificacao = new QHBoxLayout(Identificacao);
  LinhaIdentificacao->addWidget(LabelNoID);
  LinhaIdentificacao->addWidget(EditNoID);
  LinhaIdentificacao->addSpacing(8);
  LinhaIdentificacao->addWidget(LabelNomeID);
  // The stretch of 1 gives the name field the width left over by the rest of the row.
  LinhaIdentificacao->addWidget(EditNomeID, 1);
  TabIdentificacao->addTab(Identificacao, QStringLiteral("      Identificação         "));
  // A vertical policy of Maximum keeps the header at its hint height, leaving the extra height to
  // the pages.
  TabIdentificacao->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
}

// To be called once per panel: Qt doesn't replace a layout that a widget already has.
void PainelRede::MontaPainel(QWidget *paginas)
{
  auto *tudo = new QVBoxLayout(PanelMain);
  tudo->setContentsMargins(0, 0, 0, 0);
  tudo->addWidget(PanelTitulo);
  tudo->addWidget(TabIdentificacao);
  tudo->addWidget(paginas, 1);
  auto *l = new QVBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  l->addWidget(PanelMain);
}
