// The start state of the main window against the layout tables.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>

#include "AppEnvironment.h"
#include "app/CoolBar.h"
#include "app/Dialogs.h"
#include "imageio/Giflzw.h"
#include "view/Imagebox.h"
#include "view/PictureImage.h"

namespace {
enum : unsigned { En = 1, Vis = 2, Chk = 4, Tick = 8 };

struct TMenuRow {
  const char* name;
  const char* caption;
  const char* shortcut;
  int help;
  unsigned state;
  const char* hint;
};

const TMenuRow kMenu[] = {
    {"FileMainMenu", "&Файл", "", 24, En | Vis, nullptr},
    {"OpenFileMenu", "&Открыть", "Ctrl+O", 24, En | Vis, nullptr},
    {"SaveFileMenu", "&Сохранить", "", 24, Vis, nullptr},
    {"SaveFileAsMenu", "Сохранить &как...", "", 24, Vis, nullptr},
    {"PrintMenu", "&Печать...", "Ctrl+P", 24, Vis, nullptr},
    {"ExitMenu", "В&ыход", "", 24, En | Vis, nullptr},
    {"TextEditMainMenu", "&Редактирование", "", 0, En, nullptr},
    {"CopyToFileMenu", "Копироват&ь в файл...", "", 0, En | Vis, nullptr},
    {"ViewEditMainMenu", "&Редактирование", "", 25, En | Vis, nullptr},
    {"ReloadFileMenu", "Пе&резагрузить документ", "Alt+Backspace", 102, Vis, nullptr},
    {"ViewCopyToFileMenu", "Копировать в файл...", "", 42, Vis, "Копировать отмеченное в файл..."},
    {"ViewCopyToKeysMenu", "Копировать в ключи", "", 52, Vis, "Копировать отмеченное в ключевые слова"},
    {"ViewDeleteMarkedMenu", "Удалить отмеченное", "", 32, Vis, "Удалить отмеченное"},
    {"ViewInvertSelectMenu", "Обратить отметку", "", 22, Vis, nullptr},
    {"ViewDeselectMenu", "Снять отметку", "", 22, Vis, "Снять отметку "},
    {"ViewMainMenu", "&Просмотр", "", 26, En | Vis, nullptr},
    {"N2", "Мас&штаб", "", 31, En | Vis, nullptr},
    {"ZoomInMenu", "При&близить", "", 31, Vis, nullptr},
    {"ZoomOutMenu", "Ото&двинуть", "", 31, Vis, nullptr},
    {"Percent800Menu", "&800%", "", 31, Vis, nullptr},
    {"Percent400Menu", "&400%", "", 31, Vis, nullptr},
    {"Percent200Menu", "&200%", "", 31, Vis, nullptr},
    {"Percent100Menu", "&100%", "", 31, Vis, nullptr},
    {"Percent75Menu", "&75%", "", 31, Vis, nullptr},
    {"Percent50Menu", "&50%", "", 31, Vis, nullptr},
    {"Percent25Menu", "&25%", "", 31, Vis, nullptr},
    {"RealViewMenu", "&Масштаб 1:1", "", 31, Vis, nullptr},
    {"FitToWindowMenu", "&Весь документ", "", 26, Vis, nullptr},
    {"FitToWidthMenu", "По ши&рине окна", "", 26, Vis, nullptr},
    {"FitToHeightMenu", "По &высоте окна", "", 26, Vis, nullptr},
    {"ShowRegionsMenu", "Подсвечивать &регионы", "", 26, Vis | Chk, nullptr},
    {"ShowAreasMenu", "Подсвечивать &области", "", 26, Vis | Chk, nullptr},
    {"FilePanelMenu", "Панель инструментов \"Файл\"", "", 26, En | Vis | Chk | Tick, nullptr},
    {"ViewPanelMenu", "Панель инструментов \"Просмотр\"", "", 26, En | Vis | Chk | Tick, nullptr},
    {"WorkPanelMenu", "Панель инструментов \"Документ\"", "", 26, En | Vis | Chk, nullptr},
    {"ViewShowKeysMenu", "Просмотреть ключи", "", 26, Vis, "Просмотреть файл с ключевыми словами"},
    {"DocumentMainMenu", "&Документ", "", 27, En | Vis, nullptr},
    {"Rotate90LeftMenu", "Повернуть на 90' в&лево", "", 27, Vis, nullptr},
    {"Rotate90RightMenu", "Повернуть на 90' в&право", "", 27, Vis, nullptr},
    {"Rotate180Menu", "Пове&рнуть на 180'", "", 27, Vis, nullptr},
    {"MirrorMenu", "&Вертикальное отражение", "", 27, Vis, nullptr},
    {"N33", "&Цветовое разрешение", "", 28, En | Vis, nullptr},
    {"Bit1PerPixelMenu", "&1 бит на цвет", "", 28, Vis, nullptr},
    {"Bit4PerPixelMenu", "&4 бита на цвет", "", 28, Vis, nullptr},
    {"Bit8PerPixelMenu", "&8 битов на цвет", "", 28, Vis, nullptr},
    {"Bit16PerPixelMenu", "1&6 битов на цвет", "", 28, Vis, nullptr},
    {"Bit24PerPixelMenu", "&24 бита на цвет", "", 28, Vis, nullptr},
    {"Bit32PerPixelMenu", "&32 бита на цвет", "", 28, Vis, nullptr},
    {"N35", "&Обработка", "", 29, En | Vis, nullptr},
    {"FilterImageMenu", "&Фильтровать случайные помехи", "", 29, Vis, nullptr},
    {"MonocolorMenu", "Убрать цвета", "", 29, Vis, nullptr},
    {"TextImageMenu", "Псевдо&текст", "", 29, Vis | Chk, nullptr},
    {"DeskewMenu", "Выровнять наклон", "", 29, Vis, nullptr},
    {"RemoveBorderMenu", "Убрать чёрные поля", "", 29, Vis, nullptr},
    {"OptionsMainMenu", "&Сервис", "", 30, En | Vis, nullptr},
    {"N8", "&Опции режима \"псевдотекст\"", "", 30, En | Vis, nullptr},
    {"HelpMainMenu", "Помо&щь", "", 12, En | Vis, nullptr},
    {"Help", "Вызов &справки", "", 12, En | Vis, nullptr},
    {"TechSupp", "Техническая поддержка", "", 0, En | Vis, nullptr},
    {"AboutMenu", "О программе...", "", 12, En | Vis, nullptr},
};

// Each menu's items in order; "-" is a separator.
const std::pair<const char*, std::vector<const char*>> kMenuOrder[] = {
    {"FileMainMenu", {"OpenFileMenu", "-", "SaveFileMenu", "SaveFileAsMenu", "-", "PrintMenu", "-", "ExitMenu"}},
    {"TextEditMainMenu", {"CopyToFileMenu"}},
    {"ViewEditMainMenu",
     {"UndoMenu", "RedoMenu", "-", "ReloadFileMenu", "-", "ViewCopyToFileMenu", "ViewCopyToKeysMenu", "ViewDeleteMarkedMenu",
      "ViewInvertSelectMenu", "ViewDeselectMenu"}},
    {"N2",
     {"ZoomInMenu", "ZoomOutMenu", "-", "Percent800Menu", "Percent400Menu", "Percent200Menu", "Percent100Menu",
      "Percent75Menu", "Percent50Menu", "Percent25Menu", "-", "RealViewMenu"}},
    {"ViewMainMenu",
     {"N2", "FitToWindowMenu", "FitToWidthMenu", "FitToHeightMenu", "-", "ShowRegionsMenu", "ShowAreasMenu", "-",
      "FilePanelMenu", "ViewPanelMenu", "WorkPanelMenu", "-", "ViewShowKeysMenu", "-", "FirstPageMenu",
      "PriorPageMenu", "NextPageMenu", "LastPageMenu", "GoToPageMenu"}},
    {"DocumentMainMenu",
     {"Rotate90LeftMenu", "Rotate90RightMenu", "Rotate180Menu", "MirrorMenu", "-", "N33", "-", "N35"}},
    {"N33",
     {"Bit1PerPixelMenu", "Bit4PerPixelMenu", "Bit8PerPixelMenu", "Bit16PerPixelMenu", "Bit24PerPixelMenu",
      "Bit32PerPixelMenu"}},
    {"N35", {"FilterImageMenu", "MonocolorMenu", "TextImageMenu", "-", "DeskewMenu", "RemoveBorderMenu"}},
    {"OptionsMainMenu", {"N8"}},
    {"HelpMainMenu", {"Help", "-", "TechSupp", "-", "AboutMenu"}},
};

struct TButtonRow {
  int band;
  const char* name;
  const char* caption;
  const char* hint;
  bool enabled;
};

const TButtonRow kButtons[] = {
    {0, "OpenFileSpeedButton", "Открыть", "Открыть документ", true},
    {0, "SaveFileSpeedButton", "Сохранить", "Сохранить документ", false},
    {0, "ReloadFileSpeedButton", "Пересчитать", "Перечитать документ с диска", false},
    {1, "FitToScreenSpeedButton", "По окну", "Просмотр в режиме \"Весь документ\"", false},
    {1, "FitToWidthSpeedButton", "По ширине", "Просмотр в режиме \"по ширине окна\"", false},
    {1, "FitToHeightSpeedButton", "По высоте", "Просмотр в режиме \"по высоте окна\"", false},
    {1, "RealSizeSpeedButton", "Как есть", "Просмотр в режиме \"Масштаб 1:1\"", false},
    {1, "ZoomInSpeedButton", "Приблизить", "Приблизить", false},
    {1, "ZoomOutSpeedButton", "Отодвинуть", "Отодвинуть", false},
    {2, "RotateLeftSpeedButton", "Влево 90'", "Повернуть на 90' влево", false},
    {2, "RotateRightSpeedButton", "Вправо 90'", "Повернуть на 90' вправо", false},
    {2, "Rotate180SpeedButton", "Кругом 180'", "Повернуть на 180' ", false},
    {2, "FlipSpeedButton", "Отражение", "Вертикальное отражение", false},
    {3, "ReturnFromTextSpeedButton", "Выйти", "Вернуться в основной режим просмотра", true},
    {4, "CommentAbortSpeedButton", "Выйти", "Вернуться к просмотру без ввода комментария", true},
    {4, "CommentReturnSpeedButton", "Ввести", "Ввести комментарий в документ", true},
    {5, "SelectFontSpeedButton", "Шрифт", "Выбрать шрифт", true},
    {6, "SpeedButton1", "Выйти", "Вернуться в основной режим просмотра", true},
};

struct TPopupRow {
  const char* menu;
  const char* name;
  const char* caption;  // "-": a divider
  bool visible;
};

const TPopupRow kPopups[] = {
    {"ViewImagePopupMenu", "SelComFontPopupMenu", "Выбрать шрифт", false},
    {"ViewImagePopupMenu", "StoreComPopupMenu", "Сохранить комментарий", false},
    {"ViewImagePopupMenu", "TextViewPopupMenu", "Псевдотекст области", true},
    {"ViewImagePopupMenu", "InsertCommentPopUpMenu", "Ввести комментарий", true},
    {"ViewImagePopupMenu", "DividerPopupMenu1", "-", true},
    {"ViewImagePopupMenu", "AreaDeletePopupMenu", "Удалить область", true},
    {"ViewImagePopupMenu", "ClearAreaPopupMenu", "Очистить область", true},
    {"ViewImagePopupMenu", "CompressPopupMenu", "Сжать поля", true},
    {"ViewImagePopupMenu", "N9", "-", true},
    {"ViewImagePopupMenu", "FTScreenPopUpMenu", "Макет документа", true},
    {"ViewImagePopupMenu", "TFWidthPopUpMenu", "По ширине окна", true},
    {"ViewImagePopupMenu", "TFHeightPopupMenu", "По высоте окна", true},
    {"ViewImagePopupMenu", "RealSizePopupMenu", "Режим 1:1", true},
    {"ViewImagePopupMenu", "RetToViewPopupMenu", "Вернуться в режим просмотра", false},
    {"TextImagePopupMenu", "N5", "Копировать область в файл", true},
    {"TextImagePopupMenu", "N6", "Вернуться в основной режим просмотра", true},
};

QString Str(const char* s) { return s ? QString::fromUtf8(s) : QString(); }

// Qt reports a hidden action as disabled; what counts is the state it shows with.
bool EnabledWhenShown(const QAction* action) {
  if (action->isVisible()) return action->isEnabled();
  auto* a = const_cast<QAction*>(action);
  a->setVisible(true);
  const bool enabled = a->isEnabled();
  a->setVisible(false);
  return enabled;
}
}  // namespace

TEST(MainFormStart, EveryMenuItem) {
  TTestForms t;
  for (const TMenuRow& r : kMenu) {
    SCOPED_TRACE(r.name);
    const QAction* a = t.Main().Action(r.name);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->text(), Str(r.caption));
    EXPECT_EQ(a->shortcut(), QKeySequence(Str(r.shortcut)));
    EXPECT_EQ(HelpContextOf(a), r.help);
    EXPECT_EQ(EnabledWhenShown(a), bool(r.state & En));
    EXPECT_EQ(a->isVisible(), bool(r.state & Vis));
    EXPECT_EQ(a->isCheckable(), bool(r.state & Chk));
    EXPECT_EQ(a->isChecked(), bool(r.state & Tick));
    if (r.hint) {
      EXPECT_EQ(a->toolTip(), Str(r.hint));
    }
  }
}

TEST(MainFormStart, MenuOrderAndSeparators) {
  TTestForms t;
  QStringList top;
  for (QAction* a : t.Main().menuBar()->actions()) top << a->objectName();
  EXPECT_EQ(top, QStringList({"FileMainMenu", "TextEditMainMenu", "ViewEditMainMenu", "ViewMainMenu",
                              "DocumentMainMenu", "OptionsMainMenu", "HelpMainMenu"}));
  for (const auto& [menu, items] : kMenuOrder) {
    SCOPED_TRACE(menu);
    const QMenu* m = t.Main().findChild<QMenu*>(menu);
    ASSERT_NE(m, nullptr);
    QStringList got, want;
    for (QAction* a : m->actions()) got << (a->isSeparator() ? QStringLiteral("-") : a->objectName());
    for (const char* i : items) want << i;
    EXPECT_EQ(got, want);
  }
}

TEST(MainFormStart, BandsAndButtons) {
  TTestForms t;
  const char* bands[] = {"FileToolBar", "ViewToolBar", "WorkToolBar", "ToolBar1", "ToolBar2", "ToolBar3", "ViewKeysToolBar"};
  for (int b = 0; b < 7; ++b) {
    EXPECT_EQ(Part<TCoolBar>(t.Main(), "MainToolsCoolBar")->Band(b)->objectName(), bands[b]);
    EXPECT_EQ(t.Main().BandShown(b), b < 2) << bands[b];
  }
  for (const TButtonRow& r : kButtons) {
    SCOPED_TRACE(r.name);
    const QAction* a = t.Main().Action(r.name);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->text(), Str(r.caption));
    EXPECT_EQ(a->toolTip(), Str(r.hint));
    EXPECT_EQ(a->isEnabled(), r.enabled);
    EXPECT_TRUE(a->isVisible());
    const auto* button = Part<TCoolBar>(t.Main(), "MainToolsCoolBar")->Band(r.band)->findChild<QToolButton*>(r.name);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->size(), QSize(50, 40));
    EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    EXPECT_TRUE(button->autoRaise());
    EXPECT_FALSE(button->icon().isNull());
  }
  QComboBox* zoom = Part<QComboBox>(t.Main(), "ZoomComboBox");
  EXPECT_EQ(zoom->parentWidget(), Part<QToolBar>(t.Main(), "ViewToolBar"));
  EXPECT_TRUE(zoom->isEditable());
  EXPECT_EQ(zoom->width(), 63);
  EXPECT_EQ(zoom->toolTip(), "Масштаб");
  EXPECT_FALSE(zoom->isEnabled());
  QStringList zoomItems;
  for (int i = 0; i < zoom->count(); ++i) zoomItems << zoom->itemText(i);
  EXPECT_EQ(zoomItems, QStringList({"800%", "400%", "200%", "100%", "75%", "50%", "25%"}));
  QComboBox* bpp = Part<QComboBox>(t.Main(), "BPPComboBox");
  EXPECT_EQ(bpp->parentWidget(), Part<QToolBar>(t.Main(), "WorkToolBar"));
  EXPECT_FALSE(bpp->isEditable());
  EXPECT_EQ(bpp->width(), 61);
  EXPECT_EQ(bpp->toolTip(), "Битов на точку");
  EXPECT_FALSE(bpp->isEnabled());
  QStringList bppItems;
  for (int i = 0; i < bpp->count(); ++i) bppItems << bpp->itemText(i);
  EXPECT_EQ(bppItems, QStringList({"1 bit ", "4 bit ", "8 bit ", "16 bit", "24 bit", "32 bit"}));
}

TEST(MainFormStart, PopupMenus) {
  TTestForms t;
  for (const TPopupRow& r : kPopups) {
    SCOPED_TRACE(r.name);
    const QMenu* m = t.Main().findChild<QMenu*>(r.menu);
    ASSERT_NE(m, nullptr);
    const QAction* a = m->findChild<QAction*>(r.name);
    ASSERT_NE(a, nullptr);
    if (QString::fromUtf8(r.caption) == "-") EXPECT_TRUE(a->isSeparator());
    else EXPECT_EQ(a->text(), Str(r.caption));
    EXPECT_EQ(a->isVisible(), r.visible);
    EXPECT_TRUE(EnabledWhenShown(a));
  }
  EXPECT_EQ(Part<TImageBox>(t.Main(), "ViewImage")->PopupMenu(), Part<QMenu>(t.Main(), "ViewImagePopupMenu"));
  EXPECT_EQ(Part<TPictureImage>(t.Main(), "TextViewImage")->PopupMenu(), Part<QMenu>(t.Main(), "TextImagePopupMenu"));
}

TEST(MainFormStart, WindowViewStatusBarAndState) {
  TTestForms t;
  TMainForm& m = t.Main();
  EXPECT_EQ(m.size(), QSize(640, 450));
  EXPECT_EQ(m.Document().FileName(), "");
  EXPECT_EQ(m.Document().BitsPerPixel(), 0);
  EXPECT_EQ(m.ViewState().ViewMode, vmFitToScreen);
  EXPECT_EQ(m.ViewState().ZoomFactor, 0.0);
  EXPECT_EQ(m.ViewState().ZoomTyping, 0);
  EXPECT_EQ(m.ViewState().WorkText, "");
  EXPECT_EQ(m.Document().Regions().Count() + m.Document().Analysis().AreaRegionList.Count() + m.Document().Areas().Count(), 0);
  EXPECT_EQ(m.Document().Analysis().MedianList1.Count() + m.Document().Analysis().MedianList2.Count(), 0);
  EXPECT_EQ(std::make_tuple(m.Document().Options().SpChar, m.Document().Options().SpX, m.Document().Options().SpY, m.Document().Options().SpGY, m.Document().Options().SpV, m.Document().Options().FontSize),
            std::make_tuple(0.5, 2.0, 2.0, 3.0, 2.1, 14.0));
  EXPECT_FALSE(m.PseudoText().Overlay.ShowRegionsWanted || m.PseudoText().Overlay.ShowAreasWanted || m.PseudoText().Marking.JustDoubleClicked || m.PseudoText().Marking.MarkDragActive);
  EXPECT_EQ(std::make_tuple(m.PseudoText().Marking.Last.Left, m.PseudoText().Marking.Last.Right, m.PseudoText().Marking.Last.Top, m.PseudoText().Marking.Last.Bottom),
            std::make_tuple(-1, -1, -1, -1));
  EXPECT_FALSE(m.PseudoText().Comment.Editor.ModeActive() || m.PseudoText().Comment.Editor.Typing());
  for (int32_t i = 0; i < TCommentState::kLineCount; ++i) EXPECT_TRUE(m.PseudoText().Comment.Editor.Line(i).empty());
  EXPECT_TRUE(m.HelpFile().endsWith("/Pagorin.hlp"));

  // The view as the main window configures it.
  TImageBox* v = Part<TImageBox>(m, "ViewImage");
  EXPECT_EQ(v->BorderStyle(), TImageViewBase::bsNone);
  EXPECT_TRUE(v->ScrollBars());
  EXPECT_TRUE(v->Center());
  EXPECT_EQ(v->MouseInteract(), MouseInteractOf(miScroll));
  EXPECT_FALSE(v->AutoUndo());
  EXPECT_FALSE(v->StreamHeaders());
  const TIOParamsVals& io = v->GetIOParams();
  EXPECT_NE(io.GIF_LZWDecompress, nullptr);
  EXPECT_EQ(io.GIF_LZWCompress, GIFLZWCompress);  // every GIF the window writes is LZW-coded
  EXPECT_NE(io.TIFF_LZWDecompress, nullptr);
  for (TPictureImage* p : {Part<TPictureImage>(m, "TextViewImage"), Part<TPictureImage>(m, "TmpImage"), Part<TPictureImage>(m, "CommentImage"), Part<TPictureImage>(m, "Image1")}) {
    EXPECT_FALSE(p->isVisibleTo(&m)) << p->objectName().toStdString();
    EXPECT_FALSE(p->isEnabled());
  }
  EXPECT_TRUE(Part<TPictureImage>(m, "Image1")->Stretch());
  EXPECT_TRUE(Part<TPictureImage>(m, "Image1")->Transparent());

  EXPECT_EQ(Part<QStatusBar>(m, "MainStatusBar")->height(), 19);
  EXPECT_EQ(Part<QLabel>(m, "StatusPanel0")->width(), 350);
  EXPECT_EQ(Part<QProgressBar>(m, "MainProgressBar")->width(), 100);
  // The last panel is widened to hold the page position and the pointer's pixel.
  EXPECT_GE(Part<QLabel>(m, "StatusPanel2")->width(), 100);
  EXPECT_EQ(Part<QProgressBar>(m, "MainProgressBar")->minimum(), 0);
  EXPECT_EQ(Part<QProgressBar>(m, "MainProgressBar")->maximum(), 100);
  EXPECT_EQ(Part<QProgressBar>(m, "MainProgressBar")->value(), 0);
  EXPECT_TRUE(Part<QLabel>(m, "StatusPanel0")->text().isEmpty() && Part<QLabel>(m, "StatusPanel2")->text().isEmpty());
}

TEST(MainFormStart, DialogsOfTheMainWindow) {
  TTestForms t;
  const auto docFilters = DocumentFilters();
  ASSERT_EQ(docFilters.size(), 6u);
  EXPECT_EQ(docFilters[0].first, "All supported formats");
  EXPECT_EQ(docFilters[0].second, "*.BMP;*.GIF;*.JPG;*.PCX;*.TIF");
  for (TFileDialog* d : {Part<TFileDialog>(t.Main(), "FileOpenDialog"), Part<TFileDialog>(t.Main(), "MainSaveDialog")}) {
    EXPECT_EQ(d->Spec.DefaultExt, "bmp");
    EXPECT_EQ(d->Spec.Filters, docFilters);
  }
  EXPECT_EQ(Part<TFileDialog>(t.Main(), "FileOpenDialog")->Spec.Kind, TFileDialogSpec::fdOpen);
  EXPECT_EQ(Part<TFileDialog>(t.Main(), "MainSaveDialog")->Spec.Kind, TFileDialogSpec::fdSave);
  ASSERT_EQ(Part<TFileDialog>(t.Main(), "FileSaveDialog")->Spec.Filters.size(), 1u);
  EXPECT_EQ(Part<TFileDialog>(t.Main(), "FileSaveDialog")->Spec.Filters[0].first, "Windows Bitmap (*.BMP)");
  EXPECT_EQ(Part<TFileDialog>(t.Main(), "FileSaveDialog")->Spec.Filters[0].second, "*.BMP");
  EXPECT_EQ(Part<TFileDialog>(t.Main(), "FileSaveDialog")->Spec.DefaultExt, "bmp");
  // The comment font's default: a face every desktop has, 8 points.
  EXPECT_EQ(Part<TFontDialog>(t.Main(), "FontDialog")->Font.family(), "DejaVu Sans");
  EXPECT_EQ(Part<TFontDialog>(t.Main(), "FontDialog")->Font.pointSizeF(), 8.0);
  // The open dialog's answer is kept as document state.
  t.platform.FileAnswers.push_back(QStringLiteral("/tmp/x.tif"));
  EXPECT_TRUE(Part<TFileDialog>(t.Main(), "FileOpenDialog")->Execute(&t.Main()));
  EXPECT_EQ(Part<TFileDialog>(t.Main(), "FileOpenDialog")->FileName, "/tmp/x.tif");
  EXPECT_FALSE(Part<TFileDialog>(t.Main(), "FileOpenDialog")->Execute(&t.Main()));  // cancelled
  EXPECT_EQ(Part<TFileDialog>(t.Main(), "FileOpenDialog")->FileName, "/tmp/x.tif");
}
