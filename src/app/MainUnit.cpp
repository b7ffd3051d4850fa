#include "MainUnit.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QScreen>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <optional>
#include <stdexcept>
#include <string>

#include "AppIcon.h"
#include "ChoiceList.h"
#include "CoolBar.h"
#include "Dialogs.h"
#include "PagorinApplication.h"
#include "PlatformServices.h"
#include "SpeedButton.h"
#include "WindowSettings.h"
#include "about.h"
#include "app/logic/DocumentLogic.h"
#include "options.h"
#include "view/Imagebox.h"
#include "view/PictureImage.h"
#include "view/ScrollBox.h"
#include "workpane.h"

namespace {
constexpr char kHelpContext[] = "helpContext";
constexpr int kMainHelpContext = 14;
constexpr int kTechSupportContext = 37;

// How an item starts.
enum TStart : unsigned {
  stEnabled = 0,
  stDisabled = 1,
  stHidden = 2,
  stCheckable = 4,
  stChecked = 8,
};

struct TButtonDef {
  const char* Name;
  const char* Caption;
  const char* Hint;
  unsigned Start;
  TGlyph Glyph;
  TMainForm::THandler Handler;
};

struct TMenuDef {
  const char* Name;  // nullptr: a separator
  const char* Caption;
  const char* Shortcut;
  int Help;
  unsigned Start;
  TMainForm::THandler Handler;
  const char* Hint;
  std::vector<TMenuDef> Items;  // a submenu when not empty
};

const TMenuDef kSeparator{nullptr, nullptr, nullptr, 0, 0, nullptr, nullptr, {}};

using M = TMainForm;

struct TPopupDef {
  const char* Name;
  const char* Caption;
  bool Visible;
  TMainForm::THandler Handler;
};

const char* const kBandNames[] = {"FileToolBar", "ViewToolBar", "WorkToolBar",     "ToolBar1",
                                  "ToolBar2",    "ToolBar3",    "ViewKeysToolBar", "PagesToolBar"};
const bool kBandShownAtStart[] = {true, true, false, false, false, false, false, false};

TMenuDef Item(const char* name, const char* caption, int help, unsigned start, TMainForm::THandler h,
              const char* shortcut = nullptr, const char* hint = nullptr) {
  return {name, caption, shortcut, help, start, h, hint, {}};
}

TMenuDef Sub(const char* name, const char* caption, int help, unsigned start, std::vector<TMenuDef> items) {
  return {name, caption, nullptr, help, start, nullptr, nullptr, std::move(items)};
}

}  // namespace

// The layout tables: a friend of the window, which lends them its handlers.
struct TMainFormLayout {
  static const std::vector<std::vector<TButtonDef>>& BandButtons();
  static const std::vector<TMenuDef>& MainMenuDef();
  static const std::vector<TPopupDef>& ViewPopup();
  static const std::vector<TPopupDef>& TextPopup();
};

// Bands 0..6 of the cool bar, in order. Band 1 ends with the zoom box and
// band 2 with the colour-depth list; they are added separately.
const std::vector<std::vector<TButtonDef>>& TMainFormLayout::BandButtons() {
  static const std::vector<std::vector<TButtonDef>> bands = {
      {{"OpenFileSpeedButton", "Открыть", "Открыть документ", stEnabled, TGlyph::Open, &M::OpenFileSpeedButtonClick},
       {"SaveFileSpeedButton", "Сохранить", "Сохранить документ", stDisabled, TGlyph::Save,
        &M::SaveFileSpeedButtonClick},
       {nullptr, nullptr, nullptr, 0, TGlyph::Open, nullptr},
       {"ReloadFileSpeedButton", "Пересчитать", "Перечитать документ с диска", stDisabled, TGlyph::Reload,
        &M::ReloadFileMenuClick}},
      {{"FitToScreenSpeedButton", "По окну", "Просмотр в режиме \"Весь документ\"", stDisabled, TGlyph::FitScreen,
        &M::FitToScreenSpeedButtonClick},
       {"FitToWidthSpeedButton", "По ширине", "Просмотр в режиме \"по ширине окна\"", stDisabled, TGlyph::FitWidth,
        &M::FitToWidthSpeedButtonClick},
       {"FitToHeightSpeedButton", "По высоте", "Просмотр в режиме \"по высоте окна\"", stDisabled,
        TGlyph::FitHeight, &M::FitToHeightSpeedButtonClick},
       {"RealSizeSpeedButton", "Как есть", "Просмотр в режиме \"Масштаб 1:1\"", stDisabled, TGlyph::RealSize,
        &M::RealSizeSpeedButtonClick},
       {nullptr, nullptr, nullptr, 0, TGlyph::Open, nullptr},
       {"ZoomInSpeedButton", "Приблизить", "Приблизить", stDisabled, TGlyph::ZoomIn, &M::ZoomInSpeedButtonClick},
       {"ZoomOutSpeedButton", "Отодвинуть", "Отодвинуть", stDisabled, TGlyph::ZoomOut, &M::ZoomOutSpeedButtonClick},
       {nullptr, nullptr, nullptr, 0, TGlyph::Open, nullptr}},
      {{"RotateLeftSpeedButton", "Влево 90'", "Повернуть на 90' влево", stDisabled, TGlyph::RotateLeft,
        &M::RotateLeftSpeedButtonClick},
       {"RotateRightSpeedButton", "Вправо 90'", "Повернуть на 90' вправо", stDisabled, TGlyph::RotateRight,
        &M::RotateRightSpeedButtonClick},
       {"Rotate180SpeedButton", "Кругом 180'", "Повернуть на 180' ", stDisabled, TGlyph::Rotate180,
        &M::Rotate180SpeedButtonClick},
       {nullptr, nullptr, nullptr, 0, TGlyph::Open, nullptr},
       {"FlipSpeedButton", "Отражение", "Вертикальное отражение", stDisabled, TGlyph::Flip, &M::FlipSpeedButtonClick},
       {nullptr, nullptr, nullptr, 0, TGlyph::Open, nullptr}},
      {{"ReturnFromTextSpeedButton", "Выйти", "Вернуться в основной режим просмотра", stEnabled, TGlyph::Leave,
        &M::TextViewImageDblClick}},
      {{"CommentAbortSpeedButton", "Выйти", "Вернуться к просмотру без ввода комментария", stEnabled, TGlyph::Leave,
        &M::CommentAbortSpeedButtonClick},
       {"CommentReturnSpeedButton", "Ввести", "Ввести комментарий в документ", stEnabled, TGlyph::Enter,
        &M::CommentReturnSpeedButtonClick}},
      {{"SelectFontSpeedButton", "Шрифт", "Выбрать шрифт", stEnabled, TGlyph::Font, &M::SelectFontSpeedButtonClick}},
      {{"SpeedButton1", "Выйти", "Вернуться в основной режим просмотра", stEnabled, TGlyph::Leave,
        &M::SpeedButton1Click}},
      // Shown only while a document of two or more pages is open.
      {{"FirstPageSpeedButton", "Первая", "Первая страница", stDisabled, TGlyph::FirstPage, &M::FirstPageClick},
       {"PriorPageSpeedButton", "Назад", "Предыдущая страница", stDisabled, TGlyph::PriorPage, &M::PriorPageClick},
       {"NextPageSpeedButton", "Вперёд", "Следующая страница", stDisabled, TGlyph::NextPage, &M::NextPageClick},
       {"LastPageSpeedButton", "Последняя", "Последняя страница", stDisabled, TGlyph::LastPage, &M::LastPageClick},
       {"GoToPageSpeedButton", "Перейти", "Перейти к странице...", stDisabled, TGlyph::GoToPage,
        &M::GoToPageClick}},
  };
  return bands;
}

const std::vector<TMenuDef>& TMainFormLayout::MainMenuDef() {
  static const std::vector<TMenuDef> menu = {
      Sub("FileMainMenu", "&Файл", 24, stEnabled,
          {Item("OpenFileMenu", "&Открыть", 24, stEnabled, &M::OpenFileSpeedButtonClick, "Ctrl+O"), kSeparator,
           Item("SaveFileMenu", "&Сохранить", 24, stDisabled, &M::SaveFileSpeedButtonClick),
           Item("SaveFileAsMenu", "Сохранить &как...", 24, stDisabled, &M::SaveFileAsMenuClick), kSeparator,
           Item("PrintMenu", "&Печать...", 24, stDisabled, &M::PrintMenuClick, "Ctrl+P"), kSeparator,
           Item("ExitMenu", "В&ыход", 24, stEnabled, &M::ExitMenuClick)}),
      Sub("TextEditMainMenu", "&Редактирование", 0, stHidden,
          {Item("CopyToFileMenu", "Копироват&ь в файл...", 0, stEnabled, &M::CopyToFileMenuClick)}),
      Sub("ViewEditMainMenu", "&Редактирование", 25, stEnabled,
          {Item("UndoMenu", "Отменить", 25, stDisabled, &M::UndoMenuClick, "Ctrl+Z"),
           Item("RedoMenu", "Повторить", 25, stDisabled, &M::RedoMenuClick, "Ctrl+Shift+Z; Ctrl+Y"), kSeparator,
           Item("ReloadFileMenu", "Пе&резагрузить документ", 102, stDisabled, &M::ReloadFileMenuClick,
                "Alt+Backspace"),
           kSeparator,
           Item("ViewCopyToFileMenu", "Копировать в файл...", 42, stDisabled, &M::ViewCopyToFileMenuClick, nullptr,
                "Копировать отмеченное в файл..."),
           Item("ViewCopyToKeysMenu", "Копировать в ключи", 52, stDisabled, &M::ViewCopyToKeysMenuClick, nullptr,
                "Копировать отмеченное в ключевые слова"),
           Item("ViewDeleteMarkedMenu", "Удалить отмеченное", 32, stDisabled, &M::ViewDeleteMarkedMenuClick,
                nullptr, "Удалить отмеченное"),
           Item("ViewInvertSelectMenu", "Обратить отметку", 22, stDisabled, &M::ViewInvertSelectMenuClick),
           Item("ViewDeselectMenu", "Снять отметку", 22, stDisabled, &M::ViewDeselectMenuClick, nullptr,
                "Снять отметку ")}),
      Sub("ViewMainMenu", "&Просмотр", 26, stEnabled,
          {Sub("N2", "Мас&штаб", 31, stEnabled,
               {Item("ZoomInMenu", "При&близить", 31, stDisabled, &M::ZoomInSpeedButtonClick),
                Item("ZoomOutMenu", "Ото&двинуть", 31, stDisabled, &M::ZoomOutSpeedButtonClick), kSeparator,
                Item("Percent800Menu", "&800%", 31, stDisabled, &M::Percent800MenuClick),
                Item("Percent400Menu", "&400%", 31, stDisabled, &M::Percent400MenuClick),
                Item("Percent200Menu", "&200%", 31, stDisabled, &M::Percent200MenuClick),
                Item("Percent100Menu", "&100%", 31, stDisabled, &M::Percent100MenuClick),
                Item("Percent75Menu", "&75%", 31, stDisabled, &M::Percent75MenuClick),
                Item("Percent50Menu", "&50%", 31, stDisabled, &M::Percent50MenuClick),
                Item("Percent25Menu", "&25%", 31, stDisabled, &M::Percent25MenuClick), kSeparator,
                Item("RealViewMenu", "&Масштаб 1:1", 31, stDisabled, &M::RealSizeSpeedButtonClick)}),
           Item("FitToWindowMenu", "&Весь документ", 26, stDisabled, &M::FitToScreenSpeedButtonClick),
           Item("FitToWidthMenu", "По ши&рине окна", 26, stDisabled, &M::FitToWidthSpeedButtonClick),
           Item("FitToHeightMenu", "По &высоте окна", 26, stDisabled, &M::FitToHeightSpeedButtonClick), kSeparator,
           Item("ShowRegionsMenu", "Подсвечивать &регионы", 26, stDisabled | stCheckable, &M::ShowRegionsMenuClick),
           Item("ShowAreasMenu", "Подсвечивать &области", 26, stDisabled | stCheckable, &M::ShowAreasMenuClick),
           kSeparator,
           Item("FilePanelMenu", "Панель инструментов \"Файл\"", 26, stCheckable | stChecked, &M::FilePanelMenuClick),
           Item("ViewPanelMenu", "Панель инструментов \"Просмотр\"", 26, stCheckable | stChecked,
                &M::ViewPanelMenuClick),
           Item("WorkPanelMenu", "Панель инструментов \"Документ\"", 26, stCheckable, &M::WorkPanelMenuClick),
           kSeparator,
           Item("ViewShowKeysMenu", "Просмотреть ключи", 26, stDisabled, &M::ViewShowKeysMenuClick, nullptr,
                "Просмотреть файл с ключевыми словами"),
           kSeparator,
           Item("FirstPageMenu", "Первая страница", 26, stDisabled, &M::FirstPageClick, "Ctrl+Home"),
           Item("PriorPageMenu", "Предыдущая страница", 26, stDisabled, &M::PriorPageClick, "Ctrl+PgUp"),
           Item("NextPageMenu", "Следующая страница", 26, stDisabled, &M::NextPageClick, "Ctrl+PgDown"),
           Item("LastPageMenu", "Последняя страница", 26, stDisabled, &M::LastPageClick, "Ctrl+End"),
           Item("GoToPageMenu", "Перейти к странице...", 26, stDisabled, &M::GoToPageClick, "Ctrl+G")}),
      Sub("DocumentMainMenu", "&Документ", 27, stEnabled,
          {Item("Rotate90LeftMenu", "Повернуть на 90' в&лево", 27, stDisabled, &M::RotateLeftSpeedButtonClick),
           Item("Rotate90RightMenu", "Повернуть на 90' в&право", 27, stDisabled, &M::RotateRightSpeedButtonClick),
           Item("Rotate180Menu", "Пове&рнуть на 180'", 27, stDisabled, &M::Rotate180SpeedButtonClick),
           Item("MirrorMenu", "&Вертикальное отражение", 27, stDisabled, &M::FlipSpeedButtonClick), kSeparator,
           Sub("N33", "&Цветовое разрешение", 28, stEnabled,
               {Item("Bit1PerPixelMenu", "&1 бит на цвет", 28, stDisabled, &M::Bit1PerPixelMenuClick),
                Item("Bit4PerPixelMenu", "&4 бита на цвет", 28, stDisabled, &M::Bit4PerPixelMenuClick),
                Item("Bit8PerPixelMenu", "&8 битов на цвет", 28, stDisabled, &M::Bit8PerPixelMenuClick),
                Item("Bit16PerPixelMenu", "1&6 битов на цвет", 28, stDisabled, &M::Bit16PerPixelMenuClick),
                Item("Bit24PerPixelMenu", "&24 бита на цвет", 28, stDisabled, &M::Bit24PerPixelMenuClick),
                Item("Bit32PerPixelMenu", "&32 бита на цвет", 28, stDisabled, &M::Bit32PerPixelMenuClick)}),
           kSeparator,
           Sub("N35", "&Обработка", 29, stEnabled,
               {Item("FilterImageMenu", "&Фильтровать случайные помехи", 29, stDisabled, &M::FilterSpeedButtonClick),
                Item("MonocolorMenu", "Убрать цвета", 29, stDisabled, &M::MonocolorMenuClick),
                Item("TextImageMenu", "Псевдо&текст", 29, stDisabled | stCheckable, &M::TextImageMenuClick),
                kSeparator,
                Item("DeskewMenu", "Выровнять наклон", 29, stDisabled, &M::DeskewMenuClick),
                Item("RemoveBorderMenu", "Убрать чёрные поля", 29, stDisabled, &M::RemoveBorderMenuClick)})}),
      Sub("OptionsMainMenu", "&Сервис", 30, stEnabled,
          {Item("N8", "&Опции режима \"псевдотекст\"", 30, stEnabled, &M::TextOptionsClick)}),
      Sub("HelpMainMenu", "Помо&щь", 12, stEnabled,
          {Item("Help", "Вызов &справки", 12, stEnabled, &M::HelpClick), kSeparator,
           Item("TechSupp", "Техническая поддержка", 0, stEnabled, &M::TechSuppClick), kSeparator,
           Item("AboutMenu", "О программе...", 12, stEnabled, &M::AboutMenuClick)}),
  };
  return menu;
}


const std::vector<TPopupDef>& TMainFormLayout::ViewPopup() {
  static const std::vector<TPopupDef> items = {
    {"SelComFontPopupMenu", "Выбрать шрифт", false, &M::SelectFontSpeedButtonClick},
    {"StoreComPopupMenu", "Сохранить комментарий", false, &M::CommentReturnSpeedButtonClick},
    {"TextViewPopupMenu", "Псевдотекст области", true, &M::ViewImageDblClick},
    {"InsertCommentPopUpMenu", "Ввести комментарий", true, &M::InsertCommentPopUpMenuClick},
    {"DividerPopupMenu1", "-", true, nullptr},
    {"AreaDeletePopupMenu", "Удалить область", true, &M::AreaDeletePopupMenuClick},
    {"ClearAreaPopupMenu", "Очистить область", true, &M::ClearAreaPopupMenuClick},
    {"CompressPopupMenu", "Сжать поля", true, &M::CompressPopupMenuClick},
    {"N9", "-", true, nullptr},
    {"FTScreenPopUpMenu", "Макет документа", true, &M::FitToScreenSpeedButtonClick},
    {"TFWidthPopUpMenu", "По ширине окна", true, &M::FitToWidthSpeedButtonClick},
    {"TFHeightPopupMenu", "По высоте окна", true, &M::FitToHeightSpeedButtonClick},
    {"RealSizePopupMenu", "Режим 1:1", true, &M::RealSizeSpeedButtonClick},
    {"RetToViewPopupMenu", "Вернуться в режим просмотра", false, &M::CommentAbortSpeedButtonClick},
  };
  return items;
}

const std::vector<TPopupDef>& TMainFormLayout::TextPopup() {
  static const std::vector<TPopupDef> items = {
    {"N5", "Копировать область в файл", true, &M::CopyToFileMenuClick},
    {"N6", "Вернуться в основной режим просмотра", true, &M::TextViewImageDblClick},
  };
  return items;
}

int HelpContextOf(const QAction* action) { return action ? action->property(kHelpContext).toInt() : 0; }

// ---------------------------------------------------------------- construction

TMainForm::TMainForm(const QStringList& arguments, QWidget* parent) : QMainWindow(parent) {
  setObjectName(QStringLiteral("MainForm"));
  setProperty(kHelpContext, kMainHelpContext);
  setWindowIcon(AppIcon());
  setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
  resize(640, 450);
  CreateComponents();

  setWindowTitle(QStringLiteral("Pagorin"));
  helpFile_ = QCoreApplication::applicationDirPath() + QStringLiteral("/Pagorin.hlp");
  // The document lives on the view's page and I/O part; it installs the LZW coders.
  document_ = std::make_unique<TDocument>(ViewImage->IO());
  ViewImage->SetAutoUndo(false);
  ViewImage->SetStreamHeaders(false);

  // Centred on the screen.
  if (const QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
  // Where the window was when last closed, if it was closed before.
  RememberWindowGeometry(*this);
  // The layout is settled now so that a file named on the command line is
  // fitted to the real view size.
  if (QLayout* l = layout()) l->activate();
  if (QLayout* l = centralWidget()->layout()) l->activate();

  arguments_ = arguments;
  setAcceptDrops(true);
  RunGuarded([this] { FormCreate(); });
}

// The other windows go first, while the document they show is still there.
TMainForm::~TMainForm() {
  delete WorkForm.Release();
  delete PagesDlg.Release();
  delete AboutBox.Release();
}

void TMainForm::SetSecondaryForms(TLazyForm<TAboutBox>& about, TLazyForm<TPagesDlg>& pages,
                                  TLazyForm<TWorkForm>& work) {
  about.SetMaker([this] { return new TAboutBox(this); });
  pages.SetMaker([this] {
    auto* d = new TPagesDlg(this);
    TAnalysisOptions& o = document_->Options();
    d->Bind({&o.SpY, &o.SpGY, &o.SpX, &o.SpChar, &o.SpV, &o.FontSize, &o.DeskewFirst, &o.RemoveBorderFirst});
    return d;
  });
  work.SetMaker([this] { return new TWorkForm(this); });
  AboutBox = about;
  PagesDlg = pages;
  WorkForm = work;
}

void TMainForm::CreateComponents() {
  auto* central = new QWidget(this);
  auto* column = new QVBoxLayout(central);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  setCentralWidget(central);
  MainToolsCoolBar = new TCoolBar(central);
  MainToolsCoolBar->setObjectName(QStringLiteral("MainToolsCoolBar"));
  column->addWidget(MainToolsCoolBar);
  CreateBands();
  CreateMenus();
  CreatePopups();
  CreateViewArea();
  column->addWidget(ViewScrollBox, 1);
  CreateStatusBar();
  CreateDialogs();
  ConnectView();
}

QAction* TMainForm::MakeAction(QObject* owner, const char* name, const QString& caption, THandler handler) {
  auto* a = new QAction(caption, owner);
  a->setObjectName(QString::fromLatin1(name));
  if (handler) {
    // The handler owns the tick: undo Qt's own toggle before it runs.
    connect(a, &QAction::triggered, this, [this, a, handler](bool checked) {
      if (a->isCheckable()) {
        const QSignalBlocker block(a);
        a->setChecked(!checked);
      }
      // No command starts while the analysis lets window messages through.
      if (document_->Analysis().Busy()) return;
      RunGuarded([&] { (this->*handler)(); });
    });
  }
  Register(a);
  return a;
}

void TMainForm::Register(QAction* a) {
  const std::string name = a->objectName().toStdString();
  const std::optional<TActionId> id = ActionIdOf(name);
  if (!id) throw std::logic_error("the layout tables name an action without an id: " + name);
  actions_[static_cast<size_t>(*id)] = a;
}

QAction* TMainForm::Action(const char* name) const {
  const std::optional<TActionId> id = ActionIdOf(name);
  if (!id) throw std::out_of_range(std::string("no action named ") + name);
  return Action(*id);
}

void TMainForm::SetEnabled(std::span<const TActionId> ids, bool enabled) {
  for (const TActionId id : ids) Action(id)->setEnabled(enabled);
}

void TMainForm::CreateBands() {
  const auto& bands = TMainFormLayout::BandButtons();
  for (size_t b = 0; b < bands.size(); ++b) {
    auto* bar = new QToolBar(QString::fromLatin1(kBandNames[b]));
    bar->setObjectName(QString::fromLatin1(kBandNames[b]));
    bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    bar->setIconSize(QSize(22, 22));
    MainToolsCoolBar->AddBand(bar);
    for (const TButtonDef& d : bands[b]) {
      if (!d.Name) {
        bar->addSeparator();
        continue;
      }
      QAction* a = MakeAction(bar, d.Name, QString::fromUtf8(d.Caption), d.Handler);
      a->setToolTip(QString::fromUtf8(d.Hint));
      a->setIcon(GlyphIcon(d.Glyph));
      a->setEnabled(!(d.Start & stDisabled));
      auto* button = new TSpeedButton(bar);
      button->setObjectName(QString::fromLatin1(d.Name));
      button->setDefaultAction(a);
      button->setIconSize(QSize(20, 20));
      bar->addWidget(button);
    }
  }
  FileToolBar = MainToolsCoolBar->Band(bnFile);
  ViewToolBar = MainToolsCoolBar->Band(bnView);
  WorkToolBar = MainToolsCoolBar->Band(bnWork);
  ToolBar1 = MainToolsCoolBar->Band(bnText);
  ToolBar2 = MainToolsCoolBar->Band(bnComment);
  ToolBar3 = MainToolsCoolBar->Band(bnFont);
  ViewKeysToolBar = MainToolsCoolBar->Band(bnKeys);

  ZoomComboBox = new QComboBox(ViewToolBar);
  ZoomComboBox->setObjectName(QStringLiteral("ZoomComboBox"));
  ZoomComboBox->setEditable(true);
  ZoomComboBox->setInsertPolicy(QComboBox::NoInsert);
  // A typed number stays as typed: no completion to a list entry ("20" is not "200%").
  ZoomComboBox->setCompleter(nullptr);
  ZoomComboBox->setFixedWidth(63);
  ZoomComboBox->setToolTip(QStringLiteral("Масштаб"));
  ZoomComboBox->addItems({"800%", "400%", "200%", "100%", "75%", "50%", "25%"});
  ZoomComboBox->setCurrentIndex(-1);
  ZoomComboBox->setEditText(QString());
  ZoomComboBox->setEnabled(false);
  ViewToolBar->addWidget(ZoomComboBox);
  // User edits and list choices change the zoom; text set by the program does not.
  connect(ZoomComboBox->lineEdit(), &QLineEdit::textEdited, this,
          [this] { RunGuarded([this] { ZoomComboBoxChange(); }); });
  connect(ZoomComboBox, &QComboBox::activated, this, [this] { RunGuarded([this] { ZoomComboBoxChange(); }); });
  // Keys reach the box itself (its edit hands focus to it); the edit is
  // watched too for keys sent to it directly.
  ZoomComboBox->installEventFilter(this);
  ZoomComboBox->lineEdit()->installEventFilter(this);

  BPPComboBox = new QComboBox(WorkToolBar);
  BPPComboBox->setObjectName(QStringLiteral("BPPComboBox"));
  BPPComboBox->setEditable(false);
  BPPComboBox->setFixedWidth(61);
  BPPComboBox->setToolTip(QStringLiteral("Битов на точку"));
  BPPComboBox->addItems({"1 bit ", "4 bit ", "8 bit ", "16 bit", "24 bit", "32 bit"});
  BPPComboBox->setCurrentIndex(-1);
  BPPComboBox->setEnabled(false);
  WorkToolBar->addWidget(BPPComboBox);
  connect(BPPComboBox, &QComboBox::activated, this, [this] { RunGuarded([this] { BPPComboBoxChange(); }); });
  MakeChoiceExplicit(BPPComboBox);

  for (int b = 0; b < MainToolsCoolBar->BandCount(); ++b) MainToolsCoolBar->SetBandVisible(b, kBandShownAtStart[b]);
}

namespace {
using TMakeItem = std::function<QAction*(QMenu*, const TMenuDef&)>;
using TRegister = std::function<void(QAction*)>;

void AddMenuItems(QObject* filter, QMenu* menu, const std::vector<TMenuDef>& items, const TMakeItem& make,
                  const TRegister& reg) {
  for (const TMenuDef& d : items) {
    if (!d.Name) {
      menu->addSeparator();
      continue;
    }
    if (d.Items.empty()) {
      menu->addAction(make(menu, d));
      continue;
    }
    auto* sub = new QMenu(QString::fromUtf8(d.Caption), menu);
    sub->setObjectName(QString::fromLatin1(d.Name));
    sub->installEventFilter(filter);
    sub->setToolTipsVisible(true);
    QAction* heading = sub->menuAction();
    heading->setObjectName(QString::fromLatin1(d.Name));
    heading->setProperty(kHelpContext, d.Help);
    menu->addMenu(sub);
    heading->setVisible(!(d.Start & stHidden));
    reg(heading);
    AddMenuItems(filter, sub, d.Items, make, reg);
  }
}
}  // namespace

void TMainForm::CreateMenus() {
  PagorinMainMenu = menuBar();
  PagorinMainMenu->setObjectName(QStringLiteral("PagorinMainMenu"));
  const TMakeItem make = [this](QMenu* owner, const TMenuDef& d) {
    QAction* a = MakeAction(owner, d.Name, QString::fromUtf8(d.Caption), d.Handler);
    // "A; B": more than one shortcut.
    if (d.Shortcut) a->setShortcuts(QKeySequence::listFromString(QString::fromLatin1(d.Shortcut)));
    if (d.Hint) {
      a->setToolTip(QString::fromUtf8(d.Hint));
    }
    a->setProperty(kHelpContext, d.Help);
    a->setCheckable(d.Start & stCheckable);
    a->setChecked(d.Start & stChecked);
    a->setEnabled(!(d.Start & stDisabled));
    a->setVisible(!(d.Start & stHidden));
    return a;
  };
  const TRegister reg = [this](QAction* heading) { Register(heading); };
  // The top-level menus are submenus of the menu bar.
  auto* root = new QMenu(this);
  AddMenuItems(this, root, TMainFormLayout::MainMenuDef(), make, reg);
  for (QAction* a : root->actions()) {
    QMenu* m = a->menu();
    if (!m) continue;
    m->setParent(PagorinMainMenu, m->windowFlags());
    PagorinMainMenu->addMenu(m);
  }
  delete root;
}

void TMainForm::CreatePopups() {
  auto build = [this](const char* name, const std::vector<TPopupDef>& defs) {
    auto* menu = new QMenu(this);
    menu->setObjectName(QString::fromLatin1(name));
    menu->installEventFilter(this);
    for (const TPopupDef& d : defs) {
      QAction* a;
      if (!d.Handler) {
        // A divider item: a separator that keeps its component name.
        a = menu->addSeparator();
        a->setObjectName(QString::fromLatin1(d.Name));
        Register(a);
        continue;
      }
      a = MakeAction(menu, d.Name, QString::fromUtf8(d.Caption), d.Handler);
      a->setVisible(d.Visible);
      menu->addAction(a);
    }
    return menu;
  };
  ViewImagePopupMenu = build("ViewImagePopupMenu", TMainFormLayout::ViewPopup());
  TextImagePopupMenu = build("TextImagePopupMenu", TMainFormLayout::TextPopup());
}

void TMainForm::CreateViewArea() {
  ViewScrollBox = new TScrollBox(centralWidget());
  ViewScrollBox->setObjectName(QStringLiteral("ViewScrollBox"));
  ViewImage = new TImageBox;
  ViewImage->setObjectName(QStringLiteral("ViewImage"));
  ViewImage->SetBorderStyle(TImageViewBase::bsNone);
  ViewImage->SetScrollBars(true);
  ViewImage->SetCenter(true);
  ViewImage->SetMouseInteract(MouseInteractOf(miScroll));
  ViewImage->setCursor(Qt::ArrowCursor);
  ViewImage->SetPopupMenu(ViewImagePopupMenu);
  ViewScrollBox->AddClientControl(ViewImage);

  auto picture = [this](const char* name) {
    auto* p = new TPictureImage;
    p->setObjectName(QString::fromLatin1(name));
    p->hide();
    p->setEnabled(false);
    p->resize(1, 1);
    ViewScrollBox->AddPlacedControl(p);
    return p;
  };
  TextViewImage = picture("TextViewImage");
  TextViewImage->SetPopupMenu(TextImagePopupMenu);
  TmpImage = picture("TmpImage");
  CommentImage = picture("CommentImage");
  UnnamedImage = picture("Image1");
  UnnamedImage->SetStretch(true);
  UnnamedImage->SetTransparent(true);
}

void TMainForm::CreateStatusBar() {
  MainStatusBar = statusBar();
  MainStatusBar->setObjectName(QStringLiteral("MainStatusBar"));
  MainStatusBar->setFixedHeight(19);
  MainStatusBar->setSizeGripEnabled(false);
  auto panel = [this](const char* name, int width) {
    auto* l = new QLabel(MainStatusBar);
    l->setObjectName(QString::fromLatin1(name));
    l->setFixedWidth(width);
    l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    return l;
  };
  StatusPanel0 = panel("StatusPanel0", 350);
  MainProgressBar = new QProgressBar(MainStatusBar);
  MainProgressBar->setObjectName(QStringLiteral("MainProgressBar"));
  MainProgressBar->setRange(0, 100);
  MainProgressBar->setValue(0);
  MainProgressBar->setTextVisible(false);
  MainProgressBar->setFixedWidth(100);
  StatusPanel2 = panel("StatusPanel2", 100);
  MainStatusBar->addWidget(StatusPanel0);
  MainStatusBar->addWidget(MainProgressBar);
  MainStatusBar->addWidget(StatusPanel2);
}

void TMainForm::CreateDialogs() {
  FileOpenDialog = new TFileDialog(this, "FileOpenDialog", TFileDialogSpec::fdOpen, QStringLiteral("bmp"), DocumentFilters());
  MainSaveDialog = new TFileDialog(this, "MainSaveDialog", TFileDialogSpec::fdSave, QStringLiteral("bmp"), DocumentFilters());
  FileSaveDialog = new TFileDialog(this, "FileSaveDialog", TFileDialogSpec::fdSave, QStringLiteral("bmp"),
                                   {{QStringLiteral("Windows Bitmap (*.BMP)"), QStringLiteral("*.BMP")}});
  FontDialog = new TFontDialog(this, "FontDialog");
  PrintDialog = new TPrintDialog(this, "PrintDialog");
}

void TMainForm::ConnectView() {
  connect(ViewImage, &TImageBox::DblClick, this, [this] { RunGuarded([this] { ViewImageDblClick(); }); });
  connect(ViewImage, &TImageBox::MouseDown, this, [this](Qt::MouseButton b, Qt::KeyboardModifiers m, int x, int y) {
    RunGuarded([&] { ViewImageMouseDown(b, m, x, y); });
  });
  connect(ViewImage, &TImageBox::MouseMove, this, [this](Qt::MouseButtons b, Qt::KeyboardModifiers m, int x, int y) {
    RunGuarded([&] { ViewImageMouseMove(b, m, x, y); });
  });
  connect(ViewImage, &TImageBox::MouseUp, this, [this](Qt::MouseButton b, Qt::KeyboardModifiers m, int x, int y) {
    RunGuarded([&] { ViewImageMouseUp(b, m, x, y); });
  });
  connect(ViewImage, &TImageBox::Progress, this, [this](int per) { ViewImageProgress(per); });
  connect(TextViewImage, &TPictureImage::DblClick, this, [this] { RunGuarded([this] { TextViewImageDblClick(); }); });
  connect(ViewScrollBox, &TScrollBox::Resized, this, [this] { RunGuarded([this] { RightPanelResize(); }); });
  ConnectEditing();
  ConnectViewInteraction();
}

// ---------------------------------------------------------------- bands

void TMainForm::ShowBand(int band, bool visible) { MainToolsCoolBar->SetBandVisible(band, visible); }
bool TMainForm::BandShown(int band) const { return MainToolsCoolBar->BandVisible(band); }

void TMainForm::TogglePanel(TActionId menuItem, int band) {
  QAction* a = Action(menuItem);
  a->setChecked(!a->isChecked());
  ShowBand(band, a->isChecked());
}

// ---------------------------------------------------------------- shell commands

void TMainForm::FormCreate() {
  // Exactly one argument naming an existing file opens it; anything else is ignored.
  if (arguments_.size() != 1 || !QFileInfo(arguments_.first()).isFile()) return;
  const std::string name = QFile::encodeName(arguments_.first()).toStdString();
  document_->SetFileName(name);
  document_->SetSourceName(name);
  FileOpenDialog->FileName = arguments_.first();
  ReloadFileMenuClick();
  setWindowTitle(QString::fromStdString(doclogic::DocCaption(arguments_.first().toStdString())));
}

void TMainForm::ExitMenuClick() { close(); }

void TMainForm::AboutMenuClick() {
  AboutBox->show();
  AboutBox->raise();
}

void TMainForm::TextOptionsClick() {
  PagesDlg->show();
  PagesDlg->raise();
  PagesDlg->activateWindow();
  PagesDlg->FormActivate();
}

void TMainForm::FilePanelMenuClick() { TogglePanel(TActionId::FilePanelMenu, bnFile); }
void TMainForm::ViewPanelMenuClick() { TogglePanel(TActionId::ViewPanelMenu, bnView); }
void TMainForm::WorkPanelMenuClick() { TogglePanel(TActionId::WorkPanelMenu, bnWork); }

void TMainForm::ShowHelpContext(int context) { Platform().ShowHelp(helpFile_, context); }
void TMainForm::HelpClick() { ShowHelpContext(0); }
void TMainForm::TechSuppClick() { ShowHelpContext(kTechSupportContext); }

void TMainForm::ViewImageProgress(int per) { MainProgressBar->setValue(std::clamp(per, 0, 100)); }

void TMainForm::HourOn() { Platform().SetCursor(Qt::WaitCursor); }
void TMainForm::HourOff() { Platform().SetCursor(Qt::ArrowCursor); }

// Closing the main window ends the program, whatever other windows are open.
// Unsaved changes are asked about first (save, don't save, cancel); a
// cancelled question or a save that failed keeps the program open.
void TMainForm::closeEvent(QCloseEvent* e) {
  // While the analysis runs nothing is saved (it lets window messages through).
  bool close = document_->Analysis().Busy();
  if (!close) RunGuarded([&] { close = AskToSaveChanges(); });
  if (!close) {
    e->ignore();
    return;
  }
  QMainWindow::closeEvent(e);
  if (e->isAccepted()) QCoreApplication::quit();
}

// ---------------------------------------------------------------- keys and help

void TMainForm::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_F1) {
    ShowHelpContext(kMainHelpContext);
    return;
  }
  RunGuarded([&] {
    FormKeyDown(e->key(), e->modifiers());
    if (!e->text().isEmpty()) FormKeyPress(e->text(), e->modifiers());
  });
}

bool TMainForm::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() == QEvent::KeyPress) {
    auto* ke = static_cast<QKeyEvent*>(e);
    if (auto* menu = qobject_cast<QMenu*>(watched); menu && ke->key() == Qt::Key_F1) {
      // F1 on a highlighted item opens its topic; items without one use the window's.
      const int ctx = HelpContextOf(menu->activeAction());
      ShowHelpContext(ctx ? ctx : kMainHelpContext);
      return true;
    }
    if (ZoomComboBox && (watched == ZoomComboBox || watched == ZoomComboBox->lineEdit())) {
      RunGuarded([&] { ZoomComboBoxKeyDown(ke->key()); });
    }
  }
  return QMainWindow::eventFilter(watched, e);
}
