// The threaded load flow through a recording link: the order and contents of its reports against
// the load flow driven alone, its outcomes and their effect on the network, a link that is not
// bound, and every report on the GUI thread.
#include "Nucleo/Aplicativos/Uapp_flow.h"
#include "Nucleo/Globais.h"
#include "fluxo.h"

#include <QCoreApplication>
#include <QPointer>

#include <memory>
#include <vector>

#include <gtest/gtest.h>

namespace {

using casoteste::CASO;

struct Registro
{
  struct Relato
  {
    int status, iteracoes;
    RegistroProgresso r;
  };
  std::vector<Relato> progresso;
  std::vector<std::pair<QString, QString>> mensagens;
  int configuracoes = 0;
  int fimStatus = -1;
  double segundos = -1.0;
  bool foraDaGui = false;
  // Read in the end handler.
  int resultado = -1;
  double decorrido = -1.0;
  int erroFinal = 0;
  RegistroProgresso progressoFinal;
  OpcoesFluxo opcoes;
};

class Gravador : public FlowLink
{
public:
  Gravador(std::shared_ptr<Registro> r, const OpcoesFluxo &o, bool vinculado)
      : reg_(std::move(r)), o_(o), vinculado_(vinculado)
  {
  }
  void Configura() override
  {
    ++reg_->configuracoes;
    DefineMetodo(o_.metodo, o_.ilha);
    DefineParametros(o_.tensoesIniciais, o_.coordenadas, o_.modoModelos, o_.tolerancia, o_.maxIteracoes);
    DefineTravas(o_.ltcBloqueados, o_.limitadoresDesligados, o_.remotosBloqueados, o_.tensaoZcte);
  }
  void Mensagem(const QString &titulo, const QString &texto) override
  {
    Gui();
    reg_->mensagens.emplace_back(titulo, texto);
  }
  void Progresso(int status, int iteracoes, RegistroProgresso progresso) override
  {
    Gui();
    reg_->progresso.push_back({status, iteracoes, progresso});
  }
  void Finalizado(int status, double segundos) override
  {
    Gui();
    reg_->fimStatus = status;
    reg_->segundos = segundos;
  }
  bool Vinculado() const override { return vinculado_; }

private:
  void Gui()
  {
    if (!NaThreadGuiAgora())
      reg_->foraDaGui = true;
  }
  std::shared_ptr<Registro> reg_;
  OpcoesFluxo o_;
  bool vinculado_;
};

// The dialog's defaults.
OpcoesFluxo Padrao()
{
  OpcoesFluxo o;
  o.coordenadas = 1;
  o.modoModelos = 1;
  o.tensoesIniciais = 1;
  o.tolerancia = 0.001;
  o.maxIteracoes = 20;
  o.ltcBloqueados = true;
  o.remotosBloqueados = true;
  return o;
}

// A tap changer under control from SE3 to a second bus bar with a load: the control's setting,
// written after the states are saved, rebuilds the tap changer's unknown.
void ComTap(OpcoesFluxo &o, CASO &c)
{
  c.se3->addbarmto(new BARMTO(2, "B2", 13.8, 1));
  DEVICE *t = c.se3->addserie(new OLTC("T3", 0, 138.0, 13.8, 1), 1, 2);
  CASO::guarda(t, "OLTC#Mdl:Pi", {{"R", 0.0}, {"X", 0.08}, {"tap", 1.02}});
  DEVICE *d = c.se3->addshunt(new CARGA("C3", 1, 1), 2);
  CASO::estado(d, {{"P", 0.3}, {"Q", 0.1}}, 1.0);
  CASO::guarda(d, "CARGA#pcte", {{"P", 0.3}, {"Q", 0.1}});
  c.ativa();
  o.ltcBloqueados = false;
  o.maxIteracoes = 0;
}

// A run to its end; the thread is gone afterwards.
std::shared_ptr<Registro> Roda(const OpcoesFluxo &o, bool vinculado = true)
{
  auto reg = std::make_shared<Registro>();
  auto *t = new TFlowThread(new Gravador(reg, o, vinculado));
  QPointer<TFlowThread> vivo(t);
  QObject::connect(t, &TrabalhadorBase::terminou, t, [t, reg] {
    reg->resultado = t->Resultado();
    reg->decorrido = t->TempoDecorrido();
    reg->erroFinal = t->Iteracoes();
    reg->progressoFinal.residuo = t->Erro();
    reg->opcoes = t->Opcoes();
  });
  EXPECT_EQ(reg->configuracoes, vinculado ? 1 : 0);
  t->Inicia();
  EXPECT_TRUE(t->Espera(60000));
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(vivo);
  EXPECT_FALSE(reg->foraDaGui);
  return reg;
}

class FluxoThread : public casoteste::ComBiblioteca
{
protected:
  void TearDown() override
  {
    SistemaAtual = nullptr;
    casoteste::ComBiblioteca::TearDown();
  }
};

} // namespace

TEST_F(FluxoThread, RelataCadaIteracaoComoOFluxoDireto)
{
  Direto ref = DiretoNoCaso();
  ASSERT_EQ(ref.status, 0);
  const int k = static_cast<int>(ref.erros.size()) - 1;
  ASSERT_GE(k, 2);

  CASO c;
  c.see->montatopologia(1);
  auto reg = Roda(Padrao());
  // The start, then update j with the record of mismatch j - 1; the last mismatch is not reported.
  ASSERT_EQ(static_cast<int>(reg->progresso.size()), k + 1);
  EXPECT_EQ(reg->progresso[0].status, 3);
  EXPECT_EQ(reg->progresso[0].iteracoes, 0);
  EXPECT_EQ(reg->progresso[0].r.tipo, 0);
  for (int j = 1; j <= k; ++j) {
    SCOPED_TRACE(j);
    const auto &p = reg->progresso[static_cast<size_t>(j)];
    EXPECT_EQ(p.status, 3);
    EXPECT_EQ(p.iteracoes, j);
    EXPECT_EQ(p.r.iteracao, j - 1);
    EXPECT_EQ(p.r.residuo, ref.erros[static_cast<size_t>(j - 1)]);
    EXPECT_NE(p.r.tipo, 0);
  }
  EXPECT_EQ(reg->fimStatus, 0);
  EXPECT_EQ(reg->resultado, 3);
  EXPECT_EQ(reg->erroFinal, k);
  EXPECT_EQ(reg->progressoFinal.residuo, ref.erros.back());
  EXPECT_TRUE(reg->mensagens.empty());
  EXPECT_GE(reg->segundos, 0.0);
  EXPECT_EQ(reg->decorrido, reg->segundos);
  for (int i = 1; i <= c.see->ilha(1)->maxbarra(); ++i) {
    BARRA *b = c.see->ilha(1)->barra(i);
    EXPECT_EQ(b->state()->tensao(1), ref.tensoes.at(Chave(b))) << Chave(b);
    EXPECT_EQ(b->barmto(1)->state()->tensao(1), b->state()->tensao(1));
  }
}

// Outcomes: their reports, the result and what is left in the network.
TEST_F(FluxoThread, Desfechos)
{
  struct Caso
  {
    const char *nome;
    void (*ajusta)(OpcoesFluxo &, CASO &);
    bool vinculado;
    int relatos;  // Progresso calls
    int status;
    int resultado;
    const char *titulo;  // message, when any
    const char *texto;
    bool restaura;  // states as before the run
  };
  const Caso casos[] = {
      {"ja dentro da tolerancia", [](OpcoesFluxo &o, CASO &) { o.tolerancia = 1e9; }, true, 1, 0, 3, nullptr, nullptr,
       false},
      {"maximo de iteracoes 0", [](OpcoesFluxo &o, CASO &) { o.maxIteracoes = 0; }, true, 2, 2, 1, "Atenção",
       "O Fluxo de Potência não convergiu. As tensões vão ser restabelecidas.", true},
      {"com tap, maximo de iteracoes 0", ComTap, true, 2, 2, 1, "Atenção",
       "O Fluxo de Potência não convergiu. As tensões vão ser restabelecidas.", true},
      {"sem modelo", [](OpcoesFluxo &, CASO &c) { c.c2->setmodel(nullptr); }, true, 1, 3, 0, "Erro",
       "Existem Dispositivos sem Modelos.", true},
      {"outro metodo", [](OpcoesFluxo &o, CASO &) { o.metodo = 1; }, true, 1, 3, 0, nullptr, nullptr, true},
      {"ilha inexistente", [](OpcoesFluxo &o, CASO &) { o.ilha = 7; }, true, 1, 3, 0, "Atenção",
       "O Fluxo de Potência apresenta inconsistências.", true},
      // Every option at zero: no iteration beyond the first update.
      {"link nao vinculado", [](OpcoesFluxo &, CASO &) {}, false, 2, 2, 1, "Atenção",
       "O Fluxo de Potência não convergiu. As tensões vão ser restabelecidas.", true},
  };
  for (const Caso &k : casos) {
    SCOPED_TRACE(k.nome);
    CASO c;
    c.see->montatopologia(1);
    OpcoesFluxo o = Padrao();
    k.ajusta(o, c);
    const auto antes = Estados(c.see.get());
    auto reg = Roda(o, k.vinculado);
    EXPECT_EQ(static_cast<int>(reg->progresso.size()), k.relatos);
    EXPECT_EQ(reg->progresso.front().status, 3);
    EXPECT_EQ(reg->fimStatus, k.status);
    EXPECT_EQ(reg->resultado, k.resultado);
    if (k.titulo) {
      ASSERT_EQ(reg->mensagens.size(), 1u);
      EXPECT_EQ(reg->mensagens[0].first, QString::fromUtf8(k.titulo));
      EXPECT_EQ(reg->mensagens[0].second, QString::fromUtf8(k.texto));
    } else {
      EXPECT_TRUE(reg->mensagens.empty());
    }
    if (k.restaura) {
      EXPECT_EQ(Estados(c.see.get()), antes);
    }
    if (!k.vinculado) {
      EXPECT_EQ(reg->opcoes.tolerancia, 0.0);
      EXPECT_EQ(reg->opcoes.maxIteracoes, 0);
      EXPECT_EQ(reg->opcoes.tensoesIniciais, 0);
      EXPECT_FALSE(reg->opcoes.ltcBloqueados);
    }
  }
}

// Newton running away from a reactive injection the line cannot carry: divergent, states back.
TEST_F(FluxoThread, Divergencia)
{
  RedeDivergente div;
  Rede &r = div.r;
  const complex antes = r.V(2);
  OpcoesFluxo o = Padrao();
  o.tensoesIniciais = 0;
  o.coordenadas = 2;
  o.modoModelos = 2;
  o.maxIteracoes = 50;
  auto reg = Roda(o);
  EXPECT_EQ(reg->fimStatus, 1);
  EXPECT_EQ(reg->resultado, 2);
  EXPECT_EQ(reg->progresso.back().status, 1);
  ASSERT_EQ(reg->mensagens.size(), 1u);
  EXPECT_EQ(reg->mensagens[0].first, "Atenção");
  EXPECT_EQ(r.V(2), antes);
}

// Asked to stop at its first check: the states back, nothing reported as an outcome.
TEST_F(FluxoThread, ParadaRestaura)
{
  CASO c;
  c.see->montatopologia(1);
  const auto antes = Estados(c.see.get());
  auto reg = std::make_shared<Registro>();
  auto *t = new TFlowThread(new Gravador(reg, Padrao(), true));
  int resultado = -1;
  QObject::connect(t, &TrabalhadorBase::terminou, t, [t, &resultado] { resultado = t->Resultado(); });
  // The worker waits for its first report until the loop below serves it.
  t->Inicia();
  t->Pausa();
  while (!t->EmPausa())
    QCoreApplication::processEvents();
  t->Para();
  ASSERT_TRUE(t->Espera(60000));
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(resultado, 0);
  EXPECT_EQ(reg->fimStatus, 3);
  EXPECT_TRUE(reg->mensagens.empty());
  EXPECT_EQ(Estados(c.see.get()), antes);
}
