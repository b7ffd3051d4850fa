// The main window: menus, tool bar bands, the view area, the status bar and
// the dialogs it owns. The document (TDocument) and the pseudo-text state
// (TPseudoTextState) are its model; the window shows them and turns the
// user's actions into calls on them. Handlers are grouped by what they
// serve, one file each: MainUnit.cpp (the shell), MainDocument.cpp (open,
// reload, save), MainView.cpp (view modes and zoom), MainImage.cpp (turning,
// colour depth, printing), MainAnalysis.cpp (preparation and the analysis
// run), MainPseudo.cpp (pseudo-text mode and the overlay), MainPseudoText.cpp
// (the pseudo-text display), MainMarking.cpp (marking and keys),
// MainAreaEdit.cpp (area editing), MainComment.cpp (comments).
#pragma once

#include <QMainWindow>
#include <QString>
#include <QStringList>
#include <array>
#include <memory>
#include <span>
#include <vector>

#include "Actions.h"
#include "app/logic/Document.h"
#include "pseudotext/Overlay.h"
#include "pseudotext/PseudoTextState.h"

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QMenuBar;
class QProgressBar;
class QStatusBar;
class QToolBar;
class QToolButton;
class TBitmap;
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

// The zoom state of the view.
struct TViewState {
  int32_t ViewMode = vmFitToScreen;
  double ZoomFactor = 0.0;  // of vmCustomZoom
  int32_t ZoomTyping = 0;   // 1 while the zoom box is being typed into
  QString WorkText;         // the zoom box text as last read or shown
};

class TMainForm : public QMainWindow {
  Q_OBJECT
 public:
  using THandler = void (TMainForm::*)();

  // `arguments` are the command-line arguments after the program name.
  explicit TMainForm(const QStringList& arguments, QWidget* parent = nullptr);
  ~TMainForm() override;

  // The windows created after the main window.
  void SetSecondaryForms(TAboutBox* about, TPagesDlg* pages, TWorkForm* work);

  // ---- actions
  QAction* Action(TActionId id) const { return actions_[static_cast<size_t>(id)]; }
  // By component name (tests use this); an unknown name throws std::out_of_range.
  QAction* Action(const char* name) const;
  // Tool bar bands by index.
  void ShowBand(int band, bool visible);
  bool BandShown(int band) const;

  // ---- the model, for the views on it and the tests
  TDocument& Document() { return *document_; }
  const TDocument& Document() const { return *document_; }
  TPseudoTextState& PseudoText() { return pseudoText_; }
  const TPseudoTextState& PseudoText() const { return pseudoText_; }
  TViewState& ViewState() { return view_; }
  const TViewState& ViewState() const { return view_; }
  const QString& HelpFile() const { return helpFile_; }
  // A copy of the page without the overlay (the page itself is unchanged).
  TBitmap PageWithoutOverlay() const;

  // The wait cursor, on and off.
  void HourOn();
  void HourOff();

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  friend class TOverlayOff;
  friend struct TMainFormLayout;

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
  // Says plainly that a command is not available yet (its handler is not built).
  void NotAvailableYet(const QString& what);

  // ---- document (MainDocument.cpp)
  void OpenFileSpeedButtonClick();
  void ReloadFileMenuClick();
  void SaveFileSpeedButtonClick();
  void SaveFileAsMenuClick();
  // The page's pixels changed: the document has unsaved changes and leaves
  // pseudo-text mode.
  void ImageModifyed();
  // The document was written: nothing is unsaved.
  void ImageSaved();
  void LoadIntoView(const QString& name, bool open);
  void AfterLoad();
  void SaveDocument();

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
  void ApplyCustomZoom(int32_t n, const QString& shown);
  void ApplyCustomZoom(int32_t n);
  int32_t ReadZoomBox();
  void PercentItem(int32_t percent);
  int32_t ClampedZoom(int32_t n) const;
  int32_t FitWidthZoom();
  int32_t FitHeightZoom();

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
  void ChangeDepth(int depth);
  void DepthMenuItem(int index);

  // ---- preparation and the analysis run (MainAnalysis.cpp)
  void FilterSpeedButtonClick();
  void MonocolorMenuClick();
  void TextImageMenuClick();
  template <class Work>
  void ChangePixels(Work work);

  // ---- pseudo-text mode and the overlay (MainPseudo.cpp)
  // Enters pseudo-text mode (menus and document state) and draws the overlay.
  void TextModeOn();
  // Enters pseudo-text mode without drawing: inside a TOverlayOff scope,
  // whose end draws the overlay.
  void EnterTextMode();
  // Leaves pseudo-text mode: the lists are forgotten, the items disabled.
  void TextModeOff();
  // Toggles the overlay on the page (exclusive-or: a second call removes it).
  void Highlight();
  // Which outlines the overlay holds now.
  THighlightFlags HighlightFlags() const;
  void ShowRegionsMenuClick();
  void ShowAreasMenuClick();

  // ---- the pseudo-text display (MainPseudoText.cpp)
  void ViewImageDblClick();
  void TextViewImageDblClick();
  void CopyToFileMenuClick();

  // ---- marking and keys (MainMarking.cpp)
  void ViewImageMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers mods, int x, int y);
  void ViewImageMouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods, int x, int y);
  void ViewImageMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers mods, int x, int y);
  void ViewCopyToFileMenuClick();
  void ViewCopyToKeysMenuClick();
  void ViewDeleteMarkedMenuClick();
  void ViewInvertSelectMenuClick();
  void ViewDeselectMenuClick();
  void ViewShowKeysMenuClick();
  void SpeedButton1Click();

  // ---- area editing (MainAreaEdit.cpp)
  void AreaDeletePopupMenuClick();
  void ClearAreaPopupMenuClick();
  void CompressPopupMenuClick();

  // ---- comments (MainComment.cpp)
  void InsertCommentPopUpMenuClick();
  void CommentAbortSpeedButtonClick();
  void CommentReturnSpeedButtonClick();
  void SelectFontSpeedButtonClick();
  void FormKeyDown(int key, Qt::KeyboardModifiers mods);
  void FormKeyPress(QChar ch);

  // ---- construction (MainUnit.cpp)
  void CreateComponents();
  void CreateBands();
  void CreateMenus();
  void CreatePopups();
  void CreateViewArea();
  void CreateStatusBar();
  void CreateDialogs();
  void ConnectView();
  void TogglePanel(TActionId menuItem, int band);
  void ShowHelpContext(int context);
  QAction* MakeAction(QObject* owner, const char* name, const QString& caption, THandler handler);
  void Register(QAction* a);
  void SetEnabled(std::span<const TActionId> ids, bool enabled);

  // ---- the model
  std::unique_ptr<TDocument> document_;
  TPseudoTextState pseudoText_;
  TViewState view_;
  QString helpFile_;

  // ---- the windows created after this one
  TAboutBox* AboutBox = nullptr;
  TPagesDlg* PagesDlg = nullptr;
  TWorkForm* WorkForm = nullptr;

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

  std::array<QAction*, kActionCount> actions_{};
  QStringList arguments_;
};

// The overlay off the page for a scope: removed now, drawn again for the
// state the scope leaves (no outlines once pseudo-text mode was left), also
// when an exception ends the scope. Commands that change the pixels or save
// them run inside one, so the overlay never goes into the page or the file.
class TOverlayOff {
 public:
  explicit TOverlayOff(TMainForm& form) : form_(form) { form_.Highlight(); }
  ~TOverlayOff() { form_.Highlight(); }
  TOverlayOff(const TOverlayOff&) = delete;
  TOverlayOff& operator=(const TOverlayOff&) = delete;

 private:
  TMainForm& form_;
};
