#include "app/main_window.h"

#include "app/app_identity.h"
#include "app/error_box.h"
#include "operations/requests.h"
#include "operations/size_presets.h"
#include "platform/platform_services.h"
#include "skins/skin_selection.h"
#include "widgets/dropped_file.h"
#include "widgets/png_picture.h"
#include "widgets/window_palette.h"

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QKeyEvent>
#include <QTimer>
#include <QToolButton>

// The built-in pictures live in this static library; register them before the form loads them.
static void registerBuiltInPictures()
{
    Q_INIT_RESOURCE(pictures);
}

namespace quarnel {

// The window's picture controls (the background, a button a tool), as skin loading sees them.
class MainWindow::Pictures : public SkinPictures {
public:
    explicit Pictures(MainWindow& window) : window_(window) {}
    bool loadBackground(const QString& path) override { return window_.form_.imgBackground->loadFromFile(path); }
    bool loadButton(int number, const QString& path) override
    {
        const std::optional<Tool> tool = toolOfButton(number);
        return tool && window_.widgetsOf(*tool).button->loadFromFile(path);
    }

private:
    MainWindow& window_;
};

// What skin selection needs: message boxes, the skin dialog and the skin label.
class MainWindow::SkinUi : public SkinSelectionUi {
public:
    explicit SkinUi(MainWindow& window) : window_(window) {}
    void showMessage(const QString& text) override { window_.services_.showMessage(text); }
    QString runOpenDialog() override
    {
        window_.skinDialog.execute(window_.services_);
        return window_.skinDialog.fileName;
    }
    void setSkinLabel(const QString& text) override { window_.form_.skin_label->setText(text); }

private:
    MainWindow& window_;
};

MainWindow::MainWindow(PlatformServices& services, const QStringList& arguments, QWidget* parent,
                       PanelBuilding building)
    : QWidget(parent),
      skinDialog{QStringLiteral("Apri file esistenti"), QStringLiteral("skin.txt")},
      services_(services),
      arguments_(arguments),
      pictures_(std::make_unique<Pictures>(*this)),
      stopProgram_([] { QCoreApplication::exit(1); })
{
    registerBuiltInPictures();
    describeControlsToScreenReaders();
    // The built-in pictures are decoded while the window is built; what a skin replaces is dropped
    // once the window is on the screen.
    QStringList builtIn;
    for (const QString& name : QDir(QStringLiteral(":/pictures")).entryList({QStringLiteral("*.png")}))
        if (!name.contains(QLatin1Char('@')))
            builtIn << QStringLiteral(":/pictures/") + name;
    readAhead(builtIn, devicePixelRatioF());
    connect(this, &MainWindow::firstShown, this, [] { forgetReadAhead(); });
    // The 500 x 360 layout was designed for a 10-pixel default font; at Linux's usual 12 pixels the
    // input and output labels no longer fit their boxes. Keep the platform's face, at that size.
    QFont designFont = font();
    designFont.setPixelSize(10);
    setFont(designFont);
    form_.setupUi(this);
    setPalette(lightWindowPalette(palette()));
    move(128, 32);
    for (BrowseEdit* edit :
         {static_cast<BrowseEdit*>(form_.FileNameEdit1), static_cast<BrowseEdit*>(form_.DirectoryEdit1)})
        edit->placeBrowseButton();
    form_.FileNameEdit1->setChooser(
        [this](const QString& start) { return services_.chooseExistingFile(QString(), start); });
    form_.DirectoryEdit1->setChooser([this](const QString& start) { return services_.chooseFolder(start); });
    placeToolTabs();
    bindHandlers();
    setAcceptDrops(true);

    ensurePanel(Tool::Split);  // the one shown at the start
    if (building == PanelBuilding::WithTheWindow)
        ensureAllPanels();
    else
        connect(this, &MainWindow::firstShown, this, &MainWindow::ensureAllPanels);
    enterStartState();
}

MainWindow::~MainWindow()
{
    forgetReadAhead();  // its thread uses Qt, which must still be there
}

void MainWindow::ensurePanel(Tool tool)
{
    if (widgetsOf(tool).panel != nullptr)
        return;
    auto* panel = new TabPage(form_.ToolPanels);
    panel->hide();
    switch (tool) {
    case Tool::Checksum: checksum_.setupUi(panel); break;
    case Tool::Compare: compare_.setupUi(panel); break;
    case Tool::Join: join_.setupUi(panel); break;
    case Tool::Split: split_.setupUi(panel); break;
    }
    panels_[toolIndex(tool)] = panel;
    panel->move(0, 0);
    panel->setAccessibleName(QString::fromUtf8(toolFace(tool).accessibleName));  // "Split panel", as its role is said
    widgetsOf(tool).button->setPage(panel);
    bindPanel(tool);
    orderTabs();
}

void MainWindow::ensureAllPanels()
{
    for (Tool tool : kTools)
        ensurePanel(tool);
}

// Handlers of the panels' own controls, bound as the panel is built.
void MainWindow::bindPanel(Tool tool)
{
    connect(widgetsOf(tool).start, &QPushButton::clicked, this, guarded(&MainWindow::runRequest, tool));
    if (tool == Tool::Compare) {
        compare_.FileNameEdit2->placeBrowseButton();
        compare_.FileNameEdit2->setChooser(
            [this](const QString& start) { return services_.chooseExistingFile(QString(), start); });
    }
    if (tool == Tool::Split)
        connect(split_.Radio_Presets, &RadioGroup::clicked, this, guarded(&MainWindow::applySizePreset));
}

// The fields with their browse buttons, the panels' controls (only the shown panel's take the
// focus), then the picture buttons top to bottom, the skin label and "About:".
void MainWindow::orderTabs()
{
    QList<QWidget*> order{form_.FileNameEdit1, form_.FileNameEdit1->browseButton(), form_.DirectoryEdit1,
                          form_.DirectoryEdit1->browseButton(), form_.EditOutName};
    for (Tool tool : kTools)
        order << panelStops(tool);
    for (int number = 1; number <= int(kTools.size()); ++number)
        order << widgetsOf(*toolOfButton(number)).button;
    order << form_.skin_label << form_.LabelAbout;
    // A radio group's items take its place.
    QList<QWidget*> chain;
    for (QWidget* stop : std::as_const(order)) {
        if (auto* group = qobject_cast<RadioGroup*>(stop)) {
            for (QAbstractButton* item : group->itemButtons())
                chain << item;
        } else {
            chain << stop;
        }
    }
    for (qsizetype i = 1; i < chain.size(); ++i)
        setTabOrder(chain[i - 1], chain[i]);
}

QList<QWidget*> MainWindow::panelStops(Tool tool) const
{
    if (widgetsOf(tool).panel == nullptr)
        return {};
    switch (tool) {
    case Tool::Checksum: return {checksum_.Radio_save_checksum, checksum_.ButtonChecksumF};
    case Tool::Compare:
        return {compare_.Radio_byte_comp, compare_.Radio_save_comp, compare_.FileNameEdit2,
                compare_.FileNameEdit2->browseButton(), compare_.ButtonCompareF};
    case Tool::Join: return {join_.ButtonJoinF};
    case Tool::Split:
        return {split_.EditSize, split_.Radio_size_unit, split_.Radio_Presets, split_.Radio_split_checksum,
                split_.ButtonSplitF};
    }
    Q_UNREACHABLE();
}

// The picture buttons go into one strip, which screen readers hear as a page-tab list with a tab
// for each tool; top to bottom, so that a screen reader's "2 of 4" counts as the eye does.
void MainWindow::placeToolTabs()
{
    QRect area;
    for (Tool tool : kTools)
        area |= toolButtonRect(toolFace(tool).buttonNumber);
    toolTabs_ = new TabStrip(this);
    toolTabs_->setObjectName(QStringLiteral("ToolTabs"));
    toolTabs_->setAccessibleName(QStringLiteral("Tools"));
    toolTabs_->setGeometry(area);
    for (int number = 1; number <= int(kTools.size()); ++number) {
        const Tool tool = *toolOfButton(number);
        const ToolFace& face = toolFace(tool);
        auto* button = new PictureButton(toolTabs_);
        button->setObjectName(QLatin1String(face.buttonName));
        button->setGeometry(toolButtonRect(number).translated(-area.topLeft()));
        button->setPictureFile(builtInButtonPicture(tool));
        button->setAccessibleName(QString::fromUtf8(face.accessibleName));
        button->setToolTip(QString::fromUtf8(face.toolTip));
        button->setHint(QString::fromUtf8(face.hint));
        button->setCursor(Qt::PointingHandCursor);
        buttons_[toolIndex(tool)] = button;
    }
}

MainWindow::ToolWidgets MainWindow::widgetsOf(Tool tool) const
{
    return {buttons_[toolIndex(tool)], panels_[toolIndex(tool)], startButtonOf(tool)};
}

QPushButton* MainWindow::startButtonOf(Tool tool) const
{
    switch (tool) {
    case Tool::Checksum: return checksum_.ButtonChecksumF;
    case Tool::Compare: return compare_.ButtonCompareF;
    case Tool::Join: return join_.ButtonJoinF;
    case Tool::Split: return split_.ButtonSplitF;
    }
    Q_UNREACHABLE();
}

// One connect a control, each to its named handler.
void MainWindow::bindHandlers()
{
    for (Tool tool : kTools) {
        PictureButton* button = widgetsOf(tool).button;
        connect(button, &PictureButton::lookChanged, this,
                [this, tool](ButtonLook look) { runGuarded([this, tool, look] { showButtonLook(tool, look); }); });
        connect(button, &PictureButton::clicked, this, guarded(&MainWindow::selectTool, tool));
    }
    connect(form_.LabelAbout, &ClickLabel::clicked, this, guarded(&MainWindow::showAbout));
    connect(form_.skin_label, &ClickLabel::clicked, this, guarded(&MainWindow::chooseSkin));
    connect(form_.FileNameEdit1, &FileNameEdit::acceptFileName, this, guarded(&MainWindow::inputFilePicked));
}

// Qt cannot carry an exception through its event dispatch, so an error that a handler does not
// handle itself stops here and goes to the error box.
void MainWindow::runGuarded(const std::function<void()>& handler)
{
    try {
        handler();
    } catch (const std::exception& error) {
        if (!reportEscapedError(services_, applicationTitle(), QString::fromStdString(error.what())))
            stopProgram_();
    }
}

// The input from the first argument, the command lines, the configured skin, then the Split panel
// with a chunk size of 1 MByte and an empty status line.
void MainWindow::enterStartState()
{
    form_.FileNameEdit1->setText(arguments_.value(0));
    composeCommandLines();
    form_.skin_label->setText(
        startupSkinStep(state_.skin, *pictures_, state_.executableFileName, nativeProfile()));

    for (Tool tool : kTools) {
        if (QFrame* panel = widgetsOf(tool).panel)
            panel->setVisible(tool == Tool::Split);
    }
    widgetsOf(Tool::Split).button->setSelected(true);
    split_.EditSize->setText(QStringLiteral("1"));
    split_.Radio_size_unit->setItemIndex(2);
    form_.status_label->clear();
}

FieldTexts MainWindow::fieldTexts() const
{
    // The Compare panel's field is empty until the panel is built.
    return {form_.FileNameEdit1->text(), compare_.FileNameEdit2 ? compare_.FileNameEdit2->text() : QString(),
            form_.DirectoryEdit1->text(), form_.EditOutName->text(), split_.EditSize->text()};
}

void MainWindow::composeCommandLines()
{
    Composition composition = quarnel::composeCommandLines(fieldTexts(), state_.options, nativeProfile());
    state_.commandLines = std::move(composition.commands);
    state_.executableFileName = composition.executableFileName;
}

// --- Tool panels and picture buttons ---

void MainWindow::selectTool(Tool tool)
{
    ensurePanel(tool);
    const ToolDescriptor& descriptor = toolDescriptor(tool);
    form_.EditOutName->setEnabled(descriptor.outputNameEnabled);
    form_.EditOutName->setText(QLatin1String(descriptor.outputNameText));
    for (Tool panelTool : kTools) {
        if (QFrame* panel = widgetsOf(panelTool).panel)
            panel->setVisible(panelTool == tool);
        if (panelTool != tool)
            widgetsOf(panelTool).button->setSelected(false);
    }
    // Told after the old tab's, so a screen reader ends on the new one.
    widgetsOf(tool).button->setSelected(true);
}

// Pictures under the pointer and on clicks come from disk every time; a failed load keeps the
// picture on screen and says nothing.
void MainWindow::showButtonLook(Tool tool, ButtonLook look)
{
    widgetsOf(tool).button->loadFromFile(state_.skin.directory
                                         + buttonPictureName(toolFace(tool).buttonNumber, look));
}

// --- Small commands ---

void MainWindow::showAbout()
{
    services_.showMessage(aboutText(state_.skin.note));
}

void MainWindow::chooseSkin()
{
    SkinUi ui(*this);
    selectSkin(state_.skin, *pictures_, ui, state_.executableFileName, nativeProfile());
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event)
{
    answerDrag(event, DropKind::File);
}

void MainWindow::dragMoveEvent(QDragMoveEvent* event)
{
    answerDrag(event, DropKind::File);
}

// Exactly what picking the file with the input field's browse button does.
void MainWindow::dropEvent(QDropEvent* event)
{
    form_.FileNameEdit1->takeDrop(event);
}

// Once this first paint is flushed to the screen, the event loop runs what waited for it.
void MainWindow::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    if (shown_)
        return;
    shown_ = true;
    QTimer::singleShot(0, this, &MainWindow::firstShown);
}

void MainWindow::keyPressEvent(QKeyEvent* event)
{
    auto* button = qobject_cast<QAbstractButton*>(QApplication::focusWidget());
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && button != nullptr && !button->isCheckable()
        && button->isEnabled() && isAncestorOf(button)) {
        button->animateClick();
        return;
    }
    QWidget::keyPressEvent(event);
}

// A new input file leaves the outputs chosen for the old one behind.
void MainWindow::inputFilePicked()
{
    form_.DirectoryEdit1->clear();
    form_.EditOutName->clear();
}

void MainWindow::applySizePreset()
{
    const std::optional<SizePreset> preset = sizePreset(split_.Radio_Presets->itemIndex());
    if (!preset)
        return;
    split_.EditSize->setEnabled(preset->editable);
    split_.EditSize->setText(preset->size);
    split_.Radio_size_unit->setEnabled(preset->editable);
    split_.Radio_size_unit->setItemIndex(preset->unitIndex);
}

// --- Operation requests ---

void MainWindow::runRequest(Tool tool)
{
    ensureAllPanels();  // every panel's options count, shown or not
    const RadioChoices radios{checksum_.Radio_save_checksum->itemIndex(), compare_.Radio_byte_comp->itemIndex(),
                              compare_.Radio_save_comp->itemIndex(), split_.Radio_split_checksum->itemIndex(),
                              split_.Radio_size_unit->itemIndex()};
    const RequestPlan plan = planRequest(tool, fieldTexts(), radios, state_.options,
                                         services_.currentDateTime(), nativeProfile());
    if (plan.refusal) {
        services_.showMessage(*plan.refusal);
        return;
    }
    form_.DirectoryEdit1->setText(plan.fields.outputFolder);
    form_.EditOutName->setText(plan.fields.outputName);
    state_.options = plan.options;
    composeCommandLines();
    launch(state_.commandLines[toolIndex(tool)]);
}

// A failed start throws; the status line then keeps " Starting..." and the error reaches the
// error box. A tool left unstarted for a reason in words (no terminal) says so in a message box,
// and the status line no longer claims that it is starting.
void MainWindow::launch(const CommandLine& command)
{
    form_.status_label->setText(QStringLiteral(" Starting..."));
    try {
        services_.startConsoleTool(command);
    } catch (const ToolNotStarted& notStarted) {
        form_.status_label->clear();
        services_.showMessage(QString::fromStdString(notStarted.what()));
        return;
    }
    form_.status_label->clear();
}

}  // namespace quarnel
