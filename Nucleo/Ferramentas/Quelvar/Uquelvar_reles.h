// The relay characteristic chart of the protection study and its curve series.
//
// A series (SerieRele) reads one relay and its model once, when it is built, and keeps every
// value per unit, times in seconds; it scales to the chart's display units (FatorBaseGerador of
// its unit kind and the chart's unit mode) only when it hands values to the chart. Three families:
//   SerieReleTempoDefinido  a time line at "Tr" from the pickup, with a vertical line at the pickup
//                           (also every relay whose function has no class of its own);
//   SerieReleXY             an inverse-time curve of npontos points, computed at construction;
//   SerieReleCircular       an R-X circle and the relay's present apparent impedance.
// Sixteen classes, one per protective function, derive from them. Each class's constructor runs
// its own Inicializa and then Carrega (the 24, 32, 50, 81u and 81o only Inicializa), so a series
// ends up with what the deepest level read. The curves follow the relay functions of the model
// library: the operating time includes the function's response time "Tr" wherever the function
// adds it after the curve, and the R-X point takes the function's own sign (V/I for the distance
// relay, -V/I for loss of excitation).
//
// GraficoReles owns the series of the relays shown on one TGrafico, keeps the chart to one
// protective function at a time (51 with 51G, 59 with 59G; a chart of the frequency functions
// takes every relay), sets titles, captions, ranges and logarithmic axes from its series, and
// paints the series' extra lines under the chart's series (its antesSeries handler). An R-X chart
// shows its axes at equal scale (TGrafico::EscalaIgual): its limits are the least range shown.
//
// Failures: QuelvarException (data of a relay or its model, "quelvar: ..."), its subclass
// QuelvarGraphicException (chart and axis limits, "QuelvarG: ..."). AdicionaRele shows a failure
// of a series' construction in a message box and adds nothing. GUI thread only.
#ifndef NUCLEO_FERRAMENTAS_QUELVAR_UQUELVAR_RELES_H
#define NUCLEO_FERRAMENTAS_QUELVAR_UQUELVAR_RELES_H

#include <QColor>
#include <QPointer>
#include <QString>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

class GRP;
class QPainter;
class RELE;
class TGrafico;
class TSerie;

namespace quelvar {

class QuelvarException : public std::runtime_error
{
public:
  explicit QuelvarException(const QString &mensagem = {});
  // The message, or "quelvar: Erro nao identificado" when it is empty (UTF-8).
  const char *what() const noexcept override;
  QString Mensagem() const { return QString::fromUtf8(what()); }

private:
  std::string mensagem_;
};

class QuelvarGraphicException : public QuelvarException
{
public:
  using QuelvarException::QuelvarException;
};

struct PontoCurva
{
  double x = 0.0;  // per unit of the X quantity, before the unit factor
  double y = 0.0;  // time, s
};

class GraficoReles;

class SerieRele
{
public:
  // A null relay throws. The model's "pickup" is required (QuelvarException naming the relay).
  explicit SerieRele(RELE *rele);
  virtual ~SerieRele();
  SerieRele(const SerieRele &) = delete;
  SerieRele &operator=(const SerieRele &) = delete;

  // A null manager throws.
  void DefineGrafico(GraficoReles *g);
  GraficoReles *Grafico() const { return grafico; }
  // The first direct sub-group of the relay's model whose name contains the text.
  GRP *BuscaGrupo(const char *texto) const;
  // The factor from per unit to the display unit of the X quantity (1 without a chart).
  double Fator() const;

  virtual int Tipo() const { return 0; }
  // "pu", or unidade when the chart shows engineering units.
  virtual QString Unidade() const;
  virtual double XMin() const = 0;
  virtual double XMax() const = 0;
  virtual double YMin() const = 0;
  virtual double YMax() const = 0;
  virtual bool LimiteXPositivo() const = 0;
  virtual bool LimiteYPositivo() const = 0;
  // A new series of the chart (not yet on it) holding the characteristic's points.
  virtual TSerie *CriaSerie() = 0;
  // The characteristic's extra lines, in axis values, on the chart's painter.
  virtual void Desenha(QPainter &canvas);

  RELE *rele;
  GraficoReles *grafico = nullptr;
  int codigo = 0;
  QString bloco;
  QString nome;
  QString tipo;
  double pickup = 1.0;
  QString grandeza;
  QString unidade;
  double tr = 0.0;
  int tipounidade = 0;
  bool valido = true;
  QString titulo;
  bool logx = false;
  bool logy = false;
  bool corautomatica = true;
  QColor cor = Qt::blue;
  QColor cor2 = Qt::red;
  QColor cor3 = Qt::black;
  int largura = 2;
  int largura2 = 2;
  int largura3 = 2;

protected:
  virtual void Inicializa();
  virtual void Carrega();
  // The chart of the manager; throws without one.
  TGrafico &Chart() const;
  // A new chart series of the kind, with the colour rule, width and title applied.
  TSerie *NovaSerieGrafico(int tipoSerie);
  // The function block named bloco (or the text given), found with BuscaGrupo; throws when the
  // model has none.
  GRP *Bloco(const char *texto = nullptr);
  // Sets valido false and throws QuelvarException with the text.
  [[noreturn]] void Falha(const QString &texto);
};

class SerieReleTempoDefinido : public SerieRele
{
public:
  explicit SerieReleTempoDefinido(RELE *rele);

  double XMin() const override;
  double XMax() const override;
  double YMin() const override { return tr; }
  double YMax() const override { return ymax; }
  bool LimiteXPositivo() const override { return false; }
  bool LimiteYPositivo() const override { return true; }
  TSerie *CriaSerie() override;
  void Desenha(QPainter &canvas) override;

  // The right end of the time line, per unit; failures reset it to 10 and throw.
  void DefineXMax(double x);
  // The upper end of the time range, s; a value below tr throws and changes nothing.
  void DefineYMax(double y);

  double xinferior = 0.0;
  double xmax = 10.0;
  double ymax = 1.0;
  bool atuaabaixo = false;

protected:
  void Inicializa() override;
  void Carrega() override;
};

class SerieReleXY : public SerieRele
{
public:
  explicit SerieReleXY(RELE *rele);

  double XMin() const override { return xmin * Fator(); }
  double XMax() const override { return xmax * Fator(); }
  double YMin() const override { return ymin; }
  double YMax() const override { return ymax; }
  bool LimiteXPositivo() const override { return true; }
  bool LimiteYPositivo() const override { return false; }
  TSerie *CriaSerie() override;
  void Desenha(QPainter &canvas) override;

  void CalculaCurva();
  // The X range, per unit, from two positive values in either order; failures reset it to
  // 0.1 .. 1000 and throw.
  void DefineLimitesX(double a, double b);
  virtual PontoCurva Ponto(int i) const = 0;
  const std::vector<PontoCurva> &Pontos() const { return pontos; }

  bool curvaconstante = false;
  double xmin = 0.1;
  double xmax = 1000.0;
  double ymin = 0.001;
  double ymax = 1000.0;
  double deltainicial = 0.01;
  unsigned npontos = 1000;

protected:
  void Inicializa() override;
  void Carrega() override;
  // The i-th abscissa spread logarithmically from pickup + deltainicial towards 100 (one step
  // short of it), or from a to b with inicio/fim given.
  double Abscissa(int i) const;
  static double AbscissaLog(int i, double inicio, double fim);
  // Throws unless pickup is positive (the curves divide by it and take its logarithm).
  void ExigePickupPositivo();

  std::vector<PontoCurva> pontos;
};

class SerieReleCircular : public SerieRele
{
public:
  explicit SerieReleCircular(RELE *rele);

  double XMin() const override;
  double XMax() const override;
  double YMin() const override;
  double YMax() const override;
  bool LimiteXPositivo() const override { return false; }
  bool LimiteYPositivo() const override { return false; }
  TSerie *CriaSerie() override;
  void Desenha(QPainter &canvas) override;

  // Reads the relay's present voltage and current into rmedido, xmedido; throws when the model
  // lacks the function, voltage-transformer or current-transformer block.
  void CalculaCirculo();
  double RMedido() const { return rmedido * Fator(); }
  // (R, X) of V∠Vang / I∠Iang; (0, 0) when |I| ≤ 1e-5.
  static std::pair<double, double> ImpedanciaAparente(double V, double Vang, double I, double Iang);
  // The sign the relay function gives the apparent impedance (1: V/I, -1: -V/I).
  virtual double SinalImpedancia() const { return 1.0; }

  double raio = 1.0;
  double rcentro = 0.0;
  double xcentro = 0.0;
  double rmedido = 0.0;
  double xmedido = 0.0;

protected:
  void Inicializa() override;
  void Carrega() override;
};

// ---- Protective functions ------------------------------------------------------------------------

class SerieRele21 : public SerieReleCircular
{
public:
  explicit SerieRele21(RELE *rele);

protected:
  void Inicializa() override;
  void Carrega() override;
};

class SerieRele40 : public SerieReleCircular
{
public:
  explicit SerieRele40(RELE *rele);
  double SinalImpedancia() const override { return -1.0; }

protected:
  void Inicializa() override;
  void Carrega() override;
};

class SerieRele24 : public SerieReleTempoDefinido
{
public:
  explicit SerieRele24(RELE *rele);

protected:
  void Inicializa() override;
};

class SerieRele32 : public SerieReleTempoDefinido
{
public:
  explicit SerieRele32(RELE *rele);
  QString Unidade() const override { return unidade; }

protected:
  void Inicializa() override;
};

class SerieRele49 : public SerieReleTempoDefinido
{
public:
  explicit SerieRele49(RELE *rele);

protected:
  void Inicializa() override;
  void Carrega() override;
};

class SerieRele50 : public SerieReleTempoDefinido
{
public:
  explicit SerieRele50(RELE *rele);

protected:
  void Inicializa() override;
};

class SerieRele81u : public SerieReleTempoDefinido
{
public:
  explicit SerieRele81u(RELE *rele);

protected:
  void Inicializa() override;
};

class SerieRele81o : public SerieReleTempoDefinido
{
public:
  explicit SerieRele81o(RELE *rele);

protected:
  void Inicializa() override;
};

class SerieRele27 : public SerieReleXY
{
public:
  explicit SerieRele27(RELE *rele);
  PontoCurva Ponto(int i) const override;

  double k = 0.0;
  double p = 1.0;

protected:
  void Inicializa() override;
  void Carrega() override;
};

class SerieRele46 : public SerieReleXY
{
public:
  explicit SerieRele46(RELE *rele);
  PontoCurva Ponto(int i) const override;

  double k2 = 10.0;

protected:
  void Inicializa() override;
  void Carrega() override;
};

class SerieRele47 : public SerieRele46
{
public:
  explicit SerieRele47(RELE *rele);

protected:
  void Inicializa() override;
};

class SerieRele51 : public SerieReleXY
{
public:
  explicit SerieRele51(RELE *rele);
  PontoCurva Ponto(int i) const override;

  int tipocurva = 1;
  double dial = 1.0;

protected:
  void Inicializa() override;
  void Carrega() override;
};

class SerieRele51G : public SerieRele51
{
public:
  explicit SerieRele51G(RELE *rele);

protected:
  void Inicializa() override;
};

class SerieRele51V : public SerieReleXY
{
public:
  explicit SerieRele51V(RELE *rele);
  PontoCurva Ponto(int i) const override;

  double k = 1.5;

protected:
  void Inicializa() override;
  void Carrega() override;
};

class SerieRele59 : public SerieReleXY
{
public:
  explicit SerieRele59(RELE *rele);
  PontoCurva Ponto(int i) const override;

  double k = 0.0;
  double p = 1.0;

protected:
  void Inicializa() override;
  void Carrega() override;
};

class SerieRele59G : public SerieRele59
{
public:
  explicit SerieRele59G(RELE *rele);

protected:
  void Inicializa() override;
};

// ---- Chart ---------------------------------------------------------------------------------------

class GraficoReles
{
public:
  GraficoReles();
  ~GraficoReles();
  GraficoReles(const GraficoReles &) = delete;
  GraficoReles &operator=(const GraficoReles &) = delete;

  // A null chart throws "quelvar: gráfico indefinido." and keeps the previous one; otherwise
  // shows the legend and installs the painting of the series' extra lines.
  void DefineGrafico(TGrafico *chart);
  // Throws "QuelvarG: nenhum gráfico associado" without one.
  TGrafico *Grafico() const;
  int Funcao() const { return funcao; }
  // 1 engineering units, anything else per unit.
  int ModoUnidade() const { return modounidade; }
  // A different mode takes effect at once (Atualiza).
  void DefineModoUnidade(int modo);
  bool Limpa();
  // Takes the function code and empties the chart; code 0 hides its vertical axes.
  void DefineFuncao(int code);
  // The relay's series added to the chart (emptied first for a relay of an incompatible
  // function); null after showing the failure of its construction. A null relay throws
  // QuelvarGraphicException.
  SerieRele *AdicionaRele(RELE *relay);
  // The series class of the relay's function code.
  static std::unique_ptr<SerieRele> NovaSerie(RELE *relay);
  // The chart's series built anew from the relay series, and the axes set up.
  void Atualiza();
  // Hands the user's axis limits (display units) to the series and refreshes; an R-X chart
  // takes none. A series' failure propagates, without refresh.
  void DefineLimites(double xmin, double xmax, double ymin, double ymax);
  bool LimiteXPositivo() const;
  bool LimiteYPositivo() const;
  bool Compativel(int code) const;
  static bool EhImpedancia(int code);
  static bool EhTempoDefinido(int code);
  void ApagaSeries();
  void AjustaEixos();
  void ConfiguraEixos(SerieRele &s);
  bool TemCurvaConstante() const;
  // The series' extra lines, painted under the chart's series; failures are swallowed.
  void GraficoBeforeDrawSeries(QPainter &canvas);

  const std::vector<std::unique_ptr<SerieRele>> &Series() const { return series; }

  struct Limites
  {
    double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
  };
  Limites LimitesSeries() const;
  // Margins by type (0: 10 % on both X sides, 1: none, 2: 10 % on the left; Y always 10 %);
  // a span below 1e-5 widens by 0.1 on each side; a logarithmic axis keeps the series' range.
  static Limites AplicaMargens(Limites l, int tipoMargem, bool logX, bool logY);

private:
  void RemoveSeriesGrafico();

  std::vector<std::unique_ptr<SerieRele>> series;
  int funcao = 0;
  int modounidade = 0;
  QPointer<TGrafico> chart;
  // Shared with the chart's handler, which outlives nothing: cleared when the manager goes.
  std::shared_ptr<GraficoReles *> vivo_;
};

} // namespace quelvar

#endif
