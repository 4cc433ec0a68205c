/*
 * Plots one "PELE" signal at a time between two horizontal limit lines, on top of the TwVSIM
 * window. The constructor switches doisEixos off before Inicia, so AdicionaSerie turns every
 * request for the right axis into the left one.
 */
#include "Nucleo/Graficos/Uvsim_torcao.h"

#include "Nucleo/Aplicativos/Simulacao/Ulink_simulacao.h"
#include "Nucleo/Globais.h"
#include "Nucleo/Plataforma/Textos.h"
#include "see/devcpmd.h"
#include "see/nvdevc.h"

#include <QAction>
#include <QTreeView>

#include <cstring>

namespace {

const QString sinal = QStringLiteral("PELE");

} // namespace

TwVSIM_TORCAO::TwVSIM_TORCAO(QWidget *dono) : TwVSIM(dono)
{
  doisEixos = false;
  mnuEixosVerticais->setChecked(false);
  mnuEixosVerticais->setEnabled(false);
  btnAJuda = AdicionaAjuda("btnAJuda", 81);
  Inicia();
}

int TwVSIM_TORCAO::Executa(QWidget *dono)
{
  TwVSIM_TORCAO janela(dono);
  return janela.exec();
}

void TwVSIM_TORCAO::CarregaMedidores()
{
  const QString grupo = "Medidores de Sinal [" + sinal + "]";
  PreencheArvore(
      [&grupo](MEDIDOR *m) {
        // The type is tested first, so VariavelExportada is asked only about EXPORT meters.
        return std::strcmp(m->type(), "EXPORT") == 0 && VariavelExportada(m) == sinal ? grupo : QString();
      },
      1);
  ArvoreMedidores *arvore = Arvore();
  if (arvore->rowCount() > 0)
    TreeMEDC->expandRecursively(arvore->index(0, 0));
}

void TwVSIM_TORCAO::AdicionaSerie(MEDIDOR *medidor, TGrafico *grafico, bool direito, bool lembra)
{
  direito = direito && doisEixos;
  if (!Registra(medidor))
    return;
  fatorEscala = 1.0f;
  PreparaEixo(grafico, medidor, direito);
  // Clears the previous signal and its limit lines, so it must come before the new curve is
  // created.
  grafico->DestroiSeries();
  CriaSerieMedidor(medidor, grafico, direito, false);
  // Limit lines about the first recorded value; a signal without samples has none.
  auto *gerador = dynamic_cast<SHUNT *>(DispositivoMedido(medidor));
  if (medidor->amostras.n > 0) {
    // The first sample is at index 1. With a first value of 0.8 and snom() of 1.0, the lines lie
    // at 1.3 and 0.3; if the measured device is not a SHUNT, both lie at 0.8.
    const double p0 = medidor->amostras[1], meia = 0.5 * (gerador ? gerador->snom() : 0.0);
    const double t0 = ValorMinimo(TemposRegistrados), t1 = ValorMaximo(TemposRegistrados);
    for (auto [titulo, nivel] : {std::pair{QStringLiteral("Lim. Máximo"), p0 + meia},
                                 std::pair{QStringLiteral("Lim. Mínimo"), p0 - meia}}) {
      TSerie *s = grafico->CriaSerie(TSerie::Linhas);
      s->DefineTitulo(titulo);
      s->DefineCor(QColor(255, 0, 0));
      s->DefineLargura(2);
      s->DefineCursor(Qt::PointingHandCursor);
      s->DefineRepintaAuto(false);
      if (direito)
        s->DefineEixoVertical(Eixo::Direito);
      // Two points are enough for a level line across the whole recorded time.
      s->Adiciona(t0, nivel);
      s->Adiciona(t1, nivel);
      grafico->Adiciona(s);
    }
  }
  if (lembra)
    medidoresPlotados.append(medidor);
  AjustaEixos(grafico, direito);
}
