/*
 * Converts text between QString, the engine's UTF-8 strings and Windows-1252 bytes. Both 8-bit
 * directions rest on cp1252: decoding reads it byte by byte, and encoding searches it backwards
 * for the character.
 */
#include "Nucleo/Plataforma/Codificacao.h"

#include "utils/numeric/texto.h"

namespace {

char Byte1252(char32_t c)
{
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
    return static_cast<char>(c);
  for (unsigned b = 0x80; b < 0xA0; ++b)
    if (cp1252(static_cast<unsigned char>(b)) == c && c != b)  // undefined bytes encode as '?'
      return static_cast<char>(b);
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
  // Going by code points rather than UTF-16 units makes a character outside the basic plane one
  // '?' instead of two.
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
    r.append(QChar(static_cast<char16_t>(cp1252(u))));
  }
  return r;
}

QByteArray ParaArquivo8Bits(const QString &texto)
{
  QString t = texto;
  // Existing CR LF pairs are folded first, or the next line would turn them into CR CR LF.
  t.replace("\r\n", "\n");
  t.replace('\n', "\r\n");
  return ParaWindows1252(t);
}
