// The tools of the window and everything that differs between them, one row a tool.
#pragma once

#include "common/console_tools.h"
#include "operations/platform_profile.h"

#include <QPoint>
#include <QRect>
#include <QString>

#include <array>
#include <cstddef>
#include <optional>

class QDateTime;

namespace quarnel {

struct FieldTexts;
struct RadioChoices;
struct OptionValues;
class CommandLineBuilder;

// The order numbers the window's command lines (entries 1, 2, ... in this order) and is the order in
// which choosing a tool sets the panels' visibility.
enum class Tool { Checksum, Compare, Join, Split };
inline constexpr std::array kTools{Tool::Checksum, Tool::Compare, Tool::Join, Tool::Split};

constexpr std::size_t toolIndex(Tool tool)
{
    return static_cast<std::size_t>(tool);
}

// kTools holds the tools in the enumeration's order: a tool's index is its place in every table.
static_assert([] {
    for (std::size_t i = 0; i < kTools.size(); ++i)
        if (toolIndex(kTools[i]) != i)
            return false;
    return true;
}());

// The picture buttons stand in one column, 110 x 30 pixels each, 5 pixels apart.
inline constexpr QPoint kFirstToolButton{2, 105};
inline constexpr QSize kToolButtonSize{110, 30};
inline constexpr int kToolButtonPitch = 35;

// Where the picture button numbered `number` (from 1) sits on the window.
constexpr QRect toolButtonRect(int number)
{
    return {kFirstToolButton + QPoint(0, (number - 1) * kToolButtonPitch), kToolButtonSize};
}

// How a tool shows itself in the window: its picture button and its panel.
struct ToolFace {
    int buttonNumber;            // 1, 2, ... top to bottom; names the skins' pictures (btn_N_<look>.png)
    const char* buttonName;      // the picture button's object name
    const char* pictureName;     // its built-in picture, ":/pictures/<name>.png" (and "@2x")
    const char* word;            // the word the artwork paints on that picture
    const char* accessibleName;  // what screen readers call the button and its panel
    const char* toolTip;
    const char* hint;            // kept with the button, not shown; may be empty
    const char* panelName;       // the object name of the panel form's root
};

struct ToolDescriptor {
    ToolFace face;
    bool outputNameEnabled;      // choosing the tool leaves the output name field editable
    const char* outputNameText;  // and puts this text in it
    ConsoleTool consoleTool;     // the console tool that does the work

    // The request steps, in the order a request runs them.
    // A refusal beyond the missing input file: its message, or nothing.
    std::optional<QString> (*refusal)(const FieldTexts& fields, const PlatformProfile& profile);
    // Fills in the output name; `inputName` is the input's file name part.
    void (*defaultName)(FieldTexts& fields, const QString& inputName, const QDateTime& now);
    // Sets the option values from the radio groups; may empty the output fields.
    void (*options)(const RadioChoices& radios, FieldTexts& fields, OptionValues& options);
    // Adds the tool's arguments to its command line, after the tool word; the input file's word is
    // the titled one (CommandLineBuilder::titledFile), so an option never titles a window.
    void (*arguments)(CommandLineBuilder& line, const FieldTexts& fields, const OptionValues& options);
};

const ToolDescriptor& toolDescriptor(Tool tool);

inline const ToolFace& toolFace(Tool tool)
{
    return toolDescriptor(tool).face;
}

// The resource path of the tool's built-in button picture (the program picks "@2x" beside it).
inline QString builtInButtonPicture(Tool tool)
{
    return QStringLiteral(":/pictures/%1.png").arg(QLatin1String(toolFace(tool).pictureName));
}

// The tool whose picture button has this number, or nothing.
std::optional<Tool> toolOfButton(int number);

}  // namespace quarnel
