// What the console code throws, for the tests of its plain functions.
#pragma once

#include "console/cli/errors.h"

#include <QString>

#include <utility>

// The error that fn throws: its code (0 when none) and message.
template <typename Fn>
std::pair<int, QString> error_of(Fn fn)
{
    try {
        fn();
    } catch (const quarnel::ToolError &e) {
        return {e.code, QString::fromStdString(e.message)};
    }
    return {0, QString()};
}
