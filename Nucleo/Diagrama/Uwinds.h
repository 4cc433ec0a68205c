// The one-line diagram of a substation: its drawing (the canvas the substation owns) shown through
// a DISPLAYbuilder on a paint box, with zoom (all, in, out, by area, by wheel), panning by hand and
// by scroll bars, quick location of a bus bar by name, location of a figure found by the network
// search, saving the view as a bitmap, and help; and, on the figures, selection (click, Shift+click,
// band), the data of a selected device from its electrical state, device dialogs on a double click,
// moving an anchored figure on a 200-unit grid, and the attribute editor for the selection.
//
// Zoom steps are fractions of the canvas's extent, not of the view's window. The tool mode is one
// value for every diagram window of the process. When the canvas goes away under the window (its
// substation deleted, the case closed) the window closes itself.
#ifndef NUCLEO_DIAGRAMA_UWINDS_H
#define NUCLEO_DIAGRAMA_UWINDS_H

#include <QMainWindow>
#include <QPoint>
#include <QRectF>
#include <QPointer>

#include <memory>

class QAction;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QRubberBand;
class QScrollBar;
class QStatusBar;
class QToolBar;
class QToolButton;
class CANVAS;
class DISPLAYbuilder;
class PICT;
class SUBEST;

// Tool modes of the diagram windows.
enum ModoDiagrama { mdNenhum = 0, mdZoomArea = 1, mdMovendo = 2, mdArrastar = 13, mdMultiSelecao = 14 };
extern int ModoFerramenta;

class TwWINDS : public QMainWindow
{
  Q_OBJECT

public:
  // The paint box, which draws the view's image and hands mouse events to the window.
  class Imagem;

  explicit TwWINDS(QWidget *dono);
  ~TwWINDS() override;

  // Opens the main window's "Diagrama Unifilar" on the substation (the hook of the main window).
  static void Instala();
  static TwWINDS *Abre(SUBEST *subest);

  void MostraDesenho(CANVAS *canvas);
  void LocalizaFigura(PICT *figura);
  void LocalizaBarramento(const QString &texto);
  void ImagePaint();
  // A mouse position (pixels) snapped to the grid, in pixels.
  QPoint GridCoord(int x, int y);
  void MostraDadosFigura();

  CANVAS *Canvas() const;
  // The substation whose drawing is shown; null when the canvas's owner is not one.
  SUBEST *Subestacao() const;
  DISPLAYbuilder *Vista() const { return vista_.get(); }

  QToolBar *ToolBar;
  QAction *btnTBSavePict, *btnTBHand, *btnTBZoomAll, *btnTBZoomUp, *btnTBZoomDn, *btnTBZoomArea;
  QAction *btnTBEdit, *btnTBMultiSelect, *btnTBFind, *ToolButton1;
  QComboBox *CBEBarmto;
  QWidget *Image;
  QScrollBar *ScrollBarHoriz, *ScrollBarVert;
  QStatusBar *Status;
  QPlainTextEdit *MemoText;

  // Window state (pixels for the band, world units for the grid).
  QPoint InicioFaixa, FimFaixa;
  PICT *UltimaFigura = nullptr;
  int ContaMovimentos = 0;
  bool BotaoPressionado = false;
  int PassoGradeX = 200, PassoGradeY = 200;
  bool Grade = true;

private:
  friend class Imagem;

  void FormResize();
  void btnTBZoomAllClick();
  void btnTBZoomUpClick();
  void btnTBZoomDnClick();
  void FormMouseWheelUp();
  void FormMouseWheelDown();
  void btnTBZoomAreaClick();
  void btnTBHandClick();
  void btnTBMultiSelectClick();
  void btnTBSavePictClick();
  void btnTBFindClick();
  void btnTBEditClick();
  void ToolButton1Click();
  void ScrollBarHorizChange();
  void ScrollBarVertChange();
  void CBEBarmtoSelect(int indice);
  void ImageMouseDown(Qt::MouseButton botao, Qt::KeyboardModifiers teclas, int x, int y);
  void ImageMouseMove(int x, int y);
  void ImageMouseUp(Qt::MouseButton botao, int x, int y);
  void ImageDblClick();

  bool eventFilter(QObject *objeto, QEvent *evento) override;

  // Releases the three tool buttons and ends any tool.
  void SoltaFerramentas();
  void PassoZoom(double fator);
  bool AjustaBarrasRolagem(double x0, double x1, double y0, double y1);
  void ReposicionaMemo();
  bool Viva(PICT *figura) const;
  void MoveParaGrade(int x, int y);
  QRectF FaixaNoMundo(int x, int y);
  void Janela(double x0, double x1, double y0, double y1);
  void FechaSemDesenho();

  Imagem *imagem_;
  std::unique_ptr<DISPLAYbuilder> vista_;
  QRubberBand *faixa_;
  QRubberBand *linha_;
  bool pintando_ = false;
};

// The diagram window that last opened the search or the attribute editor.
extern QPointer<TwWINDS> wWINDS;

#endif
