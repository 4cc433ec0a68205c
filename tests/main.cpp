// Test main shared by every test executable: numbers are read and written in the "C" locale, as
// the program sets it at start-up, and each test process gets a temporary folder of its own (so
// test programs running at the same time never share files).
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
  std::setlocale(LC_ALL, "");
  std::setlocale(LC_NUMERIC, "C");

  std::string modelo = (std::filesystem::temp_directory_path() / "veltrazon-XXXXXX").string();
  std::string pasta;
  if (char *p = mkdtemp(modelo.data())) {
    pasta = p;
    setenv("TEST_TMPDIR", (pasta + "/").c_str(), 1);
  }

  testing::InitGoogleTest(&argc, argv);
  int r = RUN_ALL_TESTS();

  if (!pasta.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(pasta, ec);
  }
  return r;
}
