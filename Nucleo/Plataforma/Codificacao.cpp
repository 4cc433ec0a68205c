#include "Nucleo/Plataforma/Codificacao.h"

namespace {

// Windows-1252 bytes 0x80 to 0x9F; 0 where the code page leaves the byte undefined.
const char16_t faixa80[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

char Byte1252(char32_t c)
{
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
    return static_cast<char>(c);
  for (int i = 0; i < 32; ++i)
    if (faixa80[i] && faixa80[i] == c)
      return static_cast<char>(0x80 + i);
  return '?';
}

} // namespace

std::string ParaMotor(const QString &texto)
{
  return texto.toStdString();
}

QString DoMotor(const char *texto)
{
  return texto ? QString::fromUtf8(texto) : QString();
}

QString DoMotor(const std::string &texto)
{
  return QString::fromStdString(texto);
}

QByteArray ParaWindows1252(const QString &texto)
{
  QByteArray r;
  r.reserve(texto.size());
  for (char32_t c : texto.toUcs4())
    r.append(Byte1252(c));
  return r;
}

QString DeWindows1252(const QByteArray &bytes)
{
  QString r;
  r.reserve(bytes.size());
  for (char b : bytes) {
    auto u = static_cast<unsigned char>(b);
    char16_t c = u >= 0x80 && u < 0xA0 ? faixa80[u - 0x80] : u;
    r.append(QChar(c ? c : u));
  }
  return r;
}

QByteArray ParaArquivo8Bits(const QString &texto)
{
  QString t = texto;
  t.replace("\r\n", "\n");
  t.replace('\n', "\r\n");
  return ParaWindows1252(t);
}
