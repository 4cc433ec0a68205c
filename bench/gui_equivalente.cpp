// The network equivalent on the cases of gerador.h after their load flow, at two sizes so that the
// growth with the buses shows: opening the window (the case written to its copy, both trees
// filled), moving the area of the middle copy and then the root area into the internal system
// (the moves back, untimed, between iterations), and "Verificar" up to the activation with that
// area internal (the copy read, the injections of its ties built, the rest of the case deleted,
// topology and "LFLOW" activation of what remains).
#include "Nucleo/Ferramentas/Uequivalente.h"
#include "Nucleo/Globais.h"
#include "Nucleo/Plataforma/Caixas.h"
#include "gerador.h"
#include "guimain.h"

#include <QDir>
#include <QItemSelectionModel>
#include <QTreeView>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>

namespace {

// Boxes answered at once: a benchmark never waits for a person.
class SemCaixas : public ServicosDialogo
{
public:
  int Caixa(const PedidoCaixa &p) override
  {
    texto = p.texto;
    return Resposta::Ok;
  }
  bool Entrada(const QString &, const QString &, QString &) override { return false; }
  bool Arquivo(PedidoArquivo &) override { return false; }
  bool Pasta(const QString &, QString &) override { return false; }
  void Ajuda(int) override {}
  QString texto;
};
SemCaixas caixas;

struct Caso
{
  SEE see{"equivalente"};
  gerador::CASO c;
  AREA *meio = nullptr;

  explicit Caso(int barras) : c(gerador::caso(barras))
  {
    gerador::biblioteca();
    ANAREDE a;
    a.importa5(c.arquivo);
    a.converte(&see, 1, 1);
    gerador::resolve(see);
    meio = see.area()->buscaareaid(c.centro + 1);
    if (!meio)
      throw EXCEPTION("area da copia do meio ausente");
  }
};

// The cases by size, built by the first benchmark that needs one.
std::map<int64_t, std::unique_ptr<Caso>> casos;

// "Verificar" writes its log into the user's data folder: a folder of the run, not the user's.
const QString dados = QDir::tempPath() + "/veltrazon_bench_dados";

const PassosBench passos(
    [] {
      setenv("XDG_DATA_HOME", dados.toUtf8().constData(), 1);
      InstalaServicos(&caixas);
    },
    [] {
      SistemaAtual = nullptr;
      casos.clear();
      InstalaServicos(nullptr);
      QDir(dados).removeRecursively();
    });

// The case of about that many buses, current; built once per size. Null, after skipping the
// benchmark, without the shared data.
Caso *Prepara(benchmark::State &st)
{
  if (!std::filesystem::exists(gerador::original())) {
    st.SkipWithError(("sem " + gerador::original()).c_str());
    return nullptr;
  }
  auto &caso = casos[st.range(0)];
  if (!caso)
    caso = std::make_unique<Caso>(int(st.range(0)));
  SistemaAtual = &caso->see;
  AplicativoAtivo = "LFLOW";
  st.counters["barras"] = caso->c.barras;
  return caso.get();
}

QModelIndex Acha(QTreeView *v, const void *objeto, const QModelIndex &pai = {})
{
  const QAbstractItemModel *m = v->model();
  for (int i = 0; i < m->rowCount(pai); ++i) {
    const QModelIndex x = m->index(i, 0, pai);
    if (x.data(TwEQUIVALENTE::PapelObjeto).value<void *>() == objeto)
      return x;
    // Areas lie in the first two levels.
    if (!pai.isValid())
      if (QModelIndex r = Acha(v, objeto, x); r.isValid())
        return r;
  }
  return {};
}

void Seleciona(QTreeView *v, const void *objeto)
{
  v->selectionModel()->select(Acha(v, objeto), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void BM_Abre(benchmark::State &st)
{
  if (!Prepara(st))
    return;
  for (auto _ : st) {
    TwEQUIVALENTE j;
    benchmark::DoNotOptimize(j.barrasExternas.Conta());
  }
}
BENCHMARK(BM_Abre)->Arg(1250)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_MoveAreaERaiz(benchmark::State &st)
{
  Caso *caso = Prepara(st);
  if (!caso)
    return;
  TwEQUIVALENTE j;
  const void *meio = static_cast<CONTAINER *>(caso->meio);
  const void *raiz = static_cast<CONTAINER *>(caso->see.area());
  for (auto _ : st) {
    Seleciona(j.arvoreExterna, meio);
    j.btnToIntClick();
    Seleciona(j.arvoreExterna, raiz);
    j.btnToIntClick();
    st.PauseTiming();
    Seleciona(j.arvoreInterna, raiz);
    j.btnToExtClick();
    st.ResumeTiming();
  }
}
BENCHMARK(BM_MoveAreaERaiz)->Arg(1250)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_Verifica(benchmark::State &st)
{
  Caso *caso = Prepara(st);
  if (!caso)
    return;
  TwEQUIVALENTE j;
  Seleciona(j.arvoreExterna, static_cast<CONTAINER *>(caso->meio));
  j.btnToIntClick();
  st.counters["injecoes"] = j.numInjEquiv;
  for (auto _ : st)
    if (!j.Verifica()) {
      st.SkipWithError(caixas.texto.toStdString().c_str());
      break;
    }
}
BENCHMARK(BM_Verifica)->Arg(1250)->Arg(5000)->Unit(benchmark::kMillisecond);

} // namespace
