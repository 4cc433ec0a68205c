#include "Nucleo/Aplicativos/Simulacao/Uapp_fastsim.h"

#include "Nucleo/Aplicativos/Simulacao/Threx.h"
#include "Nucleo/Globais.h"
#include "Nucleo/Plataforma/Caixas.h"
#include "Nucleo/Plataforma/Textos.h"
#include "Nucleo/Uinterf.h"
#include "apps/linearz/fastsim/fastsim.h"
#include "see/nvdevc.h"
#include "see/nvilha.h"
#include "utils/global.h"

FASTSIM *TFastThread::Aplicacao() const
{
  return static_cast<FASTSIM *>(aplicativo.get());
}

void TFastThread::DefineMetodoRapido(int modo, DEVICE *gerador)
{
  ModoReferencia = modo;
  GeradorReferencia = gerador;
}

void TFastThread::Inicializa()
{
  TSimulacaoThread::Inicializa();
  if (!SistemaAtual)
    throw threx::SimException(Texto(1030));
  aplicativo = std::make_unique<FASTSIM>(SistemaAtual, 2);
  FASTSIM *f = Aplicacao();
  f->setoption(2);
  f->setoption(travaTap ? 64 : 128);
  f->setoption(travaLimitador ? 256 : 512);
  f->setoption(travaControleRemoto ? 16 : 32);
  f->setoption(travaRele ? 8192 : 4096);
  f->setparam(1, toler);
  f->setparam(2, maxIter);
  f->setparam(8, cargaZcte);
  f->setparam(16, To);
  f->setparam(32, Tf);
  f->setparam(64, dt);
  if (ModoReferencia == 0) {
    f->setreferencia(0);
  } else {
    f->setreferencia(1);
    // The chosen generator holds its island; the others keep the largest rating.
    if (auto *g = dynamic_cast<SHUNT *>(GeradorReferencia))
      f->setrefusuario(g);
  }
  if (f->maxbarra() == 0)
    throw threx::SimException(Texto(1030));
  if (!f->verificamodelos())
    throw threx::SimException(Texto(1105));
  if (!f->topologiaok())
    f->reinicia();
  VerificaMetodo();
  temposimulacao = To;
  TemposRegistrados.add(To);
  f->salvaestado();
  tempoCopia = To;
  status = f->passo(EventosAtuais, To);
  f->registra();
  VerificaConvergencia();
}

void TFastThread::AvancaTempo()
{
  tempoCopia = temposimulacao;
  TSimulacaoThread::AvancaTempo();
  FASTSIM *f = Aplicacao();
  f->salvaestado();
  status = f->passo(EventosAtuais, temposimulacao);
}

void TFastThread::VerificaConvergencia()
{
  if (status != 1 && status != 2)
    return;
  FASTSIM *f = Aplicacao();
  if (f->maxilha() == 1)
    throw threx::SimException(Texto(1156));
  if (f->maxilha() < 2 || MsgAtencaoId(1111, true) != Resposta::Sim)
    return;
  BARRA *b = f->barrares;
  ILHA *ilha = b ? b->ilha() : nullptr;
  if (!ilha)
    return;
  ilha->ativa = 0;
  f->restauraestado(ilha);
  f->montailhas();
  // The islands left are numbered anew: the solution follows them before the next step.
  f->reinicia();
  status = 0;
}

void TFastThread::Finaliza()
{
  if (status != 0 && aplicativo)
    RestauraEstado();
  TSimulacaoThread::Finaliza();
}

void TFastThread::RestauraEstado()
{
  TSimulacaoThread::RestauraEstado();
  temposimulacao = tempoCopia;
}
