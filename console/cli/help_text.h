// The texts that --help and the man pages make of the option table: the tool's options as a list,
// wrapped to the terminal's width or as the man page's OPTIONS section.
#pragma once

#include "common/console_tools.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace quarnel {

// The words of text in lines of at most width columns (a longer word stands alone), the first
// line starting with `first` and each after it with `indent`; every line ends in "\n".
std::string wrap_words(std::string_view text, std::size_t width, std::string_view first = {},
                       std::string_view indent = {});

// --help's list of the tool's options, "  -h, --help  prints ...", wrapped at width columns, and
// the rule of the words after it.
std::string options_help(ConsoleTool tool, std::size_t width);

// The man page's section: ".SH OPTIONS", the rule of the words, and a ".TP" entry for each of the
// tool's options.
std::string options_manual(ConsoleTool tool);

// Text as roff shows it: "-" as "\-", "\" as "\e", a "." or "'" that would start a line escaped.
std::string roff_text(std::string_view text);

} // namespace quarnel
