// The main window: menus, tool bar bands, the view area, the status bar,
// the dialogs it owns and the state of the shell. Handlers are grouped by
// what they serve: MainUnit.cpp (the shell), MainDocument.cpp (open, reload,
// save), MainView.cpp (view modes and zoom), MainImage.cpp (turning, colour
// depth, printing), MainAnalysis.cpp (preparation and the analysis run),
// MainPseudo.cpp (pseudo-text mode, marking, keys, area editing, comments).
#pragma once

#include <QMainWindow>
#include <QString>
#include <QStringList>
#include <vector>

#include "analysis/Analysis.h"

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QMenuBar;
class QProgressBar;
class QStatusBar;
class QToolBar;
class QToolButton;
class TAboutBox;
class TCoolBar;
class TFileDialog;
class TFontDialog;
class TImageBox;
class TPagesDlg;
class TPictureImage;
class TPrintDialog;
class TScrollBox;
class TWorkForm;

enum TViewMode : int32_t { vmFitToScreen = 0, vmRealSize = 1, vmFitToWidth = 2, vmFitToHeight = 3, vmCustomZoom = 4 };

// Band indexes of MainToolsCoolBar.
enum TBand : int { bnFile = 0, bnView = 1, bnWork = 2, bnText = 3, bnComment = 4, bnFont = 5, bnKeys = 6 };

// Help context of an action (0 when it has none).
int HelpContextOf(const QAction* action);

class TMainForm : public QMainWindow {
  Q_OBJECT
 public:
  using THandler = void (TMainForm::*)();

  // `arguments` are the command-line arguments after the program name.
  explicit TMainForm(const QStringList& arguments, QWidget* parent = nullptr);
  ~TMainForm() override;

  // The windows created after the main window.
  void SetSecondaryForms(TAboutBox* about, TPagesDlg* pages, TWorkForm* work);
  TAboutBox* AboutBox = nullptr;
  TPagesDlg* PagesDlg = nullptr;
  TWorkForm* WorkForm = nullptr;

  // Every action by its component name (button, menu item or popup item).
  QAction* Action(const char* name) const;
  // Shows a tool bar band by index.
  void ShowBand(int band, bool visible);
  bool BandShown(int band) const;

  // ---- state of the shell
  QString DocFileName;
  int32_t DocBitsPerPixel = 0;
  int32_t ViewMode = vmFitToScreen;
  double ZoomFactor = 0.0;
  int32_t ZoomTyping = 0;
  QString WorkText;
  QString HelpFile;
  // The page of a multi-page file the document was read from; saving back
  // into that file replaces only this page.
  int32_t OpenedTiffPage = 0;
  int32_t OpenedGifImage = 0;

  // ---- the analysis engine: lists, options, counters, background values
  TAnalysis Analysis;

  // ---- lists of the analysis (records as in the list files)
  TRegionList& RegionList = Analysis.RegionList;
  TRegionList& AreaRegionList = Analysis.AreaRegionList;
  TAreaList& AreaList = Analysis.AreaList;
  TSmallIntArray& MedianList1 = Analysis.MedianList1;
  TSmallIntArray& MedianList2 = Analysis.MedianList2;

  // ---- options of pseudo-text mode
  double& SpChar = Analysis.Options.SpChar;
  double& SpX = Analysis.Options.SpX;
  double& SpY = Analysis.Options.SpY;
  double& SpGY = Analysis.Options.SpGY;
  double& SpV = Analysis.Options.SpV;
  double& FontSize = Analysis.Options.FontSize;

  // ---- pseudo-text mode, marking, comments
  bool ShowRegionsWanted = false;
  bool ShowAreasWanted = false;
  bool JustDoubleClicked = false;
  bool MarkDragActive = false;
  int32_t LastToggledLeft = -1;
  int32_t LastToggledRight = -1;
  int32_t LastToggledTop = -1;
  int32_t LastToggledBottom = -1;
  bool CommentModeActive = false;
  bool CommentTyping = false;
  std::vector<QString> CommentLines;
  int32_t SavedHorzPos = 0;
  int32_t SavedHorzRange = 0;
  int32_t SavedVertPos = 0;
  int32_t SavedVertRange = 0;

  // ---- components
  TCoolBar* MainToolsCoolBar = nullptr;
  QToolBar* FileToolBar = nullptr;
  QToolBar* ViewToolBar = nullptr;
  QToolBar* WorkToolBar = nullptr;
  QToolBar* ToolBar1 = nullptr;
  QToolBar* ToolBar2 = nullptr;
  QToolBar* ToolBar3 = nullptr;
  QToolBar* ViewKeysToolBar = nullptr;
  QComboBox* ZoomComboBox = nullptr;
  QComboBox* BPPComboBox = nullptr;
  QMenuBar* PagorinMainMenu = nullptr;
  QMenu* ViewImagePopupMenu = nullptr;
  QMenu* TextImagePopupMenu = nullptr;
  TScrollBox* ViewScrollBox = nullptr;
  TImageBox* ViewImage = nullptr;
  TPictureImage* TextViewImage = nullptr;
  TPictureImage* TmpImage = nullptr;
  TPictureImage* CommentImage = nullptr;
  TPictureImage* UnnamedImage = nullptr;  // stretched, transparent; no command uses it
  QStatusBar* MainStatusBar = nullptr;
  QLabel* StatusPanel0 = nullptr;
  QLabel* StatusPanel2 = nullptr;
  QProgressBar* MainProgressBar = nullptr;
  TFileDialog* FileOpenDialog = nullptr;
  TFileDialog* MainSaveDialog = nullptr;
  TFileDialog* FileSaveDialog = nullptr;
  TFontDialog* FontDialog = nullptr;
  TPrintDialog* PrintDialog = nullptr;

 public slots:
  // ---- shell (MainUnit.cpp)
  void FormCreate();
  void ExitMenuClick();
  void AboutMenuClick();
  void TextOptionsClick();
  void FilePanelMenuClick();
  void ViewPanelMenuClick();
  void WorkPanelMenuClick();
  void HelpClick();
  void TechSuppClick();
  void ViewImageProgress(int per);
  void HourOn();
  void HourOff();

  // ---- document (MainDocument.cpp)
  void OpenFileSpeedButtonClick();
  void ReloadFileMenuClick();
  void SaveFileSpeedButtonClick();
  void SaveFileAsMenuClick();
  void ImageModifyed();
  void ImageSaved();

  // ---- view modes and zoom (MainView.cpp)
  void FitToScreenSpeedButtonClick();
  void FitToWidthSpeedButtonClick();
  void FitToHeightSpeedButtonClick();
  void RealSizeSpeedButtonClick();
  void ZoomInSpeedButtonClick();
  void ZoomOutSpeedButtonClick();
  void ZoomComboBoxChange();
  void ZoomComboBoxKeyDown(int key);
  void Percent800MenuClick();
  void Percent400MenuClick();
  void Percent200MenuClick();
  void Percent100MenuClick();
  void Percent75MenuClick();
  void Percent50MenuClick();
  void Percent25MenuClick();
  void ShowZoom();
  void RightPanelResize();

  // ---- image commands and printing (MainImage.cpp)
  void RotateLeftSpeedButtonClick();
  void RotateRightSpeedButtonClick();
  void Rotate180SpeedButtonClick();
  void FlipSpeedButtonClick();
  void BPPComboBoxChange();
  void Bit1PerPixelMenuClick();
  void Bit4PerPixelMenuClick();
  void Bit8PerPixelMenuClick();
  void Bit16PerPixelMenuClick();
  void Bit24PerPixelMenuClick();
  void Bit32PerPixelMenuClick();
  void PrintMenuClick();

  // ---- preparation and the analysis run (MainAnalysis.cpp)
  void FilterSpeedButtonClick();
  void MonocolorMenuClick();
  void TextImageMenuClick();

  // ---- pseudo-text, marking, keys, area editing, comments (MainPseudo.cpp)
  void TextModeOn();
  void TextModeOff();
  void Highlight();
  void ShowRegionsMenuClick();
  void ShowAreasMenuClick();
  void ViewImageDblClick();
  void TextViewImageDblClick();
  void ViewImageMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers mods, int x, int y);
  void ViewImageMouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods, int x, int y);
  void ViewImageMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers mods, int x, int y);
  void CopyToFileMenuClick();
  void ViewCopyToFileMenuClick();
  void ViewCopyToKeysMenuClick();
  void ViewDeleteMarkedMenuClick();
  void ViewInvertSelectMenuClick();
  void ViewDeselectMenuClick();
  void ViewShowKeysMenuClick();
  void SpeedButton1Click();
  void AreaDeletePopupMenuClick();
  void ClearAreaPopupMenuClick();
  void CompressPopupMenuClick();
  void InsertCommentPopUpMenuClick();
  void CommentAbortSpeedButtonClick();
  void CommentReturnSpeedButtonClick();
  void SelectFontSpeedButtonClick();
  void FormKeyDown(int key, Qt::KeyboardModifiers mods);
  void FormKeyPress(QChar ch);

 public:
  // Says plainly that a command is not available yet (its handler is not built).
  void NotAvailableYet(const QString& what);

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void CreateComponents();
  void CreateBands();
  void CreateMenus();
  void CreatePopups();
  void CreateViewArea();
  void CreateStatusBar();
  void CreateDialogs();
  void ConnectView();
  void TogglePanel(const char* menuItem, int band);
  void ShowHelpContext(int context);
  QAction* MakeAction(QObject* owner, const char* name, const QString& caption, THandler handler);

  std::vector<QAction*> actions_;
  QStringList arguments_;
};
