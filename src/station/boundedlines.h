#pragma once

#include <QString>

#include <deque>

// A pane's text kept as lines, at most `capacity` of them and at most `byteCapacity` bytes of text
// (UTF-16, as held): the oldest go first. The newest line always stays, however long. Adding a line
// costs the same however many came before, which matters for a station that runs for days.
class BoundedLines {
public:
    static constexpr size_t DefaultCapacity = 10000;
    static constexpr qsizetype DefaultByteCapacity = 4 * 1024 * 1024;

    explicit BoundedLines(size_t capacity = DefaultCapacity, qsizetype byteCapacity = DefaultByteCapacity)
        : capacity_(capacity), byteCapacity_(byteCapacity)
    {
    }

    void add(const QString &line);
    void clear();
    size_t size() const { return lines_.size(); }
    qsizetype bytes() const { return bytes_; }

    // Every line followed by CR LF, oldest first or newest first.
    QString oldestFirst() const;
    QString newestFirst() const;

private:
    size_t capacity_;
    qsizetype byteCapacity_;
    qsizetype bytes_ = 0;
    std::deque<QString> lines_;
};
