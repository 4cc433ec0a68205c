/*
 * Gathers a study's stage timings and shows them as a two-column table. Inicia and Adiciona only
 * fill titulo_ and linhas_; the widgets are untouched until FormShow copies both into the table
 * and the window title. Timings added while the window is open therefore appear at its next
 * showing.
 */
#include "Nucleo/Uperf.h"

#include "Nucleo/Plataforma/Cria.h"
#include "Nucleo/Plataforma/Numeros.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

TwPERF *wPERF = nullptr;

namespace {
constexpr int larguraEtapa = 290;
constexpr int larguraTempo = 64;
} // namespace

TwPERF::TwPERF(QWidget *pai) : DialogoBase(pai)
{
  setObjectName("wPERF");
  setWindowTitle("Relatório de Desempenho do Algoritmo de");
  resize(380, 373);

  // Starts with no rows; FormShow makes them.
  lstViewPerf = Cria<QTableWidget>(this, "lstViewPerf", 0, 2);
  lstViewPerf->setHorizontalHeaderLabels({"Etapa", "Tempo (s)"});
  lstViewPerf->horizontalHeaderItem(1)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
  lstViewPerf->setColumnWidth(0, larguraEtapa);
  lstViewPerf->setColumnWidth(1, larguraTempo);
  lstViewPerf->verticalHeader()->hide();
  lstViewPerf->verticalHeader()->setDefaultSectionSize(lstViewPerf->fontMetrics().height() + 4);
  lstViewPerf->setEditTriggers(QAbstractItemView::NoEditTriggers);
  lstViewPerf->setSelectionBehavior(QAbstractItemView::SelectRows);
  lstViewPerf->setSelectionMode(QAbstractItemView::SingleSelection);
  lstViewPerf->setShowGrid(true);
  lstViewPerf->setWordWrap(false);

  ButtonOk = Cria<QPushButton>(this, "ButtonOk", "Ok");
  ButtonOk->setDefault(true);
  ButtonOk->setFixedSize(90, 25);
  LigaResultado(ButtonOk, Resultado::Ok);

  auto *painel = new QHBoxLayout;
  painel->addStretch(1);
  painel->addWidget(ButtonOk);
  painel->addStretch(1);
  auto *l = new QVBoxLayout(this);
  l->addWidget(lstViewPerf, 1);
  l->addLayout(painel);
}

void TwPERF::Inicia(const QString &titulo)
{
  titulo_ = titulo;
  linhas_.clear();
}

// Rows keep the order of the calls, and a stage reported twice gets two rows, not a sum.
void TwPERF::Adiciona(const QString &etapa, double tempo)
{
  linhas_.push_back({etapa, tempo});
}

void TwPERF::FormShow()
{
  // Going through zero rows deletes the items of the previous showing. The table owns the new ones
  // set below.
  lstViewPerf->setRowCount(0);
  lstViewPerf->setRowCount(NumeroLinhas());
  for (int i = 0; i < NumeroLinhas(); ++i) {
    lstViewPerf->setItem(i, 0, new QTableWidgetItem(linhas_[i].etapa));
    // The mask gives three decimals, so 0.5 s shows with the digits 0 and 500.
    auto *tempo = new QTableWidgetItem(FormatFloat("#0.000", linhas_[i].tempo));
    tempo->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lstViewPerf->setItem(i, 1, tempo);
  }
  setWindowTitle(QString("Relatório de Desempenho do Algoritmo de %1")
                     .arg(titulo_.isEmpty() ? "???" : titulo_));
}
