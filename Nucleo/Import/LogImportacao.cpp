/*
 * A read-only text widget to which each report is appended in the colour of its status. Registra
 * looks the colour up in cores_ as it writes, so Colore has to come before the lines it should
 * affect and does not recolour earlier ones. Linhas and CorDaLinha read back from the document
 * itself.
 */
#include "Nucleo/Import/LogImportacao.h"

#include "Nucleo/Plataforma/Textos.h"

#include <QScrollBar>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

LogImportacao::LogImportacao(QWidget *pai, int pontos) : QTextEdit(pai)
{
  setReadOnly(true);
  setLineWrapMode(QTextEdit::NoWrap);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  QFont fonte(QStringLiteral("Courier New"));
  fonte.setStyleHint(QFont::TypeWriter);
  fonte.setFixedPitch(true);
  fonte.setPointSizeF(pontos > 0 ? pontos : font().pointSizeF());
  setFont(fonte);
  cores_.insert(QStringLiteral("IGNORADO"), Qt::red);
}

void LogImportacao::Colore(const QString &status, const QColor &cor)
{
  cores_.insert(status, cor);
}

void LogImportacao::Registra(int contagem, const QString &texto, const QString &status)
{
  QString linha = texto;
  if (contagem > 0)
    // The count goes in first, so a text holding "%d" stays as it is.
    linha = Texto(1063).replace(QStringLiteral("%d"), QString::number(contagem)).replace(QStringLiteral("%s"), texto);

  QTextCharFormat formato;
  formato.setForeground(cores_.value(status, palette().color(QPalette::WindowText)));
  QTextCursor cursor(document());
  cursor.movePosition(QTextCursor::End);
  // An empty document already holds one block; inserting another for the first line would leave a
  // blank line on top.
  if (!document()->isEmpty())
    cursor.insertBlock();
  cursor.insertText(linha, formato);

  setFocus();
  setTextCursor(cursor);
  ensureCursorVisible();
}

QStringList LogImportacao::Linhas() const
{
  QStringList linhas;
  for (QTextBlock b = document()->begin(); b.isValid(); b = b.next())
    linhas << b.text();
  // The single block of an empty document would otherwise be returned as one empty line.
  if (document()->isEmpty())
    linhas.clear();
  return linhas;
}

QColor LogImportacao::CorDaLinha(int linha) const
{
  QTextBlock b = document()->findBlockByNumber(linha);
  // A number outside the document, or a line without text, has no fragment to read and gives an
  // invalid colour.
  if (!b.isValid() || b.begin().atEnd())
    return {};
  return b.begin().fragment().charFormat().foreground().color();
}

QSize LogImportacao::sizeHint() const
{
  const QFontMetrics m(font());
  const int margem = 2 * frameWidth() + 2 * static_cast<int>(document()->documentMargin());
  return {m.horizontalAdvance(QLatin1Char('M')) * 80 + margem + verticalScrollBar()->sizeHint().width(),
          m.lineSpacing() * 12 + margem};
}
