#include "guimain.h"

#include "Nucleo/Plataforma/Aplicacao.h"
#include "Nucleo/Plataforma/Configuracao.h"

#include <QSettings>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <benchmark/benchmark.h>

namespace {

struct Passos
{
  std::function<void()> antes, depois;
};

Passos &passos()
{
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
