/*
 * Wraps libxlsxwriter for the report sheets: Qt texts become UTF-8 and int positions become the
 * library's row and column types. CriaFormatos and FormatoNumero register formats in the workbook,
 * which owns them, and the pointers they return go to the cell writers. Colunas and Pagina then
 * fix the layout of one sheet, while Propriedades acts on the whole workbook.
 */
#include "Nucleo/Export/PlanilhaRelatorio.h"

#include "Nucleo/Export/Xlsx.h"

#include <QCoreApplication>

namespace planrel {

Formatos CriaFormatos(lxw_workbook *w, bool quebra, bool rotuloCinza)
{
  auto formato = [&](uint8_t alinhamento, bool negrito, bool cinza) {
    lxw_format *f = workbook_add_format(w);
    format_set_align(f, alinhamento);
    // The library stores horizontal and vertical alignment separately, so this call adds to the
    // one above instead of replacing it.
    format_set_align(f, LXW_ALIGN_VERTICAL_TOP);
    if (quebra)
      format_set_text_wrap(f);
    if (negrito)
      format_set_bold(f);
    if (cinza)
      format_set_bg_color(f, 0xD9D9D9);
    return f;
  };
  return {formato(LXW_ALIGN_CENTER, true, true), formato(LXW_ALIGN_CENTER, false, true),
          formato(LXW_ALIGN_LEFT, false, rotuloCinza)};
}

lxw_format *FormatoNumero(lxw_workbook *w, const char *padrao)
{
  lxw_format *f = workbook_add_format(w);
  format_set_num_format(f, padrao);
  return f;
}

void Escreve(lxw_worksheet *s, int r, int c, const QString &t, lxw_format *f)
{
  worksheet_write_string(s, lxw_row_t(r), lxw_col_t(c), t.toUtf8().constData(), f);
}

void Mescla(lxw_worksheet *s, int r1, int c1, int r2, int c2, const QString &t, lxw_format *f)
{
  // The range must cover at least two cells, because the library refuses to merge a single one.
  worksheet_merge_range(s, lxw_row_t(r1), lxw_col_t(c1), lxw_row_t(r2), lxw_col_t(c2), t.toUtf8().constData(), f);
}

void Numero(lxw_worksheet *s, int r, int c, double v, lxw_format *f)
{
  worksheet_write_number(s, lxw_row_t(r), lxw_col_t(c), v, f);
}

void Branco(lxw_worksheet *s, int r, int c, lxw_format *f)
{
  // The library ignores a blank cell that has no format, which is why f has no default here.
  worksheet_write_blank(s, lxw_row_t(r), lxw_col_t(c), f);
}

void Colunas(lxw_worksheet *s, const double *larguras, const bool *agrupadas, int n)
{
  for (int c = 0; c < n; ++c) {
    lxw_row_col_options grupo{};
    grupo.hidden = 1;
    grupo.level = 1;
    grupo.collapsed = 1;
    worksheet_set_column_opt(s, lxw_col_t(c), lxw_col_t(c), larguras[c], nullptr, agrupadas[c] ? &grupo : nullptr);
  }
}

void Propriedades(lxw_workbook *w, const QString &titulo)
{
  // The properties structure holds bare pointers, so both byte arrays need names that outlive the
  // call below.
  QByteArray t = titulo.toUtf8();
  QByteArray autor = QCoreApplication::applicationName().toUtf8();
  lxw_doc_properties propriedades{};
  propriedades.title = t.data();
  propriedades.author = autor.data();
  workbook_set_properties(w, &propriedades);
}

void Pagina(lxw_worksheet *s, int ultimaColuna, int colunaCongelada)
{
  worksheet_set_row_opt(s, 3, 28, nullptr, nullptr);
  worksheet_autofilter(s, 3, 0, 3, lxw_col_t(ultimaColuna));
  // Row index 4 is the first one that scrolls, so indexes 0 to 3 stay in view.
  worksheet_freeze_panes(s, 4, lxw_col_t(colunaCongelada));
  worksheet_set_selection(s, 0, 5, 0, 5);
  worksheet_repeat_rows(s, 0, 3);
  CabecalhoPlanilha(s, QCoreApplication::applicationName().toUtf8().constData(), 0.3);
  worksheet_set_paper(s, 9);
  worksheet_set_margins(s, 0.5, 0.5, 0.5, 0.5);
  worksheet_set_landscape(s);
}

} // namespace planrel
