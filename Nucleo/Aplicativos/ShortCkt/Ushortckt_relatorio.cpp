/*
 * Builds the short-circuit report as fixed-width text and drives the saving of the report as text
 * or as a spreadsheet. SalvaRelatorio asks for the file name and hands it to GravaTexto or
 * GravaPlanilha. GravaTexto takes a context from the window and passes one list of lines through
 * the section builders, faults first, then voltages and contributions when there is a
 * neighbourhood. The sections append Windows-1252 bytes, one line per component shown. Fault type
 * and display units are not in the context but read from shared state, so they must still match
 * the records when the report is built.
 */
#include "Nucleo/Aplicativos/ShortCkt/Ushortckt_relatorio.h"

#include "Nucleo/Plataforma/Caixas.h"
#include "Nucleo/Plataforma/Codificacao.h"
#include "Nucleo/Plataforma/Numeros.h"
#include "Nucleo/Plataforma/RelatorioTexto.h"
#include "Nucleo/Plataforma/Textos.h"
#include "Nucleo/Umsg.h"
#include "see/nvdevcs.h"
#include "see/nvsee.h"

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QPushButton>
#include <QTreeView>

#include <cmath>

namespace curto {

namespace {

// Indexed like the component arrays of the records: 0 to 2 are the phases, 3 to 5 the positive,
// negative and zero sequences.
constexpr char Letra[] = "abc+-0";

using textorel::Formata;

// A text in Windows-1252, kept alive for one Formata call.
struct Cp
{
  // Windows-1252 uses one byte per character, so the widths and cuts of the format strings count
  // columns. In UTF-8 an accented letter takes two bytes and would shift everything after it.
  explicit Cp(const QString &t) : b(ParaWindows1252(t)) {}
  QByteArray b;
  operator const char *() const { return b.constData(); }
};

// The main component of a record (phase a in phases, positive sequence otherwise); a record in
// phases lists all six, the others only the main one.
int Principal(int modelo) { return modelo == 3 ? 0 : 3; }
// Exclusive end of the component loop: a principal of 0 gives components 0 to 5, a principal of 3
// gives only component 3.
int Fim(int principal) { return principal == 0 ? 6 : 4; }

const STVolt &Faltosa(const std::vector<STVolt> &tensoes)
{
  // An empty record stands in when no bus is marked, so the headings can use the result without a
  // test. Otherwise the reference points into the vector and holds only while that is unchanged.
  static const STVolt nenhuma;
  for (const STVolt &v : tensoes)
    if (v.Faltosa)
      return v;
  return nenhuma;
}

// The faulted line, or the faulted bus padded to the section's width.
QByteArray LinhaSobDefeito(const ContextoRelatorio &c, const STVolt &bdef, int largura)
{
  // For a line fault the names come from the context and bdef is not used. In fields such as
  // %-26.26s the first number pads and the second cuts, so the width is fixed whatever the length
  // of the name.
  if (c.emLinha)
    return Formata(Cp(QStringLiteral("LINHA SOB DEFEITO : NOME [%-26.26s]    SUBESTAÇÃO 1 [%-15.15s]    "
                                     "SUBESTAÇÃO 2 [%-15.15s]")),
                   Cp(c.linha).b.constData(), Cp(c.subestacao1).b.constData(), Cp(c.subestacao2).b.constData());
  return Formata(Cp(QStringLiteral("BARRA SOB DEFEITO : ID [%-12.12s]     NOME [%-15.15s]     SUBESTAÇÃO [%-15.15s]")),
                 Cp(bdef.Nos).b.constData(), Cp(bdef.Nome).b.constData(), Cp(bdef.Subestacao).b.constData())
      .leftJustified(largura, ' ');
}

} // namespace

QString TextoImpedancia(const ContextoRelatorio &c, const QString &solido)
{
  // The caller supplies the wording for a solid fault because the sections write it in different
  // case.
  if (!c.comImpedancia)
    return solido;
  // With both parts below 10 the text has exactly the 26 characters of the field in the fault
  // heading. The two spaces at the end give way when a part needs one more digit, so the closing
  // bracket is not cut.
  return QString::asprintf("[Zf = %6.4f%1sj%6.4f pu]  ", c.zdefeito.real(), c.zdefeito.imag() < 0.0 ? "-" : "+",
                           std::abs(c.zdefeito.imag()));
}

void RelatorioFaltas(QList<QByteArray> &linhas, const std::vector<STFault> &faltas, const ContextoRelatorio &c)
{
  const QString titulo = c.emLinha ? QStringLiteral("LINHAS") : QStringLiteral("BARRAS");
  // The heading, the records and the rules are all laid out for 122 columns. A change to one width
  // has to be repeated in the others.
  linhas << QByteArray(122, '=')
         << Cp(QStringLiteral("*****                      RELATÓRIO DE CÁLCULO DE DEFEITOS SHUNT EM %1 DO SISTEMA "
                              "ELÉTRICO                      *****")
                   .arg(titulo))
                .b
         << Formata(Cp(QStringLiteral("Tipo de Defeito : %-6.6s%-26.26s    Tensão         Tensão         Corrente "
                                      "    Potência                 ")),
                    NomeDefeito[TipoDefeito], Cp(TextoImpedancia(c, QStringLiteral("[sólido]"))).b.constData())
         << Cp(QStringLiteral("ID                                                  Pré-Falta       de Falta        de "
                              "Falta     de Curto                 "))
                .b
         << Formata(Cp(QStringLiteral("Barra        Nome            Subestação      Cmp [%5.5s][%6.6s] [%5.5s][%6.6s] "
                                      "[%5.5s][%6.6s] [%6.6s] Empresa         ")),
                    Cp(UnidadeTensao()).b.constData(), "graus", Cp(UnidadeTensao()).b.constData(), "graus",
                    Cp(UnidadeCorrente()).b.constData(), "graus", Cp(UnidadePotencia()).b.constData())
         << QByteArray(122, '=');
  for (const STFault &f : faltas) {
    const int k0 = Principal(f.Modelo);
    for (int k = k0; k < Fim(k0); ++k) {
      const size_t i = size_t(k);
      // The last argument tells FormataTensao whether the component is a phase. The choice is thus
      // made for each line, unlike the spreadsheet, where one factor serves the whole row.
      const Cp vpre(FormataTensao(f.VPre[i], f.Vnom, k < 3)), apre(FormataAngulo(f.AngVPre[i])),
          vf(FormataTensao(f.VFalta[i], f.Vnom, k < 3)), af(FormataAngulo(f.AngVFalta[i])),
          ifa(FormataCorrente(f.IFalta[i], f.Vnom)), ai(FormataAngulo(f.AngIFalta[i]));
      // The first line carries the identity of the bus: 12 + 1 + 15 + 1 + 15 + 2 = 46 characters
      // before the component letter. Continuation lines put a dot in a field of 45 and one space,
      // so the letters align. The power column is filled only for fault types up to CT.
      if (k == k0)
        linhas << Formata("%-12.12s %-15.15s %-15.15s  %c  %7s%8s %7s%8s %7s%8s %8s %-16.16s",
                          Cp(f.Nos).b.constData(), Cp(f.Nome).b.constData(), Cp(f.Subestacao).b.constData(),
                          Letra[k], vpre.b.constData(), apre.b.constData(), vf.b.constData(), af.b.constData(),
                          ifa.b.constData(), ai.b.constData(),
                          Cp(TipoDefeito <= CT ? FormataPotencia(f.ICurto) : QString()).b.constData(),
                          Cp(f.Empresa).b.constData());
      else
        linhas << Formata("%-45.45s %c  %7s%8s %7s%8s %7s%8s                          ", ".", Letra[k],
                          vpre.b.constData(), apre.b.constData(), vf.b.constData(), af.b.constData(),
                          ifa.b.constData(), ai.b.constData());
    }
  }
}

void RelatorioTensoes(QList<QByteArray> &linhas, const std::vector<STVolt> &tensoes, const ContextoRelatorio &c)
{
  const STVolt &bdef = Faltosa(tensoes);
  linhas << QByteArray(121, '=')
         << Cp(QStringLiteral("*****                        RELATÓRIO DE TENSÕES DE DEFEITO EM %1 DO SISTEMA "
                              "ELÉTRICO                       *****")
                   .arg(c.emLinha ? QStringLiteral("UMA LINHA") : QStringLiteral("UMA BARRA")))
                .b
         << Formata("TIPO DE DEFEITO   : %-6.6s%-50.50s                                             ",
                    NomeDefeito[TipoDefeito], Cp(TextoImpedancia(c, QStringLiteral("[SÓLIDO]"))).b.constData());
  // The width passed is that of this section's rule, which the line for a bus is padded to; the
  // contributions section passes 136 for the same reason.
  linhas << LinhaSobDefeito(c, bdef, 121);
  linhas << Cp(QStringLiteral("                                                      Tensão         Tensão      "
                              "Resistência  Reatância                  "))
                .b
         << Cp(QStringLiteral("ID                                                  Pré-Falta       de Falta     "
                              "Equivalente Equivalente                 "))
                .b
         << Formata(Cp(QStringLiteral("Barra        Nome            Subestação      Cmp [%5.5s][%6.6s] [%5.5s][%6.6s] "
                                      "[       pu] [       pu] Empresa         ")),
                    Cp(UnidadeTensao()).b.constData(), "graus", Cp(UnidadeTensao()).b.constData(), "graus")
         << QByteArray(121, '=');
  for (const STVolt &v : tensoes) {
    const int k0 = Principal(v.Modelo);
    for (int k = k0; k < Fim(k0); ++k) {
      const size_t i = size_t(k);
      const Cp vpre(FormataTensao(v.VPre[i], v.Vnom, k < 3)), apre(FormataAngulo(v.AngVPre[i])),
          vf(FormataTensao(v.VFalta[i], v.Vnom, k < 3)), af(FormataAngulo(v.AngVFalta[i]));
      // The main line leaves both impedance columns blank. They are filled by the sequence lines
      // that follow, so a record with only its main line shows no impedance.
      if (k == k0) {
        linhas << Formata("%-12.12s %-15.15s %-15.15s  %c  %7s%8s %7s%8s %11s %11s %-16.16s",
                          Cp(v.Nos).b.constData(), Cp(v.Nome).b.constData(), Cp(v.Subestacao).b.constData(),
                          Letra[k], vpre.b.constData(), apre.b.constData(), vf.b.constData(), af.b.constData(), "",
                          "", Cp(v.Empresa).b.constData());
      } else {
        // Three leading zeros let the sequence values be read with the component index: k = 4
        // gives R2 and X2. Phases have no equivalent here, and their columns are left empty
        // instead of showing the zeros.
        const double r[6] = {0, 0, 0, v.R1, v.R2, v.R0}, x[6] = {0, 0, 0, v.X1, v.X2, v.X0};
        const QByteArray rr = k < 3 ? QByteArray() : FormatFloat("0.000000", r[k]).toLatin1();
        const QByteArray xx = k < 3 ? QByteArray() : FormatFloat("0.000000", x[k]).toLatin1();
        linhas << Formata("%-45.45s %c  %7s%8s %7s%8s %11s %11s                 ", ".", Letra[k],
                          vpre.b.constData(), apre.b.constData(), vf.b.constData(), af.b.constData(),
                          rr.constData(), xx.constData());
      }
    }
  }
}

void RelatorioContribuicoes(QList<QByteArray> &linhas, const std::vector<STCircuit> &circuitos,
                            const std::vector<STVolt> &tensoes, const ContextoRelatorio &c)
{
  // Needed only for the heading; unlike in the spreadsheet, the device lines carry no mark for the
  // faulted bus.
  const STVolt &bdef = Faltosa(tensoes);
  linhas << QByteArray(136, '=')
         << Cp(QStringLiteral("*****                     RELATÓRIO DE CONTRIBUIÇÕES DE CORRENTE DE DEFEITO EM %1 DO "
                              "SISTEMA ELÉTRICO                       *****")
                   .arg(c.emLinha ? QStringLiteral("UMA LINHA") : QStringLiteral("UMA BARRA")))
                .b
         << Formata("TIPO DE DEFEITO   : %-6.6s%-26.26s                                                             "
                    "                       ",
                    NomeDefeito[TipoDefeito], Cp(TextoImpedancia(c, QStringLiteral("[SÓLIDO]"))).b.constData());
  linhas << LinhaSobDefeito(c, bdef, 136);
  linhas << Cp(QStringLiteral("ID                  Subestação      Barra           Subestação      Barra           "
                              "      Corrente De    Corrente Para                  "))
                .b
         << Formata(Cp(QStringLiteral("Nome            Cir De              De              Para            Para      "
                                      "      Cmp [%5.5s][%6.6s] [%5.5s][%6.6s] Empresa         ")),
                    Cp(UnidadeCorrente()).b.constData(), "graus", Cp(UnidadeCorrente()).b.constData(), "graus")
         << QByteArray(136, '=');
  for (const STCircuit &x : circuitos) {
    const int k0 = Principal(x.Modelo);
    for (int k = k0; k < Fim(k0); ++k) {
      const size_t i = size_t(k);
      // Each side's current is formatted with its own base voltage, since the two sides of a
      // transformer differ.
      const Cp i1(FormataCorrente(x.I01[i], x.Vnom01)), a1(FormataAngulo(x.AngI01[i])),
          i2(FormataCorrente(x.I02[i], x.Vnom02)), a2(FormataAngulo(x.AngI02[i]));
      // Name, circuit and the four bus fields take 85 characters before the component letter,
      // matched below by a field of 84 and one space.
      if (k == k0)
        linhas << Formata("%-15.15s %3d %-15.15s %-15.15s %-15.15s %-15.15s  %c  %7s%8s %7s%8s %-16.16s",
                          Cp(x.Nome).b.constData(), x.Circuito, Cp(x.Subestacao01).b.constData(),
                          Cp(x.Nome01).b.constData(), Cp(x.Subestacao02).b.constData(), Cp(x.Nome02).b.constData(),
                          Letra[k], i1.b.constData(), a1.b.constData(), i2.b.constData(), a2.b.constData(),
                          Cp(x.Empresa).b.constData());
      else
        linhas << Formata("%-84.84s %c  %7s%8s %7s%8s                 ", ".", Letra[k], i1.b.constData(),
                          a1.b.constData(), i2.b.constData(), a2.b.constData());
    }
  }
}

} // namespace curto

using namespace curto;

curto::ContextoRelatorio TwSHORTCKT::ContextoDoRelatorio() const
{
  curto::ContextoRelatorio c;
  c.emLinha = PosicaoDivisao != 0;
  // Without a line object the names stay empty and the heading prints blank fields. Either end may
  // also lack a substation, hence the separate tests.
  if (c.emLinha && ltcc) {
    c.linha = DoMotor(ltcc->name());
    if (CONTAINER *s = ltcc->subest01())
      c.subestacao1 = DoMotor(s->name());
    if (CONTAINER *s = ltcc->subest02())
      c.subestacao2 = DoMotor(s->name());
  }
  // The check box alone decides whether the fault has an impedance. zdefeito is copied in both
  // cases, so comImpedancia must be tested before it is used.
  c.comImpedancia = chkImpedanciaDefeito->isChecked();
  c.zdefeito = Zdefeito;
  return c;
}

QString TwSHORTCKT::GravaTexto(const QString &arquivo) const
{
  const curto::ContextoRelatorio c = ContextoDoRelatorio();
  // The rows of the window's tree, not the size of the lists, decide whether the two neighbourhood
  // sections are written. The blank separator lines are added in either case.
  const bool vizinhanca = ArvoreTensoes->model()->rowCount() > 0;
  QList<QByteArray> linhas;
  RelatorioFaltas(linhas, ListaFaltas, c);
  linhas << QByteArray();
  if (vizinhanca)
    RelatorioTensoes(linhas, ListaTensoes, c);
  linhas << QByteArray();
  if (vizinhanca)
    RelatorioContribuicoes(linhas, ListaCircuitos, ListaTensoes, c);
  // An empty result means success to SalvaRelatorio; any other text is shown to the user as the
  // error.
  return textorel::GravaLinhas(arquivo, linhas);
}

void TwSHORTCKT::SalvaRelatorio(int tipo)
{
  // Type 1 is text and any other value the spreadsheet. The filter and the extension of the dialog
  // follow from this choice.
  const bool texto = tipo == 1;
  PedidoArquivo p;
  p.salvar = true;
  p.titulo = QStringLiteral("Salvar Relatório");
  p.filtro = Texto(texto ? 1903 : 1902);
  p.extensao = texto ? "txt" : "xlsx";
  p.confirmaSobrescrita = true;
  // Leaving the dialog without a file ends here, before any message is shown or anything is
  // written.
  if (!DialogoArquivo(p))
    return;
  if (wMSG)
    wMSG->Mensagem(Texto(1080), -1, 100);
  if (!texto) {
    // The progress message stays open while the workbook is written and is closed before success
    // is announced. A failure is reported first, while it is still open.
    const int r = GravaPlanilha(p.nome);
    if (r != 0)
      MsgErroId(1048);
    if (wMSG)
      wMSG->close();
    if (r == 0)
      MsgAvisoId(1041);
    return;
  }
  // The text path returns a description instead of a code, so the user sees its own wording rather
  // than a fixed message.
  const QString erro = GravaTexto(p.nome);
  if (wMSG)
    wMSG->close();
  if (erro.isEmpty())
    MsgAvisoId(1042);
  else
    MsgErro(erro);
}
