// The floor of the front end's start-up in bench/run: the window's own forms, every control of them
// built (the picture buttons, a panel a tool, all but Split's hidden), its pictures decoded, and
// shown, without any of the front end's logic. bench/run times it as it times quarnelbox: from exec
// to the first flush of the window.
#include "ui_checksum_panel.h"
#include "ui_compare_panel.h"
#include "ui_join_panel.h"
#include "ui_main_window.h"
#include "ui_split_panel.h"
#include "operations/tools.h"
#include "widgets/picture.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    Q_INIT_RESOURCE(pictures);
    QApplication app(argc, argv);
    QWidget window;
    QFont font = window.font();
    font.setPixelSize(10);  // as the front end does
    window.setFont(font);
    Ui::MainWindow form;
    form.setupUi(&window);
    for (quarnel::Tool tool : quarnel::kTools) {
        auto* button = new quarnel::PictureButton(&window);
        button->setGeometry(quarnel::toolButtonRect(quarnel::toolFace(tool).buttonNumber));
        button->setPictureFile(quarnel::builtInButtonPicture(tool));
    }
    // One form a tool.
    static_assert(quarnel::kTools.size() == 4, "build the new tool's panel form here too");
    Ui::ComparePanel compare;
    Ui::SplitPanel split;
    Ui::JoinPanel join;
    Ui::ChecksumPanel checksum;
    const auto panel = [&form](bool shown) {
        auto* frame = new QFrame(form.ToolPanels);
        frame->setVisible(shown);
        return frame;
    };
    compare.setupUi(panel(false));
    split.setupUi(panel(true));
    join.setupUi(panel(false));
    checksum.setupUi(panel(false));
    window.show();
    return QApplication::exec();
}
