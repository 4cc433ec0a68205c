// Texts in the failure messages of the network editors' tests.
#ifndef TESTS_NUCLEO_MANUTENCAO_IMPRESSAO_H
#define TESTS_NUCLEO_MANUTENCAO_IMPRESSAO_H

#include <QString>

#include <ostream>

inline void PrintTo(const QString &s, std::ostream *os)
{
  *os << '"' << s.toStdString() << '"';
}

#endif
