/*
 * Lists the meters by measured quantity and plots those chosen, on top of the TwVSIM window.
 * CarregaMedidores fills the tree with the group names from TextoGrupo, and AdicionaSerie
 * registers a meter, prepares the axis, draws the curve and then fits the axes.
 */
#include "Nucleo/Graficos/Uvsim_medidor.h"

#include "Nucleo/Globais.h"
#include "Nucleo/Plataforma/Textos.h"
#include "see/devcpmd.h"

#include <QAction>
#include <QTreeView>

#include <cstring>

TwVSIM_MEDIDOR::TwVSIM_MEDIDOR(QWidget *dono) : TwVSIM(dono)
{
  btnAjuda = AdicionaAjuda("btnAjuda", 79);
  TGrafico::Aparencia a = pltCrv->AparenciaAtual();
  a.fonteTitulo.setBold(true);
  pltCrv->DefineAparencia(a);
  // Comes last, once the help button and the bold title are in place.
  Inicia();
}

int TwVSIM_MEDIDOR::Executa(QWidget *dono)
{
  TwVSIM_MEDIDOR janela(dono);
  return janela.exec();
}

QString TwVSIM_MEDIDOR::TextoGrupo(MEDIDOR *m)
{
  const char *tipo = m->type();
  if (std::strcmp(tipo, "VOLT") == 0)
    return Texto(Angulo(m) ? 1416 : 1415);
  if (std::strcmp(tipo, "AMPR") == 0)
    return Texto(Angulo(m) ? 1418 : 1417);
  static const struct
  {
    const char *tipo;
    int texto;
  } porTipo[] = {{"MW", 1409}, {"MVAR", 1410}, {"MVA", 1411}, {"STAT", 1412}, {"FREQ", 1413}};
  for (const auto &t : porTipo)
    if (std::strcmp(tipo, t.tipo) == 0)
      return Texto(t.texto);
  if (std::strcmp(tipo, "EXPORT") == 0)
    return QString(Texto(1414)).replace(QStringLiteral("%s"), VariavelExportada(m));
  return QStringLiteral("???");
}

void TwVSIM_MEDIDOR::CarregaMedidores()
{
  PreencheArvore(TextoGrupo, 2);
  ArvoreMedidores *arvore = Arvore();
  for (int i = 0; i < arvore->rowCount(); ++i)
    TreeMEDC->expand(arvore->index(i, 0));
}

void TwVSIM_MEDIDOR::AdicionaSerie(MEDIDOR *medidor, TGrafico *grafico, bool direito, bool lembra)
{
  // With a single axis in use, a request for the right axis goes to the left. A meter that
  // Registra refuses changes nothing on the chart.
  direito = direito && doisEixos;
  if (!Registra(medidor))
    return;
  fatorEscala = 1.0f;
  PreparaEixo(grafico, medidor, direito);
  CriaSerieMedidor(medidor, grafico, direito, Angulo(medidor) && ppmiMedidorAngCont->isChecked());
  if (lembra)
    medidoresPlotados.append(medidor);
  AjustaEixos(grafico, direito);
}
