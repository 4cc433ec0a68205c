// The graph recorder window's commands driven by events offscreen: zoom over the charts, keys
// and wheel, fonts, the pointer read-out, renaming by double click, drags, the series menu,
// images, table exports and their messages, the chart options and the derived curves.
#include "registro.h"

#include "Nucleo/Export/Exportar.h"
#include "Nucleo/Graficos/Uvsim_curvas.h"
#include "Nucleo/Graficos/Uvsimconf.h"
#include "Nucleo/Plataforma/Textos.h"
#include "Nucleo/Uprompt.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QColorDialog>
#include <QComboBox>
#include <QFile>
#include <QFontDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QMimeData>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <QtEndian>

#include <functional>

namespace {

// Two voltage meters over 11 recorded times, the window shown and active.
struct Comandos : Registro
{
  // Created last in the constructor and deleted in the destructor, which runs before the base's,
  // so the window goes away while SistemaAtual and EventosAtuais are still set.
  TwVSIM_MEDIDOR *j = nullptr;
  // The values given to v2 and v3, kept to compute expectations: a rises from 1.0 to 1.1 and b
  // falls from 0.5 to 0.3. They stay at least 0.5 apart, so a pointer close to one curve is never
  // close to the other.
  std::vector<double> a, b;
  Comandos()
  {
    std::vector<double> t;
    for (int i = 0; i <= 10; ++i) {
      t.push_back(i);
      a.push_back(1.0 + 0.01 * i);
      b.push_back(0.5 - 0.02 * i);
    }
    // Replaces the times 0, 1, 2 set by the base constructor; 11 times match the 11 samples of
    // each meter.
    Tempos(t);
    Amostras(caso.v2, a);
    Amostras(caso.v3, b);
    // The current system is set before the window is built; a window loading its meters with no
    // system has an empty tree, as the messages test shows.
    Monta();
    j = new TwVSIM_MEDIDOR(nullptr);
    // A fixed size keeps the pixel searches and the photos repeatable.
    j->resize(999, 635);
    j->show();
    // The tests look up pixels and press menu shortcuts, so the window has to be laid out and
    // active before the first of them runs.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(j));
    j->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(j));
  }
  ~Comandos() override { delete j; }
  // Asks the window at each call, since changing the layout or pressing Ctrl+Tab can change the
  // selected chart.
  TGrafico *G() const { return j->GraficoAtual(); }
  // Finds an action by its object name. A name that matches nothing gives null, and the tests use
  // the result directly, so renaming an action means changing its name here too.
  QAction *Acao(const char *nome) const { return j->findChild<QAction *>(nome); }
  // Drops v2 and then v3, in this order: the tests take Serie(0) as the curve of a and Serie(1) as
  // that of b. The repaint at the end brings the layout up to date before pixels are asked for.
  void Plota(TGrafico *g, bool direito = false)
  {
    Solta(*j, caso.v2, g, direito);
    Solta(*j, caso.v3, g, direito);
    j->AtualizaBotoes();
    g->RepintaJa();
  }
};

// The visible span of the time axis; a zoom shows as the ratio of two such widths.
double Largura(const TGrafico *g) { return g->Maximo(Eixo::Inferior) - g->Minimo(Eixo::Inferior); }

// Delivers one event straight to the viewport. sendEvent is synchronous, so whatever the event
// causes, a modal prompt included, has finished when this returns; scripted answers must be set
// before the call.
void Mouse(TGrafico *g, QEvent::Type t, QPoint p, Qt::MouseButton b = Qt::NoButton,
           Qt::KeyboardModifiers m = Qt::NoModifier)
{
  QMouseEvent e(t, p, g->viewport()->mapToGlobal(p), b, t == QEvent::MouseMove ? Qt::MouseButtons(b) : Qt::MouseButtons(b),
                m);
  QApplication::sendEvent(g->viewport(), &e);
}

// Turns the wheel over the centre of the plot. A delta of 120 is one usual notch, positive when
// the wheel turns away from the user.
void Roda(TGrafico *g, int delta, Qt::KeyboardModifiers m = Qt::NoModifier)
{
  const QPointF p = g->RetanguloPlot().center();
  QWheelEvent e(p, g->viewport()->mapToGlobal(p), {}, {0, delta}, Qt::NoButton, m, Qt::NoScrollPhase, false);
  QApplication::sendEvent(g->viewport(), &e);
}

// A pixel of the chart on the given part: searched along the plot's middle row and column and
// along a row just under its top (the legend's first item).
QPoint Ponto(const TGrafico *g, TGrafico::Parte parte, Eixo eixo = Eixo::Inferior)
{
  // The candidates are tried in order and the first hit wins: the middle column from top to bottom
  // meets the chart title and the bottom axis title, the middle row meets the vertical axis
  // titles, and six rows 4 to 14 pixels below the plot's top meet the legend symbols.
  const QRectF plot = g->RetanguloPlot();
  std::vector<QPoint> pontos;
  for (int y = 0; y < g->height(); ++y)
    pontos.emplace_back(static_cast<int>(plot.center().x()), y);
  for (int x = 0; x < g->width(); ++x) {
    pontos.emplace_back(x, static_cast<int>(plot.center().y()));
    for (int d = 4; d <= 14; d += 2)
      pontos.emplace_back(x, static_cast<int>(plot.top()) + d);
  }
  for (QPoint p : pontos) {
    const TGrafico::Acerto a = g->ParteEm(p);
    // The axis is compared for axis titles only; for other parts the argument has no effect.
    if (a.parte == parte && (parte != TGrafico::Parte::TituloEixo || a.eixo == eixo))
      return p;
  }
  // A non-fatal failure: the test goes on with the point (0, 0), so later failures in the same
  // case may only follow from this one.
  ADD_FAILURE() << "no pixel on the part";
  return {};
}

QPoint PixelDe(const TGrafico *g, double x, double y, Eixo e = Eixo::Esquerdo)
{
  // Rounds to the nearest pixel, so converting the pixel back gives a value slightly off x and y.
  return QPointF(g->PixelDoValor(Eixo::Inferior, x), g->PixelDoValor(e, y)).toPoint();
}

// The one-value prompt that the next command opens: its label, then Ok with the text (or Cancelar).
void NoPrompt(QString *rotulo, const QString &texto, bool ok = true)
{
  // Must be called before the command, because the prompt blocks until it is answered. The lambda
  // copies the text but keeps only the pointer to the label, so the caller's QString has to live
  // until the prompt has closed.
  NoProximoModal([=](QWidget *w) {
    auto *p = qobject_cast<TwPROMPT *>(w);
    // Leaves this callback only, not the test; the label then stays empty and the caller's
    // comparison of it fails as well.
    ASSERT_NE(p, nullptr);
    *rotulo = p->labelCaption->text();
    EXPECT_EQ(p->windowTitle(), "Grafico");
    p->EditPrompt->setText(texto);
    (ok ? p->ButtonOk : p->ButtonCancelar)->click();
  });
}

// A table written by the exporter, read back: column titles and rows of numbers.
struct Tabela
{
  QStringList titulos;
  // One inner vector per line of the file, with the time in column 0.
  std::vector<std::vector<double>> linhas;
};

// Reads a file in one of the four export formats. Each has its own heading, which is skipped or
// searched for first; the rows of numbers are then read by one shared loop.
Tabela Le(const QString &caminho, int formato)
{
  QFile f(caminho);
  EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << caminho.toStdString();
  // Files are read as Latin-1 with CR LF line ends. A final line end yields one last empty string,
  // which stops the row loop below.
  const QStringList linhas = QString::fromLatin1(f.readAll()).split("\r\n");
  Tabela t;
  const QString sep = formato == Exportar::FormatoTexto ? "\t" : formato == Exportar::FormatoCsv ? "," : formato == Exportar::FormatoCsvPontoVirgula ? ";" : "\t";
  int i = 0;
  // Here the titles are not on one line: they follow a heading, one per line behind a leading
  // character that mid(1) drops, up to a blank line. The numbers come after "dados = [".
  if (formato == Exportar::FormatoMatlab) {
    while (i < linhas.size() && linhas[i] != "Descricao das Colunas da Matriz:")
      ++i;
    for (++i; i < linhas.size() && !linhas[i].isEmpty(); ++i)
      t.titulos << linhas[i].mid(1);
    while (i < linhas.size() && linhas[i] != "dados = [")
      ++i;
    ++i;
  } else {
    // The text format opens with any number of # and blank lines, while the two CSV formats have
    // exactly one line before the titles.
    if (formato == Exportar::FormatoTexto)
      while (i < linhas.size() && (linhas[i].startsWith('#') || linhas[i].isEmpty()))
        ++i;
    else
      ++i;  // title and date
    // value() gives an empty string past the end, so a file cut short leads to failed comparisons
    // and not to a crash.
    t.titulos = linhas.value(i++).split(sep);
  }
  // A blank line ends the rows in the plain formats and "];" ends them in the matrix.
  for (; i < linhas.size() && !linhas[i].isEmpty() && linhas[i] != "];"; ++i) {
    std::vector<double> v;
    for (const QString &c : linhas[i].split(sep))
      v.push_back(c.toDouble());
    t.linhas.push_back(v);
  }
  return t;
}

// The directory may already exist from another test; mkpath accepts that and leaves the files in
// it.
QString Pasta()
{
  const QString p = QString::fromLocal8Bit(qgetenv("TEST_TMPDIR")) + "vsim_comandos/";
  QDir().mkpath(p);
  return p;
}

} // namespace

// Table of zoom commands. Each case starts with both charts at full width, runs its optional
// preparation and its command, and compares both widths with the full one, which tells commands
// for all charts from those for the selected chart. The steps after the table build on each other.
TEST_F(Comandos, ZoomSincronizadoTecladoERoda)
{
  Acao("mnuGrafico2H")->trigger();
  TGrafico *g1 = j->Graficos()[0], *g2 = j->Graficos()[1];
  Plota(g1);
  Plota(g2);
  // Selects g1 again after both charts were filled, so that G() in the cases below is g1.
  j->DefineGraficoAtual(g1);
  const double w0 = Largura(g1);
  ASSERT_GT(w0, 0);
  struct Caso
  {
    const char *nome;
    std::function<void()> antes, acao;
    // For example, the wheel towards the user starts from 0.8 on both charts and multiplies the
    // selected one by 1.1: 0.8 * 1.1 = 0.88 there, still 0.8 on the other.
    double selecionado, outro;   // bottom-axis widths as fractions of the full one
  };
  // The chart is looked up when the key is pressed, not when the table is built.
  auto tecla = [this](Qt::Key k, Qt::KeyboardModifiers m) {
    return [this, k, m] { QTest::keyClick(G(), k, m); };
  };
  // Zooms every chart to 0.8 of its width, which makes it both a case of its own and the
  // preparation for cases that need a zoomed start.
  auto ambos = [this] { Acao("mnuAumentarZoom2")->trigger(); };
  const std::vector<Caso> casos = {
      {"menu zooms both charts", {}, ambos, 0.8, 0.8},
      {"keypad + zooms the selected chart", {}, tecla(Qt::Key_Plus, Qt::KeypadModifier), 0.8, 1},
      {"keypad - zooms it out", ambos, tecla(Qt::Key_Minus, Qt::KeypadModifier), 1, 0.8},
      {"main row 0 is the menu's: both restored", ambos, tecla(Qt::Key_0, Qt::NoModifier), 1, 1},
      {"keypad 0 restores the selected chart only", ambos, tecla(Qt::Key_0, Qt::KeypadModifier), 1, 0.8},
      {"wheel away: 0.9", {}, [this] { Roda(G(), 120); }, 0.9, 1},
      {"wheel away with Shift: 0.75", {}, [this] { Roda(G(), 120, Qt::ShiftModifier); }, 0.75, 1},
      {"wheel towards: 1.1", ambos, [this] { Roda(G(), -120); }, 0.88, 0.8},
      {"double click on the plot restores", ambos,
       [this] {
         const QPoint p = G()->RetanguloPlot().center().toPoint();
         // The order in which Qt reports a real double click: press, release, then the double
         // click in place of a second press.
         Mouse(G(), QEvent::MouseButtonPress, p, Qt::LeftButton);
         Mouse(G(), QEvent::MouseButtonRelease, p, Qt::LeftButton);
         Mouse(G(), QEvent::MouseButtonDblClick, p, Qt::LeftButton);
       },
       1, 0.8},
  };
  for (const Caso &c : casos) {
    SCOPED_TRACE(c.nome);
    for (TGrafico *g : {g1, g2})
      g->DesfazZoom();
    // An empty std::function tests false; calling it would throw.
    if (c.antes)
      c.antes();
    c.acao();
    EXPECT_NEAR(Largura(g1) / w0, c.selecionado, 0.02);
    EXPECT_NEAR(Largura(g2) / w0, c.outro, 0.02);
    // No zoom command may change which chart is selected.
    EXPECT_EQ(j->GraficoAtual(), g1);
  }

  // Ctrl+Shift+Right: half the visible range towards later times.
  g1->DesfazZoom();
  // Zooms first, so the step is measured on a visible range smaller than the full one: with 8
  // seconds visible the minimum moves by 4.
  ambos();
  const double min = g1->Minimo(Eixo::Inferior), w = Largura(g1);
  QTest::keyClick(g1, Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_NEAR(g1->Minimo(Eixo::Inferior) - min, w / 2, 1e-9);
  // Ctrl+Tab: the next chart, wrapping.
  QTest::keyClick(g1, Qt::Key_Tab, Qt::ControlModifier);
  EXPECT_EQ(j->GraficoAtual(), g2);
  QTest::keyClick(g2, Qt::Key_Tab, Qt::ControlModifier);
  // With two charts, the second Ctrl+Tab has to come back to the first.
  EXPECT_EQ(j->GraficoAtual(), g1);
  // Delete clears the selected chart.
  QTest::keyClick(g1, Qt::Key_Delete);
  EXPECT_EQ(g1->NumSeries(), 0);
  EXPECT_EQ(g2->NumSeries(), 2);

  // One chart: the menu zooms pltCrv alone.
  Acao("mnuGrafico1")->trigger();
  // Fatal because the rest needs the single chart. It is fetched anew below, since g1 and g2
  // belong to the former layout.
  ASSERT_EQ(j->Graficos().size(), 1);
  ambos();
  EXPECT_TRUE(j->GraficoAtual()->Ampliado());
}

// Font sizes and the right axis's displacement. Unlike the zoom table, the cases here run in
// sequence, each starting from the size the previous one left, so their order matters.
TEST_F(Comandos, FontesEntre8E26EDeslocamentoDoEixo)
{
  Acao("mnuGrafico2V")->trigger();
  auto titulo = [this](int i) { return j->Graficos()[i]->AparenciaAtual().fonteTitulo.pixelSize(); };
  auto rotulos = [this](int i) { return j->Graficos()[i]->AparenciaAtual().eixos[1].fonteRotulos.pixelSize(); };
  struct Caso
  {
    const char *nome;
    std::function<void()> acao;
    int tamanho;
    float escala;
  };
  // The title starts at 16 pixels. The menu changes it by 8: 24 is 1.5 times 16, the next 32 is
  // above 26 and 0 is below 8, so both are refused and leave size and scale alone. The wheel
  // changes the scale by 0.1: 16 * 0.6 = 9.6, rounded to 10.
  const std::vector<Caso> casos = {
      {"Aumentar Fonte", [this] { Acao("mnuAumentarFonte")->trigger(); }, 24, 1.5f},
      {"again: 32 refused", [this] { Acao("mnuAumentarFonte")->trigger(); }, 24, 1.5f},
      {"Restaurar Fonte", [this] { Acao("mnuRestaurarFonte")->trigger(); }, 16, 1.0f},
      {"Reduzir Fonte", [this] { Acao("mnuReduzirFonte")->trigger(); }, 8, 0.5f},
      {"again: 0 refused", [this] { Acao("mnuReduzirFonte")->trigger(); }, 8, 0.5f},
      {"Ctrl with the wheel towards the user", [this] { Roda(G(), -120, Qt::ControlModifier); }, 10, 0.6f},
      {"Ctrl with the wheel away", [this] { Roda(G(), 120, Qt::ControlModifier); }, 8, 0.5f},
  };
  for (const Caso &c : casos) {
    SCOPED_TRACE(c.nome);
    c.acao();
    EXPECT_NEAR(j->EscalaFonte(), c.escala, 1e-5);
    // A font command reaches every chart, not only the selected one.
    for (int i : {0, 1}) {
      EXPECT_EQ(titulo(i), c.tamanho);
      // Label fonts stay two pixels below the title and are not scaled on their own: at 1.5 they
      // are 22, where 14 * 1.5 would give 21.
      EXPECT_EQ(rotulos(i), c.tamanho - 2);
    }
  }

  // The right axis moves by 10 pixels from the menu, 2 (10 with Shift) with Alt and the wheel,
  // only while it carries series.
  TGrafico *g = G();
  Plota(g, true);
  const int d0 = g->DeslocamentoMinimo(Eixo::Direito);
  // The menu is never opened here, so its signal is emitted by hand to refresh the actions as an
  // opening would.
  emit j->findChild<QMenu *>("mnuExibir")->aboutToShow();
  Acao("mnuEixoCima")->trigger();
  EXPECT_EQ(g->DeslocamentoMinimo(Eixo::Direito), d0 + 10);
  Roda(g, 120, Qt::AltModifier);
  // The wheel turned away lowers the value, opposite to the menu's upward step: 10 - 2 = 8, and
  // with Shift 8 - 10 = -2.
  EXPECT_EQ(g->DeslocamentoMinimo(Eixo::Direito), d0 + 8);
  Roda(g, 120, Qt::AltModifier | Qt::ShiftModifier);
  EXPECT_EQ(g->DeslocamentoMinimo(Eixo::Direito), d0 - 2);
  emit j->findChild<QMenu *>("mnuExibir")->aboutToShow();
  EXPECT_TRUE(Acao("mnuEixoBaixo")->isEnabled());
  j->LimpaGrafico(g);
  // The same meters on the left axis: the wheel must now leave the displacement at -2 from the
  // start.
  Plota(g, false);
  Roda(g, 120, Qt::AltModifier);
  EXPECT_EQ(g->DeslocamentoMinimo(Eixo::Direito), d0 - 2) << "no series on the right axis";
  emit j->findChild<QMenu *>("mnuExibir")->aboutToShow();
  EXPECT_FALSE(Acao("mnuEixoBaixo")->isEnabled());
}

// Moving the pointer writes the name of a nearby series to status panel 0 and the coordinates to
// panel 2. Leaving the plot empties both, while being far from every curve empties only the name.
TEST_F(Comandos, LeituraDoPonteiro)
{
  TGrafico *g = G();
  Plota(g);
  const QString a = g->Serie(0)->Titulo();
  struct Caso
  {
    const char *nome;
    QPoint p;
    QString serie;
    bool leitura;
  };
  // At x = 2.6 the sample of second 2 is meant. The first point lies 0.01 above a[2] = 1.02, near
  // enough to name the series; the second lies 0.12 above b[2] = 0.46, at 0.58, too far for any
  // name.
  const std::vector<Caso> casos = {
      {"on a sample of the second 2", PixelDe(g, 2.6, 1.02 + 0.01), a, true},
      {"second 2 but 0.12 away", PixelDe(g, 2.6, b[2] + 0.12), "", true},
      {"outside the plot", QPoint(2, 2), "", false},
  };
  for (const Caso &c : casos) {
    SCOPED_TRACE(c.nome);
    Mouse(g, QEvent::MouseMove, c.p);
    EXPECT_EQ(j->PainelStatus(0)->text(), c.serie);
    // Computed back from the pixel, not from the table's values: rounding to whole pixels shifts
    // them by more than the third decimal may forgive.
    const QString leitura = "(X,Y) = ( " + QString::number(g->ValorDoPixel(Eixo::Inferior, c.p.x()), 'f', 3) +
                            " , " + QString::number(g->ValorDoPixel(Eixo::Esquerdo, c.p.y()), 'f', 3) + " )";
    EXPECT_EQ(j->PainelStatus(2)->text(), c.leitura ? leitura : QString());
  }
}

// Double clicks on the parts of a chart that carry a text. Each opens the same prompt with its own
// label, and the text is read back through the chart to see where the new name went.
TEST_F(Comandos, RenomeiaPorDuploClique)
{
  TGrafico *g = G();
  Plota(g);
  struct Caso
  {
    const char *nome;
    TGrafico::Parte parte;
    // Only the axis title cases use this; the others carry the bottom axis as a filler.
    Eixo eixo;
    const char *rotulo;
    std::function<QString()> texto;
    bool ok;
  };
  const std::vector<Caso> casos = {
      {"title", TGrafico::Parte::Titulo, Eixo::Inferior, "Renomear Grafico:", [g] { return g->Titulo(); }, true},
      {"left axis", TGrafico::Parte::TituloEixo, Eixo::Esquerdo, "Renomear eixo vertical esquerdo:",
       [g] { return g->TituloEixo(Eixo::Esquerdo); }, true},
      {"bottom axis", TGrafico::Parte::TituloEixo, Eixo::Inferior, "Renomear eixo horizontal:",
       [g] { return g->TituloEixo(Eixo::Inferior); }, true},
      {"legend symbol", TGrafico::Parte::SimboloLegenda, Eixo::Inferior, "Renomear Legenda:",
       [g] { return g->Serie(0)->Titulo(); }, true},
      {"cancelled", TGrafico::Parte::Titulo, Eixo::Inferior, "Renomear Grafico:", [g] { return g->Titulo(); }, false},
  };
  for (const Caso &c : casos) {
    SCOPED_TRACE(c.nome);
    // Searched again for each case, because a renamed title or legend can move the other parts;
    // the repaint at the end of the loop prepares the next search.
    const QPoint p = Ponto(g, c.parte, c.eixo);
    const QString antes = c.texto();
    QString rotulo;
    // Set before the clicks: the prompt opens and closes inside the last Mouse call, so the label
    // can be checked right after it.
    NoPrompt(&rotulo, "Novo nome", c.ok);
    Mouse(g, QEvent::MouseButtonPress, p, Qt::LeftButton);
    Mouse(g, QEvent::MouseButtonRelease, p, Qt::LeftButton);
    Mouse(g, QEvent::MouseButtonDblClick, p, Qt::LeftButton);
    EXPECT_EQ(rotulo, c.rotulo);
    EXPECT_EQ(c.texto(), c.ok ? QString("Novo nome") : antes);
    g->RepintaJa();
  }
}

// Drag and drop onto a chart: meters from the tree, a whole chart, and data that has to be
// refused. The half of the chart under the pointer chooses the vertical axis.
TEST_F(Comandos, ArrastaMedidoresEGraficos)
{
  Acao("mnuGrafico2H")->trigger();
  TGrafico *g1 = j->Graficos()[0], *g2 = j->Graficos()[1];
  const ArvoreMedidores *arv = j->Arvore();
  const QModelIndex no = arv->NoDoMedidor(caso.v2);
  // Plays a whole drag and returns whether the chart accepted the move. As in a real drag, an
  // accepted move is followed by a drop and a refused one by a leave. Takes ownership of the data,
  // which the events only point to, so it is deleted after the last event.
  auto solta = [&](TGrafico *g, QMimeData *d, QPoint p) {
    QDragEnterEvent entra(p, Qt::CopyAction, d, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(g->viewport(), &entra);
    QDragMoveEvent move(p, Qt::CopyAction, d, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(g->viewport(), &move);
    const bool aceito = move.isAccepted();
    if (aceito) {
      QDropEvent drop(p, Qt::CopyAction, d, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(g->viewport(), &drop);
    } else {
      QDragLeaveEvent sai;
      QApplication::sendEvent(g->viewport(), &sai);
    }
    delete d;
    return aceito;
  };
  // At three quarters and one quarter of the width, well away from the middle where the axis
  // changes.
  const QPoint direita(g1->width() * 3 / 4, g1->height() / 2), esquerda(g1->width() / 4, g1->height() / 2);

  EXPECT_TRUE(solta(g1, arv->mimeData({no}), direita));
  ASSERT_EQ(g1->NumSeries(), 1);
  EXPECT_EQ(g1->Serie(0)->EixoVertical(), Eixo::Direito);
  EXPECT_TRUE(solta(g1, arv->mimeData({arv->NoDoMedidor(caso.v3)}), esquerda));
  EXPECT_EQ(g1->Serie(1)->EixoVertical(), Eixo::Esquerdo);
  EXPECT_FALSE(solta(g1, arv->mimeData({arv->index(0, 0)}), esquerda)) << "an island node";
  EXPECT_FALSE(solta(g1, j->MimeGrafico(g1), esquerda)) << "a chart on itself";
  EXPECT_FALSE(solta(g1, new QMimeData, esquerda));
  {
    auto *d = new QMimeData;
    // The right MIME type is not enough: the content has to belong to this window's tree.
    d->setData(ArvoreMedidores::TipoMime, "12345 0");
    EXPECT_FALSE(solta(g1, d, esquerda)) << "nodes of another tree";
  }

  // A chart with Ctrl onto another: copies of its series and titles; the source keeps its own.
  g1->DefineTitulo("Origem");
  EXPECT_TRUE(solta(g2, j->MimeGrafico(g1), esquerda));
  EXPECT_EQ(g2->NumSeries(), 2);
  EXPECT_EQ(g2->Titulo(), "Origem");
  EXPECT_EQ(g1->NumSeries(), 2);
  // Fatal, because sample 5 is read from both series next.
  ASSERT_EQ(g2->Serie(0)->Conta(), g1->Serie(0)->Conta());
  EXPECT_FLOAT_EQ(g2->Serie(0)->Y()[5], g1->Serie(0)->Y()[5]);

  // With one axis only, the whole chart is the left axis's.
  Acao("mnuEixosVerticais")->trigger();
  // Emptied first, so that Serie(0) is the meter dropped next and not a copy from g1.
  j->LimpaGrafico(g2);
  EXPECT_TRUE(solta(g2, arv->mimeData({no}), direita));
  // The drop was at three quarters of the width, which gave the right axis while both axes were in
  // use.
  EXPECT_EQ(g2->Serie(0)->EixoVertical(), Eixo::Esquerdo);

  // The hint while a meter is over the right half.
  Acao("mnuEixosVerticais")->trigger();
  // Written out instead of calling solta, because the photo has to be taken between the move and
  // the leave, while the hint is on screen.
  QMimeData *d = arv->mimeData({no});
  QDragEnterEvent entra(direita, Qt::CopyAction, d, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(g1->viewport(), &entra);
  QDragMoveEvent move(direita, Qt::CopyAction, d, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(g1->viewport(), &move);
  g1->RepintaJa();
  SalvaFoto(j, "vsim_dica_arrasto");
  QDragLeaveEvent sai;
  QApplication::sendEvent(g1->viewport(), &sai);
  delete d;
}

// The menu of one series, from the right click that opens it to the removal of the last series.
// The menu remembers its series after closing, so the actions triggered later still apply to it.
TEST_F(Comandos, MenuDaSerie)
{
  TGrafico *g = G();
  Plota(g);
  TSerie *s = g->Serie(0);
  // A right click on the series' legend symbol opens the series menu, not the chart's.
  const QPoint p = Ponto(g, TGrafico::Parte::SimboloLegenda);
  bool aberto = false;
  // An open popup runs its own event loop and blocks the click below. The timer, queued
  // beforehand, fires inside that loop, notes which menu is open and closes it.
  QTimer::singleShot(0, [&] {
    QWidget *m = QApplication::activePopupWidget();
    aberto = m == j->MenuSerie();
    if (m) {
      SalvaFoto(m, "vsim_menu_serie");
      m->close();
    }
  });
  Mouse(g, QEvent::MouseButtonPress, p, Qt::RightButton);
  Mouse(g, QEvent::MouseButtonRelease, p, Qt::RightButton);
  EXPECT_TRUE(aberto);
  EXPECT_EQ(j->SerieDoMenu(), s);

  // Colour submenu: 10 of the 19 palette colours, a separator, "Mais cores...".
  const QList<QAction *> cores = j->findChild<QMenu *>("mnuCorSerie")->actions();
  // 10 colours + 1 separator + 1 entry = 12. Fatal, because the entries are used by index up to
  // 11.
  ASSERT_EQ(cores.size(), 12);
  EXPECT_EQ(TGrafico::Paleta().size(), 19);
  for (int i = 0; i < 10; ++i)
    EXPECT_EQ(cores[i]->data().value<QColor>(), TGrafico::Paleta()[i]);
  EXPECT_TRUE(cores[10]->isSeparator());
  EXPECT_EQ(cores[11]->text(), "Mais cores...");

  struct Caso
  {
    const char *nome;
    std::function<void()> acao;
    std::function<bool()> confere;
  };
  // The first case changes nothing and so sees the initial width of 2; it has to stay ahead of
  // those that set the width.
  const std::vector<Caso> casos = {
      {"width 2 ticks Média", [] {}, [this] { return Acao("mnuEspessuraMedia")->isChecked(); }},
      {"Fina", [this] { Acao("mnuEspessuraFina")->trigger(); }, [s] { return s->Largura() == 1; }},
      {"Grossa", [this] { Acao("mnuEspessuraGrossa")->trigger(); }, [s] { return s->Largura() == 3; }},
      {"Tracejado", [this] { Acao("mnuTracadoTracejado")->trigger(); }, [s] { return s->Estilo() == Qt::DashLine; }},
      {"Pontilhado", [this] { Acao("mnuTracadoPontilhado")->trigger(); }, [s] { return s->Estilo() == Qt::DotLine; }},
      {"colour 3", [&] { cores[3]->trigger(); }, [s] { return s->Cor() == TGrafico::Paleta()[3]; }},
      {"Mais cores...",
       [&] {
         // The colour dialog is modal, so its answer is prepared before the action that opens it.
         NoProximoModal([](QWidget *w) {
           auto *d = qobject_cast<QColorDialog *>(w);
           ASSERT_NE(d, nullptr);
           d->setCurrentColor(QColor(1, 2, 3));
           d->accept();
         });
         cores[11]->trigger();
       },
       [s] { return s->Cor() == QColor(1, 2, 3); }},
  };
  for (const Caso &c : casos) {
    SCOPED_TRACE(c.nome);
    // The tick in the width submenu is checked after this signal, emitted by hand as the submenu
    // is not opened.
    emit j->findChild<QMenu *>("mnuEspessuraSerie")->aboutToShow();
    c.acao();
    EXPECT_TRUE(c.confere());
  }

  QString rotulo;
  NoPrompt(&rotulo, "Tensão A");
  Acao("mnuRenomearSerie")->trigger();
  EXPECT_EQ(rotulo, "Renomear serie:");
  EXPECT_EQ(s->Titulo(), "Tensão A");

  // Deleting the last series resets the chart but keeps the kind: a meter of that kind dropped
  // afterwards keeps the axis titles.
  Acao("mnuRemoverSerie")->trigger();
  // The removed series was s, so s is not used from here on.
  EXPECT_EQ(g->NumSeries(), 1);
  // Opening the menu is what chooses the series to remove, and it blocks; this timer closes it at
  // once.
  QTimer::singleShot(0, [] {
    if (QWidget *m = QApplication::activePopupWidget())
      m->close();
  });
  j->AbreMenuSerie(g->Serie(0), {});
  Acao("mnuRemoverSerie")->trigger();
  EXPECT_EQ(g->NumSeries(), 0);
  EXPECT_EQ(g->Titulo(), "Nenhum Grafico Exibido");
  EXPECT_EQ(j->TipoAtual(), "VOLTm");
  // The chart is empty, yet both meters still count as plotted, in line with the kind being kept.
  EXPECT_EQ(j->MedidoresPlotados().size(), 2);
}

// Saves the chart as a bitmap through a scripted file dialog and copies it to the clipboard; both
// images must have the chart's size in pixels.
TEST_F(Comandos, ImagemDoGraficoEmBitmapENaAreaDeTransferencia)
{
  TGrafico *g = G();
  Plota(g);
  g->DefineTitulo("Módulo da Tensão");
  const QString arquivo = Pasta() + "imagem.bmp";
  // Makes sure the file read below was written by this run.
  QFile::remove(arquivo);
  roteiro().EsperaArquivo(arquivo);
  j->findChild<QToolButton *>("tbSalvarImagem")->click();
  ASSERT_EQ(roteiro().Pedidos().size(), 1u);
  const PedidoArquivo &p = roteiro().Pedidos()[0].arquivo;
  EXPECT_EQ(p.titulo, "Salvar Imagem");
  EXPECT_EQ(p.nome, "Módulo da Tensão");
  EXPECT_EQ(p.filtro, "Windows Bitmap (*.bmp )|*.bmp");
  QFile f(arquivo);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray b = f.readAll();
  // Enough bytes for the header fields read below, the last of which ends at byte 25.
  ASSERT_GT(b.size(), 26);
  EXPECT_EQ(b.left(2), "BM");
  auto le32 = [&b](int i) { return qFromLittleEndian<qint32>(b.constData() + i); };
  EXPECT_EQ(le32(18), g->width());
  // In a bitmap header the width is at byte 18 and the height at byte 22; the height is negative
  // when the rows are stored from the top down, hence the absolute value.
  EXPECT_EQ(std::abs(le32(22)), g->height());

  // An image left there earlier cannot pass for the copied one.
  QApplication::clipboard()->clear();
  j->CopiaImagem(g);
  EXPECT_EQ(QApplication::clipboard()->image().size(), g->size());
}

// Exports the chart's series and then all meters in each of the four formats, and reads the files
// back with Le. Two file requests are made per format.
TEST_F(Comandos, DadosDoGraficoEDeTodosOsMedidores)
{
  TGrafico *g = G();
  Plota(g);
  g->DefineTitulo("Tensões\nsegunda linha");
  const QString pasta = Pasta();
  struct Formato
  {
    // The position of the filter in the file dialog, counted from 1, decides the format; the rows
    // below pair each position with the reader's format.
    int indiceFiltro, formato;
    const char *arquivo;
  };
  const Formato formatos[] = {{1, Exportar::FormatoTexto, "g.txt"},
                              {2, Exportar::FormatoCsvPontoVirgula, "g.csv"},
                              {3, Exportar::FormatoCsv, "g2.csv"},
                              {4, Exportar::FormatoMatlab, "g.m"}};
  for (const Formato &f : formatos) {
    SCOPED_TRACE(f.arquivo);
    roteiro().EsperaArquivo(pasta + f.arquivo, f.indiceFiltro);
    Acao("mnuSalvarDados")->trigger();
    ASSERT_FALSE(roteiro().Pedidos().empty());
    const PedidoArquivo &p = roteiro().Pedidos().back().arquivo;
    EXPECT_EQ(p.titulo, "Exportar Medidores do Grafico");
    EXPECT_EQ(p.nome, "Tensões") << "the title's first line";
    const Tabela t = Le(pasta + f.arquivo, f.formato);
    EXPECT_EQ(t.titulos, QStringList({"tempo [[s]]", "[SE] V2 [pu]", "[SE] V3 [pu]"}));
    ASSERT_EQ(t.linhas.size(), a.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
      // Times are whole numbers and compared tightly; the samples get 1e-5, to allow for the
      // precision lost on their way to the file.
      EXPECT_NEAR(t.linhas[i][0], static_cast<double>(i), 1e-9);
      EXPECT_NEAR(t.linhas[i][1], a[i], 1e-5);
      EXPECT_NEAR(t.linhas[i][2], b[i], 1e-5);
    }

    const QString todos = pasta + "todos" + f.arquivo;
    roteiro().EsperaArquivo(todos, f.indiceFiltro);
    j->findChild<QToolButton *>("tbSalvarMedidores")->click();
    EXPECT_EQ(roteiro().Pedidos().back().arquivo.titulo, "Exportar Todos os Medidores");
    const Tabela m = Le(todos, f.formato);
    // The time column is headed differently from the chart's export, where it reads "tempo [[s]]".
    EXPECT_EQ(m.titulos, QStringList({"tempo [segundos]", "[SE] V2 [pu]", "[SE] V3 [pu]"}));
    ASSERT_EQ(m.linhas.size(), a.size());
    EXPECT_NEAR(m.linhas[4][1], a[4], 1e-5);
    EXPECT_NEAR(m.linhas[10][2], b[10], 1e-5);
  }
  // Requests alternate between chart and all meters, so index 1 is the first export of all meters.
  EXPECT_EQ(roteiro().Pedidos()[1].arquivo.nome, "Medidores");
}

// Exports with nothing to write show a message instead of a file dialog.
TEST_F(Comandos, MensagensSemDados)
{
  struct Caso
  {
    const char *nome;
    std::function<void()> prepara, acao;
    int mensagem;
  };
  // The cases run in order and nothing is restored: in the last one the recorded times are still
  // cleared, yet 1602 is expected and not 1603, so an empty tree has to be noticed before the
  // missing times.
  const std::vector<Caso> casos = {
      {"chart without series", [] {}, [this] { j->SalvaDadosGrafico(G()); }, 1601},
      {"meters but no recorded time", [] { TemposRegistrados.clear(); },
       [this] { Acao("mnuSalvarMedidores")->trigger(); }, 1603},
      {"empty tree first", [this] { SistemaAtual = nullptr; j->CarregaMedidores(); },
       [this] { j->SalvaMedidores(); }, 1602},
  };
  for (const Caso &c : casos) {
    SCOPED_TRACE(c.nome);
    c.prepara();
    roteiro().EsperaCaixa(Resposta::Ok, Texto(c.mensagem));
    c.acao();
    // The expected box was really shown; one that never appeared would still be waiting in the
    // script.
    EXPECT_TRUE(roteiro().Vazio());
  }
}

// Edits the chart through the options dialog's controls. The dialog is not run modally, and each
// change is looked for in the chart at once, without any confirming button except the one for the
// line width.
TEST_F(Comandos, OpcoesDoGraficoAplicadasAoVivo)
{
  TGrafico *g = G();
  // One meter on each side, so that both vertical axes can be edited.
  Solta(*j, caso.v2, g, false);
  Solta(*j, caso.v3, g, true);
  g->DefineLimites(Eixo::Esquerdo, 0, 1.5);
  // Read before the dialog exists, to show that later edits leave the right axis's limits alone.
  const double dmin = g->Minimo(Eixo::Direito), dmax = g->Maximo(Eixo::Direito);
  TwVSIMCONF d(j, g);
  const auto &esq = d.Controles(Eixo::Esquerdo), &dir = d.Controles(Eixo::Direito), &x = d.Controles(Eixo::Inferior);
  EXPECT_EQ(esq.minimo->text(), "0");
  EXPECT_EQ(esq.maximo->text(), "1.5");
  EXPECT_EQ(esq.decimais->text(), "7");
  EXPECT_EQ(g->Maximo(Eixo::Esquerdo), 1.5) << "opening changes nothing";

  // Setting a text from code emits neither of these signals, so they are emitted by hand in the
  // order typing and leaving the field would give.
  auto digita = [](QLineEdit *e, const QString &t) {
    e->setText(t);
    emit e->textEdited(t);
    emit e->editingFinished();
  };
  digita(esq.minimo, "2");
  EXPECT_EQ(g->Minimo(Eixo::Esquerdo), 0) << "a minimum above the maximum";
  // The refused minimum 2 is not applied late, though it would now fit below 3: the axis still
  // starts at 0.
  digita(esq.maximo, "3");
  EXPECT_EQ(g->Maximo(Eixo::Esquerdo), 3);
  EXPECT_EQ(g->Minimo(Eixo::Esquerdo), 0);
  roteiro().EsperaCaixa(Resposta::Ok, "abc");
  digita(esq.maximo, "abc");
  EXPECT_EQ(g->Maximo(Eixo::Esquerdo), 3);

  // Reducing the decimals to 2 rounds the shown text and the axis's limit alike: 0.123456 becomes
  // 0.12 in both.
  digita(x.minimo, "0.123456");
  x.upDown->setValue(2);
  EXPECT_EQ(x.minimo->text(), "0.12");
  EXPECT_FLOAT_EQ(g->Minimo(Eixo::Inferior), 0.12f);

  dir.automatica->click();
  EXPECT_FALSE(dir.minimo->isEnabled());
  EXPECT_FLOAT_EQ(g->Minimo(Eixo::Direito), static_cast<float>(dmin)) << "the right axis's own limits";
  EXPECT_FLOAT_EQ(g->Maximo(Eixo::Direito), static_cast<float>(dmax));

  d.txtTitulo->setText("Novo");
  EXPECT_EQ(g->Titulo(), "Novo");
  esq.titulo->setText("[kV]");
  EXPECT_EQ(g->TituloEixo(Eixo::Esquerdo), "[kV]");
  x.grade->click();
  EXPECT_EQ(g->AparenciaAtual().eixos[0].gradeVisivel, x.grade->isChecked());
  // Choosing the width does nothing visible yet; the button next applies it to all series.
  d.RadioButtonGrossa->setChecked(true);
  d.btAplicarEspessura->click();
  for (TSerie *s : g->Series())
    EXPECT_EQ(s->Largura(), 3);
  d.RadioButtonAcima->click();
  EXPECT_EQ(g->AparenciaAtual().posicaoLegenda, TGrafico::PosicaoLegenda::Acima);
  d.CheckBoxLegendaBorda->click();
  EXPECT_FALSE(g->AparenciaAtual().bordaLegenda);
  // Hiding the legend also disables the choice of its position; the second click further down
  // shows it again.
  d.CheckBoxOcultar->click();
  EXPECT_FALSE(g->LegendaVisivel());
  EXPECT_FALSE(d.RadioButtonAbaixo->isEnabled());
  d.CheckBoxOcultar->click();
  d.ButtonDesmarcar->click();
  for (TSerie *s : g->Series())
    EXPECT_FALSE(s->Visivel());
  // The list has the order of the chart's series, so item 1 drives Serie(1) alone.
  d.chkListMedidores->item(1)->setCheckState(Qt::Checked);
  EXPECT_FALSE(g->Serie(0)->Visivel());
  EXPECT_TRUE(g->Serie(1)->Visivel());
  NoProximoModal([](QWidget *w) {
    auto *f = qobject_cast<QFontDialog *>(w);
    ASSERT_NE(f, nullptr);
    QFont fonte = f->currentFont();
    fonte.setPointSize(21);
    f->setCurrentFont(fonte);
    f->accept();
  });
  d.Controles(Eixo::Inferior).fonte->click();
  EXPECT_EQ(g->AparenciaAtual().eixos[0].fonteTitulo.pointSize(), 21);

  // A side without series cannot be edited.
  j->LimpaGrafico(g);
  // Only the left axis carries a series now, so a new dialog must offer that side and disable the
  // other.
  Solta(*j, caso.v2, g);
  TwVSIMCONF esquerda(j, g);
  EXPECT_FALSE(esquerda.Controles(Eixo::Direito).grupo->isEnabled());
  EXPECT_TRUE(esquerda.Controles(Eixo::Esquerdo).grupo->isEnabled());
  SalvaFoto(&esquerda, "vsimconf");
  esquerda.PageControl1->setCurrentIndex(3);
  SalvaFoto(&esquerda, "vsimconf_legenda");
  g->RepintaJa();
  SalvaFoto(j, "vsim_legenda_acima");
}

// Curves computed from plotted series. Each case fills the dialog, checks its preview, accepts,
// and compares the new series sample by sample; the curves pile up on the same chart. Names,
// invalid numbers and the enabling of the menu follow.
TEST_F(Comandos, CurvasDerivadasSobreAsAmostras)
{
  TGrafico *g = G();
  Plota(g);
  const int antes = g->NumSeries();
  const QList<MEDIDOR *> plotados = j->MedidoresPlotados();
  const QString ta = g->Serie(0)->Titulo(), tb = g->Serie(1)->Titulo();
  struct Caso
  {
    const char *nome;
    int tipo;
    std::function<void(TwVSIM_CURVAS &)> entradas;
    std::function<double(std::size_t)> y;   // expected value at sample i
  };
  // Builds a step that chooses one or two series by title. setCurrentIndex does not emit
  // activated, which Qt keeps for the user's choice, so it is emitted by hand. An empty second
  // title leaves the second box untouched.
  auto curvas = [&](const QString &c1, const QString &c2) {
    return [c1, c2](TwVSIM_CURVAS &d) {
      d.cmbCurva1->setCurrentIndex(d.cmbCurva1->findText(c1));
      emit d.cmbCurva1->activated(d.cmbCurva1->currentIndex());
      if (!c2.isEmpty()) {
        d.cmbCurva2->setCurrentIndex(d.cmbCurva2->findText(c2));
        emit d.cmbCurva2->activated(d.cmbCurva2->currentIndex());
      }
    };
  };
  // Rounds to float and back. The expected values round each operand and then the result, as
  // arithmetic on float samples does, which allows exact comparison: for i = 1 the sum is
  // f(f(1.01) + f(0.48)).
  auto f = [](double v) { return static_cast<double>(static_cast<float>(v)); };
  const std::vector<Caso> casos = {
      {"sum", 2, curvas(ta, tb), [&](std::size_t i) { return f(f(a[i]) + f(b[i])); }},
      {"difference", 4, curvas(ta, tb), [&](std::size_t i) { return f(f(a[i]) - f(b[i])); }},
      {"difference swapped", 4,
       [&](TwVSIM_CURVAS &d) {
         curvas(ta, tb)(d);
         d.buttonAlternar->click();
       },
       [&](std::size_t i) { return f(f(b[i]) - f(a[i])); }},
      {"inverted", 3, curvas(ta, ""), [&](std::size_t i) { return -f(a[i]); }},
      {"shifted by 0.5", 5,
       [&](TwVSIM_CURVAS &d) {
         curvas(ta, "")(d);
         d.EditGanho->setText("0.5");
       },
       [&](std::size_t i) { return f(f(a[i]) + 0.5f); }},
      {"multiple of a constant", 6,
       [&](TwVSIM_CURVAS &d) {
         curvas(ta, "")(d);
         d.editValorMult->setText("3");
       },
       [&](std::size_t i) { return f(f(a[i]) * 3.0f); }},
      {"multiple of a series", 6,
       [&](TwVSIM_CURVAS &d) {
         // The kind of factor is switched to a series first, and only then are the two curves
         // chosen.
         d.radMultiplicar->setCurrentIndex(1);
         emit d.radMultiplicar->activated(1);
         curvas(tb, "")(d);
         EXPECT_EQ(d.cmbCurva2->findText(tb), -1) << "the first curve is not offered again";
         d.cmbCurva2->setCurrentIndex(d.cmbCurva2->findText(ta));
         emit d.cmbCurva2->activated(0);
       },
       [&](std::size_t i) { return f(f(b[i]) * f(a[i])); }},
      {"horizontal line", 0, [](TwVSIM_CURVAS &d) { d.EditPosY->setText("0.7"); }, [](std::size_t) { return 0.7f; }},
  };
  for (const Caso &c : casos) {
    SCOPED_TRACE(c.nome);
    const QString nome = TwVSIM_CURVAS::NomePadrao(c.tipo);
    // The dialog blocks AdicionaCurva, so its answers are set beforehand. Adicionar stays disabled
    // until the inputs make a valid curve.
    NoProximoModal([&](QWidget *w) {
      auto *d = qobject_cast<TwVSIM_CURVAS *>(w);
      ASSERT_NE(d, nullptr);
      EXPECT_FALSE(d->ButtonAdicionar->isEnabled());
      c.entradas(*d);
      EXPECT_TRUE(d->ButtonAdicionar->isEnabled());
      ASSERT_EQ(d->Previa()->Series().back()->Titulo(), nome) << "the preview before Adicionar";
      d->ButtonAdicionar->click();
    });
    j->AdicionaCurva(c.tipo);
    const TSerie *s = g->Series().back();
    EXPECT_EQ(s->Titulo(), nome);
    // A horizontal line needs only two points, at the first and last recorded times 0 and 10.
    if (c.tipo == 0) {
      ASSERT_EQ(s->Conta(), 2u);
      EXPECT_EQ(s->X()[0], 0);
      EXPECT_EQ(s->X()[1], 10);
      EXPECT_EQ(s->Y()[0], c.y(0));
    } else {
      ASSERT_EQ(s->Conta(), a.size());
      for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(s->X()[i], static_cast<double>(i));
        EXPECT_EQ(s->Y()[i], c.y(i)) << i;
      }
    }
  }
  // Two meters and eight cases make ten series.
  EXPECT_EQ(g->NumSeries(), antes + static_cast<int>(casos.size()));
  EXPECT_EQ(j->MedidoresPlotados(), plotados) << "derived curves are no meters";

  // A name with blanks around it is used without them; a vertical line spans the left axis as it is.
  const double ymin = g->Minimo(Eixo::Esquerdo), ymax = g->Maximo(Eixo::Esquerdo);
  // The axis limits were read before the line is added, as its ends must match the axis as it was.
  NoProximoModal([](QWidget *w) {
    auto *d = qobject_cast<TwVSIM_CURVAS *>(w);
    d->EditPosX->setText("4");
    d->EditNome->setText("  Abertura  ");
    SalvaFoto(d, "vsim_curvas");
    d->ButtonAdicionar->click();
  });
  j->AdicionaCurva(1);
  const TSerie *v = g->Series().back();
  EXPECT_EQ(v->Titulo(), "Abertura");
  EXPECT_EQ(v->TipoSerie(), TSerie::Vertical);
  EXPECT_EQ(v->Y(), std::vector<double>({ymin, ymax}));

  // A text that is not a number: an error, no candidate.
  NoProximoModal([](QWidget *w) {
    auto *d = qobject_cast<TwVSIM_CURVAS *>(w);
    // Only one error box is expected: "x1" can never become a number, whereas the lone "-" below
    // may still be completed and must stay silent.
    roteiro().EsperaCaixa(Resposta::Ok, "x1");
    d->EditPosY->setText("x1");
    EXPECT_FALSE(d->ButtonAdicionar->isEnabled());
    d->EditPosY->setText("-");
    EXPECT_FALSE(d->ButtonAdicionar->isEnabled()) << "a number being typed";
    d->ButtonCancelar->click();
  });
  j->AdicionaCurva(0);

  // "Curva Soma..." needs two series on one axis.
  j->LimpaGrafico(g);
  // Two series, but on different axes: no sum is possible, while inverting needs only one.
  Solta(*j, caso.v2, g, false);
  Solta(*j, caso.v3, g, true);
  emit j->findChild<QMenu *>("mnuCurvas")->aboutToShow();
  EXPECT_FALSE(Acao("mnuAddCurvaSoma")->isEnabled());
  EXPECT_TRUE(Acao("mnuAddInvertida")->isEnabled());
  EXPECT_FALSE(Acao("mnuAddCurvaNormal")->isVisible());
}

// Opens the chart's own menu for a photo and checks two of its actions; the queued timer closes
// the menu, which would otherwise block the test.
TEST_F(Comandos, FotosDosMenus)
{
  TGrafico *g = G();
  Plota(g);
  QTimer::singleShot(0, [] {
    if (QWidget *m = QApplication::activePopupWidget()) {
      SalvaFoto(m, "vsim_menu_grafico");
      m->close();
    }
  });
  // Just inside the corner of the plot. The signal is emitted directly, with no mouse event.
  const QPoint p = g->RetanguloPlot().topLeft().toPoint() + QPoint(3, 3);
  emit g->customContextMenuRequested(p);
  EXPECT_TRUE(Acao("ppmiSalvarDados")->isEnabled());
  EXPECT_FALSE(Acao("ppmiImprimir")->isEnabled());
}
