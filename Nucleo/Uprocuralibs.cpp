/*
 * Lets the user choose the three library files, and checks and saves their paths. The fields are a
 * working copy: browsing changes only them, and BitBtnOKClick moves them into the global paths
 * once none is empty. VerificaArquivos and GravaArquivos are static and work on those globals, so
 * they need no open dialog. Everything runs by index 0 to 2, which must mean the same library in
 * BibliotecasSistema, in Edits and in the constructor's arrays.
 */
#include "Nucleo/Uprocuralibs.h"

#include "Nucleo/Plataforma/Codificacao.h"
#include "Nucleo/Plataforma/Configuracao.h"
#include "Nucleo/Plataforma/Cria.h"
#include "Nucleo/Plataforma/Textos.h"

#include <QEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <filesystem>

QString ArquivoLIBMODELS;
QString ArquivoLIBGRAPHS;
QString ArquivoLIBCABLES;

// Each entry points at its global path instead of copying it, so code that goes through the table
// reads and writes the path in use.
const BibliotecaSistema BibliotecasSistema[3] = {
    {&ArquivoLIBMODELS, Chave::LibModels, 1006},
    {&ArquivoLIBGRAPHS, Chave::LibGraphs, 1007},
    {&ArquivoLIBCABLES, Chave::LibCables, 1008},
};

// A folder or an empty path gives false. The error_code form of is_regular_file reports a failed
// lookup as false instead of throwing.
bool ArquivoExiste(const QString &caminho)
{
  std::error_code ec;
  return !caminho.isEmpty() && std::filesystem::is_regular_file(ParaMotor(caminho), ec);
}

TwPROCURALIBS::TwPROCURALIBS(QWidget *dono, bool substituir) : DialogoBase(dono), Substituir(substituir)
{
  setObjectName("wPROCURALIBS");
  setWindowTitle("Bibliotecas do Sistema");
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

  auto *principal = new QVBoxLayout(this);
  principal->setContentsMargins(10, 10, 10, 10);
  // Addresses of the member pointers, so that the loop below can both create each control and
  // store it in its member.
  QLineEdit **edits[3] = {&EditLIBMODELS, &EditLIBGRAPHS, &EditLIBCABLES};
  QPushButton **botoes[3] = {&ButtonLIBMODELS, &ButtonLIBGRAPHS, &ButtonLIBCABLES};
  const char *nomes[3][3] = {{"GroupModelos", "EditLIBMODELS", "ButtonLIBMODELS"},
                             {"GroupGraficos", "EditLIBGRAPHS", "ButtonLIBGRAPHS"},
                             {"GroupCondutores", "EditLIBCABLES", "ButtonLIBCABLES"}};
  QFont negrito = font();
  negrito.setBold(true);
  for (int i = 0; i < 3; ++i) {
    auto *grupo = Cria<QGroupBox>(this, nomes[i][0], Texto(BibliotecasSistema[i].tipo));
    auto *linha = new QHBoxLayout(grupo);
    linha->addWidget(Cria<QLabel>(grupo, "lblArquivo", "Arquivo:"));
    QLineEdit *edit = *edits[i] = Cria<QLineEdit>(grupo, nomes[i][1]);
    // The text cannot be typed; it changes through the file dialog, opened by the button or,
    // through the event filter, by a double click on the field.
    edit->setReadOnly(true);
    edit->installEventFilter(this);
    linha->addWidget(edit, 1);
    QPushButton *botao = *botoes[i] = Cria<QPushButton>(grupo, nomes[i][2], "...");
    botao->setFont(negrito);
    // In a dialog, a focused button with autoDefault would take the Enter key from Ok.
    botao->setAutoDefault(false);
    botao->setFixedWidth(botao->sizeHint().height() + 4);
    linha->addWidget(botao);
    // The index is captured by value; a reference to i would dangle once the loop ends.
    connect(botao, &QPushButton::clicked, this, [this, i] { ButtonProcurarClick(i); });
    principal->addWidget(grupo);
  }

  LabelReiniciar = Cria<QLabel>(
      this, "LabelReiniciar",
      "* As bibliotecas serão recarregadas após a reinicialização do Veltrazon.");
  principal->addWidget(LabelReiniciar);
  LabelReiniciar->setVisible(Substituir);
  principal->addStretch(1);

  auto *rodape = new QHBoxLayout;
  rodape->addStretch(1);
  ButtonOk = Cria<QPushButton>(this, "ButtonOk", "Ok");
  ButtonOk->setDefault(true);
  ButtonCancelar = Cria<QPushButton>(this, "ButtonCancelar", "Cancelar");
  ButtonCancelar->setAutoDefault(false);
  rodape->addWidget(ButtonOk);
  rodape->addWidget(ButtonCancelar);
  principal->addLayout(rodape);
  connect(ButtonOk, &QPushButton::clicked, this, &TwPROCURALIBS::BitBtnOKClick);
  LigaResultado(ButtonCancelar, Resultado::Cancela);

  OpenDialog.titulo = Texto(1011);
  OpenDialog.filtro = "Arquivos XML|*.xml";
  OpenDialog.extensao = "xml";
  OpenDialog.pasta = ".";
  OpenDialog.deveExistir = true;

  resize(517, 258);
  // Fixed, but never smaller than the layout's minimum, which depends on the fonts and texts.
  setFixedSize(size().expandedTo(minimumSizeHint()));

  if (Substituir)
    MostraArquivos();
}

void TwPROCURALIBS::MostraArquivos()
{
  auto edits = Edits();
  for (int i = 0; i < 3; ++i) {
    edits[i]->setText(*BibliotecasSistema[i].arquivo);
    // Puts the cursor near the end so that a long path shows its file name: 20 characters give
    // position 19, and an empty path gives 0 instead of -1.
    edits[i]->setCursorPosition(std::max<int>(0, edits[i]->text().size() - 1));
  }
}

// All three are tested before reporting, so the user sees every missing file in one box. With
// relatar off only the result tells.
bool TwPROCURALIBS::VerificaArquivos(bool relatar)
{
  QString lista;
  int faltam = 0;
  for (const BibliotecaSistema &b : BibliotecasSistema)
    if (!ArquivoExiste(*b.arquivo)) {
      lista += Texto(1012) + Texto(b.tipo) + " : " + *b.arquivo + "\n";
      ++faltam;
    }
  if (faltam && relatar)
    MsgErro(Texto(1013) + "\n" + lista);
  return faltam == 0;
}

void TwPROCURALIBS::GravaArquivos()
{
  QSettings &cfg = Configuracao();
  for (const BibliotecaSistema &b : BibliotecasSistema)
    cfg.setValue(ChaveEm(Chave::SecaoCaminhos, b.chave), *b.arquivo);
  // Writes the settings out now instead of waiting for QSettings to do it later.
  cfg.sync();
}

// Looks only for blank fields, spaces counting as blank; whether the files exist is the concern of
// VerificaArquivos.
bool TwPROCURALIBS::ExisteErro()
{
  auto edits = Edits();
  for (int i = 0; i < 3; ++i)
    if (edits[i]->text().trimmed().isEmpty()) {
      MsgErro(Texto(1014).replace("%s", Texto(BibliotecasSistema[i].tipo)));
      return true;
    }
  return false;
}

void TwPROCURALIBS::BitBtnOKClick()
{
  // Leaves before any path is assigned, so the globals change all together or not at all, and the
  // dialog stays open.
  if (ExisteErro())
    return;
  auto edits = Edits();
  for (int i = 0; i < 3; ++i)
    *BibliotecasSistema[i].arquivo = edits[i]->text().trimmed();
  if (Substituir)
    GravaArquivos();
  done(Resultado::Ok);
}

void TwPROCURALIBS::ButtonProcurarClick(int biblioteca)
{
  QLineEdit *edit = Edits()[biblioteca];
  OpenDialog.titulo = Texto(1011) + Texto(BibliotecasSistema[biblioteca].tipo);
  // A filled field opens the dialog at its own file. An empty one starts in the folder left in
  // OpenDialog by the previous choice, or in "." at first.
  if (!edit->text().isEmpty()) {
    QFileInfo info(edit->text());
    OpenDialog.nome = info.fileName();
    OpenDialog.pasta = info.path() + '/';
  }
  // The dialog works on a copy, so a cancelled one leaves both the field and the remembered folder
  // as they were.
  PedidoArquivo p = OpenDialog;
  if (!DialogoArquivo(p))
    return;
  QFileInfo escolhido(p.nome);
  OpenDialog.pasta = escolhido.path() + '/';
  OpenDialog.nome = escolhido.fileName();
  edit->setText(p.nome);
  edit->selectAll();
}

bool TwPROCURALIBS::eventFilter(QObject *alvo, QEvent *evento)
{
  if (evento->type() == QEvent::MouseButtonDblClick) {
    auto edits = Edits();
    for (int i = 0; i < 3; ++i)
      if (alvo == edits[i]) {
        ButtonProcurarClick(i);
        // Consumes the double click, so the field does not also select a word.
        return true;
      }
  }
  return DialogoBase::eventFilter(alvo, evento);
}
