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
#include "platform/message_box.h"
#include "platform/paint_program.h"
#include "platform/picture_box.h"
#include "platform/raster_image.h"

namespace vellumine {
namespace {

constexpr int kSaveStartFilter = 2;  // "Bitmaps (*.bmp)"

constexpr char kSettingsSection[] = "Form";
constexpr char kSettingsKey[] = "UIStyle";
// Our own choices, beside the form's.
constexpr char kOwnSettingsSection[] = "Vellumine";
constexpr char kLiveKey[] = "Live";
constexpr char kTextureFolder[] = "texture/";
constexpr int kNoTexture = 0;      // "NULL"
constexpr int kCustomTexture = 1;  // "Custom"
constexpr char kViewHint[] = "Double-clicks to zoom";
constexpr char kNoSketchToSave[] = "There is no sketch to save.";
constexpr char kFreehandHint[] = "Use your mouse to draw on the sketch area.";
constexpr char kDrawingPaused[] = "Drawing is paused while the batch runs.";
constexpr int kFreehandTab = 1;

constexpr int kLeftColumnWidth = 88;
constexpr int kRightPartWidth = 375;
constexpr int kMinWidth = 130;
constexpr int kMinHeight = 23;
constexpr int kDefaultBrush = 32;
constexpr int kBrushTickInterval = 5;
constexpr int kConvertButtonMaxWidth = 160;  // the button stays a button in a wide window
constexpr int kTimer2Interval = 5;           // ms

template <typename T>
T* Named(T* control, const char* name) {
  control->setObjectName(QString::fromLatin1(name));
  return control;
}

QSlider* NewTrackBar(QWidget* parent, const char* name, int minimum, int maximum, int position) {
  auto* slider = Named(new QSlider(Qt::Horizontal, parent), name);
  slider->setRange(minimum, maximum);
  slider->setValue(position);
  return slider;
}

QLineEdit* NewReadOut(QWidget* parent, const char* name, const QString& text, bool readOnly) {
  auto* edit = Named(new QLineEdit(text, parent), name);
  edit->setReadOnly(readOnly);
  // A number that only follows its slider is no stop on the way through the controls.
  if (readOnly) edit->setFocusPolicy(Qt::ClickFocus);
  edit->setFixedWidth(38);
  edit->setAlignment(Qt::AlignCenter);
  return edit;
}

// Keys that click `button` from anywhere in its window while the button is visible and enabled;
// the tool tip names the first of them.
void AddShortcut(QPushButton* button, const QList<QKeySequence>& keys, const char* hint) {
  auto* shortcut = new QShortcut(button);
  shortcut->setKeys(keys);
  QObject::connect(shortcut, &QShortcut::activated, button, &QPushButton::click);
  button->setToolTip(QStringLiteral("%1 (%2)").arg(
      QString::fromLatin1(hint), keys.front().toString(QKeySequence::NativeText)));
}

QString FromPath(const std::string& path) {
  return QFile::decodeName(QByteArray::fromStdString(path));
}

std::string ToPath(const QString& name) {
  return QFile::encodeName(name).toStdString();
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
  setObjectName(QStringLiteral("OldForm"));
  setAcceptDrops(true);
  OpenPictureDialog1.RememberFoldersIn(folders_, DialogPlace::OpenPicture);
  SavePictureDialog1.RememberFoldersIn(folders_, DialogPlace::SavePicture);
  CreateControls();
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
  suitempPageControl1Change();
  setWindowTitle(QString::fromLatin1(kCaption));

  resize(kStartWidth, kStartHeight);
  setMinimumSize(kMinWidth, kMinHeight);
  if (const QScreen* screen = this->screen()) {
    const QRect desktop = screen->availableGeometry();
    move(desktop.left() + (desktop.width() - kStartWidth) / 2,
         desktop.top() + (desktop.height() - kStartHeight) / 2);
  }
}

TOldForm::~TOldForm() {
  live_.reset();  // no sketch is handed over from here on
}

void TOldForm::CreateControls() {
  auto* mainLayout = new QVBoxLayout(this);
  mainLayout->setContentsMargins(0, 0, 0, 0);
  mainLayout->setSpacing(0);

  // The picture area: the views are placed freely in it by FitPictureViews.
  Panel1 = Named(new QWidget(this), "Panel1");
  Panel1->setProperty("pictureArea", true);
  Panel1->setAttribute(Qt::WA_StyledBackground);
  Panel1->installEventFilter(this);
  Image1 = Named(new PictureBox(Panel1), "Image1");
  Image1->setToolTip(QString::fromLatin1(kViewHint));
  Image2 = Named(new PictureBox(Panel1), "Image2");
  Image2->setToolTip(QString::fromLatin1(kViewHint));
  Image2->setCursor(Qt::CrossCursor);
  Image3 = Named(new PictureBox(Panel1), "Image3");
  Image3->SetTransparentColor(PictureBox::Bgr{255, 255, 255});
  Image3->setEnabled(false);
  Image3->setAttribute(Qt::WA_TransparentForMouseEvents);
  Image3->hide();
  Image2->installEventFilter(this);  // the pointer leaving it hides the outline
  for (PictureBox* view : {Image1, Image2}) view->setGeometry(0, 0, 0, 0);
  Image1->ShowPicture(&document_.Source());
  Image2->ShowPicture(&document_.Sketch());
  mainLayout->addWidget(Panel1, 1);

  auto* Panel2 = Named(new QWidget(this), "Panel2");
  Panel2->setFixedHeight(kBottomPanelHeight);
  auto* bottomLayout = new QVBoxLayout(Panel2);
  bottomLayout->setContentsMargins(0, 0, 0, 0);
  bottomLayout->setSpacing(0);
  auto* row = new QHBoxLayout;
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  bottomLayout->addLayout(row, 1);
  mainLayout->addWidget(Panel2);

  // Left column.
  auto* Panel4 = Named(new QWidget(Panel2), "Panel4");
  Panel4->setFixedWidth(kLeftColumnWidth);
  auto* left = new QVBoxLayout(Panel4);
  left->setContentsMargins(3, 5, 2, 5);
  left->setSpacing(3);
  Label7 = Named(new QLabel(QStringLiteral("Batch Convert Bar :"), Panel4), "Label7");
  Label7->setWordWrap(true);
  QFont small = Label7->font();
  small.setPointSizeF(small.pointSizeF() * 0.85);
  Label7->setFont(small);
  CheckBox1 = Named(new QCheckBox(QStringLiteral("Show "), Panel4), "CheckBox1");
  Button2 = Named(new QPushButton(QStringLiteral("&Open"), Panel4), "Button2");
  Label8 = Named(new QLabel(QStringLiteral("UI Style :"), Panel4), "Label8");
  suiComboBox2 = Named(new QComboBox(Panel4), "suiComboBox2");
  for (const char* name : kUiStyleNames) suiComboBox2->addItem(QString::fromLatin1(name));
  QFont chooserFont = suiComboBox2->font();
  chooserFont.setPointSizeF(chooserFont.pointSizeF() * 0.85);
  suiComboBox2->setFont(chooserFont);
  left->addWidget(Label7);
  left->addWidget(CheckBox1);
  left->addSpacing(2);
  left->addWidget(Button2);
  left->addStretch(1);
  left->addWidget(Label8);
  left->addWidget(suiComboBox2);
  row->addWidget(Panel4);

  // Mode page control.
  PageControl1 = Named(new QTabWidget(Panel2), "PageControl1");
  auto* TabSheet1 = Named(new QWidget, "TabSheet1");
  auto* automatic = new QVBoxLayout(TabSheet1);
  automatic->setContentsMargins(10, 10, 10, 10);
  Button3 = Named(new QPushButton(QStringLiteral(" &Convert"), TabSheet1), "Button3");
  Button3->setMinimumHeight(40);
  Button3->setMaximumWidth(kConvertButtonMaxWidth);
  // The button takes the width of its tab up to its maximum, centred in it.
  auto* convertRow = new QHBoxLayout;
  convertRow->addStretch(1);
  convertRow->addWidget(Button3, 100);
  convertRow->addStretch(1);
  LiveCheckBox = Named(new QCheckBox(QStringLiteral("Live"), TabSheet1), "LiveCheckBox");
  LiveCheckBox->setToolTip(QStringLiteral("Redraw the sketch at every change of the choices"));
  // The box sits below the button; as much room above it keeps the button centred.
  automatic->addSpacing(LiveCheckBox->sizeHint().height());
  automatic->addStretch(1);
  automatic->addLayout(convertRow);
  automatic->addStretch(1);
  automatic->addWidget(LiveCheckBox);
  PageControl1->addTab(TabSheet1, QStringLiteral("Automatic "));

  auto* TabSheet2 = Named(new QWidget, "TabSheet2");
  auto* freehand = new QGridLayout(TabSheet2);
  freehand->setContentsMargins(8, 8, 8, 6);
  freehand->setVerticalSpacing(6);
  Label6 = Named(new QLabel(QStringLiteral("Brush:"), TabSheet2), "Label6");
  TrackBar2 = NewTrackBar(TabSheet2, "TrackBar2", kMinBrushSize, kMaxBrushSize, kDefaultBrush);
  TrackBar2->setTickInterval(kBrushTickInterval);
  TrackBar2->setTickPosition(QSlider::TicksBelow);
  Edit3 = NewReadOut(TabSheet2, "Edit3", QString::number(kDefaultBrush), false);
  suiCheckBox1 = Named(new QCheckBox(QStringLiteral("Record  Animate"), TabSheet2), "suiCheckBox1");
  freehand->addWidget(Label6, 0, 0, 1, 2);
  freehand->addWidget(TrackBar2, 1, 0);
  freehand->addWidget(Edit3, 1, 1);
  freehand->addWidget(suiCheckBox1, 2, 0, 1, 2);
  freehand->setRowStretch(3, 1);
  PageControl1->addTab(TabSheet2, QStringLiteral("Freehand"));
  row->addWidget(PageControl1, 1);

  // Right part: the "&Sketch" and "&Texture" tabs and the button column.
  auto* Panel5 = Named(new QWidget(Panel2), "Panel5");
  Panel5->setFixedWidth(kRightPartWidth);
  auto* right = new QHBoxLayout(Panel5);
  right->setContentsMargins(2, 0, 4, 0);
  right->setSpacing(4);
  suiPageControl1 = Named(new QTabWidget(Panel5), "suiPageControl1");

  auto* suiTabSheet1 = Named(new QWidget, "suiTabSheet1");
  auto* sketch = new QGridLayout(suiTabSheet1);
  sketch->setContentsMargins(8, 8, 8, 6);
  sketch->setHorizontalSpacing(6);
  auto* Label1 = Named(new QLabel(QStringLiteral("Precision:  "), suiTabSheet1), "Label1");
  TrackBar1 =
      NewTrackBar(suiTabSheet1, "TrackBar1", kMinPrecision, kMaxPrecision, kDefaultPrecision);
  Edit1 = NewReadOut(suiTabSheet1, "Edit1", QString::number(kDefaultPrecision), true);
  auto* Label2 = Named(new QLabel(QStringLiteral("Line:  "), suiTabSheet1), "Label2");
  TrackBar3 = NewTrackBar(suiTabSheet1, "TrackBar3", kMinLineStep, kMaxLineStep, kDefaultLineStep);
  Edit2 = NewReadOut(suiTabSheet1, "Edit2", QString::number(kDefaultLineStep), true);
  sketch->addWidget(Label1, 0, 0);
  sketch->addWidget(TrackBar1, 0, 1);
  sketch->addWidget(Edit1, 0, 2);
  sketch->addWidget(Label2, 1, 0);
  sketch->addWidget(TrackBar3, 1, 1);
  sketch->addWidget(Edit2, 1, 2);
  RadioButton1 = Named(new QRadioButton(QStringLiteral("Pen"), suiTabSheet1), "RadioButton1");
  RadioButton4 = Named(new QRadioButton(QStringLiteral("Pencil"), suiTabSheet1), "RadioButton4");
  RadioButton5 = Named(new QRadioButton(QStringLiteral("Pastel"), suiTabSheet1), "RadioButton5");
  RadioButton3 = Named(new QRadioButton(QStringLiteral("Brush"), suiTabSheet1), "RadioButton3");
  RadioButton2 = Named(new QRadioButton(QStringLiteral("Eraser"), suiTabSheet1), "RadioButton2");
  RadioButton4->setChecked(true);
  auto* tools = new QGridLayout;
  tools->setHorizontalSpacing(10);
  tools->setVerticalSpacing(6);
  tools->addWidget(RadioButton1, 0, 0);
  tools->addWidget(RadioButton4, 0, 1);
  tools->addWidget(RadioButton5, 0, 2);
  tools->addWidget(RadioButton3, 1, 0);
  tools->addWidget(RadioButton2, 1, 1);
  sketch->addLayout(tools, 2, 0, 1, 3);
  sketch->setRowStretch(3, 1);
  suiPageControl1->addTab(suiTabSheet1, QStringLiteral("&Sketch"));

  auto* suiTabSheet2 = Named(new QWidget, "suiTabSheet2");
  auto* texture = new QGridLayout(suiTabSheet2);
  texture->setContentsMargins(8, 8, 8, 6);
  suiComboBox1 = Named(new QComboBox(suiTabSheet2), "suiComboBox1");
  suiComboBox1->addItems({QStringLiteral("NULL"), QStringLiteral("Custom")});
  Image4 = Named(new PictureBox(suiTabSheet2), "Image4");
  Image4->SetPlacement(PictureBox::Placement::Centre);
  Image4->setMinimumSize(110, 90);
  suiRadioButton1 =
      Named(new QRadioButton(QStringLiteral("Tile"), suiTabSheet2), "suiRadioButton1");
  suiRadioButton2 =
      Named(new QRadioButton(QStringLiteral("Stretch"), suiTabSheet2), "suiRadioButton2");
  suiRadioButton1->setChecked(true);
  texture->addWidget(suiComboBox1, 0, 0);
  texture->addWidget(suiRadioButton1, 1, 0);
  texture->addWidget(suiRadioButton2, 2, 0);
  texture->setRowStretch(3, 1);
  texture->addWidget(Image4, 0, 1, 4, 1);
  texture->setColumnStretch(1, 1);
  suiPageControl1->addTab(suiTabSheet2, QStringLiteral("&Texture"));
  right->addWidget(suiPageControl1, 1);

  auto* buttons = new QVBoxLayout;
  buttons->setContentsMargins(0, 6, 0, 4);
  buttons->setSpacing(5);
  Button4 = Named(new QPushButton(QStringLiteral("&Clear"), Panel5), "Button4");
  Button5 = Named(new QPushButton(QStringLiteral("&Save"), Panel5), "Button5");
  BitBtn2 = Named(new QPushButton(QStringLiteral("&Send to"), Panel5), "BitBtn2");
  BitBtn2->setToolTip(QStringLiteral("Send the sketch to a friend"));
  Button6 = Named(new QPushButton(QStringLiteral("&Edit&&Print"), Panel5), "Button6");
  Button6->setToolTip(
      QStringLiteral("Edit and print in your paint program (KolourPaint, Pinta or GIMP)"));
  for (QPushButton* button : {Button4, Button5, BitBtn2, Button6}) {
    button->setFixedWidth(86);
    buttons->addWidget(button);
  }
  buttons->addStretch(1);
  right->addLayout(buttons);
  row->addWidget(Panel5);

  StatusBar1 = Named(new QStatusBar(Panel2), "StatusBar1");
  StatusBar1->setSizeGripEnabled(false);
  statusLabel_ = new QLabel(StatusBar1);
  StatusBar1->addWidget(statusLabel_, 1);
  bottomLayout->addWidget(StatusBar1);

  Timer2 = Named(new QTimer(this), "Timer2");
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
  on(Button2, &QPushButton::clicked, &TOldForm::BitBtn5Click);
  on(Button3, &QPushButton::clicked, &TOldForm::BitBtn6Click);
  on(Button4, &QPushButton::clicked, &TOldForm::BitBtn9Click);
  on(Button5, &QPushButton::clicked, &TOldForm::BitBtn7Click);
  on(TrackBar1, &QSlider::valueChanged, &TOldForm::suitempTrackBar1Change);
  on(TrackBar2, &QSlider::valueChanged, &TOldForm::suitempTrackBar2Change);
  // Enter, or leaving the box with its text changed.
  on(Edit3, &QLineEdit::editingFinished, &TOldForm::Edit3Exit);
  on(TrackBar3, &QSlider::valueChanged, &TOldForm::suitempTrackBar3Change);
  on(PageControl1, &QTabWidget::currentChanged, &TOldForm::suitempPageControl1Change);
  on(suiComboBox2, &QComboBox::currentIndexChanged, &TOldForm::suiComboBox2Change);
  // Every choice the user makes, the same entry again included (a second "Custom" opens the
  // dialog again); the program's own change back to "NULL" runs nothing.
  on(suiComboBox1, &QComboBox::activated, &TOldForm::suiComboBox1Change);
  on(suiRadioButton1, &QRadioButton::clicked, &TOldForm::suiRadioButton1Click);
  on(suiRadioButton2, &QRadioButton::clicked, &TOldForm::suiRadioButton1Click);
  on(Button6, &QPushButton::clicked, &TOldForm::BitBtn4Click);
  on(BitBtn2, &QPushButton::clicked, &TOldForm::BitBtn2Click);
  on(CheckBox1, &QCheckBox::clicked, &TOldForm::suitempCheckBox1Click);
  on(suiCheckBox1, &QCheckBox::clicked, &TOldForm::suiCheckBox1Click);
  on(Image1, &PictureBox::doubleClicked, &TOldForm::Image1DblClick);
  on(Image2, &PictureBox::doubleClicked, &TOldForm::Image2DblClick);
  on(Timer2, &QTimer::timeout, &TOldForm::Timer2Timer);
  on(LiveCheckBox, &QCheckBox::clicked, &TOldForm::LiveClick);
  for (QRadioButton* tool : {RadioButton1, RadioButton4, RadioButton5, RadioButton3, RadioButton2})
    connect(tool, &QRadioButton::toggled, this, Guarded([this](bool chosen) {
              if (chosen) RedrawLive();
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
                       [this] { document_.Clear(ChosenTexture().get(), ChosenLayout()); });
  RepaintSketch(document_.TakeShownChange());
  if (suiCheckBox1->isChecked()) emit clearFramesRequested();
}

void TOldForm::BitBtn2Click() {
  emit sendRequested();
}

std::shared_ptr<const Raster24> TOldForm::ChosenTexture() const {
  return suiComboBox1->currentIndex() != kNoTexture ? texture_ : nullptr;
}

void TOldForm::SetTexture(Raster24 texture) {
  texture_ = std::make_shared<const Raster24>(std::move(texture));
  Image4->ShowPicture(texture_.get());
}

TextureLayout TOldForm::ChosenLayout() const {
  return suiRadioButton2->isChecked() ? TextureLayout::Stretch : TextureLayout::Tile;
}

std::string TOldForm::TextureFolder() const {
  return setup_.programFolder + kTextureFolder;
}

void TOldForm::suiComboBox1Change() {
  const int entry = suiComboBox1->currentIndex();
  if (entry == kCustomTexture) {
    if (!OpenPictureDialog1.Execute(this)) {
      // Back to "NULL" without running this handler again: the preview keeps its picture.
      const QSignalBlocker quiet(suiComboBox1);
      suiComboBox1->setCurrentIndex(kNoTexture);
      return;
    }
    SetTexture(ReadPictureByName(ToPath(OpenPictureDialog1.FileName())));
  } else if (entry == kNoTexture || entry < 0) {
    Image4->ClearPicture();
    texture_.reset();
  } else {
    const QString folder = FromPath(TextureFolder());
    const QString entryName = suiComboBox1->currentText();
    QString file = TextureFileFor(folder, entryName);
    // No such bitmap: reading the name the entry stands for gives the error the user sees.
    if (file.isEmpty()) file = folder + entryName + QStringLiteral(".bmp");
    SetTexture(ReadBmp(ToPath(file)));
  }
  suiRadioButton1Click();
}

void TOldForm::suiRadioButton1Click() {
  Image4->SetPlacement(suiRadioButton2->isChecked() ? PictureBox::Placement::Stretch
                                                    : PictureBox::Placement::Centre);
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

DrawingTool TOldForm::ChosenTool() const {
  if (RadioButton1->isChecked()) return DrawingTool::Pen;
  if (RadioButton5->isChecked()) return DrawingTool::Pastel;
  if (RadioButton3->isChecked()) return DrawingTool::Brush;
  if (RadioButton2->isChecked()) return DrawingTool::Eraser;
  return DrawingTool::Pencil;
}

SketchSettings TOldForm::ChosenSettings() const {
  return SettingsFromControls(
      Edit1->text().toInt(), TrackBar3->value(), ChosenTool(),
      PageControl1->currentIndex() == kFreehandTab ? SketchMode::Freehand : SketchMode::Automatic);
}

ConversionChoices TOldForm::CurrentConversion() const {
  ConversionChoices choices;
  choices.settings = ChosenSettings();
  choices.texture = ChosenTexture();
  choices.layout = ChosenLayout();
  return choices;
}

void TOldForm::BitBtn6Click() {
  const BusyCursor busy;
  StopLive();
  SketchHistory::Recipe recipe = CurrentRecipe();
  history_.RecordWhole(
      document_,
      [&] {
        document_.Convert(recipe.settings, SketchBackground{recipe.texture.get(), recipe.layout});
      },
      recipe);
  RepaintSketch(document_.TakeShownChange());
}

void TOldForm::suitempTrackBar1Change() {
  Edit1->setText(QString::number(TrackBar1->value()));
  RedrawLive();
}

void TOldForm::suitempTrackBar3Change() {
  Edit2->setText(QString::number(TrackBar3->value()));
  RedrawLive();
}

void TOldForm::LiveClick() {
  if (!LiveCheckBox->isChecked()) StopLive();
}

void TOldForm::RedrawLive() {
  if (!LiveCheckBox->isChecked() || PageControl1->currentIndex() == kFreehandTab ||
      document_.Busy() || document_.Source().Empty())
    return;
  SketchHistory::Recipe recipe = CurrentRecipe();
  liveRequested_ =
      live_->Request(document_.Source(), recipe.settings, recipe.texture, recipe.layout);
  liveRecipes_.emplace_back(liveRequested_, std::move(recipe));
}

SketchHistory::Recipe TOldForm::CurrentRecipe() const {
  // The chosen paper is shared, never copied: a choice of another paper replaces the pointer.
  return {ChosenSettings(), ChosenTexture(), ChosenLayout()};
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
  SketchHistory::Recipe recipe = std::move(liveRecipes_.front().second);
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

void TOldForm::suitempPageControl1Change() {
  document_.SetRememberedFileName({});
  if (PageControl1->currentIndex() == kFreehandTab) {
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
    RadioButton3->setEnabled(true);
    RadioButton2->setEnabled(true);
    SetStatusText(QString::fromLatin1(kFreehandHint));
  } else {
    for (const QMetaObject::Connection& connection : freehandMouse_) disconnect(connection);
    freehandMouse_.clear();
    Image2->setMouseTracking(false);
    Image3->hide();
    RadioButton3->setEnabled(false);
    RadioButton2->setEnabled(false);
    if (RadioButton3->isChecked() || RadioButton2->isChecked()) RadioButton5->setChecked(true);
    SetStatusText(QStringLiteral("Auto Convert."));
  }
}

void TOldForm::suiComboBox2Change() {
  if (const std::optional<UiStyle> style = UiStyleFromIndex(suiComboBox2->currentIndex()))
    suiThemeManager1.SetStyle(*style);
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
  if (MoveDraws(PenDown, MoveCount, ChosenTool(), shift.testFlag(Qt::ControlModifier)))
    FreehandStep(X, Y);
  MoveCount = (MoveCount + 1) % MoveThinning(BrushSize);
}

void TOldForm::FreehandStep(int X, int Y) {
  // A batch run draws with the document's settings: strokes are refused until it ends.
  if (document_.Busy()) {
    SetStatusText(QString::fromLatin1(kDrawingPaused));
    return;
  }
  if (StatusText() == QLatin1String(kDrawingPaused))
    SetStatusText(QString::fromLatin1(kFreehandHint));
  SketchSettings settings = ChosenSettings();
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
  if (suiCheckBox1->isChecked())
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
  suiComboBox2->setCurrentIndex(UiStyleFromIndex(style) ? style : -1);
  suiComboBox2Change();
  LiveCheckBox->setChecked(ReadProfileInt(setup_.settingsPath, kOwnSettingsSection, kLiveKey, 0) !=
                           0);
}

void TOldForm::FormClose() {
  emit closing();
  // A settings file that is not ours to rewrite (another user's, read-only, huge) stays as it is.
  WriteProfileInt(setup_.settingsPath, kSettingsSection, kSettingsKey,
                  suiComboBox2->currentIndex());
  // Never ticked and never stored: the file stays as it was.
  constexpr int kNotStored = -1;
  if (LiveCheckBox->isChecked() ||
      ReadProfileInt(setup_.settingsPath, kOwnSettingsSection, kLiveKey, kNotStored) != kNotStored)
    WriteProfileInt(setup_.settingsPath, kOwnSettingsSection, kLiveKey,
                    LiveCheckBox->isChecked() ? 1 : 0);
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
