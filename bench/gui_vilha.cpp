// The island report on the synthetic 20,000-bus case of gerador.h, its topology built once:
//
// BM_EscolheIlha: choosing the largest island in the tree (its totals, both lists refilled) and
// painting the bus list's visible rows.
// BM_OrdenaBarras/<column>: a click on the bus list's header, by "Nome" (1) and by "Geradores"
// (4), each click reversing the previous order.
#include "Nucleo/Globais.h"
#include "Nucleo/Uvilha.h"
#include "gerador.h"
#include "guimain.h"

#include <QHeaderView>
#include <QTableView>
#include <QTreeView>

#include <memory>

#include <benchmark/benchmark.h>

namespace {

std::unique_ptr<SEE> see;
std::string motivo;

// The case with its topology built, made once; null, with the reason, when it cannot be made.
SEE *Caso(std::string &erro)
{
  if (!see && motivo.empty()) {
    try {
      gerador::CASO c = gerador::caso(20000);
      gerador::biblioteca();
      ANAREDE a;
      a.importa5(c.arquivo);
      auto s = std::make_unique<SEE>("nacional");
      a.converte(s.get(), 1, 1);
      s->montatopologia(1);
      see = std::move(s);
    } catch (const std::exception &e) {
      motivo = e.what();
    }
  }
  erro = motivo;
  return see.get();
}

// The window on the case, shown, with the node of the largest island; null when there is no case.
std::unique_ptr<TwVILHA> Janela(benchmark::State &st, QModelIndex &maior)
{
  std::string erro;
  SistemaAtual = Caso(erro);
  if (!SistemaAtual) {
    st.SkipWithError(erro.c_str());
    return nullptr;
  }
  auto w = std::make_unique<TwVILHA>(nullptr);
  w->show();
  const QAbstractItemModel *m = w->TreeIlha->model();
  int barras = -1;
  for (int i = 0; i < m->rowCount(); ++i) {
    auto *ilha = static_cast<ILHA *>(m->index(i, 0).data(Qt::UserRole).value<void *>());
    if (ilha->maxbarra() > barras) {
      barras = ilha->maxbarra();
      maior = m->index(i, 0);
    }
  }
  st.counters["barras"] = barras;
  return w;
}

void BM_EscolheIlha(benchmark::State &st)
{
  QModelIndex maior;
  std::unique_ptr<TwVILHA> w = Janela(st, maior);
  if (!w)
    return;
  for (auto _ : st) {
    w->TreeIlha->setCurrentIndex(QModelIndex());
    w->TreeIlha->setCurrentIndex(maior);
    w->lsvBarras->viewport()->repaint();
  }
}
BENCHMARK(BM_EscolheIlha)->Unit(benchmark::kMillisecond);

void BM_OrdenaBarras(benchmark::State &st)
{
  QModelIndex maior;
  std::unique_ptr<TwVILHA> w = Janela(st, maior);
  if (!w)
    return;
  w->TreeIlha->setCurrentIndex(maior);
  const int coluna = static_cast<int>(st.range(0));
  for (auto _ : st)
    emit w->lsvBarras->horizontalHeader()->sectionClicked(coluna);
}
BENCHMARK(BM_OrdenaBarras)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);

const PassosBench passos({}, [] {
  SistemaAtual = nullptr;
  see.reset();
});

} // namespace
