#include "app/frmOld.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegion>
#include <QScreen>
#include <QShortcut>
#include <QSignalBlocker>
#include <QSlider>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <cmath>

#include "app/frmView.h"
#include "app/texture_folder.h"
#include "base/profile_file.h"
#include "document/file_locations.h"
#include "document/fit_picture_views.h"
#include "document/freehand_step.h"
#include "document/stroke_rules.h"
#include "engine/convert.h"
#include "engine/texture_overlay.h"
#include "formats/bmp.h"
#include "platform/application.h"
#include "platform/busy_cursor.h"
#include "platform/form_helpers.h"
#include "platform/message_box.h"
#include "platform/paint_program.h"
#include "platform/picture_box.h"
#include "platform/raster_image.h"
#include "platform/window_placement.h"

namespace vellumine {
namespace {

constexpr int kSaveStartFilter = 2;  // "Bitmaps (*.bmp)"

constexpr char kSettingsSection[] = "Form";
constexpr char kSettingsKey[] = "UIStyle";
// Our own choices, beside the form's.
constexpr char kOwnSettingsSection[] = "Vellumine";
constexpr char kLiveKey[] = "Live";
constexpr char kTextureFolder[] = "texture/";
constexpr int kNoTexture = SketchChoices::kNoTextureEntry;  // "NULL"
constexpr int kCustomTexture = 1;                           // "Custom"
constexpr char kNoSketchToSave[] = "There is no sketch to save.";
constexpr char kFreehandHint[] = "Use your mouse to draw on the sketch area.";
constexpr char kDrawingPaused[] = "Drawing is paused while the batch runs.";
constexpr int kAutomaticTab = 0;
constexpr int kFreehandTab = 1;

constexpr int kDefaultBrush = 32;
constexpr int kTimer2Interval = 5;  // ms

// Keys that click `button` from anywhere in its window while the button is visible and enabled;
// the tool tip names the first of them.
void AddShortcut(QPushButton* button, const QList<QKeySequence>& keys, const char* hint) {
  auto* shortcut = new QShortcut(button);
  shortcut->setKeys(keys);
  QObject::connect(shortcut, &QShortcut::activated, button, &QPushButton::click);
  button->setToolTip(QStringLiteral("%1 (%2)").arg(
      QString::fromLatin1(hint), keys.front().toString(QKeySequence::NativeText)));
}

// The brush outline: a white square with a black ring touching its sides.
Raster24 BrushOutline(int brushSize) {
  Raster24 outline(2 * brushSize, 2 * brushSize);
  QImage image(outline.Data(), outline.Width(), outline.Height(), qsizetype(outline.Stride()),
               QImage::Format_BGR888);
  QPainter painter(&image);
  painter.setPen(QPen(Qt::black, 1));
  painter.drawEllipse(QRect(0, 0, outline.Width() - 1, outline.Height() - 1));
  return outline;
}

// Sketch pixels holding all that a brush of radius `brushSize` (view pixels) at view point (x, y)
// may draw, with a pixel to spare on every side, for `factor` picture pixels per view pixel.
PixelRect BrushReach(int x, int y, int brushSize, double factor) {
  return {
      int(std::floor((x - brushSize) * factor)) - 1, int(std::floor((y - brushSize) * factor)) - 1,
      int(std::ceil((x + brushSize) * factor)) + 2, int(std::ceil((y + brushSize) * factor)) + 2};
}

// The texture preview: a stretched paper fills its box, a tiled one is shown at its own size.
PictureBox::Placement PreviewPlacement(TextureLayout layout) {
  return layout == TextureLayout::Stretch ? PictureBox::Placement::Stretch
                                          : PictureBox::Placement::Centre;
}

}  // namespace

TOldForm::TOldForm(const MainWindowSetup& setup, QWidget* parent)
    : QWidget(parent),
      setup_(setup),
      folders_(setup.settingsPath),
      OpenPictureDialog1(PictureDialog::Kind::Open, QString::fromLatin1(kOpenPictureFilter), 1,
                         *setup.dialogRunner),
      SavePictureDialog1(PictureDialog::Kind::Save, QString::fromLatin1(kSavePictureFilter),
                         kSaveStartFilter, *setup.dialogRunner),
      suiThemeManager1(this, UiStyle::MacOS) {
  OpenPictureDialog1.RememberFoldersIn(folders_, DialogPlace::OpenPicture);
  SavePictureDialog1.RememberFoldersIn(folders_, DialogPlace::SavePicture);
  setupUi(this);
  SetSliderRanges();
  FillStyleChooser();
  UseSmallPrintInTheLeftColumn();
  CentreConvertButton();
  SetUpPictureViews();
  AddStatusLine();
  CreateStrokeTimer();
  ConnectHandlers();
  live_ = std::make_unique<LiveSketch>([this](std::uint64_t request, Raster24 sketch) {
    auto finished = std::make_shared<Raster24>(std::move(sketch));
    QMetaObject::invokeMethod(
        this, [this, request, finished] { ShowLiveSketch(request, std::move(*finished)); },
        Qt::QueuedConnection);
  });

  // FormCreate.
  BrushSize = TrackBar2->value();
  suitempTrackBar2Change();
  ShowChoices();
  FollowMode();

  // At the middle of the screen, at the form's size.
  if (const QScreen* screen = this->screen()) {
    const QRect desktop = screen->availableGeometry();
    move(desktop.left() + (desktop.width() - width()) / 2,
         desktop.top() + (desktop.height() - height()) / 2);
  }
}

TOldForm::~TOldForm() {
  live_.reset();  // no sketch is handed over from here on
}

void TOldForm::SetSliderRanges() {
  const struct {
    QSlider* slider;
    QLineEdit* readOut;
    int minimum, maximum, position;
  } sliders[] = {{TrackBar1, Edit1, kMinPrecision, kMaxPrecision, kDefaultPrecision},
                 {TrackBar3, Edit2, kMinLineStep, kMaxLineStep, kDefaultLineStep},
                 {TrackBar2, Edit3, kMinBrushSize, kMaxBrushSize, kDefaultBrush}};
  for (const auto& s : sliders) {
    s.slider->setRange(s.minimum, s.maximum);
    s.slider->setValue(s.position);
    s.readOut->setText(QString::number(s.position));
  }
}

void TOldForm::FillStyleChooser() {
  for (const char* name : kUiStyleNames) suiComboBox2->addItem(QString::fromLatin1(name));
}

void TOldForm::UseSmallPrintInTheLeftColumn() {
  UseSmallPrint(Label7);
  UseSmallPrint(suiComboBox2);
}

void TOldForm::CentreConvertButton() {
  // "Live" sits below the button; as much room above it keeps the button centred in its tab.
  automaticLayout->insertSpacing(0, LiveCheckBox->sizeHint().height());
}

void TOldForm::SetUpPictureViews() {
  // The views are placed freely in the picture area by FitPictureViews.
  Panel1->setAttribute(Qt::WA_StyledBackground);
  Panel1->installEventFilter(this);
  Image2->installEventFilter(this);  // the pointer leaving it hides the outline
  Image3->SetTransparentColor(PictureBox::Bgr{255, 255, 255});
  Image3->setAttribute(Qt::WA_TransparentForMouseEvents);
  Image3->hide();
  Image1->ShowPicture(&document_.Source());
  Image2->ShowPicture(&document_.Sketch());
  Image4->SetPlacement(PictureBox::Placement::Centre);
}

void TOldForm::AddStatusLine() {
  statusLabel_ = new QLabel(StatusBar1);
  StatusBar1->addWidget(statusLabel_, 1);
}

void TOldForm::CreateStrokeTimer() {
  Timer2 = new QTimer(this);
  Timer2->setObjectName(QStringLiteral("Timer2"));
  Timer2->setInterval(kTimer2Interval);
}

void TOldForm::ConnectHandlers() {
  // The captions' own accelerators clash (Alt+S, Alt+C), so the main commands also have the
  // desktop's usual keys.
  AddShortcut(Button2, QKeySequence::keyBindings(QKeySequence::Open), "Open a photograph");
  AddShortcut(Button5, QKeySequence::keyBindings(QKeySequence::Save), "Save the sketch");
  AddShortcut(Button3,
              {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)},
              "Draw the sketch of the photograph");
  const QList<QKeySequence> undoKeys{QKeySequence(Qt::CTRL | Qt::Key_Z)};
  const QList<QKeySequence> redoKeys{QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z),
                                     QKeySequence(Qt::CTRL | Qt::Key_Y)};
  const QString undoHint = QStringLiteral("Undo: %1; redo: %2 or %3")
                               .arg(undoKeys[0].toString(QKeySequence::NativeText),
                                    redoKeys[0].toString(QKeySequence::NativeText),
                                    redoKeys[1].toString(QKeySequence::NativeText));
  Button4->setToolTip(undoHint);
  TrackBar2->setToolTip(undoHint);
  auto* undo = new QShortcut(this);
  undo->setKeys(undoKeys);
  connect(undo, &QShortcut::activated, this, Guarded([this] { UndoClick(); }));
  auto* redo = new QShortcut(this);
  redo->setKeys(redoKeys);
  connect(redo, &QShortcut::activated, this, Guarded([this] { RedoClick(); }));
  const auto on = [this](auto* sender, auto signal, void (TOldForm::*handler)()) {
    connect(sender, signal, this, Guarded([this, handler] { (this->*handler)(); }));
  };
  // Handlers of the number the control gives: a position, a tab, an entry.
  const auto onNumber = [this](auto* sender, auto signal, void (TOldForm::*handler)(int)) {
    connect(sender, signal, this,
            Guarded([this, handler](int number) { (this->*handler)(number); }));
  };
  on(Button2, &QPushButton::clicked, &TOldForm::BitBtn5Click);
  on(Button3, &QPushButton::clicked, &TOldForm::BitBtn6Click);
  on(Button4, &QPushButton::clicked, &TOldForm::BitBtn9Click);
  on(Button5, &QPushButton::clicked, &TOldForm::BitBtn7Click);
  onNumber(TrackBar1, &QSlider::valueChanged, &TOldForm::suitempTrackBar1Change);
  on(TrackBar2, &QSlider::valueChanged, &TOldForm::suitempTrackBar2Change);
  // Enter, or leaving the box with its text changed.
  on(Edit3, &QLineEdit::editingFinished, &TOldForm::Edit3Exit);
  onNumber(TrackBar3, &QSlider::valueChanged, &TOldForm::suitempTrackBar3Change);
  onNumber(PageControl1, &QTabWidget::currentChanged, &TOldForm::suitempPageControl1Change);
  onNumber(suiComboBox2, &QComboBox::currentIndexChanged, &TOldForm::suiComboBox2Change);
  // Every choice the user makes, the same entry again included (a second "Custom" opens the
  // dialog again); the program's own change back to "NULL" runs nothing.
  onNumber(suiComboBox1, &QComboBox::activated, &TOldForm::suiComboBox1Change);
  for (const auto& [button, layout] : {std::pair{suiRadioButton1, TextureLayout::Tile},
                                       std::pair{suiRadioButton2, TextureLayout::Stretch}})
    connect(button, &QRadioButton::clicked, this,
            Guarded([this, layout = layout] { suiRadioButton1Click(layout); }));
  on(Button6, &QPushButton::clicked, &TOldForm::BitBtn4Click);
  on(BitBtn2, &QPushButton::clicked, &TOldForm::BitBtn2Click);
  on(CheckBox1, &QCheckBox::clicked, &TOldForm::suitempCheckBox1Click);
  on(suiCheckBox1, &QCheckBox::clicked, &TOldForm::suiCheckBox1Click);
  on(Image1, &PictureBox::doubleClicked, &TOldForm::Image1DblClick);
  on(Image2, &PictureBox::doubleClicked, &TOldForm::Image2DblClick);
  on(Timer2, &QTimer::timeout, &TOldForm::Timer2Timer);
  connect(LiveCheckBox, &QCheckBox::clicked, this,
          Guarded([this](bool ticked) { LiveClick(ticked); }));
  for (const auto& [button, tool] : ToolButtons())
    connect(button, &QRadioButton::toggled, this, Guarded([this, tool = tool](bool chosen) {
              if (chosen) RadioButtonToolClick(tool);
            }));
}

QString TOldForm::RememberedFileName() const {
  return FromPath(document_.RememberedFileName());
}

QString TOldForm::StatusText() const {
  return statusLabel_->text();
}

void TOldForm::SetStatusText(const QString& text) {
  statusLabel_->setText(text);
}

void TOldForm::SourceChanged() {
  Image1->ShowPicture(&document_.Source());
}

void TOldForm::RepaintSketch(const SketchChange& change) {
  if (change.kind == SketchChange::Kind::Replaced)
    Image2->ShowPicture(&document_.Sketch());
  else if (change.kind == SketchChange::Kind::Part)
    Image2->UpdateRect(QRectOf(change.rect));
}

void TOldForm::OpenPicture(const std::string& path, FailedOpen failed) {
  const BusyCursor busy;
  StopLive();
  PictureReadNotes notes;
  try {
    notes = document_.Open(path, failed);
  } catch (...) {
    if (failed == FailedOpen::EmptiesSketch) history_.Clear();
    RepaintSketch(document_.TakeShownChange());  // the read may have emptied the sketch first
    throw;
  }
  history_.Clear();
  // An incomplete picture is said in the status bar until something else is said there; the
  // next complete picture puts back what was there before.
  if (notes.incomplete) {
    if (StatusText() != incompleteWarning_) statusBeforeWarning_ = StatusText();
    incompleteWarning_ = FromPath(path) + QStringLiteral(": ") +
                         QString::fromLatin1(kIncompletePictureWarning) + QLatin1Char('.');
    SetStatusText(incompleteWarning_);
  } else if (!incompleteWarning_.isEmpty() && StatusText() == incompleteWarning_) {
    SetStatusText(statusBeforeWarning_);
  }
  RepaintSketch(document_.TakeShownChange());
  SourceChanged();
  FitPictureViews();
}

void TOldForm::SavePicture(const std::string& path, PictureFileType type) {
  if (!document_.HasSketch()) {
    ShowMessage(this, QString::fromLatin1(kNoSketchToSave));
    return;
  }
  const BusyCursor busy;
  document_.Save(path, type);
}

void TOldForm::ShowConversionResult(Raster24 photograph, Raster24 sketch, std::string writtenPath) {
  StopLive();
  document_.TakeConversionResult(std::move(photograph), std::move(sketch), std::move(writtenPath));
  history_.Clear();
  SourceChanged();
  RepaintSketch(document_.TakeShownChange());
  FitPictureViews();
}

void TOldForm::BitBtn5Click() {
  if (OpenPictureDialog1.Execute(this)) OpenPicture(ToPath(OpenPictureDialog1.FileName()));
}

void TOldForm::BitBtn7Click() {
  if (!document_.HasSketch()) {
    ShowMessage(this, QString::fromLatin1(kNoSketchToSave));
    return;
  }
  SavePictureDialog1.SetFileName(RememberedFileName());
  if (!SavePictureDialog1.Execute(this)) return;
  // The chosen name is remembered even when the write fails; nothing written, nothing new.
  document_.SetRememberedFileName(ToPath(SavePictureDialog1.FileName()));
  SavePicture(ToPath(SavePictureDialog1.FileName()),
              PictureFileTypeFromIndex(SavePictureDialog1.FilterIndex()));
}

void TOldForm::BitBtn9Click() {
  StopLive();
  history_.RecordWhole(document_,
                       [this] { document_.Clear(choices_.Texture().get(), choices_.Layout()); });
  RepaintSketch(document_.TakeShownChange());
  if (suiCheckBox1->isChecked()) emit clearFramesRequested();
}

void TOldForm::BitBtn2Click() {
  emit sendRequested();
}

void TOldForm::SetTexture(Raster24 texture) {
  texture_ = std::make_shared<const Raster24>(std::move(texture));
  Image4->ShowPicture(texture_.get());
}

std::string TOldForm::TextureFolder() const {
  return setup_.programFolder + kTextureFolder;
}

void TOldForm::suiComboBox1Change(int entry) {
  try {
    if (entry == kCustomTexture) {
      if (!OpenPictureDialog1.Execute(this)) {
        // Back to "NULL" without running this handler again: the preview keeps its picture.
        const QSignalBlocker quiet(suiComboBox1);
        suiComboBox1->setCurrentIndex(kNoTexture);
        choices_.SetTexture(kNoTexture, nullptr);
        return;
      }
      SetTexture(ReadPictureByName(ToPath(OpenPictureDialog1.FileName())));
    } else if (entry == kNoTexture || entry < 0) {
      Image4->ClearPicture();
      texture_.reset();
    } else {
      const QString folder = FromPath(TextureFolder());
      const QString entryName = suiComboBox1->itemText(entry);
      QString file = TextureFileFor(folder, entryName);
      // No such bitmap: reading the name the entry stands for gives the error the user sees.
      if (file.isEmpty()) file = folder + entryName + QStringLiteral(".bmp");
      SetTexture(ReadBmp(ToPath(file)));
    }
  } catch (...) {
    // The entry stays chosen with the paper the preview still shows.
    choices_.SetTexture(entry, texture_);
    throw;
  }
  choices_.SetTexture(entry, texture_);
  suiRadioButton1Click(choices_.Layout());
}

void TOldForm::suiRadioButton1Click(TextureLayout layout) {
  choices_.SetLayout(layout);
  Image4->SetPlacement(PreviewPlacement(layout));
  RedrawLive();
}

void TOldForm::BitBtn4Click() {
  if (RememberedFileName().isEmpty()) {
    ShowMessage(this, QStringLiteral("Please save the sketch ,Then edit it."));
    BitBtn7Click();
  }
  if (RememberedFileName().isEmpty()) return;
  const QPointer<TOldForm> self(this);
  const auto cannotStart = [self] {
    if (self) ShowMessage(self, QStringLiteral("ErrorCode"));
  };
  if (!StartPaintProgram(RememberedFileName(), cannotStart)) cannotStart();
}

std::array<std::pair<QRadioButton*, DrawingTool>, 5> TOldForm::ToolButtons() const {
  return {{{RadioButton1, DrawingTool::Pen},
           {RadioButton4, DrawingTool::Pencil},
           {RadioButton5, DrawingTool::Pastel},
           {RadioButton3, DrawingTool::Brush},
           {RadioButton2, DrawingTool::Eraser}}};
}

void TOldForm::RadioButtonToolClick(DrawingTool tool) {
  choices_.SetTool(tool);
  ShowTool();  // Brush or Eraser on the Automatic tab gives Pastel
  RedrawLive();
}

void TOldForm::SetChoices(const SketchChoices& choices) {
  const bool otherMode = choices.Mode() != choices_.Mode();
  const bool otherStyle = choices.StyleEntry() != choices_.StyleEntry();
  const GifSize gif = choices_.Gif();
  choices_ = choices;
  choices_.SetGif(gif);
  texture_ = choices_.Texture();  // the preview shows the paper chosen, nothing for "NULL"
  ShowChoices();
  if (otherMode) {
    document_.SetRememberedFileName({});
    FollowMode();
  }
  if (otherStyle) FollowStyle();
  if (choices_.Live())
    RedrawLive();
  else
    StopLive();
}

void TOldForm::ShowChoices() {
  const QSignalBlocker quietPrecision(TrackBar1), quietLine(TrackBar3), quietTab(PageControl1),
      quietTextures(suiComboBox1), quietStyles(suiComboBox2), quietLive(LiveCheckBox);
  TrackBar1->setValue(choices_.Precision());
  Edit1->setText(QString::number(choices_.Precision()));
  TrackBar3->setValue(choices_.LineStep());
  Edit2->setText(QString::number(choices_.LineStep()));
  PageControl1->setCurrentIndex(choices_.Mode() == SketchMode::Freehand ? kFreehandTab
                                                                        : kAutomaticTab);
  ShowTool();
  suiComboBox1->setCurrentIndex(choices_.TextureEntry());
  ShowTexture();
  suiComboBox2->setCurrentIndex(choices_.StyleEntry());
  LiveCheckBox->setChecked(choices_.Live());
}

void TOldForm::ShowTool() {
  for (const auto& [button, tool] : ToolButtons()) {
    const QSignalBlocker quiet(button);
    // One button checked: the others of the group uncheck themselves.
    if (tool == choices_.Tool()) button->setChecked(true);
    // Tab enters the group at the tool chosen, the arrows move within it. Qt keeps Tab for the
    // button that had the focus last, which may be Brush or Eraser, disabled on Automatic.
    button->setFocusPolicy(tool == choices_.Tool() ? Qt::StrongFocus : Qt::ClickFocus);
  }
  const bool freehand = choices_.Mode() == SketchMode::Freehand;
  RadioButton3->setEnabled(freehand);
  RadioButton2->setEnabled(freehand);
}

void TOldForm::ShowTexture() {
  if (texture_ != nullptr)
    Image4->ShowPicture(texture_.get());
  else
    Image4->ClearPicture();
  const QSignalBlocker quietTile(suiRadioButton1), quietStretch(suiRadioButton2);
  (choices_.Layout() == TextureLayout::Stretch ? suiRadioButton2 : suiRadioButton1)
      ->setChecked(true);
  Image4->SetPlacement(PreviewPlacement(choices_.Layout()));
}

void TOldForm::BitBtn6Click() {
  const BusyCursor busy;
  StopLive();
  ConversionChoices recipe = choices_.Conversion();
  history_.RecordWhole(
      document_, [&] { document_.Convert(recipe.settings, recipe.Background()); }, recipe);
  RepaintSketch(document_.TakeShownChange());
}

void TOldForm::suitempTrackBar1Change(int precision) {
  choices_.SetPrecision(precision);
  Edit1->setText(QString::number(choices_.Precision()));
  RedrawLive();
}

void TOldForm::suitempTrackBar3Change(int lineStep) {
  choices_.SetLineStep(lineStep);
  Edit2->setText(QString::number(choices_.LineStep()));
  RedrawLive();
}

void TOldForm::LiveClick(bool ticked) {
  choices_.SetLive(ticked);
  if (!ticked) StopLive();
}

void TOldForm::RedrawLive() {
  if (!choices_.Live() || choices_.Mode() == SketchMode::Freehand || document_.Busy() ||
      document_.Source().Empty())
    return;
  ConversionChoices recipe = choices_.Conversion();
  liveRequested_ =
      live_->Request(document_.Source(), recipe.settings, recipe.texture, recipe.layout);
  liveRecipes_.emplace_back(liveRequested_, std::move(recipe));
}

void TOldForm::StopLive() {
  if (liveRequested_ == liveStopped_) return;
  live_->Stop();
  liveStopped_ = liveRequested_;
  liveRecipes_.clear();
}

void TOldForm::ShowLiveSketch(std::uint64_t request, Raster24 sketch) {
  // Overtaken by another change of the sketch, by a batch run or by a stroke in progress.
  while (!liveRecipes_.empty() && liveRecipes_.front().first < request) liveRecipes_.pop_front();
  if (request <= liveStopped_ || document_.Busy() || PenDown || liveRecipes_.empty()) {
    live_->Recycle(std::move(sketch));
    return;
  }
  ConversionChoices recipe = std::move(liveRecipes_.front().second);
  liveRecipes_.pop_front();
  history_.RecordLive(
      document_, [&] { document_.ShowDrawnSketch(sketch); }, std::move(recipe));
  live_->Recycle(std::move(sketch));
  ++liveShown_;
  RepaintSketch(document_.TakeShownChange());
}

void TOldForm::suitempTrackBar2Change() {
  SetBrushSize(TrackBar2->value());
}

void TOldForm::Edit3Exit() {
  if (const std::optional<int> size = BrushSizeFromText(Edit3->text().toStdString()))
    SetBrushSize(*size);
  else
    Edit3->setText(QString::number(BrushSize));
}

void TOldForm::SetBrushSize(int size) {
  BrushSize = size;
  {
    const QSignalBlocker quiet(TrackBar2);
    TrackBar2->setValue(size);
  }
  Edit3->setText(QString::number(BrushSize));
  Image3->hide();
  Image3->ClearPicture();
  Image3->resize(2 * BrushSize, 2 * BrushSize);
  Image3->SetPicture(BrushOutline(BrushSize));
}

void TOldForm::suitempPageControl1Change(int tab) {
  document_.SetRememberedFileName({});
  const DrawingTool before = choices_.Tool();
  choices_.SetMode(tab == kFreehandTab ? SketchMode::Freehand : SketchMode::Automatic);
  FollowMode();
  if (choices_.Tool() != before) RedrawLive();  // Brush or Eraser gave Pastel
}

void TOldForm::FollowMode() {
  ShowTool();
  if (choices_.Mode() == SketchMode::Freehand) {
    if (freehandMouse_.isEmpty()) {
      const auto at = [](QMouseEvent* event) { return event->position().toPoint(); };
      freehandMouse_ = {
          connect(Image2, &PictureBox::mousePressed, this, Guarded([this, at](QMouseEvent* e) {
                    Image2MouseDown(at(e).x(), at(e).y(), e->modifiers(), false);
                  })),
          connect(Image2, &PictureBox::mouseDoubleClicked, this,
                  Guarded([this, at](QMouseEvent* e) {
                    Image2MouseDown(at(e).x(), at(e).y(), e->modifiers(), true);
                  })),
          connect(Image2, &PictureBox::mouseMoved, this, Guarded([this, at](QMouseEvent* e) {
                    Image2MouseMove(at(e).x(), at(e).y(), e->modifiers());
                  })),
          connect(Image2, &PictureBox::mouseReleased, this, Guarded([this] { Image2MouseUp(); }))};
      // The outline follows the pointer, and Ctrl draws, with no button down too.
      Image2->setMouseTracking(true);
    }
  } else {
    for (const QMetaObject::Connection& connection : freehandMouse_) disconnect(connection);
    freehandMouse_.clear();
    Image2->setMouseTracking(false);
    Image3->hide();
  }
  SetStatusText(ModeStatusText());
}

QString TOldForm::ModeStatusText() const {
  return choices_.Mode() == SketchMode::Freehand ? QString::fromLatin1(kFreehandHint)
                                                 : QStringLiteral("Auto Convert.");
}

void TOldForm::SetBatchRunning(bool running) {
  document_.SetBusy(running);
  if (!running && StatusText() == QLatin1String(kDrawingPaused)) SetStatusText(ModeStatusText());
}

void TOldForm::suiComboBox2Change(int entry) {
  choices_.SetStyleEntry(entry);
  FollowStyle();
}

void TOldForm::FollowStyle() {
  if (const std::optional<UiStyle> style = UiStyleFromIndex(choices_.StyleEntry()))
    suiThemeManager1.SetStyle(*style);
  FitDropDownToEntries(suiComboBox1);
  FitDropDownToEntries(suiComboBox2);
  emit styleChanged(suiThemeManager1.Style());
}

void TOldForm::suitempCheckBox1Click() {
  emit batchBarToggled(CheckBox1->isChecked());
}

void TOldForm::suiCheckBox1Click() {
  emit recordAnimateToggled(suiCheckBox1->isChecked());
}

void TOldForm::SetBatchBarShown(bool shown) {
  CheckBox1->setChecked(shown);
}

void TOldForm::SetRecordAnimate(bool ticked) {
  suiCheckBox1->setChecked(ticked);
}

std::string TOldForm::WritableFolder() const {
  return ToPath(QFileInfo(FromPath(setup_.settingsPath)).absolutePath()) + "/";
}

void TOldForm::Image2MouseDown(int X, int Y, Qt::KeyboardModifiers shift,
                               bool secondPressOfDoubleClick) {
  if (!secondPressOfDoubleClick) PenDown = true;
  MoveCount = 0;
  Image2MouseMove(X, Y, shift);
}

void TOldForm::Image2MouseMove(int X, int Y, Qt::KeyboardModifiers shift) {
  Image3->move(Image2->x() + X - BrushSize, Image2->y() + Y - BrushSize);
  // Only the part over the sketch view shows: not over the photograph or the panel's margins.
  Image3->setMask(QRegion(Image2->geometry().translated(-Image3->pos())));
  Image3->setVisible(OutlineShown(X, Y, Image2->width(), Image2->height()));
  if (MoveDraws(PenDown, MoveCount, choices_.Tool(), shift.testFlag(Qt::ControlModifier)))
    FreehandStep(X, Y);
  MoveCount = (MoveCount + 1) % MoveThinning(BrushSize);
}

void TOldForm::FreehandStep(int X, int Y) {
  // A batch run draws with the document's settings: strokes are refused until it ends.
  if (document_.Busy()) {
    SetStatusText(QString::fromLatin1(kDrawingPaused));
    return;
  }
  SketchSettings settings = choices_.Settings();
  settings.differenceThreshold -= TickCount;
  StopLive();
  if (!document_.Busy() && Image2->height() > 0)
    history_.BeforeDrawing(
        document_, BrushReach(X, Y, BrushSize,
                              double(document_.Source().Height()) / double(Image2->height())));
  vellumine::FreehandStep(
      document_, FreehandInput{X, Y, Image2->width(), Image2->height(), BrushSize, settings});
  RepaintSketch(document_.TakeShownChange());
}

void TOldForm::UndoClick() {
  MoveInHistory(&SketchHistory::Undo);
}

void TOldForm::RedoClick() {
  MoveInHistory(&SketchHistory::Redo);
}

void TOldForm::MoveInHistory(std::optional<PixelRect> (SketchHistory::*step)(PictureDocument&)) {
  if (PenDown) return;
  StopLive();
  (history_.*step)(document_);
  RepaintSketch(document_.TakeShownChange());
}

void TOldForm::Timer2Timer() {
  ++TickCount;
}

void TOldForm::Image2MouseUp() {
  Timer2->stop();
  PenDown = false;
  history_.EndStroke(document_);
  // A stroke refused during a batch run adds no frame: the sketch shown is the run's.
  if (suiCheckBox1->isChecked() && !document_.Busy())
    emit captureFrameRequested(document_.Sketch(), document_.TakeSketchChanges());
}

void TOldForm::FitPictureViews() {
  // The views move or show another photograph: the outline marks no place on them until the
  // pointer moves again.
  Image3->hide();
  const Raster24& source = document_.Source();
  const std::optional<PictureViewBoxes> boxes = vellumine::FitPictureViews(
      source.Width(), source.Height(), Panel1->width(), Panel1->height());
  if (!boxes) return;  // nothing to fit: the views stay as they are
  Image1->setGeometry(QRectOf(boxes->source));
  Image2->setGeometry(QRectOf(boxes->sketch));
}

void TOldForm::FormResize() {
  FitPictureViews();
}

void TOldForm::FormShow() {
  try {
    OpenPicture(setup_.startPicture.empty() ? setup_.programFolder + kSamplePictureName
                                            : setup_.startPicture);
  } catch (...) {
    // The window still comes up: the user can open a photograph of their own.
    ReportException(std::current_exception());
  }
  QStringList textures;
  ScanTextureFolder(FromPath(TextureFolder()), textures);
  suiComboBox1->addItems(textures);
  const int style = ReadProfileInt(setup_.settingsPath, kSettingsSection, kSettingsKey, 0);
  choices_.SetStyleEntry(UiStyleFromIndex(style) ? style : -1);
  choices_.SetLive(ReadProfileInt(setup_.settingsPath, kOwnSettingsSection, kLiveKey, 0) != 0);
  ShowChoices();
  FollowStyle();  // the feature windows take the style, the first one too
}

void TOldForm::FormClose() {
  emit closing();
  // A settings file that is not ours to rewrite (another user's, read-only, huge) stays as it is.
  WriteProfileInt(setup_.settingsPath, kSettingsSection, kSettingsKey, choices_.StyleEntry());
  // Never ticked and never stored: the file stays as it was.
  constexpr int kNotStored = -1;
  if (choices_.Live() ||
      ReadProfileInt(setup_.settingsPath, kOwnSettingsSection, kLiveKey, kNotStored) != kNotStored)
    WriteProfileInt(setup_.settingsPath, kOwnSettingsSection, kLiveKey, choices_.Live() ? 1 : 0);
}

void TOldForm::Image1DblClick() {
  ShowRealScale(document_.Source());
}

void TOldForm::Image2DblClick() {
  ShowRealScale(document_.Sketch());
  PenDown = false;
}

void TOldForm::ShowRealScale(const Raster24& picture) {
  if (picture.Height() == 0) return;
  TViewForm viewer(this, picture, CurrentStyle(), [this] { PenDown = false; });
  KeepAboveWindowsOnTop(viewer);
  viewer.exec();
}

void TOldForm::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (shown_) return;
  shown_ = true;
  FormShow();
}

void TOldForm::closeEvent(QCloseEvent* event) {
  try {
    FormClose();
  } catch (...) {
    // Closing goes on: the style is simply not kept.
    ReportException(std::current_exception());
  }
  event->accept();
}

bool TOldForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Panel1 && event->type() == QEvent::Resize) FormResize();
  if (watched == Image2 && event->type() == QEvent::Leave) Image3->hide();
  return QWidget::eventFilter(watched, event);
}

namespace {

// The first local file among the dropped ones that is named as a photograph, else the first
// local file (opening it tells the user why it is not opened), else an empty string.
std::string DroppedPicture(const QMimeData* data) {
  if (data == nullptr || !data->hasUrls()) return {};
  std::string firstFile;
  for (const QUrl& url : data->urls()) {
    if (!url.isLocalFile()) continue;
    const std::string path = QFile::encodeName(url.toLocalFile()).toStdString();
    if (IsDroppablePicture(path)) return path;
    if (firstFile.empty()) firstFile = path;
  }
  return firstFile;
}

}  // namespace

void TOldForm::dragEnterEvent(QDragEnterEvent* event) {
  if (!DroppedPicture(event->mimeData()).empty()) event->acceptProposedAction();
}

void TOldForm::dropEvent(QDropEvent* event) {
  const std::string path = DroppedPicture(event->mimeData());
  if (path.empty()) return;
  event->acceptProposedAction();
  try {
    OpenPicture(path);
  } catch (...) {
    ReportException(std::current_exception());
  }
}

}  // namespace vellumine
