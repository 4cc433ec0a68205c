/*
 * Runs the registered benchmarks inside a Qt application. A PassosBench built before main leaves
 * its two steps in one static pair, which main calls around the run. Settings are redirected
 * before the application exists, and their folder is removed after its destruction.
 */
#include "guimain.h"

#include "Nucleo/Plataforma/Aplicacao.h"
#include "Nucleo/Plataforma/Configuracao.h"

#include <QSettings>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <benchmark/benchmark.h>
#include <sys/resource.h>

namespace {

struct Passos
{
  std::function<void()> antes, depois;
};

Passos &passos()
{
  // Built on first use, since a PassosBench in another source file may be constructed before this
  // file's own statics.
  static Passos p;
  return p;
}

} // namespace

PassosBench::PassosBench(std::function<void()> antes, std::function<void()> depois)
{
  passos() = {std::move(antes), std::move(depois)};
}

int main(int argc, char **argv)
{
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  std::string pasta = (std::filesystem::temp_directory_path() / "veltrazon-bench-XXXXXX").string();
  if (mkdtemp(pasta.data()))
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, QString::fromStdString(pasta + "/config"));
  else
    pasta.clear();
  {
    Aplicacao app(argc, argv);
    PreparaAplicacao();
    if (passos().antes)
      passos().antes();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (passos().depois)
      passos().depois();
  }
  if (!pasta.empty()) {
    // Written now, or the settings object would write its file again once the folder is gone.
    Configuracao().sync();
    std::error_code ec;
    std::filesystem::remove_all(pasta, ec);
  }
  return 0;
}

double Mediana(std::vector<double> v)
{
  // With an even count this is the upper middle value: 4, 1, 3, 2 gives 3. v must not be empty.
  std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
  return v[v.size() / 2];
}

double PicoMB()
{
  rusage r{};
  getrusage(RUSAGE_SELF, &r);
  return r.ru_maxrss / 1024.0;
}
