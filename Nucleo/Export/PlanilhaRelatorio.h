// Cells and page layout shared by the report worksheets: grey heading rows 1 to 4, data from
// row 5, detail columns grouped and collapsed, headings frozen and repeated on A4 landscape.
// Rows and columns are 0-based as the library numbers them; texts are given as QString and
// handed over in UTF-8.
#ifndef NUCLEO_EXPORT_PLANILHARELATORIO_H
#define NUCLEO_EXPORT_PLANILHARELATORIO_H

#include <xlsxwriter.h>

#include <QString>

namespace planrel {

// The grey heading (bold, centred), unit (centred) and label (left) formats of a sheet; all
// aligned to the top. quebra: wrapped texts; rotuloCinza: the label format also grey.
struct Formatos
{
  lxw_format *titulo, *unidade, *rotulo;
};
Formatos CriaFormatos(lxw_workbook *w, bool quebra, bool rotuloCinza);
lxw_format *FormatoNumero(lxw_workbook *w, const char *padrao);

void Escreve(lxw_worksheet *s, int r, int c, const QString &t, lxw_format *f = nullptr);
void Mescla(lxw_worksheet *s, int r1, int c1, int r2, int c2, const QString &t, lxw_format *f);
void Numero(lxw_worksheet *s, int r, int c, double v, lxw_format *f = nullptr);
void Branco(lxw_worksheet *s, int r, int c, lxw_format *f);

// Column widths, the grouped ones hidden and collapsed at level 1.
void Colunas(lxw_worksheet *s, const double *larguras, const bool *agrupadas, int n);

// The workbook's title and, as its author, the application's title.
void Propriedades(lxw_workbook *w, const QString &titulo);

// Row 4 28 points high and filtered up to ultimaColuna, panes frozen below it and right of
// colunaCongelada - 1, F1 selected, rows 1 to 4 repeated on every page under the application's
// title, A4 landscape with half-inch margins.
void Pagina(lxw_worksheet *s, int ultimaColuna, int colunaCongelada);

} // namespace planrel

#endif
