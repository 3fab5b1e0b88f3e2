/*
 * Connects the form's controls to skin loading, request planning and the start of the console
 * tools. The constructor builds the controls, binds their signals and ends with Form1Create, which
 * sets the starting values. Bound handlers run inside runGuarded, which sends their errors to the
 * error box. A request button has planRequest judge the fields, then either shows the refusal or
 * writes the plan back, recomposes the command lines and starts the chosen tool's. The handlers
 * share state_, whose command lines are only as fresh as the last conditional_compilation_strings
 * call.
 */
#include "app/tform1.h"

#include "navigation/about_line.h"
#include "navigation/size_presets.h"
#include "operations/requests.h"
#include "platform/dropped_file.h"
#include "platform/error_box.h"
#include "platform/platform_services.h"
#include "skins/skin_selection.h"

#include <QCoreApplication>
#include <QDropEvent>
#include <QToolButton>

// The built-in pictures live in this static library; register them before the form loads them.
static void registerBuiltInPictures()
{
    // The macro declares a function where it is used, so it must stay outside any namespace; hence
    // this wrapper stands above quarnel.
    Q_INIT_RESOURCE(pictures);
}

namespace quarnel {

namespace {
const QString kApplicationTitle = QStringLiteral("Quarnelbox");
}

// The window's five picture controls, as skin loading sees them.
class TForm1::Pictures : public SkinPictures {
public:
    explicit Pictures(TForm1& form) : form_(form) {}
    bool loadBackground(const QString& path) override { return form_.imgBackground->loadFromFile(path); }
    // A number that belongs to no tool gives false, and the && keeps the empty optional from being
    // read.
    bool loadButton(int number, const QString& path) override
    {
        const std::optional<Tool> tool = toolOfButton(number);
        return tool && form_.pictureButton(*tool)->loadFromFile(path);
    }

private:
    TForm1& form_;
};

// What skin selection needs: message boxes, OpenDialog1 and skin_label.
class TForm1::SkinUi : public SkinSelectionUi {
public:
    explicit SkinUi(TForm1& form) : form_(form) {}
    void showMessage(const QString& text) override { form_.services_.showMessage(text); }
    // The dialog leaves its answer in fileName, which is returned without looking at how the
    // dialog ended.
    QString runOpenDialog() override
    {
        form_.OpenDialog1.execute(form_.services_);
        return form_.OpenDialog1.fileName;
    }
    void setSkinLabel(const QString& text) override { form_.skin_label->setText(text); }

private:
    TForm1& form_;
};

// The services are kept by reference and must outlive the window. Pictures is made before any
// control exists, which works because its constructor only stores the reference to the form.
TForm1::TForm1(PlatformServices& services, const QStringList& arguments, QWidget* parent)
    : QWidget(parent),
      OpenDialog1{QStringLiteral("Apri file esistenti"), QStringLiteral("skin.txt")},
      services_(services),
      arguments_(arguments),
      pictures_(std::make_unique<Pictures>(*this)),
      stopProgram_([] { QCoreApplication::exit(1); })
{
    registerBuiltInPictures();
    // The 500 x 360 layout was designed for a 10-pixel default font; at Linux's usual 12 pixels the
    // input and output labels no longer fit their boxes. Keep the platform's face, at that size.
    QFont designFont = font();
    designFont.setPixelSize(10);
    setFont(designFont);
    // Creates the controls, so nothing above this line may touch one. The object names set here
    // are what pictureButton and toolPanel search for later.
    setupUi(this);
    move(128, 32);
    FileNameEdit1->setServices(&services_);
    FileNameEdit2->setServices(&services_);
    DirectoryEdit1->setServices(&services_);
    // Each browse button follows its field in the keyboard order.
    for (BrowseEdit* edit : {static_cast<BrowseEdit*>(FileNameEdit1), static_cast<BrowseEdit*>(DirectoryEdit1),
                             static_cast<BrowseEdit*>(FileNameEdit2)}) {
        edit->placeBrowseButton();
        setTabOrder(edit, edit->browseButton());
    }

    bind(ImageButtonSplitApp, &PictureControl::clicked, &TForm1::ImageButtonSplitAppClick);
    bind(ImageButtonJoinApp, &PictureControl::clicked, &TForm1::ImageButtonJoinAppClick);
    bind(ImageButtonChecksumApp, &PictureControl::clicked, &TForm1::ImageButtonChecksumAppClick);
    bind(ImageButtonCompareApp, &PictureControl::clicked, &TForm1::ImageButtonCompareAppClick);
    bind(ImageButtonSplitApp, &PictureControl::mouseEntered, &TForm1::ImageButtonSplitAppMouseEnter);
    bind(ImageButtonSplitApp, &PictureControl::mouseLeft, &TForm1::ImageButtonSplitAppMouseLeave);
    bind(ImageButtonJoinApp, &PictureControl::mouseEntered, &TForm1::ImageButtonJoinAppMouseEnter);
    bind(ImageButtonJoinApp, &PictureControl::mouseLeft, &TForm1::ImageButtonJoinAppMouseLeave);
    bind(ImageButtonChecksumApp, &PictureControl::mouseEntered, &TForm1::ImageButtonChecksumAppMouseEnter);
    bind(ImageButtonChecksumApp, &PictureControl::mouseLeft, &TForm1::ImageButtonChecksumAppMouseLeave);
    bind(ImageButtonCompareApp, &PictureControl::mouseEntered, &TForm1::ImageButtonCompareAppMouseEnter);
    bind(ImageButtonCompareApp, &PictureControl::mouseLeft, &TForm1::ImageButtonCompareAppMouseLeave);
    bind(LabelCopy, &ClickLabel::clicked, &TForm1::LabelCopyClick);
    bind(skin_label, &ClickLabel::clicked, &TForm1::skin_labelClick);
    bind(ButtonCompareF, &QPushButton::clicked, &TForm1::ButtonCompareFClick);
    bind(ButtonSplitF, &QPushButton::clicked, &TForm1::ButtonSplitFClick);
    bind(Radio_Presets, &RadioGroup::clicked, &TForm1::Radio_PresetsClick);
    bind(ButtonJoinF, &QPushButton::clicked, &TForm1::ButtonJoinFClick);
    bind(ButtonChecksumF, &QPushButton::clicked, &TForm1::ButtonChecksumFClick);
    // Connected by hand because bind takes only handlers without parameters, and this one receives
    // the file name by reference.
    connect(FileNameEdit1, &FileNameEdit::acceptFileName, this, [this](QString& fileName) {
        runGuarded([&] { FileNameEdit1AcceptFileName(fileName); });
    });
    setAcceptDrops(true);

    // Called directly, not through runGuarded: an exception here leaves the constructor and
    // reaches whoever creates the window.
    Form1Create();
}

// Defined here, where Pictures is a complete type, because the unique_ptr to it cannot be
// destroyed in a file that sees only the forward declaration.
TForm1::~TForm1() = default;

// The connected lambda takes no parameters, so Qt drops the signal's arguments, such as the bool
// of QPushButton::clicked. With this as the context object, the connection ends with the window.
template <typename Signal, typename Sender>
void TForm1::bind(Sender* sender, Signal signal, void (TForm1::*handler)())
{
    connect(sender, signal, this, [this, handler] { runGuarded([this, handler] { (this->*handler)(); }); });
}

// Qt cannot carry an exception through its event dispatch, so an error that a handler does not
// handle itself stops here and goes to the error box.
void TForm1::runGuarded(const std::function<void()>& handler)
{
    try {
        handler();
    } catch (const std::exception& error) {
        // On true the event loop goes on as if the handler had returned; whatever the handler
        // changed before it threw stays changed.
        if (!reportEscapedError(services_, kApplicationTitle, QString::fromStdString(error.what())))
            stopProgram_();
    }
}

// The order matters: the input field is filled before the command lines are composed from it, and
// composing sets the executableFileName that the skin step reads. The size is set only afterwards,
// which does no harm because runRequest composes again before it starts a tool.
void TForm1::Form1Create()
{
    // Only the first argument is used; without arguments value(0) gives an empty string and the
    // field starts empty.
    FileNameEdit1->setText(arguments_.value(0));
    conditional_compilation_strings();
    skin_label->setText(
        startupSkinStep(state_.skin, *pictures_, state_.executableFileName, nativeProfile()));

    for (Tool tool : kTools)
        toolPanel(tool)->setVisible(tool == Tool::Split);
    EditSize->setText(QStringLiteral("1"));
    Radio_size_unit->setItemIndex(2);
    state_.toolPrefix.clear();
    status_label->clear();
}

// Rebuilds the command lines of all tools from the fields and state_.options as they are now. Call
// it after changing either, or a launch would use the old values.
void TForm1::conditional_compilation_strings()
{
    const CompositionFields fields{FileNameEdit1->text(), FileNameEdit2->text(), DirectoryEdit1->text(),
                                   EditOutName->text(), EditSize->text()};
    Composition composition = composeCommandLines(fields, state_.options, nativeProfile());
    state_.commandLines = std::move(composition.commands);
    state_.executableFileName = composition.executableFileName;
}

// --- Tool panels and picture buttons ---

PictureControl* TForm1::pictureButton(Tool tool) const
{
    // The name in the tool's descriptor must equal the control's object name in the form:
    // findChild gives null for an unknown name, and the callers use the result at once. The same
    // holds for toolPanel.
    return findChild<PictureControl*>(QLatin1String(toolDescriptor(tool).buttonName));
}

QFrame* TForm1::toolPanel(Tool tool) const
{
    return findChild<QFrame*>(QLatin1String(toolDescriptor(tool).panelName));
}

// Pictures under the pointer and on clicks come from disk every time; a failed load keeps the
// picture on screen and says nothing.
void TForm1::loadButtonPicture(Tool tool, const char* state)
{
    // Directory and picture name are joined as they are, so a separator between them must come
    // from one of the two.
    pictureButton(tool)->loadFromFile(state_.skin.directory
                                      + buttonPictureName(toolDescriptor(tool).buttonNumber, state));
}

// Replaces the output name with the tool's own text, so a name typed before is lost. Exactly one
// panel ends up visible: for Join the comparison is true only at Join, and the other three are
// hidden. The command lines are left alone until the next request.
void TForm1::selectTool(Tool tool)
{
    const ToolDescriptor& descriptor = toolDescriptor(tool);
    loadButtonPicture(tool, "click");
    EditOutName->setEnabled(descriptor.outputNameEnabled);
    EditOutName->setText(QLatin1String(descriptor.outputNameText));
    for (Tool panelTool : kTools)
        toolPanel(panelTool)->setVisible(panelTool == tool);
}

void TForm1::ImageButtonSplitAppClick() { selectTool(Tool::Split); }
void TForm1::ImageButtonJoinAppClick() { selectTool(Tool::Join); }
void TForm1::ImageButtonChecksumAppClick() { selectTool(Tool::Checksum); }
void TForm1::ImageButtonCompareAppClick() { selectTool(Tool::Compare); }

void TForm1::ImageButtonSplitAppMouseEnter() { loadButtonPicture(Tool::Split, "enter"); }
// Leaving loads "default" even after a click, so the "click" picture does not mark the selected
// tool for long; the visible panel does.
void TForm1::ImageButtonSplitAppMouseLeave() { loadButtonPicture(Tool::Split, "default"); }
void TForm1::ImageButtonJoinAppMouseEnter() { loadButtonPicture(Tool::Join, "enter"); }
void TForm1::ImageButtonJoinAppMouseLeave() { loadButtonPicture(Tool::Join, "default"); }
void TForm1::ImageButtonChecksumAppMouseEnter() { loadButtonPicture(Tool::Checksum, "enter"); }
void TForm1::ImageButtonChecksumAppMouseLeave() { loadButtonPicture(Tool::Checksum, "default"); }
void TForm1::ImageButtonCompareAppMouseEnter() { loadButtonPicture(Tool::Compare, "enter"); }
void TForm1::ImageButtonCompareAppMouseLeave() { loadButtonPicture(Tool::Compare, "default"); }

// --- Small commands ---

void TForm1::LabelCopyClick()
{
    services_.showMessage(aboutText(state_.skin.note));
}

void TForm1::skin_labelClick()
{
    // The adapter lives only for this call, so selectSkin can use it only until it returns.
    SkinUi ui(*this);
    selectSkin(state_.skin, *pictures_, ui, state_.executableFileName, nativeProfile());
}

void TForm1::dragEnterEvent(QDragEnterEvent* event)
{
    answerDrag(event);
}

// Entering and moving go through the same function, so a drag is judged by one rule throughout.
void TForm1::dragMoveEvent(QDragMoveEvent* event)
{
    answerDrag(event);
}

// Exactly what picking the file with the input field's browse button does.
void TForm1::dropEvent(QDropEvent* event)
{
    FileNameEdit1->takeDrop(event);
}

// Empties the output folder and name, so that entries made for an earlier input file do not carry
// over to the new one. The new name is neither read nor changed.
void TForm1::FileNameEdit1AcceptFileName(QString&)
{
    DirectoryEdit1->clear();
    EditOutName->clear();
}

void TForm1::Radio_PresetsClick()
{
    const std::optional<SizePreset> preset = sizePreset(Radio_Presets->itemIndex());
    // An index without a preset leaves size and unit as they are.
    if (!preset)
        return;
    // Text and index can be set on disabled controls, so a preset that is not editable locks size
    // and unit but still shows its values there.
    EditSize->setEnabled(preset->editable);
    EditSize->setText(preset->size);
    Radio_size_unit->setEnabled(preset->editable);
    Radio_size_unit->setItemIndex(preset->unitIndex);
}

// --- Operation requests ---

void TForm1::ButtonChecksumFClick() { runRequest(Tool::Checksum); }
void TForm1::ButtonCompareFClick() { runRequest(Tool::Compare); }
void TForm1::ButtonJoinFClick() { runRequest(Tool::Join); }
void TForm1::ButtonSplitFClick() { runRequest(Tool::Split); }

void TForm1::runRequest(Tool tool)
{
    // The size text is not part of the request; conditional_compilation_strings reads it from its
    // field later.
    const RequestFields fields{FileNameEdit1->text(), FileNameEdit2->text(), DirectoryEdit1->text(),
                               EditOutName->text()};
    // The indexes are matched to the members by position, so swapping two would still compile and
    // mix up the choices.
    const RadioChoices radios{Radio_save_checksum->itemIndex(), Radio_byte_comp->itemIndex(),
                              Radio_save_comp->itemIndex(), Radio_checksum_pieceout->itemIndex(),
                              Radio_size_unit->itemIndex()};
    const RequestPlan plan = planRequest(tool, fields, radios, state_.options,
                                         services_.currentDateTime(), nativeProfile());
    // A refusal returns before anything is written, so fields, options and command lines stay as
    // they were.
    if (plan.refusal) {
        services_.showMessage(*plan.refusal);
        return;
    }
    // Fields and options must be written back before the command lines are composed, since
    // composing reads them from there; launching first would run the line of an earlier state.
    DirectoryEdit1->setText(plan.fields.outputFolder);
    EditOutName->setText(plan.fields.outputName);
    state_.options = plan.options;
    conditional_compilation_strings();
    launch(state_.commandLines[toolIndex(tool)]);
}

// A failed start throws; the status line then keeps " Starting..." and the error reaches the
// error box.
void TForm1::launch(const CommandLine& command)
{
    status_label->setText(state_.toolPrefix + QStringLiteral(" Starting..."));
    services_.startConsoleTool(command);
    status_label->setText(state_.toolPrefix);
}

}  // namespace quarnel
