// The main window: menus, tool bar bands, the view area, the status bar and
// the dialogs it owns. The document (TDocument) and the pseudo-text state
// (TPseudoTextState) are its model; the window shows them and turns the
// user's actions into calls on them. Handlers are grouped by what they
// serve, one file each: MainUnit.cpp (the shell), MainDocument.cpp (open,
// reload, save), MainView.cpp (view modes and zoom), MainImage.cpp (turning,
// colour depth, printing), MainAnalysis.cpp (preparation and the analysis
// run), MainPseudo.cpp (pseudo-text mode and the overlay), MainPseudoText.cpp
// (the pseudo-text display), MainMarking.cpp (marking and keys),
// MainAreaEdit.cpp (area editing), MainComment.cpp (comments), MainPages.cpp
// (the pages of a multi-page file), MainUndo.cpp (undo and redo),
// MainCleanup.cpp (deskew and scan borders), MainStatus.cpp (the status
// bar's texts).
#pragma once

#include <QMainWindow>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "Actions.h"
#include "LazyForm.h"
#include "analysis/PageCleanup.h"
#include "app/logic/Document.h"
#include "pseudotext/AreaEdit.h"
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
class TCommentPreviewCanvas;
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
enum TBand : int { bnFile = 0, bnView = 1, bnWork = 2, bnText = 3, bnComment = 4, bnFont = 5, bnKeys = 6, bnPages = 7 };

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

  // The other windows: the handles are given their makers and shared; each
  // window is made, as a child of this one, when it is first used.
  void SetSecondaryForms(TLazyForm<TAboutBox>& about, TLazyForm<TPagesDlg>& pages, TLazyForm<TWorkForm>& work);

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

  // The input method is enabled while a comment is typed; its caret is the preview's.
  QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

  // ---- status bar (MainStatus.cpp)
  // The text panels shown again for the page and its place in the document
  // as they are now (they also follow every change of the page on their
  // own, once events are processed).
  void RefreshStatus();

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;
  // Text committed by an input method goes into the comment being typed.
  void inputMethodEvent(QInputMethodEvent* e) override;
  // A file dropped on the window opens as Open opens it (MainDocument.cpp).
  void dragEnterEvent(QDragEnterEvent* e) override;
  void dropEvent(QDropEvent* e) override;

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
  // True when the page was written; false (the user told) when not.
  bool SaveDocument();
  // Unsaved changes are saved, dropped or kept as the user answers; true
  // when the command that would lose them may go on (nothing unsaved, the
  // changes dropped, or saved without fault).
  bool AskToSaveChanges();
  // What Open does once it has a name: ask about unsaved changes, load,
  // caption, AfterLoad. A refused question changes nothing.
  void OpenDocument(const QString& name);
  // Whether the Open command could run now (a drop follows it).
  bool OpenAllowed() const;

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
  // Another display takes the page view's place (the pseudo-text image, the
  // keys image): bands 0-2 and the page's menus hidden, the display's band
  // shown, the scroll state saved and cleared. ShowPageAgain undoes it.
  void ShowDisplayInstead(int band, TShownDisplay display);
  void ShowPageAgain(int band);
  // The pseudo-text image of area `index` in place of the page.
  void ShowAreaDisplay(int32_t index);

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
  // The cursor, the inverted blocks and the enabling a mouse event asks for.
  void ApplyMarkAction(const TMarkAction& action);
  // TmpImage between uses: disabled, hidden, 1 x 1.
  void ResetTmpImage();

  // ---- area editing (MainAreaEdit.cpp)
  void AreaDeletePopupMenuClick();
  void ClearAreaPopupMenuClick();
  void CompressPopupMenuClick();
  using TAreaEditWork = std::function<TAreaEditResult(TBitmap&, TRegionList&, TAreaList&)>;
  // Runs an edit of the page and its lists with the overlay off; a change
  // marks the document changed (text mode and the lists stay), a new page
  // size applies the view mode again.
  void EditAreas(const TAreaEditWork& work);
  // The handler of the current view mode, run again after the page's size changed.
  void ApplyViewMode();
  // The area under (or nearest to) the point where the page's popup menu was opened.
  std::optional<int32_t> PopupArea() const;

  // ---- comments (MainComment.cpp)
  void InsertCommentPopUpMenuClick();
  void CommentAbortSpeedButtonClick();
  void CommentReturnSpeedButtonClick();
  void SelectFontSpeedButtonClick();
  void FormKeyDown(int key, Qt::KeyboardModifiers mods);
  void FormKeyPress(const QString& text, Qt::KeyboardModifiers mods);
  // The page view's popup point and the comment preview's connections; called by ConnectView.
  void ConnectEditing();
  TCommentEditor& CommentEditor() { return pseudoText_.Comment.Editor; }
  const TCommentEditor& CommentEditor() const { return pseudoText_.Comment.Editor; }
  TCommentPreviewCanvas& CommentCanvas();
  // Menus, popup items and bands of comment mode, or of the normal view.
  void SwitchCommentMode(bool on);
  // The preview over the page at the comment's bitmap point, sized for the
  // zoom; only its part inside the page view is drawn.
  void ShowCommentPreview();
  void HideCommentPreview();
  // The window takes the keys and the input method while a comment is typed.
  void TakeCommentKeys(bool on);

  // ---- deskew and scan borders (MainCleanup.cpp)
  void DeskewMenuClick();
  void RemoveBorderMenuClick();
  // Before the analysis run: the cleaning the options ask for, as an edit of
  // the document (it then counts as changed); nothing when both are off.
  void CleanBeforeAnalysis();
  // Cleans the page as `what` says, as one edit of the document when the
  // pixels change; the status bar says what was done.
  TCleanupReport CleanDocumentPage(const TPageCleanup& what);

  // ---- page navigation (MainPages.cpp)
  void FirstPageClick();
  void PriorPageClick();
  void NextPageClick();
  void LastPageClick();
  void GoToPageClick();
  // Shows page `page` of the document's file (a page it does not have, or
  // the page shown, does nothing); unsaved changes are asked about first.
  void ShowPage(int32_t page);
  // True when the page may be left: nothing unsaved, or the user saved it
  // or chose to discard it.
  bool MayLeavePage();
  // The navigation items and the pages band follow the page shown.
  void ShowPageCommands();
  // After a picture was written to `name`: it may have been the document's
  // own file, whose pages are then counted again.
  void CopyWritten(const std::string& name);

  // ---- undo (MainUndo.cpp)
  void UndoMenuClick();
  void RedoMenuClick();
  void StepHistory(bool back);
  // Called by TOverlayOff: the state before the command is kept, and the
  // history takes it when the command marks the document modified.
  void BeginUndoStep();
  void EndUndoStep();
  // "Отменить" and "Повторить" follow the history.
  void ShowUndoCommands();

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

  // ---- the other windows, made on their first use
  TLazyForm<TAboutBox> AboutBox;
  TLazyForm<TPagesDlg> PagesDlg;
  TLazyForm<TWorkForm> WorkForm;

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
  // Where the page view's popup menu was last opened, in the view's widget coordinates.
  QPoint popupPoint_;
  TCommentPreviewCanvas* commentCanvas_ = nullptr;  // owned by a child object of the window
  QPoint commentPreviewPart_;  // where the drawn part starts in the zoomed preview
  QStringList arguments_;

  // ---- wheel, keys and the status texts (MainView.cpp, MainStatus.cpp)
  void ConnectViewInteraction();
  // The page view owns the wheel and the keys: no other display and no
  // comment mode holds it.
  bool PageViewTakesInput() const;
  void ViewImageWheelZoom(int notches, int x, int y);
  void CreateStatusTexts();
  void ViewImagePointer(int x, int y);
  void ViewImagePointerLeft();
  void ScheduleStatusRefresh();
  // A command's report in the first panel (its tip the details), shown in
  // place of the page's description until another page is loaded.
  void ShowStatusReport(const QString& text, const QString& tip);
  void ClearStatusReport();
  struct TStatusState {
    QString Report, ReportTip;
    bool PointerIn = false;  // over the view, at (PointerX, PointerY) widget pixels
    int PointerX = 0;
    int PointerY = 0;
    bool RefreshPending = false;
  } status_;
};

// The overlay off the page for a scope: removed now, drawn again for the
// state the scope leaves (no outlines once pseudo-text mode was left), also
// when an exception ends the scope. Commands that change the pixels or save
// them run inside one, so the overlay never goes into the page or the file.
// It is also the undo step: the state without the overlay is kept as the
// scope starts, and a command that marks the document modified in the
// scope (ImageModifyed) can be undone.
class TOverlayOff {
 public:
  explicit TOverlayOff(TMainForm& form) : form_(form) {
    form_.Highlight();
    form_.BeginUndoStep();
  }
  ~TOverlayOff() {
    form_.EndUndoStep();
    form_.Highlight();
  }
  TOverlayOff(const TOverlayOff&) = delete;
  TOverlayOff& operator=(const TOverlayOff&) = delete;

 private:
  TMainForm& form_;
};
