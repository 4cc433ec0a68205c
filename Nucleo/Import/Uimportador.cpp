/*
 * Builds the shared import dialog and runs one import between the click on the file button and the
 * closing of the window. btnLOADClick asks for the file, creates the case and passes the path to
 * the derived window's Prepara and then Importa. Their outcome decides whether btnOK is enabled or
 * DescartaCaso runs. criado_ remembers the case this window made, so that the window deletes that
 * case and no other.
 */
#include "Nucleo/Import/Uimportador.h"

#include "Nucleo/Globais.h"
#include "Nucleo/Import/LogImportacao.h"
#include "Nucleo/Plataforma/Caixas.h"
#include "Nucleo/Plataforma/Codificacao.h"
#include "Nucleo/Plataforma/Cria.h"
#include "Nucleo/Plataforma/Textos.h"
#include "Nucleo/Uinterf.h"
#include "Nucleo/Umsg.h"
#include "apps/events.h"
#include "see/nvsee.h"
#include "utils/numeric/excecao.h"

#include <QFile>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

TwIMPORTADOR::TwIMPORTADOR(QWidget *pai, const Descricao &d)
    : DialogoBase(pai, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowCloseButtonHint),
      d_(d)
{
  setObjectName(d.nome);
  setWindowTitle(d.titulo);

  btnLOAD = Cria<QToolButton>(this, "btnLOAD");
  btnLOAD->setText(d.botao);
  Log = Cria<LogImportacao>(this, "Log");
  edtGrpEst = Cria<QLineEdit>(this, "edtGrpEst");
  edtGrpDin = Cria<QLineEdit>(this, "edtGrpDin");
  for (QLineEdit *e : {edtGrpEst, edtGrpDin}) {
    e->setReadOnly(true);
    e->setEnabled(false);
  }
  BitBtn1 = Cria<QPushButton>(this, "BitBtn1", "Cancelar");
  btnOK = Cria<QPushButton>(this, "btnOK", "Aceitar");
  btnOK->setEnabled(false);
  btnAjuda = Cria<QPushButton>(this, "btnAjuda", "&Ajuda");

  opcoes_ = new QFormLayout;
  opcoes_->addRow(Cria<QLabel>(this, "lblGrpEst", QString::fromUtf8("Grupo Estático:")), edtGrpEst);
  opcoes_->addRow(Cria<QLabel>(this, "lblGrpDin", QString::fromUtf8("Grupo Dinâmico:")), edtGrpDin);
  auto *arquivo = new QHBoxLayout;
  arquivo->addWidget(btnLOAD);
  arquivo->addStretch(1);
  auto *botoes = new QHBoxLayout;
  botoes->addWidget(btnAjuda);
  botoes->addStretch(1);
  botoes->addWidget(btnOK);
  botoes->addWidget(BitBtn1);
  auto *tudo = new QVBoxLayout(this);
  tudo->addLayout(arquivo);
  tudo->addLayout(opcoes_);
  tudo->addWidget(Log, 1);
  tudo->addLayout(botoes);

  connect(btnLOAD, &QToolButton::clicked, this, &TwIMPORTADOR::btnLOADClick);
  LigaResultado(btnOK, Resultado::Ok);
  LigaResultado(BitBtn1, Resultado::Cancela);
  connect(btnAjuda, &QPushButton::clicked, this, [] { Ajuda(59); });
}

void TwIMPORTADOR::MostraGrupos(const std::string &estatico, const std::string &dinamico)
{
  edtGrpEst->setText(DoMotor(estatico));
  edtGrpDin->setText(DoMotor(dinamico));
}

// A null text or status is logged as an empty one.
void TwIMPORTADOR::RegistrarLog(int valor, const char *texto, const char *status)
{
  Log->Registra(valor, DoMotor(texto ? texto : ""), DoMotor(status ? status : ""));
}

void TwIMPORTADOR::btnLOADClick()
{
  // With a case already current the click does nothing.
  if (SistemaAtual)
    return;
  PedidoArquivo pedido;
  pedido.filtro = d_.filtro;
  pedido.pasta = ".";
  pedido.deveExistir = true;
  if (!DialogoArquivo(pedido))
    return;

  // From here on there is no second try: the button stays disabled even if the import fails.
  // Cancelling the file dialog above changes nothing.
  btnLOAD->setEnabled(false);
  btnOK->setEnabled(false);
  Desabilita();
  NovoSistema();
  criado_ = SistemaAtual;

  const std::string arquivo = QFile::encodeName(pedido.nome).toStdString();
  QString erro;
  // Cleared only after both hooks have returned, so whatever they throw leaves it set.
  bool falhou = true;
  try {
    Prepara(arquivo);
    // Lives inside the try block, so it is destroyed, on return or on a throw, before the error
    // box opens.
    Espera espera(Texto(d_.espera));
    Importa(arquivo, SistemaAtual);
    falhou = false;
  } catch (const EXCEPTION &e) {
    erro = DoMotor(e.msg());
  } catch (...) {
    erro = Texto(1020);
  }
  if (falhou) {
    DescartaCaso();
    MsgErro(Texto(d_.erro) + "\n" + erro);
    return;
  }
  btnOK->setEnabled(true);
}

void TwIMPORTADOR::DescartaCaso()
{
  // Does nothing when no case was made, when it is already deleted or when another case is
  // current; closing the window after a failed import therefore deletes nothing twice.
  if (!criado_ || SistemaAtual != criado_)
    return;
  delete EventosAtuais;
  EventosAtuais = nullptr;
  delete SistemaAtual;
  SistemaAtual = nullptr;
  AplicativoAtivo.clear();
  criado_ = nullptr;
}

void TwIMPORTADOR::FormClose(int resultado)
{
  if (resultado != Resultado::Ok)
    DescartaCaso();
}
