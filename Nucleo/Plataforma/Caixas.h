// Message boxes, the input box, file and folder dialogs and help: every window reaches them through
// these functions, which go to the one installed ServicosDialogo (Qt's dialogs unless a test
// installed a scripted one). They may be called from any thread: the call is carried out on the
// GUI thread and the caller waits for the answer.
//
// Box results: 1 OK, 2 Cancel, 6 Yes, 7 No. Escape answers Cancel where the box has it, OK on a
// one-button box, and nothing on a Yes/No box.
#ifndef NUCLEO_PLATAFORMA_CAIXAS_H
#define NUCLEO_PLATAFORMA_CAIXAS_H

#include <QString>

namespace Resposta {
inline constexpr int Ok = 1;
inline constexpr int Cancela = 2;
inline constexpr int Sim = 6;
inline constexpr int Nao = 7;
} // namespace Resposta

enum class TipoCaixa { Erro, Aviso, Atencao, Confirmacao };
enum class BotoesCaixa { Ok, SimNao, SimNaoCancela };

struct PedidoCaixa
{
  TipoCaixa tipo = TipoCaixa::Erro;
  BotoesCaixa botoes = BotoesCaixa::Ok;
  QString titulo;
  QString texto;
};

// A file dialog. The filter is a list of descriptions and patterns joined by '|'
// ("Arquivo Texto (*.txt)|*.txt|Todos|*.*"), a pattern holding several masks separated by ';'.
struct PedidoArquivo
{
  bool salvar = false;
  QString titulo;
  QString filtro;
  int indiceFiltro = 1;          // 1-based; the chosen entry on return
  QString pasta;                 // initial folder
  QString nome;                  // initial file name; the chosen full path on return
  QString extensao;              // without the dot: given to a chosen name that has none
  bool deveExistir = false;      // open: only an existing file
  bool confirmaSobrescrita = false;  // save: ask before replacing a file
};

class ServicosDialogo
{
public:
  virtual ~ServicosDialogo() = default;
  virtual int Caixa(const PedidoCaixa &p) = 0;
  // True on OK, with the typed text in valor.
  virtual bool Entrada(const QString &titulo, const QString &rotulo, QString &valor) = 0;
  virtual bool Arquivo(PedidoArquivo &p) = 0;
  // True on OK, with the chosen folder in pasta.
  virtual bool Pasta(const QString &titulo, QString &pasta) = 0;
  // Help topic n: the page help/<n>.html beside the executable; AjudaConteudo its index.
  virtual void Ajuda(int contexto) = 0;
};

// Qt's own dialogs.
class ServicosQt : public ServicosDialogo
{
public:
  int Caixa(const PedidoCaixa &p) override;
  bool Entrada(const QString &titulo, const QString &rotulo, QString &valor) override;
  bool Arquivo(PedidoArquivo &p) override;
  bool Pasta(const QString &titulo, QString &pasta) override;
  void Ajuda(int contexto) override;
};

// Installs the services every call below uses (null: Qt's) and returns the previous ones; the
// caller keeps ownership.
ServicosDialogo *InstalaServicos(ServicosDialogo *s);

int MsgErro(const QString &texto);
int MsgAviso(const QString &texto);
int MsgAtencao(const QString &texto, bool simNao = false);
int MsgConfirmacao(const QString &texto, bool comCancela = false);
int MsgErroId(int numero);
int MsgAvisoId(int numero);
int MsgAtencaoId(int numero, bool simNao = false);
int MsgConfirmacaoId(int numero, bool comCancela = false);

bool CaixaEntrada(const QString &titulo, const QString &rotulo, QString &valor);
bool DialogoArquivo(PedidoArquivo &p);
bool DialogoPasta(const QString &titulo, QString &pasta);
void Ajuda(int contexto);
// The help's table of contents, which Ajuda opens as it opens a topic.
inline constexpr int AjudaConteudo = -1;

// The filter in Qt's form ("desc (*.a *.b);;..."): a description that already ends with its
// patterns in parentheses keeps them once.
QString FiltroQt(const QString &filtro);
// The path help topic n opens: help/<n>.html beside the executable, help/index.html for the
// table of contents.
QString ArquivoAjuda(int contexto);

#endif
