#include "app/main_window.h"

#include "app/app_identity.h"
#include "app/error_box.h"
#include "operations/requests.h"
#include "operations/size_presets.h"
#include "platform/platform_services.h"
#include "skins/skin_selection.h"
#include "widgets/dropped_file.h"
#include "widgets/png_picture.h"

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QKeyEvent>
#include <QTimer>
#include <QToolButton>

#include <type_traits>

// The built-in pictures live in this static library; register them before the form loads them.
static void registerBuiltInPictures()
{
    Q_INIT_RESOURCE(pictures);
}

namespace quarnel {

// The window's five picture controls, as skin loading sees them.
class MainWindow::Pictures : public SkinPictures {
public:
    explicit Pictures(MainWindow& window) : window_(window) {}
    bool loadBackground(const QString& path) override { return window_.imgBackground->loadFromFile(path); }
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
    void setSkinLabel(const QString& text) override { window_.skin_label->setText(text); }

private:
    MainWindow& window_;
};

MainWindow::MainWindow(PlatformServices& services, const QStringList& arguments, QWidget* parent,
                       PanelBuilding building)
    : QWidget(parent),
      Ui::MainWindow(),
      Ui::ComparePanel(),
      Ui::SplitPanel(),
      Ui::JoinPanel(),
      Ui::ChecksumPanel(),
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
    Ui::MainWindow::setupUi(this);
    move(128, 32);
    for (BrowseEdit* edit : {static_cast<BrowseEdit*>(FileNameEdit1), static_cast<BrowseEdit*>(DirectoryEdit1)})
        edit->placeBrowseButton();
    FileNameEdit1->setChooser([this](const QString& start) { return services_.chooseExistingFile(QString(), start); });
    DirectoryEdit1->setChooser([this](const QString& start) { return services_.chooseFolder(start); });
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
    auto* panel = new TabPage(ToolPanels);
    panel->hide();
    switch (tool) {
    case Tool::Checksum: Ui::ChecksumPanel::setupUi(PanelChecksumFile = panel); break;
    case Tool::Compare: Ui::ComparePanel::setupUi(PanelCompareFiles = panel); break;
    case Tool::Join: Ui::JoinPanel::setupUi(PanelJoinFiles = panel); break;
    case Tool::Split: Ui::SplitPanel::setupUi(PanelSplitFile = panel); break;
    }
    panel->move(0, 0);
    panel->setAccessibleName(widgetsOf(tool).button->accessibleName());  // "Split panel", as its role is said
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
    const auto bind = [this](auto* sender, auto signal, auto handler) {
        connect(sender, signal, this, [this, handler] { runGuarded(handler); });
    };
    bind(widgetsOf(tool).start, &QPushButton::clicked, [this, tool] { runRequest(tool); });
    if (tool == Tool::Compare) {
        FileNameEdit2->placeBrowseButton();
        FileNameEdit2->setChooser([this](const QString& start) { return services_.chooseExistingFile(QString(), start); });
    }
    if (tool == Tool::Split)
        bind(Radio_Presets, &RadioGroup::clicked, [this] { applySizePreset(); });
}

// The fields with their browse buttons, the shown panel's controls (the panels in the order
// Compare, Split, Join, Checksum), then the picture buttons, the skin label and "About:".
void MainWindow::orderTabs()
{
    QList<QWidget*> order{FileNameEdit1, FileNameEdit1->browseButton(), DirectoryEdit1,
                          DirectoryEdit1->browseButton(), EditOutName};
    const auto add = [&order](QWidget* panel, std::initializer_list<QWidget*> controls) {
        if (panel != nullptr)
            order << controls;
    };
    add(PanelCompareFiles, {Radio_byte_comp, Radio_save_comp, FileNameEdit2,
                            FileNameEdit2 ? FileNameEdit2->browseButton() : nullptr, ButtonCompareF});
    add(PanelSplitFile, {EditSize, Radio_size_unit, Radio_Presets, Radio_split_checksum, ButtonSplitF});
    add(PanelJoinFiles, {ButtonJoinF});
    add(PanelChecksumFile, {Radio_save_checksum, ButtonChecksumF});
    order << QList<QWidget*>{ImageButtonSplitApp, ImageButtonJoinApp, ImageButtonChecksumApp,
                             ImageButtonCompareApp, skin_label, LabelAbout};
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

// The picture buttons go into one strip, which screen readers hear as a page-tab list with a tab
// for each tool; on the screen nothing moves.
void MainWindow::placeToolTabs()
{
    QRect area;
    for (Tool tool : kTools)
        area |= widgetsOf(tool).button->geometry();
    ToolTabs = new TabStrip(this);
    ToolTabs->setObjectName(QStringLiteral("ToolTabs"));
    ToolTabs->setAccessibleName(QStringLiteral("Tools"));
    ToolTabs->setGeometry(area);
    // Top to bottom, so that a screen reader's "2 of 4" counts as the eye does.
    for (int number = 1; number <= int(kTools.size()); ++number) {
        PictureButton* button = widgetsOf(*toolOfButton(number)).button;
        const QPoint at = button->pos() - area.topLeft();
        button->setParent(ToolTabs);
        button->move(at);
        button->show();
    }
}

MainWindow::ToolWidgets MainWindow::widgetsOf(Tool tool) const
{
    switch (tool) {
    case Tool::Checksum: return {ImageButtonChecksumApp, PanelChecksumFile, ButtonChecksumF};
    case Tool::Compare: return {ImageButtonCompareApp, PanelCompareFiles, ButtonCompareF};
    case Tool::Join: return {ImageButtonJoinApp, PanelJoinFiles, ButtonJoinF};
    case Tool::Split: return {ImageButtonSplitApp, PanelSplitFile, ButtonSplitF};
    }
    Q_UNREACHABLE();
}

void MainWindow::bindHandlers()
{
    // A handler takes the signal's arguments, or none of them.
    const auto bind = [this](auto* sender, auto signal, auto handler) {
        connect(sender, signal, this, [this, handler](auto&&... arguments) {
            runGuarded([&] {
                if constexpr (std::is_invocable_v<decltype(handler)&, decltype(arguments)...>)
                    handler(arguments...);
                else
                    handler();
            });
        });
    };
    for (Tool tool : kTools) {
        const ToolWidgets widgets = widgetsOf(tool);
        bind(widgets.button, &PictureButton::lookChanged,
             [this, tool](ButtonLook look) { showButtonLook(tool, look); });
        bind(widgets.button, &PictureButton::clicked, [this, tool] { selectTool(tool); });
    }
    bind(LabelAbout, &ClickLabel::clicked, [this] { showAbout(); });
    bind(skin_label, &ClickLabel::clicked, [this] { chooseSkin(); });
    bind(FileNameEdit1, &FileNameEdit::acceptFileName, [this](QString&) { inputFilePicked(); });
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
    FileNameEdit1->setText(arguments_.value(0));
    composeCommandLines();
    skin_label->setText(
        startupSkinStep(state_.skin, *pictures_, state_.executableFileName, nativeProfile()));

    for (Tool tool : kTools) {
        if (QFrame* panel = widgetsOf(tool).panel)
            panel->setVisible(tool == Tool::Split);
    }
    ImageButtonSplitApp->setSelected(true);
    EditSize->setText(QStringLiteral("1"));
    Radio_size_unit->setItemIndex(2);
    status_label->clear();
}

FieldTexts MainWindow::fieldTexts() const
{
    // The Compare panel's field is empty until the panel is built.
    return {FileNameEdit1->text(), FileNameEdit2 ? FileNameEdit2->text() : QString(), DirectoryEdit1->text(),
            EditOutName->text(), EditSize->text()};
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
    EditOutName->setEnabled(descriptor.outputNameEnabled);
    EditOutName->setText(QLatin1String(descriptor.outputNameText));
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
                                         + buttonPictureName(toolDescriptor(tool).buttonNumber, look));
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
    FileNameEdit1->takeDrop(event);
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
    DirectoryEdit1->clear();
    EditOutName->clear();
}

void MainWindow::applySizePreset()
{
    const std::optional<SizePreset> preset = sizePreset(Radio_Presets->itemIndex());
    if (!preset)
        return;
    EditSize->setEnabled(preset->editable);
    EditSize->setText(preset->size);
    Radio_size_unit->setEnabled(preset->editable);
    Radio_size_unit->setItemIndex(preset->unitIndex);
}

// --- Operation requests ---

void MainWindow::runRequest(Tool tool)
{
    ensureAllPanels();  // every panel's options count, shown or not
    const RadioChoices radios{Radio_save_checksum->itemIndex(), Radio_byte_comp->itemIndex(),
                              Radio_save_comp->itemIndex(), Radio_split_checksum->itemIndex(),
                              Radio_size_unit->itemIndex()};
    const RequestPlan plan = planRequest(tool, fieldTexts(), radios, state_.options,
                                         services_.currentDateTime(), nativeProfile());
    if (plan.refusal) {
        services_.showMessage(*plan.refusal);
        return;
    }
    DirectoryEdit1->setText(plan.fields.outputFolder);
    EditOutName->setText(plan.fields.outputName);
    state_.options = plan.options;
    composeCommandLines();
    launch(state_.commandLines[toolIndex(tool)]);
}

// A failed start throws; the status line then keeps " Starting..." and the error reaches the
// error box. A tool left unstarted for a reason in words (no terminal) says so in a message box,
// and the status line no longer claims that it is starting.
void MainWindow::launch(const CommandLine& command)
{
    status_label->setText(QStringLiteral(" Starting..."));
    try {
        services_.startConsoleTool(command);
    } catch (const ToolNotStarted& notStarted) {
        status_label->clear();
        services_.showMessage(QString::fromStdString(notStarted.what()));
        return;
    }
    status_label->clear();
}

}  // namespace quarnel
