/*
 * Edits a parameter curve as two lists: devices, each with its parameter, and time and value
 * points shared by all of them. The device list is run by free functions over a
 * PainelDispositivos, which LigaPainelDispositivos connects to the buttons, the combo and the
 * selection. TwCVPR loads the first event into the two models, keeps points as text while editing,
 * and enables Ok through ExisteErro(false). On Ok it checks again with messages, tries the
 * devices, and replaces the contents of eventos_ with one new CVPR per distinct parameter.
 */
#include "Nucleo/Eventos/Ucvpr.h"

#include "Nucleo/Eventos/Utreedispositivos.h"
#include "Nucleo/Plataforma/Caixas.h"
#include "Nucleo/Plataforma/Codificacao.h"
#include "Nucleo/Plataforma/Cria.h"
#include "Nucleo/Plataforma/Numeros.h"
#include "Nucleo/Servicos.h"
#include "apps/events.h"
#include "see/data/data.h"
#include "see/models/blcs.h"
#include "see/models/models.h"
#include "see/nvdevc.h"
#include "see/nvsee.h"

#include <QComboBox>
#include <QFile>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <cctype>
#include <cstring>
#include <memory>

namespace {

const char *const HintParametro = "Selecione um Parâmetro...";
const char *const HintSemParametro = "Sem parâmetros dinâmicos";

// A null device, or one without a container, gives an empty substation name.
QString NomeContainerDevice(DEVICE *d)
{
  return d && d->container() ? DoMotor(d->container()->name()) : QString();
}

// Fifteen significant digits bring a decimal typed with up to 15 digits back as it was, without
// binary noise: 0.1 shows as 0.1.
QString Geral(double v)
{
  return QString::number(v, 'g', 15);
}

// A time for ordering: numbers first, by value.
std::pair<bool, double> ChaveTempo(const QString &t)
{
  // false sorts before true, so texts that are not numbers go to the end, where they tie and keep
  // their order: "10", "x", "9" becomes "9", "10", "x".
  return EhNumero(t) ? std::pair{false, TextoParaReal(t)} : std::pair{true, 0.0};
}

// Selects the whole row, not one cell, because ItensSelecionados asks for selectedRows, which
// lists only fully selected rows.
void Seleciona(QAbstractItemView *lista, int linha)
{
  const QModelIndex i = lista->model()->index(linha, 0);
  lista->selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect |
                                                  QItemSelectionModel::Rows);
  lista->scrollTo(i);
}

// Reads numbers from the start of the text, in pairs (time, value), as far as the text holds
// numbers separated by white space; a number left without its partner is dropped.
std::vector<std::pair<double, double>> LePares(const QByteArray &texto)
{
  std::vector<double> numeros;
  const char *p = texto.constData(), *fim = p + texto.size();
  // Moves q past a run of digits and tells whether there was one.
  auto digitos = [&](const char *&q) {
    const char *i = q;
    while (q < fim && std::isdigit(static_cast<unsigned char>(*q)))
      ++q;
    return q > i;
  };
  for (;;) {
    while (p < fim && std::isspace(static_cast<unsigned char>(*p)))
      ++p;
    const char *q = p;
    if (q < fim && (*q == '+' || *q == '-'))
      ++q;
    // Digits on either side of the point are enough: "5." and ".5" are numbers, a lone "." or sign
    // is not.
    bool inteiro = digitos(q), fracao = false;
    if (q < fim && *q == '.') {
      ++q;
      fracao = digitos(q);
    }
    // Whatever cannot start a number ends the reading, and what was read so far is kept: "0 1;2 3"
    // gives just the pair (0, 1).
    if (!inteiro && !fracao)
      break;
    // The exponent is taken only when digits follow it. In "2e" the number is 2, and the next
    // round stops at the "e".
    if (q < fim && (*q == 'e' || *q == 'E')) {
      const char *e = q + 1;
      if (e < fim && (*e == '+' || *e == '-'))
        ++e;
      if (digitos(e))
        q = e;
    }
    QByteArray numero(p, q - p);
    if (numero.startsWith('+'))
      numero.remove(0, 1);
    bool ok = false;
    const double v = numero.toDouble(&ok);
    // A number beyond the range of double, such as 1e999, also ends the reading.
    if (!ok)
      break;
    numeros.push_back(v);
    // The next number starts right where this one ended, so "1-2" reads as 1 and -2 even without a
    // space.
    p = q;
  }
  std::vector<std::pair<double, double>> pares;
  for (size_t i = 0; i + 1 < numeros.size(); i += 2)
    pares.emplace_back(numeros[i], numeros[i + 1]);
  return pares;
}

} // namespace

// ---- Rows -----------------------------------------------------------------------------------------

ModeloDispositivosEvento::ModeloDispositivosEvento(const QString &tituloParametro, bool ordenado,
                                                   QObject *pai)
    : ModeloLinhasEvento(pai), titulo_(tituloParametro), ordenado_(ordenado)
{
}

void ModeloDispositivosEvento::Ordena()
{
  if (ordenado_)
    Reordena([this](const LinhaDispositivo &a, const LinhaDispositivo &b) {
      // Rows of one substation compare as equal, and the stable sort leaves them in the order they
      // were added.
      return collator_.compare(a.subestacao, b.subestacao) < 0;
    });
}

void ModeloDispositivosEvento::Adiciona(DEVICE *d, const QString &parametro)
{
  Acrescenta({d, NomeContainerDevice(d), DoMotor(d->name()), parametro});
  // May move the new row, so it need not be the last one afterwards.
  Ordena();
}

// The parameter goes back to ParametroPendente because the old choice belonged to the device being
// replaced; ExisteErro then refuses the list until a new one is chosen.
void ModeloDispositivosEvento::Substitui(int linha, DEVICE *d)
{
  linhas_[static_cast<size_t>(linha)] = {d, NomeContainerDevice(d), DoMotor(d->name()),
                                         QString::fromUtf8(ParametroPendente)};
  MudouLinha(linha);
  Ordena();
}

void ModeloDispositivosEvento::MudaParametro(int linha, const QString &parametro)
{
  linhas_[static_cast<size_t>(linha)].parametro = parametro;
  MudouLinha(linha);
}

int ModeloDispositivosEvento::columnCount(const QModelIndex &pai) const
{
  return pai.isValid() ? 0 : 3;
}

QVariant ModeloDispositivosEvento::data(const QModelIndex &index, int role) const
{
  if (!index.isValid() || index.row() >= Linhas())
    return {};
  const LinhaDispositivo &l = Linha(index.row());
  if (role == Qt::DisplayRole)
    return index.column() == 0 ? l.subestacao : index.column() == 1 ? l.nome : l.parametro;
  if (role == Qt::UserRole)
    return VarianteObjeto(l.device);
  return {};
}

QVariant ModeloDispositivosEvento::headerData(int secao, Qt::Orientation orientacao, int role) const
{
  if (orientacao != Qt::Horizontal || role != Qt::DisplayRole)
    return {};
  return secao == 0 ? QStringLiteral("Subestação") : secao == 1 ? QStringLiteral("Dispositivo") : titulo_;
}

ModeloPontosCurva::ModeloPontosCurva(QObject *pai) : ModeloLinhasEvento(pai) {}

void ModeloPontosCurva::Ordena()
{
  Reordena([](const PontoCurva &a, const PontoCurva &b) { return ChaveTempo(a.tempo) < ChaveTempo(b.tempo); });
}

void ModeloPontosCurva::Adiciona(const QString &tempo, const QString &valor)
{
  Acrescenta({tempo, valor});
  Ordena();
}

// Sorts again because the time may have changed; row numbers taken before the call may no longer
// fit.
void ModeloPontosCurva::MudaPonto(int linha, const QString &tempo, const QString &valor)
{
  linhas_[static_cast<size_t>(linha)] = {tempo, valor};
  MudouLinha(linha);
  Ordena();
}

// The time stays, so no sorting is needed and row numbers remain valid; btnAdicionarPontoClick
// relies on this when it changes several rows in a loop.
void ModeloPontosCurva::MudaValor(int linha, const QString &valor)
{
  linhas_[static_cast<size_t>(linha)].valor = valor;
  MudouLinha(linha);
}

int ModeloPontosCurva::columnCount(const QModelIndex &pai) const
{
  return pai.isValid() ? 0 : 2;
}

QVariant ModeloPontosCurva::data(const QModelIndex &index, int role) const
{
  if (!index.isValid() || index.row() >= Linhas() || role != Qt::DisplayRole)
    return {};
  const PontoCurva &p = Linha(index.row());
  return index.column() == 0 ? p.tempo : p.valor;
}

QVariant ModeloPontosCurva::headerData(int secao, Qt::Orientation orientacao, int role) const
{
  if (orientacao != Qt::Horizontal || role != Qt::DisplayRole)
    return {};
  return secao == 0 ? QStringLiteral("Tempo") : QStringLiteral("Valor");
}

// A zero minimum width lets the layout make the label narrower than its text, which paintEvent
// then cuts with an ellipsis. With QLabel's own minimum a long device name would hold the dialog
// wide.
QSize RotuloCortado::minimumSizeHint() const
{
  return {0, QLabel::minimumSizeHint().height()};
}

void RotuloCortado::paintEvent(QPaintEvent *)
{
  QPainter p(this);
  const QRect r = contentsRect();
  p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter,
             fontMetrics().elidedText(text(), Qt::ElideRight, r.width()));
}

// ---- Device rows ----------------------------------------------------------------------------------

BotoesDialogo CriaBotoes(DialogoBase *dono, int ajuda, const char *nomeOk, const char *nomeCancelar)
{
  BotoesDialogo b;
  b.ajuda = Cria<QPushButton>(dono, "btnAjuda", QStringLiteral("&Ajuda"));
  b.ok = Cria<QPushButton>(dono, nomeOk, QStringLiteral("Ok"));
  b.ok->setDefault(true);
  b.cancelar = Cria<QPushButton>(dono, nomeCancelar, QStringLiteral("Cancelar"));
  // An auto-default button becomes the default when it gets the focus; switching that off keeps
  // the Enter key on Ok.
  for (QPushButton *x : {b.ajuda, b.cancelar})
    x->setAutoDefault(false);
  // Made without a parent: the caller has to add it to a layout, which then owns it.
  b.linha = new QHBoxLayout;
  b.linha->addWidget(b.ajuda);
  b.linha->addStretch(1);
  b.linha->addWidget(b.ok);
  b.linha->addWidget(b.cancelar);
  dono->LigaResultado(b.cancelar, Resultado::Cancela);
  QObject::connect(b.ajuda, &QPushButton::clicked, dono, [ajuda] { Ajuda(ajuda); });
  return b;
}

void ConfiguraLista(QTableView *lista, QAbstractItemModel *modelo, int largura0, int largura2)
{
  // Comes first: the column sizes below need the model's columns, and setModel also creates the
  // selection model that the dialogs connect to afterwards.
  lista->setModel(modelo);
  lista->setSelectionBehavior(QAbstractItemView::SelectRows);
  lista->setSelectionMode(QAbstractItemView::ExtendedSelection);
  lista->setEditTriggers(QAbstractItemView::NoEditTriggers);
  lista->setShowGrid(true);
  lista->setWordWrap(false);
  lista->verticalHeader()->hide();
  lista->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  QHeaderView *cab = lista->horizontalHeader();
  cab->setHighlightSections(false);
  cab->setSectionsClickable(false);
  cab->resizeSection(0, largura0);
  // With three columns the middle one takes the spare width, with two the last one does.
  if (modelo->columnCount() > 2) {
    cab->setSectionResizeMode(1, QHeaderView::Stretch);
    cab->resizeSection(2, largura2);
  } else {
    cab->resizeSection(1, largura2);
    cab->setStretchLastSection(true);
  }
}

PainelDispositivos CriaPainelDispositivos(QWidget *aba, const QString &tituloParametro, bool ordenado,
                                          int larguraSubestacao, int larguraParametro,
                                          const char *nomeAdicionar, const char *nomeRemover)
{
  PainelDispositivos p;
  p.grpDispSelecionado = Cria<QGroupBox>(aba, "grpDispSelecionado", QStringLiteral("Dispositivo Selecionado"));
  p.lblDispositivo = Cria<RotuloCortado>(p.grpDispSelecionado, "lblDispositivo", QStringLiteral("Dispositivo"));
  p.lblParametro = Cria<QLabel>(p.grpDispSelecionado, "lblParametro", QStringLiteral("Parâmetro:"));
  p.cmbParametro = Cria<QComboBox>(p.grpDispSelecionado, "cmbParametro");
  p.cmbParametro->setPlaceholderText(QString::fromUtf8(ParametroPendente));
  p.cmbParametro->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  auto *grupo = Cria<QGridLayout>(p.grpDispSelecionado, "layDispSelecionado");
  grupo->addWidget(p.lblDispositivo, 0, 0, 1, 2);
  grupo->addWidget(p.lblParametro, 1, 0);
  grupo->addWidget(p.cmbParametro, 1, 1);
  grupo->setColumnStretch(1, 1);

  p.lvDisp = Cria<QTableView>(aba, "lvDisp");
  p.modelo = Cria<ModeloDispositivosEvento>(p.lvDisp, "ModeloDispositivos", tituloParametro, ordenado);
  ConfiguraLista(p.lvDisp, p.modelo, larguraSubestacao, larguraParametro);

  p.adicionar = Cria<QPushButton>(aba, nomeAdicionar, QStringLiteral("Adicionar Dispositivo..."));
  p.remover = Cria<QPushButton>(aba, nomeRemover, QStringLiteral("Remover Selecionado"));
  auto *botoes = new QHBoxLayout;
  botoes->addWidget(p.adicionar);
  botoes->addWidget(p.remover);
  botoes->addStretch(1);
  for (QPushButton *b : {p.adicionar, p.remover})
    b->setAutoDefault(false);
  auto *tudo = Cria<QVBoxLayout>(aba, "layDispositivos");
  tudo->addWidget(p.grpDispSelecionado);
  tudo->addWidget(p.lvDisp, 1);
  tudo->addLayout(botoes);
  return p;
}

// Returns a freshly built model that the caller owns, or null when the device has no "DYNAMIC"
// entry or the model cannot be built.
std::unique_ptr<MODEL> ModeloDinamico(DEVICE *device)
{
  const int k = IndiceAtributoAplicacao(device, "DYNAMIC");
  if (k <= 0)
    return nullptr;
  // A failure while building counts as having no dynamic model, so ParametrosDinamicos can still
  // try the device's own model.
  try {
    return std::unique_ptr<MODEL>(device->data()->xml(k)->model());
  } catch (...) {
    return nullptr;
  }
}

// The lambdas keep copies of p and mudou, so the caller's struct need not outlive this call, but
// the widgets it points to must. mudou runs after each edit, so the dialog's check sees the new
// rows; it also runs when the device picker is cancelled. A change of selection edits nothing and
// does not call it.
void LigaPainelDispositivos(QWidget *dono, const PainelDispositivos &p, std::function<void()> mudou)
{
  QObject::connect(p.adicionar, &QPushButton::clicked, dono, [dono, p, mudou] {
    AdicionaDispositivo(dono, p);
    mudou();
  });
  QObject::connect(p.remover, &QPushButton::clicked, dono, [p, mudou] {
    RemoveSelecionados(p);
    mudou();
  });
  QObject::connect(p.cmbParametro, &QComboBox::currentIndexChanged, dono, [p, mudou] {
    AplicaParametroSelecionados(p);
    mudou();
  });
  QObject::connect(p.lvDisp->selectionModel(), &QItemSelectionModel::selectionChanged, dono,
                   [p] { MostraSelecaoDispositivos(p); });
}

std::vector<int> ItensSelecionados(QAbstractItemView *lista)
{
  std::vector<int> linhas;
  for (const QModelIndex &i : lista->selectionModel()->selectedRows())
    linhas.push_back(i.row());
  // selectedRows promises no order, while Remove needs ascending numbers: it erases from the last
  // to the first so that the remaining numbers stay right.
  std::sort(linhas.begin(), linhas.end());
  return linhas;
}

// Lists the names of the parameters marked modificavel: those of the dynamic model first, then
// those of its groups. If that gives none, the device's own model is used, but only for the groups
// "SHUNT", "SERIE" and "LT". A null device gives an empty list.
QStringList ParametrosDinamicos(DEVICE *device)
{
  QStringList nomes;
  if (!device)
    return nomes;
  auto adiciona = [&nomes](GRP *g) {
    // Parameters and groups are numbered from 1, and null entries are skipped.
    for (int k = 1; k <= g->maxparm(); ++k)
      if (PARM *p = g->parm(k); p && p->modificavel)
        nomes << DoMotor(p->name());
  };
  // "DISJNT" devices never have their dynamic model built; they go straight to the fallback below.
  if (std::strcmp(device->type(), "DISJNT") != 0) {
    if (std::unique_ptr<MODEL> m = ModeloDinamico(device)) {
      adiciona(m.get());
      for (int i = 1; i <= m->maxgrp(); ++i)
        if (GRP *g = m->grp(i))
          adiciona(g);
    }
  }
  if (nomes.isEmpty() && device->model()) {
    const char *grupo = device->group();
    if (!std::strcmp(grupo, "SHUNT") || !std::strcmp(grupo, "SERIE") || !std::strcmp(grupo, "LT"))
      adiciona(device->model());
  }
  return nomes;
}

void PreencheParametros(DEVICE *device, QComboBox *combo)
{
  // Without the blocker, refilling the combo would emit currentIndexChanged, and
  // AplicaParametroSelecionados would write into the selected rows.
  const QSignalBlocker b(combo);
  combo->clear();
  combo->addItems(ParametrosDinamicos(device));
  // Nothing is current, so the placeholder shows until the user or the caller picks an item.
  combo->setCurrentIndex(-1);
  combo->setPlaceholderText(QString::fromUtf8(combo->count() ? HintParametro : HintSemParametro));
  combo->setEnabled(combo->count() > 0);
}

// Intersects the lists in the order of the first row: A, B, C with C, A leaves A, C. No rows give
// an empty list.
QStringList ParametrosComuns(const ModeloDispositivosEvento &modelo, const std::vector<int> &linhas)
{
  QStringList comuns;
  bool primeira = true;
  for (int l : linhas) {
    const QStringList nomes = ParametrosDinamicos(modelo.Linha(l).device);
    // The flag marks the first row instead of a test for an empty comuns: once two devices share
    // nothing the result must stay empty, not start again from the next device.
    if (primeira) {
      comuns = nomes;
      primeira = false;
      continue;
    }
    QStringList restam;
    for (const QString &n : comuns)
      if (nomes.contains(n))
        restam << n;
    comuns = restam;
  }
  return comuns;
}

void MostraSelecaoDispositivos(const PainelDispositivos &p)
{
  const std::vector<int> sel = ItensSelecionados(p.lvDisp);
  // Only shows the selection; with signals on, setting the combo here would be taken for a choice
  // and applied to the rows.
  const QSignalBlocker b(p.cmbParametro);
  if (sel.empty()) {
    p.adicionar->setText(QStringLiteral("Adicionar Dispositivo..."));
    p.adicionar->setEnabled(true);
    p.remover->setEnabled(false);
    p.cmbParametro->clear();
    p.cmbParametro->setEnabled(false);
    p.lblDispositivo->setText(QStringLiteral("Nenhum Dispositivo selecionado"));
  } else if (sel.size() == 1) {
    const LinhaDispositivo &l = p.modelo->Linha(sel[0]);
    p.lblDispositivo->setText(l.nome);
    p.adicionar->setText(QStringLiteral("Alterar Selecionado..."));
    p.remover->setText(QStringLiteral("Remover Selecionado"));
    p.adicionar->setEnabled(true);
    p.remover->setEnabled(true);
    // Comes before PreencheParametros, which disables the combo again when the device has no
    // parameters.
    p.cmbParametro->setEnabled(true);
    PreencheParametros(l.device, p.cmbParametro);
    // A parameter that is not among the items gives -1, which leaves the placeholder in view.
    p.cmbParametro->setCurrentIndex(p.cmbParametro->findText(l.parametro.trimmed(), Qt::MatchExactly));
  } else {
    p.cmbParametro->clear();
    const QStringList comuns = ParametrosComuns(*p.modelo, sel);
    p.cmbParametro->addItems(comuns);
    p.cmbParametro->setCurrentIndex(-1);
    p.cmbParametro->setEnabled(!comuns.isEmpty());
    // With several rows selected there is no single one to replace, so adding is off; only removal
    // and a shared parameter remain.
    p.adicionar->setEnabled(false);
    p.lblDispositivo->setText(comuns.isEmpty() ? QStringLiteral("Vários Dispositivos")
                                               : QStringLiteral("Dispositivos com Parâmetros Comuns"));
    p.remover->setText(QStringLiteral("Remover Selecionados"));
    p.remover->setEnabled(true);
  }
  p.lblDispositivo->update();
}

void RemoveSelecionados(const PainelDispositivos &p)
{
  p.modelo->Remove(ItensSelecionados(p.lvDisp));
}

void AplicaParametroSelecionados(const PainelDispositivos &p)
{
  // -1 means no choice; going on would write an empty parameter name into the selected rows.
  if (p.cmbParametro->currentIndex() < 0)
    return;
  const QString nome = p.cmbParametro->currentText();
  for (int l : ItensSelecionados(p.lvDisp))
    p.modelo->MudaParametro(l, nome);
}

// Replaces the device when exactly one row is selected, otherwise adds a row. Returns false, with
// the list unchanged, when the picker is cancelled or yields no device.
bool AdicionaDispositivo(QWidget *dono, const PainelDispositivos &p)
{
  DEVICE *d = nullptr;
  {
    TwTREEDISPOSITIVOS dlg(dono, QStringLiteral("DISPOSITIVO"));
    if (dlg.exec() != Resultado::Ok)
      return false;
    d = dlg.Selecionado().device;
  }
  if (!d)
    return false;
  const std::vector<int> sel = ItensSelecionados(p.lvDisp);
  if (sel.size() == 1)
    p.modelo->Substitui(sel[0], d);
  else
    p.modelo->Adiciona(d, QString::fromUtf8(ParametroPendente));
  // Replacing a device keeps its row selected, so the combo is refilled here rather than left to a
  // selectionChanged signal.
  PreencheParametros(d, p.cmbParametro);
  return true;
}

// Groups keep the order in which their parameters first appear: rows with P, Q, P give P with the
// first and third devices, then Q with the second.
std::vector<std::pair<QString, std::vector<DEVICE *>>> GruposParametro(const ModeloDispositivosEvento &m)
{
  std::vector<std::pair<QString, std::vector<DEVICE *>>> grupos;
  for (int i = 0; i < m.Linhas(); ++i) {
    const LinhaDispositivo &l = m.Linha(i);
    auto g = std::find_if(grupos.begin(), grupos.end(), [&l](const auto &x) { return x.first == l.parametro; });
    if (g == grupos.end())
      grupos.push_back({l.parametro, {l.device}});
    else
      g->second.push_back(l.device);
  }
  return grupos;
}

bool RecusaDispositivos(const PainelDispositivos &p)
{
  for (int i = 0; i < p.modelo->Linhas(); ++i) {
    const LinhaDispositivo &l = p.modelo->Linha(i);
    // A throwaway event for each row finds out whether the device accepts the parameter before
    // real events are built. The parameter is set before the device is added, the order btOkClick
    // uses too.
    DGPR prova(0.0);
    prova.setparm(ParaMotor(l.parametro).c_str());
    if (prova.adddevc(l.device))
      continue;
    // Stops at the first refused row and leaves it selected, so the user sees which one the
    // message means.
    Seleciona(p.lvDisp, i);
    MsgErro(QStringLiteral("O dispositivo %1 da subestação %2 não aceita eventos de parâmetro: "
                           "seu tipo não os admite ou não há modelo instalado.")
                .arg(l.nome, l.subestacao));
    return true;
  }
  return false;
}

// ---- Dialog ---------------------------------------------------------------------------------------

TwCVPR::TwCVPR(QWidget *dono, std::vector<DISTURB *> &eventos) : DialogoBase(dono), eventos_(eventos)
{
  setObjectName("wCVPR");
  setWindowTitle(QStringLiteral("Curva em Parâmetro"));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint);
  FiltroArvore = QStringLiteral("DISPOSITIVO");

  pgEvento = Cria<QTabWidget>(this, "pgEvento");
  TabDispositivo = Cria<QWidget>(pgEvento, "TabDispositivo");
  TabPontos = Cria<QWidget>(pgEvento, "TabPontos");
  pgEvento->addTab(TabDispositivo, QStringLiteral("Dispositivos"));
  pgEvento->addTab(TabPontos, QStringLiteral("Pontos"));
  Dispositivos = CriaPainelDispositivos(TabDispositivo, QStringLiteral("Parâmetro"), false, 70, 140,
                                        "btAdicionarDisp", "btRemoverDisp");

  grpPonto = Cria<QGroupBox>(TabPontos, "grpPonto", QStringLiteral("Ponto"));
  editTempoCurv = Cria<QLineEdit>(grpPonto, "editTempoCurv");
  editValorCurv = Cria<QLineEdit>(grpPonto, "editValorCurv");
  btnAdicionarPonto = Cria<QPushButton>(grpPonto, "btnAdicionarPonto", QStringLiteral("Adicionar"));
  btnExcluirPonto = Cria<QPushButton>(grpPonto, "btnExcluirPonto", QStringLiteral("Excluir"));
  auto *ponto = Cria<QGridLayout>(grpPonto, "layPonto");
  ponto->addWidget(Cria<QLabel>(grpPonto, "lblTempoCurv", QStringLiteral("Tempo:")), 0, 0);
  ponto->addWidget(editTempoCurv, 0, 1);
  ponto->addWidget(btnAdicionarPonto, 0, 2);
  ponto->addWidget(Cria<QLabel>(grpPonto, "lblValorCurv", QStringLiteral("Valor:")), 1, 0);
  ponto->addWidget(editValorCurv, 1, 1);
  ponto->addWidget(btnExcluirPonto, 1, 2);
  ponto->setColumnStretch(1, 1);
  lvCurva = Cria<QTableView>(TabPontos, "lvCurva");
  Pontos = Cria<ModeloPontosCurva>(lvCurva, "ModeloPontos");
  ConfiguraLista(lvCurva, Pontos, 110, 90);
  btnImportar = Cria<QPushButton>(TabPontos, "btnImportar", QStringLiteral("Importar Pontos..."));
  btnImportar->setToolTip(
      QStringLiteral("Os dados devem estar aos pares e separados por espaço em branco, preferencialmente."));
  for (QPushButton *b : {btnAdicionarPonto, btnExcluirPonto, btnImportar})
    b->setAutoDefault(false);
  auto *importar = new QHBoxLayout;
  importar->addWidget(btnImportar);
  importar->addStretch(1);
  auto *pontos = Cria<QVBoxLayout>(TabPontos, "layPontos");
  pontos->addWidget(grpPonto);
  pontos->addWidget(lvCurva, 1);
  pontos->addLayout(importar);

  const BotoesDialogo botoes = CriaBotoes(this, 98, "btOk", "btCancelar");
  btnAjuda = botoes.ajuda, btOk = botoes.ok, btCancelar = botoes.cancelar;
  auto *tudo = Cria<QVBoxLayout>(this, "layCVPR");
  tudo->addWidget(pgEvento, 1);
  tudo->addLayout(botoes.linha);
  setMinimumSize(440, 340);
  resize(440, 350);

  LigaPainelDispositivos(this, Dispositivos, [this] { AtualizaOk(); });
  connect(editTempoCurv, &QLineEdit::textChanged, this, &TwCVPR::EditTempoChange);
  connect(editValorCurv, &QLineEdit::textChanged, this, &TwCVPR::EditTempoChange);
  connect(lvCurva->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &TwCVPR::lvCurvaSelectItem);
  connect(btnAdicionarPonto, &QPushButton::clicked, this, &TwCVPR::btnAdicionarPontoClick);
  connect(btnExcluirPonto, &QPushButton::clicked, this, &TwCVPR::btnExcluirPontoClick);
  connect(btnImportar, &QPushButton::clicked, this, &TwCVPR::btnImportarClick);
  connect(btOk, &QPushButton::clicked, this, &TwCVPR::btOkClick);

  pgEvento->setTabText(1, QStringLiteral("Curva"));
  pgEvento->setCurrentWidget(TabDispositivo);
  // No signal has fired yet, so the first state of the buttons and edits is set by calling the
  // handlers directly.
  EditTempoChange();
  lvCurvaSelectItem();
  // An empty vector passes null, which MostraEvento shows as two empty lists, ready for a new
  // curve.
  MostraEvento(eventos_.empty() ? nullptr : eventos_.front());
}

void TwCVPR::MostraEvento(DISTURB *evento)
{
  Dispositivos.modelo->Limpa();
  Pontos->Limpa();
  if (auto *c = dynamic_cast<CVPR *>(evento)) {
    const QString parametro = DoMotor(c->parm);
    // These arrays count from 1; entries without a device are left out of the list.
    for (int i = 1; i <= c->devcs.n; ++i)
      if (DEVICE *d = c->devcs[i]->devc)
        Dispositivos.modelo->Adiciona(d, parametro);
    // Stops at the shorter of the two arrays, so each point has both a time and a value.
    for (int i = 1; i <= c->tempos.n && i <= c->valores.n; ++i)
      Pontos->Adiciona(Geral(c->tempos[i]), Geral(c->valores[i]));
  }
  // Called directly because a model reset clears the selection without emitting selectionChanged.
  MostraSelecaoDispositivos(Dispositivos);
  AtualizaOk();
}

void TwCVPR::AtualizaOk()
{
  btOk->setEnabled(!ExisteErro(false));
}

// With mensagens false it only answers, leaving tab and selection alone, which lets AtualizaOk
// call it after edits. With true it also selects the faulty row, brings its tab to the front and
// shows the message. The first error found ends the check.
bool TwCVPR::ExisteErro(bool mensagens)
{
  auto erro = [&](int texto, QWidget *aba, QAbstractItemView *lista, int linha) {
    if (mensagens) {
      if (lista)
        Seleciona(lista, linha);
      pgEvento->setCurrentWidget(aba);
      MsgErroId(texto);
    }
    return true;
  };
  const ModeloDispositivosEvento &d = *Dispositivos.modelo;
  if (d.Linhas() == 0)
    return erro(1632, TabDispositivo, nullptr, 0);
  if (Pontos->Linhas() == 0)
    return erro(1634, TabPontos, nullptr, 0);
  for (int i = 0; i < d.Linhas(); ++i)
    if (d.Linha(i).parametro == QString::fromUtf8(ParametroPendente))
      return erro(1633, TabDispositivo, Dispositivos.lvDisp, i);
  // The points are kept sorted by the value of their times, so equal times are neighbours and
  // comparing with the previous row is enough; "1" and "1.0" count as equal. The previous row has
  // already passed the number test.
  for (int i = 0; i < Pontos->Linhas(); ++i) {
    const PontoCurva &p = Pontos->Linha(i);
    if (!EhNumero(p.tempo) || !EhNumero(p.valor))
      return erro(1631, TabPontos, lvCurva, i);
    // Two points at one time: the curve would keep only the first.
    if (i > 0 && TextoParaReal(p.tempo) == TextoParaReal(Pontos->Linha(i - 1).tempo))
      return erro(1631, TabPontos, lvCurva, i);
  }
  return false;
}

// Asks only that both texts are filled in; whether they are numbers is left to ExisteErro, after
// the point is in the list.
void TwCVPR::EditTempoChange()
{
  btnAdicionarPonto->setEnabled(!editTempoCurv->text().trimmed().isEmpty() &&
                                !editValorCurv->text().trimmed().isEmpty());
}

void TwCVPR::lvCurvaSelectItem()
{
  const std::vector<int> sel = ItensSelecionados(lvCurva);
  editTempoCurv->setEnabled(sel.size() <= 1);
  if (sel.size() == 1) {
    editTempoCurv->setText(Pontos->Linha(sel[0]).tempo);
    editValorCurv->setText(Pontos->Linha(sel[0]).valor);
  } else {
    // With several points selected the time is locked and shows "diversos". That text is not
    // blank, so EditTempoChange enables the button as soon as a value is typed.
    editTempoCurv->setText(sel.empty() ? QString() : QStringLiteral("diversos"));
    editValorCurv->clear();
  }
  btnAdicionarPonto->setText(sel.empty() ? QStringLiteral("Adicionar") : QStringLiteral("Alterar"));
  btnExcluirPonto->setEnabled(!sel.empty());
}

void TwCVPR::btnAdicionarPontoClick()
{
  const QString t = editTempoCurv->text().trimmed(), v = editValorCurv->text().trimmed();
  if (t.isEmpty() || v.isEmpty()) {
    MsgErroId(1635);
    return;
  }
  // The selection decides what the button does: none adds a point, one replaces its time and
  // value, several get the same value and keep their times.
  const std::vector<int> sel = ItensSelecionados(lvCurva);
  if (sel.empty()) {
    Pontos->Adiciona(t, v);
    lvCurva->scrollToBottom();
  } else if (sel.size() == 1) {
    Pontos->MudaPonto(sel[0], t, v);
  } else {
    for (int l : sel)
      Pontos->MudaValor(l, v);
  }
  AtualizaOk();
}

void TwCVPR::btnExcluirPontoClick()
{
  const std::vector<int> sel = ItensSelecionados(lvCurva);
  // With nothing selected the question is not asked, and any answer but Sim keeps the points.
  if (sel.empty() || MsgConfirmacaoId(1611) != Resposta::Sim)
    return;
  Pontos->Remove(sel);
  AtualizaOk();
}

void TwCVPR::btnImportarClick()
{
  PedidoArquivo p;
  p.titulo = QStringLiteral("Importar Pontos");
  p.deveExistir = true;
  if (DialogoArquivo(p)) {
    QFile f(p.nome);
    // Imported points join those already in the list, and each is sorted in as it arrives. A time
    // that was there before makes a duplicate, which AtualizaOk then finds, disabling Ok. A file
    // that does not open adds nothing.
    if (f.open(QIODevice::ReadOnly))
      for (const auto &[t, v] : LePares(f.readAll()))
        Pontos->Adiciona(Geral(t), Geral(v));
  }
  AtualizaOk();
}

void TwCVPR::btOkClick()
{
  if (ExisteErro(true))
    return;
  // Comes after ExisteErro, so each row already has a chosen parameter to try.
  if (RecusaDispositivos(Dispositivos)) {
    pgEvento->setCurrentWidget(TabDispositivo);
    return;
  }
  // ExisteErro has made sure there is at least one point, and the list is sorted, so row 0 holds
  // the earliest time: points at 2, 0.5 and 1 start the event at 0.5.
  const double t0 = TextoParaReal(Pontos->Linha(0).tempo);
  std::vector<DISTURB *> novos;
  // Each event carries one parameter, so devices with different ones are split over several
  // events, each with the full set of points.
  for (const auto &[parametro, devices] : GruposParametro(*Dispositivos.modelo)) {
    auto *c = new CVPR(t0);
    c->setparm(ParaMotor(parametro).c_str());
    for (int i = 0; i < Pontos->Linhas(); ++i)
      c->addpto(TextoParaReal(Pontos->Linha(i).tempo), TextoParaReal(Pontos->Linha(i).valor));
    for (DEVICE *d : devices)
      c->adddevc(d);
    novos.push_back(c);
  }
  // The new events are collected apart and moved in last, so the early returns above leave
  // eventos_ as it was.
  eventos_ = std::move(novos);
  done(Resultado::Ok);
}
