// Test main of the GUI tests: one QApplication (offscreen unless the environment chose a
// platform), the program's numeric locale and font, settings in the test process's own temporary
// folder, and the scripted dialog services of roteiro.h installed for every test.
#include "Nucleo/Plataforma/Aplicacao.h"
#include "Nucleo/Plataforma/Configuracao.h"
#include "roteiro.h"

#include <QSettings>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

namespace {

// The offscreen platform warns of what it cannot do with windows; nothing a test must read.
QtMessageHandler anterior = nullptr;

void Mensagens(QtMsgType tipo, const QMessageLogContext &ctx, const QString &texto)
{
  if (texto.contains("propagateSizeHints"))
    return;
  if (anterior)
    anterior(tipo, ctx, texto);
}

// Fails a test that left expected requests unused, and empties the script for the next one.
class FimDeTeste : public testing::EmptyTestEventListener
{
  void OnTestEnd(const testing::TestInfo &) override { roteiro().Encerra(); }
};

} // namespace

int main(int argc, char **argv)
{
  std::setlocale(LC_ALL, "");
  std::setlocale(LC_NUMERIC, "C");
  setenv("QT_QPA_PLATFORM", "offscreen", 0);

  std::string modelo = (std::filesystem::temp_directory_path() / "veltrazon-XXXXXX").string();
  std::string pasta;
  if (char *p = mkdtemp(modelo.data())) {
    pasta = p;
    setenv("TEST_TMPDIR", (pasta + "/").c_str(), 1);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope,
                       QString::fromStdString(pasta + "/config"));
    // Files the program keeps in the user's data folder stay in the test's folder too.
    setenv("XDG_DATA_HOME", (pasta + "/dados").c_str(), 1);
  }

  testing::InitGoogleTest(&argc, argv);
  anterior = qInstallMessageHandler(Mensagens);
  int r;
  {
    Aplicacao app(argc, argv);
    PreparaAplicacao();
    InstalaServicos(&roteiro());
    testing::UnitTest::GetInstance()->listeners().Append(new FimDeTeste);
    r = RUN_ALL_TESTS();
    InstalaServicos(nullptr);
  }

  if (!pasta.empty()) {
    // Written now, or the settings object would write its file again once the folder is gone.
    Configuracao().sync();
    std::error_code ec;
    std::filesystem::remove_all(pasta, ec);
  }
  return r;
}
