// Text matching of the searches and the form the three find dialogs share.
//
// TextoCoincide: both texts lose every character up to U+0020 at both ends and are upper-cased
// (accented letters included); an empty text never matches; with `inteira` the two must be
// equal, else the candidate must contain the searched text.
//
// MontaProcura builds a find dialog's form: the group " Critérios " with the text field
// ("Localizar :"), the column choice ("Coluna :", when a name is given for it) and the
// whole-name option, then "Localizar" (the default button, so Enter in any field searches) and
// "Cancelar" (result Cancel) along the bottom. The dialog keeps a fixed size.
#ifndef NUCLEO_PROCURA_H
#define NUCLEO_PROCURA_H

#include <QString>

class DialogoBase;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

bool TextoCoincide(const QString &candidato, const QString &procurado, bool inteira);

struct ControlesProcura
{
  QLineEdit *texto = nullptr;
  QComboBox *coluna = nullptr;  // null when no name was given
  QCheckBox *inteira = nullptr;
  QPushButton *localiza = nullptr;
  QPushButton *cancela = nullptr;
};

ControlesProcura MontaProcura(DialogoBase *dlg, const char *nomeTexto, const char *nomeColuna);

#endif
