#include "Nucleo/Graficos/Uvsim_medidor.h"

#include "Nucleo/Globais.h"
#include "Nucleo/Plataforma/Textos.h"
#include "see/devcpmd.h"
#include "see/nvilha.h"
#include "see/nvsee.h"

#include <QAction>
#include <QTreeView>

#include <cstring>

TwVSIM_MEDIDOR::TwVSIM_MEDIDOR(QWidget *dono) : TwVSIM(dono)
{
  btnAjuda = AdicionaAjuda("btnAjuda", 79);
  TGrafico::Aparencia a = pltCrv->AparenciaAtual();
  a.fonteTitulo.setBold(true);
  pltCrv->DefineAparencia(a);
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
  auto angulo = [m] {
    if (auto *v = dynamic_cast<VOLT *>(m))
      return v->angulo() != 0;
    if (auto *a = dynamic_cast<AMPR *>(m))
      return a->angulo() != 0;
    return false;
  };
  if (std::strcmp(tipo, "VOLT") == 0)
    return Texto(angulo() ? 1416 : 1415);
  if (std::strcmp(tipo, "AMPR") == 0)
    return Texto(angulo() ? 1418 : 1417);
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
  RestauraZoom(GraficoAtual());
  LimpaGrafico(GraficoAtual());
  ArvoreMedidores *arvore = Arvore();
  arvore->Reinicia();
  for (int i = 1; SistemaAtual && i <= SistemaAtual->maxilha(); ++i) {
    ILHA *ilha = SistemaAtual->ilha(i);
    if (ilha->maxmedidor() == 0)
      continue;
    const QModelIndex no = arvore->AdicionaNo({}, Texto(1153) + QString::number(i), ilha->maxgerador() > 0 ? 1 : 0);
    for (int j = 1; j <= ilha->maxmedidor(); ++j) {
      auto *m = dynamic_cast<MEDIDOR *>(ilha->medidor(j));
      if (!m)
        continue;
      const QString texto = TextoGrupo(m);
      QModelIndex grupo = arvore->Filho(no, texto);
      if (!grupo.isValid())
        grupo = arvore->AdicionaNo(no, texto, 2);
      const QString container = m->container() ? QString::fromUtf8(m->container()->name()) : QString();
      arvore->AdicionaNo(grupo, "[" + container + "] " + QString::fromUtf8(m->name()), 2, m);
    }
    arvore->Ordena(no);
  }
  arvore->Conclui();
  for (int i = 0; i < arvore->rowCount(); ++i)
    TreeMEDC->expand(arvore->index(i, 0));
}

void TwVSIM_MEDIDOR::AdicionaSerie(MEDIDOR *medidor, TGrafico *grafico, bool direito, bool lembra)
{
  direito = direito && doisEixos;
  if (!Registra(medidor))
    return;
  fatorEscala = 1.0f;
  PreparaEixo(grafico, medidor, direito);
  const char *tipo = medidor->type();
  bool angulo = false;
  if (auto *v = dynamic_cast<VOLT *>(medidor); v && std::strcmp(tipo, "VOLT") == 0)
    angulo = v->angulo() != 0;
  else if (auto *a = dynamic_cast<AMPR *>(medidor); a && std::strcmp(tipo, "AMPR") == 0)
    angulo = a->angulo() != 0;
  CriaSerieMedidor(medidor, grafico, direito, angulo && ppmiMedidorAngCont->isChecked());
  if (lembra)
    medidoresPlotados.append(medidor);
  AjustaEixos(grafico, direito);
}
