// The readers of quarnelboxconf.txt (line 1) and skin.txt (lines 1 and 2) on any bytes: lines end
// at CR, LF or CR LF, hold no line end, and both readers agree on line 1.
#include "skins/config_file.h"
#include "skins/skin_loader.h"
#include "tests/fuzz/require.h"

#include <QFile>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace quarnel;

namespace {

bool is_line_end(char c) { return c == '\r' || c == '\n'; }

// Where the line starting at `start` ends, and where the next one starts.
void line_at(const QByteArray &bytes, qsizetype start, qsizetype &end, qsizetype &next)
{
    end = start;
    while (end < bytes.size() && !is_line_end(bytes[end]))
        ++end;
    next = end;
    if (next < bytes.size())
        next += bytes.mid(next, 2) == "\r\n" ? 2 : 1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray content(reinterpret_cast<const char *>(data), qsizetype(size));

    const QByteArray line = firstLine(content);
    require(!line.contains('\r') && !line.contains('\n'), "firstLine holds a line end");
    require(content.startsWith(line), "firstLine is not the start of the text");
    require(line.size() == content.size() || is_line_end(content[line.size()]),
            "firstLine stops before the line end");

    qsizetype end1, next, end2, after;
    line_at(content, 0, end1, next);
    line_at(content, next, end2, after);
    const SkinText text = parseSkinText(content);
    require(text.name == QFile::decodeName(line), "skin name is not line 1");
    require(text.note == QFile::decodeName(content.mid(next, end2 - next)), "skin note is not line 2");
    require(!text.name.contains(u'\r') && !text.name.contains(u'\n') && !text.note.contains(u'\r') &&
                !text.note.contains(u'\n'),
            "skin text line holds a line end");
    return 0;
}
