// Every action of the main window by a typed id, and the groups of
// actions that are enabled and disabled together. The ids are the component
// names of the layout tables in MainUnit.cpp (tool bar buttons, menu items,
// popup items); a table entry whose name has no id here is a start-up error.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

// X(name) for every action, in table order.
#define PAGORIN_ACTIONS(X) \
  /* tool bar buttons */ \
  X(OpenFileSpeedButton) X(SaveFileSpeedButton) X(ReloadFileSpeedButton) X(FitToScreenSpeedButton) \
  X(FitToWidthSpeedButton) X(FitToHeightSpeedButton) X(RealSizeSpeedButton) X(ZoomInSpeedButton) \
  X(ZoomOutSpeedButton) X(RotateLeftSpeedButton) X(RotateRightSpeedButton) X(Rotate180SpeedButton) \
  X(FlipSpeedButton) X(ReturnFromTextSpeedButton) X(CommentAbortSpeedButton) X(CommentReturnSpeedButton) \
  X(SelectFontSpeedButton) X(SpeedButton1) \
  /* main menu headings and items */ \
  X(FileMainMenu) X(OpenFileMenu) X(SaveFileMenu) X(SaveFileAsMenu) X(PrintMenu) X(ExitMenu) \
  X(TextEditMainMenu) X(CopyToFileMenu) X(ViewEditMainMenu) X(ReloadFileMenu) X(ViewCopyToFileMenu) \
  X(ViewCopyToKeysMenu) X(ViewDeleteMarkedMenu) X(ViewInvertSelectMenu) X(ViewDeselectMenu) X(ViewMainMenu) \
  X(N2) X(ZoomInMenu) X(ZoomOutMenu) X(Percent800Menu) X(Percent400Menu) X(Percent200Menu) X(Percent100Menu) \
  X(Percent75Menu) X(Percent50Menu) X(Percent25Menu) X(RealViewMenu) X(FitToWindowMenu) X(FitToWidthMenu) \
  X(FitToHeightMenu) X(ShowRegionsMenu) X(ShowAreasMenu) X(FilePanelMenu) X(ViewPanelMenu) X(WorkPanelMenu) \
  X(ViewShowKeysMenu) X(DocumentMainMenu) X(Rotate90LeftMenu) X(Rotate90RightMenu) X(Rotate180Menu) \
  X(MirrorMenu) X(N33) X(Bit1PerPixelMenu) X(Bit4PerPixelMenu) X(Bit8PerPixelMenu) X(Bit16PerPixelMenu) \
  X(Bit24PerPixelMenu) X(Bit32PerPixelMenu) X(N35) X(FilterImageMenu) X(MonocolorMenu) X(TextImageMenu) \
  X(OptionsMainMenu) X(N8) X(HelpMainMenu) X(Help) X(TechSupp) X(AboutMenu) \
  /* popup menu items */ \
  X(SelComFontPopupMenu) X(StoreComPopupMenu) X(TextViewPopupMenu) X(InsertCommentPopUpMenu) \
  X(DividerPopupMenu1) X(AreaDeletePopupMenu) X(ClearAreaPopupMenu) X(CompressPopupMenu) X(N9) \
  X(FTScreenPopUpMenu) X(TFWidthPopUpMenu) X(TFHeightPopupMenu) X(RealSizePopupMenu) X(RetToViewPopupMenu) \
  X(N5) X(N6) \
  /* page navigation: tool bar buttons, menu items; undo */ \
  X(FirstPageSpeedButton) X(PriorPageSpeedButton) X(NextPageSpeedButton) X(LastPageSpeedButton) \
  X(GoToPageSpeedButton) X(FirstPageMenu) X(PriorPageMenu) X(NextPageMenu) X(LastPageMenu) \
  X(GoToPageMenu) X(UndoMenu) X(RedoMenu) \
  /* deskew and scan borders, at the end of "&Обработка" */ \
  X(DeskewMenu) X(RemoveBorderMenu)

enum class TActionId : int {
#define PAGORIN_ACTION_ID(name) name,
  PAGORIN_ACTIONS(PAGORIN_ACTION_ID)
#undef PAGORIN_ACTION_ID
};

inline constexpr std::size_t kActionCount = 0
#define PAGORIN_ACTION_COUNT(name) +1
    PAGORIN_ACTIONS(PAGORIN_ACTION_COUNT)
#undef PAGORIN_ACTION_COUNT
    ;

// The component name of an action.
const char* ActionName(TActionId id);
// The id of a component name; none for a name that is no action.
std::optional<TActionId> ActionIdOf(std::string_view name);

// ---- groups enabled and disabled together
// Enabled once a page is loaded.
inline constexpr TActionId kPageCommands[] = {
    TActionId::FitToScreenSpeedButton, TActionId::FitToWidthSpeedButton, TActionId::FitToHeightSpeedButton,
    TActionId::RealSizeSpeedButton, TActionId::ZoomInSpeedButton, TActionId::ZoomOutSpeedButton,
    TActionId::RotateLeftSpeedButton, TActionId::RotateRightSpeedButton, TActionId::Rotate180SpeedButton,
    TActionId::FlipSpeedButton, TActionId::SaveFileAsMenu, TActionId::PrintMenu, TActionId::FitToWindowMenu,
    TActionId::FitToWidthMenu, TActionId::FitToHeightMenu, TActionId::RealViewMenu, TActionId::ZoomInMenu,
    TActionId::ZoomOutMenu, TActionId::Percent800Menu, TActionId::Percent400Menu, TActionId::Percent200Menu,
    TActionId::Percent100Menu, TActionId::Percent75Menu, TActionId::Percent50Menu, TActionId::Percent25Menu,
    TActionId::Rotate90LeftMenu, TActionId::Rotate90RightMenu, TActionId::Rotate180Menu, TActionId::MirrorMenu,
    TActionId::Bit1PerPixelMenu, TActionId::Bit4PerPixelMenu, TActionId::Bit8PerPixelMenu,
    TActionId::Bit16PerPixelMenu, TActionId::Bit24PerPixelMenu, TActionId::Bit32PerPixelMenu,
    TActionId::FilterImageMenu, TActionId::MonocolorMenu, TActionId::TextImageMenu,
    TActionId::DeskewMenu, TActionId::RemoveBorderMenu};

// Enabled while the document has unsaved changes.
inline constexpr TActionId kUnsavedCommands[] = {
    TActionId::SaveFileSpeedButton, TActionId::SaveFileMenu, TActionId::ReloadFileMenu,
    TActionId::ReloadFileSpeedButton};

// Enabled in pseudo-text mode: the outline items.
inline constexpr TActionId kTextModeCommands[] = {
    TActionId::ShowRegionsMenu, TActionId::ShowAreasMenu};

// Enabled in pseudo-text mode: editing an area from the page's popup menu.
inline constexpr TActionId kAreaEditCommands[] = {
    TActionId::AreaDeletePopupMenu, TActionId::ClearAreaPopupMenu, TActionId::CompressPopupMenu};

// Enabled while regions are marked.
inline constexpr TActionId kMarkingCommands[] = {
    TActionId::ViewCopyToFileMenu, TActionId::ViewCopyToKeysMenu, TActionId::ViewDeleteMarkedMenu,
    TActionId::ViewDeselectMenu, TActionId::ViewInvertSelectMenu};
