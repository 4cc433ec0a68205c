/*
 * Answers the program's dialog requests from a queue that the test fills beforehand. Each service
 * records the request, takes the head of the queue through Proximo and turns it into the result a
 * user would have produced. Mismatches are reported with ADD_FAILURE, which does not stop the
 * test, so the program still gets an answer and can carry on. Queue and record live in one object
 * shared by the whole process, so Encerra has to run between tests.
 */
#include "roteiro.h"

#include <QApplication>
#include <QDir>
#include <QTimer>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace {

// The names are indexed by the enum value, so they must keep the order of Roteiro::Tipo.
const char *NomeTipo(Roteiro::Tipo t)
{
  static const char *nomes[] = {"caixa", "caixa de entrada", "dialogo de arquivo",
                                "dialogo de pasta", "ajuda"};
  return nomes[static_cast<int>(t)];
}

} // namespace

Roteiro &roteiro()
{
  static Roteiro r;
  return r;
}

void Roteiro::EsperaCaixa(int resposta, const QString &contem)
{
  fila_.emplace_back(Tipo::Caixa, resposta, contem);
}

void Roteiro::EsperaEntrada(const QString &texto) { fila_.emplace_back(Tipo::Entrada, 0, texto); }
void Roteiro::EsperaEntradaCancelada() { fila_.emplace_back(Tipo::Entrada, 0, QString(), true); }
void Roteiro::EsperaArquivo(const QString &caminho, int indiceFiltro)
{
  fila_.emplace_back(Tipo::Arquivo, 0, caminho, false, indiceFiltro);
}
void Roteiro::EsperaArquivoCancelado() { fila_.emplace_back(Tipo::Arquivo, 0, QString(), true); }
void Roteiro::EsperaPasta(const QString &pasta) { fila_.emplace_back(Tipo::Pasta, 0, pasta); }
void Roteiro::EsperaPastaCancelada() { fila_.emplace_back(Tipo::Pasta, 0, QString(), true); }
// The context travels in the resposta field, where Ajuda compares it.
void Roteiro::EsperaAjuda(int contexto) { fila_.emplace_back(Tipo::Ajuda, contexto); }

QStringList Roteiro::TextosCaixas() const
{
  QStringList r;
  for (const Pedido &p : pedidos_)
    if (p.tipo == Tipo::Caixa)
      r << p.caixa.texto;
  return r;
}

void Roteiro::Encerra()
{
  for (const Esperado &e : fila_)
    ADD_FAILURE() << "esperado e nao pedido: " << NomeTipo(e.tipo) << " "
                  << e.texto.toStdString();
  // Emptied after reporting, so leftovers cannot answer requests of the next test.
  fila_.clear();
  pedidos_.clear();
}

std::optional<Roteiro::Esperado> Roteiro::Proximo(Tipo tipo, const QString &descricao)
{
  if (fila_.empty()) {
    ADD_FAILURE() << NomeTipo(tipo) << " inesperada: " << descricao.toStdString();
    return std::nullopt;
  }
  Esperado e = fila_.front();
  // Removed before the kind is checked, so a mismatch uses up the entry. With a box and then an
  // input queued, a file request fails and consumes the box; the next request meets the input.
  fila_.pop_front();
  if (e.tipo != tipo) {
    ADD_FAILURE() << NomeTipo(tipo) << " pedida onde se esperava " << NomeTipo(e.tipo) << ": "
                  << descricao.toStdString();
    return std::nullopt;
  }
  return e;
}

int Roteiro::Caixa(const PedidoCaixa &p)
{
  Pedido r(Tipo::Caixa);
  r.caixa = p;
  pedidos_.push_back(r);
  QString desc = p.titulo + ": " + p.texto;
  // The fallback has to be an answer these buttons can give: OK for a one-button box, No for
  // yes/no, Cancel for the others.
  int cancela = p.botoes == BotoesCaixa::Ok            ? Resposta::Ok
                : p.botoes == BotoesCaixa::SimNao       ? Resposta::Nao
                                                         : Resposta::Cancela;
  auto e = Proximo(Tipo::Caixa, desc);
  if (!e)
    return cancela;
  // Only the text is searched, not the caption; an empty expected part is contained in any text.
  if (!p.texto.contains(e->texto)) {
    ADD_FAILURE() << "caixa sem \"" << e->texto.toStdString() << "\": " << desc.toStdString();
    return cancela;
  }
  // For example, Cancel queued for a yes/no box is reported, and the program receives No.
  bool possivel = p.botoes == BotoesCaixa::Ok ? e->resposta == Resposta::Ok
                  : p.botoes == BotoesCaixa::SimNao
                      ? e->resposta == Resposta::Sim || e->resposta == Resposta::Nao
                      : e->resposta == Resposta::Sim || e->resposta == Resposta::Nao ||
                            e->resposta == Resposta::Cancela;
  if (!possivel) {
    ADD_FAILURE() << "resposta " << e->resposta << " impossivel na caixa: " << desc.toStdString();
    return cancela;
  }
  return e->resposta;
}

bool Roteiro::Entrada(const QString &titulo, const QString &rotulo, QString &valor)
{
  Pedido p(Tipo::Entrada);
  p.titulo = titulo;
  p.texto = rotulo;
  pedidos_.push_back(p);
  auto e = Proximo(Tipo::Entrada, titulo + ": " + rotulo);
  if (!e || e->cancela)
    return false;
  // Written only on acceptance; after a cancel the caller's value is unchanged.
  valor = e->texto;
  return true;
}

bool Roteiro::Arquivo(PedidoArquivo &p)
{
  Pedido r(Tipo::Arquivo);
  // Copied before p receives the answer, so the record keeps the request as it was asked.
  r.arquivo = p;
  pedidos_.push_back(r);
  auto e = Proximo(Tipo::Arquivo, p.titulo + " " + p.filtro);
  if (!e || e->cancela)
    return false;
  p.nome = e->texto;
  p.indiceFiltro = e->indiceFiltro;
  return true;
}

bool Roteiro::Pasta(const QString &titulo, QString &pasta)
{
  Pedido p(Tipo::Pasta);
  p.titulo = titulo;
  // Still the initial folder here; the answer overwrites it below.
  p.texto = pasta;
  pedidos_.push_back(p);
  auto e = Proximo(Tipo::Pasta, titulo);
  if (!e || e->cancela)
    return false;
  pasta = e->texto;
  return true;
}

void Roteiro::Ajuda(int contexto)
{
  Pedido p(Tipo::Ajuda);
  p.contexto = contexto;
  pedidos_.push_back(p);
  auto e = Proximo(Tipo::Ajuda, QString::number(contexto));
  // A missing or wrong kind of entry was already reported by Proximo, so only the context is left
  // to compare.
  if (e && e->resposta != contexto)
    ADD_FAILURE() << "ajuda " << contexto << " onde se esperava " << e->resposta;
}

// Call it before the command that opens the window, since a modal exec blocks its caller. The zero
// timer fires once events are processed again, normally in the modal window's own loop. The action
// is captured by value because it runs after this function has returned.
void NoProximoModal(std::function<void(QWidget *)> acao)
{
  QTimer::singleShot(0, qApp, [acao] {
    QWidget *w = QApplication::activeModalWidget();
    if (!w) {
      ADD_FAILURE() << "nenhuma janela modal aberta";
      return;
    }
    acao(w);
  });
}

void SalvaFoto(QWidget *janela, const QString &nome)
{
  janela->show();
  // On failure ASSERT_TRUE returns from this function only: no picture is saved, and the calling
  // test continues.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(janela)) << nome.toStdString();
  // Saving does not create folders, so this one is made first, relative to the working directory;
  // an existing folder is fine.
  QDir().mkpath("imagens");
  EXPECT_TRUE(janela->grab().save("imagens/" + nome + ".png")) << nome.toStdString();
}
