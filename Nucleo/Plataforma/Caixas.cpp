/*
 * Shows message boxes, input prompts, file and folder choosers and help pages. The free functions
 * hand each request through NaThreadGui to the installed ServicosDialogo, which is the Qt
 * implementation until InstalaServicos replaces it. The message functions all meet in Mostra,
 * which looks up the title by its number. Each Qt dialog, once closed, runs AtualizaAcoes before
 * its result is returned, so the actions are refreshed before the caller continues.
 */
#include "Nucleo/Plataforma/Caixas.h"

#include "Nucleo/Plataforma/Aplicacao.h"
#include "Nucleo/Plataforma/Textos.h"
#include "Nucleo/Plataforma/ThreadGui.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QKeyEvent>
#include <QMessageBox>
#include <QUrl>

namespace {

ServicosQt servicosQt;
// Never null: InstalaServicos puts servicosQt back when it is given null.
ServicosDialogo *servicos = &servicosQt;

// Texts of the program's own that the string table does not hold.
const char *const textoAjudaAusente = "Arquivo de ajuda não encontrado: ";

// A Yes/No box cannot be escaped or closed: one of its two answers must be chosen.
class CaixaQt : public QMessageBox
{
public:
  using QMessageBox::QMessageBox;
  bool fechavel = true;

protected:
  void keyPressEvent(QKeyEvent *e) override
  {
    // Left to itself, QMessageBox would treat No as the escape button of a Yes/No box and answer
    // with it.
    if (!fechavel && e->key() == Qt::Key_Escape)
      return;
    QMessageBox::keyPressEvent(e);
  }
  void closeEvent(QCloseEvent *e) override
  {
    if (!fechavel) {
      e->ignore();
      return;
    }
    QMessageBox::closeEvent(e);
  }
};

int Mostra(TipoCaixa tipo, int titulo, const QString &texto, BotoesCaixa botoes)
{
  PedidoCaixa p{tipo, botoes, Texto(titulo), texto};
  // Capturing p by reference works because the answer comes back from this call while p is still
  // in scope.
  return NaThreadGui([&] { return servicos->Caixa(p); });
}

} // namespace

// Null stands for the Qt default both in the argument and in the result, so passing the returned
// value back later restores the previous service. The object is only borrowed and must outlive its
// installation.
ServicosDialogo *InstalaServicos(ServicosDialogo *s)
{
  ServicosDialogo *antes = servicos;
  servicos = s ? s : &servicosQt;
  return antes == &servicosQt ? nullptr : antes;
}

int ServicosQt::Caixa(const PedidoCaixa &p)
{
  // Indexed by the numeric value of TipoCaixa, so the order here has to follow that enumeration,
  // and a new kind needs an entry.
  static const QMessageBox::Icon icones[] = {QMessageBox::Critical, QMessageBox::Information,
                                             QMessageBox::Warning, QMessageBox::Question};
  QMessageBox::StandardButtons b = QMessageBox::Ok;
  if (p.botoes == BotoesCaixa::SimNao)
    b = QMessageBox::Yes | QMessageBox::No;
  else if (p.botoes == BotoesCaixa::SimNaoCancela)
    b = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
  CaixaQt caixa(icones[static_cast<int>(p.tipo)], p.titulo, p.texto, b,
                QApplication::activeWindow());
  caixa.setWindowModality(Qt::ApplicationModal);
  caixa.fechavel = p.botoes != BotoesCaixa::SimNao;
  int botao = caixa.exec();
  AtualizaAcoes();
  switch (botao) {
  case QMessageBox::Yes:
    return Resposta::Sim;
  case QMessageBox::No:
    return Resposta::Nao;
  case QMessageBox::Cancel:
    return Resposta::Cancela;
  // Covers the Ok button and any other way an Ok-only box ends.
  default:
    return Resposta::Ok;
  }
}

bool ServicosQt::Entrada(const QString &titulo, const QString &rotulo, QString &valor)
{
  bool ok = false;
  QString t = QInputDialog::getText(QApplication::activeWindow(), titulo, rotulo,
                                    QLineEdit::Normal, valor, &ok);
  AtualizaAcoes();
  // On Cancel the caller's text stays as it was.
  if (ok)
    valor = t;
  return ok;
}

bool ServicosQt::Arquivo(PedidoArquivo &p)
{
  QFileDialog dlg(QApplication::activeWindow(), p.titulo, p.pasta);
  dlg.setAcceptMode(p.salvar ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dlg.setFileMode(p.salvar || !p.deveExistir ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  dlg.setOption(QFileDialog::DontConfirmOverwrite, !p.confirmaSobrescrita);
  // An empty filter gives an empty list, and the dialog then keeps its own default.
  QStringList filtros = FiltroQt(p.filtro).split(";;", Qt::SkipEmptyParts);
  if (!filtros.isEmpty()) {
    dlg.setNameFilters(filtros);
    // indiceFiltro counts from 1: with two filters, 2 selects filtros[1], while 0 or 3 selects
    // nothing here.
    if (p.indiceFiltro >= 1 && p.indiceFiltro <= filtros.size())
      dlg.selectNameFilter(filtros[p.indiceFiltro - 1]);
  }
  if (!p.extensao.isEmpty())
    dlg.setDefaultSuffix(p.extensao);
  if (!p.nome.isEmpty())
    dlg.selectFile(p.nome);
  bool aceito = dlg.exec() == QDialog::Accepted;
  AtualizaAcoes();
  // Returning before the assignments below leaves the request untouched on Cancel.
  if (!aceito || dlg.selectedFiles().isEmpty())
    return false;
  p.nome = dlg.selectedFiles().first();
  // Back to counting from 1. Without filters indexOf gives -1, the sum is 0 and the maximum makes
  // it 1.
  p.indiceFiltro = std::max<int>(1, filtros.indexOf(dlg.selectedNameFilter()) + 1);
  return true;
}

bool ServicosQt::Pasta(const QString &titulo, QString &pasta)
{
  QString r = QFileDialog::getExistingDirectory(QApplication::activeWindow(), titulo, pasta);
  AtualizaAcoes();
  if (r.isEmpty())
    return false;
  pasta = r;
  return true;
}

void ServicosQt::Ajuda(int contexto)
{
  QString arquivo = ArquivoAjuda(contexto);
  // The file is opened only if it exists; a missing file and a failed opening give the same
  // message.
  if (!QFileInfo::exists(arquivo) || !QDesktopServices::openUrl(QUrl::fromLocalFile(arquivo)))
    MsgErro(QString::fromUtf8(textoAjudaAusente) + arquivo);
}

int MsgErro(const QString &texto)
{
  return Mostra(TipoCaixa::Erro, 1001, texto, BotoesCaixa::Ok);
}

int MsgAviso(const QString &texto)
{
  return Mostra(TipoCaixa::Aviso, 1004, texto, BotoesCaixa::Ok);
}

int MsgAtencao(const QString &texto, bool simNao)
{
  return Mostra(TipoCaixa::Atencao, 1002, texto, simNao ? BotoesCaixa::SimNao : BotoesCaixa::Ok);
}

int MsgConfirmacao(const QString &texto, bool comCancela)
{
  return Mostra(TipoCaixa::Confirmacao, 1005, texto,
                comCancela ? BotoesCaixa::SimNaoCancela : BotoesCaixa::SimNao);
}

int MsgErroId(int numero) { return MsgErro(Texto(numero)); }
int MsgAvisoId(int numero) { return MsgAviso(Texto(numero)); }
int MsgAtencaoId(int numero, bool simNao) { return MsgAtencao(Texto(numero), simNao); }
int MsgConfirmacaoId(int numero, bool comCancela)
{
  return MsgConfirmacao(Texto(numero), comCancela);
}

bool CaixaEntrada(const QString &titulo, const QString &rotulo, QString &valor)
{
  return NaThreadGui([&] { return servicos->Entrada(titulo, rotulo, valor); });
}

bool DialogoArquivo(PedidoArquivo &p)
{
  return NaThreadGui([&] { return servicos->Arquivo(p); });
}

bool DialogoPasta(const QString &titulo, QString &pasta)
{
  return NaThreadGui([&] { return servicos->Pasta(titulo, pasta); });
}

void Ajuda(int contexto)
{
  NaThreadGui([&] { servicos->Ajuda(contexto); });
}

QString FiltroQt(const QString &filtro)
{
  QStringList partes = filtro.split('|');
  QStringList r;
  for (int i = 0; i + 1 < partes.size(); i += 2) {
    QString desc = partes[i].trimmed();
    QString mascaras = partes[i + 1].split(';', Qt::SkipEmptyParts).join(' ').trimmed();
    // A description that already ends with its masks in parentheses is kept, so they do not appear
    // twice.
    if (!desc.endsWith('(' + mascaras + ')'))
      desc += " (" + mascaras + ')';
    r << desc;
  }
  return r.join(";;");
}

// Context 12 gives help/12.html beside the executable, and AjudaConteudo gives help/index.html.
// Existence is checked by the caller, ServicosQt::Ajuda.
QString ArquivoAjuda(int contexto)
{
  const QString pagina = contexto == AjudaConteudo ? QString("index") : QString::number(contexto);
  return QCoreApplication::applicationDirPath() + "/help/" + pagina + ".html";
}
