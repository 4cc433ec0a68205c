// The coloured log of the import windows. Importers, readers and conversions report lines as
// (count, text, status): a count of 0 or below adds the text as one line, a positive count the
// text followed by " (", the count and " registros)". A line takes the colour given to its status
// (exact, case-sensitive), else the window-text colour; the status itself is not shown. After each
// line the log has the focus and shows its end.
#ifndef NUCLEO_IMPORT_LOGIMPORTACAO_H
#define NUCLEO_IMPORT_LOGIMPORTACAO_H

#include <QColor>
#include <QHash>
#include <QStringList>
#include <QTextEdit>

class LogImportacao : public QTextEdit
{
public:
  // Read-only, fixed pitch ("Courier New") at the given size (0: the window's), lines of the status
  // "IGNORADO" in red.
  explicit LogImportacao(QWidget *pai = nullptr, int pontos = 0);

  void Colore(const QString &status, const QColor &cor);
  void Registra(int contagem, const QString &texto, const QString &status);
  // Every line, in order.
  QStringList Linhas() const;
  // The colour a line was written in.
  QColor CorDaLinha(int linha) const;

  // About 80 columns by 12 lines.
  QSize sizeHint() const override;

private:
  QHash<QString, QColor> cores_;
};

#endif
