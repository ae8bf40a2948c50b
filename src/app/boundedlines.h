#pragma once

#include <QString>

#include <deque>

// A pane's text kept as lines, at most `capacity` of them: the oldest go first. Adding a line costs
// the same however many came before, which matters for a station that runs for days.
class BoundedLines {
public:
    static constexpr size_t DefaultCapacity = 10000;

    explicit BoundedLines(size_t capacity = DefaultCapacity) : capacity_(capacity) {}

    void add(const QString &line);
    void clear() { lines_.clear(); }
    size_t size() const { return lines_.size(); }

    // Every line followed by CR LF, oldest first or newest first.
    QString oldestFirst() const;
    QString newestFirst() const;

private:
    size_t capacity_;
    std::deque<QString> lines_;
};
