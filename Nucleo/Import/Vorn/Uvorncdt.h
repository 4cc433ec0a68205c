// What the overhead-line and underground-cable windows share: their data grids, the results
// report, the line-data text files and the storing of the sequence values into a conductor.
#ifndef NUCLEO_IMPORT_VORN_UVORNCDT_H
#define NUCLEO_IMPORT_VORN_UVORNCDT_H

#include "Nucleo/Import/Vorn/ConstantesLinha.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <string>

class QCheckBox;
class QDialog;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QTreeWidget;
class QWidget;
struct CONDT;

// A right-aligned edit for a number.
QLineEdit *EditNumero(QWidget *pai, const char *nome);
// The "Linhas" page: the labelled edits one under the other, then the transposition box.
void MontaLinhas(QWidget *pagina, const QList<QPair<const char *, QLineEdit *>> &campos,
                 QCheckBox *transposta);
// The window: name and voltage along the top, the pages filling the rest beside the column of the
// six buttons (the first four in the group " Processar ", the last two at the bottom).
void MontaJanela(QDialog *janela, QLineEdit *edtName, QLineEdit *edtTens, QTabWidget *paginas,
                 const QList<QPushButton *> &botoes);

// A count typed in an edit: TextoParaReal truncated toward zero, far-out values held at +-10^6
// so that the count checks refuse them. Raises ErroConversao for a text that is not a number.
int Contagem(const QString &texto);

// Runs a handler's work; a text that is not a number stops it with MsgErro.
void ComConversao(const std::function<void()> &acao);

// Rebuilds the grid empty: the header row, column 0 holding the read-only row names.
void MontaGrade(QTableWidget *grade, const QStringList &cabecalhos, const QStringList &rotulos);
// A cell's text; empty for a cell the grid does not have.
QString Celula(const QTableWidget *grade, int linha, int coluna);
void PoeCelula(QTableWidget *grade, int linha, int coluna, const QString &texto);
// Locks data cells a row does not use.
void BloqueiaCelula(QTableWidget *grade, int linha, int coluna);

// The report list: columns "Matriz" and three Real/Imag pairs, in four groups; the value columns
// fit their contents when no width is given.
QTreeWidget *CriaRelatorio(QWidget *pai, int larguraMatriz, int larguraValor);
// Runs a calculation into a new record and fills the report from it; a refusal clears the report
// and shows its message, and gives null.
std::unique_ptr<ConstantesLinha>
CalculaRelatorio(QTreeWidget *relatorio, const std::function<std::string(ConstantesLinha &)> &calcula);
// Fills the report from a calculation, every value rounded to 4 decimals; the rounded sequence
// values are written back into the calculation, as Gravar stores them.
void PreencheRelatorio(QTreeWidget *relatorio, ConstantesLinha &c);

// Line-data text files: words separated by any white space, read whole. False when the user
// cancelled or the file could not be read (then with its message).
bool LeArquivoDados(QStringList &palavras);
// Writes the lines (the first holding integers, the others reals, "%g") after converting every
// text; a text that is not a number, or a failed write, stops it with MsgErro and the file is
// left as it was. The success message follows a complete write.
void ExportaArquivoDados(const QList<QStringList> &linhas);

// Stores the rounded sequence values into the conductor and tells the user; refused with a
// message (false) without a calculation or a record.
bool GravaCondutor(CONDT *condutor, const QString &nome, const char *tipo, const QString &tensao,
                   const ConstantesLinha *c);

#endif
