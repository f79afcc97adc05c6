#pragma once

#include <QList>
#include <QWidget>
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "document/live_sketch.h"
#include "document/picture_document.h"
#include "document/sketch_history.h"
#include "engine/raster24.h"
#include "engine/sketch_settings.h"
#include "engine/texture_overlay.h"
#include "formats/picture_files.h"
#include "platform/picture_dialog.h"
#include "platform/remembered_folders.h"
#include "platform/theme_manager.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QStatusBar;
class QTabWidget;
class QTimer;

namespace vellumine {

class PictureBox;

// Where the main window finds its files and how it asks the user for them.
struct MainWindowSetup {
  std::string programFolder;  // with a trailing "/": the sample picture "4.jpg" lies here
  std::string settingsPath;   // the settings file ("Form", "UIStyle")
  PictureDialogRunner* dialogRunner = nullptr;  // not owned, not null; outlives the window
  std::string startPicture;  // opened at the first show in place of the sample when not empty
};

// What a Convert would use now, copied so that it can be used away from the controls (a batch
// run's worker thread): the settings from the controls, the chosen texture (null for "NULL"),
// shared and never changed, and its layout.
struct ConversionChoices {
  SketchSettings settings;
  std::shared_ptr<const Raster24> texture;
  TextureLayout layout = TextureLayout::Tile;
  SketchBackground Background() const { return {texture.get(), layout}; }
};

// The main window: the photograph and its sketch side by side above the bottom panel with the
// commands, the conversion controls and the style chooser. The pictures belong to its
// PictureDocument; the views show them without copies. Each handler is a thin call into the
// document plus the update of the views.
//
// How the feature windows meet it (app/ never includes them; the program's ProgramWindows creates
// them beside it and wires each with its Connect... function):
//   - signals tell them what happened: styleChanged (follow the style), batchBarToggled and
//     recordAnimateToggled (show or hide the batch and frames windows), captureFrameRequested (a
//     stroke ended while recording), clearFramesRequested (Clear while recording), sendRequested
//     ("&Send to"), closing (stop a batch run before the window goes);
//   - public methods answer them: Document(), OpenPicture, SavePicture, ShowConversionResult,
//     CurrentConversion, CurrentStyle, WritableFolder, SetBatchBarShown, SetRecordAnimate.
// Signals are delivered directly, on the user-interface thread, before the handler goes on.
class TOldForm : public QWidget {
  Q_OBJECT

 public:
  static constexpr const char* kCaption =
      "Vellumine Pro 4.0 --To figure a sketch for your friend or sweetheart!!";
  static constexpr int kStartWidth = 664;
  static constexpr int kStartHeight = 461;
  static constexpr int kBottomPanelHeight = 180;

  explicit TOldForm(const MainWindowSetup& setup, QWidget* parent = nullptr);
  ~TOldForm() override;

  // Empties the sketch view, reads the photograph as JPEG or bitmap by the path's extension
  // tests and fits both views. Errors (PictureFileError) reach the caller: a name that passes
  // neither test ("not a JPEG or bitmap file name") before anything changed, a read error after
  // the sketch view has been emptied (or, with FailedOpen::KeepsPictures, with both unchanged).
  void OpenPicture(const std::string& path, FailedOpen failed = FailedOpen::EmptiesSketch);
  // Writes the sketch as `type` (the extension appended when missing) and remembers the path
  // written. An empty sketch writes nothing and says so in a message box. Write errors reach
  // the caller with the remembered name unchanged.
  void SavePicture(const std::string& path, PictureFileType type);
  // Shows a result converted elsewhere (a batch run): the photograph, its sketch and the path
  // the sketch was written to, which becomes the remembered file name; fits the views.
  void ShowConversionResult(Raster24 photograph, Raster24 sketch, std::string writtenPath);

  const PictureDocument& Document() const { return document_; }
  const SketchHistory& History() const { return history_; }
  PictureDocument& Document() { return document_; }
  const Raster24& SourcePicture() const { return document_.Source(); }
  const Raster24& SketchPicture() const { return document_.Sketch(); }
  // The file name the save dialog proposes and "&Edit&&Print" opens.
  QString RememberedFileName() const;
  // The settings, texture and layout a Convert would use now.
  ConversionChoices CurrentConversion() const;
  // The folder the program may write its files into ("sketch.jpg", "sketch.gif"), with a
  // trailing "/": the program's folder, else $XDG_CONFIG_HOME/vellumine/ (where the settings
  // file lies).
  std::string WritableFolder() const;
  // Ticks or unticks "Show " (CheckBox1) or "Record  Animate" (suiCheckBox1) without running
  // their handlers: for the batch or frames window that the user hid.
  void SetBatchBarShown(bool shown);
  void SetRecordAnimate(bool ticked);
  bool IsPenDown() const { return PenDown; }
  int CurrentMoveCount() const { return MoveCount; }
  // The folder each of the program's dialogs starts in, kept in the settings file.
  RememberedFolders& Folders() { return folders_; }
  // The style of the main window's theme manager.
  UiStyle CurrentStyle() const { return suiThemeManager1.Style(); }
  QString StatusText() const;

  // Commands and handlers, by the names of the window's form.
  void BitBtn4Click();  // "&Edit&&Print"
  void BitBtn5Click();  // "&Open"
  void BitBtn6Click();  // " &Convert"
  void BitBtn7Click();  // "&Save"
  void BitBtn9Click();  // "&Clear"
  void BitBtn2Click();  // "&Send to"
  void FormShow();
  void FormResize();
  void FormClose();
  void suiComboBox1Change();
  void suiComboBox2Change();
  void suitempCheckBox1Click();  // "Show "
  void suiCheckBox1Click();      // "Record  Animate"
  void suiRadioButton1Click();
  void suitempTrackBar1Change();
  void suitempTrackBar2Change();
  // The "Brush:" box left or confirmed with Enter: a radius from 1 to 62 becomes the brush;
  // anything else is replaced by the brush's own number.
  void Edit3Exit();
  void suitempTrackBar3Change();
  void suitempPageControl1Change();
  void Image1DblClick();
  void Image2DblClick();
  // The mouse on the sketch view, attached only while the "Freehand" tab is active. (X, Y) in
  // sketch-view pixels. A press starts a stroke (unless it is the second press of a
  // double-click) and draws at once; a move places the outline and draws as MoveDraws says.
  void Image2MouseDown(int X, int Y, Qt::KeyboardModifiers shift, bool secondPressOfDoubleClick);
  void Image2MouseMove(int X, int Y, Qt::KeyboardModifiers shift);
  // Ends a stroke on the sketch view: PenDown false and, while recording, a frame.
  void Image2MouseUp();
  // One freehand step (document/freehand_step.h) at (X, Y); repaints what it changed.
  void FreehandStep(int X, int Y);
  void Timer2Timer();
  // Ctrl+Z, and Ctrl+Shift+Z or Ctrl+Y: undo the last change to the sketch, redo the last one
  // undone. Refused during a stroke and while a batch run is busy.
  void UndoClick();
  void RedoClick();
  // "Live" on the Automatic tab: while it is ticked there, every change of precision, line,
  // tool or paper redraws the sketch on a worker; the newest finished sketch is shown.
  void LiveClick();
  void RedrawLive();
  // Live sketches shown so far.
  int LiveSketchesShown() const { return liveShown_; }

  // Shows `picture` in a real-scale viewer, modally; nothing for an empty picture.
  void ShowRealScale(const Raster24& picture);
  // Fits both views to the source picture and the picture area (FitPictureViews).
  void FitPictureViews();

 signals:
  void styleChanged(UiStyle style);
  void batchBarToggled(bool shown);
  void recordAnimateToggled(bool ticked);
  // The sketch as it is now and the part of it changed since the last capture.
  void captureFrameRequested(const Raster24& sketch, PixelRect changed);
  void clearFramesRequested();
  void sendRequested();
  void closing();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void CreateControls();
  void ConnectHandlers();
  DrawingTool ChosenTool() const;
  SketchSettings ChosenSettings() const;
  TextureLayout ChosenLayout() const;
  std::string TextureFolder() const;
  std::shared_ptr<const Raster24> ChosenTexture() const;
  // Makes `texture` the loaded texture, shown in the preview Image4.
  void SetTexture(Raster24 texture);
  void SetStatusText(const QString& text);
  // The brush radius, the slider, the box and the outline all set to `size` (1 to 62).
  void SetBrushSize(int size);
  void SourceChanged();
  // How a Convert with the current choices draws.
  SketchHistory::Recipe CurrentRecipe() const;
  // Undo or redo, unless a stroke is in progress; repaints what changed.
  void MoveInHistory(std::optional<PixelRect> (SketchHistory::*step)(PictureDocument&));
  // Puts a finished live sketch in place unless something overtook it.
  void ShowLiveSketch(std::uint64_t request, Raster24 sketch);
  // Abandons the live sketch being drawn, and those not shown yet.
  void StopLive();
  // Repaints the sketch view by what the document reports: the whole view for a replaced
  // sketch, the changed rectangle for a part.
  void RepaintSketch(const SketchChange& change);

  MainWindowSetup setup_;
  PictureDocument document_;
  SketchHistory history_;
  std::unique_ptr<LiveSketch> live_;
  std::uint64_t liveStopped_ = 0;  // live sketches of requests up to this one are not shown
  std::uint64_t liveRequested_ = 0;
  // How each live sketch asked for and not shown yet is drawn, oldest first.
  std::deque<std::pair<std::uint64_t, SketchHistory::Recipe>> liveRecipes_;
  int liveShown_ = 0;
  RememberedFolders folders_;
  // Freehand state: the brush radius, whether a stroke is in progress, moves since it began.
  int BrushSize = 0;
  bool PenDown = false;
  int MoveCount = 0;
  // Ticks of Timer2 (5 ms, never started), taken off each step's threshold.
  int TickCount = 0;
  QTimer* Timer2 = nullptr;
  // The three mouse handlers while they are attached to the sketch view.
  QList<QMetaObject::Connection> freehandMouse_;
  // The texture last loaded (kept while "NULL" is chosen after a cancelled "Custom"); Image4
  // shows it without a copy and a batch run shares it.
  std::shared_ptr<const Raster24> texture_;
  bool shown_ = false;

  // Picture area.
  QWidget* Panel1 = nullptr;
  PictureBox* Image1 = nullptr;
  PictureBox* Image2 = nullptr;
  PictureBox* Image3 = nullptr;
  // Left column.
  QLabel* Label7 = nullptr;
  QCheckBox* CheckBox1 = nullptr;
  QPushButton* Button2 = nullptr;
  QLabel* Label8 = nullptr;
  QComboBox* suiComboBox2 = nullptr;
  // Mode page control.
  QTabWidget* PageControl1 = nullptr;
  QPushButton* Button3 = nullptr;
  QLabel* Label6 = nullptr;
  QSlider* TrackBar2 = nullptr;
  QLineEdit* Edit3 = nullptr;
  QCheckBox* suiCheckBox1 = nullptr;
  QCheckBox* LiveCheckBox = nullptr;
  // "&Sketch" and "&Texture" tabs.
  QTabWidget* suiPageControl1 = nullptr;
  QSlider* TrackBar1 = nullptr;
  QLineEdit* Edit1 = nullptr;
  QSlider* TrackBar3 = nullptr;
  QLineEdit* Edit2 = nullptr;
  QRadioButton* RadioButton1 = nullptr;  // "Pen"
  QRadioButton* RadioButton4 = nullptr;  // "Pencil"
  QRadioButton* RadioButton5 = nullptr;  // "Pastel"
  QRadioButton* RadioButton3 = nullptr;  // "Brush"
  QRadioButton* RadioButton2 = nullptr;  // "Eraser"
  QComboBox* suiComboBox1 = nullptr;
  PictureBox* Image4 = nullptr;
  QRadioButton* suiRadioButton1 = nullptr;  // "Tile"
  QRadioButton* suiRadioButton2 = nullptr;  // "Stretch"
  // Button column.
  QPushButton* Button4 = nullptr;
  QPushButton* Button5 = nullptr;
  QPushButton* BitBtn2 = nullptr;
  QPushButton* Button6 = nullptr;
  QStatusBar* StatusBar1 = nullptr;
  QLabel* statusLabel_ = nullptr;
  QString incompleteWarning_;    // the status text said for the last incomplete picture
  QString statusBeforeWarning_;  // the status text it replaced

  PictureDialog OpenPictureDialog1;
  PictureDialog SavePictureDialog1;
  ThemeManager suiThemeManager1;
};

}  // namespace vellumine
