// Base of the overhead-line and underground-cable windows, and what they share: the window
// around their own pages (name and voltage, the "Linhas" page, the report, the buttons), the
// calculation into the report, the line-data text files and the storing of the sequence values
// into a conductor record.
#ifndef NUCLEO_IMPORT_VORN_UVORNCDT_H
#define NUCLEO_IMPORT_VORN_UVORNCDT_H

#include "Nucleo/Import/Vorn/ConstantesLinha.h"
#include "Nucleo/Plataforma/Dialogo.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <string>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QTreeWidget;
struct CONDT;

class TwVORNCDT : public DialogoBase
{
  Q_OBJECT

public:
  ~TwVORNCDT() override;

  // The latest calculation since the conductors were laid out; null when there is none.
  const ConstantesLinha *Resultado() const { return Calculo.get(); }

protected:
  // The texts a window gives its frame.
  struct Textos
  {
    const char *titulo;
    const char *rotulos[4]; // the count, neutral, resistivity and frequency labels
    const char *gravar, *cancelar;
    int larguraMatriz, larguraValor; // report columns; a value width of 0 fits the contents
  };

  // "Gravar" stores tipo as the conductor's type; the record must outlive the window, and
  // without one "Gravar" is refused. checaContagens refuses the two counts.
  TwVORNCDT(QWidget *pai, CONDT *condutor, const char *tipo,
            std::string (*checaContagens)(int, int));

  // Lays out the window around its page control (its own pages already in it), its first
  // count edit and its Calcular button; the defaults leave only "Linhas" showing.
  void Monta(const Textos &textos, QTabWidget *paginas, QLineEdit *contagem,
             QPushButton *calcula);

  // Dados, steps shared: trims the four edits; false when one is empty.
  bool Apara();
  // The two counts from the edits; false (with its message) when they are refused.
  bool LeContagens(int &primeira, int &neutros);
  // The conductors were laid out again: no calculation stands; Calcular is possible.
  void Disposto();
  void MostraPagina(QWidget *pagina);
  // Reads the resistivity, frequency and transposition, runs the calculation and shows it.
  void Calcula(const std::function<std::string(ConstantesLinha &)> &calculo);
  // Importar, steps shared: the chosen file's words, the first four put into the edits. False
  // when cancelled or unreadable.
  bool Importa(QStringList &palavras);
  // Exportar: the counts and earth lines, then these.
  void Exporta(const QList<QStringList> &linhas);

  QLineEdit *edtName, *edtTens;
  QWidget *tabLines, *tabReport;
  QLineEdit *edtNeutrals, *edtResistivity, *edtFreq;
  QCheckBox *chkTranspose;
  QTreeWidget *lvwReport;
  QPushButton *btnLines, *btnImport, *btnExport, *btnBurn, *btnCancel;

  std::unique_ptr<ConstantesLinha> Calculo;
  double Resistividade = 0.0, Frequencia = 0.0;
  int NaoTransposta = 0;
  CONDT *Condutor;

private:
  void btnBurnClick();
  void btnCancelClick();

  const char *tipo_;
  std::string (*checaContagens_)(int, int);
  QTabWidget *paginas_ = nullptr;
  QLineEdit *contagem_ = nullptr;
  QPushButton *calcula_ = nullptr;
};

// Runs a handler's work; a text that is not a number stops it with MsgErro.
void ComConversao(const std::function<void()> &acao);

// The next word of an imported file; empty past the last.
QString Proxima(QStringList &palavras);

// A count typed in an edit: TextoParaReal truncated toward zero, far-out values held at +-10^6
// so that the count checks refuse them. Raises ErroConversao for a text that is not a number.
int Contagem(const QString &texto);

// Rebuilds the grid empty: the header row, column 0 holding the read-only row names.
void MontaGrade(QTableWidget *grade, const QStringList &cabecalhos, const QStringList &rotulos);
// A cell's text; empty for a cell the grid does not have.
QString Celula(const QTableWidget *grade, int linha, int coluna);
void PoeCelula(QTableWidget *grade, int linha, int coluna, const QString &texto);
// Locks data cells a row does not use.
void BloqueiaCelula(QTableWidget *grade, int linha, int coluna);

// Fills the report from a calculation, every value rounded to 4 decimals; the rounded sequence
// values are written back into the calculation, as Gravar stores them.
void PreencheRelatorio(QTreeWidget *relatorio, ConstantesLinha &c);

#endif
