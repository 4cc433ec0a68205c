// Spreadsheet report of the short-circuit window: "Curto" (the faults), and for the chosen fault
// row "Tensões" (its neighbourhood) and "Contribuições" (the currents of their devices). Every
// component on one row as numbers in the present units, the sequence pairs first.
#include "Nucleo/Aplicativos/ShortCkt/Ushortckt.h"
#include "Nucleo/Aplicativos/ShortCkt/Ushortckt_relatorio.h"

#include "Nucleo/Export/PlanilhaRelatorio.h"
#include "Nucleo/Export/Xlsx.h"
#include "utils/global.h"

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QStringList>
#include <QTreeView>

#include <cmath>

using namespace curto;
using namespace planrel;

namespace {

// Square root of 3. It divides a line voltage to give the phase voltage and enters the base
// current of a three-phase system.
constexpr double Raiz3 = 1.7320508075688772;
// Components in sheet order: sequences +, -, 0, then phases a, b, c.
constexpr int Ordem[6] = {3, 4, 5, 0, 1, 2};
// Titles already stand in sheet order, so they are indexed by the pair number k directly, while
// the values of a record are fetched through Ordem[k]. The two tables must be changed together, or
// a heading would stand over another component's numbers.
const char *const TituloComponente[6] = {"Sequência +", "Sequência -", "Sequência 0", "Fase a", "Fase b", "Fase c"};

// Six (magnitude, angle) pairs from column c: widths 7 and 6, the pairs of the negative and zero
// sequences and of phases b and c grouped.
void Pares(double *larguras, bool *agrupadas, int c)
{
  // Even offsets are magnitudes and odd ones angles; k / 2 is the pair. Pairs 0 and 3, positive
  // sequence and phase a, stay out of the outline so they remain visible when the groups are
  // collapsed. With c = 5, phase a takes columns 11 and 12.
  for (int k = 0; k < 12; ++k) {
    larguras[c + k] = k % 2 ? 6 : 7;
    const int par = k / 2;
    agrupadas[c + k] = par == 1 || par == 2 || par == 4 || par == 5;
  }
}

// Row 3 headings of six pairs from column c, row 4 units.
void CabecalhoPares(lxw_worksheet *s, int c, const QString &unidade, const Formatos &f)
{
  // Each title spans its magnitude and angle columns. Only the magnitude takes the caller's unit.
  for (int k = 0; k < 6; ++k) {
    Mescla(s, 2, c + 2 * k, 2, c + 2 * k + 1, QString::fromUtf8(TituloComponente[k]), f.titulo);
    Escreve(s, 3, c + 2 * k, unidade, f.unidade);
    Escreve(s, 3, c + 2 * k + 1, "graus", f.unidade);
  }
}

// Writes one quantity of a record under the headings CabecalhoPares made at the same c. Magnitudes
// are multiplied by fator, angles go out as they are. Both are read through Ordem, so k = 0 takes
// element 3 of the record, the positive sequence.
void ValoresPares(lxw_worksheet *s, int r, int c, const Componentes &mod, const Componentes &ang, double fator,
                  lxw_format *fm, lxw_format *fa)
{
  for (int k = 0; k < 6; ++k) {
    Numero(s, r, c + 2 * k, mod[size_t(Ordem[k])] * fator, fm);
    Numero(s, r, c + 2 * k + 1, ang[size_t(Ordem[k])], fa);
  }
}

// Voltage factor of a record: the shown component decides, phase or positive sequence.
double FatorTensao(double vnom)
{
  // Records hold voltages in per unit, so 1.0 leaves them unchanged. Otherwise one factor serves
  // all six pairs of the row: at 138 kV, 0.95 pu becomes 75.69 kV when a phase is the shown
  // component and 131.1 kV when a sequence is.
  if (TensaoPu)
    return 1.0;
  return ComponenteAtual() < 3 ? vnom / Raiz3 : vnom;
}

// Amperes from per unit at vnom kV; 0 for a side without bus.
double FatorCorrente(double vnom)
{
  if (CorrentePu)
    return 1.0;
  // Base current in kA, times 1000 for amperes. With a base of 100 MVA, 1 pu is about 418.4 A at
  // 138 kV. The test also keeps a zero voltage out of the division.
  return vnom > 0.0 ? MVAbase / (Raiz3 * vnom) * 1000.0 : 0.0;
}

QString TextoTipo(int tipo)
{
  // Types count from 1, so type 3 reads nomes[2], "Trafo". The order of this table is therefore
  // part of its meaning, and a type outside 1 to 12 gives "N/D".
  static const char *const nomes[12] = {"Linha", "Ramal",  "Trafo", "Trafo LTC", "Disp. Série", "Gerador",
                                        "Carga", "Reator", "Capacitor", "Motor", "Trafo Gnd", "Disp. Shunt"};
  return tipo >= 1 && tipo <= 12 ? QString::fromUtf8(nomes[tipo - 1]) : QStringLiteral("N/D");
}

void Comentario(lxw_worksheet *s, int r, int c, const QString &texto, double x, double y)
{
  // Zeroed options leave everything but the two scales at the library's defaults. The scales
  // multiply the standard size of the comment box.
  lxw_comment_options o{};
  o.x_scale = x;
  o.y_scale = y;
  worksheet_write_comment_opt(s, lxw_row_t(r), lxw_col_t(c), texto.toUtf8().constData(), &o);
}

// The first record of the neighbourhood marked as the faulted bus; -1 when none.
int PosicaoFaltosa(const std::vector<STVolt> &tensoes)
{
  // The index is returned rather than the record because the voltages sheet derives the row of the
  // bus from it.
  for (size_t i = 0; i < tensoes.size(); ++i)
    if (tensoes[i].Faltosa)
      return int(i);
  return -1;
}

// Rows 1 to 4 of a sheet of buses ("Curto", "Tensões") up to the voltages during the fault: the
// title over C to ultima, the fault type with its impedance comment, the date, the identity of
// the bus and the two voltage groups. link, when given, is written to B2 before A2:B2 is merged.
void CabecalhoBarras(lxw_worksheet *s, const Formatos &f, const QStringList &h, const QString &titulo, int ultima,
                     const QByteArray &link)
{
  Mescla(s, 0, 0, 0, 1, "Tipo de Defeito", f.titulo);
  Mescla(s, 0, 2, 0, ultima, titulo, f.titulo);
  if (!link.isEmpty())
    worksheet_write_url(s, 1, 1, link.constData(), nullptr);
  // h must hold three texts in this order: fault type, impedance and date. They are read by
  // position without a check of the size.
  Mescla(s, 1, 0, 1, 1, h[0], f.unidade);
  if (!h[1].isEmpty())
    Comentario(s, 1, 0, h[1], 1.2, 0.3);
  Escreve(s, 1, 2, h[2], f.rotulo);
  Branco(s, 1, 3, f.rotulo);
  Branco(s, 1, 4, f.rotulo);
  // Columns 5 to 16 and 17 to 28 are twelve each, room for six pairs. The callers' Pares and
  // ValoresPares start at the same 5 and 17, so a shift here has to be repeated there.
  Mescla(s, 1, 5, 1, 16, QStringLiteral("Tensões Pré-Falta"), f.titulo);
  Mescla(s, 1, 17, 1, 28, QStringLiteral("Tensões de Falta"), f.titulo);
  Mescla(s, 2, 0, 2, 1, "Barra", f.titulo);
  // Headings without a unit are merged over rows 3 and 4, whereas "Barra" keeps row 4 for its
  // number and name.
  Mescla(s, 2, 2, 3, 2, QStringLiteral("Subestação"), f.titulo);
  Mescla(s, 2, 3, 3, 3, QStringLiteral("Área"), f.titulo);
  Mescla(s, 2, 4, 3, 4, "Empresa", f.titulo);
  Escreve(s, 3, 0, "Num", f.rotulo);
  Escreve(s, 3, 1, "Nome", f.rotulo);
  CabecalhoPares(s, 5, UnidadeTensao(), f);
  CabecalhoPares(s, 17, UnidadeTensao(), f);
}

} // namespace

// What rows 1 and 2 share: the fault type (with its impedance comment) and the date.
struct TwSHORTCKT::CabecalhoPlanilhaCurto
{
  // impedancia stays empty for a solid fault, and that is how the sheets know to leave the comment
  // out.
  QString tipo, impedancia, data;
};

TwSHORTCKT::CabecalhoPlanilhaCurto TwSHORTCKT::CabecalhoDaPlanilha() const
{
  const ContextoRelatorio c = ContextoDoRelatorio();
  CabecalhoPlanilhaCurto h;
  h.tipo = QString::fromUtf8(NomeDefeito[TipoDefeito]) + " [" +
           (c.comImpedancia ? QStringLiteral("impedância") : QStringLiteral("sólido")) + "]";
  // The sign is printed apart from the absolute value so that it comes before the j: 0.01 - j0.05
  // gives "Zf = 0.0100-j0.0500 pu".
  if (c.comImpedancia)
    h.impedancia = QString::asprintf("Zf = %6.4f%1sj%6.4f pu", c.zdefeito.real(), c.zdefeito.imag() < 0.0 ? "-" : "+",
                                     std::abs(c.zdefeito.imag()));
  // The instant is a count of days from the Unix epoch, turned into milliseconds: 0.5 gives
  // 43200000, noon UTC of the first day, shown in local time. Rounding keeps a fraction just under
  // a whole millisecond from being cut off.
  h.data = QDateTime::fromMSecsSinceEpoch(std::llround(InstanteCalculo * 86400000.0)).toString("dd/MM/yy hh:mm:ss");
  return h;
}

int TwSHORTCKT::GravaPlanilha(const QString &arquivo) const
{
  xlsx::Workbook planilha(QFile::encodeName(arquivo).constData(), 0, 0, nullptr);
  // Without a handle no sheet can be added, but Fecha still supplies the code to return.
  // SalvaRelatorio takes 0 as success and any other value as failure.
  if (!planilha.handle)
    return planilha.Fecha();
  // Sheets appear in the workbook in the order they are added, so these calls fix the order of the
  // tabs.
  PlanilhaFaltas(planilha);
  PlanilhaTensoes(planilha);
  PlanilhaContribuicoes(planilha);
  Propriedades(planilha.handle, QStringLiteral("Relatório de Curto-Circuito"));
  return planilha.Fecha();
}

void TwSHORTCKT::PlanilhaFaltas(xlsx::Workbook &planilha) const
{
  lxw_workbook *w = planilha.handle;
  lxw_worksheet *s = workbook_add_worksheet(w, "Curto");
  const Formatos f = CriaFormatos(w, true, true);
  // Outline symbols are shown, but placed to the left of the grouped columns. The button that
  // folds a group thus sits next to the ungrouped column it details.
  worksheet_outline_settings(s, 1, 0, 0, 0);
  // Five identity columns, three groups of twelve and two closing columns: 5 + 36 + 2 = 43. The
  // entries not listed in larguras start at zero and are filled by the loop and the two
  // assignments below.
  constexpr int n = 43;
  double larguras[n] = {6, 17, 17, 17, 17};
  bool agrupadas[n] = {false, false, true, true, true};
  for (int c : {5, 17, 29})
    Pares(larguras, agrupadas, c);
  larguras[41] = 8;
  larguras[42] = 7;
  Colunas(s, larguras, agrupadas, n);

  const CabecalhoPlanilhaCurto h = CabecalhoDaPlanilha();
  CabecalhoBarras(s, f, {h.tipo, h.impedancia, h.data},
                  QStringLiteral("RELATÓRIO DE CÁLCULO DE DEFEITOS SHUNT EM %1 DO SISTEMA ELÉTRICO")
                      .arg(PosicaoDivisao != 0 ? "LINHAS" : "BARRAS"),
                  42, {});
  Mescla(s, 1, 29, 1, 40, QStringLiteral("Correntes de Falta"), f.titulo);
  Mescla(s, 1, 41, 2, 41, QStringLiteral("Potência de Curto"), f.titulo);
  Mescla(s, 1, 42, 2, 42, QStringLiteral("Tensão Base"), f.titulo);
  CabecalhoPares(s, 29, UnidadeCorrente(), f);
  Escreve(s, 3, 41, UnidadePotencia(), f.unidade);
  Escreve(s, 3, 42, "kV", f.unidade);

  lxw_format *tensao = FormatoNumero(w, "0.000");
  lxw_format *angulo = FormatoNumero(w, "0.0");
  // Amperes are shown as whole numbers, per unit values with three decimals. Only the display is
  // rounded, as the cell receives the full number.
  lxw_format *corrente = FormatoNumero(w, CorrentePu ? "0.000" : "0");
  lxw_format *potencia = FormatoNumero(w, PotenciaPu ? "0.000" : "0");
  // ICurto is in per unit of the MVA base, so the base converts it to MVA.
  const double fS = PotenciaPu ? 1.0 : MVAbase;
  // Row indices count from zero: 4 is sheet row 5, the first below the headings.
  int r = 4;
  for (const STFault &x : ListaFaltas) {
    Numero(s, r, 0, x.Numero);
    Escreve(s, r, 1, x.Nome);
    Escreve(s, r, 2, x.Subestacao);
    Escreve(s, r, 3, x.Area);
    Escreve(s, r, 4, x.Empresa);
    // The factors are taken afresh for each record because the buses have different base voltages.
    const double fV = FatorTensao(x.Vnom);
    ValoresPares(s, r, 5, x.VPre, x.AngVPre, fV, tensao, angulo);
    ValoresPares(s, r, 17, x.VFalta, x.AngVFalta, fV, tensao, angulo);
    ValoresPares(s, r, 29, x.IFalta, x.AngIFalta, FatorCorrente(x.Vnom), corrente, angulo);
    Numero(s, r, 41, x.ICurto * fS, potencia);
    Numero(s, r, 42, x.Vnom);
    ++r;
  }
  Pagina(s, 42, 2);
}

void TwSHORTCKT::PlanilhaTensoes(xlsx::Workbook &planilha) const
{
  // With no neighbourhood in the window the sheet is not created at all. PlanilhaContribuicoes
  // makes the same test, so both sheets are present or both absent.
  if (ArvoreTensoes->model()->rowCount() == 0)
    return;
  lxw_workbook *w = planilha.handle;
  lxw_worksheet *s = workbook_add_worksheet(w, "Tensões");
  const int bdef = PosicaoFaltosa(ListaTensoes);
  const Formatos f = CriaFormatos(w, true, true);
  worksheet_outline_settings(s, 1, 0, 0, 0);
  constexpr int n = 35;
  double larguras[n] = {6, 17, 17, 17, 17};
  bool agrupadas[n] = {false, false, true, true, true};
  for (int c : {5, 17})
    Pares(larguras, agrupadas, c);
  // Three resistance and reactance pairs follow the voltages. The positive sequence, columns 29
  // and 30, stays outside the outline like the first pair of each voltage group.
  for (int c = 29; c < n; ++c) {
    larguras[c] = 8;
    agrupadas[c] = c >= 31;
  }
  Colunas(s, larguras, agrupadas, n);

  const CabecalhoPlanilhaCurto h = CabecalhoDaPlanilha();
  // Records start at sheet row 5, so index bdef lies on row bdef + 5: index 2 gives A7:AE7. Both
  // %1 marks are replaced by the single arg. Without a faulted bus the link is empty and not
  // written.
  CabecalhoBarras(s, f, {h.tipo, h.impedancia, h.data},
                  QStringLiteral("RELATÓRIO DE TENSÕES DE DEFEITO EM %1 DO SISTEMA ELÉTRICO")
                      .arg(PosicaoDivisao != 0 ? "UMA LINHA" : "UMA BARRA"),
                  34, bdef >= 0 ? QStringLiteral("internal:'Tensões'!A%1:AE%1").arg(bdef + 5).toUtf8() : QByteArray());
  Mescla(s, 1, 29, 1, 34, QStringLiteral("Impedâncias Equivalentes"), f.titulo);
  for (int k = 0; k < 3; ++k) {
    Mescla(s, 2, 29 + 2 * k, 2, 30 + 2 * k, QString::fromUtf8(TituloComponente[k]), f.titulo);
    Escreve(s, 3, 29 + 2 * k, "pu real", f.unidade);
    Escreve(s, 3, 30 + 2 * k, "pu imag", f.unidade);
  }

  lxw_format *tensao = FormatoNumero(w, "0.000");
  lxw_format *angulo = FormatoNumero(w, "0.0");
  lxw_format *impedancia = FormatoNumero(w, "0.0000");
  lxw_format *destaque = workbook_add_format(w);
  format_set_bg_color(destaque, 0xFFFFE1);
  int r = 4;
  for (const STVolt &x : ListaTensoes) {
    lxw_format *marca = x.Faltosa ? destaque : nullptr;
    Numero(s, r, 0, x.Numero, marca);
    Escreve(s, r, 1, x.Nome, marca);
    // Every row flagged Faltosa is coloured, but the comment goes only to the first one, which is
    // also the target of the link.
    if (r - 4 == bdef)
      Comentario(s, r, 1, "Barra sob defeito", 0.7, 0.3);
    Escreve(s, r, 2, x.Subestacao);
    Escreve(s, r, 3, x.Area);
    Escreve(s, r, 4, x.Empresa);
    const double fV = FatorTensao(x.Vnom);
    ValoresPares(s, r, 5, x.VPre, x.AngVPre, fV, tensao, angulo);
    ValoresPares(s, r, 17, x.VFalta, x.AngVFalta, fV, tensao, angulo);
    // The order must follow the headings above: positive, negative and zero sequence, resistance
    // before reactance. The values stay in per unit whatever units the voltages use.
    const double z[6] = {x.R1, x.X1, x.R2, x.X2, x.R0, x.X0};
    for (int k = 0; k < 6; ++k)
      Numero(s, r, 29 + k, z[k], impedancia);
    ++r;
  }
  Pagina(s, 34, 2);
}

void TwSHORTCKT::PlanilhaContribuicoes(xlsx::Workbook &planilha) const
{
  if (ArvoreTensoes->model()->rowCount() == 0)
    return;
  lxw_workbook *w = planilha.handle;
  lxw_worksheet *s = workbook_add_worksheet(w, "Contribuições");
  const int posicao = PosicaoFaltosa(ListaTensoes);
  // Points into ListaTensoes, which does not change while the sheet is written. Null when no bus
  // is marked, and then no terminal is highlighted.
  const STVolt *bdef = posicao >= 0 ? &ListaTensoes[size_t(posicao)] : nullptr;
  const Formatos f = CriaFormatos(w, true, true);
  worksheet_outline_settings(s, 1, 0, 0, 0);
  constexpr int n = 36;
  double larguras[n] = {10, 17, 4, 17, 6, 17, 17, 17, 6, 17, 17, 17};
  bool agrupadas[n] = {false, false, true, true, false, false, true, true, false, false, true, true};
  for (int c : {12, 24})
    Pares(larguras, agrupadas, c);
  Colunas(s, larguras, agrupadas, n);

  const CabecalhoPlanilhaCurto h = CabecalhoDaPlanilha();
  const bool emLinha = PosicaoDivisao != 0;
  Mescla(s, 0, 0, 0, 1, "Tipo de Defeito", f.titulo);
  Branco(s, 0, 2, f.titulo);
  Mescla(s, 0, 3, 0, 35,
         QStringLiteral("RELATÓRIO DE CONTRIBUIÇÕES DE CORRENTE DE DEFEITO EM %1 DO SISTEMA ELÉTRICO")
             .arg(emLinha ? "UMA LINHA" : "UMA BARRA"),
         f.titulo);
  Mescla(s, 1, 0, 1, 1, h.tipo, f.unidade);
  if (!h.impedancia.isEmpty())
    worksheet_write_comment(s, 1, 0, h.impedancia.toUtf8().constData());
  Branco(s, 1, 2, f.rotulo);
  Escreve(s, 1, 3, h.data, f.rotulo);
  for (int c = 4; c <= 11; ++c)
    Branco(s, 1, c, f.titulo);
  Mescla(s, 1, 12, 1, 23, "Corrente De", f.titulo);
  Mescla(s, 1, 24, 1, 35, "Corrente Para", f.titulo);

  Mescla(s, 2, 0, 2, 3, "Equipamento", f.titulo);
  Mescla(s, 2, 4, 2, 7, "Barra De", f.titulo);
  Mescla(s, 2, 8, 2, 11, "Barra Para", f.titulo);
  // Four labels for the device, then the same four for each bus. The last eight must keep the
  // order in which terminal writes its columns.
  static const char *const rotulos[12] = {"Tipo", "Nome", "Circ", "Empresa",    "Num",  "Nome",
                                          "Subestação", "Área", "Num", "Nome", "Subestação", "Área"};
  for (int c = 0; c < 12; ++c)
    Escreve(s, 3, c, QString::fromUtf8(rotulos[c]), f.rotulo);
  CabecalhoPares(s, 12, UnidadeCorrente(), f);
  CabecalhoPares(s, 24, UnidadeCorrente(), f);

  lxw_format *angulo = FormatoNumero(w, "0.0");
  lxw_format *corrente = FormatoNumero(w, CorrentePu ? "0.000" : "0");
  lxw_format *destaque = workbook_add_format(w);
  format_set_bg_color(destaque, 0xFFFFE1);
  // The device's terminals are compared with the faulted bus by number, name, substation and area,
  // all four of which must agree.
  auto faltosa = [bdef](int numero, const QString &nome, const QString &subest, const QString &area) {
    return bdef && numero == bdef->Numero && nome == bdef->Nome && subest == bdef->Subestacao && area == bdef->Area;
  };
  // One terminal's bus in four columns from c, marked when it is the faulted bus.
  auto terminal = [&](int r, int c, int numero, const QString &nome, const QString &subest, const QString &area) {
    const bool marca = faltosa(numero, nome, subest, area);
    Numero(s, r, c, numero, marca ? destaque : nullptr);
    Escreve(s, r, c + 1, nome, marca ? destaque : nullptr);
    if (marca)
      Comentario(s, r, c + 1, "Barra sob defeito", 0.7, 0.3);
    Escreve(s, r, c + 2, subest);
    Escreve(s, r, c + 3, area);
  };
  int r = 4;
  for (const STCircuit &x : ListaCircuitos) {
    Escreve(s, r, 0, TextoTipo(x.Tipo));
    Escreve(s, r, 1, x.Nome);
    Numero(s, r, 2, x.Circuito);
    Escreve(s, r, 3, x.Empresa);
    // Only a series device has a first terminal to show. For the others its bus and current
    // columns are merged into blanks, which keeps the second terminal under its own headings.
    if (x.Serie) {
      terminal(r, 4, x.Numero01, x.Nome01, x.Subestacao01, x.Area01);
      ValoresPares(s, r, 12, x.I01, x.AngI01, FatorCorrente(x.Vnom01), corrente, angulo);
    } else {
      Mescla(s, r, 4, r, 7, "", nullptr);
      Mescla(s, r, 12, r, 23, "", nullptr);
    }
    terminal(r, 8, x.Numero02, x.Nome02, x.Subestacao02, x.Area02);
    // Each side is converted with its own base voltage. For a 138/13.8 kV transformer on a 100 MVA
    // base, 1 pu is about 418.4 A on one side and 4183.7 A on the other.
    ValoresPares(s, r, 24, x.I02, x.AngI02, FatorCorrente(x.Vnom02), corrente, angulo);
    ++r;
  }
  Pagina(s, 35, 3);
}
