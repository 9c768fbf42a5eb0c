/*
 * Builds and runs the back-EMF compensation window, laid out in code: the chart picture with a
 * save menu, nine input edits with up-down buttons, a motor type list, eight read-only result
 * edits and the Calc and Write buttons. Every edit change passes through InputChanged, which
 * filters the text and stores its value in BEMFinputs. CalcClick raises inputs to their minimums,
 * computes the registers and curves and draws the chart. A 100 ms timer enables Write once
 * Connected and Calculated both hold, and WriteClick sends the registers to the objects named in
 * the device's configuration section.
 */
#include "tools/BEMFcompensationWindow.h"

#include <QAction>
#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QToolButton>

#include "app/Globals.h"
#include "app/LanguageLoader.h"
#include "app/MainWindow.h"
#include "app/Windows.h"
#include "link/LinkState.h"
#include "link/StateTimers.h"
#include "link/Polling.h"
#include "od/CODictionary.h"
#include "platform/MessageBox.h"
#include "tools/BEMFchart.h"

namespace {
// Both paths are relative and are resolved through AppPath when used.
const char* const MotorTypeFile = "settings/StepMotorInfo/StepMotorBEMF.con";
const char* const DeviceRegisterFile = "settings/BEMFcompensationDevice.cfg";

QPushButton* MakeButton(QWidget* parent, const char* name, const QRect& geometry)
{
    auto* button = new QPushButton(name, parent);
    button->setObjectName(name);
    button->setGeometry(geometry);
    return button;
}

QLineEdit* MakeEdit(QWidget* parent, const char* name, const QRect& geometry, const char* text)
{
    auto* edit = new QLineEdit(text, parent);
    edit->setObjectName(name);
    edit->setGeometry(geometry);
    return edit;
}

QLabel* MakeFixedLabel(QWidget* parent, const char* name, int left, int top, const char* text)
{
    QLabel* label = NewNamedLabel(parent, name, left, top);
    label->setText(text);
    label->adjustSize();
    return label;
}

// adjustSize lets the label grow or shrink to the loaded caption, since the captions arrive after
// layout.
std::function<void(const QString&)> LabelSetter(QLabel* label)
{
    return [label](const QString& caption) {
        label->setText(caption);
        label->adjustSize();
    };
}

// For the read-only result edits the Text role is the colour of the shown value.
void SetTextColour(QWidget* widget, const QColor& colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Text, colour);
    widget->setPalette(palette);
}

// The drop-down list as wide as its widest item and a scroll bar's room.
void SetDropDownWidth(QComboBox* combo)
{
    int widest = 0;
    const QFontMetrics metrics(combo->view()->font());
    for (int i = 0; i < combo->count(); ++i)
        widest = std::max(widest, metrics.horizontalAdvance(combo->itemText(i)));
    // Room for two scroll bar widths is added to the widest item's text width.
    combo->view()->setMinimumWidth(widest + 2 * combo->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
}

// One byte becomes one character, the inverse of EightBit, so a filtered text returns to the edit
// unchanged.
QString Latin1(const std::string& text) { return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())); }

// The edit's text as 8-bit characters, one per character shown, so the
// rule's character count stays that of the edit.
std::string EightBit(const QString& text) { return text.toLatin1().toStdString(); }
}  // namespace

// The up arrow takes the top 9 pixels and the down arrow the lower 10 of a 16 x 19 widget.
UpDownButton::UpDownButton(QWidget* parent, const char* name, int left, int top) : QWidget(parent)
{
    setObjectName(name);
    setGeometry(left, top, 16, 19);
    Up = new QToolButton(this);
    Up->setArrowType(Qt::UpArrow);
    Up->setGeometry(0, 0, 16, 9);
    Down = new QToolButton(this);
    Down->setArrowType(Qt::DownArrow);
    Down->setGeometry(0, 9, 16, 10);
    for (QToolButton* arrow : {Up, Down}) {
        arrow->setAutoRepeat(true);
        arrow->setFocusPolicy(Qt::NoFocus);  // Tab goes from edit to edit
        arrow->setIconSize(QSize(7, 5));
        // Clicked gets true for the up arrow and false for the down arrow; with no Clicked set, a
        // click does nothing.
        QObject::connect(arrow, &QToolButton::clicked, this, [this, arrow] {
            if (Clicked)
                Clicked(arrow == Up);
        });
    }
}

TWindowBEMF::TWindowBEMF(QWidget* owner) : TForm("WindowBEMF", "TWindowBEMF", owner)
{
    setWindowTitle("BEMF compensation");  // fixed, not translated
    // 680 x 587 is the 320-pixel chart above the 267-pixel bottom panel.
    SetFixedBorder(680, 587);
    CenterOverMainFormOnFirstShow();

    Image = new QLabel(this);
    Image->setObjectName("Image");
    // The label has the chart's size, ChartWidth x ChartHeight, so the drawn picture shows at one
    // to one.
    Image->setGeometry(0, 0, 680, 320);
    Image->setScaledContents(true);
    Image->setContextMenuPolicy(Qt::CustomContextMenu);
    PopupMenu = new QMenu(this);
    PopupMenu->setObjectName("PopupMenu");
    // The action starts without a caption; LoadLanguage gives it its text.
    Save = PopupMenu->addAction(MenuPicture(27), QString());
    Save->setObjectName("Save");
    Save->setEnabled(false);  // a calculation enables it
    connect(Image, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu->popup(Image->mapToGlobal(at)); });
    connect(Save, &QAction::triggered, this, [this] { SaveClick(); });

    PanelBottom = new QFrame(this);
    PanelBottom->setObjectName("PanelBottom");
    PanelBottom->setGeometry(0, 320, 680, 267);

    AppParameters = NewGroupBox(PanelBottom, "AppParameters", QRect(8, 6, 265, 251));
    MotorParameters = NewGroupBox(PanelBottom, "MotorParameters", QRect(279, 6, 185, 251));
    CalcResult = NewGroupBox(PanelBottom, "CalcResult", QRect(470, 6, 203, 251));

    __VS = NewNamedLabel(AppParameters, "__VS", 16, 16);
    __HC = NewNamedLabel(AppParameters, "__HC", 16, 62);
    __AC = NewNamedLabel(AppParameters, "__AC", 16, 108);
    __DC = NewNamedLabel(AppParameters, "__DC", 16, 154);
    __RC = NewNamedLabel(AppParameters, "__RC", 16, 200);
    __Ke = NewNamedLabel(MotorParameters, "__Ke", 16, 16);
    __IND = NewNamedLabel(MotorParameters, "__IND", 16, 62);
    __RES = NewNamedLabel(MotorParameters, "__RES", 16, 108);
    __MT = NewNamedLabel(MotorParameters, "__MT", 16, 176);

    // The five supply and current inputs in one column, the speed on the run
    // current's row, the motor inputs in the middle box.
    struct InputPlace {
        BEMFinput input;
        QGroupBox* group;
        QRect edit;
        const char* formText;
        int unitLeft;
        const char* unitName;
        const char* unit;
    };
    // The edits get these texts before textChanged is connected, so the texts do not pass through
    // InputChanged; BEMFinputs keeps its own defaults until an edit changes.
    const InputPlace places[] = {
        {BEMFinput::VS, AppParameters, QRect(16, 35, 68, 21), "12,0", 90, "v1", "V"},
        {BEMFinput::HC, AppParameters, QRect(16, 81, 68, 21), "0,500", 90, "v2", "A r.m.s."},
        {BEMFinput::AC, AppParameters, QRect(16, 127, 68, 21), "1,600", 90, "v3", "A r.m.s."},
        {BEMFinput::DC, AppParameters, QRect(16, 173, 68, 21), "1,600", 90, "v4", "A r.m.s."},
        {BEMFinput::RC, AppParameters, QRect(16, 219, 68, 21), "1,200", 90, "v5", "A r.m.s.  @"},
        {BEMFinput::SPD, AppParameters, QRect(151, 219, 68, 21), "1000", 223, "v6", "Step/s"},
        {BEMFinput::Ke, MotorParameters, QRect(16, 35, 100, 21), "0,02400", 124, "v7", "V/Hz"},
        {BEMFinput::IND, MotorParameters, QRect(16, 81, 100, 21), "3,200", 124, "v8", "mH"},
        {BEMFinput::RES, MotorParameters, QRect(16, 127, 100, 21), "1.650", 124, "v9", "Ohm"},
    };
    for (const InputPlace& place : places) {
        // The input's enum value is its slot, so m_inputEdits runs from VS to RES.
        const int i = static_cast<int>(place.input);
        const QByteArray name = InputRule(place.input).name;
        QLineEdit* edit = MakeEdit(place.group, name.constData(), place.edit, place.formText);
        m_inputEdits[i] = edit;
        // The up-down sits inside the edit's right end, one pixel below its top.
        auto* upDown = new UpDownButton(place.group, ("UpDown" + name).constData(), place.edit.right() - 17,
                                        place.edit.top() + 1);
        // The input is captured by value, so each up-down changes only its own input.
        upDown->Clicked = [this, input = place.input](bool up) { UpDownClick(input, up); };
        m_upDowns[i] = upDown;
        MakeFixedLabel(place.group, place.unitName, place.unitLeft, place.edit.top() + 2, place.unit);
        connect(edit, &QLineEdit::textChanged, this, [this, input = place.input] { InputChanged(input); });
    }
    // These slots follow the BEMFinput order.
    VS = m_inputEdits[0];
    HC = m_inputEdits[1];
    AC = m_inputEdits[2];
    DC = m_inputEdits[3];
    RC = m_inputEdits[4];
    SPD = m_inputEdits[5];
    Ke = m_inputEdits[6];
    IND = m_inputEdits[7];
    RES = m_inputEdits[8];

    WARNmsg = new QPlainTextEdit(AppParameters);
    WARNmsg->setObjectName("WARNmsg");
    WARNmsg->setGeometry(151, 13, 103, 89);
    WARNmsg->setFrameStyle(QFrame::NoFrame);
    WARNmsg->setReadOnly(true);
    WARNmsg->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    WARNmsg->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The warning box has the window's colour as its base and red text.
    WARNmsg->setFont(DesignFont(11, true));
    QPalette warnPalette = WARNmsg->palette();
    warnPalette.setColor(QPalette::Base, warnPalette.color(QPalette::Window));
    warnPalette.setColor(QPalette::Text, QColor(255, 0, 0));
    WARNmsg->setPalette(warnPalette);

    MT = new QComboBox(MotorParameters);
    MT->setObjectName("MT");
    MT->setGeometry(16, 195, 153, 21);
    MT->setEditable(false);
    // The filter sees MT's events first; see eventFilter.
    MT->installEventFilter(this);
    connect(MT, &QComboBox::currentIndexChanged, this, [this] { MTChange(); });

    // Display order differs from register order: ST_SLP is shown before INT_SPEED.
    const char* const resultLabels[] = {"VM_KVAL_HOLD", "VM_KVAL_ACC", "VM_KVAL_DEC", "VM_KVAL_RUN",
                                        "VM_ST_SLP", "VM_INT_SPEED", "VM_FN_SLP_ACC", "VM_FN_SLP_DEC"};
    const BEMFreg::Id resultOrder[] = {BEMFreg::KVAL_HOLD, BEMFreg::KVAL_ACC,   BEMFreg::KVAL_DEC,  BEMFreg::KVAL_RUN,
                                       BEMFreg::ST_SLP,    BEMFreg::INT_SPEED, BEMFreg::FN_SLP_ACC, BEMFreg::FN_SLP_DEC};
    for (int k = 0; k < BEMFregisterCount; ++k) {
        // Positions 0 to 3 fill the left column and 4 to 7 the right one, each row 46 pixels
        // lower; INT_SPEED at position 5 gets its label at (112, 62) and its edit at (110, 81).
        const int row = k % 4;
        const bool right = k >= 4;
        const std::string labelName = "Label" + std::to_string(k + 1);
        QLabel* label = MakeFixedLabel(CalcResult, labelName.c_str(), right ? 112 : 16, 16 + 46 * row, resultLabels[k]);
        CondenseToFit(label, GroupBoxInside(CalcResult).right());
        QLineEdit* edit = MakeEdit(CalcResult, BEMFregisterNames[resultOrder[k]],
                                   QRect(right ? 110 : 16, 35 + 46 * row, 50, 21), "");
        edit->setReadOnly(true);
        // m_resultEdits is indexed by register id, not by display position, so CalcClick can walk
        // the registers in their own order.
        m_resultEdits[resultOrder[k]] = edit;
    }

    Calc = MakeButton(CalcResult, "Calc", QRect(16, 215, 75, 25));
    Write = MakeButton(CalcResult, "Write", QRect(110, 215, 75, 25));
    Write->setEnabled(false);
    connect(Calc, &QPushButton::clicked, this, [this] { CalcClick(); });
    connect(Write, &QPushButton::clicked, this, [this] { WriteClick(); });

    // Tab order inside each box as designed: edits, then the arrows.
    auto chain = [](std::initializer_list<QWidget*> widgets) {
        QWidget* previous = nullptr;
        for (QWidget* widget : widgets) {
            if (previous)
                setTabOrder(previous, widget);
            previous = widget;
        }
    };
    // WARNmsg sits in the chain between SPD and Ke.
    chain({VS, HC, AC, DC, RC, SPD, WARNmsg, Ke, IND, RES, MT});
    chain({m_resultEdits[BEMFreg::KVAL_HOLD], m_resultEdits[BEMFreg::KVAL_ACC], m_resultEdits[BEMFreg::KVAL_DEC],
           m_resultEdits[BEMFreg::KVAL_RUN], m_resultEdits[BEMFreg::ST_SLP], m_resultEdits[BEMFreg::INT_SPEED],
           m_resultEdits[BEMFreg::FN_SLP_ACC], m_resultEdits[BEMFreg::FN_SLP_DEC], Write, Calc});

    // Each timeout runs TimerTimer, which stops the timer once Write matches the wanted state.
    Timer = new QTimer(this);
    Timer->setObjectName("Timer");
    Timer->setInterval(100);
    connect(Timer, &QTimer::timeout, this, [this] { TimerTimer(); });
    Timer->start();
    StartOnStateChange(Timer);

    // SaveClick calls whatever function is stored here; an empty result cancels the save.
    SavePictureDialog = [this] {
        return QFileDialog::getSaveFileName(this, QString(), QString(), "Bitmaps (*.bmp)");
    };

    // The locale is read once, when the window is built.
    DecimalPointIsDot = LocaleDecimalPointIsDot();
}

void TWindowBEMF::FormCreate()
{
    // Until a calculation, the picture is blank in the window's colour.
    QImage empty(Image->size(), QImage::Format_RGB32);
    empty.fill(palette().color(QPalette::Window));
    Image->setPixmap(QPixmap::fromImage(empty));
    LoadLanguage();

    TextLines lines;
    // Without the motor type file the list stays empty and no type is applied.
    if (!LoadTextLines(AppPath(MotorTypeFile), lines)) {
        ShowMessageBox(MainWindow,
                       QString::fromStdString(AppPath(MotorTypeFile)) + " not found. Please? reinstall application.",
                       "Error", MessageIcon::Warning);
        return;
    }
    MotorTypes = ReadMotorTypes(lines);
    MotorTypeCount = static_cast<int>(MotorTypes.size());
    {
        const QSignalBlocker quiet(MT);  // the first type is applied once, below
        for (const MTstruct& type : MotorTypes)
            MT->addItem(QString::fromStdString(type.name));
        // An empty list gets index -1, which MTChange ignores.
        MT->setCurrentIndex(MotorTypeCount > 0 ? 0 : -1);
    }
    // Writing Ke, IND and RES runs InputChanged for each, so the first type's values reach
    // BEMFinputs.
    MTChange();
}

void TWindowBEMF::LoadLanguage()
{
    LoadWindowLanguage("settings/BEMFcompensationConfig.cfg",
                       {{"AppParameters", [this](const QString& caption) { AppParameters->setTitle(caption); }},
                        {"MotorParameters", [this](const QString& caption) { MotorParameters->setTitle(caption); }},
                        {"CalcResult", [this](const QString& caption) { CalcResult->setTitle(caption); }},
                        {"__VS", LabelSetter(__VS)},
                        {"__HC", LabelSetter(__HC)},
                        {"__AC", LabelSetter(__AC)},
                        {"__DC", LabelSetter(__DC)},
                        {"__RC", LabelSetter(__RC)},
                        {"__Ke", LabelSetter(__Ke)},
                        {"__IND", LabelSetter(__IND)},
                        {"__RES", LabelSetter(__RES)},
                        {"__MT", LabelSetter(__MT)},
                        {"Calc", [this](const QString& caption) { Calc->setText(caption); }},
                        {"Write", [this](const QString& caption) { Write->setText(caption); }},
                        {"Save", [this](const QString& caption) { Save->setText(caption); }}},
                       MainWindow);
}

void TWindowBEMF::InputChanged(BEMFinput input)
{
    QLineEdit* edit = InputEdit(input);
    // The edit text is taken as 8-bit characters so the rule counts the same characters that the
    // edit shows.
    const InputChange change = ApplyInputRule(EightBit(edit->text()), InputRule(input), Separator());
    if (!change.applies)
        return;
    // The value is stored before the text is compared, so the second run after setText stores the
    // same value again.
    InputValue(BEMFinputs, input) = change.value;
    const QString text = Latin1(change.text);
    if (text != edit->text()) {
        // Typing "12a" into VS, for example, gives "12"; setText fires textChanged, and that
        // nested run keeps "12" and stores 12.
        edit->setText(text);  // runs this rule again, which finds the text stable
    } else if (change.parseFailed) {
        // Only the run that keeps the text tells, so one typed key gives one box.
        ShowMessageBox(MainWindow, "Input data is incorrect!", "Infornation", MessageIcon::Warning);
    }
    // Both runs move the cursor to the end, so typing continues after the last character.
    edit->setCursorPosition(static_cast<int>(edit->text().size()));
}

void TWindowBEMF::UpDownClick(BEMFinput input, bool up)
{
    const double step = InputRule(input).step;
    // The step is added to the stored value, not to the text; setText then sends the new text
    // through InputChanged and its rule.
    const double value = InputValue(BEMFinputs, input) + (up ? step : -step);
    InputEdit(input)->setText(Latin1(PlainDecimal(value, Separator())));
}

void TWindowBEMF::MTChange()
{
    const int i = MT->currentIndex();
    // This check rejects the -1 of an empty list and any index past the loaded types.
    if (i < 0 || i >= MotorTypeCount)
        return;  // an empty list selects nothing
    const MTstruct& type = MotorTypes[static_cast<size_t>(i)];
    Ke->setText(Latin1(type.ke));
    IND->setText(Latin1(type.lm));
    RES->setText(Latin1(type.rm));
}

void TWindowBEMF::MTDropDown() { SetDropDownWidth(MT); }

bool TWindowBEMF::eventFilter(QObject* watched, QEvent* event)
{
    // The list is widened just before it drops down, by mouse or by key.
    if (watched == MT && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::KeyPress))
        MTDropDown();
    // The event is always passed on, so the list still opens normally.
    return TForm::eventFilter(watched, event);
}

void TWindowBEMF::TimerTimer()
{
    const bool enabled = Connected && Calculated;
    // WA_ForceDisabled is true while Write is disabled, so the two differ exactly when Write
    // already has the wanted state; otherwise Write is set this tick and the timer stops on the
    // next one.
    if (Write->testAttribute(Qt::WA_ForceDisabled) != enabled) {
        Timer->stop();  // caught up: a connection change or a calculation starts it
        return;
    }
    Write->setEnabled(enabled);
}

void TWindowBEMF::CalcClick()
{
    // Each raised input's edit gets the rule's minimum text, which passes through InputChanged
    // again; the registers below are computed from the raised values.
    const unsigned raised = ApplyMinimums(BEMFinputs);
    for (int i = 0; i < BEMFinputCount; ++i)
        if (raised & (1u << i))
            InputEdit(static_cast<BEMFinput>(i))->setText(InputRule(static_cast<BEMFinput>(i)).minimumText);

    // The :: names the struct type, which the member BEMFinputs hides here.
    const ::BEMFinputs& in = BEMFinputs;
    // The crossing speed from the registers is needed by both the curves and the current warning,
    // so the registers come first.
    const double crossingSpeed =
        CalcRegisters(BEMFregisters, in.VS, in.HC, in.AC, in.DC, in.RC, in.Ke, in.IND, in.RES);
    for (int i = 0; i < BEMFregisterCount; ++i) {
        const auto id = static_cast<BEMFreg::Id>(i);
        QLineEdit* edit = ResultEdit(id);
        // Red marks a clamped register and blue an accepted one.
        SetTextColour(edit, BEMFregisters[i].outOfLimit ? QColor(255, 0, 0) : QColor(0, 0, 255));
        edit->setText(QString::fromStdString(RegisterText(id, BEMFregisters[i].value)));
    }
    const std::string clamped = OutOfLimitMessage(BEMFregisters);
    if (!clamped.empty())
        ShowMessageBox(MainWindow, QString::fromStdString(clamped), "Error", MessageIcon::Error);

    // The curves, ticks and chart are rebuilt from the same inputs on every click.
    CalcCurves(in, crossingSpeed, AccCurve, DecCurve);
    SpeedTicks = CalcSpeedTicks(in.SPD);
    DrawCurves(crossingSpeed);
    Image->setPixmap(QPixmap::fromImage(*ChartImage));
    Save->setEnabled(true);
    // The timer is restarted so its next tick can enable Write if a device is connected.
    Calculated = true;
    if (!Timer->isActive())
        Timer->start();
}

void TWindowBEMF::DrawCurves(double crossingSpeed)
{
    WARNmsg->clear();
    // A new picture is made for every drawing, and the old warning is cleared first, so a warning
    // shows only for the latest chart.
    ChartImage = std::make_unique<QImage>(ChartWidth, ChartHeight, QImage::Format_RGB32);
    // The warning appears only when a curve was cut at 100 percent.
    if (DrawCompensationChart(*ChartImage, AccCurve, DecCurve, SpeedTicks)) {
        const std::string warning = CurrentWarning(BEMFinputs.SPD, MaximumCurrent(BEMFinputs, crossingSpeed));
        // The warning's "\r\n" becomes a plain line break for the text box.
        WARNmsg->setPlainText(QString::fromStdString(warning).replace("\r\n", "\n"));
    }
}

void TWindowBEMF::SaveClick()
{
    QString name = SavePictureDialog ? SavePictureDialog() : QString();
    if (name.isEmpty())
        return;
    // The extension is what follows the last dot of the name's last part.
    const QString lastPart = QFileInfo(name).fileName();
    // Only the file name's last part is searched, so a dot in a folder name does not count:
    // "dir.v2/chart" becomes "dir.v2/chart.bmp", while "chart.BMP" is kept.
    const qsizetype dot = lastPart.lastIndexOf('.');
    const QString extension = dot < 0 ? QString() : lastPart.mid(dot).toLower();
    if (extension != ".bmp")
        name += ".bmp";
    // The shown pixmap is saved as 24-bit BMP.
    const QImage shown = Image->pixmap().toImage().convertToFormat(QImage::Format_RGB888);
    if (!shown.save(name, "BMP"))
        ShowMessageBox(MainWindow, "Can not save file " + name, "Error", MessageIcon::Error);
}

void TWindowBEMF::WriteClick()
{
    TextLines lines;
    // The configuration file is read again on every write.
    if (!LoadTextLines(AppPath(DeviceRegisterFile), lines)) {
        ShowMessageBox(MainWindow,
                       QString::fromStdString(AppPath(DeviceRegisterFile)) +
                           " not found. Writing can not be continued.",
                       "Error", MessageIcon::Error);
        return;
    }
    if (!Connected)
        return;  // the drive went away after the timer's last look
    // ReadRegisterObjects fills index and subIndex of each register from the section for the
    // connected vendor and product id.
    switch (ReadRegisterObjects(lines, ConnectedDevice.VendorId, ConnectedDevice.ProductId, BEMFregisters)) {
    case DeviceSection::Read:
        break;
    case DeviceSection::Missing:
        ShowMessageBox(MainWindow, "Configuration for the connected device can not be found. Writing is not possible.",
                       "Error", MessageIcon::Error);
        return;
    case DeviceSection::Unterminated:
        ShowMessageBox(MainWindow,
                       "Configuration for the connected device has no [End] line. Writing is not possible.", "Error",
                       MessageIcon::Error);
        return;
    }

    bool allWritten = true;
    QString skipped;
    // No return lies between SuspendPolling and ResumePolling, so polling is always resumed.
    SuspendPolling();
    COData data;
    for (int i = 0; i < BEMFregisterCount; ++i) {
        const BEMFregister& reg = BEMFregisters[i];
        // Object 0x0000 is no register: a name the section lacks is not written.
        if (reg.index == 0) {
            skipped += QString(BEMFregisterNames[i]) + "\r\n";
            allWritten = false;
            continue;
        }
        // INT_SPEED is written as 16 bits; every other register is written as its low byte.
        if (i == BEMFreg::INT_SPEED)
            data.SetU16(reg.value);
        else
            data.SetU8(static_cast<uint8_t>(reg.value & 0xFF));
        // A failed write is reported and the loop goes on with the next register.
        if (!Link.WriteObject(static_cast<uint16_t>(reg.index), static_cast<uint8_t>(reg.subIndex), data)) {
            ShowMessageBox(MainWindow, QString(BEMFregisterNames[i]) + " write fail", "Error", MessageIcon::Error);
            allWritten = false;
        }
    }
    ResumePolling();

    if (!skipped.isEmpty())
        ShowMessageBox(MainWindow, skipped + "not in the device configuration, not written.", "Warning",
                       MessageIcon::Warning);
    // Success is shown only when no register was skipped and no write failed.
    if (allWritten)
        ShowMessageBox(MainWindow, "     Success!     ", "Information", MessageIcon::Information);
}
