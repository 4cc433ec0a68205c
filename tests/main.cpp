// Test main shared by every test executable: numbers are read and written in the "C" locale, as
// the program sets it at start-up.
#include <clocale>

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
  std::setlocale(LC_ALL, "");
  std::setlocale(LC_NUMERIC, "C");
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
