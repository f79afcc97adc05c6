// The five interface styles: one style sheet template, filled with each style's colours, fills
// and corner radii, so that every style covers every kind of control.

#include <QString>
#include <utility>
#include <vector>

#include "platform/theme_manager.h"

namespace vellumine {
namespace {

// The sheet shared by every style, with each style-dependent value written as a placeholder of the
// form @name@ that StyleSheetOf replaces with the palette entry of that name. A placeholder that
// has no entry in the palette stays in the sheet as literal text. Radius placeholders sit directly
// before "px", so their entries are bare numbers. @arrow@ completes a resource name, so "dark"
// gives arrow-down-dark.png. @buttonFont@ stands where a whole declaration goes, so its entry is
// either empty or a complete declaration ending in a semicolon. The raw-string delimiter QSS keeps
// the sheet's own ")" characters from ending the literal early.
constexpr char kTemplate[] = R"QSS(
* { color: @text@; }
[styledWindow="true"], QDialog, QMessageBox { background: @windowFill@; }
QWidget#Panel1, QWidget[pictureArea="true"] { background: @canvas@; border: none; }

QLabel { background: transparent; color: @text@; }
QLabel:disabled { color: @muted@; }

QPushButton {
  color: @buttonText@; background: @buttonFill@;
  border: 1px solid @buttonBorder@; border-radius: @radius@px;
  padding: 3px 8px; min-height: 17px; @buttonFont@
}
QPushButton:hover { background: @buttonHoverFill@; border-color: @focus@; }
QPushButton:focus { border-color: @focusFrame@; }
QPushButton:pressed { background: @buttonPressedFill@; color: @pressedText@; padding-top: 4px; padding-bottom: 2px; }
QPushButton:disabled { color: @muted@; background: @disabledBg@; border-color: @disabledBorder@; }

QToolButton { background: transparent; border: 1px solid transparent; border-radius: @smallRadius@px; padding: 2px; }
QToolButton:hover { background: @accentSoft@; border-color: @focus@; }
QToolButton:pressed { background: @buttonPressedFill@; }

QCheckBox, QRadioButton { background: transparent; color: @text@; spacing: 5px; }
QCheckBox:disabled, QRadioButton:disabled { color: @muted@; }
QCheckBox::indicator, QRadioButton::indicator {
  width: 12px; height: 12px; background: @inputBg@; border: 1px solid @markBorder@;
}
QCheckBox::indicator { border-radius: @checkRadius@px; }
QRadioButton::indicator { border-radius: 7px; }
QCheckBox::indicator:hover, QRadioButton::indicator:hover { border-color: @focus@; }
QCheckBox::indicator:checked {
  background: @accent@; border-color: @accentDark@; image: url(:/vellumine/check-white.png);
}
QRadioButton::indicator:checked {
  background: qradialgradient(cx:0.5, cy:0.5, radius:0.5, fx:0.5, fy:0.5,
    stop:0 @accent@, stop:0.5 @accent@, stop:0.62 @inputBg@, stop:1 @inputBg@);
  border-color: @accent@;
}
QCheckBox::indicator:disabled, QRadioButton::indicator:disabled {
  background: @disabledBg@; border-color: @muted@;
}

QSlider { background: transparent; border: 1px solid transparent; border-radius: @smallRadius@px; }
QSlider:focus { border: 1px @focusFrameStyle@ @focusFrame@; }
QSlider::groove:horizontal { height: 4px; background: @groove@; border-radius: 2px; margin: 0 2px; }
QSlider::sub-page:horizontal { background: @accent@; border-radius: 2px; margin: 0 2px; }
QSlider::handle:horizontal {
  width: 12px; margin: -6px 0; background: @handleFill@;
  border: 1px solid @buttonBorder@; border-radius: @handleRadius@px;
}
QSlider::handle:horizontal:hover { border-color: @focus@; }
QSlider::handle:horizontal:disabled { background: @disabledBg@; border-color: @disabledBorder@; }

QLineEdit {
  background: @inputBg@; color: @inputText@; border: 1px solid @inputBorder@;
  border-radius: @smallRadius@px; padding: 1px 3px;
  selection-background-color: @selection@; selection-color: @selectionText@;
}
QLineEdit:read-only { background: @readOnlyBg@; }
QLineEdit:focus { border-color: @focus@; }
QLineEdit:disabled { color: @muted@; background: @disabledBg@; border-color: @disabledBorder@; }

QComboBox {
  background: @buttonFill@; color: @buttonText@; border: 1px solid @buttonBorder@;
  border-radius: @smallRadius@px; padding: 1px 13px 1px 3px; min-height: 17px;
}
QComboBox:hover, QComboBox:focus { border-color: @focus@; }
QComboBox:on { background: @buttonPressedFill@; color: @pressedText@; }
QComboBox:disabled { color: @muted@; background: @disabledBg@; border-color: @disabledBorder@; }
QComboBox::drop-down {
  subcontrol-origin: padding; subcontrol-position: top right; width: 12px;
  border-left: 1px solid @buttonBorder@;
}
QComboBox::down-arrow { image: url(:/vellumine/arrow-down-@arrow@.png); width: 9px; height: 6px; }
QComboBox::down-arrow:on { top: 1px; }
QComboBox QAbstractItemView {
  background: @inputBg@; color: @inputText@; border: 1px solid @inputBorder@;
  selection-background-color: @selection@; selection-color: @selectionText@; outline: 0;
}
/* The drop-down list draws its entries as menu items of the combo box itself, not through the
   view's selection colours, so its items are styled on the combo box. */
QComboBox::item { color: @inputText@; background: @inputBg@; }
QComboBox::item:selected { color: @selectionText@; background: @selection@; }
QComboBox::item:disabled { color: @muted@; }

QTabWidget::pane {
  background: @pane@; border: 1px solid @paneBorder@; border-radius: @smallRadius@px; top: -1px;
}
QTabWidget > QWidget, QTabWidget QStackedWidget > QWidget { background: transparent; }
QTabBar { background: transparent; }
QTabBar::tab {
  background: @tabFill@; color: @tabText@; border: 1px solid @paneBorder@; border-bottom: none;
  border-top-left-radius: @tabRadius@px; border-top-right-radius: @tabRadius@px;
  padding: 2px 9px; margin-right: 2px; margin-top: 2px;
}
QTabBar::tab:selected {
  background: @tabSelectedFill@; color: @tabSelectedText@; border-top: 2px solid @tabLine@;
  margin-top: 0px;
}
QTabBar::tab:hover:!selected { background: @tabHover@; }
QTabBar::tab:disabled { color: @muted@; }

QGroupBox {
  background: @pane@; border: 1px solid @paneBorder@; border-radius: @smallRadius@px;
  margin-top: 9px; padding-top: 4px;
}
QGroupBox::title { subcontrol-origin: margin; left: 8px; padding: 0 3px; color: @accentDark@; }

QStatusBar { background: @statusFill@; border-top: 1px solid @paneBorder@; }
QStatusBar::item { border: none; }
QStatusBar QLabel { color: @statusText@; padding: 0 4px; }

QProgressBar {
  background: @inputBg@; color: @inputText@; border: 1px solid @inputBorder@;
  border-radius: @smallRadius@px; text-align: center;
}
QProgressBar::chunk { background: @chunkFill@; border-radius: @smallRadius@px; }

QListWidget, QListView, QTreeView, QTableView, QTextEdit, QPlainTextEdit {
  background: @inputBg@; color: @inputText@; border: 1px solid @inputBorder@;
  border-radius: @smallRadius@px;
  selection-background-color: @selection@; selection-color: @selectionText@;
}
QListWidget::item:hover, QListView::item:hover, QTreeView::item:hover { background: @accentSoft@; }
QListWidget::item:selected, QListView::item:selected, QTreeView::item:selected {
  background: @selection@; color: @selectionText@;
}
QTextEdit:focus, QPlainTextEdit:focus, QListWidget:focus { border-color: @focus@; }
QHeaderView::section {
  background: @tabFill@; color: @tabText@; border: none; border-right: 1px solid @paneBorder@;
  padding: 2px 5px;
}

QScrollBar:vertical { background: @groove@; width: 12px; margin: 0; border: none; }
QScrollBar:horizontal { background: @groove@; height: 12px; margin: 0; border: none; }
QScrollBar::handle {
  background: @handleFill@; border: 1px solid @buttonBorder@; border-radius: @scrollRadius@px;
}
QScrollBar::handle:vertical { min-height: 22px; margin: 1px; }
QScrollBar::handle:horizontal { min-width: 22px; margin: 1px; }
QScrollBar::handle:hover { border-color: @focus@; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0px; height: 0px; border: none; background: none; }
QScrollBar::add-page, QScrollBar::sub-page { background: none; }

QMenu { background: @inputBg@; color: @inputText@; border: 1px solid @inputBorder@; }
QMenu::item { padding: 3px 18px; }
QMenu::item:selected { background: @selection@; color: @selectionText@; }
QMenu::item:disabled { color: @muted@; }
QToolTip { background: @tipBg@; color: @tipText@; border: 1px solid @inputBorder@; padding: 2px; }
)QSS";

// Wraps the stop list in a top-to-bottom linear gradient, from (0,0) to (0,1), so the colour
// changes only down the control. For example, Vertical("stop:0 #ffffff, stop:1 #e4e4e4") gives
// "qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ffffff, stop:1 #e4e4e4)", running from white at
// the top to light grey at the bottom.
QString Vertical(const char* stops) {
  // The stops are read as Latin-1 and placed unchanged where %1 stands. The caller must pass text
  // that is valid as the stop part of a Qt gradient.
  return QStringLiteral("qlineargradient(x1:0, y1:0, x2:0, y2:1, %1)").arg(QLatin1String(stops));
}

using Palette = std::vector<std::pair<const char*, QString>>;

// Light grey style with rounded corners (10px buttons, 5px for smaller controls) and a blue
// gradient on pressed buttons and on the selected tab. Each palette in this file lists the same
// placeholder names, in the same order. A name added to the template needs an entry in every
// palette, or that style's sheet keeps the raw @name@ text.
Palette MacOSPalette() {
  // The braces build the Palette as name and value pairs. A plain "#rrggbb" literal converts to
  // QString, and gradients come from Vertical.
  return {
      {"windowFill", Vertical("stop:0 #f6f6f6, stop:1 #dcdcdc")},
      {"canvas", "#c8ccd2"},
      {"text", "#1d1d1f"},
      {"muted", "#5a5a5a"},
      {"pane", "#f9f9f9"},
      {"paneBorder", "#b8b8b8"},
      {"buttonFill", Vertical("stop:0 #ffffff, stop:1 #e4e4e4")},
      {"buttonHoverFill", Vertical("stop:0 #ffffff, stop:1 #d7e7fb")},
      {"buttonPressedFill", Vertical("stop:0 #72b5f8, stop:1 #1f77de")},
      {"pressedText", "#ffffff"},
      {"buttonText", "#1d1d1f"},
      {"buttonBorder", "#a6a6a6"},
      {"arrow", "dark"},
      {"buttonFont", ""},
      {"accent", "#2f7de1"},
      {"accentDark", "#1f5fb4"},
      {"accentSoft", "#d9e8fb"},
      {"selection", "#1857a7"},
      {"selectionText", "#ffffff"},
      {"markBorder", "#696969"},
      {"focusFrame", "#1366ce"},
      {"focusFrameStyle", "solid"},
      {"inputBg", "#ffffff"},
      {"inputText", "#1d1d1f"},
      {"inputBorder", "#b1b1b1"},
      {"focus", "#5b9df0"},
      {"readOnlyBg", "#f3f3f3"},
      {"tabFill", Vertical("stop:0 #fbfbfb, stop:1 #e0e0e0")},
      {"tabSelectedFill", Vertical("stop:0 #74b6f8, stop:1 #2f7de1")},
      {"tabText", "#333333"},
      {"tabSelectedText", "#ffffff"},
      {"tabLine", "#2f7de1"},
      {"tabHover", "#ececec"},
      {"statusFill", Vertical("stop:0 #ebebeb, stop:1 #d0d0d0")},
      {"statusText", "#3a3a3a"},
      {"groove", "#cbcbcb"},
      {"handleFill", Vertical("stop:0 #ffffff, stop:1 #d9d9d9")},
      {"chunkFill", Vertical("stop:0 #74b6f8, stop:1 #2f7de1")},
      {"disabledBg", "#eeeeee"},
      {"disabledBorder", "#d0d0d0"},
      {"tipBg", "#fffbe3"},
      {"tipText", "#222222"},
      {"radius", "10"},
      {"smallRadius", "5"},
      {"tabRadius", "6"},
      {"handleRadius", "6"},
      {"checkRadius", "3"},
      {"scrollRadius", "5"},
  };
}

// Beige style with small corner radii and dark blue button borders. focusFrameStyle "dotted" makes
// a focused slider's frame dotted, where the other styles draw it solid. Its amber focus colour
// differs from its blue accent.
Palette WinXPPalette() {
  // chunkFill is written out as a full qlineargradient rather than built through Vertical. The
  // result has the same top-to-bottom form, here with three stops: light green at the top, darker
  // at the middle, light again at the bottom.
  return {
      {"windowFill", Vertical("stop:0 #f3f1e6, stop:1 #e2ded0")},
      {"canvas", "#d4d0c0"},
      {"text", "#000000"},
      {"muted", "#5c594b"},
      {"pane", "#fcfcfe"},
      {"paneBorder", "#919b9c"},
      {"buttonFill", Vertical("stop:0 #ffffff, stop:0.85 #ece9d8, stop:1 #d6d0c5")},
      {"buttonHoverFill", Vertical("stop:0 #fffef8, stop:0.85 #f6ecd0, stop:1 #f0c969")},
      {"buttonPressedFill", Vertical("stop:0 #d9d6cb, stop:1 #f2f1ea")},
      {"pressedText", "#000000"},
      {"buttonText", "#000000"},
      {"buttonBorder", "#003c74"},
      {"arrow", "dark"},
      {"buttonFont", ""},
      {"accent", "#316ac5"},
      {"accentDark", "#0046d5"},
      {"accentSoft", "#c1d2ee"},
      {"selection", "#2857a1"},
      {"selectionText", "#ffffff"},
      {"markBorder", "#4d6d8c"},
      {"focusFrame", "#000000"},
      {"focusFrameStyle", "dotted"},
      {"inputBg", "#ffffff"},
      {"inputText", "#000000"},
      {"inputBorder", "#7f9db9"},
      {"focus", "#e5a219"},
      {"readOnlyBg", "#f7f6f0"},
      {"tabFill", Vertical("stop:0 #ffffff, stop:1 #e8e6dc")},
      {"tabSelectedFill", "#fcfcfe"},
      {"tabText", "#000000"},
      {"tabSelectedText", "#000000"},
      {"tabLine", "#ffc83c"},
      {"tabHover", "#fff4d8"},
      {"statusFill", Vertical("stop:0 #efecdf, stop:1 #d9d5c2")},
      {"statusText", "#000000"},
      {"groove", "#c9c6b6"},
      {"handleFill", Vertical("stop:0 #ffffff, stop:1 #d8d5c8")},
      {"chunkFill",
       "qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #9ee89a, stop:0.5 #2fb32b, stop:1 #7ad776)"},
      {"disabledBg", "#f5f4ea"},
      {"disabledBorder", "#c9c7ba"},
      {"tipBg", "#ffffe1"},
      {"tipText", "#000000"},
      {"radius", "3"},
      {"smallRadius", "2"},
      {"tabRadius", "3"},
      {"handleRadius", "2"},
      {"checkRadius", "1"},
      {"scrollRadius", "2"},
  };
}

// Dark style with light text on navy. Because the fills are dark, arrow is "light", which selects
// the light arrow image for combo boxes. buttonFont is "font-weight: bold;", a complete
// declaration with its own semicolon, inserted after min-height in the QPushButton rule. tabRadius
// "0" gives tabs square top corners.
Palette DeepBluePalette() {
  // selectionText is nearly black while selection is a bright blue, so selected text stays
  // readable against the highlight. Elsewhere in this style, light text sits on dark fills.
  return {
      {"windowFill", Vertical("stop:0 #1d3159, stop:1 #0e1b36")},
      {"canvas", "#0a1328"},
      {"text", "#e3ebf9"},
      {"muted", "#a1acbf"},
      {"pane", "#172a4d"},
      {"paneBorder", "#32507f"},
      {"buttonFill", Vertical("stop:0 #3768b5, stop:1 #1e4380")},
      {"buttonHoverFill", Vertical("stop:0 #4a80d4, stop:1 #2a569b")},
      {"buttonPressedFill", Vertical("stop:0 #142d57, stop:1 #1f4279")},
      {"pressedText", "#cfe0ff"},
      {"buttonText", "#f3f7ff"},
      {"buttonBorder", "#0a1831"},
      {"arrow", "light"},
      {"buttonFont", "font-weight: bold;"},
      {"accent", "#4ea4ff"},
      {"accentDark", "#7fbcff"},
      {"accentSoft", "#25487c"},
      {"selection", "#4ea4ff"},
      {"selectionText", "#051129"},
      {"markBorder", "#7291c8"},
      {"focusFrame", "#70b9ff"},
      {"focusFrameStyle", "solid"},
      {"inputBg", "#0c1830"},
      {"inputText", "#e3ebf9"},
      {"inputBorder", "#38588f"},
      {"focus", "#6fb8ff"},
      {"readOnlyBg", "#13223f"},
      {"tabFill", Vertical("stop:0 #243d6a, stop:1 #182a4c")},
      {"tabSelectedFill", Vertical("stop:0 #30579a, stop:1 #1f3e72")},
      {"tabText", "#a8bbdd"},
      {"tabSelectedText", "#ffffff"},
      {"tabLine", "#4ea4ff"},
      {"tabHover", "#2b4776"},
      {"statusFill", Vertical("stop:0 #14284c, stop:1 #0b1832")},
      {"statusText", "#a9c5ee"},
      {"groove", "#0a1429"},
      {"handleFill", Vertical("stop:0 #82b5f2, stop:1 #3d6eb7")},
      {"chunkFill", Vertical("stop:0 #7cc0ff, stop:1 #2f7fd8")},
      {"disabledBg", "#1a2843"},
      {"disabledBorder", "#26385c"},
      {"tipBg", "#0c1830"},
      {"tipText", "#e3ebf9"},
      {"radius", "2"},
      {"smallRadius", "2"},
      {"tabRadius", "0"},
      {"handleRadius", "2"},
      {"checkRadius", "2"},
      {"scrollRadius", "1"},
  };
}

// Green style with bold white button text on green gradients. It uses an orange focus colour and
// orange tab line against the green accent. Its rounded corners are 8px for buttons and tabs, and
// 4px for checkboxes.
Palette ProteinPalette() {
  // The buttons and the selected tab share one gradient, from light green at the top to darker
  // green at the bottom. White pressedText and buttonText stay on green in every button state.
  return {
      {"windowFill", Vertical("stop:0 #f0f8ec, stop:1 #d3e8cb")},
      {"canvas", "#bfd6b8"},
      {"text", "#1f3521"},
      {"muted", "#4e614d"},
      {"pane", "#f7fcf4"},
      {"paneBorder", "#98bf8f"},
      {"buttonFill", Vertical("stop:0 #95d881, stop:1 #4b9c3a")},
      {"buttonHoverFill", Vertical("stop:0 #abe596, stop:1 #5cb248")},
      {"buttonPressedFill", Vertical("stop:0 #3c862e, stop:1 #58a645")},
      {"pressedText", "#ffffff"},
      {"buttonText", "#ffffff"},
      {"buttonBorder", "#3a782d"},
      {"arrow", "light"},
      {"buttonFont", "font-weight: bold;"},
      {"accent", "#4f9f3e"},
      {"accentDark", "#2f6f23"},
      {"accentSoft", "#d5edca"},
      {"selection", "#316327"},
      {"selectionText", "#ffffff"},
      {"markBorder", "#4e7545"},
      {"focusFrame", "#9c5d17"},
      {"focusFrameStyle", "solid"},
      {"inputBg", "#ffffff"},
      {"inputText", "#1f3521"},
      {"inputBorder", "#9cc094"},
      {"focus", "#e08a2a"},
      {"readOnlyBg", "#f1f8ee"},
      {"tabFill", Vertical("stop:0 #f6fbf3, stop:1 #dbecd3")},
      {"tabSelectedFill", Vertical("stop:0 #95d881, stop:1 #4b9c3a")},
      {"tabText", "#2f4d31"},
      {"tabSelectedText", "#ffffff"},
      {"tabLine", "#e08a2a"},
      {"tabHover", "#e7f4e1"},
      {"statusFill", Vertical("stop:0 #d2e8ca, stop:1 #b5d6ab")},
      {"statusText", "#1f3521"},
      {"groove", "#c2dab9"},
      {"handleFill", Vertical("stop:0 #ffffff, stop:1 #d6ebcf")},
      {"chunkFill", Vertical("stop:0 #95d881, stop:1 #4b9c3a")},
      {"disabledBg", "#e8eee5"},
      {"disabledBorder", "#c7d5c3"},
      {"tipBg", "#fbfff3"},
      {"tipText", "#1f3521"},
      {"radius", "8"},
      {"smallRadius", "4"},
      {"tabRadius", "8"},
      {"handleRadius", "6"},
      {"checkRadius", "4"},
      {"scrollRadius", "5"},
  };
}

// Light blue glass style. Most gradients have four stops, two of them close together near the
// middle (0.48 and 0.52, or 0.5 and 0.51), so the colour changes abruptly there. This splits the
// control into a lighter top half and a darker bottom half.
Palette BlueGlassPalette() {
  // windowFill uses three evenly spaced stops, so the window fades smoothly from near-white to
  // light blue with no band.
  return {
      {"windowFill", Vertical("stop:0 #edf8ff, stop:0.5 #d5ecfb, stop:1 #bcdcf3")},
      {"canvas", "#a9cde8"},
      {"text", "#0d3550"},
      {"muted", "#37596f"},
      {"pane", "#f4fbff"},
      {"paneBorder", "#7db6dc"},
      {"buttonFill",
       Vertical("stop:0 #fbfeff, stop:0.48 #d9effd, stop:0.52 #b3daf5, stop:1 #e0f3ff")},
      {"buttonHoverFill",
       Vertical("stop:0 #ffffff, stop:0.48 #e6f6ff, stop:0.52 #c3e6fc, stop:1 #f0fbff")},
      {"buttonPressedFill",
       Vertical("stop:0 #9dcff0, stop:0.48 #7bbde9, stop:0.52 #5aace3, stop:1 #a6d8f6")},
      {"pressedText", "#052a44"},
      {"buttonText", "#0d3550"},
      {"buttonBorder", "#5a9bc8"},
      {"arrow", "dark"},
      {"buttonFont", ""},
      {"accent", "#1f8fd6"},
      {"accentDark", "#0f6aa6"},
      {"accentSoft", "#cde8fa"},
      {"selection", "#145c8a"},
      {"selectionText", "#ffffff"},
      {"markBorder", "#256b98"},
      {"focusFrame", "#0c6aa4"},
      {"focusFrameStyle", "solid"},
      {"inputBg", "#fbfeff"},
      {"inputText", "#0d3550"},
      {"inputBorder", "#8cc1e3"},
      {"focus", "#2ea6f0"},
      {"readOnlyBg", "#edf7fd"},
      {"tabFill", Vertical("stop:0 #fbfeff, stop:0.5 #e1f2fd, stop:0.51 #cfe9fa, stop:1 #e8f6ff")},
      {"tabSelectedFill",
       Vertical("stop:0 #f2faff, stop:0.5 #bfe4fb, stop:0.51 #98d2f6, stop:1 #c9e9fc")},
      {"tabText", "#1b4966"},
      {"tabSelectedText", "#06304d"},
      {"tabLine", "#1f8fd6"},
      {"tabHover", "#e9f6ff"},
      {"statusFill",
       Vertical("stop:0 #f2faff, stop:0.5 #d3ebfa, stop:0.51 #bfe0f6, stop:1 #d8eefc")},
      {"statusText", "#0d3550"},
      {"groove", "#acd2ec"},
      {"handleFill",
       Vertical("stop:0 #ffffff, stop:0.5 #d6eefd, stop:0.51 #a9d6f4, stop:1 #e3f4ff")},
      {"chunkFill",
       Vertical("stop:0 #c2e7ff, stop:0.5 #7fc8f4, stop:0.51 #4fb1eb, stop:1 #8fd3fa")},
      {"disabledBg", "#e7f1f8"},
      {"disabledBorder", "#bcd6e8"},
      {"tipBg", "#f4fbff"},
      {"tipText", "#0d3550"},
      {"radius", "6"},
      {"smallRadius", "4"},
      {"tabRadius", "7"},
      {"handleRadius", "6"},
      {"checkRadius", "3"},
      {"scrollRadius", "5"},
  };
}

// Picks the palette builder for a style. Each call builds a fresh vector, so changing the result
// never affects another style sheet.
Palette PaletteOf(UiStyle style) {
  switch (style) {
    case UiStyle::MacOS:
      return MacOSPalette();
    case UiStyle::WinXP:
      return WinXPPalette();
    case UiStyle::DeepBlue:
      return DeepBluePalette();
    case UiStyle::Protein:
      return ProteinPalette();
    case UiStyle::BlueGlass:
      // BlueGlass leaves the switch rather than returning here, so it shares the final return with
      // any value that matches no case.
      break;
  }
  // Also reached for a UiStyle value outside the listed ones, so the function always returns a
  // palette.
  return BlueGlassPalette();
}

}  // namespace

// Builds a style's complete sheet by filling the template with its palette. Each call starts again
// from kTemplate, so asking for another style never sees values from an earlier call.
QString StyleSheetOf(UiStyle style) {
  // The template is read as Latin-1. This maps its ASCII text byte for byte.
  QString sheet = QString::fromLatin1(kTemplate);
  for (const auto& [name, value] : PaletteOf(style))
    sheet.replace(QLatin1Char('@') + QLatin1String(name) + QLatin1Char('@'), value);
  // The finished sheet still holds any placeholder whose name is missing from the chosen palette.
  return sheet;
}

}  // namespace vellumine
