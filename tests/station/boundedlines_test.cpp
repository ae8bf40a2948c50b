#include "station/boundedlines.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

TEST(BoundedLines, KeepsTheNewestLinesWithinLinesAndBytes)
{
    const struct {
        size_t capacity;
        qsizetype byteCapacity;
        QStringList added;
        QString kept;
    } cases[] = {
        {2, 1000, {"a", "b", "c"}, "b\r\nc\r\n"},
        {10, 8, {"aa", "bb", "cc"}, "bb\r\ncc\r\n"},             // 2 characters are 4 bytes
        {10, 8, {"a", "b", "cccccccc"}, "cccccccc\r\n"},           // the newest stays, however long
        {10, 8, {"aaaaaaaa", "b"}, "b\r\n"},
    };
    for (const auto &c : cases) {
        BoundedLines lines(c.capacity, c.byteCapacity);
        for (const QString &line : c.added)
            lines.add(line);
        EXPECT_EQ(lines.oldestFirst(), c.kept) << c.added.join(u',').toStdString();
    }
}

// A peer sending 60 KB frames: the pane stays near its byte bound, not 10,000 lines of them.
TEST(BoundedLines, HugeLinesAreBoundedByBytes)
{
    BoundedLines lines;
    const QString hexLine(120000, u'A');
    for (int i = 0; i < 200; ++i)
        lines.add(hexLine);
    EXPECT_LE(lines.bytes(), BoundedLines::DefaultByteCapacity);
    EXPECT_EQ(lines.size(), size_t(BoundedLines::DefaultByteCapacity / (120000 * 2)));
    lines.clear();
    EXPECT_EQ(lines.bytes(), 0);
    lines.add("x");
    EXPECT_EQ(lines.newestFirst(), QStringLiteral("x\r\n"));
}

} // namespace
